// "Emissão de documentos": issues every stored document of one type whose number lies in a
// range, each in the number of copies asked, through the type's layout or the alternative
// layout ("Recibo Provisório"): previewed in the window's viewer, printed, or sent as PDF files
// by e-mail to each document's third party. The three modes go through the document printing
// run (Movimentos::EmiteDocumentos); the preview is that run's screen output, so the viewer ends on
// the last copy of the last document. An MDI child; the document register previews its current
// document here (Janelas::EmissaoDocumentos), and the document lookup writes the numbers.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"
#include "windows/Chamadores.h"
#include "windows/Interfaces.h"

#include <QPixmap>
#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace Relatorios {
class VisorRelatorio;
}

class FrmEmiteDocs : public QWidget, public Janelas::CamposPesquisa, public Janelas::EmissaoDocumentos {
    Q_OBJECT
public:
    // The modes of MostraDoc.
    enum Modo { Ver = 0, Imprimir = 1, Enviar = 2 };

    // principal: the main window (the set-up window behind the printer button); opcoes: what
    // the issuing run gets besides the working context's values (tests: the printer maker).
    explicit FrmEmiteDocs(QSqlDatabase db, Janelas::Principal* principal = nullptr, QWidget* pai = nullptr,
                          const Movimentos::OpcoesEmissao& opcoes = {});

    // Issues the documents of the selected type from "Do número:" to "Ao número:", the copies
    // of "NºVias" each, under "Ordenação numérica" and "Recibo Provisório", in a mode. A
    // failure is told and ends the run there.
    void MostraDoc(int modo);

    // The register's print command: the type (by code, else by its text), the number as first
    // and last number, the numeric order; the window shown, the preview, the window in front.
    void preVisualiza(const QString& textoTipo, int tipoDoc, const QString& numero, bool ordemNumerica) override;

    Relatorios::VisorRelatorio* visor() const { return ARV; }

    QComboBox* CmbTipDoc = nullptr;
    QLineEdit* TxtPDoc = nullptr;
    QLineEdit* TxtUDoc = nullptr;
    QPushButton* CmdPDoc = nullptr;
    QPushButton* CmdUDoc = nullptr;
    QSpinBox* TxtNVias = nullptr;
    QCheckBox* CKVal = nullptr;
    QCheckBox* CKRec = nullptr;
    QPushButton* LblRec = nullptr;
    QFrame* FrameDocs = nullptr;
    QListWidget* Lista = nullptr;
    QLineEdit* TxtDriver = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdVer0 = nullptr;   // "&Ver"
    QPushButton* CmdVer1 = nullptr;   // "I&mprimir"
    QPushButton* cmdGera = nullptr;   // "&Enviar"
    QPushButton* CmdImp = nullptr;
    QPushButton* CmdEmail = nullptr;
    QPushButton* CmdSair = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void carregaTipos();
    // The copies of the selected type.
    void CmbTipDoc_Click();
    void alternaEscolha();
    void CmdOK_Click();
    void CmdCancel_Click();
    void procuraNumero(qint16 campo);
    void centraEscolha();

    QSqlDatabase m_db;
    Janelas::Principal* m_principal = nullptr;
    Movimentos::OpcoesEmissao m_opcoes;
    Relatorios::VisorRelatorio* ARV = nullptr;
    QPixmap m_fundo;
    bool m_colocada = false;
};
