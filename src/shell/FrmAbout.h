// The About window: the program's picture, title and version, and the system-information tool.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(const QPixmap& fundo, QWidget* pai = nullptr);

    // Starts the system-information tool, or says that it cannot.
    void StartSysInfo();
    // A text value of the settings kept where the registry kept them; nothing when missing.
    static std::optional<QString> GetKeyValue(const QString& chave, const QString& valor);

    static QString textoVersao();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QPixmap m_fundo;
};
