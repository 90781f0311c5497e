// FrmTransf, "Transformação": the user chooses the origin type and the destination type (one
// that numbers its documents), the ranges of dates and numbers of the sources, the date the new
// documents take, "Coloca nº guia", "Usa dados da ficha", "Ignora marca transformados" and a
// line of text to add; the window lists the candidates with a check box and the number each new
// document would get (reloaded at every change of a choice), and "&Transforma" runs the
// transformation (Transformacao) over the ticked rows with a progress bar, filling the
// "Resultado" tab row by row and showing at its end the sources that failed and why. Either
// list prints. Modal; one run per opening.
#pragma once

#include "data/documentos/Transformacao.h"

#include <QDialog>
#include <QPixmap>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmTransf : public QDialog {
    Q_OBJECT
public:
    explicit FrmTransf(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmTransf() override;

    // Prints the lists on this printer instead of the system's default one (not owned).
    void defineImpressora(QPrinter* impressora) { m_impressora = impressora; }

    // The choices as the controls hold them.
    Transformacao::Escolhas escolhas() const;

    // The columns of the candidate list (after its check box).
    enum Coluna : int { ColMarca = 0, ColChave, ColData, ColNumero, ColNovo, ColTipo, ColCodigo, ColNome, ColValor };

    void CarregaDocumentos();
    void TransformaMarcados();
    void cmdExe_Click();
    void imgPrint_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CarregaListas();
    void marcaTodos(bool marca);
    Transformacao::Contexto contexto() const;

    QSqlDatabase m_db;
    QPixmap m_fundo;
    QPrinter* m_impressora = nullptr;
    bool m_carregando = false;
    Grelhas::ModeloMemoria* m_candidatos = nullptr;
    Grelhas::ModeloMemoria* m_resultado = nullptr;

    QTabWidget* TabStrip1 = nullptr;
    QWidget* Frame1_1 = nullptr;
    QWidget* Frame1_2 = nullptr;
    QComboBox* CmbDocOrig = nullptr;
    QComboBox* CmbDocFin = nullptr;
    QDateEdit* DaData = nullptr;
    QDateEdit* AData = nullptr;
    QLineEdit* TxtDoNum = nullptr;
    QLineEdit* TxtAoNum = nullptr;
    QComboBox* CmbTData = nullptr;
    QCheckBox* ChkGuia = nullptr;
    QCheckBox* CKTer = nullptr;
    QCheckBox* ckIgnoraTrf = nullptr;
    QCheckBox* ckMarca = nullptr;
    QLineEdit* txtLinhaExtra = nullptr;
    Grelhas::Grelha* ListView1 = nullptr;
    Grelhas::Grelha* ListView2 = nullptr;
    QPushButton* cmdExe = nullptr;
    QPushButton* cmdSair = nullptr;
    QProgressBar* PBar = nullptr;
    QToolButton* imgPrint = nullptr;
};
