// The login window: the user name and password, checked against the main database's users;
// a good login opens the main window.
#pragma once

#include "data/administracao/Copias.h"
#include "shell/FrmMain.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmLogin : public QWidget {
    Q_OBJECT
public:
    // The main window opened by a good login is given these.
    explicit FrmLogin(FrmMain::Ganchos ganchos = {}, QWidget* pai = nullptr);
    ~FrmLogin() override;

    // The login alone, modal, without the main window (the print road of the command line):
    // true when a user logged in.
    static bool entraModal();

    // The version text of the two labels: "Versão: " and major.minor(2).revision(3).
    static QString textoVersao();
    // Where the picture of a window of that size shows the program's mark.
    static QRect areaMarca(const QSize& tamanho);

    // The main window opened by the last good login (tests).
    FrmMain* janelaPrincipal() const { return m_principal; }

    void cmdOk_Click();
    void CmdCancel_Click();

signals:
    // The window closed (a good login or a cancel).
    void fechada();
    // The password check of an "OK" ran from inicio to fim (std::chrono::steady_clock, ns).
    void senhaConferida(qint64 inicio, qint64 fim);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool abreBD();
    // Tells the databases of restores the server cannot drop, each once on this computer.
    void avisaRestosPresos(const QList<Copias::RestoPreso>& presas);
    void preparaPrincipal();
    void propoeUtilizador();

    FrmMain::Ganchos m_ganchos;
    QLineEdit* m_util = nullptr;
    QLineEdit* m_pass = nullptr;
    FrmMain* m_principal = nullptr;
    // The main window made ahead while the user types; a good login loads it.
    QPointer<FrmMain> m_reserva;
    bool m_bdAberta = false;
    bool m_soEntrar = false;
    bool m_aceite = false;
    // An "OK" being checked: another waits for its answer.
    bool m_conferindo = false;
    // No name kept from a last login: the box offers a name found in the main database.
    bool m_semUltimo = false;
};
