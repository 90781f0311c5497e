// Fixtures of the stock position suites: document types with chosen stock effects, and
// documents (header and lines) written straight into a company database. A statement that
// fails fails the current test.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace testestock {

// Document types of the suites: code, movement type, quantity and value effect, average-cost effect.
enum Tipo { Entrada = 31, Compra = 32, Venda = 33, Saida = 34, Abertura = 35, Transf = 36, Encomenda = 37, Devolucao = 38,
            Fecho = 1002 };

inline void defineTipos(QSqlDatabase db)
{
    struct T { int cod; const char* tipo; const char* efeito; const char* prm; };
    const T tipos[] = {{Entrada, "E", "A", "A"}, {Compra, "C", "A", "A"}, {Venda, "V", "A", "N"},
                       {Saida, "S", "A", "N"},   {Abertura, "A", "A", "A"}, {Transf, "T", "A", "N"},
                       {Encomenda, "N", "A", "N"}, {Devolucao, "V", "S", "N"}};
    for (const T& t : tipos)
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_QTDSTK, "
                                            "DOC_VALSTK, DOC_PRMSTK) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {t.cod, QString::fromLatin1(t.tipo), QStringLiteral("Tipo %1").arg(t.cod),
                              QStringLiteral("T%1").arg(t.cod), QString::fromLatin1(t.efeito),
                              QString::fromLatin1(t.efeito), QString::fromLatin1(t.prm)});
}

struct Linha {
    QString artigo = QStringLiteral("A1");
    double quantidade = 1;
    double preco = 0;
    double desc1 = 0, desc2 = 0;
    QVariant serie{};
    QVariant armazem{};        // the header's when not given
};

struct Documento {
    int tipo = Compra;
    QString numero;
    QDate data;
    QList<Linha> linhas;
    int marca = 0;
    int moeda = 1;
    double cambio = 1;
    int armazem = 1;
    QVariant armazem2;
    QString tipoTer = QStringLiteral("FOR");
    int terceiro = 1;
};

// Writes the document under the next free header key (with GUID keys, a GUID text that sorts
// before every earlier one: testsupport::chaveTeste).
inline void insere(QSqlDatabase db, const Documento& d, bool guid = false)
{
    static int chave = 0;
    const QVariant k = testsupport::chaveTeste(++chave, guid);
    testsupport::executa(db,
                         Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                   QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                                                  "TIPTER_S, NRCLI_S, MOEDA_S, CAMBIO_S, ARMAZEM_S, "
                                                                  "ARMAZEM_2, MARCA_S"),
                                                   QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?")),
                         {k, d.tipo, d.numero, d.data, d.tipoTer, d.terceiro, d.moeda, d.cambio, d.armazem, d.armazem2,
                          d.marca});
    int n = 0;
    for (const Linha& l : d.linhas)
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, ARMAZEM_LS, "
                                            "TIPO_DOC_LS, NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, QUANTIDADE_LS, PRECO_LS, "
                                            "DESC1_LS, DESC2_LS, nserie) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {k, ++n, d.data, l.armazem.isValid() ? l.armazem : QVariant(d.armazem), d.tipo, d.numero,
                              d.tipoTer, d.terceiro, l.artigo, l.quantidade, l.preco, l.desc1, l.desc2, l.serie});
}

// A document of one line of article A1.
inline Documento doc(int tipo, const QString& numero, const QDate& data, double quantidade, double preco)
{
    Documento d;
    d.tipo = tipo;
    d.numero = numero;
    d.data = data;
    Linha l;
    l.quantidade = quantidade;
    l.preco = preco;
    d.linhas << l;
    return d;
}

} // namespace testestock
