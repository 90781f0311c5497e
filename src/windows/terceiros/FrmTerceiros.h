// "Terceiros": the list of the third parties of one type, opened from the navigation panel's
// type nodes. The user's column set (checked against the tables), a filter row, header sort,
// widths kept in the column set, rows coloured by "Bloq" and "Cor"; the row tools open the
// record (new, open, delete), the statement, the pending items and an e-mail; "Personalizar"
// chooses the columns. The navigation node shows the count of the rows listed.
#pragma once

#include "data/terceiros/ListaTerceiros.h"
#include "platform/grelhas/Grelha.h"
#include "windows/Interfaces.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <functional>
#include <memory>

namespace Barras {
class Barra;
}

namespace Grelhas {
class Grelha;
class ModeloConsulta;
}

class FrmTerceiros : public QMainWindow, public Janelas::ListaPorGrupo, public Janelas::ContagemLista {
    Q_OBJECT
public:
    FrmTerceiros(QSqlDatabase db, Janelas::Principal* principal = nullptr, QWidget* pai = nullptr);
    ~FrmTerceiros() override;

    QString sTipo;

    // ListaPorGrupo
    void defineGrupo(const QString& grupo) override { sTipo = grupo; }
    // Loads the list of sTipo with the user's column set; a failure is shown and the grid
    // keeps what it showed.
    void Carrega() override;
    // ContagemLista
    void defineAvisoContagem(std::function<void(qint64)> aviso) override { m_avisoContagem = std::move(aviso); }

    // 0 new, 1 open, 2 delete: a new record window for the current row's type (and code).
    void AbreFicha(int operacao);
    void Mercadorias();
    void Extractos();
    void Dividas();
    void EMail();
    void Personalizar();

    // The current row's type and code; nothing without a row.
    std::optional<std::pair<QString, int>> terceiroActual() const;

    // What the tools open; by default the statement and the pending items, modally.
    std::function<void(const QString& tipo, int codigo)> abreExtracto;
    std::function<void(const QString& tipo, int codigo)> abrePendentes;

    Grelhas::Grelha* grelha() const { return Grid; }
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    Barras::Barra* barra() const { return Abar; }
    qint64 contagem() const { return m_contagem; }

private:
    void constroiBarra();
    void larguraMudou();
    void filtrosMudaram();
    void actualizaContagem();
    Grelhas::CoresLinha coresLinha(int linha) const;

    QSqlDatabase m_db;
    Janelas::Principal* m_principal = nullptr;
    Barras::Barra* Abar = nullptr;
    Grelhas::Grelha* Grid = nullptr;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    std::function<void(qint64)> m_avisoContagem;
    int m_primeiraOculta = 0;
    int m_colunaBloq = -1;
    int m_colunaCor = -1;
    qint64 m_contagem = 0;
    Grelhas::Filtros m_filtrosContados;   // the filters of the last count
    bool m_aCarregar = false;
};
