// FrmStkAva, "Avançadas": the user-defined header fields of the document being edited, one
// labelled input per "x" column of the header table: a number box, a date picker or a text
// box by the column's kind. The dialog loads the values of the document's header (or the values
// the editor already collected for its next save), and "&Fechar" collects the inputs' values
// for the editor; closing it any other way collects nothing. The editor keeps the values with
// its own document, so that each editor saves its own.
#pragma once

#include "data/documentos/CamposUtilizador.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariant>
#include <optional>

class QPushButton;
class QScrollArea;
class QWidget;

class FrmStkAva : public QDialog {
    Q_OBJECT
public:
    explicit FrmStkAva(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmStkAva() override;

    // The key of the document's header (Null for a document not yet stored: nothing is read).
    QVariant sChaveCab;
    // Values already collected for the document and not yet saved: shown in place of the
    // stored ones.
    Movimentos::ValoresUtilizador valoresPendentes;

    // The dialog's load: lays the fields out (Busca) and loads their values (Carrega). False,
    // with the failure told to the user, when the fields or the values cannot be read.
    bool Form_Load();
    // Lays out one input per user-defined column.
    Resultado Busca();
    // Loads the values: the pending ones, else the stored ones, else the starting values.
    Resultado Carrega();
    // Collects the inputs' values.
    void Salvar();

    // The fields laid out, in order.
    const QList<Movimentos::CampoUtilizador>& campos() const { return m_campos; }
    // The input of field i (nullptr for a field of another kind).
    QWidget* entrada(int i) const;
    // Whether "&Fechar" collected the values, and what it collected.
    bool recolhido() const { return m_recolhido; }
    const Movimentos::ValoresUtilizador& valores() const { return m_valores; }
    // Whether the values collected differ from those the dialog loaded.
    bool alterado() const { return m_recolhido && m_valores != m_carregados; }

    // Controls, named as objectName (the inputs "TxtNumero_j", "TxtData_j", "TxtTexto_j" and
    // the captions "LblDesc_k", from 1, in the order laid out).
    QScrollArea* PicBox = nullptr;
    QPushButton* cmdSair = nullptr;

private:
    void cmdSair_Click();
    Movimentos::ValoresUtilizador leEntradas() const;
    void escreveEntrada(int i, const QVariant& valor);

    QSqlDatabase m_db;
    QWidget* m_conteudo = nullptr;
    QList<Movimentos::CampoUtilizador> m_campos;
    QList<QWidget*> m_entradas;
    Movimentos::ValoresUtilizador m_carregados;
    Movimentos::ValoresUtilizador m_valores;
    bool m_recolhido = false;
};
