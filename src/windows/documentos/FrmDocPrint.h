// "Impressão de documentos": the modal dialog through which a range of stored documents of one
// type is printed through the type's layout or sent by e-mail as PDF files. Its openers (the
// document editor and the receipt window after a save, the "/printdoc" command line) fill the
// type entry and the range; the user chooses the printer, the number of copies and the numeric
// order of the range, and the request goes to Movimentos::EmiteDocumentos.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmDocPrint : public QDialog {
    Q_OBJECT
public:
    // What an opener puts in: the type entry (its text and DOC_COD), the layout when the opener
    // names one of its own (nothing: the type's), and the first and last numbers as typed.
    struct Pedido {
        int iTipoDoc = 0;
        QString sTextoTipo;
        std::optional<QString> sLayout;
        QString sPrimeiro;
        QString sUltimo;
    };

    // Builds the dialog in its initial state: the printer list with the registry's printer
    // preselected, the numeric-order box from the registry. opcoes: what the printing run gets
    // besides the working context's values (tests: the printer maker).
    explicit FrmDocPrint(QSqlDatabase empresa, QWidget* pai = nullptr, const Movimentos::OpcoesEmissao& opcoes = {});

    // The opener's protocol: the one type entry, selected (which loads its layout and copies),
    // the opener's layout, and the range.
    void preenche(const Pedido& pedido);

    // Fills a new dialog with the request and shows it modal; returns once it has closed.
    static void mostra(QSqlDatabase empresa, QWidget* pai, const Pedido& pedido, const Movimentos::OpcoesEmissao& opcoes = {});

    // The printer chosen for "&Imprime": the selected entry's text, empty when none (or the
    // empty entry) is selected.
    QString impressoraEscolhida() const;
    // The number of copies asked for, held to the five copy names (1 to 5).
    qint16 copias() const;

    void cmdPrint_Click();
    void cmdEMail_Click();
    void cmdCancel_Click();

    QComboBox* cmbPrinter = nullptr;
    QComboBox* CmbTipDoc = nullptr;
    QLabel* labDriver = nullptr;
    QLineEdit* TxtPDoc = nullptr;
    QLineEdit* TxtUDoc = nullptr;
    QCheckBox* CKVal = nullptr;
    QSpinBox* TxtNVias = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdEMail = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void carregaImpressoras();
    // The layout name and the copies of the selected type entry; a type that does not exist
    // leaves both as they are.
    void CarregaTipoDoc();
    // Hands the request to the printing run with the printer given, then closes.
    void emite(const QString& impressora);

    QSqlDatabase m_empresa;
    Movimentos::OpcoesEmissao m_opcoes;
};
