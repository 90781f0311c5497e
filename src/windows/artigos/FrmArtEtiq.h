// "Etiquetas de artigos": labels of a selection of articles printed through the users' own
// layouts ("Etiq*.rpx" in the layouts folder). The user chooses how the articles are selected
// and the range, a layout, a printer and a number of copies; "Imprimir" prints the layout over
// the selection on the printer without a dialog, one job per copy; "&Editar" opens the layout
// in the layout editor. A child window of the main window, one at a time.
#pragma once

#include "data/listagens/EtiquetasArtigos.h"
#include "windows/Chamadores.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Relatorios {
class Documento;
}

class FrmArtEtiq : public QWidget, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // pastaLayouts: empty for the working context's layouts folder.
    explicit FrmArtEtiq(QSqlDatabase db, const QString& pastaLayouts = {}, QWidget* pai = nullptr);

    // Fills the supplier-type, family, group and supplier lists and chooses the first mode.
    void Carrega();
    // Refills the two supplier lists with the suppliers of the type chosen.
    void CarrFor();

    // The selection as the controls stand.
    Listagens::FiltroEtiquetasArtigos filtro() const;
    // The layout chosen (a bare file name), empty when none.
    QString layoutEscolhido() const;

    // What "Imprimir" does, each job sent to destino (the named printer for the button); a
    // failure is shown to the user and stops the copies. Answers the jobs sent.
    using Destino = std::function<bool(const Relatorios::Documento&, QString* erro)>;
    int imprimeCopias(const Destino& destino);

    void cmdPrint_Click();
    void cmdEdit_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void CmbPor_Click();

    QSqlDatabase m_db;
    QString m_pasta;

    QComboBox* CmbPor;
    QLabel* Label3;
    QComboBox* CmbFor;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit *TxtDoCodigo, *TxtAoCodigo;
    QPushButton *CmdDoCod, *CmdAoCod;
    QLineEdit *TxtDoNome, *TxtAoNome;
    QComboBox *CmbDaFamilia, *CmbAFamilia;
    QComboBox *CmbDoFornecedor, *CmbAoFornecedor;
    QLineEdit *TxtDoG, *TxtAoG;
    QComboBox *CmbDoG, *CmbAoG;
    QComboBox* cmbPrinter;
    QLineEdit* txtCopias;
    QListWidget* Lista;
    QPushButton *cmdPrint, *cmdEdit, *cmdSair;
};
