// The rows of a saved query ("Listagem dados"), read from its view a chunk at a time, and the
// windows that narrow them: the filter grid ("Filtros", from and to values per column) and the
// value picker ("Localiza..."), which takes a value from the query's own rows.
#pragma once

#include "base/Resultado.h"
#include "data/consultas/ConsultasUtilizador.h"

#include <QDialog>
#include <QSqlDatabase>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ModBD {
class LigacaoMurada;
}

namespace Grelhas {
class Grelha;
class ModeloConsulta;
class ModeloMemoria;
}

class FrmConsultasListagem : public QDialog {
    Q_OBJECT
public:
    FrmConsultasListagem(QSqlDatabase db, QString perfil, QString vista, QList<Dialecto::ColunaTabela> colunas,
                         QWidget* pai = nullptr);
    ~FrmConsultasListagem() override;

    // Fills the grid with the view's rows within the bounds (one entry per column; none: every
    // row). A refusal or failure leaves the grid as it was.
    Resultado Listagem(const QList<ConsultasUtilizador::Limites>& limites = {});
    void Filtros();

    Grelhas::Grelha* Grid = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdFiltros = nullptr;
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }
    // The captions of the query's columns (the wizard's, from the field catalogue), by position.
    const QStringList& legendas() const { return m_legendas; }

private:
    QSqlDatabase m_db;
    QString m_perfil;
    QString m_vista;
    QList<Dialecto::ColunaTabela> m_colunas;
    QStringList m_legendas;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
};

class FrmConsultasFiltros : public QDialog {
    Q_OBJECT
public:
    FrmConsultasFiltros(QSqlDatabase db, QString perfil, QString vista, QList<Dialecto::ColunaTabela> colunas,
                        FrmConsultasListagem* listagem, QWidget* pai = nullptr);
    ~FrmConsultasFiltros() override;

    // The bounds typed, one entry per column.
    QList<ConsultasUtilizador::Limites> limites() const;
    // Opens the value picker for the cell (row, column 1 "De" or 2 "Até").
    void Procura(int linha, int coluna);
    void Ok();

    Grelhas::Grelha* GridFiltros = nullptr;
    Grelhas::ModeloMemoria* xaFiltros = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdSair = nullptr;

    // The picker being shown (for tests; nullptr when none).
    class FrmConsultasDados* picker() const { return m_picker; }

private:
    QSqlDatabase m_db;
    QString m_perfil;
    QString m_vista;
    QList<Dialecto::ColunaTabela> m_colunas;
    FrmConsultasListagem* m_listagem;
    FrmConsultasDados* m_picker = nullptr;
};

class FrmConsultasDados : public QDialog {
    Q_OBJECT
public:
    FrmConsultasDados(QSqlDatabase db, const QString& perfil, QString vista, QString campo, QWidget* pai = nullptr);
    ~FrmConsultasDados() override;

    // The chosen value as text (after "&Escolhe" accepted the window).
    QString valor() const { return m_valor; }
    void Escolhe();
    void AplicaFiltro();

    Grelhas::Grelha* TDBGrid1 = nullptr;
    QCheckBox* ckContem = nullptr;
    QPushButton* CmdEscolher = nullptr;
    QPushButton* cmdSair = nullptr;
    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

private:
    QString m_campo;
    int m_coluna = -1;
    QString m_valor;
    // The rows are read behind the wall (the model goes first).
    std::unique_ptr<ModBD::LigacaoMurada> m_ligacao;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
};
