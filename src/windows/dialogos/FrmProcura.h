// "Procurar...": the plain list-and-choose dialog for a third party or an article, return mode
// only (windows/Chamadores.h): the caller sets STab ("terceiros" with sTipoter, or "produtos"),
// shows the dialog modally and reads lCodTer and sTipoter, or sCodArt. It lists deactivated
// records too, keeps no arrangement and writes into no other window; its filter row matches
// the start of a value.
#pragma once

#include "windows/Chamadores.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>

class QLabel;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmProcura : public QDialog {
    Q_OBJECT
public:
    explicit FrmProcura(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmProcura() override;

    QString STab;
    QString sTipoter;
    qint32 lCodTer = 0;
    QString sCodArt;

    // Returns the current row in the public variables and closes.
    void Escolhe();

    Grelhas::Grelha* grelha() const { return m_grelha; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void abre();

    QSqlDatabase m_db;
    bool m_aberta = false;
    bool m_terceiros = false;
    Grelhas::Grelha* m_grelha = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QPushButton* m_cmdEscolher = nullptr;
    QPushButton* m_cmdSair = nullptr;
    QPushButton* m_cmdInsere = nullptr;
    QPixmap m_fundo;
};
