// FrmIntegrar, "Integração linhas": the line picker of the document editor. The user browses
// the document types in a tree, lists the documents of one type (by default only the open ones
// of the editor's third party), checks documents, unchecks the lines that are not wanted and
// presses "&Inserir Linhas": the picker reads the lines again and hands back the rows to append
// (with a reference row before each source document's lines when asked) and, when the user
// agrees, the source documents to mark closed. It writes nothing: the editor's save marks them,
// inside its own transaction, so a document never saved marks nothing.
//
// The document list is a grid-layer model over the picker's statement (Integracao::documentos),
// read in chunks; the line list is the small set of lines of the checked documents.
#pragma once

#include "data/documentos/IntegracaoLinhas.h"
#include "data/documentos/LinhasMovimento.h"

#include <QDialog>
#include <QSqlDatabase>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
class ModeloMemoria;
}

class FrmIntegrar : public QDialog {
    Q_OBJECT
public:
    explicit FrmIntegrar(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmIntegrar() override;

    // Opens the picker modally for a third party: the rows to append and the documents to mark,
    // nothing when the user left without inserting.
    static std::optional<Movimentos::EscolhaLinhas> escolhe(QSqlDatabase db, const QString& tipoTer, qint32 codTer,
                                                            QWidget* pai = nullptr);

    // What the editor hands in before showing the picker.
    QString tipo;      // the third party's type abbreviation
    qint32 cod = 0;    // the third party's code
    // 1: nothing to hand back; 0: Grid2 holds what "&Inserir Linhas" built.
    qint16 flag = 1;
    Movimentos::EscolhaLinhas Grid2;

    // The window's opening: the tree of types, empty lists. False, with the failure told, when
    // the types cannot be read.
    bool Form_Load();

    // The lines of the line list, in order, with their check.
    QList<Integracao::LinhaListada> linhasListadas() const;
    // The document list's model (nullptr before a type is clicked).
    Grelhas::ModeloConsulta* modeloDocumentos() const;
    Grelhas::ModeloMemoria* modeloLinhas() const { return m_linhas; }
    Grelhas::ModeloConsulta* modeloDetalhe() const;
    // Checks or unchecks a document row of the list, as a click on its box does.
    bool marcaDocumento(int linha, bool marcada);
    // Clicks a tree node by its key ("Raiz", "Vendas", "DOC=001"...).
    QTreeWidgetItem* no(const QString& chave) const;

    // Columns of the line list.
    enum ColunaLinhaListada : int { LinMarca = 0, LinCliente, LinCodigo, LinDescricao, LinPreco, LinQuantidade,
                                    LinDesconto, LinChave, LinNumero, kColunasLinhaListada };

    // Controls, named as objectName.
    QTreeWidget* Tree = nullptr;
    QCheckBox* CK1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CK2 = nullptr;
    QLabel* Label2 = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    Grelhas::Grelha* ListView1 = nullptr;
    Grelhas::Grelha* ListView3 = nullptr;
    QWidget* Pic3 = nullptr;
    QCheckBox* CK3 = nullptr;
    QCheckBox* CKEncFor = nullptr;
    QCheckBox* CK4 = nullptr;
    QCheckBox* CKArtCod = nullptr;
    Grelhas::Grelha* ListView2 = nullptr;
    QPushButton* cmdInserir = nullptr;
    QPushButton* cmdSair = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class ModeloDocumentos;

    void Tree_NodeClick(QTreeWidgetItem* item);
    void documentoMarcado(int linha, bool marcada);
    void ListView1_ItemClick(int linha);
    void cmdInserir_Click();
    void cmdSair_Click();
    void ActualizaInserir();
    void mostraFalha(const QString& mensagem);

    QSqlDatabase m_db;
    std::unique_ptr<ModeloDocumentos> m_documentos;
    std::unique_ptr<Grelhas::ModeloConsulta> m_detalhe;
    Grelhas::ModeloMemoria* m_linhas = nullptr;
};
