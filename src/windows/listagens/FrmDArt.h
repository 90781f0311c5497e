// "Diário de artigos": the lines of a range of articles (by code or by description) and dates,
// optionally of one movement type, per article or per article and third party, with every
// line or totals only, in a chosen currency or each document's own.
#pragma once

#include "data/listagens/DiarioArtigos.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaDiario.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class FrmDArt : public Janelas::JanelaDiario, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmDArt(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroDiarioArtigos filtro() const;

    QComboBox* CmbTipo = nullptr;
    QComboBox* CmbListar = nullptr;
    QLineEdit* TxtDoCod = nullptr;
    QLineEdit* TxtAoCod = nullptr;
    QToolButton* CmdDoCod = nullptr;
    QToolButton* CmdAoCod = nullptr;
    QComboBox* CmbDoNome = nullptr;
    QComboBox* CmbAoNome = nullptr;
    QCheckBox* CImp = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void CmbListar_Click();
    void procuraArtigo(qint16 chamador);

    QList<QWidget*> m_porCodigo;
    QList<QWidget*> m_porNome;
};
