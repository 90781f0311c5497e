#include "data/Validacao.h"

#include "data/Dialecto.h"
#include "data/Esquema.h"

namespace Validacao {

bool temControlo(const QString& texto)
{
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

Resultado tamanho(const QString& tabela, const QString& coluna, const QString& rotulo, const QString& texto)
{
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    const Esquema::Campo* c = t ? t->campo(coluna) : nullptr;
    if (!c || c->tipo != Dialecto::TipoCampo::Texto)
        return {};
    const int maximo = c->tamanho > 0 ? c->tamanho : 255;
    // Characters as the servers count them: code points.
    const qsizetype n = texto.toUcs4().size();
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
    if (temControlo(texto))
        return Resultado::falha(
            QString::fromUtf8("O campo \"%1\" não pode ter caracteres de controlo (quebras de linha, tabulações ou "
                              "outros caracteres invisíveis).")
                .arg(rotulo));
    return tamanho(tabela, coluna, rotulo, texto);
}

} // namespace Validacao
