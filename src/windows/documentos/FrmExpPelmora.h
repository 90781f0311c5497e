// "Exportação gestão documental": exports by hand to the company's document-management folder.
// The selected tab chooses what "E&xporta" does: "Tipo docs" writes the document types of the
// code range, "Terceiros" the third parties of a type and code range, "Documentos" prints every
// document of a type and number range once (the type's layout, the default printer), which hands
// copy 1 of each to the export while the company uses it. Modal. The exports themselves are
// GestaoDocumental's: printing and the third parties' record reach them without this window.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QWidget;

class FrmExpPelmora : public QDialog {
    Q_OBJECT
public:
    explicit FrmExpPelmora(QSqlDatabase db, QWidget* pai = nullptr, const Movimentos::OpcoesEmissao& opcoes = {});

    // Runs the export of the selected tab; a failure or a field that is not a whole number is
    // shown. False when nothing (or not everything) was done.
    bool Exporta();

    QLabel* Label1 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QWidget* folha = nullptr;
    QLineEdit* txtTipo = nullptr;
    QLineEdit* txtCodigo1 = nullptr;
    QLineEdit* txtCodigo2 = nullptr;
    QPushButton* cmdExporta = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    QSqlDatabase m_db;
    Movimentos::OpcoesEmissao m_opcoes;
};
