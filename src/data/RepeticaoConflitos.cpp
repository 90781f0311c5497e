/*
 * Runs a write transaction again until it succeeds, is refused or meets a failure that another run
 * would not cure, and words database failures for the user in Portuguese. emTransacao puts a fresh
 * mark on the connection's driver, runs the work and sorts the result: a conflict goes to
 * EsperaConflitos for a pause, a connection lost before COMMIT is reopened once, and a COMMIT in
 * doubt goes to desfechoPerdido, which looks up what was stored. The mark lives in properties of
 * the QSqlDriver, so a writer that holds only the connection can read it and report having stored
 * it.
 */
#include "data/RepeticaoConflitos.h"

#include "data/Chaves.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace ModBD {

namespace {

// The first pause after a conflict, and the longest one: short enough that a desk that keeps
// losing to others on a busy cluster still gets many runs within its wait.
constexpr qint64 kPausaInicialConflitoMs = 8;
// Reached at the fifth doubling: 8, 16, 32, 64, 128, then 200 in place of 256.
constexpr qint64 kPausaMaximaConflitoMs = 200;

} // namespace

const QString kTextoOperacaoOcupada = QString::fromUtf8(
    "Outros postos estão a gravar na base de dados e esta operação não pôde ser concluída.\n"
    "Nada foi gravado. Tente de novo dentro de momentos.");

bool servidorNaoPronto(const Resultado& r)
{
    return !r.ok && r.tipo == Resultado::Tipo::Conflito && Dialecto::erroServidorNaoPronto(r.codigo, r.mensagem, r.origem);
}

QString textoServidorNaoPronto(const QSqlDatabase* db)
{
    // The name brings its own leading space and quotes, so the sentence also reads correctly when
    // db is null and nothing is inserted.
    const QString servidor = db ? QStringLiteral(" \"%1\"").arg(servidorDe(*db)) : QString();
    return QString::fromUtf8("O servidor da base de dados%1 ainda não está pronto.\n"
                             "Nada foi gravado. Tente de novo dentro de momentos.")
        .arg(servidor);
}

EsperaConflitos::EsperaConflitos(std::chrono::milliseconds esperaMaxima)
    : m_pausa(kPausaInicialConflitoMs), m_maximaMs(esperaMaxima.count())
{
    // The clock starts here and not at the first conflict, so the time spent in the runs
    // themselves counts against the wait.
    m_relogio.start();
}

bool EsperaConflitos::aguarda()
{
    // The upper bound is exclusive, hence the + 1: the first pause is drawn from 1 to 8 ms.
    const qint64 espera = QRandomGenerator::global()->bounded(qint64(1), m_pausa + 1);
    // Room for one full lock wait is kept on top of the pause. With a maximum below
    // kEsperaBloqueioMs the answer is false at the first conflict, so the work runs just once.
    if (m_relogio.elapsed() + espera + Dialecto::kEsperaBloqueioMs > m_maximaMs)
        return false;
    QThread::msleep(static_cast<unsigned long>(espera));
    // What doubles is the ceiling of the draw, not the pause just taken, so a later pause can
    // still be shorter than an earlier one.
    m_pausa = qMin(m_pausa * 2, kPausaMaximaConflitoMs);
    return true;
}

const QString kTextoSemPermissaoEscrita = QString::fromUtf8(
    "O utilizador com que o programa entra na base de dados não tem permissão para gravar nela.\n"
    "Nada foi gravado. Peça ao responsável pela base de dados que lhe dê essa permissão.");
namespace {
// These phrases must stay above kTextoDiscoCheio: it is built from them at start-up, and globals
// of one source file are initialised in the order they are defined.
const QString kFraseDiscoCheio = QString::fromUtf8("O disco onde está a base de dados está cheio.");
const QString kFraseNaoPronto = QString::fromUtf8("O servidor da base de dados ainda não está pronto.");
const QString kFraseLiberteEspaco = QString::fromUtf8("Liberte espaço nesse disco");
} // namespace

const QString kTextoDiscoCheio =
    kFraseDiscoCheio + QString::fromUtf8("\nNada foi gravado. ") + kFraseLiberteEspaco + QString::fromUtf8(" e tente de novo.");

QString textoDuvida(CausaDuvida causa, const QString& texto)
{
    if (causa == CausaDuvida::NaoPronto)
        return kFraseNaoPronto + QLatin1Char(' ') + texto;
    if (causa != CausaDuvida::DiscoCheio)
        return texto;
    const qsizetype fim = texto.indexOf(QLatin1Char('\n'));
    const QString espaco = kFraseLiberteEspaco + QLatin1Char('.');
    // A text of a single line has no place to split, so the advice goes after it on a line of its
    // own.
    if (fim < 0)
        return kFraseDiscoCheio + QLatin1Char(' ') + texto + QLatin1Char('\n') + espaco;
    // The first line, then the space to free before the rest, in the text's own line break.
    const bool cr = fim > 0 && texto.at(fim - 1) == QLatin1Char('\r');
    // The \r belongs to the line break, not to the sentence. With "A\r\nB", fim is 2, primeira is
    // "A" and resto is "B", which gives the disk phrase, " A\r\n", the advice and " B".
    const QString primeira = texto.left(cr ? fim - 1 : fim);
    const QString resto = texto.mid(fim + 1);
    return kFraseDiscoCheio + QLatin1Char(' ') + primeira + (cr ? QStringLiteral("\r\n") : QStringLiteral("\n")) + espaco
         + (resto.isEmpty() ? QString() : QLatin1Char(' ') + resto);
}

const QString kTextoValorGrande = QString::fromUtf8(
    "Um dos valores não cabe no campo da base de dados onde seria guardado (é demasiado longo ou demasiado "
    "grande).\nNada foi gravado. Corrija-o e tente de novo.");

namespace {

// Works from the kind first, and for Geral from the code and text, so a result can pass through
// more than once: falhaDe may already have worded it before emTransacao does.
QString textoFalhaServidor(const Resultado& r, const QSqlDatabase* db)
{
    // A refusal, and the outcome of a commit in doubt, are worded by their writer.
    if (r.ok || r.recusado() || r.desfecho != Resultado::Desfecho::Nenhum)
        return r.mensagem;
    if (r.tipo == Resultado::Tipo::Geral) {
        // A table the database lacks, told in the program's words (a message that names none
        // is already the program's).
        if (QString tabela; Dialecto::erroTabelaEmFalta(r.codigo, r.mensagem, r.origem, &tabela) && !tabela.isEmpty()) {
            const QString texto = textoTabelaEmFalta(tabela);
            // A message equal to the program's text was worded earlier, and logging it would
            // present it as the engine's.
            if (r.mensagem != texto)
                qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2): %3").arg(r.origem, r.codigo, r.mensagem);
            return texto;
        }
        QString texto;
        switch (Dialecto::causaEscrita(r.codigo, r.mensagem, r.origem)) {
        case Dialecto::CausaEscrita::SemPermissao: texto = kTextoSemPermissaoEscrita; break;
        case Dialecto::CausaEscrita::DiscoCheio: texto = kTextoDiscoCheio; break;
        case Dialecto::CausaEscrita::ValorGrande: texto = kTextoValorGrande; break;
        // Leaves the function at once, so a failure of no known cause keeps its message and writes
        // nothing to the log here.
        case Dialecto::CausaEscrita::Nenhuma: return r.mensagem;
        }
        // The engine's own words go to the log, once.
        if (r.mensagem != texto)
            qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2): %3").arg(r.origem, r.codigo, r.mensagem);
        return texto;
    }
    switch (r.tipo) {
    case Resultado::Tipo::Conflito:
        return servidorNaoPronto(r) ? textoServidorNaoPronto(db) : kTextoOperacaoOcupada;
    case Resultado::Tipo::ChaveDuplicada:
        return QString::fromUtf8("Outro posto gravou entretanto um registo com a mesma identificação.\n"
                                 "Nada foi gravado. Tente de novo.");
    case Resultado::Tipo::LigacaoPerdida:
        if (!db)
            return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados.\n"
                                     "Nada foi gravado. Verifique a rede e o servidor e tente de novo.");
        return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados \"%1\".\n"
                                 "Nada foi gravado. Verifique a rede e o servidor e tente de novo.")
            .arg(servidorDe(*db));
    case Resultado::Tipo::Geral:
        break;
    }
    return r.mensagem;
}

} // namespace

QString textoFalhaBD(const Resultado& r, const QSqlDatabase& db) { return textoFalhaServidor(r, &db); }

QString textoFalhaBD(const Resultado& r) { return textoFalhaServidor(r, nullptr); }

Resultado comTextoUtilizador(Resultado r, const QSqlDatabase& db)
{
    // Only mensagem changes. A result whose desfecho is set keeps even that, so the words for a
    // COMMIT in doubt are not overwritten.
    r.mensagem = textoFalhaBD(r, db);
    return r;
}

Resultado comTextoUtilizador(Resultado r)
{
    r.mensagem = textoFalhaBD(r);
    return r;
}

namespace {

// The driver has room for one mark: a second guard on the same connection would replace the first
// one's mark and remove it on leaving, so runs on one connection must not be nested.
const char* const kMarcaExecucao = "ovintra_marca_execucao";
const char* const kMarcaEscrita = "ovintra_marca_execucao_escrita";

// The run's mark on the connection for the guard's life; whether a header took it.
class ExecucaoMarcada {
public:
    ExecucaoMarcada(const QSqlDatabase& db, const QString& marca)
        : m_driver(db.driver())
    {
        if (m_driver) {
            m_driver->setProperty(kMarcaExecucao, marca);
            // Starts at false for each run, so that a header added by an earlier run does not
            // count for this one.
            m_driver->setProperty(kMarcaEscrita, false);
        }
    }
    ~ExecucaoMarcada()
    {
        if (m_driver) {
            // Setting an invalid QVariant removes a dynamic property, which is how
            // marcaExecucaoEscrita can tell that no run is going on.
            m_driver->setProperty(kMarcaExecucao, QVariant());
            m_driver->setProperty(kMarcaEscrita, QVariant());
        }
    }
    ExecucaoMarcada(const ExecucaoMarcada&) = delete;
    ExecucaoMarcada& operator=(const ExecucaoMarcada&) = delete;
    bool escrita() const { return m_driver && m_driver->property(kMarcaEscrita).toBool(); }

private:
    // Not owned: the driver must outlive the guard.
    QSqlDriver* m_driver;
};

// What a run whose COMMIT went with its connection left: stored (success), not stored, or not
// known yet.
Resultado desfechoPerdido(QSqlDatabase& db, const QString& marca, bool marcaEscrita, const ProcuraEscrita& procura,
                          Resultado falha)
{
    // Queries the connection it is handed, not db. It holds marca by reference, so it must not be
    // kept beyond this call.
    const ProcuraEscrita pelaMarca = [&marca](QSqlDatabase c) -> ResultadoDe<bool> {
        QSqlQuery q(c);
        if (!corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE %1 = ?").arg(QString::fromLatin1(Esquema::kMarcaGravacao)),
                   {marca})
            || !q.next())
            return falhaDe(q, c);
        // One header is enough: those of a run share its mark and its transaction, so they are
        // stored together or not at all.
        return q.value(0).toLongLong() > 0;
    };
    // The mark proves something only if a header took it. For a run that added none the count
    // would be 0 even when the COMMIT succeeded, and the user would be told that nothing was
    // stored; procura answers instead.
    const ProcuraEscrita& p = marcaEscrita ? pelaMarca : procura;
    CausaDuvida causa = causaConfirmacaoEmDuvida(db.driver());
    // With no way to look, the failure itself stands in for the answer and the outcome stays
    // unconfirmed. causa is passed by address, so the texts below use its value after the lookup.
    const ResultadoDe<bool> gravada = p ? gravadaAposPerda(db, marca, p, true, kEsperaDesfecho, &causa) : ResultadoDe<bool>(falha);
    // Tests whether the lookup got an answer; *gravada below is the answer itself.
    if (!gravada) {
        falha.mensagem = textoOperacaoPorConfirmar(db, causa);
        falha.desfecho = Resultado::Desfecho::PorConfirmar;
        return falha;
    }
    if (*gravada)
        return {};
    falha.mensagem = textoOperacaoNaoGravada(db, causa);
    falha.desfecho = Resultado::Desfecho::NaoGravado;
    return falha;
}

} // namespace

QString marcaExecucao(const QSqlDatabase& db)
{
    return db.driver() ? db.driver()->property(kMarcaExecucao).toString() : QString();
}

void marcaExecucaoEscrita(const QSqlDatabase& db)
{
    // Outside a run the flag would stay on the driver with no guard to remove it.
    if (db.driver() && db.driver()->property(kMarcaExecucao).isValid())
        db.driver()->setProperty(kMarcaEscrita, true);
}

QString textoOperacaoPorConfirmar(const QSqlDatabase& db, CausaDuvida causa)
{
    if (causa == CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados \"%1\" enquanto a operação era "
                                 "confirmada: não se sabe se ficou gravada.\nVerifique o resultado antes de a repetir.")
            .arg(servidorDe(db));
    // The line break in this text matters: textoDuvida puts the advice about disk space right
    // after it.
    return textoDuvida(causa, QString::fromUtf8("O servidor da base de dados \"%1\" respondeu com um erro à confirmação da "
                                                "operação, e não foi possível verificar o que ficou gravado: não se sabe "
                                                "se a operação ficou gravada.\nVerifique o resultado antes de a repetir.")
                                  .arg(servidorDe(db)));
}

QString textoOperacaoNaoGravada(const QSqlDatabase& db, CausaDuvida causa)
{
    if (causa == CausaDuvida::LigacaoPerdida)
        return QString::fromUtf8("Perdeu-se a ligação ao servidor da base de dados \"%1\" enquanto a operação era "
                                 "confirmada, e a operação não ficou gravada: nada mudou.\nPode repeti-la.")
            .arg(servidorDe(db));
    return textoDuvida(causa, QString::fromUtf8("O servidor da base de dados \"%1\" respondeu com um erro à confirmação da "
                                                "operação, e a operação não ficou gravada: nada mudou.\nPode repeti-la.")
                                  .arg(servidorDe(db)));
}

Resultado emTransacao(QSqlDatabase db, const std::function<Resultado(QSqlDatabase)>& trabalho,
                      std::chrono::milliseconds esperaMaxima, const ProcuraEscrita& procura)
{
    // Shared by all the runs of this call, so neither a repeat nor a reopened connection starts
    // the wait afresh.
    EsperaConflitos espera(esperaMaxima);
    bool reaberta = false;
    for (;;) {
        Resultado r;
        bool naConfirmacao = false;
        // New on each turn, so a lookup can match only the run whose COMMIT is in doubt.
        const QString marca = Chaves::novoGuid();
        bool marcaEscrita = false;
        {
            // Declared before the transaction and so destroyed after it: the mark is in place for
            // as long as t exists. Both are gone before the connection is reopened or a pause
            // begins.
            const ExecucaoMarcada execucao(db, marca);
            Dialecto::Transacao t(db);
            if (!t.activa()) {
                r = falhaDaTransacao(db, t);
            } else {
                r = trabalho(db);
                if (!r) {
                    t.desfaz();
                } else if (!t.confirma()) {
                    // falhaDaTransacao reports a COMMIT in doubt as a lost connection even when
                    // the server did answer, so naConfirmacao and ligacaoPerdida together lead to
                    // the lookup. A conflict at COMMIT is repeated like any other.
                    r = falhaDaTransacao(db, t);
                    naConfirmacao = true;
                }
            }
            // Must be read inside the block, because the guard's destructor removes the property.
            marcaEscrita = execucao.escrita();
        }
        if (r || r.recusado())
            return r;
        if (r.ligacaoPerdida()) {
            // Comes before any reopening and repeating: the work may already be stored, and a
            // second run could store it twice.
            if (naConfirmacao)
                return desfechoPerdido(db, marca, marcaEscrita, procura, r);
            // A server that stopped answering is not asked again within this write.
            if (reaberta || ligacaoSemResposta(db.driver()) || !reabreLigacao(db))
                return comTextoUtilizador(r, db);
            // Never reset, so a second loss ends the call even if conflicts came in between. The
            // repeat starts at once, without a pause.
            reaberta = true;
            continue;
        }
        // aguarda sleeps as part of the test, so it is asked only for a conflict; true leads to
        // another run from the start.
        if (!r.conflito() || !espera.aguarda())
            return comTextoUtilizador(r, db);
    }
}

} // namespace ModBD
