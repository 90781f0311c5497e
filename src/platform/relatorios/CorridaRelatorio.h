// A report run that goes on while its window stays responsive: the engine lays out a slice of
// rows at a time (MotorRelatorio::avanca) and returns to the event loop between slices, on the
// one UI thread, so that the window repaints, shows the progress and takes "Cancelar". Nothing
// runs on another thread: the company connection is only ever used from the UI thread.
//
// A report window does not use this class directly: the report window helper
// (windows/JanelaRelatorio.h) owns one per run. Tests and batch callers may run a preparation
// to its end with executaAteAoFim.
#pragma once

#include "base/Resultado.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QTimer;

namespace Relatorios {

class Documento;

// What one run of a report needs, prepared by the report's service from a filter value:
// the report (made by the definition builders, or loaded from a layout), its data source,
// and the script object of layouts ("VBCode"), all owned here so that they live as long as
// the run.
struct PreparacaoRelatorio {
    Relatorio relatorio;
    std::unique_ptr<Definicao> definicao;
    std::unique_ptr<ObjectoScript> script;   // optional
    QString pastaImagens;                    // pictures of a layout, optional
};

class CorridaRelatorio : public QObject {
    Q_OBJECT
public:
    explicit CorridaRelatorio(PreparacaoRelatorio preparacao, QObject* pai = nullptr);
    // A run still going is cancelled: its statement is closed and its pages dropped.
    ~CorridaRelatorio() override;

    // Starts the run and returns at once; the rows are laid out between events. Emits
    // terminada, falhou or cancelada once, when the run ends.
    void inicia();
    // Cancels a run that goes on (nothing when it has ended): its document is emptied.
    void cancela();
    // Runs to the end here, without returning to the event loop: the document, or nothing
    // and the failure. The signals are emitted as in a run in steps.
    ResultadoDe<std::shared_ptr<Documento>> executaAteAoFim();

    bool aCorrer() const { return m_aCorrer; }
    // The document of the run: it grows while the run goes; complete after terminada.
    std::shared_ptr<Documento> documento() const { return m_motor.documento(); }
    qint64 linhasLidas() const { return m_motor.linhasLidas(); }
    int paginasFeitas() const { return m_motor.paginasFeitas(); }
    QString erro() const { return m_motor.erro(); }

    // How long each slice of work runs before the window gets its events back (milliseconds).
    void defineFatia(int ms) { m_fatiaMs = ms; }

signals:
    // Page n (1-based: the number of pages made so far) is laid out and can be shown.
    void paginaFeita(int paginas);
    // Rows read and pages made so far, after each slice.
    void progresso(qint64 linhas, int paginas);
    void terminada();
    void falhou(const QString& mensagem);
    void cancelada();

private:
    // Starts the engine; false (and falhou emitted) when the run cannot start.
    bool arranca();
    void fatia();
    void acaba();
    void largaFonte();

    PreparacaoRelatorio m_prep;
    MotorRelatorio m_motor;
    QTimer* m_temporizador = nullptr;
    bool m_aCorrer = false;
    int m_fatiaMs = 40;
    QString m_erroInicio;
};

} // namespace Relatorios
