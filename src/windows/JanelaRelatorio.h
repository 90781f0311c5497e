// The report window helper: the part that every report window (listings, journals,
// statements, balances, maps, document previews) holds to run its report and show it.
//
// It owns the viewer (VisorRelatorio), a strip with the progress of a run (rows read, pages
// made) and "Cancelar", and wires the window's own "Ver" and "Exportar" buttons:
//   - "Ver" captures the window's filters into a plain value and hands it to the report's
//     service, which answers the prepared run (Relatorios::PreparacaoRelatorio: the report
//     built from the filter, its data source with bound values) or a failure;
//   - the run goes on between events (CorridaRelatorio.h): the window stays responsive, the
//     viewer shows page 1 as soon as it is laid out and follows the run, and "Página N de M"
//     completes when the run ends;
//   - "Cancelar" (or closing the window) stops the run: the viewer shows again what it showed
//     before, and nothing is left of the run;
//   - a failure of the preparation or of the run (the database's or the layout's message) is
//     told to the user, and the viewer shows again what it showed before;
//   - "Exportar" is enabled only while the viewer shows a complete report; it opens the
//     shared export dialog (FrmEMail) on the viewer.
//
// Use (in a report window's constructor):
//
//   m_relatorio = new Janelas::JanelaRelatorio(this);          // place it where the viewer goes
//   m_relatorio->visor()->desligaFerramenta(QStringLiteral("Imprimir"));   // tools as the window needs
//   m_relatorio->defineExportar(CmdExportar);
//   m_relatorio->defineVer(CmdVer, [this] {
//       const Listagens::FiltroVendas f = filtro();           // the controls, read once, into values
//       return Listagens::relatorioVendas(m_db, f);           // ResultadoDe<PreparacaoRelatorio>
//   });
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Relatorios {
class Documento;
class VisorRelatorio;
}

namespace Janelas {

class JanelaRelatorio : public QWidget {
    Q_OBJECT
public:
    // Captures the filters and prepares the run (see above).
    using Preparador = std::function<ResultadoDe<Relatorios::PreparacaoRelatorio>()>;

    explicit JanelaRelatorio(QWidget* pai);
    // A run still going is cancelled.
    ~JanelaRelatorio() override;

    Relatorios::VisorRelatorio* visor() const { return m_visor; }

    // The window's "Ver": prepares and runs the report; disabled while a run goes.
    void defineVer(QAbstractButton* ver, Preparador preparar);
    // The window's "Exportar": enabled only while a complete report is shown; opens the export
    // dialog on the viewer (modal for a modal window).
    void defineExportar(QAbstractButton* exportar, bool modal = false);

    // Runs a prepared report (a failed preparation is told to the user). A run going is
    // cancelled first.
    void corre(ResultadoDe<Relatorios::PreparacaoRelatorio> preparacao);
    // What "Ver" does: prepares through the window's preparer and runs.
    void ver();
    // What "Cancelar" does.
    void cancela();

    bool aCorrer() const { return m_corrida && m_corrida->aCorrer(); }
    qint64 linhasLidas() const { return m_linhas; }
    int paginasFeitas() const { return m_paginas; }
    // The last failure told (empty after a run that ended well).
    QString erro() const { return m_erro; }

    QPushButton* botaoCancelar() const { return m_cancelar; }
    QProgressBar* barraProgresso() const { return m_barra; }
    QLabel* textoProgresso() const { return m_texto; }

signals:
    void terminada();                       // the report ran to its end and is shown
    void falhou(const QString& mensagem);   // the preparation or the run failed (told to the user)
    void cancelada();

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void aoFazerPagina(int paginas);
    void aoProgredir(qint64 linhas, int paginas);
    void aoTerminar();
    void aoFalhar(const QString& mensagem);
    void aoCancelar();
    void repoe();
    void acabaCorrida();
    void actualizaBotoes();

    Relatorios::VisorRelatorio* m_visor = nullptr;
    QWidget* m_faixa = nullptr;
    QLabel* m_texto = nullptr;
    QProgressBar* m_barra = nullptr;
    QPushButton* m_cancelar = nullptr;
    QPointer<QAbstractButton> m_ver;
    QPointer<QAbstractButton> m_exportar;
    bool m_exportarModal = false;
    Preparador m_preparar;
    Relatorios::CorridaRelatorio* m_corrida = nullptr;
    // What the viewer showed before the run, shown again when the run does not end well.
    std::shared_ptr<Relatorios::Documento> m_anterior;
    int m_paginaAnterior = 0;
    QPointer<QObject> m_janelaVigiada;
    qint64 m_linhas = 0;
    int m_paginas = 0;
    QString m_erro;
};

} // namespace Janelas
