// FrmPLiq: "Pedidos Liquidação", the settlement-request letters. The user picks the type and
// a range of third parties, the period of the items, all items or only the overdue ones, and a
// letter layout of the layouts folder (the last one chosen is kept in "PedLiq.txt" beside the
// program); "&Ver" previews the letters, "I&mprimir" prints them at once on the layouts'
// printer, "Exportar" hands the preview to the export dialog and "&Editar" opens the layout in
// the layout editor. The letters themselves are Listagens::pedidosLiquidacao.
#pragma once

#include "windows/Chamadores.h"

#include <QSqlDatabase>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

namespace Janelas {
class JanelaRelatorio;
}
namespace Listagens {
struct FiltroPedidos;
}

class FrmPLiq : public QWidget, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    explicit FrmPLiq(QSqlDatabase db, QWidget* pai = nullptr);
    ~FrmPLiq() override;

    // The filters as the letters run with them.
    Listagens::FiltroPedidos filtro() const;
    // The layout selected (a bare file name), or empty.
    QString layout() const;
    Janelas::JanelaRelatorio* relatorio() const { return m_relatorio; }

    // "I&mprimir" prints on the printer this makes (tests print to a PDF file); by default the
    // printer named by the layouts' printer setting.
    using CriaImpressora = std::function<std::unique_ptr<QPrinter>()>;
    void defineCriaImpressora(CriaImpressora cria) { m_criaImpressora = std::move(cria); }

    void PrintX(int indice);
    void CmdEditar_Click();
    void CmbList_Click();

    std::array<QDateEdit*, 2> TxtData{};
    QComboBox* CmbTipo = nullptr;
    QComboBox* CmbList = nullptr;
    QComboBox* cmbLista = nullptr;
    QComboBox* CmbCamb = nullptr;
    std::array<QLabel*, 6> Label1{};   // 4 and 5: the range captions
    std::array<QLineEdit*, 2> TxtCod{};
    std::array<QComboBox*, 2> CmbNome{};
    std::array<QComboBox*, 2> CmbPais{};
    std::array<QComboBox*, 2> CmbZona{};
    std::array<QComboBox*, 2> CmbVend{};
    QListWidget* FileL = nullptr;
    QPushButton* CmdEditar = nullptr;
    std::array<QPushButton*, 2> cmdVer{};
    QPushButton* CmdFechar = nullptr;
    QPushButton* CmdEmail = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void completaNome(int i);

    QSqlDatabase m_db;
    Janelas::JanelaRelatorio* m_relatorio = nullptr;
    CriaImpressora m_criaImpressora;
};
