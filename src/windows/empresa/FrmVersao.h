// The schema upgrade window: shows the stored schema version of the open company, asks for an
// administrator login of the database server and runs the upgrade driver. Opened modally by
// the company opening, through VerificaVersaoEmpresa, when the stored version is older than
// the current one or the database lacks the type of third party of its discounts and fees.
#pragma once

#include "data/Actualizacao.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class FrmVersao : public QDialog {
    Q_OBJECT
public:
    // empresa: the open company connection, where the stored version is read (and a missing
    // version row is written with 0).
    explicit FrmVersao(QSqlDatabase empresa, QWidget* pai = nullptr);
    // On the shared company connection.
    explicit FrmVersao(QWidget* pai = nullptr);
    ~FrmVersao() override;

    // The stored version read when the window opened; the steps do not change it.
    double versaoLida() const { return m_versao; }

    // Runs the steps above the stored version on the open administrator connection; false,
    // after telling the user why, when a step failed.
    bool ActualizaBD();

protected:
    // Every resize paints the main window's texture on the background.
    void resizeEvent(QResizeEvent* e) override;

private:
    void carrega();
    bool AbreBDAdministrador();
    void continua();

    QSqlDatabase m_empresa;
    QPixmap m_fundo;
    ModBD::ActualizaBD m_driver;
    double m_versao = 0;
    QLabel* m_labVer0 = nullptr;
    QLabel* m_labVer1 = nullptr;
    QLineEdit* m_txtuser = nullptr;
    QLineEdit* m_txtpass = nullptr;
    QPushButton* m_cmdOk = nullptr;
    // The run's progress, shown while it runs: what is done of it, and what it does now.
    QProgressBar* m_progresso = nullptr;
    QLabel* m_labPasso = nullptr;
};

namespace JanelasEmpresa {

// The schema check of a company opening: reads the stored version of the company database
// (a missing row is written with 0) and, when it is older than the current one or the database
// lacks the type of third party of its discounts and fees (faltaTipoTerceiro), the key of a
// table that older databases have without one (faltaChaveRegisto), a column of the program's
// own (faltaColunaPrograma) or an index of the program's own (faltaIndicePrograma), shows the upgrade window modally. True when the company may be
// used: its schema is now current, an index of the program's own aside (it only speeds lists
// up). A company left at an older schema (window closed, login refused, a step failed) must not
// be used, since the program's statements name tables and columns it lacks.
bool VerificaVersaoEmpresa(QSqlDatabase empresa, QWidget* pai = nullptr);

} // namespace JanelasEmpresa
