// FrmTerceirosDescAlt ("Alteração agrupada de preços"): one special price and two article levels
// for many articles of the third party whose discount window (FrmTerceirosDesc) opened it. The
// user lists articles by a code prefix and/or a family, marks them and applies; the apply
// (Terceiros::aplicaAgrupada) writes the marked articles in one transaction, and the discount
// window then reloads.
#pragma once

#include <QDialog>
#include <QSqlDatabase>

class FrmTerceirosDesc;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmTerceirosDescAlt : public QDialog {
    Q_OBJECT
public:
    FrmTerceirosDescAlt(QSqlDatabase db, FrmTerceirosDesc* descontos, QWidget* pai = nullptr);
    ~FrmTerceirosDescAlt() override;

    // Controls, by their names.
    QLineEdit* txtCodArt = nullptr;
    QToolButton* bRefresh = nullptr;
    QComboBox* TxtFam = nullptr;
    QDoubleSpinBox* TxtPreco = nullptr;
    QComboBox* CmbDesc1 = nullptr;
    QComboBox* CmbDesc2 = nullptr;
    QCheckBox* ckMarca = nullptr;
    Grelhas::Grelha* ListView1 = nullptr;
    QProgressBar* PBar = nullptr;
    QPushButton* cmdAplica = nullptr;

    // The list load (a family choice, bRefresh) and the apply ("&Altera").
    void CarregaArtigos();
    void cmdAplica_Click();
    // The marked article codes, in list order.
    QStringList marcados() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void ckMarca_Click();

    QSqlDatabase m_db;
    FrmTerceirosDesc* m_descontos = nullptr;
    Grelhas::ModeloMemoria* m_artigos = nullptr;
};
