// The outcome of a service: success, a refusal, or a failure, with what the caller needs to tell
// the user and to decide what to do next. Every service of the program reports its refusals and
// its failures this way; ResultadoDe<T> is the same outcome for a service that also yields a
// value. A window shows a refusal or a failure through Prompt::mostraFalha.
#pragma once

#include "base/Prompt.h"

#include <QString>
#include <optional>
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

// The outcome of a service that yields a value: the value on success (reached as with
// std::optional), the failure otherwise. Made from a value, or from a failed Resultado.
template <typename T>
struct ResultadoDe : Resultado {
    T valor{};

    ResultadoDe() = default;
    ResultadoDe(T v) : valor(std::move(v)) {}                        // NOLINT: success
    ResultadoDe(Resultado falha) : Resultado(std::move(falha)) {}    // NOLINT: a failure

    T& operator*() { return valor; }
    const T& operator*() const { return valor; }
    T* operator->() { return &valor; }
    const T* operator->() const { return &valor; }
};

// A ResultadoDe whose value its caller must check before reading: the value is reached only
// through a result held by name, never through the call's own temporary (f()->x and *f() do
// not compile, since nothing can have checked that result first). For a service whose failure,
// read as a value, would look like an answer: the database health module's reads of the
// tables, a table's columns and its key, where a lost server read as the default value would
// say "no such table", "no such column" or "no primary key".
template <typename T>
struct ResultadoVerificado : ResultadoDe<T> {
    using ResultadoDe<T>::ResultadoDe;

    T& operator*() & { return this->valor; }
    const T& operator*() const& { return this->valor; }
    T* operator->() & { return &this->valor; }
    const T* operator->() const& { return &this->valor; }
    T& operator*() && = delete;
    const T& operator*() const&& = delete;
    T* operator->() && = delete;
    const T* operator->() const&& = delete;
};
