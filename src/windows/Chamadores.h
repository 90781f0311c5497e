// How the search dialogs hand a choice back to the window that asked for it.
//
// About thirty-five windows let the user pick a third party, an article or a document number
// from a search dialog instead of typing it. A request is one of two kinds:
//
//  - Return mode: the caller opens the dialog and reads the choice from it after it has closed
//    (FrmLocaliza::escolheTerceiro, FrmLocaliza::escolheArtigo, FrmProcura). The caller writes
//    the choice into its own fields itself. Nothing of this header is involved.
//
//  - Caller-code mode: the caller passes a Chamada, the calling window instance together with
//    its caller code, and the dialog itself writes the chosen row into that window's fields
//    before it closes. The caller code says which of the window's fields receive what; the
//    tables of codes below are data (tabelaChamadores), one row per code and dialog.
//
// The request carries the very window instance that asked, never a name or a global code, so
// that a choice reaches the window that asked even when a record window or an editor is open
// several times: a second third party record that presses F9 gets the choice, the first one
// is left as it was. The instance is held by a QPointer: a window that closed while the
// dialog was open receives nothing.
//
// A window that serves as a target:
//   1. derives from Janelas::CamposPesquisa (which implements AlvoPesquisa over the controls it
//      registers) and keeps its name in the tables as its objectName (the catalogue sets it;
//      a window built elsewhere sets it in its constructor);
//   2. registers, in its constructor, every control that a row of its codes reads or writes,
//      under the control's name in the table ("TxtCod(0)", "CmbTipo"...); a control of another
//      window that a row reads (code 18 reads the entries list's cmbTip) is registered with
//      that window's name;
//   3. overrides escolhaEscrita for the codes whose row has a reaction (code 1 loads the
//      record, code 18 looks the name up);
//   4. opens the dialog with Chamada{this, codigo}: FrmLocaliza::pesquisa, FrmLocArt::pesquisa,
//      FrmLocDocs::pesquisa.
// The dialog writes only into the window the row names: a code sent by another kind of window
// writes nothing.
//
// For example, the statement window's first "..." button (code 14):
//   class FrmCcoExt : public QWidget, public Janelas::CamposPesquisa {
//       FrmCcoExt(...) { ...; registaCampo("CmbTipo", CmbTipo); registaCampo("TxtCod(0)", TxtCod[0]); ... }
//       void CmdCod0_Click() { FrmLocaliza::pesquisa(ModBD::bdEmpresa(), {this, 14}, this); }
//   };
// and a return-mode caller, the document editor's third party search:
//   if (const auto t = FrmLocaliza::escolheTerceiro(ModBD::bdEmpresa(), cmbTip->currentText(), this))
//       { TxtCod->setText(QString::number(t->codigo.toInt())); ChamaDados(); }
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace Janelas {

// The dialog a row of the tables belongs to: a code means what the table of the dialog that
// is opened says (code 3 writes a name into the third party listing when the general dialog
// is opened, and an article into the third party record when the article dialog is).
enum class DialogoPesquisa {
    Localiza,   // FrmLocaliza, the general dialog (third parties)
    LocArt,     // FrmLocArt, the article dialog
    LocDocs     // FrmLocDocs, the document number search (its code is the field asked for)
};

// What a field receives from the chosen row.
enum class ColunaEscolha {
    Tipo,       // the third party's type (TIPOTER)
    Codigo,     // the third party's code (CODTER, a number) or the article's (ART_COD, text)
    Nome,       // the third party's or the article's name
    Numero      // the document's number (NRDOC_S)
};

// One field written on a choice, in the order of the row.
struct CampoEscrito {
    QString campo;               // the control's name in the calling window
    ColunaEscolha coluna;
    bool comCarregando = false;  // written with the working context's bCarregando set
};

// One row of the tables: a caller code of one dialog.
struct LinhaChamador {
    DialogoPesquisa dialogo;
    qint16 codigo = 0;
    QString janela;              // the calling window (its name)
    QString controlo;            // the control that asks, for reference
    QString janelaTipo;          // the window whose control gives the type listed (empty: the caller)
    QString campoTipo;           // that control (empty: none; a row without type lists nothing)
    QString tipoFixo;            // a type listed whatever the window shows ("F" for cheques)
    bool tipoPorDado = false;    // the type is the control's item data (a document type code)
    QList<CampoEscrito> escritos;
    bool reage = false;          // the calling window reacts once the fields are written
    bool modal = true;           // false: the dialog stays open beside the caller (price list)
};

// Every row of the three dialogs.
const QList<LinhaChamador>& tabelaChamadores();
// The row of a code in a dialog's table; nullptr when it has none.
const LinhaChamador* linhaChamador(DialogoPesquisa dialogo, qint16 codigo);

// A window that receives choices in caller-code mode.
class AlvoPesquisa {
public:
    virtual ~AlvoPesquisa();
    // The text of a control (a combo's shown text), or its item data (dado); janela names
    // another window whose control this window answers for (empty: its own). An invalid
    // value when it has no such control.
    virtual QVariant leCampo(const QString& janela, const QString& campo, bool dado) const = 0;
    // Writes a value into one of its controls; false when it has no such control or the
    // control cannot take the value.
    virtual bool escreveCampo(const QString& campo, const QVariant& valor) = 0;
    // Called once the fields of a row with a reaction are written.
    virtual void escolhaEscrita(qint16 codigo) { Q_UNUSED(codigo); }
};

// AlvoPesquisa over the controls a window registers. Writing by kind of control: a line edit,
// label or editable combo takes the text; a drop-down list selects the entry of that text
// (false when there is none); a spin box takes the number.
class CamposPesquisa : public AlvoPesquisa {
public:
    QVariant leCampo(const QString& janela, const QString& campo, bool dado) const override;
    bool escreveCampo(const QString& campo, const QVariant& valor) override;

protected:
    void registaCampo(const QString& campo, QWidget* controlo);
    void registaCampoDe(const QString& janela, const QString& campo, QWidget* controlo);

private:
    QHash<QString, QPointer<QWidget>> m_campos;   // "campo" or "janela.campo"
};

// A caller-code request: the window instance that asked and its code.
struct Chamada {
    QPointer<QWidget> janela;
    qint16 codigo = 0;

    AlvoPesquisa* alvo() const { return dynamic_cast<AlvoPesquisa*>(janela.data()); }
};

// The chosen row as the tables read it.
struct Escolha {
    QString tipo;
    QVariant codigo;
    QString nome;
    QString numero;

    QVariant valor(ColunaEscolha coluna) const;
};

// The type of third party a request lists, read from the window its row names: the fixed
// type, the control's text or item data; empty when the code has no row in the dialog's table,
// the row names no control, or the window is gone or is not the one the row names.
QVariant tipoDaChamada(DialogoPesquisa dialogo, const Chamada& chamada);

// Carries out the row of a code with the chosen row: each field in turn (one that cannot be
// written is passed over), then the window's reaction when the row has one. False, with
// nothing written, when the code has no row or the window is gone or is not the one the row
// names; otherwise true, whatever fields were passed over.
bool escreveEscolha(DialogoPesquisa dialogo, const Chamada& chamada, const Escolha& escolha);

} // namespace Janelas
