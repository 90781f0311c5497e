// "Contas correntes": the current-account movements of one type of third party over a period,
// each split into a debit and a credit column, with a filter row, sorting by a header click,
// grouping by a column dragged to the area above the list, and a printout. "Novo" and "Abrir"
// open the entry window (frmCcoMov2), during which this window is disabled; "Eliminar"
// deletes the current movement. An MDI child, one instance.
#pragma once

#include "data/contascorrentes/MovimentosManuais.h"
#include "windows/GrelhasJanela.h"
#include "windows/Interfaces.h"

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolBar;
class frmCcoMov2;

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmCcoMov : public QWidget, public Janelas::ComandosRegisto {
    Q_OBJECT
public:
    explicit FrmCcoMov(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmCcoMov() override;

    // Takes the size the main window leaves for it.
    void ajustaAPrincipal(const QWidget* principal);

    // Reads the movements of the current type and period again.
    void Busca();

    void Novo() override;
    void Abrir() override;
    void Eliminar() override;
    void Gravar() override {}
    void Limpar() override {}
    void Imprime();

    // The current type of third party (its abbreviation), which the entry window and the
    // picker read each time they ask.
    QString tipoActual() const;
    QComboBox* cmbTipo() const { return cmbTip; }
    // The current-account document types (code, abbreviation), by code.
    const QList<ContasCorrentes::TipoContaCorrente>& tiposDocumento() const { return m_tipos; }

    Grelhas::Grelha* grelha() const { return TDBGrid1; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    frmCcoMov2* entrada() const;
    QComboBox* cmbTipoNome() const { return CmbTip2; }
    QDateEdit* data(int i) const { return TxtData[std::size_t(i)]; }

    // The column grouped by (-1: none).
    int colunaAgrupada() const { return m_agrupada; }
    void agrupaPor(int coluna);

    // How the printer of a print is set up; by default the print dialog asks.
    Janelas::PreparaImpressora preparaImpressora;

protected:
    // Its entry window closes first, asking about its unsaved work: kept, it keeps the list.
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carrega();
    frmCcoMov2* abreEntrada();
    void mostraAgrupamento();

    QSqlDatabase m_db;
    QList<ContasCorrentes::TipoContaCorrente> m_tipos;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    QPointer<frmCcoMov2> m_entrada;
    int m_agrupada = -1;
    QList<QMetaObject::Connection> m_ligacoesGrupos;   // what forgets the grouping's counts

    QToolBar* Abar = nullptr;
    QComboBox* CmbTip2 = nullptr;
    QComboBox* cmbTip = nullptr;
    std::array<QDateEdit*, 2> TxtData{};
    QLineEdit* TxtDeb = nullptr;
    QLineEdit* TxtCre = nullptr;
    QLabel* areaAgrupar = nullptr;
    Grelhas::Grelha* TDBGrid1 = nullptr;
};
