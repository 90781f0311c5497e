// The column chooser of the listings with chosen columns: one check box per column (named as
// the window's controls), each with the width its column takes, and the counter LabConta with
// the total width of the ticked boxes: green up to 108 characters, red above (it only advises;
// a longer line is accepted).
#pragma once

#include "data/listagens/ColunasListagem.h"

#include <QList>
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;

namespace Janelas {

class SeletorColunas : public QWidget {
    Q_OBJECT
public:
    SeletorColunas(const Listagens::ColunaEscolhida* colunas, int n, int porLinha, QWidget* pai = nullptr);

    // Recolours the counter from its caption.
    void MCor();
    QLabel* contador() const { return m_conta; }
    QList<QCheckBox*> caixas() const { return m_caixas; }
    // Enables or disables the boxes (they keep their ticks).
    void activaCaixas(bool sim);

    template <size_t N>
    std::array<bool, N> escolha() const
    {
        std::array<bool, N> e{};
        for (size_t i = 0; i < N && i < size_t(m_caixas.size()); ++i)
            e[i] = isChecked(int(i));
        return e;
    }

private:
    bool isChecked(int i) const;
    void aoMarcar(int i, bool marcada);

    QList<QCheckBox*> m_caixas;
    QList<int> m_larguras;
    QLabel* m_conta = nullptr;
};

} // namespace Janelas
