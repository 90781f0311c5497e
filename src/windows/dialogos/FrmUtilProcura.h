// "Procura": the advanced search over the rows of document headers, document lines and
// current-account movements. The user picks the table ("Procuro..."), a field of it ("em
// que..."), a condition ("seja ...") and a value; the window shows the statement those choices
// make, runs it on "E&xecutar" or F5 and lists every column of the rows found. From a header
// or line row, "Mostra documento" hands the document's type and number to the document
// preview. The statement is composed and run by the data layer from the choices (the field
// from the table's catalogue, the value bound); the text shown is for reading only.
#pragma once

#include "data/dialogos/ProcuraAvancada.h"

#include <QPixmap>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmUtilProcura : public QWidget {
    Q_OBJECT
public:
    explicit FrmUtilProcura(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmUtilProcura() override;

    // Composes the statement shown from the choices.
    void MontaComando();
    // Runs the search; a failure is shown in the "Erro " box.
    void Executa();
    // Hands the document of the current result row to the preview: the working context's
    // lPreviewTipoDoc (its type plus 1000) and sPreviewNumDoc (its number), then
    // mostraPreVisualizacao. Does nothing without a current row, for the movements, or when the
    // rows shown are not of the table chosen.
    void MostraDocumento();

    // Shows the document preview of the working context's preview values (the opener sets it;
    // without it "Mostra documento" only sets those values).
    std::function<void()> mostraPreVisualizacao;

    // The current choices as a search.
    ProcuraAvancada::Pedido pedido() const;
    const QList<ProcuraAvancada::Campo>& catalogo() const { return m_catalogo; }
    Grelhas::Grelha* grelha() const { return m_grid; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    ProcuraAvancada::Tabela tabela() const;
    void escolheTabela();
    void escolheCampo();
    const ProcuraAvancada::Campo* campoEscolhido() const;

    QSqlDatabase m_db;
    QList<ProcuraAvancada::Campo> m_catalogo;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    bool m_colocada = false;

    QComboBox* m_cmbProcura = nullptr;
    QComboBox* m_cmbCampo = nullptr;
    QComboBox* m_cmbConde = nullptr;
    QDoubleSpinBox* m_txtWNumero = nullptr;
    QDateEdit* m_txtWData1 = nullptr;
    QLineEdit* m_txtWtexto = nullptr;
    QPushButton* m_cmdExe = nullptr;
    QPushButton* m_cmdAbrir = nullptr;
    QPlainTextEdit* m_txtCmd = nullptr;
    Grelhas::Grelha* m_grid = nullptr;
    QPixmap m_fundo;
};
