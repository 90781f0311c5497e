// The values a printing service hands to its layouts through the script object (CMod.h).
#pragma once

#include "base/ModMain.h"

#include <QString>
#include <array>

namespace Movimentos {

// What a layout reads through the script object besides its rows: the company's details, the
// copy names (1 to 5) and remarks (1 to 3), the copy being printed and the amount in words, and
// the cheques of the sheet (1 to 3) with the slot of the first.
struct ValoresLayout {
    QString sEmpNome, sEmpEnd1, sEmpEnd2, sEmpEnd3, sEmpContrib, sEmpConserv;
    qint32 lEmpConservN = 0;
    QString sEmpActP;
    double dblEmpCapSoc = 0;
    QString sEmpTelef1, sEmpTelef2, sEmpMovel, sEmpFax, sEmpEmail;
    std::array<QString, 6> sVias;
    std::array<QString, 4> sObservacoes;
    qint16 iVia = 0;
    QString sExtenso;
    std::array<ModMain::Cheque, 4> tCheques;
    qint16 iChequeInicial = 0;
};
// The values as a working context holds them (the windows fill a service's values from theirs).
ValoresLayout valoresLayoutDe(const ModMain::Contexto& c);

} // namespace Movimentos
