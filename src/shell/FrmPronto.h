// Asks whether to install the downloaded update; on Yes hands the archive to the companion
// program and ends the main program.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

class FrmPronto : public QDialog {
    Q_OBJECT
public:
    explicit FrmPronto(QWidget* parent = nullptr);

    // How the program ends once the companion program has started (by default the event
    // loop ends at once, without the main window's closing steps).
    void defineTermino(std::function<void()> termino) { m_termino = std::move(termino); }

protected:
    // Every resize paints the main window's texture on the background.
    void resizeEvent(QResizeEvent* e) override;

private:
    void sim();

    QTextBrowser* m_webB;
    QLabel* m_lblPronto;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
    std::function<void()> m_termino;
    QPixmap m_fundo;
};
