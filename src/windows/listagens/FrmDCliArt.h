// "Movimentos de artigos": dates, movement type and document types, credits left out or not,
// a range of articles and of third parties of one type (or of salesmen) by code or by name,
// one of eleven groupings, and the currency. The third party windows open it on one third
// party and run it at once.
#pragma once

#include "data/listagens/MovimentosArtigos.h"
#include "windows/Interfaces.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;

class FrmDCliArt : public Janelas::JanelaDiario, public Janelas::MovimentosTerceiro {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDCliArt(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroMovimentosArtigos filtro() const;
    void movimentosDe(const QString& tipo, qint64 codigo) override;

    QCheckBox* ckCre = nullptr;
    QComboBox* CmbOrdem = nullptr;
    QLineEdit* TxtArtCod[2] = {};
    QToolButton* CmdArtCod[2] = {};
    QComboBox* cmbArtNome[2] = {};
    QLabel* labTipoTer = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLabel* labDoTer = nullptr;
    QLabel* labAoTer = nullptr;
    QSpinBox* txtTerCod[2] = {};
    QToolButton* CmdTerCod[2] = {};
    QComboBox* CmbTerNome[2] = {};
    QListWidget* lstGrupo = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void Carrega(const QDate& trabalho);
    void CmbOrdem_Click();
    void lstGrupo_Click();
    void procuraNomes(QComboBox* lista);
    void CmdArtCod_Click(int i);
    void CmdTerCod_Click(int i);
};
