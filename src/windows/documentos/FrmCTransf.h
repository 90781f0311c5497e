// FrmCTransf, "Listagem de transformações": the filters of the listing of transformation links
// (order by number or date, the sources' dates, numbers and types) over the report viewer;
// "&Ver" runs the listing through the report window helper, "Exportar" opens the export
// dialog on the complete report. An MDI child; the record toolbar's "Limpar" puts the filters
// back.
#pragma once

#include "data/listagens/ListagemTransformacoes.h"
#include "windows/Interfaces.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace Janelas {
class JanelaRelatorio;
}

class FrmCTransf : public QWidget, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    explicit FrmCTransf(QSqlDatabase db, QWidget* pai = nullptr);

    // The filters as the controls hold them, read once when "&Ver" is pressed.
    Listagens::FiltroTransformacoes filtro() const;
    Janelas::JanelaRelatorio* relatorio() const { return m_relatorio; }

    // The record toolbar: only "Limpar" acts here.
    void Novo() override {}
    void Abrir() override {}
    void Eliminar() override {}
    void Gravar() override {}
    void Limpar() override;

private:
    QSqlDatabase m_db;
    Janelas::JanelaRelatorio* m_relatorio = nullptr;
    QComboBox* CmbListar = nullptr;
    QDateEdit* TxtData0 = nullptr;
    QDateEdit* TxtData1 = nullptr;
    QLineEdit* TxtCod0 = nullptr;
    QLineEdit* TxtCod1 = nullptr;
    QPushButton* CmdCod0 = nullptr;
    QPushButton* CmdCod1 = nullptr;
    QComboBox* CmbDoc0 = nullptr;
    QComboBox* CmbDoc1 = nullptr;
    QCheckBox* CImp = nullptr;
    QPushButton* CmdVer = nullptr;
    QPushButton* CmdEmail = nullptr;
    QPushButton* CmdSair = nullptr;
};
