// The line picker of the document editor: the document types that can give lines, the list of
// documents of one type (for the grid layer), the lines of the documents the user checks, the
// detail of one document, and the rows handed back to the editor when the user inserts them.
//
// The picker writes nothing: the documents picked from are only named in the answer
// (origensAFechar), and the editor's save marks them closed in its own transaction
// (Movimentos::gravaMovimento, through fechaOrigens), refused when another desk closed one
// meanwhile.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/documentos/LinhasMovimento.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace Integracao {

// A document type that can give lines: sales (V), purchases (C), orders (N), entries (E),
// exits (S) and transfers (T).
struct TipoOrigem {
    int iCodigo = 0;     // DOC_COD
    QString sNome;       // DOC_NOME
    QString sTipo;       // DOC_TIPO
};
// The types of those kinds, by name.
ResultadoDe<QList<TipoOrigem>> tiposOrigem(QSqlDatabase db);

// The key of a type's node in the tree ("DOC=007"), and the type code of such a key (nothing
// for a key that names no type: the root and the groups).
QString chaveNo(int iCodigo);
std::optional<int> tipoDaChaveNo(const QString& chave);

// Which documents of a type the list shows.
struct FiltroDocumentos {
    int iTipoDoc = 0;
    bool bSoTerceiro = true;   // only those of this third party
    QString sTipoTer;
    qint32 lCodTer = 0;
    bool bSoAbertos = true;    // only those still open (MARCA_S 0)
};

// The columns of the documents list.
enum ColunaDocumento : int {
    DocNumero = 0,   // NRDOC_S (with the row's check box)
    DocData,
    DocTipoTer,
    DocCodTer,
    DocNome,
    DocValor,        // LIQU_TD
    DocChave,        // CHAVE_CABECALHO, hidden
    kColunasDocumento
};

struct Lista {
    Dialecto::Comando comando;
    QList<Grelhas::Coluna> colunas;
    QList<int> larguras;   // twips (0: the list's default)
    QList<int> chave;      // the order: date, number, key
};

// The documents list of a filter, by date and then number.
Lista documentos(const FiltroDocumentos& filtro);

// The detail list of one document: type, number, line, code, description, quantity, price and
// quantity x price, by line.
Lista detalhe(const QVariant& chaveCabecalho);

// A line of a checked document as the line list shows it.
struct LinhaOrigem {
    QVariant chave;          // CAB_NUMERO
    int iLinha = 0;          // CAB_LINHA
    QVariant codTer;         // NRCLI_LS
    QString codArt;
    QString designacao;
    QVariant preco, quantidade;
    QString desconto;        // "10+5", "10", empty
};
// The discount text of a line: the first discount, "+" and the second when there is one.
QString textoDesconto(const QVariant& desc1, const QVariant& desc2);

// The lines of a document in the order of its number and line (no code when semCodigo).
ResultadoDe<QList<LinhaOrigem>> linhasDocumento(QSqlDatabase db, const QVariant& chaveCabecalho, bool semCodigo);

// A row of the line list when the user inserts: the line, and whether it is checked.
struct LinhaListada {
    QVariant chave;
    int iLinha = 0;
    bool bEscolhida = true;
};

struct OpcoesInsercao {
    bool bReferencia = true;            // a reference row before each source document's lines
    bool bEncomendaFornecedor = true;   // with the supplier's order number (NENC_S) in it
    bool bSemCodigo = false;            // lines handed back without their article code
    bool bFecha = false;                // the source documents are to be marked closed
};

// The reference row's text: "<type> N.º <number>[ (V/Encomenda nº<order>) ] de <date>".
QString textoReferencia(const QString& nomeTipo, const QString& numero, const QString& encomenda,
                        bool comEncomenda, const QDate& data);

// The rows to hand back, built from the lines read again (a line gone in the meantime gives
// nothing): for each source document met, its reference row when asked and, when asked and it
// is open (MARCA_S 0), its key among those to close; then each checked line with the source's
// number and type. A failure to read gives nothing back.
ResultadoDe<Movimentos::EscolhaLinhas> escolhe(QSqlDatabase db, const QList<LinhaListada>& linhas,
                                               const OpcoesInsercao& opcoes);

// The refusal of a save whose picked source was closed (or cancelled) on another desk since its
// lines were taken: names it by its type's name and number.
QString textoOrigemFechada(const QString& nomeTipo, const QString& numero);

// Marks the documents closed (MARCA_S 2, their change counter raised), on the connection of the
// caller's transaction, after reading each again, locked, in the order of their keys: each must
// still be open (MARCA_S 0), as the picker found it; one closed, cancelled or gone since is
// refused with textoOrigemFechada, and the caller refuses its save (and rolls back the marks
// made).
Resultado fechaOrigens(QSqlDatabase db, const QVariantList& chaves);

} // namespace Integracao
