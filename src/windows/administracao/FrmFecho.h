// FrmFecho, "Fecho": the company's closing date (no document dated on it or earlier may be
// created, changed or cancelled). A window of its own, not modal, opened behind the
// administrator's password; the date picker then starts at the current closing date (today
// when there is none). A save asks first, naming the date and what it locks, then stores the
// date and, once stored, puts it into the working context.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class FrmFecho : public QWidget {
    Q_OBJECT
public:
    FrmFecho(QSqlDatabase principal, QSqlDatabase empresa, QWidget* pai = nullptr);
    ~FrmFecho() override;

    // Enter in the password box: the date shows, or "Password incorrecta!".
    void verificaSenha();
    // Stores the picker's date, once the question (textoPerguntaFecho) is answered "Sim".
    void GravaFecho();
    // The question put before a date is stored: the date, and what it locks.
    static QString textoPerguntaFecho(const QDate& data);

    bool desbloqueada() const { return m_desbloqueada; }

    QGroupBox* fraLogin = nullptr;
    QLineEdit* TxtPasse = nullptr;
    QGroupBox* fraData = nullptr;
    QDateEdit* TxtData = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdSair = nullptr;

private:
    QSqlDatabase m_principal;
    QSqlDatabase m_empresa;
    QString m_senha;   // the accepted password, for the save
    bool m_desbloqueada = false;
};
