// The report viewer that report windows hold: shows the pages of a report, with page
// navigation, zoom and printing on its toolbar. It may show a report that is still running
// (Documento::completo false): the window calls actualizaPaginas as pages are made, the page
// shown stays, the page count follows, and printing waits for the run's end. A window hides
// or disables tools by name through ferramenta(). Clicking a field that carries a hyperlink
// emits ligacaoClicada.
#pragma once

#include <QSet>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace Relatorios {

class Documento;
class FolhaVisor;

class VisorRelatorio : public QWidget {
    Q_OBJECT
public:
    explicit VisorRelatorio(QWidget* pai = nullptr);
    ~VisorRelatorio() override;

    // The pages shown; nothing clears the viewer.
    void defineDocumento(std::shared_ptr<Documento> doc);
    // The document shown grew or completed: the page count, the tools and the page drawn
    // ("Página N de M") are brought up to date; the page shown stays.
    void actualizaPaginas();
    std::shared_ptr<Documento> documento() const { return m_doc; }
    bool temRelatorio() const { return m_doc != nullptr; }

    int paginaActual() const { return m_pagina; }   // 0-based
    void irParaPagina(int pagina);
    double zoom() const { return m_zoom; }          // 1.0 = actual size
    void defineZoom(double z);

    // Tools by name: "Primeira", "Anterior", "Seguinte", "Ultima", "Pagina", "ZoomMenos",
    // "ZoomMais", "Zoom", "Imprimir".
    QAction* ferramenta(const QString& nome) const;
    // Switches a tool off (or back on) for good: page changes do not enable it again.
    void desligaFerramenta(const QString& nome, bool desligada = true);
    QToolBar* barra() const { return m_barra; }

    // Prints on the printer named (empty: the default), N copies, without dialog when asked.
    bool imprime(const QString& impressora = {}, int copias = 1, bool semDialogo = false, QString* erro = nullptr);

signals:
    void paginaMudou(int pagina);
    void ligacaoClicada(const QString& ligacao);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void actualiza();

    std::shared_ptr<Documento> m_doc;
    int m_pagina = 0;
    double m_zoom = 1.0;
    QToolBar* m_barra = nullptr;
    QSpinBox* m_spinPagina = nullptr;
    QComboBox* m_cmbZoom = nullptr;
    QScrollArea* m_area = nullptr;
    FolhaVisor* m_folha = nullptr;
    QList<QAction*> m_ferramentas;
    QSet<QString> m_desligadas;
};

} // namespace Relatorios
