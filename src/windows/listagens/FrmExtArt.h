// "Extracto de artigos": the stock card of a range of articles (by code, name or family) over a
// period, for every warehouse or one, with or without the movements that do not touch stock,
// a page per article if asked, in a chosen currency.
#pragma once

#include "data/listagens/ExtractoArtigos.h"
#include "windows/Chamadores.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace Janelas {
class IntervalosArtigos;
}

class FrmExtArt : public Janelas::JanelaListagem, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    FrmExtArt(QSqlDatabase db, QSize principal = {}, const QDate& trabalho = {}, QWidget* pai = nullptr);

    Listagens::FiltroExtractoArtigos filtro() const;

    QComboBox* CmbListar = nullptr;
    QDateEdit* TxtData[2] = {};
    QComboBox* CmbArm = nullptr;
    QCheckBox* chkStk = nullptr;
    QCheckBox* CKQ = nullptr;
    QComboBox* CmbCamb = nullptr;
    QCheckBox* CImp = nullptr;
    Janelas::IntervalosArtigos* intervalos() const { return m_intervalos; }

private:
    QSqlDatabase m_db;
    Janelas::IntervalosArtigos* m_intervalos = nullptr;
};
