// The article record's services: its lookup lists, loading an article with its barcode and
// composition, saving and deleting it (one transaction each), the component names, the serial
// number query, the conversion of prices with and without VAT, and the article's picture file.
//
// An article is stored in one of two forms (vrelart): ART_IVA above 0 is the rate and the prices
// exclude VAT; ART_IVA 0 means the prices include the rate in ART_IVA_INC (both 0: no VAT). The
// record always saves the first form. The stock position of an article is PosicaoStock.
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <optional>

namespace Artigos {

using ModBD::EntradaLista;
using ModBD::Lista;


// ---- Lookup lists ----------------------------------------------------------------------------

struct Listas {
    Lista unidades;        // blank first (code 0), as returned
    Lista familias;        // blank first; "name (000001)", by name then code
    Lista fornecedores;    // blank first; third parties of the suppliers' type
    Lista isencoes;        // blank first
    Lista armazens;        // "Todos" (PosicaoStock::kTodosArmazens) first, then by code
    QStringList taxasIva;  // "0", then the rates of vreliva by rate
    QStringList tiposTerceiro;   // TIPOS_ABRV of vreltip
    QString sTipoFornecedor;     // CODFOR of vrelprmstk
};
// The article record's lists. A statement that fails fails the whole read.
ResultadoDe<Listas> leListas(QSqlDatabase db);

// ---- The article --------------------------------------------------------------------------

struct Componente {
    QString codigo;        // codartc
    QString nome;          // the component's ART_NOME (empty when it is no article any more)
    double quantidade = 0;
    double preco = 0;
    double valor() const;  // quantity x cost, 2 decimals
};
// The cost of a composition: the sum of its rows' values.
double custoComposicao(const QList<Componente>& linhas);

// The VAT rate of an article from the two columns its card keeps it in (ART_IVA, ART_IVA_INC):
// the first when above 0, else the rate its stored prices include. Every reader of an article's
// rate takes it so (the record, the document editor's line filling, the recurring fees).
double taxaIva(double iva, double ivaIncluido);

struct Artigo {
    QString codigo, nome, abrev, pic, codFornecedor, local, equivalente;
    qint64 familia = 0, fornecedor = 0, unidade = 0;
    QString isencao = QStringLiteral("0");   // ART_IVA_ISENCAO: the reason's code as text
    bool alteraDescricao = false;           // ART_DES_ALTERA "S"
    double stockMinimo = 0, stockReposicao = 0;
    int iva = 0;                            // ART_IVA: the rate, prices without VAT
    double ivaIncluido = 0;                 // ART_IVA_INC: the rate when ART_IVA is 0
    std::array<double, 3> precos{};         // ART_PRC1..3, as stored
    double comissao = 0, desconto1 = 0, desconto2 = 0;
    double custoFixo = 0;                   // ART_PRCF
    int tipo = 0;                           // TipoA, 0 to 3
    std::optional<QDate> desactivado;       // ART_DESA
    std::optional<QDate> conferido;         // dtconf
    double vidragem = 0, unidadesEmbalagem = 0, largura = 0, comprimento = 0;

    // The rate of the stored form, and whether the stored prices include it.
    double taxaIva() const { return Artigos::taxaIva(iva, ivaIncluido); }
    bool precosComIva() const { return iva <= 0; }
};

struct Ficha {
    bool existe = false;
    // Every field that the record needs was read: a row whose description or VAT rate is null
    // is shown as far as it goes but does not count as loaded, so that a save cannot write the
    // record's cleared values over it.
    bool completo = false;
    Artigo artigo;
    QString codBarras;                      // the first barcode row of the code (also with no article)
    QList<Componente> composicao;           // by component code
};
// Reads the article of the code (upper-cased), its barcode and composition.
ResultadoDe<Ficha> le(QSqlDatabase db, const QString& codigo);

// The name of an article; nothing when the code is no article.
ResultadoDe<std::optional<QString>> nomeArtigo(QSqlDatabase db, const QString& codigo);

// ---- Saving and deleting ------------------------------------------------------------------

enum class Gravado { Criado, Alterado };

struct Gravacao {
    Artigo artigo;          // prices without VAT (iva the rate, ivaIncluido ignored)
    QString codBarras;      // trimmed; empty removes the article's barcode
    QList<Componente> composicao;   // rows without a code are left out
    qint16 codUtil = 0;
    QDate hoje = QDate::currentDate();   // the deactivation date of an article deactivated now
};
// The refusal of an article without a code (empty, or spaces only); success otherwise.
Resultado verificaCodigo(const QString& codigo);

// Inserts or changes the article, its barcode row and its composition in one transaction.
// Refused, with nothing written: an article without a code, and without the permission of the
// operation ("Acesso negado"). A deactivated article keeps the date it was deactivated on; a
// newly deactivated one gets hoje. A type outside 0 to 3 stores 0. Texts longer than their
// columns fail before anything is written.
ResultadoDe<Gravado> grava(QSqlDatabase db, const Gravacao& g);

// Deletes the article (its composition rows, its barcode and its row, in one transaction).
// Refused without the permission, for a code that is no article, when confirma (asked once the
// article is found to exist) answers no, and while a document line names the article.
Resultado elimina(QSqlDatabase db, const QString& codigo, qint16 codUtil, const std::function<bool()>& confirma);

// The rows a composition stores: rows without a code left out, codes trimmed and upper-cased,
// and a component named twice keeping its last row in the place of its first.
QList<Componente> linhasComposicao(const QList<Componente>& linhas);

// Rewrites the composition of an existing article alone (keyed by article and component), in
// one transaction: a failure keeps the rows stored. Refused without the permission to change
// articles and for a code that is no article.
Resultado gravaComposicao(QSqlDatabase db, const QString& codigo, const QList<Componente>& linhas, qint16 codUtil);

// ---- Serial numbers -----------------------------------------------------------------------

struct FiltroSeries {
    QString artigo;        // exact code (upper-cased); empty: every article
    QString serie;         // a prefix of the serial number; empty: every line with a serial
    qint32 terceiro = 0;   // 0: every third party
    QString tipoTerceiro;  // empty: every type
};
struct Instrucao {
    QString sql;            // without an order, so that a grid can wrap it
    QVariantList valores;
    QString ordem;          // " ORDER BY ..." of a plain read
    QList<int> chave;       // the same order as columns of the statement, for a grid
};
// The lines with a serial number of documents that are not cancelled: columns serial number,
// article, third party's type and number, its name, date, document type (abbreviation) and
// number, and the document type's code; ordered by article, serial number, date, third party,
// document type and number.
Instrucao consultaSeries(const FiltroSeries& f);

// ---- Prices and VAT -----------------------------------------------------------------------

// The largest discount of an article (each of its two), in percent.
inline constexpr double kMaiorDesconto = 99;

// Price with VAT from the price without it, and back; 4 decimals.
double precoComIva(double preco, double taxa);
double precoSemIva(double precoComIva, double taxa);
// The VAT rate as the record stores it: the typed number taken to the nearest whole number, an
// exact half to the even one (12,5 gives 12 and 13,5 gives 14). An empty text is 0; nothing
// when it is no number.
std::optional<int> taxaIvaDeTexto(const QString& texto);

// ---- Pictures -----------------------------------------------------------------------------

// The pictures folder of an installation: "gfx" beside the program's folder.
QString pastaImagens(const QString& pastaPrograma);
// The picture file of a stored name inside the folder; empty when the name is not a bare file
// name (a path or "..") or is empty.
QString caminhoImagem(const QString& pasta, const QString& nome);
// Takes a chosen picture file in: a file inside the folder keeps its bare name; one elsewhere is
// copied in (under a free name when the name is taken by another file). Answers the bare name.
ResultadoDe<QString> importaImagem(const QString& pasta, const QString& ficheiro);

} // namespace Artigos
