// The production follow-up of a saved document: the exit document that takes the components of
// its composite articles out of a warehouse.
//
// A document type may name a production type (vreldocstk.Doc_Prod, an exit type). Once a
// document of such a type is saved, its composite lines (articles with rows in vrelartc) give
// one heading row each (the line's description) followed by one row per component, with the
// quantity scaled to the line's quantity. Launching writes a production document of the exit
// type with those rows as its lines, commits its number to the type's counters and records the
// link (table prod: source type and number, production type and number).
//
// A source document has at most one production document. Once linked, a new launch rewrites
// the production document's header (date, warehouse, the source's third party) and its lines,
// keeping its key, type, number and link. A link whose production header is gone counts as no
// link: the launch writes a new production document and points the link at it.
//
// Every launch is one transaction (the save unit of data/GravacaoDocumento.h, without posting):
// either the header, lines, counter and link are stored, or nothing is. It is refused for a date
// on or before the closing date and without the user's permission to create documents (to change
// them, when the launch rewrites a linked one).
#pragma once

#include "data/documentos/LinhaGravada.h"
#include "base/Prompt.h"
#include "base/Resultado.h"
#include "data/GravacaoDocumento.h"
#include "data/documentos/ListasCabecalho.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace Producao {

// One row of the production document: a component, or the heading of a composite line (no
// article, the line's description, figures 0).
struct Linha {
    QString sCodigo;          // the component's article code
    QString sDescricao;       // the component's name; a heading: the source line's description
    double dQuantidade = 0;   // per unit of the composite times the line's quantity
    double dCusto = 0;        // the component's unit cost
    double dCustoTotal = 0;   // cost x quantity, 4 decimals; shown only, never stored
    double dIva = 0;          // the component article's VAT rate
    QString sCor;             // colour and size of the source line
    QString sTamanho;
    bool bCabecalho = false;
    bool operator==(const Linha&) const = default;
};

enum class Modo {
    Novo,        // no production document yet: a launch creates one
    Alteracao,   // linked to a stored production document: a launch rewrites it
    Erro         // the source document does not exist
};

// The source document and its link, as the window shows them.
struct Origem {
    Modo modo = Modo::Erro;
    QVariant vChave;            // the source header's key
    int iTipoDoc = 0;           // TIPO_DOC_S
    QString sNumero;            // NRDOC_S
    QString sTipoMov;           // DOC_TIPO of its type, upper case
    QDate dData;                // DATA_DOC_S
    QString sTipoTer;           // TIPTER_S
    qint32 lCodTer = 0;         // NRCLI_S
    QString sNome;              // NOME_CLIENTE_S
    QString sMorada, sEndereco1, sEndereco2, sContribuinte;
    QVariant vMoeda, vCambio;   // MOEDA_S, CAMBIO_S
    QVariant vUtilizador;       // UTILIZADOR_S
    int iArmazem = 0;           // ARMAZEM_S
    QString sGuia;              // the source number when its type moves goods ("E", "S", "O")
    QString sEncomenda;         // the source number when it is an order ("N")
    // The link: the production type and number it names (type 0 when there is no link), and
    // the production header's key (Null when the link names a header that is gone).
    int iTipoProducao = 0;
    QString sNumeroProducao;
    QVariant vChaveProducao;
};

// Reads the source document of the key and its link.
ResultadoDe<Origem> leOrigem(QSqlDatabase db, const QVariant& vChaveOrigem);

// The rows of a source document: for each of its lines whose article has a composition, in line
// order, a heading row and then one row per component, by component code. None: empty.
ResultadoDe<std::vector<Linha>> leComponentes(QSqlDatabase db, const QVariant& vChaveOrigem);

// The exit document types, in the database's order: "(" + the abbreviation padded to three
// characters + ") " + the name, with the type code.
ResultadoDe<Movimentos::Lista> leTiposSaida(QSqlDatabase db);
// The warehouses by code, warehouse 0 left out.
ResultadoDe<Movimentos::Lista> leArmazens(QSqlDatabase db);

// A row's total cost as a component row shows it: cost x quantity, 4 decimals.
double custoTotal(double dQuantidade, double dCusto);

// What a launch writes.
struct Pedido {
    QVariant vChaveOrigem;
    int iTipoDoc = 0;           // the production type (a linked document keeps its own)
    QString sNumero;            // the number shown: kept by a type numbered by hand
    QDate dData;
    int iArmazem = 0;           // the warehouse the components leave
    QString sGuia;              // GREM_S of a new header
    std::vector<Linha> linhas;  // none: one empty line is written
    bool bChavesGuid = false;
    qint16 iCodUtil = 0;
    QDateTime dtAgora;          // the creation time of a new header (invalid: now)
    ModBD::RepeteGravacao repete;
    ModBD::OpcoesGravacao opcoes;
};

// Refused, with nothing written: the source document is gone (nothing to say), no warehouse
// chosen, no production type chosen, dated on or before the closing date, a user who may not
// create (or change) documents.
struct ResultadoProducao : Resultado {
    bool bNovo = false;         // a new production document was written (else one rewritten)
    QVariant vChave;            // the production header's key
    int iTipoDoc = 0;           // and its type and number
    QString sNumero;
    // A failure while a new production header was being written (nothing was stored).
    bool bFalhaCabecalho = false;
};

// The launch, in one transaction.
ResultadoProducao geraDoc(QSqlDatabase db, const Pedido& pedido);

// The header of a production document as a launch writes it (its columns and values, a new
// header's): of the launch's date, warehouse and delivery note (p) and the source's party,
// currency, rate and user (o), under the key, type, number and creation time given. A line of it:
// its number (from 1) and its row. A launch that rewrites a linked document writes the same.
void escritaCabecalho(const Pedido& p, const Origem& o, const QVariant& chave, int iTipo, const QString& numero,
                      const QDateTime& agora, QStringList& colunas, QVariantList& valores);
Movimentos::LinhaGravada linhaGravada(const Pedido& p, const Origem& o, const QVariant& chave, int iTipo,
                                      const QString& numero, int linha, const Linha& l);

// The messages of the launch and of the window.
QString textoOrigemInexistente();        // "Erro Inesperado! O documento de origem não existe!"
QString textoSemArmazem();               // "Tem que seleccionar um armazém!"
// The message of a failed launch: for a new document whose header could not be written
// ("Erro a gravar o documento" and the description), else the launch's critical message
// (title "Erro crítico").
Prompt::Mensagem mensagemFalha(const ResultadoProducao& r);

} // namespace Producao
