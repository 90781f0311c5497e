#include "data/GravacaoDocumento.h"

#include "data/Alteracoes.h"
#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/Numeracao.h"
#include "data/contascorrentes/ItensAbertos.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace ModBD {

const QString kTextoOcupado = QString::fromUtf8(
    "Outro posto está a gravar na base de dados e este documento não pôde ser gravado.\n"
    "Nada foi gravado. Tente gravar de novo dentro de momentos.");

const QString kTextoLigacaoPerdida = QString::fromUtf8(
    "Perdeu-se a ligação ao servidor da base de dados e não foi possível restabelecê-la.\n"
    "O documento não foi gravado. Verifique a rede e o servidor e tente gravar de novo.");

QString textoConfirmacaoIncerta(const QString& sNumero)
{
    return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados quando a gravação do documento "
                             "n.º %1 estava a ser confirmada.\n"
                             "Não é possível saber se o documento ficou gravado: verifique-o antes de o gravar de novo.")
        .arg(sNumero);
}

QString textoNumeroOcupado(const QString& sNumero)
{
    return QString::fromUtf8("Já existe um documento deste tipo com o nº %1. O documento não foi gravado.").arg(sNumero);
}

const QString kTextoDocumentoPago = QString::fromUtf8("Este documento já foi pago e não poderá ser alterado!");

QString textoNumeroMudado(const QString& sProposto, const QString& sGravado)
{
    return QString::fromUtf8("O nº %1 foi entretanto usado noutro posto: o documento foi gravado com o nº %2.")
        .arg(sProposto, sGravado);
}

namespace {

ResultadoGravacao falhaEm(EtapaGravacao etapa, const Resultado& r)
{
    ResultadoGravacao g;
    static_cast<Resultado&>(g) = r;
    g.etapa = etapa;
    return g;
}

ResultadoGravacao recusaEm(EtapaGravacao etapa, const QString& texto, bool alteradoNoutroPosto = false)
{
    ResultadoGravacao g = falhaEm(etapa, Resultado::recusada(texto));
    g.bAlteradoNoutroPosto = alteradoNoutroPosto;
    return g;
}

// The number a new document takes as the desk gave it: a number of its own, typed by hand over
// the proposal, or nothing (the proposal, no proposal, or a number without a number part).
std::optional<QString> numeroDigitado(const DocumentoAGravar& doc)
{
    const QString n = doc.sNumero.trimmed();
    if (doc.sNumeroProposto.trimmed().isEmpty() || n.isEmpty() || n == doc.sNumeroProposto.trimmed()
        || valorNumerico(n) <= 0)
        return std::nullopt;
    return n;
}

// The first pause after a conflict, and the longest one: short enough that a desk that keeps
// losing to others on a busy cluster still gets many runs within its wait.
constexpr qint64 kPausaInicialMs = 8;
constexpr qint64 kPausaMaximaMs = 200;

// The failure of a transaction that could not begin or commit, classified like a statement's,
// with the database's native code: a busy SQLite file or a deadlock at commit is a lock
// conflict, a connection gone is a lost connection.
Resultado falhaTransacao(const QSqlDatabase& db, const Dialecto::Transacao& t)
{
    const QSqlError& e = t.erroBD();
    if (e.isValid())
        return falhaDe(e, db, t.erro());
    return falhaDe(QSqlError(QString(), t.erro(), QSqlError::TransactionError), db);
}

// One run of the save. On a failed commit, tentado gets the key and number the run used.
ResultadoGravacao gravaUmaVez(QSqlDatabase& db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                              DocumentoAGravar* tentado = nullptr)
{
    const DocumentoAGravar original = doc;
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falhaEm(EtapaGravacao::Transacao, falhaTransacao(db, t));
    ResultadoGravacao g = GravaDocumentoNaTransacao(db, doc, escreve);
    if (!g) {
        t.desfaz();
        doc = original;
        return g;
    }
    if (!t.confirma()) {
        if (tentado)
            *tentado = doc;
        doc = original;
        ResultadoGravacao f = falhaEm(EtapaGravacao::Confirmacao, falhaTransacao(db, t));
        f.lancamento = g.lancamento;
        f.liquidacao = g.liquidacao;
        return f;
    }
    return g;
}

// Opens the connection again, as the program opens its connections.
bool reabre(QSqlDatabase& db)
{
    db.close();
    if (!db.open())
        return false;
    Dialecto::preparaSessao(db);
    return true;
}

// Whether the header with the key and number is stored, read as the cluster has committed it.
std::optional<bool> cabecalhoGravado(QSqlDatabase& db, const QVariant& chave, const QString& numero)
{
    QSqlQuery q(db);
    const bool mysql = Dialecto::tipoDe(db) == TipoBD::MySQL;
    // On a Galera node, wait until the node has applied every commit the cluster made before the
    // read (harmless on a single server).
    if (mysql)
        q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    const bool lido = corre(q, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave});
    std::optional<bool> r;
    if (lido)
        r = q.next() && q.value(0).toString() == numero;
    q.finish();
    if (mysql)
        q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
    return r;
}

ResultadoGravacao comTexto(ResultadoGravacao g, const QString& texto)
{
    g.mensagem = texto;
    if (g.recusa)
        g.recusa->texto = texto;
    return g;
}

// The save with the waits and the reconnection of GravaDocumento, without asking the user.
ResultadoGravacao gravaComEspera(QSqlDatabase& db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const OpcoesGravacao& opcoes)
{
    QElapsedTimer relogio;
    relogio.start();
    // A connection that an earlier save could not open again is tried once more.
    if (!db.isOpen() && Dialecto::tipoDe(db) != TipoBD::SQLite && !reabre(db)) {
        ResultadoGravacao g = falhaEm(EtapaGravacao::Transacao, falhaDe(db.lastError(), db, kTextoLigacaoPerdida));
        g.tipo = Resultado::Tipo::LigacaoPerdida;
        return g;
    }
    bool reaberta = false;
    // The commit of an existing document was under way when the connection went.
    bool confirmacaoIncerta = false;
    qint64 pausa = kPausaInicialMs;
    for (;;) {
        DocumentoAGravar tentado;
        ResultadoGravacao g = gravaUmaVez(db, doc, escreve, &tentado);
        if (g)
            return g;
        if (confirmacaoIncerta && g.bAlteradoNoutroPosto)
            return comTexto(g, textoConfirmacaoIncerta(doc.sNumero));

        if (g.ligacaoPerdida()) {
            if (reaberta || !reabre(db))
                return comTexto(g, g.etapa == EtapaGravacao::Confirmacao ? textoConfirmacaoIncerta(tentado.sNumero)
                                                                         : kTextoLigacaoPerdida);
            reaberta = true;
            const bool novo = doc.vChave.isNull();
            confirmacaoIncerta = g.etapa == EtapaGravacao::Confirmacao && !novo;
            if (g.etapa == EtapaGravacao::Confirmacao && novo) {
                // The commit may have been made before the connection went.
                if (!doc.bChavesGuid)
                    return comTexto(g, textoConfirmacaoIncerta(tentado.sNumero));
                const std::optional<bool> gravado = cabecalhoGravado(db, tentado.vChave, tentado.sNumero);
                if (!gravado)
                    return comTexto(g, textoConfirmacaoIncerta(tentado.sNumero));
                if (*gravado) {
                    doc = tentado;
                    ResultadoGravacao feito;
                    feito.lancamento = g.lancamento;
                    feito.liquidacao = g.liquidacao;
                    return feito;
                }
            }
            continue;
        }

        if (!g.conflito())
            return g;
        // The other writer is finishing: a pause, random so that desks that collided do not
        // collide again, and longer each time; no new run that could end past the wait.
        const qint64 espera = QRandomGenerator::global()->bounded(qint64(1), pausa + 1);
        if (relogio.elapsed() + espera + Dialecto::kEsperaBloqueioMs > opcoes.esperaMaxima.count())
            return comTexto(g, kTextoOcupado);
        QThread::msleep(static_cast<unsigned long>(espera));
        pausa = qMin(pausa * 2, kPausaMaximaMs);
    }
}

} // namespace

ResultadoGravacao GravaDocumentoNaTransacao(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    ResultadoGravacao g;
    const bool novo = doc.vChave.isNull();

    // An existing document as the desk loaded it: its header locked, its counter compared and
    // raised before anything is written.
    qint64 alteracoes = 0;
    if (!novo) {
        const ResultadoDe<ConfirmacaoAlteracoes> c = confirmaAlteracoes(db, kCabecalhos, doc.vChave, doc.iAlteracoes);
        if (!c)
            return falhaEm(EtapaGravacao::Documento, c);
        if (c->bAlterado)
            return recusaEm(EtapaGravacao::Documento, kTextoAlteradoNoutroPosto, true);
        alteracoes = c->iAlteracoes;
    }

    // The posting identity the document had before this save, so that a changed third party or
    // number refreshes its posting instead of adding a second one; the posting is the document's
    // item, written first, so that a desk settling it meets this save on its row.
    std::optional<IdentidadeLancamento> anterior;
    if (!novo) {
        QDate dataAnterior;
        if (Resultado r = LeIdentidadeLancamento(db, doc.vChave, anterior, &dataAnterior); !r)
            return falhaEm(EtapaGravacao::Documento, r);
        if (anterior && doc.bLancaCco) {
            const ResultadoDe<std::optional<ContasCorrentes::SituacaoItem>> item = ContasCorrentes::tomaItem(
                db, anterior->sTipoTer, anterior->lCodTer, {anterior->iCdl, anterior->sNumero, dataAnterior});
            if (!item)
                return falhaEm(EtapaGravacao::Lancamento, item);
            if (doc.bRecusaLiquidado && *item && (*item)->iLiquidacoes > 0)
                return recusaEm(EtapaGravacao::Lancamento, kTextoDocumentoPago);
        }
    }

    // The type's row, read once: locked for the numbering of a new document, and its posting
    // columns for the posting.
    TipoDocumentoGravacao tipo;
    if (Resultado r = LeTipoGravacao(db, doc.iTipoDoc, novo, tipo); !r)
        return falhaEm(novo ? EtapaGravacao::Numeracao : EtapaGravacao::Documento, r);

    QString numero = doc.sNumero;
    if (novo) {
        const std::optional<QString> digitado = numeracaoAutomatica(tipo) ? numeroDigitado(doc) : std::nullopt;
        if (digitado) {
            bool ocupado = false;
            if (Resultado r = ReservaNumeroDigitado(db, tipo, doc.iTipoDoc, doc.dData, *digitado, ocupado); !r)
                return falhaEm(EtapaGravacao::Numeracao, r);
            if (ocupado)
                return recusaEm(EtapaGravacao::Numeracao, textoNumeroOcupado(*digitado));
            numero = *digitado;
        } else if (Resultado r = AtribuiNumero(db, tipo, doc.iTipoDoc, doc.dData, numero); !r) {
            return falhaEm(EtapaGravacao::Numeracao, r);
        }
        g.bNumeroMudado = !digitado && !doc.sNumeroProposto.trimmed().isEmpty() && numeracaoAutomatica(tipo)
                       && numero != doc.sNumeroProposto.trimmed();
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
        if (tipo.existe)
            op.tipo = TipoLancamento{doc.iTipoDoc, tipo.iMovCco, tipo.sDocTipo, tipo.sDocTipo2};
        if (Resultado r = LancaCcoDocumento(db, chave, &g.lancamento, op); !r)
            return falhaEm(EtapaGravacao::Lancamento, r);
        if (doc.iCdlLiquidacao && g.lancamento.estado != EstadoLancamento::NaoLancado) {
            if (Resultado r = LancaAutoLiquidacao(db, g.lancamento, *doc.iCdlLiquidacao, &g.liquidacao, doc.bChavesGuid);
                !r) {
                ResultadoGravacao f = falhaEm(EtapaGravacao::Liquidacao, r);
                f.lancamento = g.lancamento;
                return f;
            }
        }
    }
    doc.sNumero = numero;
    doc.vChave = chave;
    doc.iAlteracoes = alteracoes;
    return g;
}

ResultadoGravacao GravaDocumento(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                 const RepeteGravacao& repete, const OpcoesGravacao& opcoes)
{
    for (;;) {
        ResultadoGravacao g = gravaComEspera(db, doc, escreve, opcoes);
        if (g || g.recusado() || !repete || !repete(g))
            return g;
    }
}

} // namespace ModBD
