// "Localiza artigos": the article search dialog, for caller-code mode only
// (windows/Chamadores.h). It lists the articles in a grid with a filter row; a choice is
// written into the calling window by the article dialog's table. Its buttons are neither
// default nor cancel buttons: Enter chooses only in the grid, and Esc does nothing.
#pragma once

#include "windows/dialogos/ListaPesquisa.h"

#include "windows/Chamadores.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmLocArt : public QDialog {
    Q_OBJECT
public:
    explicit FrmLocArt(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmLocArt() override;

    // The window that asks and its code. Set again while the dialog stays open beside the
    // price list, the next choice goes to the field of the latest request.
    void defineChamada(const Janelas::Chamada& chamada) { m_chamada = chamada; }
    const Janelas::Chamada& chamada() const { return m_chamada; }

    // Reads the list again (the deactivated box does it).
    void CarregaLista();
    // Writes the current row into the calling window by its code, and closes.
    void Passa();

    Grelhas::Grelha* grelha() const { return m_grelha; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

    // Opens the dialog for a request: modally, or, for a code whose row says so (the price
    // list), left open beside its caller. The caller keeps the dialog it was given and hands it
    // back with its next request (aberto), which then only points that dialog at the field of
    // the new request. Answers the dialog left open (nullptr after a modal one).
    static FrmLocArt* pesquisa(QSqlDatabase db, const Janelas::Chamada& chamada, QWidget* pai,
                               FrmLocArt* aberto = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void aplicaContem();
    void posiciona();
    ListaPesquisa::Controlos controlos() const;

    QSqlDatabase m_db;
    Janelas::Chamada m_chamada;
    Grelhas::Grelha* m_grelha = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QLabel* m_label2 = nullptr;
    QCheckBox* m_ckContem = nullptr;
    QLabel* m_label1 = nullptr;
    QCheckBox* m_ckDesact = nullptr;
    QPushButton* m_cmdEscolher = nullptr;
    QPushButton* m_cmdSair = nullptr;
    QPixmap m_fundo;
};
