// What one window asks of another. The main window and the navigation panel reach the
// windows they open only through these small abstract classes, found on the window by
// dynamic_cast: a window that does not derive from one simply does not take part, and a
// misspelt operation is a compile error instead of a call that silently goes nowhere.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace Janelas {

// The record commands of the main window's record band (Novo, Altera, Eliminar, Guardar and
// Limpar), sent to the active child window. A window that has no use for one of them leaves
// its body empty.
class ComandosRegisto {
public:
    virtual ~ComandosRegisto();
    virtual void Novo() = 0;
    virtual void Abrir() = 0;
    virtual void Eliminar() = 0;
    virtual void Gravar() = 0;
    virtual void Limpar() = 0;
};

// The document register as the navigation panel drives it.
class RegistoDocumentos {
public:
    virtual ~RegistoDocumentos();
    // Brings a tab to the front: 1 sales, 2 purchases, 3 internal documents, 4 accounting
    // documents, 5 receipts and payments.
    virtual void mostraAba(int aba) = 0;
    // Selects a document type (DOC_COD) in the register's type list; a type the list does not
    // hold leaves the selection as it is.
    virtual void seleccionaTipo(int codigo) = 0;
    // Enables the print command (the selected type has a layout) or disables it.
    virtual void activaImpressao(bool activa) = 0;
    // Fills the register again for the company open now (none: emptied), after a company
    // opening: nothing it lists or opens is of the company it showed before.
    virtual void recarregaEmpresa() {}
};

// A list shown by group: the list of third parties by type of third party (its abbreviation,
// or the name of a group with no types under it), the list of articles by family (its code,
// "0" for all families).
class ListaPorGrupo {
public:
    virtual ~ListaPorGrupo();
    // The group the next load shows.
    virtual void defineGrupo(const QString& grupo) = 0;
    // Loads the list for the group.
    virtual void Carrega() = 0;
};

// A list that tells how many rows it shows, after each load and each filter: the navigation
// panel shows the count beside the node of the group listed.
class ContagemLista {
public:
    virtual ~ContagemLista();
    virtual void defineAvisoContagem(std::function<void(qint64 linhas)> aviso) = 0;
};

// The main window as the windows it opens see it.
class Principal {
public:
    virtual ~Principal();
    // Whether the navigation panel (the band "Navegador") is shown.
    virtual bool navegadorVisivel() const = 0;
    // Takes a window in as a child of the main window, inside its work area.
    virtual void acolhe(QWidget* janela) = 0;
    // Whether the program has the window of a name (as the command table names it).
    virtual bool temJanela(const QString& nome) const
    {
        (void)nome;
        return false;
    }
    // Opens that window as its command does (the single instance brought forward, or a new
    // one) and answers it; nullptr when the program does not have it or it opened modal.
    virtual QWidget* abreJanela(const QString& nome)
    {
        (void)nome;
        return nullptr;
    }
    // Shows the record band (and locks the company and date selectors) while the active child
    // has a caption; hides it and frees them otherwise.
    virtual void actualizaComandos() {}
};

// The record band for a record window inside the main window: the main window's band follows
// it when the window is activated and when it closes (the window empties its caption first, so
// that it no longer counts). seguirBandaComandos, called once (from the window's constructor),
// updates the band each time the window's frame becomes the active child; actualizaComandos
// updates it at once. Outside the main window both do nothing.
void seguirBandaComandos(QWidget* janela);
void actualizaComandos(QWidget* janela);

// The issuing window as the document register uses it: previews one stored document.
class EmissaoDocumentos {
public:
    virtual ~EmissaoDocumentos();
    // The type as the register lists it (its text and code), the document's number as first
    // and last number, and whether numbers are ordered as numbers; then the preview.
    virtual void preVisualiza(const QString& textoTipo, int tipoDoc, const QString& numero, bool ordemNumerica) = 0;
};

// A window that opens documents in editors of their own (the document register): the editor
// reloads its list and enables it when the editor closes.
class OrigemDocumentos {
public:
    virtual ~OrigemDocumentos();
    virtual void Carrega() = 0;
};

// The article movements of one third party, run at once: the "Mercadorias" tool of the third
// party record and list. The window keeps its other filters (its defaults when it was just
// opened), takes the third party's type and code as the range, and groups by third party.
class MovimentosTerceiro {
public:
    virtual ~MovimentosTerceiro();
    virtual void movimentosDe(const QString& tipo, qint64 codigo) = 0;
};

// The name of the article movements window, and its opening through the main window for one
// third party. False when the program does not have it.
inline constexpr const char* kJanelaMovimentosArtigos = "FrmDCliArt";
bool abreMovimentosTerceiro(Principal* principal, const QString& tipo, qint64 codigo);

} // namespace Janelas
