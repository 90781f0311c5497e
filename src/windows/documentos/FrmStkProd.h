// "Lança produção": the production follow-up of a saved document whose type names a production
// type and whose articles have a composition. It shows, for each composite line, a heading row
// and one row per component (quantity scaled to the line, cost, VAT rate, colour and size), the
// production type and number (the linked ones once a production document exists), the date and
// the warehouse the components leave; "Lança produção" writes the exit document through
// Producao::geraDoc and closes. The rules are the service's (data/documentos/Producao.h).
#pragma once

#include "data/documentos/Producao.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmStkProd : public QDialog {
    Q_OBJECT
public:
    // The window for the source document of the key, proposing the production type; nothing is
    // read until Form_Load.
    FrmStkProd(QSqlDatabase db, const QVariant& chaveOrigem, int iDocProd, QWidget* pai = nullptr);
    ~FrmStkProd() override;

    // The editor's follow-up: the window loaded and shown modally over the editor.
    static void mostra(QSqlDatabase db, const QVariant& chaveOrigem, int iDocProd, QWidget* pai);

    // Reads the source document, its link, the lists and the rows. The mode is Erro (the user
    // told) when the source document does not exist.
    void Form_Load();

    // Writes the production document of the source document from the window's contents and
    // shows what refused or failed it.
    Producao::ResultadoProducao GeraDoc(const QVariant& sChave);

    // The launch button: refuses without a warehouse (the window stays open); otherwise
    // GeraDoc and the window closes, whatever it answered.
    void cmdOk_Click();

    // The article search of the grid (F9): the chosen code; nothing when none was chosen.
    // Unset: the general search dialog for articles.
    using ProcuraArtigo = std::function<std::optional<QString>()>;
    void defineProcuraArtigo(ProcuraArtigo procura) { m_procuraArtigo = std::move(procura); }
    void procuraArtigo();

    // The rows of the grid as the launch writes them (the blank row for additions left out).
    std::vector<Producao::Linha> linhas() const;

    Producao::Modo modo() const { return m_origem.modo; }
    const Producao::Origem& origem() const { return m_origem; }
    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }
    // The last launch's answer (nothing before one).
    const std::optional<Producao::ResultadoProducao>& resultado() const { return m_resultado; }

    // Members the editor sets before loading, and what loading finds.
    QVariant STKChave;
    int iDocProd = 0;
    QVariant STKChaveProd;
    int iArm = 0;
    int iTipoDocOrigem = 0;
    QString sNrDocOrigem;

    // Controls, named as objectName.
    QComboBox* CmbDoc = nullptr;
    QLineEdit* TxtNum = nullptr;
    QDateEdit* TxtData = nullptr;
    QLineEdit* TxtGuia = nullptr;
    QLineEdit* txtEnc = nullptr;
    QLineEdit* TxtCod = nullptr;
    QComboBox* txtNome = nullptr;
    QComboBox* CmbArm = nullptr;
    QLabel* labTipo = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QPushButton* cmdOk = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    void constroi();
    void CarregaOrigem(const QVariant& sChave);
    void CarregaComponentes();
    void propoeNumero();
    void celulaEditada(int linha, int coluna);

    QSqlDatabase m_db;
    Producao::Origem m_origem;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    ProcuraArtigo m_procuraArtigo;
    std::optional<Producao::ResultadoProducao> m_resultado;
    bool m_aCarregar = false;
};
