#include "data/GravacaoDocumento.h"
#include "data/regras/DocumentoMostrado.h"

#include "data/Alteracoes.h"
#include "data/Chaves.h"
#include "data/ConfirmacaoPerdida.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/Numeracao.h"
#include "data/Preparadas.h"
#include "data/DialectoInstrucoes.h"
#include "data/RepeticaoConflitos.h"
#include "data/SaudeLigacao.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace ModBD {

const QString kTextoOcupado = QString::fromUtf8(
    "Outro posto está a gravar na base de dados e este documento não pôde ser gravado.\n"
    "Nada foi gravado. Tente gravar de novo dentro de momentos.");

QString textoLigacaoPerdida(const QSqlDatabase& db)
{
    return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados \"%1\" e não foi possível "
                             "restabelecê-la.\n"
                             "O documento não foi gravado. Verifique a rede e o servidor e tente gravar de novo.")
        .arg(servidorDe(db));
}

QString textoGravadoAposPerda(const QString& sNumero, CausaDuvida causa)
{
    if (causa == CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados perdeu-se enquanto a gravação era confirmada, "
                                 "mas o documento foi gravado com o n.º %1.")
            .arg(sNumero);
    return textoDuvida(causa, QString::fromUtf8("O servidor da base de dados respondeu com um erro à confirmação da "
                                                "gravação, mas o documento foi gravado com o n.º %1.")
                                  .arg(sNumero));
}

const QString kTextoAlteradoDepois =
    QString::fromUtf8("Depois disso, o documento foi alterado noutro posto: volte a abri-lo para o ver como está.");

namespace {

// A save's commit in doubt and found not stored: what is known, the same for a document in a
// window and one of a run.
QString textoNaoGravadoConfirmacao(CausaDuvida causa)
{
    if (causa == CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados perdeu-se enquanto a gravação era confirmada, e o "
                                 "documento não foi gravado.\n");
    return QString::fromUtf8("O servidor da base de dados respondeu com um erro à confirmação da gravação, e o documento "
                             "não foi gravado.\n");
}

const QString kTextoNaJanela = QString::fromUtf8("O documento continua nesta janela: pode gravá-lo de novo.");

} // namespace

QString textoNaoGravadoAposPerda(CausaDuvida causa)
{
    return textoDuvida(causa, textoNaoGravadoConfirmacao(causa) + kTextoNaJanela);
}

const QString kTextoNaoGravadoAposPerda = textoNaoGravadoConfirmacao(CausaDuvida::LigacaoPerdida) + kTextoNaJanela;

namespace {

// A save's commit in doubt whose outcome could not be found: what is known, the same for a
// document in a window and one of a run.
QString textoGravacaoPorSaber(const QSqlDatabase& db, CausaDuvida causa)
{
    if (causa == CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("A ligação ao servidor da base de dados \"%1\" perdeu-se enquanto a gravação era "
                                 "confirmada, e o servidor não responde: ainda não se sabe se o documento foi gravado.\n")
            .arg(servidorDe(db));
    return QString::fromUtf8("O servidor da base de dados \"%1\" respondeu com um erro à confirmação da gravação, e não foi "
                             "possível verificar o que ficou gravado: ainda não se sabe se o documento foi gravado.\n")
        .arg(servidorDe(db));
}

const QString kTextoGraveDeNovo = QString::fromUtf8(
    "O documento continua nesta janela. Quando o servidor voltar, grave-o de novo: o programa verifica primeiro se já "
    "tinha ficado gravado, e nunca o grava duas vezes.");

} // namespace

QString textoConfirmacaoDesconhecida(const QSqlDatabase& db, CausaDuvida causa)
{
    return textoDuvida(causa, textoGravacaoPorSaber(db, causa) + kTextoGraveDeNovo);
}

QString textoFalhaDocumentoCorrida(const Resultado& r, const QSqlDatabase& db)
{
    if (!r.ok && (r.desfecho == Resultado::Desfecho::NaoGravado || r.porConfirmar())) {
        // Why the commit was in doubt, as the save's own words tell it.
        CausaDuvida causa = CausaDuvida::LigacaoPerdida;
        for (const CausaDuvida c : {CausaDuvida::Erro, CausaDuvida::DiscoCheio, CausaDuvida::NaoPronto})
            if (r.mensagem == (r.porConfirmar() ? textoConfirmacaoDesconhecida(db, c) : textoNaoGravadoAposPerda(c)))
                causa = c;
        if (!r.porConfirmar())
            return textoDuvida(causa, textoNaoGravadoConfirmacao(causa).trimmed());
        return textoDuvida(causa, textoGravacaoPorSaber(db, causa)
                                      + QString::fromUtf8("Quando o servidor voltar, verifique se o documento ficou "
                                                          "gravado antes de correr a operação de novo."));
    }
    return textoFalhaBD(r, db);
}

QString textoDocumentosPorConfirmar(const QStringList& linhas)
{
    return QString::fromUtf8("Documentos por confirmar:\n") + linhas.join(QLatin1Char('\n'));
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

// One run of the save, with a save mark of its own written into the header. On a failed commit,
// tentado gets the key, number and mark the run used.
ResultadoGravacao gravaUmaVez(QSqlDatabase& db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                              DocumentoAGravar* tentado = nullptr)
{
    const DocumentoAGravar original = doc;
    // A new document's first statement is the locked read of its type's row (leTipoNovo): on
    // MySQL the transaction begins with it, in one round trip.
    Dialecto::Transacao t(db, doc.vChave.isNull());
    if (!t.activa())
        return falhaEm(EtapaGravacao::Transacao, falhaDaTransacao(db, t));
    const QString marca = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    doc.sMarcaNova = marca;
    doc.bMarcaEscrita = false;
    ResultadoGravacao g = GravaDocumentoNaTransacao(db, doc, escreve);
    if (g) {
        std::optional<Preparada> p;
        if (!doc.bMarcaEscrita)
            p.emplace(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?").arg(Regras::sqlMarcaGravacao(tipoDe(db))),
                      QVariantList{marca, doc.vChave});
        if (p && !p->ok()) {
            Resultado r = falhaDe(p->q(), db);
            ResultadoGravacao f;
            static_cast<Resultado&>(f) = r;
            f.etapa = EtapaGravacao::Documento;
            g = f;
        } else {
            doc.sGravacaoPendente = marca;
        }
    }
    if (!g) {
        t.desfaz();
        doc = original;
        return g;
    }
    if (!t.confirma()) {
        if (tentado)
            *tentado = doc;
        doc = original;
        ResultadoGravacao f = falhaEm(EtapaGravacao::Confirmacao, falhaDaTransacao(db, t));
        f.lancamento = g.lancamento;
        f.liquidacao = g.liquidacao;
        return f;
    }
    doc.sGravacaoPendente.clear();
    doc.sMarcaNova.clear();
    return g;
}

// A header stored by a save: its key, number and change counter; depois: the save's mark is
// among the header's earlier marks, another save having written it since.
struct CabecalhoGravado {
    QVariant vChave;
    QString sNumero;
    qint64 iAlteracoes = 0;
    bool depois = false;
};

// The header a save mark was written into, as its last save's mark or among its earlier ones
// (Esquema::kMarcasAnteriores: looked for in the document of the key given, else among the
// documents of its type); nothing when there is none (that save was not stored), a failure when
// it cannot be read.
ResultadoDe<std::optional<CabecalhoGravado>> procuraGravacao(QSqlDatabase db, const QString& marca, const QVariant& chave,
                                                             int tipoDoc)
{
    const QString colunas = QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S, %1 FROM vrelcabstk WHERE ")
                                .arg(QString::fromLatin1(Esquema::kContadorCabecalho));
    const QString anteriores = QString::fromLatin1(Esquema::kMarcasAnteriores) + QStringLiteral(" LIKE ?");
    // The mark holds braces, letters, digits and hyphens only: nothing a LIKE pattern reads.
    const QString padrao = QLatin1Char('%') + marca + QLatin1Char('%');
    const QList<std::pair<QString, QVariantList>> procuras{
        {colunas + QString::fromLatin1(Esquema::kMarcaGravacao) + QStringLiteral(" = ?"), {marca}},
        chave.isNull() ? std::pair<QString, QVariantList>{colunas + QStringLiteral("TIPO_DOC_S = ? AND ") + anteriores,
                                                          {tipoDoc, padrao}}
                       : std::pair<QString, QVariantList>{colunas + QStringLiteral("CHAVE_CABECALHO = ? AND ") + anteriores,
                                                          {chave, padrao}}};
    for (qsizetype i = 0; i < procuras.size(); ++i) {
        QSqlQuery q(db);
        if (!corre(q, procuras.at(i).first, procuras.at(i).second))
            return falhaDe(q, db);
        if (q.next())
            return std::optional<CabecalhoGravado>(CabecalhoGravado{q.value(0), q.value(1).toString(), q.value(2).toLongLong(), i > 0});
    }
    return std::optional<CabecalhoGravado>();
}

// The outcome of a commit in doubt: the save mark looked up once it is certain
// (ConfirmacaoPerdida). doc is the document as the desk has it, tentado the run whose commit was
// lost. perdidaAgora: db is still the connection the commit was lost with.
ResultadoGravacao desfechoConfirmacao(QSqlDatabase& db, DocumentoAGravar& doc, const DocumentoAGravar& tentado,
                                      const ResultadoGravacao& falha, bool perdidaAgora)
{
    ResultadoGravacao g = falha;
    std::optional<CabecalhoGravado> achado;
    CausaDuvida causa = CausaDuvida::LigacaoPerdida;
    const ResultadoDe<bool> gravado = gravadaAposPerda(
        db, tentado.sGravacaoPendente,
        [&](QSqlDatabase c) -> ResultadoDe<bool> {
            const ResultadoDe<std::optional<CabecalhoGravado>> lido =
                procuraGravacao(c, tentado.sGravacaoPendente, tentado.vChave, tentado.iTipoDoc);
            if (!lido)
                return Resultado(lido);
            achado = *lido;
            // A stored document's mark found on another header is not this document's save.
            if (achado && !tentado.vChave.isNull() && achado->vChave.toString() != tentado.vChave.toString())
                achado.reset();
            return achado.has_value();
        },
        perdidaAgora, kEsperaDesfecho, &causa);
    if (!gravado) {
        doc.sGravacaoPendente = tentado.sGravacaoPendente;
        g.confirmacao = DesfechoConfirmacao::Desconhecido;
        g.tipo = Resultado::Tipo::LigacaoPerdida;
        g.mensagem = textoConfirmacaoDesconhecida(db, causa);
        g.desfecho = Resultado::Desfecho::PorConfirmar;
        return g;
    }
    if (!*gravado) {
        doc.sGravacaoPendente.clear();
        g.confirmacao = DesfechoConfirmacao::NaoGravado;
        g.mensagem = textoNaoGravadoAposPerda(causa);
        g.desfecho = Resultado::Desfecho::NaoGravado;
        return g;
    }
    const CabecalhoGravado& c = *achado;
    // The change counter this save gave the header: the run's own (raised) when its commit was
    // lost now; for an earlier save, one above the counter it was loaded with, 0 for a new one.
    std::optional<qint64> dado = tentado.iAlteracoes;
    if (!perdidaAgora)
        dado = tentado.vChave.isNull() ? std::optional<qint64>(0)
             : tentado.iAlteracoes     ? std::optional<qint64>(*tentado.iAlteracoes + 1)
                                       : std::nullopt;
    // Saved again since by another desk, or changed by another write (a cancellation, a change
    // of its situation): the desk holds this save's document, with the counter this save gave it,
    // so that its next save is refused until it loads the document again.
    const bool depois = c.depois || (dado && c.iAlteracoes != *dado);
    doc = tentado;
    doc.vChave = c.vChave;
    doc.sNumero = c.sNumero;
    doc.iAlteracoes = depois && dado ? *dado : c.iAlteracoes;
    doc.sGravacaoPendente.clear();
    ResultadoGravacao feito;
    feito.lancamento = falha.lancamento;
    feito.liquidacao = falha.liquidacao;
    feito.confirmacao = DesfechoConfirmacao::Gravado;
    feito.mensagem = textoGravadoAposPerda(c.sNumero, causa);
    if (depois)
        feito.mensagem += QLatin1Char('\n') + kTextoAlteradoDepois;
    return feito;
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
    EsperaConflitos espera(opcoes.esperaMaxima);
    // An earlier save of this document whose commit was in doubt: its outcome first (through
    // another node of a cluster, too, when the desk's own server cannot be reached).
    if (!doc.sGravacaoPendente.isEmpty()) {
        DocumentoAGravar tentado = doc;
        ResultadoGravacao d = desfechoConfirmacao(
            db, doc, tentado, falhaEm(EtapaGravacao::Confirmacao, Resultado::falha(QString())), false);
        if (d || d.confirmacao == DesfechoConfirmacao::Desconhecido)
            return d;
        // Not stored: the save goes on as any other.
    }
    // A connection reported lost, or that an earlier save could not open again, is opened first.
    Resultado ligada = garanteLigacao(db);
    if (ligada && !db.isOpen() && Dialecto::tipoDe(db) != TipoBD::SQLite)
        ligada = reabreLigacao(db);
    if (!ligada) {
        ResultadoGravacao g = falhaEm(EtapaGravacao::Transacao, ligada);
        g.mensagem = textoLigacaoPerdida(db);
        return g;
    }
    bool reaberta = false;
    for (;;) {
        DocumentoAGravar tentado;
        ResultadoGravacao g = gravaUmaVez(db, doc, escreve, &tentado);
        if (g)
            return g;

        // The commit may have been made before the connection went: its mark tells.
        if (g.ligacaoPerdida() && g.etapa == EtapaGravacao::Confirmacao)
            return desfechoConfirmacao(db, doc, tentado, g, true);

        // A server that stopped answering is not asked again within this save.
        if (g.ligacaoPerdida()) {
            if (reaberta || ligacaoSemResposta(db.driver()) || !reabreLigacao(db))
                return comTexto(g, textoLigacaoPerdida(db));
            reaberta = true;
            continue;
        }

        // A key another desk stored meanwhile is told in the program's words (its kind kept,
        // for a repete that runs the save again with a new key).
        if (g.chaveDuplicada())
            return comTexto(g, textoFalhaBD(g, db));
        if (!g.conflito())
            return g;
        // The other writer is finishing: a pause, then the whole save again.
        if (!espera.aguarda())
            return comTexto(g, servidorNaoPronto(g) ? textoServidorNaoPronto(&db) : kTextoOcupado);
    }
}

// What a new document's save reads with its type's row, locked, in the same statement.
struct LeituraNova {
    std::optional<qint64> ultimaChave;       // the headers' highest key (number keys)
    std::optional<qint64> ultimoMovimento;   // the movements' highest key (number keys, a posting)
    std::optional<ContasCorrentes::TerceiroLancamento> terceiro;
};

// The type's row of a new document, locked, and with it, where the dialect reads them in one
// statement (SQLite, and MariaDB, whose scalar subqueries take locks of their own): its date's
// period row, locked; the end of the headers' keys and, for a posting, of the movements' keys,
// locked as Chaves::nova locks them; the closing date when the writer asks for it, in share mode
// as Regras::leDataFecho reads it; the third party's currency for a posting made from the
// header as written (as the posting reads it, without a lock); and whether the number the desk
// proposed is taken. The subqueries run in their order once the type's row is locked (the
// movements' end only for a type that posts). Without a type row nothing more is
// read here: the save reads each as it goes. On a cluster node the closing date's row is taken
// for update (Regras::bloqueioLeituraFecho), and the save then writes it.
Resultado leTipoNovo(QSqlDatabase& db, DocumentoAGravar& doc, TipoDocumentoGravacao& tipo, LeituraNova& lido)
{
    const TipoBD t = tipoDe(db);
    if (t == TipoBD::SQLServer) {
        if (Resultado r = LeTipoGravacao(db, doc.iTipoDoc, true, tipo); !r)
            return r;
        return doc.verificacao ? doc.verificacao->verifica(db, nullptr, 0, tipo) : Resultado();
    }
    const QString bloqueio = Dialecto::paraActualizar(t);
    // Keys the server's counters give are taken as the rows are written, and the ends of the
    // tables are not locked.
    const bool chaves = !doc.bChavesGuid && !Chaves::numeradaPeloServidor(db, QStringLiteral("vrelcabstk"));
    const bool movimentos = !doc.bChavesGuid && doc.bLancaCco && !Chaves::numeradaPeloServidor(db, QStringLiteral("vrelmov"));
    // Read here unless the caller's checks read it.
    const bool terceiro = doc.bLancaCco && doc.cabecalho.has_value() && !doc.verificacao;
    QString sql = QStringLiteral("SELECT ") + colunasTipoGravacao(QStringLiteral("d"), true);
    if (chaves)
        sql += QStringLiteral(", (SELECT MAX(CHAVE_CABECALHO) FROM vrelcabstk%1)").arg(bloqueio);
    // Only a type that posts locks the end of the movements.
    if (movimentos)
        sql += QStringLiteral(", CASE WHEN d.DOC_MOVCCO > 1000 THEN (SELECT MAX(MV_NR) FROM vrelmov%1) END").arg(bloqueio);
    if (doc.bLeFecho)
        sql += QStringLiteral(", (SELECT fecho FROM vrelprmstk LIMIT 1%1)").arg(Regras::bloqueioLeituraFecho(db));
    QVariantList valores;
    if (terceiro) {
        // Each a subquery of its own: run after the type's row is locked, as the posting reads them.
        const QString ter = QStringLiteral(" FROM vrelter ter WHERE ter.TIPOTER = ? AND ter.CODTER = ? LIMIT 1)");
        const QString moe = QStringLiteral(" FROM vrelter ter JOIN vrelmoe m ON m.MOEDAS_COD = ter.CODMOEDATER "
                                           "WHERE ter.TIPOTER = ? AND ter.CODTER = ? LIMIT 1)");
        sql += QStringLiteral(", (SELECT ter.CODTER") + ter + QStringLiteral(", (SELECT ter.CODMOEDATER") + ter
             + QStringLiteral(", (SELECT m.MOEDAS_CAMB") + moe + QStringLiteral(", (SELECT m.MOEDAS_ARRD") + moe;
        for (int i = 0; i < 4; ++i)
            valores << doc.cabecalho->sTipoTer << doc.cabecalho->lCodTer;
    }
    // The number the desk proposed, which the counter most often gives: whether a header has it,
    // read as the numbering reads a number (after the type's row is locked, without a lock), so
    // that the numbering need not look it up.
    const QString proposto = (doc.sNumeroProposto.trimmed().isEmpty() ? doc.sNumero : doc.sNumeroProposto).trimmed();
    if (!proposto.isEmpty()) {
        sql += QStringLiteral(", (SELECT 1 FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ? LIMIT 1)");
        valores << doc.iTipoDoc << proposto;
    }
    // The caller's checks, last.
    if (doc.verificacao) {
        sql += doc.verificacao->colunas;
        valores += doc.verificacao->valores;
    }
    sql += QStringLiteral(" FROM vreldocstk d ") + juncaoPeriodo(QStringLiteral("d"), QStringLiteral("n"));
    valores << doc.dData.year() << doc.dData.month();
    sql += QStringLiteral(" WHERE d.DOC_COD = ?") + bloqueio;
    valores << doc.iTipoDoc;
    Preparada p(db, sql, valores);
    QSqlQuery& q = p.q();
    if (!p.ok())
        return falhaDe(q, db);
    tipo = {};
    if (!q.next())
        return doc.verificacao ? doc.verificacao->verifica(db, nullptr, 0, tipo) : Resultado();
    tipoDeRegisto(q, 0, tipo, &doc.dData);
    int col = 8;
    if (chaves) {
        lido.ultimaChave = q.value(col).isNull() ? 0 : q.value(col).toLongLong();
        ++col;
    }
    if (movimentos) {
        if (tipo.iMovCco > 1000)
            lido.ultimoMovimento = q.value(col).isNull() ? 0 : q.value(col).toLongLong();
        ++col;
    }
    if (doc.bLeFecho) {
        const QDate f = q.value(col).isNull() ? QDate() : q.value(col).toDate();
        doc.fechoLido = f.isValid() ? std::optional<QDate>(f) : std::nullopt;
        ++col;
    }
    if (terceiro) {
        lido.terceiro = ContasCorrentes::TerceiroLancamento{!q.value(col).isNull(), q.value(col + 1).toInt(),
                                                            q.value(col + 2), q.value(col + 3)};
        col += 4;
    }
    if (!proposto.isEmpty()) {
        tipo.sNumeroVisto = proposto;
        tipo.bNumeroVistoUsado = !q.value(col).isNull();
        ++col;
    }
    if (!doc.verificacao)
        return {};
    doc.verificacao->terceiro.reset();
    Resultado r = doc.verificacao->verifica(db, &q, col, tipo);
    if (r && doc.bLancaCco && doc.cabecalho && doc.verificacao->terceiro)
        lido.terceiro = doc.verificacao->terceiro;
    return r;
}

} // namespace

ResultadoGravacao GravaDocumentoNaTransacao(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    ResultadoGravacao g;
    const bool novo = doc.vChave.isNull();
    doc.fechoLido.reset();

    // An existing document as the desk loaded it: its header locked, its counter compared and
    // raised before anything is written.
    qint64 alteracoes = 0;
    if (!novo) {
        // The lock is the transaction's first statement: on a server every plain read of the
        // transaction answers the snapshot of its first one, which taken after the lock holds what
        // every earlier holder of it committed, also a change that raises no counter (a treasury
        // write's end, which links the header and ends its pending write).
        const ResultadoDe<ConfirmacaoAlteracoes> c = confirmaAlteracoes(db, kCabecalhos, doc.vChave, doc.iAlteracoes);
        if (!c)
            return falhaEm(EtapaGravacao::Documento, c);
        // The key still leads to the document the desk shows: of its company, type and number.
        Regras::DocumentoMostrado mostrado;
        mostrado.vChave = doc.vChave;
        mostrado.iTipoDoc = doc.iTipoDoc;
        mostrado.sNumero = doc.sNumero;
        mostrado.iCodEmpresa = doc.iCodEmpresa;
        if (const Resultado r = Regras::confirmaDocumento(db, mostrado); !r)
            return falhaEm(EtapaGravacao::Documento, r);
        if (c->bAlterado)
            return recusaEm(EtapaGravacao::Documento, kTextoAlteradoNoutroPosto, true);
        alteracoes = c->iAlteracoes;
    }

    // The posting identity the document had before this save, so that a changed third party or
    // number refreshes its posting instead of adding a second one; the posting is the document's
    // item, written first, so that a desk settling it meets this save on its row.
    std::optional<ContasCorrentes::IdentidadeLancamento> anterior;
    if (!novo) {
        QDate dataAnterior;
        if (Resultado r = ContasCorrentes::LeIdentidadeLancamento(db, doc.vChave, anterior, &dataAnterior); !r)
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
    LeituraNova lido;
    if (Resultado r = novo ? leTipoNovo(db, doc, tipo, lido) : LeTipoGravacao(db, doc.iTipoDoc, false, tipo); !r)
        return falhaEm(novo ? EtapaGravacao::Numeracao : EtapaGravacao::Documento, r);
    // On a cluster node a new document that read the closing date with its type's row (the row
    // taken for update there) writes the date's row too, as a move of the date or a stock
    // closing on another node does: the cluster orders the two.
    if (novo && doc.bLeFecho && Regras::escrevePeriodo(db))
        if (Resultado r = Regras::marcaPeriodo(db); !r)
            return falhaEm(EtapaGravacao::Numeracao, r);

    QString numero = doc.sNumero;
    if (novo) {
        const std::optional<QString> digitado = numeracaoAutomatica(tipo) ? numeroDigitado(doc) : std::nullopt;
        if (digitado) {
            bool ocupado = false;
            if (Resultado r = ReservaNumeroDigitado(db, tipo, doc.iTipoDoc, doc.dData, *digitado, ocupado); !r)
                return falhaEm(EtapaGravacao::Numeracao, r);
            if (ocupado)
                return recusaEm(EtapaGravacao::Numeracao, textoNumeroOcupado(*digitado));
            // On a cluster node a number below the counter is free as this node reads it: the
            // closing date's row, which a save of the same number on another node writes too,
            // orders the two (one that read the date with its type's row wrote it already).
            if (!doc.bLeFecho && Regras::escrevePeriodo(db))
                if (Resultado r = Regras::marcaPeriodo(db); !r)
                    return falhaEm(EtapaGravacao::Numeracao, r);
            numero = *digitado;
        } else if (Resultado r = AtribuiNumero(db, tipo, doc.iTipoDoc, doc.dData, numero); !r) {
            return falhaEm(EtapaGravacao::Numeracao, r);
        }
        g.bNumeroMudado = !digitado && !doc.sNumeroProposto.trimmed().isEmpty() && numeracaoAutomatica(tipo)
                       && numero != doc.sNumeroProposto.trimmed();
    }
    QVariant chave = doc.vChave;
    if (novo && lido.ultimaChave) {
        chave = QVariant(*lido.ultimaChave + 1);
    } else if (novo) {
        const ResultadoDe<QVariant> k =
            Chaves::nova(db, QStringLiteral("vrelcabstk"), QStringLiteral("CHAVE_CABECALHO"), doc.bChavesGuid);
        if (!k)
            return falhaEm(EtapaGravacao::Chave, k);
        chave = *k;
    }
    if (Resultado r = escreve(db, chave, numero); !r)
        return falhaEm(EtapaGravacao::Documento, r);

    if (doc.bLancaCco) {
        ContasCorrentes::OpcoesLancamento op;
        op.anterior = anterior;
        op.dVencimento = doc.dVencimento;
        op.bChavesGuid = doc.bChavesGuid;
        op.bNovo = novo;
        if (tipo.existe)
            op.tipo = ContasCorrentes::TipoLancamento{doc.iTipoDoc, tipo.iMovCco, tipo.sDocTipo, tipo.sDocTipo2};
        // A new document's posting from its header as written, with the keys read with its type.
        if (novo && doc.cabecalho && lido.terceiro) {
            op.cabecalho = *doc.cabecalho;
            op.cabecalho->sNumero = numero;
            op.terceiro = lido.terceiro;
        }
        if (lido.ultimoMovimento)
            op.primeiraChave = QVariant(*lido.ultimoMovimento + 1);
        if (Resultado r = ContasCorrentes::LancaCcoDocumento(db, chave, &g.lancamento, op); !r)
            return falhaEm(EtapaGravacao::Lancamento, r);
        if (doc.iCdlLiquidacao && g.lancamento.estado != ContasCorrentes::EstadoLancamento::NaoLancado) {
            if (Resultado r = ContasCorrentes::LancaAutoLiquidacao(db, g.lancamento, *doc.iCdlLiquidacao, &g.liquidacao, doc.bChavesGuid);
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
        if (g || g.recusado() || g.confirmacao != DesfechoConfirmacao::Nenhum || !repete || !repete(g))
            return g;
    }
}

} // namespace ModBD
