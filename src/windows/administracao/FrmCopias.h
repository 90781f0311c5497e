// FrmCopias, "Cópias de segurança": backs the chosen company up into a zip archive in a folder
// the user picks, and restores such an archive over the company (administrator only). A single
// modeless top-level window, in two layouts: from the menu (backup, restore, "Fechar") and at
// the main window's close (a backup offer: "Sair" or "Detalhes >>", no restore). The work runs
// off the user-interface thread, with the progress list and a progress bar.
#pragma once

#include "base/Resultado.h"
#include "data/administracao/Copias.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeView;
class QFileSystemModel;

class FrmCopias : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the main window.
    struct Ganchos {
        std::function<void(bool)> activaSelectores;   // its company and date selectors
        std::function<bool()> fechaPrincipal;         // closes it; false when it stays open
        std::function<void()> mostraPrincipal;        // shows it again, loaded afresh
        std::function<bool()> principalAberta;
        std::function<void()> termina;                // ends the program
    };

    FrmCopias(QSqlDatabase principal, Ganchos ganchos, QWidget* pai = nullptr);
    ~FrmCopias() override;

    // The one instance, when it is open.
    static FrmCopias* instancia();

    // The backup offer of the main window's close: the small window with "Sair" and
    // "Detalhes >>", without "Restore".
    void modoSaida();
    bool emModoSaida() const;

    void Backup();
    void Restore();
    void Detalhes();
    void Sair();
    void Fechar();
    // The folder the archive goes to or is read from.
    void mudaPasta(const QString& pasta);
    QString pasta() const { return m_pasta; }
    bool emCurso() const { return m_emCurso; }
    // The outcome of the last backup or restore.
    const Resultado& ultimo() const { return m_ultimo; }

    QLabel* Image1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* CmdS = nullptr;
    QPushButton* CmdD = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CmbEmp = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QProgressBar* Progresso = nullptr;
    QPushButton* CmdB = nullptr;
    QPushButton* CmdR = nullptr;
    QPushButton* cmdSair = nullptr;
    QCheckBox* ckRpx = nullptr;
    QLabel* Label7 = nullptr;

signals:
    // A backup or restore ended (ultimo() tells how).
    void terminado();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void leFicheiros();
    void mostraLista(bool lista);
    void acrescentaLinha(const QString& texto);
    Copias::Acompanhamento comecaLista();
    void correServico(std::function<Resultado()> servico, std::function<void(const Resultado&)> fim);

    Ganchos m_ganchos;
    QFileSystemModel* m_modeloPastas = nullptr;
    QString m_pasta;
    bool m_emCurso = false;
    Resultado m_ultimo;
};
