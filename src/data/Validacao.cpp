/*
 * Checks texts against the limit of their column before they are stored, and names for control
 * characters as well. The checks of a row and of a name both end in the same size check, which
 * looks the column up in the data model and then measures bytes for a long text or characters for
 * an ordinary one. An empty Resultado means the text passed, and no state is kept between calls.
 */
#include "data/Validacao.h"

#include "data/Dialecto.h"
#include "data/Esquema.h"

namespace Validacao {

bool temControlo(const QString& texto)
{
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        // Tab (0x09) and line feed (0x0A) are caught, while "é" (0xE9) passes. Looking at single
        // UTF-16 units is enough, because the surrogates of larger characters start at 0xD800.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

Resultado tamanho(const QString& tabela, const QString& coluna, const QString& rotulo, const QString& texto)
{
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    const Esquema::Campo* c = t ? t->campo(coluna) : nullptr;
    if (c && c->tipo == Dialecto::TipoCampo::Memo) {
        // Most notes are far shorter than the limit even at four bytes a character.
        if (texto.size() * 3 <= kMaximoTextoLongo)
            return {};
        // Reached only above 21845 units (21845 * 3 = 65535). Three bytes per unit is the true
        // ceiling: a four-byte character takes two units. Only then is the text converted to get
        // its exact length.
        const qsizetype bytes = texto.toUtf8().size();
        if (bytes <= kMaximoTextoLongo)
            return {};
        const QString nome = rotulo.isEmpty() ? QStringLiteral("\"%1...\"").arg(texto.left(30).simplified())
                                              : QStringLiteral("\"%1\"").arg(rotulo);
        return Resultado::falha(QString::fromUtf8("O texto do campo %1 é demasiado longo: tem %2 caracteres, e o campo "
                                                  "pode guardar no máximo %3 bytes (cada letra acentuada ou símbolo "
                                                  "ocupa mais do que um).")
                                    .arg(nome)
                                    .arg(texto.toUcs4().size())
                                    .arg(kMaximoTextoLongo));
    }
    // Numbers, dates and unknown columns have no text limit here, so they pass.
    if (!c || c->tipo != Dialecto::TipoCampo::Texto)
        return {};
    const int maximo = c->tamanho > 0 ? c->tamanho : 255;
    // Never more code points than UTF-16 units: most texts need no count.
    if (texto.size() <= maximo)
        return {};
    // Characters as the servers count them: code points.
    const qsizetype n = texto.toUcs4().size();
    // With a limit of 255, 200 letters and 30 emoji make 260 units but only 230 code points, so
    // the text passes here.
    if (n <= maximo)
        return {};
    if (!rotulo.isEmpty())
        return Resultado::falha(QString::fromUtf8("O campo \"%1\" tem %2 caracteres, mais do que os %3 que pode ter.")
                                    .arg(rotulo)
                                    .arg(n)
                                    .arg(maximo));
    // Without the field's name, the start of the text tells which one it is.
    return Resultado::falha(QString::fromUtf8("O texto \"%1...\" tem %2 caracteres, mais do que os %3 que o campo pode ter.")
                                .arg(texto.left(30).simplified())
                                .arg(n)
                                .arg(maximo));
}

Resultado nome(const QString& tabela, const QString& coluna, const QString& rotulo, const QString& texto)
{
    // Comes before the size check, so a name that breaks both rules is refused for its control
    // characters.
    if (temControlo(texto))
        return Resultado::falha(
            QString::fromUtf8("O campo \"%1\" não pode ter caracteres de controlo (quebras de linha, tabulações ou "
                              "outros caracteres invisíveis).")
                .arg(rotulo));
    return tamanho(tabela, coluna, rotulo, texto);
}

Resultado linha(const QString& tabela, const QStringList& colunas, const QVariantList& valores,
                const QHash<QString, QString>& rotulos)
{
    const qsizetype n = qMin(colunas.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QVariant& v = valores.at(i);
        // This test also makes the cast below valid: constData points at a QString only when the
        // variant holds exactly that type.
        if (v.typeId() != QMetaType::QString)
            continue;
        // An empty text fits any column; the label is only looked up for a message.
        const QString& texto = *static_cast<const QString*>(v.constData());
        if (texto.isEmpty())
            continue;
        // The first call goes without a label, which spares the hash lookup for texts that fit.
        // The same text then fails again with its label, and a column missing from rotulos gives
        // an empty label, so the message quotes the text instead.
        if (Resultado r = tamanho(tabela, colunas.at(i), QString(), texto); !r)
            return tamanho(tabela, colunas.at(i), rotulos.value(colunas.at(i)), texto);
    }
    return {};
}

} // namespace Validacao
