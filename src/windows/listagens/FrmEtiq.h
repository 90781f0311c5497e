// "Etiquetas": address labels of the third parties of one type within a range, on sheets of
// labels whose geometry the user sets. A sample sheet shows one label at the margins, the
// edges of its neighbours at the gaps and a sample text in the chosen font. "&Imprimir" prints
// straight to a printer after the printer dialog; "&Fechar" keeps the font, its size and the
// geometry in the settings file and closes. A top-level window of its own.
#pragma once

#include "data/listagens/Etiquetas.h"
#include "windows/Chamadores.h"

#include <QSqlDatabase>
#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSpinBox;

class FrmEtiq : public QWidget, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // The settings file: empty for the user's own (Listagens::caminhoConfigEtiquetas).
    explicit FrmEtiq(QSqlDatabase db, const QString& ficheiroConfig = {}, QWidget* pai = nullptr);

    // The filter of the report from the controls as they stand.
    Listagens::FiltroEtiquetas filtro() const;
    // The geometry and font the settings file keeps.
    Listagens::ConfigEtiquetas config() const;
    // Prints on a printer already chosen; a failure is shown to the user.
    bool imprimeEm(QPrinter& impressora);

    // The sample sheet's steps: the label's size, the margins, the gaps, the neighbours' edges.
    void FormaE();
    void FormaM();
    void FormaTZ();
    void FormaZ();

    void CmdOK_Click();
    void CmdCancel_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void CmbList_Click();
    void CmbFonte_Click();
    void aplicaConfig(const Listagens::ConfigEtiquetas& c);
    void posiciona(QWidget* w, const QRectF& twips);
    void redesenhaTexto();

    QSqlDatabase m_db;
    QString m_ficheiro;
    QSizeF m_etiqueta;                  // twips
    std::array<QRectF, 6> m_demo;       // twips of the window
    QString m_familiaTexto;
    double m_tamanhoTexto = 8.25;

    QComboBox* CmbList;
    QComboBox* CmbTipo;
    std::array<QLabel*, 2> Label4;
    std::array<QSpinBox*, 2> TxtCod;
    std::array<QLineEdit*, 2> TxtNome;
    std::array<QPushButton*, 2> CmdNome;
    std::array<QComboBox*, 2> CmbPais, CmbVend, CmbZona;
    QSpinBox* TxtCop;
    QComboBox* CmbFonte;
    QSpinBox* CmbTam;
    std::array<QSpinBox*, 2> TxtMar, TxtEti, TxtTra;
    QSpinBox* TxtPag;
    QPlainTextEdit* TxtTeste;
    QFrame* Amostra;
    QLabel* LTex;
    std::array<QLabel*, 6> LDemo;
    QLabel* LCOnta;
    QPushButton* CmdOK;
    QPushButton* CmdCancel;
};
