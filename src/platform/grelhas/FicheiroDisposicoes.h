// A file of named grid arrangements ("localiza.dat" beside the program): one arrangement per
// name, as Grelha::textoDisposicao writes it. The file is UTF-8 text: a first line
// "Ovintra disposicoes 1", then one line per arrangement, its name, "=" and its text. Names
// are [A-Za-z0-9_.-], up to 64 characters. Writing replaces the arrangement of one name and
// keeps the others; the file is replaced whole, so a failed write leaves the previous file.
#pragma once

#include <QString>
#include <optional>

namespace Grelhas {

class Grelha;

class FicheiroDisposicoes {
public:
    explicit FicheiroDisposicoes(QString caminho);

    const QString& caminho() const { return m_caminho; }

    // The arrangement kept under a name; nothing when the file is missing or unreadable, is not
    // of this format, or holds no arrangement of that name.
    std::optional<QString> le(const QString& nome) const;
    // Keeps an arrangement under a name (an empty text removes it). False, with the reason, for
    // a name refused or a file that cannot be written.
    bool grava(const QString& nome, const QString& texto, QString* erro = nullptr) const;

    // A grid's arrangement from the file, and into it (nothing done for a grid without model).
    bool carrega(Grelha& grelha, const QString& nome) const;
    bool guarda(const Grelha& grelha, const QString& nome, QString* erro = nullptr) const;

    static bool nomeValido(const QString& nome);
    // How many columns an arrangement's text names.
    static int colunas(const QString& texto);

private:
    QString m_caminho;
};

} // namespace Grelhas
