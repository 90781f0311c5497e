// "Manutenção": the document register. Five tabs of document types (sales, purchases,
// internal, accounting, receipts), the types of the tab that the user may see, a situation
// filter and a date range; the grid lists the stored documents of the chosen type with the
// user's column set (chosen in "Mostrar Campos"), a chunk at a time. "Novo", "Abrir" and
// "Eliminar" open the document in a new editor of the tab's kind (AbreDocumento); the context
// menu marks the selected document's situation and opens the column chooser.
//
// The list, the types, the date range and the mark tools are the register service's
// (data/documentos/Manutencao.h); the column set is the column-set service's
// (data/dialogos/ColunasLista.h).
#pragma once

#include "data/documentos/Manutencao.h"
#include "windows/Interfaces.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class FrmStkMov;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabBar;

namespace Barras {
class Barra;
}
namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmMan : public QMainWindow,
               public Janelas::ComandosRegisto,
               public Janelas::RegistoDocumentos,
               public Janelas::OrigemDocumentos {
    Q_OBJECT
public:
    // principal: the main window (nullptr: a free window). The window loads at once: date
    // range, user names, the types of the first tab and the list.
    explicit FrmMan(Janelas::Principal* principal = nullptr, QWidget* pai = nullptr);
    ~FrmMan() override;

    // Refills the type list for the selected tab and reloads the list.
    void CarregaDocs();
    // Reloads the list for the selected type, dates and situation with the stored column set.
    void Carrega() override;

    // The record commands: a new document of the selected type, the selected row's document
    // opened, or opened and cancelled. Gravar and Limpar do nothing here.
    void Novo() override;
    void Abrir() override;
    void Eliminar() override;
    void Gravar() override {}
    void Limpar() override {}

    // The navigation panel's interface.
    void mostraAba(int aba) override;
    void seleccionaTipo(int codigo) override;
    void activaImpressao(bool activa) override;
    void recarregaEmpresa() override;
    // The company whose documents the list shows (nothing: none open).
    std::optional<qint16> empresa() const { return m_iCodEmpresa; }

    // Operation 2 new, 3 open, 4 open and cancel: the editor of the tab, in a new instance, or
    // the editor that already holds that document brought forward. Answers the editor left
    // open (nullptr: none, for instance no type, no row, a tab whose editor the program does not
    // have, or a document cancelled).
    QWidget* AbreDocumento(int operacao);

    // The situation tools: 0 "Normal", 1 "Eliminado", 2 "Fechado", on the selected row.
    void marcaSituacao(int marca);
    // The column chooser for the register.
    void Personalizar();
    // "Print" and "Procura".
    void imprime();
    void procura();

    // The selected tab (1 to 5), type (nullptr: none) and row's key and number.
    int aba() const;
    std::optional<int> tipoSeleccionado() const;
    QVariant chaveSeleccionada() const;
    QString numeroSeleccionado() const;
    // The grid's model (nullptr before the first list).
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

    // The ids of the tools.
    enum : int { IdNovo = 1, IdAbrir, IdEliminar, IdPrint, IdProcura, IdPersonalizar, IdNormal, IdEliminado, IdFechado };
    static const QString kJanelaEmissao;    // the issuing window
    static const QString kJanelaProcura;    // the advanced search

    // Controls, named as objectName.
    Barras::Barra* Abar = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QComboBox* CmbDoc = nullptr;
    QComboBox* cmbSitua = nullptr;
    QDateEdit* TxtData0 = nullptr;   // "Da data:"
    QDateEdit* TxtData1 = nullptr;   // "À data:"
    QCheckBox* CKVal = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QLineEdit* txtDriver = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void constroiBarra();
    void Form_Load();
    void larguraMudou();
    void actualizaFerramentas();
    QWidget* editorAberto(const QVariant& chave) const;
    bool chaveDaLinha(int operacao, int tipo, const QVariant& chave, const QString& numero) const;
    QWidget* abreRecibo(int operacao, int tipo, const QVariant& chave, const QString& numero);
    QWidget* abreLiquidacao(int operacao, int tipo, const QVariant& chave, const QString& numero);

    Janelas::Principal* m_principal = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QHash<int, QString> m_utilizadores;
    QList<int> m_larguras;          // the twips of the user's columns as last set
    int m_primeiraOculta = 0;
    int m_colunaNumero = 0;
    QString m_campoOrdem;           // the field of the last header clicked
    Qt::SortOrder m_direccaoOrdem = Qt::AscendingOrder;
    bool m_impressao = true;        // the navigation panel's word on "Print"
    int m_aCarregar = 0;            // the window is filling its own controls
    QList<QPointer<FrmStkMov>> m_editores;
    std::optional<qint16> m_iCodEmpresa;   // the company of the listed documents
};
