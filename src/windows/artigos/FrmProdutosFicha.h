// FrmProdutosFicha ("Produtos"): the record of one article, its barcode and composition, its
// stock position and valuation, the serial numbers documents recorded for it, its picture and
// its prices with and without VAT. Every opening makes a new instance.
//
// The window is thin: loading, saving and deleting are Artigos services (one transaction per
// save or delete), the stock tab shows what PosicaoStock computes, and the serial query is a
// grid model over the statement Artigos::consultaSeries builds.
#pragma once

#include "data/artigos/Artigos.h"
#include "windows/Chamadores.h"
#include "windows/Interfaces.h"

#include <QHash>
#include <QSqlDatabase>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace Janelas {
class Alteracoes;
}
namespace Barras {
class Barra;
}
namespace Grelhas {
class Grelha;
class ModeloMemoria;
class ModeloConsulta;
}

class FrmProdutosFicha : public QMainWindow, public Janelas::ComandosRegisto, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // principal: the main window (it takes the record in while its navigation panel is hidden).
    explicit FrmProdutosFicha(Janelas::Principal* principal = nullptr, QSqlDatabase db = {});
    ~FrmProdutosFicha() override;

    // ---- The record's operations ------------------------------------------------------------
    // Loads the article of the code box (upper-cased): the article, its barcode, composition and
    // stock position. A code without a row leaves an empty record with that code.
    void Existe();
    // Fills the lookup lists, keeping each selection by code.
    void Carrega();
    void Novo() override;
    void Abrir() override;
    void Eliminar() override;
    void Gravar() override;
    void Limpar() override;
    // Recomputes the stock tab for the chosen warehouse.
    void LoadMatrix();
    // The serial-number query and its print.
    void consultaSeries();
    void imprimeSeries();
    // Takes a chosen picture file in (copied into the pictures folder when it lies elsewhere).
    bool escolheImagem(const QString& ficheiro);
    void removeImagem();

    // ---- State, for the article list and the tests ---------------------------------------------
    // The code the shown data belongs to; nothing when no article can be saved from the record
    // (a row read only in part).
    std::optional<QString> codigoCarregado() const { return m_codigoCarregado; }
    bool dadosSuficientes() const { return m_dadosSuficientes; }
    QString imagem() const { return m_imagem; }
    Grelhas::ModeloMemoria* composicao() const { return m_composicao; }
    // The composition rows as the grid holds them.
    QList<Artigos::Componente> linhasComposicao() const;

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void constroi();
    QWidget* paginaPrincipal();
    QWidget* paginaOutros();
    QWidget* paginaValores();
    QWidget* paginaSeries();
    QWidget* paginaComposicao();
    void constroiBarra();
    void ferramenta(int id, const QString& nome);
    void mostraFicha(const Artigos::Ficha& f);
    void mostraImagem();
    void mostraComposicao(const QList<Artigos::Componente>& linhas);
    void calculaTotalComposicao();
    void componenteEditado(int linha, int coluna);
    void procuraComponente();
    void procuraArtigo();
    void precoMudou(int i, bool comIva);
    void actualizaTitulo();
    void actualizaValorFixo();
    double taxaIvaActual() const;
    // Shows a value read from the record in its box, and remembers it as read.
    void mostraValor(QLineEdit* caixa, double valor, int casas);
    // The value of a box: the value read when the box still shows it as it was shown (the box
    // rounds it), what the box holds otherwise.
    double valorDe(const QLineEdit* caixa) const;

    QSqlDatabase m_db;
    Janelas::Principal* m_principal = nullptr;
    std::optional<QString> m_codigoCarregado;
    QString m_imagem;
    QHash<const QLineEdit*, std::pair<QString, double>> m_valoresLidos;
    QString m_tipoFornecedor;
    bool m_emCalculo = false;
    bool m_dadosSuficientes = false;
    bool m_recarregar = false;
    bool m_carregando = false;
    Janelas::Alteracoes* m_alteracoes = nullptr;
    double m_existencia = 0;

public:
    // Controls, named as the record's controls are named.
    Barras::Barra* Abar = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    QLineEdit* TxtCodigo = nullptr;
    QToolButton* picProcuraArt = nullptr;
    QLineEdit* TxtDescricao = nullptr;
    QLineEdit* TxtAbrev = nullptr;
    QComboBox* CmbFamilia = nullptr;
    QComboBox* CmbTipoA = nullptr;
    QComboBox* txtIva = nullptr;
    QComboBox* CmbIsis = nullptr;
    QComboBox* CmbIva = nullptr;
    std::array<QLineEdit*, 3> txtPreco{};
    std::array<QLineEdit*, 3> txtPrecoCIva{};
    QLineEdit* TxtDesc1 = nullptr;
    QLineEdit* TxtDesc2 = nullptr;
    QCheckBox* ckAltera = nullptr;
    QCheckBox* CKDes = nullptr;
    QCheckBox* ckConf = nullptr;
    QDateEdit* TxtDtConf = nullptr;
    QLabel* Image2 = nullptr;

    QComboBox* CmbUnidade = nullptr;
    QLineEdit* TxtBarras = nullptr;
    QLineEdit* TxtEquiv = nullptr;
    QLineEdit* TxtCodArt = nullptr;
    QLineEdit* TxtLocal = nullptr;
    QComboBox* CmbFor = nullptr;
    QLineEdit* TxtComissao = nullptr;
    QLineEdit* TxtStockMin = nullptr;
    QLineEdit* TxtStockRes = nullptr;
    QLineEdit* txtVidragem = nullptr;
    QLineEdit* txtUniEmbala = nullptr;
    QLineEdit* txtLarg = nullptr;
    QLineEdit* txtCompr = nullptr;

    QComboBox* cmbArm = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    Grelhas::Grelha* Grid2 = nullptr;
    Grelhas::Grelha* Grid3 = nullptr;
    QLineEdit* txtEXIST = nullptr;
    QLineEdit* txtPMC = nullptr;
    QLineEdit* txtUPC = nullptr;
    QLineEdit* txtPCF = nullptr;
    QLineEdit* txtExPMC = nullptr;
    QLineEdit* txtExUPC = nullptr;
    QLineEdit* txtExPCF = nullptr;

    QLineEdit* TxtArt = nullptr;
    QComboBox* CmbTipo = nullptr;
    QLineEdit* TxtTer = nullptr;
    QToolButton* TxtLocTer = nullptr;
    QLineEdit* TxtNSerie = nullptr;
    QToolButton* imgRefresh = nullptr;
    QToolButton* imgPrint = nullptr;
    Grelhas::Grelha* GridNS = nullptr;

    Grelhas::Grelha* GridC = nullptr;
    QToolButton* cmdProcuraComp = nullptr;
    QLineEdit* txtTotalC = nullptr;

private:
    Grelhas::ModeloMemoria* m_composicao = nullptr;
    Grelhas::ModeloMemoria* m_valores = nullptr;
    Grelhas::ModeloMemoria* m_custos = nullptr;
    Grelhas::ModeloMemoria* m_series = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modeloSeries;
};
