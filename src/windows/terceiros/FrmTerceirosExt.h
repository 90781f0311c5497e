// "Extractos": the current-account statement of one third party between two dates, with the
// opening balance before the first day and a running balance; "&Mostra documento" (or a
// double click) previews the document of a line.
#pragma once

#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/documentos/PreVisualizacao.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QDateEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}

class FrmTerceirosExt : public QDialog {
    Q_OBJECT
public:
    // The dates start at 1 January of the working date's year and at the working date.
    FrmTerceirosExt(QSqlDatabase db, const QString& tipoZ, int codZ, const QDate& dataTrabalho,
                    QWidget* pai = nullptr);
    ~FrmTerceirosExt() override;

    // Opens the statement modally.
    static void mostra(QWidget* dono, QSqlDatabase db, const QString& tipoZ, int codZ);

    QString TipoZ;
    int CodZ = 0;

    // Fills the grid for the third party and the two dates; a failure is shown.
    void Carrega();
    // Previews the document of the current row (nothing on the opening row).
    void MostraDocumento();

    // Shows a document's preview; by default the preview window, modally.
    std::function<void(const Movimentos::PedidoPreVisualizacao&)> mostraPreVisualizacao;

    const QList<ContasCorrentes::LinhaExtracto>& linhas() const { return m_linhas; }
    Grelhas::Grelha* grelha() const { return Grid; }

private:
    QSqlDatabase m_db;
    QDateEdit* TxtData0 = nullptr;
    QDateEdit* TxtData1 = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    QPushButton* RainButton1 = nullptr;
    QPushButton* CmdClose = nullptr;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    QList<ContasCorrentes::LinhaExtracto> m_linhas;
    bool m_carregando = false;
};

// Sets the working context's five preview inputs from a document of the current account and
// shows its preview through mostra (the openers' common step).
void mostraDocumentoCco(const QString& tipoTer, int codTer, const QDate& data, int tipoDoc, const QString& numero,
                        const std::function<void(const Movimentos::PedidoPreVisualizacao&)>& mostra);
