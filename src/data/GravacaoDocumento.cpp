#include "data/GravacaoDocumento.h"

#include "data/Dialecto.h"
#include "data/Numeracao.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace ModBD {

namespace {

ResultadoGravacao falhaEm(EtapaGravacao etapa, const ResultadoBD& r)
{
    ResultadoGravacao g;
    static_cast<ResultadoBD&>(g) = r;
    g.etapa = etapa;
    return g;
}

// How many times a save that lost a lock conflict runs again from the start.
constexpr int kTentativasGravacao = 8;

// A failure after which the database has rolled the transaction back (or never began it)
// because another writer held what it needed: a deadlock victim, a lock wait that timed out, a
// busy SQLite file. Running the whole save again is the cure.
bool conflitoDeBloqueio(const QSqlError& e, TipoBD tipo)
{
    const QString codigo = e.nativeErrorCode().trimmed();
    const QString texto = (e.databaseText() + QLatin1Char(' ') + e.text()).toLower();
    switch (tipo) {
    case TipoBD::MySQL:
        return codigo == QLatin1String("1213") || codigo == QLatin1String("1205") || texto.contains(QLatin1String("deadlock"))
            || texto.contains(QLatin1String("lock wait timeout"));
    case TipoBD::SQLServer:
        return codigo == QLatin1String("1205") || codigo == QLatin1String("1222") || texto.contains(QLatin1String("deadlock"));
    case TipoBD::SQLite:
        return codigo == QLatin1String("5") || codigo == QLatin1String("6")
            || texto.contains(QLatin1String("database is locked")) || texto.contains(QLatin1String("database table is locked"));
    }
    return false;
}

ResultadoGravacao gravaUmaVez(QSqlDatabase& db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    const DocumentoAGravar original = doc;
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falhaEm(EtapaGravacao::Transacao,
                       ResultadoBD::falha(QSqlError(QString(), t.erro(), QSqlError::TransactionError), db.driverName()));
    ResultadoGravacao g = GravaDocumentoNaTransacao(db, doc, escreve);
    if (!g) {
        t.desfaz();
        doc = original;
        return g;
    }
    if (!t.confirma()) {
        doc = original;
        return falhaEm(EtapaGravacao::Confirmacao,
                       ResultadoBD::falha(QSqlError(QString(), t.erro(), QSqlError::TransactionError), db.driverName()));
    }
    return g;
}

} // namespace

ResultadoBD NovaChaveCabecalho(QSqlDatabase db, QVariant& vChave)
{
    if (ModMain::ctx().bUseGUID) {
        vChave = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        return {};
    }
    const TipoBD tipo = tipoDe(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk") + Dialecto::dicaBloqueio(tipo)
                + Dialecto::paraActualizar(tipo)))
        return ResultadoBD::falha(q.lastError(), db.driverName());
    vChave = (q.next() ? q.value(0).toLongLong() : 0) + 1;
    return {};
}

ResultadoGravacao GravaDocumentoNaTransacao(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    ResultadoGravacao g;
    const bool novo = doc.vChave.isNull();

    // The posting identity the document had before this save, so that a changed third party or
    // number refreshes its posting instead of adding a second one.
    std::optional<IdentidadeLancamento> anterior;
    if (!novo) {
        if (ResultadoBD r = LeIdentidadeLancamento(db, doc.vChave, anterior); !r)
            return falhaEm(EtapaGravacao::Documento, r);
    }

    QString numero = doc.sNumero;
    if (novo) {
        if (ResultadoBD r = AtribuiNumero(db, doc.iTipoDoc, doc.dData, numero); !r)
            return falhaEm(EtapaGravacao::Numeracao, r);
    }
    QVariant chave = doc.vChave;
    if (novo) {
        if (ResultadoBD r = NovaChaveCabecalho(db, chave); !r)
            return falhaEm(EtapaGravacao::Chave, r);
    }
    if (ResultadoBD r = escreve(db, chave, numero); !r)
        return falhaEm(EtapaGravacao::Documento, r);

    if (doc.bLancaCco) {
        OpcoesLancamento op;
        op.anterior = anterior;
        op.dVencimento = doc.dVencimento;
        if (ResultadoBD r = LancaCcoDocumento(db, chave, &g.lancamento, op); !r)
            return falhaEm(EtapaGravacao::Lancamento, r);
        if (doc.iCdlLiquidacao && g.lancamento.estado != EstadoLancamento::NaoLancado) {
            const IdentidadeLancamento& id = g.lancamento.identidade;
            if (ResultadoBD r = LancaAutoLiquidacao(db, id.sTipoTer, id.lCodTer, id.iCdl, id.sNumero, *doc.iCdlLiquidacao,
                                                    &g.liquidacao);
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

ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    const TipoBD tipo = tipoDe(db);
    for (int tentativa = 1;; ++tentativa) {
        ResultadoGravacao g = gravaUmaVez(db, doc, escreve);
        if (g || tentativa >= kTentativasGravacao || !conflitoDeBloqueio(g.erro, tipo))
            return g;
        // The other writer is finishing: give it a moment, a little different each time.
        QThread::msleep(QRandomGenerator::global()->bounded(2, 10 * tentativa));
    }
}

ResultadoGravacao GravaDocumentoComMensagem(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    for (;;) {
        ResultadoGravacao g = GravaDocumento(db, doc, escreve);
        if (g)
            return g;
        Prompt::Mensagem m;
        m.texto = g.etapa == EtapaGravacao::Liquidacao ? textoErroAutoLiquidacao(g) : textoErroBD(g);
        m.titulo = QStringLiteral("Error");
        m.botoes = Prompt::Botoes::AbortarRepetirIgnorar;
        m.icone = Prompt::Icone::Nenhum;
        if (Prompt::mensagem(m) != Prompt::Repetir)
            return g;
    }
}

} // namespace ModBD
