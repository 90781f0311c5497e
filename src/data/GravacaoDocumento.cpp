#include "data/GravacaoDocumento.h"

#include "data/Chaves.h"
#include "data/Dialecto.h"
#include "data/Numeracao.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

namespace ModBD {

namespace {

ResultadoGravacao falhaEm(EtapaGravacao etapa, const Resultado& r)
{
    ResultadoGravacao g;
    static_cast<Resultado&>(g) = r;
    g.etapa = etapa;
    return g;
}

// How many times a save that lost a lock conflict runs again from the start.
constexpr int kTentativasGravacao = 8;

// The failure of a transaction that could not begin or commit, classified like a statement's:
// a busy SQLite file or a deadlock at commit is a lock conflict.
Resultado falhaTransacao(const QSqlDatabase& db, const QString& texto)
{
    return falhaDe(QSqlError(QString(), texto, QSqlError::TransactionError), db);
}

ResultadoGravacao gravaUmaVez(QSqlDatabase& db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    const DocumentoAGravar original = doc;
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falhaEm(EtapaGravacao::Transacao, falhaTransacao(db, t.erro()));
    ResultadoGravacao g = GravaDocumentoNaTransacao(db, doc, escreve);
    if (!g) {
        t.desfaz();
        doc = original;
        return g;
    }
    if (!t.confirma()) {
        doc = original;
        return falhaEm(EtapaGravacao::Confirmacao, falhaTransacao(db, t.erro()));
    }
    return g;
}

} // namespace

ResultadoGravacao GravaDocumentoNaTransacao(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    ResultadoGravacao g;
    const bool novo = doc.vChave.isNull();

    // The posting identity the document had before this save, so that a changed third party or
    // number refreshes its posting instead of adding a second one.
    std::optional<IdentidadeLancamento> anterior;
    if (!novo) {
        if (Resultado r = LeIdentidadeLancamento(db, doc.vChave, anterior); !r)
            return falhaEm(EtapaGravacao::Documento, r);
    }

    QString numero = doc.sNumero;
    if (novo) {
        if (Resultado r = AtribuiNumero(db, doc.iTipoDoc, doc.dData, numero); !r)
            return falhaEm(EtapaGravacao::Numeracao, r);
    }
    QVariant chave = doc.vChave;
    if (novo) {
        const ResultadoDe<QVariant> k =
            Chaves::nova(db, QStringLiteral("vrelcabstk"), QStringLiteral("CHAVE_CABECALHO"), doc.bChavesGuid);
        if (!k)
            return falhaEm(EtapaGravacao::Chave, k);
        chave = *k;
    }
    if (Resultado r = escreve(db, chave, numero); !r)
        return falhaEm(EtapaGravacao::Documento, r);

    if (doc.bLancaCco) {
        OpcoesLancamento op;
        op.anterior = anterior;
        op.dVencimento = doc.dVencimento;
        op.bChavesGuid = doc.bChavesGuid;
        if (Resultado r = LancaCcoDocumento(db, chave, &g.lancamento, op); !r)
            return falhaEm(EtapaGravacao::Lancamento, r);
        if (doc.iCdlLiquidacao && g.lancamento.estado != EstadoLancamento::NaoLancado) {
            const IdentidadeLancamento& id = g.lancamento.identidade;
            if (Resultado r = LancaAutoLiquidacao(db, id.sTipoTer, id.lCodTer, id.iCdl, id.sNumero, *doc.iCdlLiquidacao,
                                                  &g.liquidacao, doc.bChavesGuid);
                !r) {
                ResultadoGravacao f = falhaEm(EtapaGravacao::Liquidacao, r);
                f.lancamento = g.lancamento;
                return f;
            }
        }
    }
    doc.sNumero = numero;
    doc.vChave = chave;
    return g;
}

ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const RepeteGravacao& repete)
{
    for (;;) {
        ResultadoGravacao g;
        for (int tentativa = 1;; ++tentativa) {
            g = gravaUmaVez(db, doc, escreve);
            if (g || tentativa >= kTentativasGravacao || !g.conflito())
                break;
            // The other writer is finishing: give it a moment, a little different each time.
            QThread::msleep(QRandomGenerator::global()->bounded(2, 10 * tentativa));
        }
        if (g || !repete || !repete(g))
            return g;
    }
}

} // namespace ModBD
