// "Exportar": the dialog through which every report window hands on the report it shows.
// The user picks one of six formats and saves the report to a file ("Para o Disco") or has
// it attached to a new message in the mail client ("Para E-Mail"); done, the dialog closes. The
// files for e-mail are written to a fresh folder in the user's own cache folder, never beside the
// program. Each report window has its own dialog, which exports that window's report only and
// closes with the window.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QRadioButton;
class QPushButton;

namespace Relatorios {
class VisorRelatorio;
}

class FrmEMail : public QDialog {
    Q_OBJECT
public:
    explicit FrmEMail(QWidget* pai = nullptr);

    // The dialog of the viewer's report window: the one open already, brought forward, or a new
    // one, which closes when that window closes or hides and when the viewer goes. dono is the
    // window that shows it when the viewer has none of its own.
    static FrmEMail* abre(Relatorios::VisorRelatorio* visor, QWidget* dono = nullptr, bool modal = false);

    // The viewer whose report the exports write.
    void VerPor(Relatorios::VisorRelatorio* ARVX);
    Relatorios::VisorRelatorio* visor() const;
    // Exports the report in the selected format into a new private folder and answers the
    // files written, in page order (empty: nothing exported).
    QStringList Extrair();
    // Hands the files to the mail client as the attachments of one message.
    void Enviar(const QStringList& ficheiros);
    // Asks for a file name and saves the report there.
    void GuardaFicheiro();

    int formato() const;   // 1 HTML, 2 PDF, 3 RTF, 4 TIFF, 5 text, 6 spreadsheet
    QString pastaEnvio() const { return m_pastaEnvio; }

    // The save dialog (title, filter): the chosen file name, empty when cancelled.
    std::function<QString(const QString&, const QString&)> escolheFicheiro;

    // The file name of page n of a TIFF saved as nome: "(n)" before the extension.
    static QString nomePaginaTiff(const QString& nome, int pagina);

protected:
    // Every resize paints the main window's texture on the background.
    void resizeEvent(QResizeEvent* e) override;
    // The report window closed or hidden (not minimised): the dialog closes with it.
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    bool temRelatorio();
    bool exportaPara(const QString& ficheiro, bool cores, const QStringList& nomesTiff);
    bool perguntaCores();

    QPointer<Relatorios::VisorRelatorio> m_visor;
    QPointer<QWidget> m_janelaRelatorio;
    QRadioButton* m_opt[6] = {};
    QPushButton* m_cmdEMail = nullptr;
    QPushButton* m_cmdOk = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QString m_pastaEnvio;
    QPixmap m_fundo;
};
