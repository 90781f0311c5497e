// The outcome of a service: success, a refusal, or a failure, with what the caller needs to tell
// the user and to decide what to do next. Every service of the program reports its refusals and
// its failures this way; ResultadoDe<T> is the same outcome for a service that also yields a
// value. A window shows a refusal or a failure through Prompt::mostraFalha.
#pragma once

#include "base/Prompt.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

struct Resultado {
    // The kind of a failure, when the database told it apart (the data layer's dialect module
    // classifies a database failure when the result is made).
    enum class Tipo {
        Geral,            // any other failure
        Conflito,         // a lock conflict: deadlock victim, lock wait timed out, busy file
        ChaveDuplicada,   // a primary or unique key clash
        LigacaoPerdida    // the connection to the database server was lost
    };

    // A write whose connection was lost at its commit, as its writer found it afterwards: not
    // stored, or not known yet. The message is then the writer's own answer, which whoever
    // words failures for the user keeps as it stands.
    enum class Desfecho { Nenhum, NaoGravado, PorConfirmar };

    bool ok = true;
    QString mensagem;     // the text the user sees
    QString origem;       // the component that raised it (a database driver), when known
    QString codigo;       // the native error code, as text, when there is one
    Tipo tipo = Tipo::Geral;
    Desfecho desfecho = Desfecho::Nenhum;
    // A refusal: one of the service's own rules (a permission, a value, the state of a record,
    // the user's "no" to its question) stopped it, and it wrote nothing. The message is the one
    // the user sees, as the service words it (text, title, icon); an empty text shows nothing
    // (the user declined, or there is nothing to say). A refusal is not ok, and mensagem holds
    // its text.
    std::optional<Prompt::Mensagem> recusa;

    explicit operator bool() const { return ok; }

    // The text of the failure or of the refusal (empty on success).
    const QString& texto() const { return mensagem; }
    bool conflito() const { return !ok && tipo == Tipo::Conflito; }
    bool chaveDuplicada() const { return !ok && tipo == Tipo::ChaveDuplicada; }
    bool ligacaoPerdida() const { return !ok && tipo == Tipo::LigacaoPerdida; }
    // Not known yet whether the write was stored (a commit in doubt whose outcome is not found).
    bool porConfirmar() const { return !ok && desfecho == Desfecho::PorConfirmar; }
    bool recusado() const { return recusa.has_value(); }
    // The refusal is the user's "no" to the service's question: there is nothing to show.
    bool desistiu() const { return recusa.has_value() && recusa->texto.isEmpty(); }

    static Resultado sucesso() { return {}; }
    static Resultado recusada(Prompt::Mensagem m)
    {
        Resultado r;
        r.ok = false;
        r.mensagem = m.texto;
        r.recusa = std::move(m);
        return r;
    }
    // A refusal shown with an exclamation mark and the title given (empty: the program's).
    static Resultado recusada(QString texto, QString titulo = {}, Prompt::Icone icone = Prompt::Icone::Exclamacao)
    {
        return recusada(Prompt::Mensagem{std::move(texto), std::move(titulo), Prompt::Botoes::Ok, icone, 0});
    }
    // The user answered no to the service's question: refused, with nothing to show.
    static Resultado desistencia() { return recusada(Prompt::Mensagem{}); }
    // Makes this outcome (of a derived type) the refusal given, keeping the derived fields.
    void recusar(Prompt::Mensagem m) { *this = recusada(std::move(m)); }
    static Resultado falha(QString mensagem, QString origem = {}, QString codigo = {}, Tipo tipo = Tipo::Geral)
    {
        Resultado r;
        r.ok = false;
        r.mensagem = std::move(mensagem);
        r.origem = std::move(origem);
        r.codigo = std::move(codigo);
        r.tipo = tipo;
        return r;
    }
};

template <typename T>
class ResultadoVerificado;

// The outcome of a service that yields a value: the value on success (reached as with
// std::optional), the failure otherwise. Made from a value, or from a failed Resultado.
template <typename T>
struct ResultadoDe : Resultado {
    T valor{};

    ResultadoDe() = default;
    ResultadoDe(T v) : valor(std::move(v)) {}                        // NOLINT: success
    ResultadoDe(Resultado falha) : Resultado(std::move(falha)) {}    // NOLINT: a failure
    // A checked result never becomes one whose value is read unchecked: its value is reached
    // only through its own check (ResultadoVerificado::comValor).
    template <typename U>
    ResultadoDe(const ResultadoVerificado<U>&) = delete;
    template <typename U>
    ResultadoDe(ResultadoVerificado<U>&&) = delete;

    T& operator*() { return valor; }
    const T& operator*() const { return valor; }
    T* operator->() { return &valor; }
    const T* operator->() const { return &valor; }
};

namespace detalheResultado {
template <typename R>
inline constexpr bool eResultado = std::is_base_of_v<Resultado, R>;
}

// A result whose value cannot be read unless it was read: the value is reached only inside
// comValor, which runs on it when the service succeeded and hands the failure on otherwise, so
// that no caller can take a failure for an answer. For a service whose failure, read as a
// value, would look like one: the database health module's reads of the tables, a table's
// columns and its key, and what is built on them (whether a table or a view exists), where a
// lost server read as the default value would say "no such table", "no such column" or "no
// primary key". It has no value to dereference, never turns into a ResultadoDe (whose value is
// public), and a yes/no answer has no test of its own: "if (existe)" would read whether it was
// read, not the answer, and does not compile.
template <typename T>
class ResultadoVerificado : public Resultado {
public:
    ResultadoVerificado(T v) : m_valor(std::move(v)) {}   // NOLINT: success
    // A failure. A success without its value is no answer: it is taken for a failure.
    ResultadoVerificado(Resultado falha) : Resultado(std::move(falha))   // NOLINT: a failure
    {
        if (ok) {
            ok = false;
            if (mensagem.isEmpty())
                mensagem = QStringLiteral("Resultado sem valor.");
        }
    }

    explicit operator bool() const
        requires(!std::is_same_v<T, bool>)
    {
        return ok;
    }
    explicit operator bool() const
        requires std::is_same_v<T, bool>
    = delete;

    // f(value) when the service succeeded; the failure, as the result f gives, otherwise. f
    // answers a Resultado (or any result made from one: ResultadoDe<U>, ResultadoVerificado<U>),
    // which is handed on as it is; a plain value U, handed on as ResultadoVerificado<U>; or
    // nothing, and then the Resultado of the read.
    template <typename F>
    auto comValor(F&& f) const&
    {
        return aplica<const T&>(std::forward<F>(f), m_valor, *this);
    }
    template <typename F>
    auto comValor(F&& f) &&
    {
        return aplica<T&&>(std::forward<F>(f), std::move(m_valor), *this);
    }

private:
    template <typename V, typename F, typename X>
    static auto aplica(F&& f, X&& valor, const Resultado& r)
    {
        using R = std::invoke_result_t<F, V>;
        if constexpr (std::is_void_v<R>) {
            if (r.ok)
                std::invoke(std::forward<F>(f), std::forward<X>(valor));
            return Resultado(r);
        } else if constexpr (detalheResultado::eResultado<R>) {
            if (!r.ok)
                return R(Resultado(r));
            return R(std::invoke(std::forward<F>(f), std::forward<X>(valor)));
        } else {
            if (!r.ok)
                return ResultadoVerificado<R>(Resultado(r));
            return ResultadoVerificado<R>(std::invoke(std::forward<F>(f), std::forward<X>(valor)));
        }
    }

    T m_valor{};
};
