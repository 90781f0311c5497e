// The article ranges of the trial balance windows: four pairs of bounds on the same two places,
// of which the listing choice shows one ("Código": codes with their "..." search buttons,
// "Nome": names completed on Enter, "Família/Código" and "Família/Descrição": families,
// "Grupo": family groups). The hidden pairs keep their values.
#pragma once

#include <QObject>
#include <QSqlDatabase>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Janelas {

class IntervalosArtigos : public QObject {
    Q_OBJECT
public:
    // janela: the window the article search writes into (an AlvoPesquisa with "TxtCod(0)" and
    // "TxtCod(1)" registered); chamador: the caller code of the first "..." (the second is
    // the next one).
    IntervalosArtigos(QSqlDatabase db, QWidget* painel, QWidget* janela, qint16 chamador, int larguraNome);

    // Lays the labels and boxes out in two rows of the grid, from the column given (two columns).
    void coloca(QGridLayout* g, int linha, int coluna);
    // Shows the pair of a listing choice (0 to 4; any other leaves things as they are).
    void mostra(int listar);
    // The names that begin with the box's text, in alphabetical order, none selected.
    void completaNome(int i);

    QLabel* Label5[2] = {};
    QLineEdit* TxtCod[2] = {};
    QToolButton* CmdCod[2] = {};
    QComboBox* CmbNome[2] = {};
    QComboBox* CmbFam[2] = {};
    QComboBox* CmbDoG = nullptr;
    QComboBox* CmbAoG = nullptr;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    QSqlDatabase m_db;
    QWidget* m_janela;
    qint16 m_chamador;
};

} // namespace Janelas
