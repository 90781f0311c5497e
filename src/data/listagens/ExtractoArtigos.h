// The article statement ("Extracto de artigos", the stock card): per article of a range, the
// existence before the period, the lines of the period each with the running existence after it,
// and the totals of orders from customers and to suppliers, sales, purchases, entries and exits
// in quantity and value, for the period ("Extracto") and since the stock closing ("Acumulado"),
// with the final existence, the moving average cost ("PMC") and the existence at that cost.
//
// It follows the stock rule of the stock routine (PosicaoStock): it starts at the last stock
// closing that is not cancelled dated before the period (which holds the stock at the end of
// its day) and takes the later lines of documents that are not cancelled, each signed by its
// document type's effects; a closing inside the period replaces the running existence by its
// count at the end of its day, and the closing lines of one day (one per warehouse) add up. The
// lines between the closing and the period are read, counted and not printed. One statement
// feeds the whole statement, read once in order; nothing is asked per article or per line.
#pragma once

#include "data/Dialecto.h"
#include "data/listagens/Diarios.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Listagens {

QStringList textosListarExtracto();   // "Código", "Nome", "Família/Código", "Família/Descrição"

// The warehouse of a statement that means every warehouse.
inline constexpr qint32 kTodosArmazensExtracto = -1;

struct FiltroExtractoArtigos {
    int listar = 0;                  // 0 code, 1 name, 2 family/code, 3 family/name
    QDate de, ate;
    QString doCodigo, aoCodigo;      // empty bound: no bound
    QString doNome, aoNome;
    QString doFamilia, aoFamilia;
    qint32 armazem = kTodosArmazensExtracto;
    QString nomeArmazem;             // as the list shows it ("Todos" for every warehouse)
    bool soStock = true;             // only the types whose quantity setting is not "N"
    bool quebraPagina = false;       // a new page after each article's totals
    bool imprimeData = true;
    EscolhaMoeda moeda;              // none: the active currency below
    qint64 moedaActiva = 0;
    double cambioActivo = 0;
    QString empresa;
    QDate hoje;
};

// The running figures of one line of an article.
struct LinhaExtracto {
    double quantidade = 0;   // signed by the quantity setting (XQtd)
    double valor = 0;        // signed by the value setting, in the listing currency (XVal)
    double preco = 0;        // net unit price in the listing currency, 3 places (XPrc)
    double existencia = 0;   // running existence after the line
    double custoMedio = 0;   // moving average cost after the line, 3 places
    // The totals the line counts in: 0 customers' orders, 1 orders to suppliers, 2 sales,
    // 3 purchases, 4 entries, 5 exits.
    bool conta[6] = {};
};

// The columns of one line that the running state reads.
struct LinhaLidaExtracto {
    // The letters of the document type (DOC_TIPO, DOC_QTDSTK, DOC_VALSTK, DOC_PRMSTK) and of the
    // third party's type (TIPOS_TIPO), upper-cased; none when the text is not one letter.
    QChar tipo, efeitoQuantidade, efeitoValor, efeitoPreco, tipoTerceiro;
    double quantidade = 0;        // QUANTIDADE_LS
    bool temPreco = false;        // PRECO_LS is not Null
    double preco = 0;             // PRECO_LS, DESC1_LS, DESC2_LS, CAMBIO_S (Null: 0)
    double desc1 = 0;
    double desc2 = 0;
    double cambio = 0;
    qint32 armazem = 0;           // ARMAZEM_LS, ARMAZEM_2
    qint32 armazemDestino = 0;
    QDate data;                   // DATA_DOC_LS
};

// The running state of one article, line after line.
class CalculoExtracto {
public:
    CalculoExtracto(const MoedaListagem& moeda, qint32 armazem) : m_moeda(moeda), m_armazem(armazem) {}

    // Starts an article (the existence, the average cost and the closing run start at 0).
    void novoArtigo();
    // One line; fecho: the line belongs to a stock closing.
    LinhaExtracto aplica(const LinhaLidaExtracto& linha, bool fecho);

private:
    MoedaListagem m_moeda;
    qint32 m_armazem;
    double m_existencia = 0;
    double m_custoMedio = 0;
    bool m_emFecho = false;
    QDate m_diaFecho;
};

// The statement of the lines, in the statement's order: by article (the code as its range
// compares it, which the lines' index by code and date holds), then date, the closing last in
// its day.
Consulta consultaExtractoArtigos(const FiltroExtractoArtigos& f, const QDate& fecho, Dialecto::TipoBD tipo);
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioExtractoArtigos(QSqlDatabase db, const FiltroExtractoArtigos& f);

} // namespace Listagens
