/*
 * Upgrades the main database from what it finds there: the stored version decides whether anything
 * runs, the tables and columns are read into a map, the map is turned into an ordered list of
 * statements, and these run one by one before the new version is stored. The planning step takes
 * no connection, so its list depends only on the kind of database and the map. The two restore
 * tables stand apart from that version and are made on demand through a shared helper.
 */
#include "data/administracao/EsquemaPrincipal.h"

#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tivorn {

namespace {

QString tipoDe(Dialecto::TipoBD tipo, const Esquema::Campo& c)
{
    return Dialecto::tipoColuna(tipo, c.tipo, c.tamanho, c.nomeColuna);
}

// Columns whose older forms were narrower than the program now writes: the company texts and
// numbers, the user name, and the password column, which now holds a password hash.
const QList<QPair<const char*, const char*>>& colunasAlargadas()
{
    // Each table named here must be one that Esquema::tabela knows, because instrucoesActualizacao
    // uses the result directly; a column the model lacks is just skipped.
    static const QList<QPair<const char*, const char*>> l{
        {"mainempresa", "EMPNOME"},     {"mainempresa", "EMPEND1"},   {"mainempresa", "EMPEND2"},
        {"mainempresa", "EMPEND3"},     {"mainempresa", "EMPCONTRIB"}, {"mainempresa", "EMPCONSERV"},
        {"mainempresa", "EMPACTP"},     {"mainempresa", "EMPACTS"},   {"mainempresa", "EMPTELEF1"},
        {"mainempresa", "EMPTELEF2"},   {"mainempresa", "CAE"},       {"mainutilizadores", "UTILNOME"},
        {"mainutilizadores", "UTILPASSW"}, {"mainutilizadores", "UTILPERM"},
    };
    return l;
}

} // namespace

int versaoEsquemaPrincipal(QSqlDatabase db)
{
    // Tables that cannot be read give no version: the upgrade that follows reads them and says why.
    const ResultadoDe<bool> temSetup =
        Dialecto::existeTabela(db, QStringLiteral("setup")).comValor([](bool existe) -> ResultadoDe<bool> { return existe; });
    if (!temSetup || !*temSetup)
        return 0;
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT versao FROM setup WHERE chave = ?"), {0}) || !q.next())
        return 0;
    // A NULL or non-numeric versao converts to 0 too, the same answer as a missing row.
    return q.value(0).toInt();
}

ResultadoDe<EstadoPrincipal> leEstadoPrincipal(QSqlDatabase db)
{
    return ModBD::tabelas(db).comValor([&](const QStringList& tabelas) -> ResultadoDe<EstadoPrincipal> {
        EstadoPrincipal e;
        for (const QString& t : tabelas) {
            const Resultado lido = ModBD::registo(db, t).comValor([&](const QSqlRecord& r) {
                QStringList colunas;
                for (int i = 0; i < r.count(); ++i)
                    colunas << r.fieldName(i).toUpper();
                // A table MainEmpresa with a field empnome is kept as mainempresa and EMPNOME, so
                // look-ups must fold case the same way.
                e.insert(t.toLower(), colunas);
            });
            // One unreadable table gives up the whole state: left out of the map, it would look
            // missing to the planning step.
            if (!lido)
                return lido;
        }
        return e;
    });
}

ResultadoDe<QStringList> instrucoesActualizacao(Dialecto::TipoBD tipo, const EstadoPrincipal& estado)
{
    QStringList r;
    auto tem = [&](const QString& t, const QString& c) { return estado.value(t.toLower()).contains(c.toUpper()); };

    // Wider columns.
    for (const auto& [nomeTabela, nomeColuna] : colunasAlargadas()) {
        const QString t = QString::fromLatin1(nomeTabela);
        const Esquema::Campo* c = Esquema::tabela(t)->campo(QString::fromLatin1(nomeColuna));
        // The state holds names, not widths, so a column already wide enough is altered again. One
        // that is absent gets nothing here: unless it belongs to the key, the next loop adds it at
        // the model's full size.
        if (c && tem(t, c->nome)) {
            const QString sql = Dialecto::sqlAlteraColuna(tipo, t, c->nome, tipoDe(tipo, *c));
            if (!sql.isEmpty())
                r << sql;
        }
    }

    // Columns added over time to the users, the company list and the company details.
    for (const char* nomeTabela : {"mainutilizadores", "mainempresas", "mainempresa"}) {
        const QString t = QString::fromLatin1(nomeTabela);
        // This look-up doesn't fold case as tem does, so the names in the list above must be
        // written in lower case. Failing here discards the statements gathered so far, none of
        // which has run.
        if (!estado.contains(t))
            return Resultado::falha(QString::fromUtf8("A tabela %1 não existe na base de dados principal.").arg(t));
        const Esquema::Tabela* modelo = Esquema::tabela(t);
        for (const Esquema::Campo& c : modelo->campos)
            if (!modelo->chave.contains(c.nome, Qt::CaseInsensitive) && !tem(t, c.nome))
                r << Dialecto::sqlAdicionaColuna(tipo, t, c.nome, tipoDe(tipo, c));
    }

    // The tables of the companion program.
    for (const char* nomeTabela : {"conv", "setup"}) {
        const QString t = QString::fromLatin1(nomeTabela);
        // Only a wholly absent table is planned for; a conv or setup that lacks a column stays as
        // it is.
        if (!estado.contains(t))
            r << Esquema::ddlTabela(tipo, *Esquema::tabela(t));
    }
    return r;
}

Resultado actualizaEsquemaPrincipal(QSqlDatabase db)
{
    // A version above this program's own also ends here, with success and nothing changed.
    if (versaoEsquemaPrincipal(db) >= Esquema::kVersaoPrincipal)
        return {};

    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    const ResultadoDe<EstadoPrincipal> estado = leEstadoPrincipal(db);
    if (!estado)
        return estado;
    const ResultadoDe<QStringList> instrucoes = instrucoesActualizacao(tipo, *estado);
    if (!instrucoes)
        return instrucoes;
    QSqlQuery q(db);
    // No transaction is opened around the steps, so those done before a failure may stay. The next
    // run reads the state afresh: columns already added are no longer planned, while the widenings
    // are issued again.
    for (const QString& sql : *instrucoes) {
        // A step that finds its column or table already there counts as done.
        if (ModBD::corre(q, sql, {}) || Dialecto::erroJaExiste(q.lastError(), tipo))
            continue;
        return ModBD::falhaDe(q.lastError(), db, q.lastError().text() + QStringLiteral("\n") + sql);
    }

    // The version, once every step above succeeded.
    QSqlQuery v(db);
    // The values follow the column list, chave 0 and then versao. The upsert serves both a setup
    // table just created, with no row, and one that holds an older version.
    if (!ModBD::corre(v,
                      Dialecto::upsert(tipo, QStringLiteral("setup"), {QStringLiteral("chave"), QStringLiteral("versao")},
                                       {QStringLiteral("chave")}),
                      {0, Esquema::kVersaoPrincipal}))
        return ModBD::falhaCompletaDe(v, db);
    return {};
}

namespace {

// Makes a table of the restores' own when the main database lacks it (one made meanwhile by
// another desk counts).
Resultado garanteTabela(QSqlDatabase db, const Esquema::Tabela& t)
{
    return Dialecto::existeTabela(db, t.nome).comValor([&](bool existe) -> Resultado {
        if (existe)
            return {};
        const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
        for (const QString& sql : Esquema::ddlTabela(tipo, t)) {
            QSqlQuery q(db);
            // The error is judged statement by statement, so when another desk creates the table
            // after the check above, the remaining statements still run.
            if (!ModBD::corre(q, sql, {}) && !Dialecto::erroJaExiste(q.lastError(), tipo))
                return Resultado::falha(
                    QString::fromUtf8("Não foi possível criar a tabela %1 na base de dados principal.").arg(t.nome));
        }
        return {};
    });
}

Esquema::Campo campoRestauros(const char* nome, Dialecto::TipoCampo tipo, int tamanho = 0)
{
    Esquema::Campo c;
    c.nome = QString::fromLatin1(nome);
    c.tipo = tipo;
    c.tamanho = tamanho;
    return c;
}

} // namespace

Resultado garanteTabelaRestauros(QSqlDatabase db)
{
    using Dialecto::TipoCampo;
    Esquema::Tabela t;
    t.nome = QString::fromLatin1(kTabelaRestauros);
    // GuardaRestauro and restaurosVivos spell these column names out in their SQL, so a change
    // here must be made there too. The 100 of POSTO matches the cut that toma makes to the host
    // name.
    t.campos = {campoRestauros("EMPRESA", TipoCampo::Inteiro), campoRestauros("POSTO", TipoCampo::Texto, 100),
                campoRestauros("EXECUCAO", TipoCampo::Texto, 40), campoRestauros("INICIO", TipoCampo::Longo),
                campoRestauros("SINAL", TipoCampo::Longo)};
    t.chave = {QStringLiteral("EMPRESA")};
    t.nomeChave = QStringLiteral("PK_restauros");
    if (Resultado r = garanteTabela(db, t); !r)
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a tabela dos restauros na base de dados principal."));
    return {};
}

Resultado garanteTabelaMarcasRestauro(QSqlDatabase db)
{
    using Dialecto::TipoCampo;
    Esquema::Tabela t;
    t.nome = QString::fromLatin1(kTabelaMarcasRestauro);
    // MarcaRestauro copies an earlier mark as exactly seven values, so a new column also needs its
    // column lists and that count changed.
    t.campos = {campoRestauros("EMPRESA", TipoCampo::Inteiro),    campoRestauros("EXECUCAO", TipoCampo::Texto, 40),
                campoRestauros("POSTO", TipoCampo::Texto, 100),   campoRestauros("INICIO", TipoCampo::Longo),
                campoRestauros("PASSO", TipoCampo::Inteiro),      campoRestauros("ARQUIVO", TipoCampo::Memo),
                campoRestauros("CONSULTAS", TipoCampo::Memo)};
    // With the company alone as key, a second mark can't sit beside the first, which is why marca
    // deletes before it inserts.
    t.chave = {QStringLiteral("EMPRESA")};
    t.nomeChave = QStringLiteral("PK_marcasrestauro");
    return garanteTabela(db, t);
}

} // namespace Tivorn
