// The window catalogue: every window that the main window's commands and the navigation
// panel's nodes open, registered once by its name (the window's objectName) with the function
// that builds it. The command table and the panel's action table only name windows; a command
// or node is enabled exactly when the catalogue has its window.
//
// The program's catalogue is built once, in Catalogo.cpp, and never changes afterwards. A test
// fills a catalogue of its own with stand-in windows and gives it to the main window.
#pragma once

#include "windows/Interfaces.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

class FrmMain;
class QWidget;

class Catalogo {
public:
    // Builds the window; the main window it opens from (nullptr for a navigation panel
    // outside one). The caller owns what it answers.
    using Construtor = std::function<QWidget*(FrmMain* principal)>;

    // One registered window: its builder and what its class is, read from the class when it
    // was registered, so that a check can tell whether it takes what its openers send it.
    struct Janela {
        Construtor cria;
        bool dialogo = false;            // a QDialog (a command may open it modal)
        bool comandosRegisto = false;    // Janelas::ComandosRegisto
        bool registoDocumentos = false;  // Janelas::RegistoDocumentos
        bool listaPorGrupo = false;      // Janelas::ListaPorGrupo
        // It works on the open company's data: with no company open it does not open, and the
        // user is told why (kSemEmpresa).
        bool daEmpresa = false;
    };

    // What the user is told when a window of a company's data is asked for with none open.
    static const QString kSemEmpresa;

    // An empty catalogue.
    Catalogo() = default;

    // The backup window (single, top-level) as the backup offer of the main window's close:
    // shown, or switched, to its exit layout.
    static void ofereceCopia(FrmMain* principal);

    // The program's catalogue: the windows that exist in the program.
    static const Catalogo& programa();

    // The windows that the command table or the panel's action table name and that the
    // program does not have yet. Bringing a window in means registering it in programa() and
    // taking its name off this list; a test keeps both in step with the tables.
    static const QStringList& porConstruir();

    // Registers a window under its name: cria is any callable that takes the main window and
    // answers a pointer to the window's own class. False, with nothing changed, when the name
    // is empty or already registered.
    template <class F>
    bool regista(const QString& nome, F cria)
    {
        using J = std::remove_pointer_t<std::invoke_result_t<F&, FrmMain*>>;
        static_assert(std::is_base_of_v<QWidget, J>, "a catalogue builder answers a pointer to a widget");
        Janela j;
        j.cria = [f = std::move(cria)](FrmMain* principal) mutable -> QWidget* { return f(principal); };
        j.dialogo = std::is_base_of_v<QDialog, J>;
        j.comandosRegisto = std::is_base_of_v<Janelas::ComandosRegisto, J>;
        j.registoDocumentos = std::is_base_of_v<Janelas::RegistoDocumentos, J>;
        j.listaPorGrupo = std::is_base_of_v<Janelas::ListaPorGrupo, J>;
        return adiciona(nome, std::move(j));
    }

    // Marks a registered window as one of the open company's data or not; false when the name
    // is not registered.
    bool defineDaEmpresa(const QString& nome, bool daEmpresa);

    bool tem(const QString& nome) const { return m_janelas.contains(nome); }
    // The registered window of a name (nullptr when there is none).
    const Janela* janela(const QString& nome) const;
    // The registered names, sorted.
    QStringList nomes() const;

    // A new instance of the named window, its objectName set to the name; nullptr when the
    // name is not registered, its builder made nothing, or it is a window of the company's data
    // and no company is open (the user told so; nothing is built).
    QWidget* cria(const QString& nome, FrmMain* principal) const;

private:
    bool adiciona(const QString& nome, Janela j);

    QHash<QString, Janela> m_janelas;
};
