// FrmRecibosAltera ("Altera linhas"): the line editor of a receipt. It changes the settlement
// amounts of one line (discount as a percentage and a value, VAT regularisation as a rate and a
// value, withholding, value received); "&Alterar" hands them to the receipt window, which
// writes them into the line, unless they go beyond the line's open value.
#pragma once

#include "data/recibos/Recibos.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class FrmRecibosAltera : public QDialog {
    Q_OBJECT
public:
    // aplica: writes the amounts into the receipt's line (the receipt window's).
    using Aplica = std::function<void(const Recibos::LinhaRecibo& valores)>;

    FrmRecibosAltera(QSqlDatabase db, const Recibos::LinhaRecibo& linha, Aplica aplica, QWidget* pai = nullptr);

    // Recomputes the discount value from the percentage (and the goods-only box).
    void DependeX();
    // "&Alterar": refused with the warning when the amounts go beyond the open value.
    bool Alterar();
    // The field that has the focus when the dialog opens, its text selected (the amount
    // received unless the opener says otherwise).
    void comecaEm(QLineEdit* campo);

    // The amounts as the fields hold them.
    Recibos::LinhaRecibo valores() const;

    QLineEdit* TxtPDesc = nullptr;
    QLineEdit* TxtVDesc = nullptr;
    QCheckBox* Check1 = nullptr;
    QLineEdit* txtPReg = nullptr;
    QLineEdit* TxtVReg = nullptr;
    QLineEdit* txtVRet = nullptr;
    QLineEdit* TxtVRec = nullptr;
    QPushButton* CmdAlterar = nullptr;
    QPushButton* CmdFechar = nullptr;

private:
    void recebido();
    void regularizacao();
    static void escreve(QLineEdit* e, double v);

    QSqlDatabase m_db;
    Recibos::LinhaRecibo m_linha;
    Aplica m_aplica;
    bool m_aEscrever = false;
};
