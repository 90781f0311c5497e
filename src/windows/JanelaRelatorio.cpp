/*
 * Runs one report at a time and shows it in the viewer, keeping the earlier report at hand until
 * the new one ends. ver checks the filters and calls the preparer; corre notes what the viewer
 * shows, creates the run and connects its signals. From there the signals lead: pages and progress
 * update the viewer and the strip, and the ending slots restore or release the earlier report,
 * drop the run and set the buttons. m_corrida is the state they share, null when no run is held.
 */
#include "windows/JanelaRelatorio.h"

#include "base/Dinheiro.h"
#include "base/Prompt.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Controlos.h"
#include "windows/Moldura.h"
#include "windows/dialogos/FrmEMail.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Janelas {

namespace {

const QString kTituloRelatorio = QStringLiteral("Protector do software");

} // namespace

JanelaRelatorio::JanelaRelatorio(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("JanelaRelatorio"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_visor = new Relatorios::VisorRelatorio(this);
    m_visor->setObjectName(QStringLiteral("ARV"));
    layout->addWidget(m_visor, 1);

    m_faixa = new QWidget(this);
    m_faixa->setObjectName(QStringLiteral("FaixaProgresso"));
    auto* faixa = new QHBoxLayout(m_faixa);
    faixa->setContentsMargins(4, 2, 4, 2);
    m_texto = new QLabel(m_faixa);
    m_texto->setObjectName(QStringLiteral("LblProgresso"));
    m_barra = new QProgressBar(m_faixa);
    m_barra->setObjectName(QStringLiteral("BarraProgresso"));
    m_barra->setRange(0, 0);   // the number of rows is not known before the end
    m_barra->setTextVisible(false);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), m_faixa);
    m_cancelar->setObjectName(QStringLiteral("CmdCancelar"));
    faixa->addWidget(m_texto, 1);
    faixa->addWidget(m_barra, 1);
    faixa->addWidget(m_cancelar);
    layout->addWidget(m_faixa);
    m_faixa->hide();
    connect(m_cancelar, &QPushButton::clicked, this, &JanelaRelatorio::cancela);
}

JanelaRelatorio::~JanelaRelatorio()
{
    // The run's object is a child: destroyed with this, it closes its statement and drops
    // its pages. No signal of it reaches this any more.
    if (m_corrida)
        m_corrida->disconnect(this);
}

void JanelaRelatorio::defineVer(QAbstractButton* ver, Preparador preparar)
{
    m_ver = ver;
    m_preparar = std::move(preparar);
    if (ver)
        connect(ver, &QAbstractButton::clicked, this, &JanelaRelatorio::ver);
    actualizaBotoes();
}

void JanelaRelatorio::defineExportar(QAbstractButton* exportar, bool modal)
{
    m_exportar = exportar;
    m_exportarModal = modal;
    if (exportar)
        connect(exportar, &QAbstractButton::clicked, this, [this] {
            const auto doc = m_visor->documento();
            if (!aCorrer() && doc && doc->completo())
                FrmEMail::abre(m_visor, window(), m_exportarModal);
        });
    actualizaBotoes();
}

void JanelaRelatorio::ver()
{
    if (!m_preparar || aCorrer())
        return;
    // A filter box left half typed stops the run before the filters are read.
    if (!Controlos::numerosProntos(Moldura::doControlo(this)))
        return;
    corre(m_preparar());
}

void JanelaRelatorio::corre(ResultadoDe<Relatorios::PreparacaoRelatorio> preparacao)
{
    if (aCorrer())
        cancela();
    m_erro.clear();
    if (!preparacao) {
        aoFalhar(preparacao.mensagem);
        return;
    }
    // cancela only asks the run to stop; if the old run is still held here, it is dropped so that
    // its signals cannot reach the slots during the new run.
    acabaCorrida();
    // The shared pointer keeps the earlier report alive once the viewer takes the new one. With
    // page 4 showing now, 4 is kept and repoe goes back to it.
    m_anterior = m_visor->documento();
    m_paginaAnterior = m_visor->paginaActual();
    m_linhas = 0;
    m_paginas = 0;
    // Closing the window during the run cancels it.
    if (QWidget* janela = Moldura::doControlo(this); janela && janela != m_janelaVigiada) {
        if (m_janelaVigiada)
            m_janelaVigiada->removeEventFilter(this);
        janela->installEventFilter(this);
        m_janelaVigiada = janela;
    }

    m_corrida = new Relatorios::CorridaRelatorio(std::move(*preparacao), this);
    connect(m_corrida, &Relatorios::CorridaRelatorio::paginaFeita, this, &JanelaRelatorio::aoFazerPagina);
    connect(m_corrida, &Relatorios::CorridaRelatorio::progresso, this, &JanelaRelatorio::aoProgredir);
    connect(m_corrida, &Relatorios::CorridaRelatorio::terminada, this, &JanelaRelatorio::aoTerminar);
    connect(m_corrida, &Relatorios::CorridaRelatorio::falhou, this, &JanelaRelatorio::aoFalhar);
    connect(m_corrida, &Relatorios::CorridaRelatorio::cancelada, this, &JanelaRelatorio::aoCancelar);
    m_texto->setText(QStringLiteral("A preparar o relatório…"));
    m_faixa->show();
    actualizaBotoes();
    m_corrida->inicia();
    // Set a second time because aCorrer asks the run itself, whose answer can change in inicia.
    actualizaBotoes();
}

// The viewer and the buttons are put right in aoCancelar, when the run answers with its signal,
// not here.
void JanelaRelatorio::cancela()
{
    if (m_corrida && m_corrida->aCorrer())
        m_corrida->cancela();
}

void JanelaRelatorio::aoFazerPagina(int paginas)
{
    m_paginas = paginas;
    // Page 1 is shown at once; later pages are counted at the end of each slice.
    if (paginas == 1 && m_corrida)
        m_visor->defineDocumento(m_corrida->documento());
}

void JanelaRelatorio::aoProgredir(qint64 linhas, int paginas)
{
    m_linhas = linhas;
    m_paginas = paginas;
    m_texto->setText(QStringLiteral("A preparar o relatório: %1 linhas lidas, %2 páginas")
                         .arg(Dinheiro::agrupaMilhares(QString::number(linhas)),
                              Dinheiro::agrupaMilhares(QString::number(paginas))));
    // Until page 1 is laid out the viewer still holds the earlier report, whose page count this
    // run does not touch.
    if (m_corrida && m_visor->documento() == m_corrida->documento())
        m_visor->actualizaPaginas();
}

void JanelaRelatorio::aoTerminar()
{
    const auto doc = m_corrida ? m_corrida->documento() : nullptr;
    if (doc && m_visor->documento() != doc)
        m_visor->defineDocumento(doc);   // a report whose first page came at the very end
    m_visor->actualizaPaginas();
    m_anterior.reset();
    m_faixa->hide();
    acabaCorrida();
    actualizaBotoes();
    // Sent last, with m_corrida already null and the buttons set, so that a slot can start another
    // run from here.
    emit terminada();
}

void JanelaRelatorio::repoe()
{
    // Equal when the run showed no page: the viewer never left the earlier report, and the page
    // the user is on now is kept.
    if (m_visor->documento() != m_anterior) {
        m_visor->defineDocumento(m_anterior);
        m_visor->irParaPagina(m_paginaAnterior);
    }
    m_anterior.reset();
    m_faixa->hide();
}

void JanelaRelatorio::aoFalhar(const QString& mensagem)
{
    // A failed preparation can come here with no run: the viewer was not changed and m_anterior is
    // empty, so repoe would take the shown report away.
    if (m_corrida)
        repoe();
    acabaCorrida();
    actualizaBotoes();
    m_erro = mensagem.isEmpty() ? QStringLiteral("Não foi possível preparar o relatório.") : mensagem;
    emit falhou(m_erro);
    // Told once the run's call has returned: the message's own event loop must not find the
    // run in the middle of a step.
    const QString texto = m_erro;
    // The text is captured by value because a run started before the timer fires clears m_erro.
    // With this as context, the message is dropped if the helper is destroyed first.
    QTimer::singleShot(0, this, [texto] { Prompt::aviso(texto, kTituloRelatorio); });
}

void JanelaRelatorio::aoCancelar()
{
    repoe();
    acabaCorrida();
    actualizaBotoes();
    emit cancelada();
}

void JanelaRelatorio::acabaCorrida()
{
    if (!m_corrida)
        return;
    // Disconnected before the deferred deletion so that a late signal finds no slot. m_corrida
    // becomes null at once, so aCorrer answers false while the object still exists.
    m_corrida->disconnect(this);
    m_corrida->deleteLater();   // its step may still be on the call stack
    m_corrida = nullptr;
}

void JanelaRelatorio::actualizaBotoes()
{
    const bool corre = aCorrer();
    if (m_ver)
        m_ver->setEnabled(!corre);
    const auto doc = m_visor->documento();
    // A complete report of 0 pages stays locked, as does one still growing.
    if (m_exportar)
        m_exportar->setEnabled(!corre && doc && doc->completo() && doc->paginas() > 0);
    m_cancelar->setEnabled(corre);
}

bool JanelaRelatorio::eventFilter(QObject* objecto, QEvent* evento)
{
    // The filter sees the Close before the window does, so the run is cancelled even when the
    // window then refuses to close.
    if (objecto == m_janelaVigiada && evento->type() == QEvent::Close && aCorrer())
        cancela();
    return QWidget::eventFilter(objecto, evento);
}

} // namespace Janelas
