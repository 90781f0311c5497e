// A letter template as the merge sees it: its visible text, where placeholders are looked for
// and replaced, over the file's own bytes, which are written back untouched around what is
// replaced. A plain-text template is its characters; an RTF template is its visible characters
// among control words and groups, so that a placeholder is found even when a control word
// (a change of font, a revision mark) splits it, and what is put in its place is escaped as RTF.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace Cartas {

enum class Formato { Texto, Rtf };

class ModeloCarta {
public:
    ModeloCarta() = default;

    // A text template. Every line end (CR LF, LF or CR) becomes one line break, written back as
    // CR LF. utf8 says how bytes() encodes the text (otherwise Windows-1252).
    static ModeloCarta deTexto(const QString& texto, bool utf8 = false);
    // A text file's bytes: UTF-8 when they are valid UTF-8 (a byte-order mark dropped), else
    // Windows-1252.
    static ModeloCarta deBytesTexto(const QByteArray& bytes);
    // An RTF file's bytes. \par and \line are the line breaks of the visible text; the text of
    // destinations (font and colour tables, style sheet, document information, pictures,
    // headers and footers, fields' instructions, "\*" groups) is not visible.
    static ModeloCarta deRtf(const QByteArray& bytes);

    Formato formato() const { return m_formato; }
    // The visible text, with '\n' for each line break.
    const QString& visivel() const;
    // The template written back with the replacements made.
    QByteArray bytes() const;

    // The visible position of the first occurrence of marca at or after desde; -1 when none.
    int procura(const QString& marca, int desde = 0, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool contem(const QString& marca, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return procura(marca, 0, cs) >= 0;
    }
    // Replaces the visible characters [inicio, inicio + comprimento) by texto; the markup among
    // them stays where it was.
    void substitui(int inicio, int comprimento, const QString& texto);
    // The first occurrence (from the start); false when there is none.
    bool substituiPrimeiro(const QString& marca, const QString& texto);
    // Every occurrence; how many there were.
    int substituiTodos(const QString& marca, const QString& texto);

    // The template cut after each line break: each line keeps its break (the last may have
    // none) and the markup that precedes its next visible character.
    QList<ModeloCarta> linhas() const;
    // A template of the same kind and encoding without any text.
    ModeloCarta vazio() const;
    // Appends another piece of the same template (a line of linhas()).
    void junta(const ModeloCarta& outro);

    // How a text is written into an RTF template (backslash, braces, line breaks and every
    // character beyond ASCII escaped).
    static QString escapaRtf(const QString& texto);

private:
    struct Peca {
        QString bruto;   // the file's text for it (an RTF file's bytes one to one as Latin-1)
        QChar visivel;   // the character it shows; null for markup
    };
    void acrescentaVisivel(const QString& texto, std::vector<Peca>& destino) const;
    void invalida() { m_sujo = true; }
    void actualiza() const;

    Formato m_formato = Formato::Texto;
    bool m_utf8 = false;
    std::vector<Peca> m_pecas;
    mutable QString m_visivel;
    mutable std::vector<int> m_indice;   // visible position → piece
    mutable bool m_sujo = true;
};

} // namespace Cartas
