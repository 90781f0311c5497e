// The SQL console of the administrator: a text typed by the user run on the company's database,
// on a connection of the console's own (a SET or a transaction begun there never reaches the
// connection the rest of the program shares). A text whose statement returns rows is a query,
// and its rows are read a chunk at a time as the grid shows them; any other text is executed as
// a statement. The administrator's profile is checked on every run.
#pragma once

#include "base/Resultado.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace ConsolaSql {

// The message of a statement that ran.
QString textoSucesso();

// The outcome of a run: a refusal ("Acesso negado"), the database's failure (its number, source
// and message: OperacoesPrecos::textoFalha shows them), or, for a query, the source of its rows
// (read-only, read in chunks; it reads from the console's connection and must go before the
// console does). A statement that ran has no source.
struct Desfecho : Resultado {
    std::unique_ptr<Grelhas::FonteLinhas> linhas;
};

class Consola {
public:
    // The console of the company's database; its connection opens at the first run, as the
    // program's own connections are opened (the configuration's account), and closes with it.
    explicit Consola(int codEmpresa);
    ~Consola();
    Consola(const Consola&) = delete;
    Consola& operator=(const Consola&) = delete;

    // Runs the text as typed (an empty text is a failure).
    Desfecho executa(const QString& perfil, const QString& texto);

private:
    Resultado abre();

    int m_codEmpresa;
    QString m_nome;
};

} // namespace ConsolaSql
