// FrmUtilTSql, "TSql": the administrator's SQL console. The text of the command box runs on the
// company's database ("Executa" or F5) on the console's own connection; a query's rows fill the
// read-only grid a chunk at a time, any other statement ends with "Comando executado com
// sucesso!", and a failure shows the database's number, source and message. "Abrir" loads the
// box from a text file. A modeless top-level window.
#pragma once

#include <QSize>
#include <QWidget>
#include <memory>

class QAction;
class QPlainTextEdit;
class QTableView;
class QToolBar;

namespace ConsolaSql {
class Consola;
}
namespace Grelhas {
class ModeloConsulta;
}

class FrmUtilTSql : public QWidget {
    Q_OBJECT
public:
    // tamanhoPrincipal: the main window's size, which sets the console's.
    FrmUtilTSql(int codEmpresa, QString perfil, QSize tamanhoPrincipal = {}, QWidget* pai = nullptr);
    ~FrmUtilTSql() override;

    // Runs the text of the command box.
    void ExecutaComando();
    // Asks for a text file and loads it into the command box.
    void AbreFicheiro();
    // Loads the file's lines into the command box, in order; false (and the box as it was) when
    // it cannot be read.
    bool carregaFicheiro(const QString& ficheiro);

    QToolBar* Abar = nullptr;
    QAction* accaoExecuta = nullptr;
    QAction* accaoAbrir = nullptr;
    QPlainTextEdit* txtCmd = nullptr;
    QTableView* Grid1 = nullptr;

    Grelhas::ModeloConsulta* modelo() const { return m_modelo.get(); }

private:
    QString m_perfil;
    std::unique_ptr<Grelhas::ModeloConsulta> m_modelo;
    std::unique_ptr<ConsolaSql::Consola> m_consola;
};
