/*
 * Holds one context, built on first use; a reset assigns defaults into it, so references from
 * ctx() stay valid.
 */
#include "base/ModMain.h"

namespace ModMain {

namespace {
Contexto& instancia()
{
    static Contexto contexto;
    return contexto;
}
} // namespace

Contexto& ctx()
{
    return instancia();
}

void reiniciaContexto()
{
    instancia() = Contexto{};
}

QString tipoBD()
{
    return ctx().sConnect.toUpper();
}

} // namespace ModMain
