// The special conditions of a third party: its special prices and its discount levels
// (vreldte), kept per third party for the third party as a whole, for a family of articles and
// for one article, and the discount levels themselves (vrelesc). Sales lines take their price
// and discounts through them; the third party's record maintains the rows.
//
// A third party is named by its type and code (DTE_TIPO, DTE_COD), so that a customer and a
// supplier with the same code never share conditions.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace Terceiros {

// The article a line is for, of one third party.
struct PedidoCondicoes {
    QString sTipoTer;               // DTE_TIPO
    qint32 lCodTer = 0;             // DTE_COD
    qint32 lFamilia = 0;            // the article's family (0: none, no family row is read)
    QString sArtigo;                // the article's code
    bool bPrecoCentesimos = false;  // special prices stored as hundredths in their first 8 characters
};

// What the third party's rows give for the article: for each of the two discount positions the
// level code of the article's row, else of its family's row, else of the third party's own row
// (empty when none gives one); and the article row's special price (0 when none).
struct CondicoesEspeciais {
    std::array<QString, 2> sNiveis;
    double dblPrecoEspecial = 0;

    bool operator==(const CondicoesEspeciais&) const = default;
};
ResultadoDe<CondicoesEspeciais> leCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido);

// Every row of one third party, read once when many articles are priced for it (a run over
// many lines): what leCondicoesEspeciais reads row by row, kept by the row's shape.
struct CondicoesTerceiro {
    std::optional<std::array<QString, 2>> sPessoais;      // its own row's levels (DTE_TERD1/2)
    QHash<qint32, std::array<QString, 2>> sFamilias;     // DTE_FAMD1/2 by family (never 0)
    struct Artigo {
        std::array<QString, 2> sNiveis;                  // DTE_ARTD1/2
        double dblPreco = 0;                             // DTE_PRECO as leCondicoesEspeciais reads it
    };
    QHash<QString, Artigo> artigos;                      // by article code, trimmed
};
ResultadoDe<CondicoesTerceiro> leCondicoesTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                   bool bPrecoCentesimos = false);
// What those rows give for an article of a family: the same answer as leCondicoesEspeciais.
CondicoesEspeciais condicoesPara(const CondicoesTerceiro& condicoes, qint32 lFamilia, const QString& sArtigo);

// A discount level: an amount taken off the unit price (ESC_TIPO "V", exactly) or a percentage.
struct NivelDesconto {
    bool bValor = false;
    double dblValor = 0;   // ESC_PERC: the amount or the percentage

    bool operator==(const NivelDesconto&) const = default;
};
// Nothing when no level has the code.
ResultadoDe<std::optional<NivelDesconto>> leNivelDesconto(QSqlDatabase db, const QString& sCodigo);

// The unit price and the two discounts (percent) of a line.
struct PrecoDescontos {
    double dblPreco = 0;
    std::array<double, 2> dblDescontos{};

    bool operator==(const PrecoDescontos&) const = default;
};

// The price and discounts of a sales line once the third party's conditions apply to the
// article's own (base: the article's price in the document's price mode and its default
// discounts). A special price that is not 0 replaces the price; shown in a document whose
// prices include VAT, it is taken there with the rate given (rounded to 4 decimals). Then, for
// each position that has a level code: a level that does not exist makes its discount 0, an
// amount level takes its amount off the price (the discount stays), a percentage level
// becomes the position's discount. A third party of code 0 (none chosen) has no conditions.
ResultadoDe<PrecoDescontos> aplicaCondicoesEspeciais(QSqlDatabase db, const PedidoCondicoes& pedido,
                                                     const PrecoDescontos& base, bool bPrecoComIva,
                                                     double dblTaxaIva);

// The same rule over conditions already read, with the levels they name looked up in niveis
// (every code of the conditions is there; nothing: the level does not exist). Reads nothing.
PrecoDescontos aplicaCondicoes(const CondicoesEspeciais& condicoes,
                               const QHash<QString, std::optional<NivelDesconto>>& niveis,
                               const PrecoDescontos& base, bool bPrecoComIva, double dblTaxaIva);

// ---- Maintaining the rows ---------------------------------------------------------------------
//
// Three row shapes per third party: its own row (DTE_FAM 0, DTE_ART empty: DTE_TERD1/2), one row
// per family (DTE_FAM the family, DTE_ART empty: DTE_FAMD1/2) and one per article (DTE_FAM 0,
// DTE_ART the article: DTE_ARTD1/2 and DTE_PRECO). Unused level columns hold the empty text,
// never Null; readers take Null as empty. Every write tests the permission to change third
// parties and runs in one transaction.

// Whose rows: the third party's type and code.
struct TitularCondicoes {
    QString sTipo;
    qint32 lCodigo = 0;
};

// A family as the family list offers it (family 0, "no family", is never offered).
struct FamiliaCondicoes {
    qint32 lCodigo = 0;
    QString sNome;
    bool operator==(const FamiliaCondicoes&) const = default;
};
ResultadoDe<QList<FamiliaCondicoes>> leFamilias(QSqlDatabase db);
// The codes of the discount levels (vrelesc), in the order the database gives them.
ResultadoDe<QStringList> leCodigosNiveis(QSqlDatabase db);

// A family row: the family's name and code are empty when the family no longer exists.
struct DescontoFamilia {
    QString sNome;
    std::array<QString, 2> sNiveis;
    QString sFamilia;
    bool operator==(const DescontoFamilia&) const = default;
};
// An article row: the name is empty when the article no longer exists.
struct DescontoArtigo {
    QString sArtigo;
    QString sNome;
    std::array<QString, 2> sNiveis;
    double dblPreco = 0;
    bool operator==(const DescontoArtigo&) const = default;
};
struct DescontosTerceiro {
    QList<DescontoFamilia> familias;   // by family code, missing families first
    QList<DescontoArtigo> artigos;     // by article code, missing articles first
};
ResultadoDe<DescontosTerceiro> leDescontos(QSqlDatabase db, const TitularCondicoes& t);
// The two levels of the third party's own row; empty texts when it has none.
ResultadoDe<std::array<QString, 2>> leDescontosPessoais(QSqlDatabase db, const TitularCondicoes& t);

// The outcome of a write: a refusal (no permission) writes nothing.
using ResultadoCondicoes = Resultado;

// Both levels empty delete the family row; otherwise it is stored. Family 0 writes nothing.
ResultadoCondicoes gravaDescontoFamilia(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                        qint32 lFamilia, const std::array<QString, 2>& sNiveis);
// An empty article code writes nothing; price 0 with both levels empty deletes the article row;
// otherwise it is stored with the price rounded half up to 4 decimals.
ResultadoCondicoes gravaDescontoArtigo(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                       const QString& sArtigo, const std::array<QString, 2>& sNiveis,
                                       double dblPreco);
// Both levels empty delete the third party's own row; otherwise it is stored.
ResultadoCondicoes gravaDescontosPessoais(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                          const std::array<QString, 2>& sNiveis);
// Deleting one row of the grids (family 0 and an empty article code delete nothing).
ResultadoCondicoes eliminaDescontoFamilia(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                          qint32 lFamilia);
ResultadoCondicoes eliminaDescontoArtigo(QSqlDatabase db, qint16 utilizador, const TitularCondicoes& t,
                                         const QString& sArtigo);

// ---- Grouped change --------------------------------------------------------------------------

struct ArtigoAgrupado {
    QString sCodigo;
    QString sNome;
    bool operator==(const ArtigoAgrupado&) const = default;
};
// The articles whose code begins with the prefix (taken literally: "%" and "_" are plain
// characters) and, when lFamilia is not 0, of that family. No family and an empty prefix list
// nothing.
ResultadoDe<QList<ArtigoAgrupado>> listaArtigosAgrupada(QSqlDatabase db, const QString& sPrefixo, qint32 lFamilia);

struct PedidoAgrupado {
    TitularCondicoes titular;
    qint16 utilizador = 0;
    QStringList sArtigos;                 // the marked codes, each matched exactly
    std::array<QString, 2> sNiveis;       // an empty level keeps the article row's own
    double dblPreco = 0;                  // rounded half up to 4 decimals
};
struct ResultadoAgrupado : ResultadoCondicoes {
    int iEscritos = 0;                    // article rows written
    QString sArtigoFalhado;               // the code being written when the database failed
};
// Writes one article row per marked code that names an article, in one transaction: a new row
// gets the levels and the price; an existing one gets the price and the levels that are not
// empty. progresso is told after each code. On a failure nothing stays written.
ResultadoAgrupado aplicaAgrupada(QSqlDatabase db, const PedidoAgrupado& pedido,
                                 const std::function<void(int feitos)>& progresso = {});

// The messages of the windows over these rows.
Prompt::Mensagem perguntaEliminarDesconto();
Prompt::Mensagem mensagemFalhaAgrupada(const ResultadoAgrupado& r);

} // namespace Terceiros
