// "Gráficos": the monthly sales or purchase totals of the working year and the two years before
// it, for the whole business or one third party, article, salesman, zone or family at a time,
// drawn as a three-dimensional chart (bars, surface or points) that the mouse turns, moves,
// scales and zooms. The range "De:" to "A:" bounds the entries the selection steps through; the
// chart always shows the one selected. Every change of range or selection redraws once; a
// change of "Tipo análise" counts from the next redraw.
//
// The chart needs OpenGL: where there is none the window shows a notice in its place and keeps
// working otherwise.
#pragma once

#include "data/graficos/MatrizGrafico.h"
#include "windows/graficos/RegrasGrafico.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;

class FrmGraf : public QWidget {
    Q_OBJECT
public:
    // trabalho: the working date (invalid: the working context's).
    explicit FrmGraf(QSqlDatabase db, const QDate& trabalho = {}, QWidget* pai = nullptr);
    ~FrmGraf() override;

    // Fills the range lists of a dimension (0 "Geral" .. 5 "Famílias") and selects the whole
    // range; "Terceiros" shows the popup of the types of third party first.
    void Carrega(int indice);
    // Computes the selected entry's totals and draws them; a failure is shown and the chart
    // keeps its last drawing.
    void FazMatrix();
    // A type of third party chosen in the popup (its position in the types' table).
    void escolheTipo(int id);
    // Performs a chart action (RegrasGrafico.h) at a point of the chart.
    void accao(int codigo, QPoint ponto = {});
    // Prints the header and the chart on one page; false when nothing could be drawn.
    bool imprime(QPrinter& impressora);

    bool graficoDisponivel() const;
    // The chart as drawn, at the size given (empty without OpenGL).
    QImage imagemGrafico(const QSize& tamanho) const;
    // The whole window with the chart drawn in its place.
    QImage imagemJanela() const;
    // The labels of the value axis of the chart shown, as last drawn.
    QStringList rotulosValor() const;
    const Graficos::MatrizGrafico& matriz() const { return m_matriz; }
    int redesenhos() const { return m_redesenhos; }
    int dimensao() const { return m_analise; }
    const std::array<Graficos::EntradaMapa, 4>& mapa() const { return m_mapa; }
    Graficos::AngulosVista vista() const;
    void defineVista(Graficos::AngulosVista v);
    QString cabecalho() const;
    // The kind of chart shown: 1 bars, 0 surface, 2 points.
    int tipoActual() const { return m_tipo; }

    QPushButton* CmdMenu[10] = {};   // 0..5 dimensions, 8 "Imprimir", 9 "Sair" (6, 7: null)
    QToolButton* Seta[2] = {};       // the previous and next arrows
    QComboBox* CmbLim[2] = {};
    QComboBox* CmbSel = nullptr;
    QComboBox* cmbTan = nullptr;
    QComboBox* CmbTipo = nullptr;
    QPushButton* CmdGraf = nullptr;
    QRadioButton* Opt[4] = {};       // "Mover", "Dimensionar", "Zoom", "Rodar"
    QRadioButton* OptRot[6] = {};    // "None", "Eixo X", "Eixo Y", "Eixo Z", "Vista", "Eixo Fixo"
    QMenu* menuTipos = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objecto, QEvent* evento) override;

private:
    struct Grafico;

    void CmbLim_Click();
    void CmbSel_Click();
    void CmbTipo_Click();
    void Opt_Click(int indice);
    void OptionSpin_Click();
    void seta(int passo);
    void enche(const QList<Graficos::EntradaGrafico>& entradas);
    Graficos::Rotacao rotacao() const;

    QSqlDatabase m_db;
    QDate m_trabalho;
    int m_analise = 0;
    QStringList m_abrvTipos;                  // the types of third party by popup entry
    int m_tipoTer = -1;
    QString m_nomeTipoTer;
    QList<Graficos::EntradaGrafico> m_entradas;   // the range lists' entries, in their order
    Graficos::MatrizGrafico m_matriz;
    int m_redesenhos = 0;
    int m_tipo = 1;
    std::array<Graficos::EntradaMapa, 4> m_mapa{};
    QWidget* m_area = nullptr;        // the chart's place: its header and the chart
    QLabel* m_titulo = nullptr;
    QGroupBox* m_rotacao = nullptr;
    QWidget* m_menu = nullptr;
    QLabel* m_rotulos[4] = {};        // "De:", "A:", "Tipo análise:", "Tipo Gráfico:"
    std::unique_ptr<Grafico> m_grafico;
    bool m_maximizada = false;
};
