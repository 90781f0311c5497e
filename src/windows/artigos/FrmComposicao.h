// "Composição produtos": the composition of one article, its components with quantity, unit
// cost and line value (quantity x cost, 2 decimals) and the total cost. "Actualizar" rewrites
// the article's rows, keyed by article and component, in one transaction: a row whose code was
// changed replaces the old component, an emptied code removes it, and a failed save keeps what
// was stored. Closing it with lines not written asks first. The rules are the article services'
// (data/artigos/Artigos.h).
#pragma once

#include "data/artigos/Artigos.h"

#include <QSqlDatabase>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace Grelhas {
class Grelha;
class ModeloMemoria;
}
namespace Janelas {
class Alteracoes;
}

class FrmComposicao : public QWidget {
    Q_OBJECT
public:
    // The window of the article of the code (its rows are read at once).
    explicit FrmComposicao(const QString& codigoArtigo, QSqlDatabase db = {}, QWidget* pai = nullptr);
    ~FrmComposicao() override;

    // Reads the article's rows again, with one blank row after them.
    void Carrega();
    // Writes the rows of the grid; false when nothing was written (the user has been told why).
    bool Actualizar_Click();

    // The rows of the grid with a component code, and the total shown.
    QList<Artigos::Componente> linhas() const;
    double total() const { return m_total; }
    QString codigoArtigo() const { return m_codigo; }
    Grelhas::ModeloMemoria* modelo() const { return m_modelo.get(); }

    // Controls, named as objectName.
    Grelhas::Grelha* Grelha = nullptr;
    QLineEdit* txtTotal = nullptr;
    QPushButton* Actualizar = nullptr;

private:
    void constroi();
    void linhaEditada(int linha);
    void CalculaTotal();

    QSqlDatabase m_db;
    QString m_codigo;
    std::unique_ptr<Grelhas::ModeloMemoria> m_modelo;
    double m_total = 0;
    bool m_aCarregar = false;
    Janelas::Alteracoes* m_alteracoes = nullptr;
};
