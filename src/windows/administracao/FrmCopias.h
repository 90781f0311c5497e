// FrmCopias, "Cópias de segurança": backs the chosen company up into a zip archive in a folder
// the user picks, and restores such an archive over the company (administrator only). A single
// modeless top-level window, in two layouts: from the menu (backup, restore, "Fechar") and at
// the main window's close (a backup offer: "Sair" or "Detalhes >>", no restore). The work runs
// off the user-interface thread under a modal progress, with the progress list and a progress
// bar (a restore's with "Cancelar", honoured until the company is being replaced); while it runs
// neither this window nor the main window closes, and the program does not end. A restore closes the company's windows and the main window first and shows the main
// window again, with its company, when it ends, whatever its outcome.
#pragma once

#include "base/Resultado.h"
#include "data/administracao/Copias.h"

#include <QSqlDatabase>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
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
        // Closes it for a restore: the company's windows first (asking about their unsaved
        // work), then the company; this window stays. False when the user keeps a window open.
        std::function<bool()> fechaPrincipal;
        std::function<void()> mostraPrincipal;        // shows it again, loaded afresh, with its company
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
    // The folder the archive goes to or is read from: the one current in the folder tree.
    void mudaPasta(const QString& pasta);
    QString pasta() const { return m_pasta; }
    // A backup or a restore runs: the window, and the program, stay until it ends.
    bool emCurso() const { return m_emCurso; }
    // The modal progress of the backup or restore that runs (nullptr when none runs).
    QDialog* progressoModal() const { return m_modal; }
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
    // cancelar, when given, gets a "Cancelar" on the progress that sets it.
    void correServico(std::function<Resultado()> servico, std::function<void(const Resultado&)> fim,
                      std::shared_ptr<std::atomic<bool>> cancelar = {});
    void activaBotoes(bool activos);
    void pastaDaArvore(const QModelIndex& i);
    void mostraPastaNaArvore();

    Ganchos m_ganchos;
    QFileSystemModel* m_modeloPastas = nullptr;
    QString m_pasta;
    bool m_emCurso = false;
    bool m_reabre = false;   // the main window is being shown again after a restore
    QDialog* m_modal = nullptr;
    QLabel* m_modalTexto = nullptr;
    QProgressBar* m_modalBarra = nullptr;
    Resultado m_ultimo;
};
