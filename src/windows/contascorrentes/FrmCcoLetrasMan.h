// FrmCcoLetrasMan: "Letras Manutenção", one bill of exchange of one third party: its type
// (Letra, Devolução, Reforma), number, date, due date, party, value and observations, the
// party's pending documents ("Documentos pendentes") and the documents the bill settles
// ("Documentos a abater"), each with the amount it settles. The main window's record band saves
// (Gravar) and deletes (Eliminar) it; "&Imprimir" prints a stored bill through the layout and
// copies chosen in the bills list, which opened the window and is refreshed after a save or a
// deletion.
//
// The window is thin: the number proposal, the pending documents, the save, the deletion and the
// print are services of data/contascorrentes (Letras, ImpressaoLetra).
#pragma once

#include "data/letras/Letras.h"
#include "windows/Chamadores.h"
#include "windows/Interfaces.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <memory>

class FrmCcoLetras;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QToolButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

namespace Janelas {
class Alteracoes;
}

class FrmCcoLetrasMan : public QWidget, public Janelas::ComandosRegisto, public Janelas::CamposPesquisa {
    Q_OBJECT
public:
    // lista: the bills list whose kind, layout and copies the window reads and which it refreshes.
    explicit FrmCcoLetrasMan(QSqlDatabase db, FrmCcoLetras* lista = nullptr, QWidget* pai = nullptr);
    ~FrmCcoLetrasMan() override;

    // Loads the stored bill whose own row has the key (as stored) and locks its key fields.
    void Carrega(const QVariant& chave);

    // The record band.
    void Novo() override;
    void Abrir() override {}
    void Eliminar() override;
    void Gravar() override;
    void Limpar() override { Novo(); }

    // "&Imprimir".
    void Imprime();
    // The printer of a copy (tests hand a PDF printer); unset: the document printer.
    using CriaImpressora = std::function<ResultadoDe<std::unique_ptr<QPrinter>>(const QString& impressora)>;
    void defineCriaImpressora(CriaImpressora cria) { m_criaImpressora = std::move(cria); }

    // The party's name and pending documents for the code shown (Enter in the code, the lookup).
    void CarregaPendentes();
    // Moves the pending document of a row of the pending list into the bill.
    void escolhePendente(int linha);
    // Changes the amount a row of the bill settles, as typing in the grid does.
    void defineRecebido(int linha, double valor);
    // The lookup "..." (caller code 33).
    void CmdCod_Click();

    QString kind() const;
    bool carregada() const { return m_carregada; }
    const QList<Letras::LinhaLetra>& linhas() const { return m_linhas; }
    const QList<Letras::PendenteLetra>& pendentes() const { return m_pendentes; }
    QVariant chave() const { return m_chave; }

    // Controls, named as objectName.
    QComboBox* CmbDoc = nullptr;
    QLineEdit* TxtNum = nullptr;
    QDateEdit* TxtData = nullptr;
    QDateEdit* TxtDataV = nullptr;
    QComboBox* CmbTip = nullptr;
    QLineEdit* TxtCod = nullptr;
    QToolButton* CmdCod = nullptr;
    QLineEdit* TxtNome = nullptr;
    QLineEdit* TxtValor = nullptr;
    QLineEdit* TxtObs = nullptr;
    QLabel* TxtKey = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    Grelhas::Grelha* GridP = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdSair = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Janelas::Alteracoes* m_alteracoes = nullptr;
    void PropoeNumero();
    void LimpaDocumento();
    void CalculaTotal();
    void mostraLinhas();
    void mostraPendentes();
    Letras::Letra letra() const;
    Letras::ContextoLetra contexto() const;
    bool temLayout() const;
    void fechaEActualiza();

    QSqlDatabase m_db;
    QPointer<FrmCcoLetras> m_lista;
    Grelhas::ModeloMemoria* m_modelo = nullptr;
    Grelhas::ModeloMemoria* m_modeloP = nullptr;
    QList<Letras::LinhaLetra> m_linhas;
    QList<Letras::PendenteLetra> m_pendentes;
    QVariant m_chave;
    bool m_carregado = false;      // the type list is filled
    bool m_carregada = false;      // a stored bill was loaded
    bool m_aCarregar = false;      // the window fills its controls
    CriaImpressora m_criaImpressora;
};
