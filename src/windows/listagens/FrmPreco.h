// "Preçario": the articles of a code, name or family range with up to three of their prices and
// their column titles, VAT, the title, the print date and the currency; or, when "Formato ext"
// names a layout of the layouts folder, that layout over the same articles. The layout's name is
// kept per company (parameter "PrecarioRPX"): read when the window opens, written when it closes.
// The "..." buttons of the codes open the article search beside the window; it stays open and
// writes the chosen code into the box of the button last pressed.
#pragma once

#include "data/listagens/Precario.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QPointer>
#include <QSqlDatabase>

class FrmLocArt;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmPreco : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmPreco(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroPrecario filtro() const;
    // What "Ver" runs: the layout named in txtRPX, or the built-in list.
    ResultadoDe<Relatorios::PreparacaoRelatorio> prepara();
    // Stores the layout's name in the company (also when empty).
    bool guardaFormato();
    // The article search left open beside the window, if any.
    FrmLocArt* pesquisaAberta() const;

    QComboBox* CmbListar = nullptr;
    QLabel* Label5[2] = {};
    QLineEdit* TxtCod[2] = {};
    QPushButton* CmdCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QComboBox* CmbFam[2] = {};
    QCheckBox* CKP[3] = {};
    QLineEdit* TxtP[3] = {};
    QCheckBox* CKIVA = nullptr;
    QLineEdit* TxtDes = nullptr;
    QCheckBox* CImp = nullptr;
    QComboBox* CmbCamb = nullptr;
    QLineEdit* txtRPX = nullptr;
    QPushButton* cmdSelect = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Carrega();
    void CmbListar_Click();
    void CmdCod_Click(int i);
    void cmdSelect_Click();
    void completaNomes(QComboBox* lista);

    QSqlDatabase m_db;
    QDate m_trabalho;
    QPointer<FrmLocArt> m_locArt;
    bool m_guardado = false;
};
