// "Listagem de artigos": the articles listed in the standard layout ("Completa") or in a line
// of chosen columns ("Simples"), by code, name, family, supplier or family group within a
// range, active or deactivated. The lists of supplier types, families and groups are read
// when the window opens; the suppliers again for each supplier type chosen. The "..." buttons
// open the article search for the code and name bounds; a "from" code typed or chosen is
// copied into the "to" code.
#pragma once

#include "data/listagens/ListagemArtigos.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Janelas {
class SeletorColunas;
}

class FrmListArt : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    FrmListArt(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    Listagens::FiltroArtigos filtro() const;
    Listagens::ListagemArtigos tipoListagem() const;
    void Carrega();
    void CarrFor();
    void MCor();
    Janelas::SeletorColunas* seletor() const { return m_colunas; }

    QComboBox *CmbPor = nullptr, *CmbTipo = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLineEdit *TxtDoCodigo = nullptr, *TxtAoCodigo = nullptr, *TxtDoNome = nullptr, *TxtAoNome = nullptr;
    QPushButton *CmdDoCod = nullptr, *CmdAoCod = nullptr, *CmdDoNome = nullptr, *CmdAoNome = nullptr;
    QComboBox *CmbDaFamilia = nullptr, *CmbAFamilia = nullptr, *CmbFor = nullptr;
    QComboBox *CmbDoFornecedor = nullptr, *CmbAoFornecedor = nullptr, *CmbDoG = nullptr, *CmbAoG = nullptr;
    QLineEdit *TxtDoG = nullptr, *TxtAoG = nullptr;
    QCheckBox *ckDesact = nullptr, *CkCor = nullptr;
    QLabel* LabConta = nullptr;

private:
    void CmbPor_Click();
    void procura(qint16 codigo);

    QSqlDatabase m_db;
    Janelas::SeletorColunas* m_colunas = nullptr;
    bool m_aCarregar = false;
};
