// Zip archives (libzip): writing an archive of chosen files, listing one, and unpacking one
// into a folder. Every failure comes back as a description; nothing is thrown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Arquivo {

// Progress of a long operation, from 0 to 1. Returning false asks to cancel it.
using Progresso = std::function<bool(double fraccao)>;

struct Resultado {
    bool ok = false;
    bool cancelado = false;   // the progress callback asked to stop
    QString erro;             // what failed, for the user; empty when ok
    QStringList ficheiros;    // names written into the archive or unpacked from it, in order

    explicit operator bool() const { return ok; }
};

// One file to put into an archive: where it is on disk and the name it takes inside.
struct Ficheiro {
    QString origem;
    QString nome;   // relative name with "/" separators; empty: the file's own name
};

struct Entrada {
    QString nome;       // as stored, with "/" separators
    qint64 tamanho = 0; // uncompressed size
    bool pasta = false; // a folder entry (name ending in "/")
};

// Writes the archive (created, or replaced when the writing succeeds), deflating each file.
// A missing or unreadable file, a cancel or a write failure leaves no archive behind and any
// archive that was there untouched.
Resultado escreve(const QString& caminho, const QList<Ficheiro>& ficheiros, const Progresso& progresso = {});

// The entries of an archive; false with the reason when it cannot be read.
Resultado lista(const QString& caminho, QList<Entrada>* entradas);

// Whether an entry name stays inside the folder it is unpacked into: relative, no "..",
// no drive letter. Backslashes count as separators.
bool nomeSeguro(const QString& nome);

// Bounds of what an archive may unpack; a negative bound is no bound.
struct Limites {
    qint64 maxBytes = -1;     // the bytes of all its files, unpacked
    qint64 maxEntradas = -1;  // its entries, folders included
};

// Unpacks every entry into the folder (made when missing), overwriting files that exist.
// Every entry name is checked before anything is written: one that would land outside the
// folder refuses the whole archive, and so does an archive beyond the bounds by what its
// entries declare; the bytes actually unpacked are counted too, and unpacking stops at the
// bound. Each file is written whole or not at all.
Resultado extrai(const QString& caminho, const QString& destino, const Progresso& progresso = {},
                 const Limites& limites = {});

// Unpacks the one entry of that name (with "/" separators) into the file given, whole or not
// at all, no more than maxBytes of it (a negative bound is no bound). False, with the reason, when
// the archive has no such entry, when it is larger, or when it cannot be read.
Resultado extraiEntrada(const QString& caminho, const QString& nome, const QString& ficheiro, qint64 maxBytes = -1);

// Installs an archive over a folder that exists, all or nothing: every entry is unpacked into
// a staging folder beside it and checked (a file where a folder stands, a folder where a file
// stands), then the whole swap is written to a journal beside the folder
// (".<folder>-actualizacao") and each file is swapped in by renaming, the file it replaces kept
// aside. Any failure, or a cancel from the progress, renames everything back and removes what
// was added: the folder is exactly as it was. A swap cut off midway (the process killed) is
// completed by retomaInstalacao. A file that replaces another keeps that one's permissions; a
// new one takes the permissions stored in the archive, when there are any. A folder with an
// unfinished swap of its own is completed first.
Resultado instala(const QString& caminho, const QString& destino, const Limites& limites,
                  const Progresso& progresso = {});

// Completes the swap that a journal beside the folder shows cut off, or, when a step cannot be
// made, undoes it, so that the folder holds either the whole update or none of it; then
// removes the working folders and the journal. Ok with nothing done when there is no journal;
// ficheiros: the files of a completed swap. A failure says what was left and where.
Resultado retomaInstalacao(const QString& destino);

} // namespace Arquivo
