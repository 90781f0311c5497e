// "Exportação/Importação dados": the company's documents and current-account movements written
// to an XML file ("Exportar") or read back from one ("Importar") through ExportacaoDados, with
// a progress bar and the outcome. Modal.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class FrmExportarBD : public QDialog {
    Q_OBJECT
public:
    explicit FrmExportarBD(QSqlDatabase db, QWidget* pai = nullptr);

    // Asks for the file and runs the export or the import, then shows the outcome.
    void Exportar();
    void Importar();

    // The file chosen for saving (guardar) or opening; empty when the user gives up. By default
    // the Save or Open dialog in the program's folder.
    std::function<QString(bool guardar)> escolheFicheiro;

    QLabel* lblMsg = nullptr;
    QProgressBar* Barra = nullptr;
    QPushButton* cmdExportar = nullptr;
    QPushButton* cmdImportar = nullptr;
    QPushButton* cmdSair = nullptr;

private:
    QString ficheiroDoDialogo(bool guardar);
    void progresso(qint64 feito, qint64 total);
    void ocupado(bool sim);

    QSqlDatabase m_db;
};
