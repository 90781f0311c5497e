// "Pendentes": the open current-account items of the chosen third parties, accumulated, at a
// date or within a period, converted to one currency. A click on a party's name in the preview
// opens that party's pending items.
#pragma once

#include "data/listagens/RelatoriosContas.h"
#include "windows/contascorrentes/JanelaContas.h"

#include <functional>

class QCheckBox;

class FrmCCOPend : public Janelas::JanelaContas {
    Q_OBJECT
public:
    FrmCCOPend(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The mode, the type and the key; the dates from ten years before the working date to it.
    void Limpar() override;
    // Shows the dates the mode uses.
    void CmbModo_Click();
    Listagens::FiltroPendentes filtro() const;
    // What a click on a party's link does (the party's pending items, modal); tests replace it.
    std::function<void(const QString& tipo, qint32 codigo)> abrePendentes;

    QCheckBox* CkVenc = nullptr;

private:
    void ligacao(const QString& l);
};
