// "Pendentes": the open current-account documents of one third party with their open amounts,
// a running balance and the days overdue; a note per document and a general note on the third
// party; "&Mostra documento" previews the selected document. Notes typed and not stored ask
// before Esc or the frame's X drop them.
#pragma once

#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/documentos/PreVisualizacao.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Janelas {
class Alteracoes;
}

class FrmTerceirosPend : public QDialog {
    Q_OBJECT
public:
    // hoje: the day overdue days count to.
    FrmTerceirosPend(QSqlDatabase db, const QString& tipoZ, int codZ, const QDate& hoje, QWidget* pai = nullptr);
    ~FrmTerceirosPend() override;

    // Opens the pending items modally.
    static void mostra(QWidget* dono, QSqlDatabase db, const QString& tipoZ, int codZ);

    QString TipoZ;
    int CodZ = 0;

    // Fills the general note and the list; the first row's note goes into its box.
    void Carrega();
    // Stores the note box into the current document's note and empties the box.
    void SaveRow();
    void MostraDocumento();
    // "&Fechar": the document's note, then the general note when it was edited and the user
    // agrees; then the dialog closes.
    void Fechar();

    std::function<void(const Movimentos::PedidoPreVisualizacao&)> mostraPreVisualizacao;

    const QList<ContasCorrentes::LinhaPendente>& linhas() const { return m_linhas; }
    Grelhas::Grelha* grelha() const { return Grid; }
    bool podeGravar() const { return m_podeGravar; }

private:
    void linhaMudou(int anterior, int nova);
    void leNota(int linha);
    void mostraFalha(const Resultado& r);

    QSqlDatabase m_db;
    QDate m_hoje;
    Grelhas::Grelha* Grid = nullptr;
    QPlainTextEdit* TxtObs2 = nullptr;
    QPlainTextEdit* TxtObs1 = nullptr;
    QPushButton* RainButton1 = nullptr;
    QPushButton* CmdClose = nullptr;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    QList<ContasCorrentes::LinhaPendente> m_linhas;
    int m_linhaNota = -1;   // the row whose note is in TxtObs2
    bool bObsAlteradas = false;
    bool m_podeGravar = false;   // the user may change third parties: the notes are written
    bool m_preenchendo = false;
    Janelas::Alteracoes* m_alteracoes = nullptr;   // the notes typed and not yet stored
};
