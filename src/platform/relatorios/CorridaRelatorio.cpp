/*
 * Drives a report engine in time slices from a timer, or in one blocking loop. Both ways start
 * through arranca and, unless cancelled, end in acaba, which stops the timer, lets the data source
 * go and emits the closing signal. m_aCorrer is the state they share: a slot reached from the
 * engine's page callback can call cancela in the middle of an avanca, so both loops test the flag
 * again after each step.
 */
#include "platform/relatorios/CorridaRelatorio.h"

#include "platform/relatorios/Documento.h"

#include <QElapsedTimer>
#include <QTimer>

namespace Relatorios {

namespace {

// Rows laid out between two looks at the clock.
constexpr int kLinhasPorPasso = 256;

} // namespace

CorridaRelatorio::CorridaRelatorio(PreparacaoRelatorio preparacao, QObject* pai)
    : QObject(pai), m_prep(std::move(preparacao)), m_motor(m_prep.relatorio)
{
    m_motor.defineScript(m_prep.script.get());
    m_motor.definePastaImagens(m_prep.pastaImagens);
    m_motor.aoFazerPagina = [this](int paginas) { emit paginaFeita(paginas); };
    m_temporizador = new QTimer(this);
    // An interval of zero fires whenever the event loop has no events left to handle, so slices
    // follow one another without starving the window.
    m_temporizador->setInterval(0);
    connect(m_temporizador, &QTimer::timeout, this, &CorridaRelatorio::fatia);
}

CorridaRelatorio::~CorridaRelatorio()
{
    if (m_aCorrer)
        m_motor.cancela();
}

void CorridaRelatorio::inicia()
{
    if (m_aCorrer)
        return;
    if (!arranca())
        return;
    emit progresso(m_motor.linhasLidas(), m_motor.paginasFeitas());
    m_temporizador->start();
}

bool CorridaRelatorio::arranca()
{
    m_aCorrer = true;
    if (m_prep.definicao && m_motor.comeca(*m_prep.definicao))
        return true;
    m_aCorrer = false;
    // Kept as well as emitted, so that executaAteAoFim can return the same message.
    m_erroInicio = m_prep.definicao ? m_motor.erro() : QStringLiteral("O relatório não tem dados.");
    largaFonte();
    emit falhou(m_erroInicio);
    return false;
}

void CorridaRelatorio::fatia()
{
    // A listener of the first progresso in inicia may cancel before the timer is started; this
    // tick then stops it.
    if (!m_aCorrer) {
        m_temporizador->stop();
        return;
    }
    QElapsedTimer relogio;
    relogio.start();
    bool mais = true;
    // The clock is read between steps, so a slice overruns by up to one step; m_fatiaMs must be
    // above zero for any row to be laid out.
    while (mais && m_aCorrer && relogio.elapsed() < m_fatiaMs)
        mais = m_motor.avanca(kLinhasPorPasso);
    // cancela has already emitted cancelada, but it ran inside avanca, when the engine might still
    // hold the source.
    if (!m_aCorrer) {   // cancelled from a page's listener
        largaFonte();
        return;
    }
    emit progresso(m_motor.linhasLidas(), m_motor.paginasFeitas());
    if (!mais)
        acaba();
}

void CorridaRelatorio::largaFonte()
{
    // Once the engine has let go of it: a statement still open ends now, not when this object
    // goes.
    if (!m_motor.aCorrer())
        m_prep.definicao.reset();
}

void CorridaRelatorio::acaba()
{
    m_temporizador->stop();
    m_aCorrer = false;
    largaFonte();
    if (m_motor.documento() && m_motor.documento()->completo())
        emit terminada();
    else if (m_motor.cancelado())
        emit cancelada();
    else
        emit falhou(m_motor.erro());
}

void CorridaRelatorio::cancela()
{
    if (!m_aCorrer)
        return;
    m_temporizador->stop();
    m_motor.cancela();
    m_aCorrer = false;
    largaFonte();
    emit cancelada();
}

ResultadoDe<std::shared_ptr<Documento>> CorridaRelatorio::executaAteAoFim()
{
    if (m_aCorrer)
        return Resultado::falha(QStringLiteral("O relatório já está a correr."));
    if (!arranca())
        return Resultado::falha(m_erroInicio);
    while (m_aCorrer && m_motor.avanca(4096)) {
    }
    if (!m_aCorrer) {
        largaFonte();
        return Resultado::falha(mensagemInterrupcao());
    }
    emit progresso(m_motor.linhasLidas(), m_motor.paginasFeitas());
    acaba();
    if (!m_motor.documento())
        return Resultado::falha(m_motor.erro());
    return m_motor.documento();
}

} // namespace Relatorios
