// The builders every service uses for the messages it gives back, its refusals and its failures,
// for Resultado and for the result types that extend it with fields of their own
// (ResultadoRecibo, ResultadoAnulacao, ...): one way to make each, so that a refusal carries its
// text, title and icon alike in every area.
#pragma once

#include "base/Resultado.h"

#include <QString>
#include <type_traits>
#include <utility>

namespace Recusas {

// A message of the prompt service: its text, icon, title (empty: the program's), buttons and
// default button.
inline Prompt::Mensagem mensagem(QString texto, Prompt::Icone icone, QString titulo = {},
                                 Prompt::Botoes botoes = Prompt::Botoes::Ok, int padrao = 0)
{
    return Prompt::Mensagem{std::move(texto), std::move(titulo), botoes, icone, padrao};
}

// A refusal of the result type R with the message given; its other fields as a new R has them.
template <typename R = Resultado>
R recusa(Prompt::Mensagem m)
{
    static_assert(std::is_base_of_v<Resultado, R>);
    R r;
    r.recusar(std::move(m));
    return r;
}

// A refusal of the result type R shown with the text, title (empty: the program's) and icon
// given (an exclamation mark unless told), with the OK button.
template <typename R = Resultado>
R recusa(QString texto, QString titulo = {}, Prompt::Icone icone = Prompt::Icone::Exclamacao)
{
    return recusa<R>(mensagem(std::move(texto), icone, std::move(titulo)));
}

// The failure or refusal f as the result type R; R's other fields as a new R has them.
template <typename R>
R falha(const Resultado& f)
{
    static_assert(std::is_base_of_v<Resultado, R>);
    R r;
    static_cast<Resultado&>(r) = f;
    return r;
}

} // namespace Recusas
