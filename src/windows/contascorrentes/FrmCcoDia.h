// "Diário Contas correntes": the current-account movements of one type of party over a period,
// by movement ("Detalhado"), by document and side ("Sintético") or as totals only ("Só
// Totais"), within a range of codes, names, countries, zones, salesmen or document types, in
// the order of three keys, optionally with a total per party, converted to one currency. Enter
// in a name box fills its list with the names of every type that begin with its text.
#pragma once

#include "data/listagens/RelatoriosContas.h"
#include "windows/contascorrentes/JanelaContas.h"

class FrmCcoDia : public Janelas::JanelaContas {
    Q_OBJECT
public:
    FrmCcoDia(QSqlDatabase db, QSize principal = {}, QWidget* pai = nullptr);

    // The mode ("Detalhado"), the type, the period (the working month up to the working date),
    // the key ("Código"), the lists and the sort keys ("Data", "Terceiro", "Documento"); codes,
    // names, "Agrupar por:" and the currency keep their values.
    void Limpar() override;
    Listagens::FiltroDiarioContas filtro() const;
    // Enter in TxtNome(i): the names of the third parties that begin with its text.
    void completaNome(int i);

    QComboBox* CmbAgrup = nullptr;
    QComboBox* CmbOrd[3] = {};

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
};
