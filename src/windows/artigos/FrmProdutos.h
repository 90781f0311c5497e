// "Produtos": the article list of a family (or of every family) chosen in the navigation panel,
// with the user's column set ("Personalizar" opens the column chooser), the grid's filter row
// and header sort, deactivated articles in red, and the tools that open the article record in
// a new window: "Novo", "Abrir" (also a double click), "Eliminar".
//
// The statement is the article list service's (data/artigos/ListaArtigos.h) over the checked
// column set (data/dialogos/ColunasLista.h), read a chunk at a time by the grid layer.
#pragma once

#include "data/artigos/ListaArtigos.h"
#include "platform/grelhas/DelegadoGrelha.h"
#include "windows/Interfaces.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <memory>

class FrmProdutosFicha;

namespace Barras {
class Barra;
}
namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmProdutos : public QMainWindow, public Janelas::ListaPorGrupo {
    Q_OBJECT
public:
    explicit FrmProdutos(Janelas::Principal* principal = nullptr, QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmProdutos() override;

    // The family filter: "0" every article, otherwise a family's code.
    void defineGrupo(const QString& grupo) override { sFam = grupo; }
    // (Re)builds the list from the stored column set and the family filter.
    void Carrega() override;

    // Operation 0 "Novo", 1 "Abrir", 2 "Eliminar" on the current row, in a new record window;
    // answers it (nullptr when no row is current for 1 and 2).
    FrmProdutosFicha* AbreFicha(int operacao);
    // The column chooser for the article list.
    void Personalizar();

    // The article code of the current row (empty when none).
    QString codigoSeleccionado() const;
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    int colunaDesactivado() const { return m_lista.primeiraOculta; }
    // The colours of a row: red text for a deactivated article, read from the row the model holds.
    Grelhas::CoresLinha coresLinha(int linha) const;

    QString sFam = QStringLiteral("0");

    enum : int { IdNovo = 1, IdAbrir, IdEliminar, IdPrint, IdExtracto, IdMarcar, IdPersonalizar };
    static const QString kJanelaExtracto;   // the article statement

    // Controls, named as objectName.
    Barras::Barra* Abar = nullptr;
    Grelhas::Grelha* Grid = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void constroi();
    void constroiBarra();
    void larguraMudou();

    Janelas::Principal* m_principal = nullptr;
    QSqlDatabase m_db;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    ListaArtigos::Lista m_lista;
    bool m_aCarregar = false;
    QList<QPointer<FrmProdutosFicha>> m_fichas;
};
