// frmutilopt, "Optimizar": the company database's key columns, primary keys and indexes brought
// to the form of the data model, with the outcome of every action listed. Modal, for the
// administrator. A run goes on a connection of its own, off the window's thread; the buttons
// wait for it, and closing the window during a run stops it after the action in progress.
#pragma once

#include "data/administracao/Optimizacao.h"

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace Grelhas {
class ModeloMemoria;
}

class frmutilopt : public QDialog {
    Q_OBJECT
public:
    frmutilopt(int codEmpresa, QString perfil, QWidget* pai = nullptr);
    ~frmutilopt() override;

    // Starts a run with the switches and the login typed (nothing while one is running).
    void Optimizar();
    bool emExecucao() const { return m_emExecucao; }
    // The rows of the last run.
    const QList<Optimizacao::Linha>& XVOpt() const { return m_linhas; }

    QTableView* Grid = nullptr;
    QLineEdit* txtuser = nullptr;
    QLineEdit* txtpass = nullptr;
    QCheckBox* CKC = nullptr;
    QCheckBox* CKI = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdSair = nullptr;
    QProgressBar* pb = nullptr;

    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

signals:
    // A run ended and the grid lists its rows.
    void terminou();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fimExecucao();

    int m_codEmpresa;
    QString m_perfil;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    QTimer* timex = nullptr;
    QList<Optimizacao::Linha> m_linhas;
    Optimizacao::Execucao m_execucao;
    QPointer<QThread> m_thread;
    std::atomic<bool> m_parar = false;
    bool m_emExecucao = false;
    bool m_fecharNoFim = false;
};
