// The outcome of a service: success, or a failure with what the caller needs to tell the user
// and to decide what to do next. Every service of the program reports its failures this way;
// ResultadoDe<T> is the same outcome for a service that also yields a value.
#pragma once

#include <QString>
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

    bool ok = true;
    QString mensagem;     // the text the user sees
    QString origem;       // the component that raised it (a database driver), when known
    QString codigo;       // the native error code, as text, when there is one
    Tipo tipo = Tipo::Geral;

    explicit operator bool() const { return ok; }

    // The failure's text (empty on success).
    const QString& texto() const { return mensagem; }
    bool conflito() const { return !ok && tipo == Tipo::Conflito; }
    bool chaveDuplicada() const { return !ok && tipo == Tipo::ChaveDuplicada; }
    bool ligacaoPerdida() const { return !ok && tipo == Tipo::LigacaoPerdida; }

    static Resultado sucesso() { return {}; }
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
