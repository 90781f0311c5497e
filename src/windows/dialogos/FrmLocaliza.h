// "Localizar...": the general search dialog. It lists the third parties of one type, or the
// articles, in a grid with a filter row, and hands the chosen row back in one of the two ways
// of windows/Chamadores.h:
//  - return mode: the caller sets STab ("terceiros" with sTipoter, or "produtos"), shows the
//    dialog modally and reads lCodTer and sTipoter, or sCodArt, once it has closed (0 or empty:
//    nothing chosen); escolheTerceiro and escolheArtigo do all of it;
//  - caller-code mode: the caller gives its Chamada (its own instance and its code) and the
//    dialog writes the chosen third party into that window by the general dialog's table
//    (pesquisa).
// The arrangement of the columns of each return-mode list is kept in "localiza.dat" beside the
// program, under "terceiros" and "produtos".
#pragma once

#include "windows/dialogos/ListaPesquisa.h"

#include "windows/Chamadores.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmLocaliza : public QDialog {
    Q_OBJECT
public:
    explicit FrmLocaliza(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmLocaliza() override;

    // Return mode: the request and the answer. STab is emptied when the dialog closes; the
    // others keep the answer.
    QString STab;
    QString sTipoter;
    qint32 lCodTer = 0;
    QString sCodArt;

    // Caller-code mode: the window that asks and its code (before the dialog is shown).
    void defineChamada(const Janelas::Chamada& chamada) { m_chamada = chamada; }

    // Reads the list again (the deactivated box does it).
    void CarregaLista();
    // Chooses the current row: the answer of return mode, or the fields of the calling window
    // in caller-code mode; then closes.
    void Escolhe();

    // The row chosen last (type, code and name), empty until a row is chosen.
    const Janelas::Escolha& escolha() const { return m_escolha; }

    Grelhas::Grelha* grelha() const { return m_grelha; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

    // The file of the list arrangements: "localiza.dat" in the program's folder.
    static QString ficheiroDisposicoes();

    // Return mode for a type of third party: the chosen row (type, code and name); nothing when
    // the dialog closed without a choice.
    static std::optional<Janelas::Escolha> escolheTerceiro(QSqlDatabase db, const QString& tipo, QWidget* pai);
    // Return mode for articles: the chosen code; nothing when closed without a choice.
    static std::optional<QString> escolheArtigo(QSqlDatabase db, QWidget* pai);
    // Caller-code mode, modal: the choice goes into the calling window.
    static void pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int resultado) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    enum class Lista { Terceiros, Artigos };
    QString nomeLista() const;   // "terceiros", "produtos" or empty (caller-code mode)
    void abre();
    void aplicaContem();
    void posiciona();
    ListaPesquisa::Controlos controlos() const;

    QSqlDatabase m_db;
    Janelas::Chamada m_chamada;
    Janelas::Escolha m_escolha;
    bool m_aberta = false;
    Lista m_lista = Lista::Terceiros;
    Grelhas::Grelha* m_grelha = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QLabel* m_label1 = nullptr;
    QCheckBox* m_ckContem = nullptr;
    QLabel* m_labDesact = nullptr;
    QCheckBox* m_ckDesact = nullptr;
    QLineEdit* m_txtTipo = nullptr;
    QPushButton* m_cmdEscolher = nullptr;
    QPushButton* m_cmdSair = nullptr;
    QPixmap m_fundo;
};
