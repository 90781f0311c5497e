/*
 * Keeps the list of companies and their details in the main database: reads them, saves them,
 * deletes them and, on a save, has the company's own database made on the server. A company is
 * spread over two tables joined by EMPCOD: mainempresas holds the list entry and mainempresa the
 * details, and the name is written to both. The detail columns come from the program's schema, so
 * reading, checking and writing follow the same list in the same order. A save validates first,
 * writes both rows in one transaction, and goes on to the company's database only once that
 * transaction has succeeded.
 */
#include "data/administracao/Empresas.h"

#include "base/ModMain.h"
#include "data/Chaves.h"
#include "data/ModBD.h"
#include "data/DialectoErros.h"
#include "data/RepeticaoConflitos.h"
#include "data/SaudeLigacao.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Tivorn {

// EMPCOD is left out because callers handle the key themselves: gravaEmpresa puts it in front,
// leEmpresa uses it in the WHERE. The order is the schema's, and both rely on it to match values
// to columns by position. A table the schema does not know gives an empty list.
QStringList colunasEmpresa()
{
    QStringList r;
    if (const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa")))
        for (const Esquema::Campo& c : t->campos)
            if (c.nome.compare(QLatin1String("EMPCOD"), Qt::CaseInsensitive) != 0)
                r << c.nome;
    return r;
}

// Memo counts as text as well as Texto. A column the schema does not know answers false, so it is
// neither converted on reading nor length-checked on saving.
bool colunaTexto(const QString& coluna)
{
    const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa"));
    const Esquema::Campo* c = t ? t->campo(coluna) : nullptr;
    return c && (c->tipo == Dialecto::TipoCampo::Texto || c->tipo == Dialecto::TipoCampo::Memo);
}

// Stored text can carry the character U+00DE where an apostrophe belongs: "DÞAvila" is shown as
// "D'Avila". The change is made on a copy, for display, and the stored row stays as it is.
QString textoGuardadoParaMostrar(const QString& texto)
{
    QString t = texto;
    t.replace(QChar(0x00DE), QLatin1Char('\''));
    return t;
}

ResultadoDe<QList<EmpresaLista>> listaEmpresas(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The LEFT JOIN keeps companies that have a list entry but no details row. For those d.EMPCOD
    // comes back NULL, which is what temDetalhes is read from below.
    if (!ModBD::corre(q, QStringLiteral("SELECT l.EMPCOD, l.EMPNOME, d.EMPCOD FROM mainempresas l "
                               "LEFT JOIN mainempresa d ON d.EMPCOD = l.EMPCOD ORDER BY l.EMPCOD"), {}))
        return ModBD::falhaCompletaDe(q, db);
    QList<EmpresaLista> lista;
    while (q.next()) {
        EmpresaLista e;
        e.codigo = q.value(0).toInt();
        e.nome = textoGuardadoParaMostrar(q.value(1).toString());
        e.temDetalhes = !q.value(2).isNull();
        lista.append(e);
    }
    return lista;
}

// When no key can be obtained the answer is 1, not an error. The number is a proposal:
// gravaEmpresa with nova still checks it against both tables.
int proximoCodigoEmpresa(QSqlDatabase db)
{
    const ResultadoDe<QVariant> k = Chaves::nova(db, QStringLiteral("mainempresa"), QStringLiteral("EMPCOD"), false);
    return k ? k->toInt() : 1;
}

ResultadoDe<QVariantMap> leEmpresa(QSqlDatabase db, int codigo)
{
    const QStringList colunas = colunasEmpresa();
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM mainempresa WHERE EMPCOD = ?").arg(colunas.join(QStringLiteral(", "))),
                      {codigo}))
        return ModBD::falhaCompletaDe(q, db);
    if (!q.next())
        return Resultado::falha(QString::fromUtf8("Esta empresa não se encontra na base de dados!"));
    QVariantMap dados;
    for (int i = 0; i < colunas.size(); ++i) {
        // The SELECT was built from colunas, so value i belongs to column i. A NULL text skips the
        // conversion, since toString would turn it into an empty text and the caller could no
        // longer tell the two apart.
        QVariant v = q.value(i);
        if (colunaTexto(colunas.at(i)) && !v.isNull())
            v = textoGuardadoParaMostrar(v.toString());
        dados.insert(colunas.at(i), v);
    }
    return dados;
}

namespace {

// A value as stored and as written are the same (a number read back as text or with another
// type, a Null as a Null).
bool mesmoValor(const QVariant& guardado, const QVariant& escrito)
{
    const bool semGuardado = !guardado.isValid() || guardado.isNull();
    const bool semEscrito = !escrito.isValid() || escrito.isNull();
    // Once either side is Null, they match only if both are: Null against an empty text or against
    // 0 is a difference.
    if (semGuardado || semEscrito)
        return semGuardado == semEscrito;
    bool a = false, b = false;
    const double x = guardado.toDouble(&a), y = escrito.toDouble(&b);
    // Numbers are compared as numbers only when the written value is not text. A stored "12.50"
    // matches a written 12.5, but a stored "7" does not match a written text "007", whose zeros
    // matter.
    if (a && b && escrito.typeId() != QMetaType::QString)
        return qAbs(x - y) < 1e-9;
    return guardado.toString() == escrito.toString();
}

// Why a company's database could not be made on the server, and what to do, as the user is told
// once the company itself is stored (the engine's words went to the log).
QString textoBaseNaoCriada(int codigo, const Resultado& r, const QString& servidor)
{
    QString causa;
    QString fazer = QString::fromUtf8("Grave a empresa de novo para a criar.");
    Dialecto::CausaEscrita escrita = Dialecto::causaEscrita(r.codigo, r.mensagem, r.origem);
    // A full disk may be recognisable only by the message ModBD has already put in place of the
    // engine's, so that text overrides the cause worked out from the code.
    if (r.mensagem == ModBD::kTextoDiscoCheio)
        escrita = Dialecto::CausaEscrita::DiscoCheio;
    const QString codigoErro = r.codigo.trimmed();
    // These codes do not choose a branch alone: they separate a read-only server from a missing
    // privilege once the cause is already SemPermissao, because the user has to ask for something
    // different.
    const bool soLeitura = codigoErro == QLatin1String("1290") || codigoErro == QLatin1String("1792")
                        || codigoErro == QLatin1String("3906");
    // The order of the cases matters. A lost connection is told before any other cause, the
    // read-only case comes before the general permission one, and a server not yet ready before
    // the other conflicts, which would otherwise claim it.
    if (r.ligacaoPerdida()) {
        causa = QString::fromUtf8("perdeu-se a ligação ao servidor da base de dados \"%1\".").arg(servidor);
        fazer = QString::fromUtf8("Verifique a rede e o servidor e grave a empresa de novo para a criar.");
    } else if (escrita == Dialecto::CausaEscrita::SemPermissao && soLeitura) {
        causa = QString::fromUtf8("o servidor da base de dados só permite leitura.");
        fazer = QString::fromUtf8("Peça ao responsável pela base de dados que o ponha a aceitar gravações e grave depois a "
                                  "empresa de novo.");
    } else if (escrita == Dialecto::CausaEscrita::SemPermissao || (r.recusado() && r.mensagem == ModBD::kTextoSemPermissaoEscrita)) {
        causa = QString::fromUtf8("o utilizador com que o programa entra no servidor não tem permissão para criar a base de "
                                  "dados da empresa nem as suas tabelas.");
        fazer = QString::fromUtf8("Peça ao responsável pela base de dados que lhe dê a permissão de criar bases de dados "
                                  "com nomes começados por \"vrel\" e grave depois a empresa de novo.");
    } else if (escrita == Dialecto::CausaEscrita::DiscoCheio) {
        causa = QString::fromUtf8("o disco onde está a base de dados está cheio.");
        fazer = QString::fromUtf8("Liberte espaço nesse disco e grave a empresa de novo para a criar.");
    } else if (r.conflito() && ModBD::servidorNaoPronto(r)) {
        causa = QString::fromUtf8("o servidor da base de dados ainda não está pronto.");
        fazer = QString::fromUtf8("Grave a empresa de novo dentro de momentos para a criar.");
    } else if (r.conflito()) {
        causa = QString::fromUtf8("outros postos estavam a usar a base de dados.");
        fazer = QString::fromUtf8("Grave a empresa de novo dentro de momentos para a criar.");
    } else if (!codigoErro.isEmpty()) {
        causa = QString::fromUtf8("o servidor da base de dados recusou-a (erro %1).").arg(codigoErro);
        fazer = QString::fromUtf8("Grave a empresa de novo para a criar; se a recusa se repetir, fale com o responsável pela "
                                  "base de dados.");
    } else {
        causa = QString::fromUtf8("o servidor da base de dados não a criou.");
    }
    // The three texts go in through a single arg call, so a percent sign in the server's name
    // inside causa is not taken for a placeholder.
    return QString::fromUtf8("A empresa foi gravada, mas a sua base de dados (%1) não foi criada no servidor: %2\n%3")
        .arg(ModBD::nomeBDEmpresa(codigo), causa, fazer);
}

} // namespace

GravacaoEmpresa gravaEmpresa(QSqlDatabase db, int codigo, const QVariantMap& dados, bool nova, bool emDuvida)
{
    GravacaoEmpresa g;
    // Only the Resultado part of g is replaced; gravada keeps the value it has, so a failure
    // before the commit leaves it as it started.
    const auto falha = [&g](const Resultado& r) {
        static_cast<Resultado&>(g) = r;
        return g;
    };
    if (codigo < 0 || codigo > 999)
        return falha(Resultado::falha(QString::fromUtf8("O código da empresa tem de estar entre 0 e 999.")));
    const QString nome = dados.value(QStringLiteral("EMPNOME")).toString().trimmed();
    if (nome.isEmpty())
        return falha(Resultado::falha(QString::fromUtf8("Indique o nome da empresa.")));
    if (Resultado r = Validacao::nome(QStringLiteral("mainempresa"), QStringLiteral("EMPNOME"),
                                      QString::fromUtf8("Nome da empresa"), nome);
        !r)
        return falha(r);
    const QStringList colunas = colunasEmpresa();
    // The name has already passed its own check, and a missing or Null value has no length to
    // check.
    for (const QString& c : colunas) {
        const QVariant v = dados.value(c);
        if (c == QLatin1String("EMPNOME") || !colunaTexto(c) || !v.isValid() || v.isNull())
            continue;
        if (Resultado r = Validacao::tamanho(QStringLiteral("mainempresa"), c, QString(), v.toString()); !r)
            return falha(r);
    }
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);

    // todas and valores must stay in step, with EMPCOD first in both: the upsert binds by position
    // and the lookup compares by position. A column missing from dados is still bound, as an
    // invalid value that mesmoValor treats as Null, so callers should pass every column they want
    // kept.
    QStringList todas{QStringLiteral("EMPCOD")};
    todas << colunas;
    QVariantList valores{codigo};
    for (const QString& c : colunas)
        valores << (c == QLatin1String("EMPNOME") ? QVariant(nome) : dados.value(c));
    // A COMMIT in doubt is looked up: the company's rows as written are the save.
    const ModBD::ProcuraEscrita procura = [&](QSqlDatabase c) -> ResultadoDe<bool> {
        QSqlQuery q(c);
        // The list's name comes as one extra value after the columns: with three entries in
        // valores, the columns are at 0 to 2 and that name at 3. Without a list row it is NULL,
        // which never matches the non-empty name, so a half-present company does not count as
        // saved.
        if (!ModBD::corre(q, QStringLiteral("SELECT %1, (SELECT EMPNOME FROM mainempresas WHERE EMPCOD = ?) FROM mainempresa "
                                            "WHERE EMPCOD = ?")
                                 .arg(todas.join(QStringLiteral(", "))),
                          {codigo, codigo}))
            return ModBD::falhaDe(q, c);
        if (!q.next())
            return false;
        for (int i = 0; i < valores.size(); ++i)
            if (!mesmoValor(q.value(i), valores.at(i)))
                return false;
        return mesmoValor(q.value(int(valores.size())), nome);
    };
    const Resultado gravada = ModBD::emTransacao(
        db,
        [&](QSqlDatabase t) -> Resultado {
            QSqlQuery q(t);
            if (nova) {
                // Both tables are counted because either may hold the code alone, for instance
                // after eliminaReferenciaEmpresa. The first count is read out before q runs the
                // second query, which replaces its result.
                if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = ?"), {codigo}) || !q.next())
                    return ModBD::falhaCompletaDe(q, t);
                const int naLista = q.value(0).toInt();
                if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = ?"), {codigo}) || !q.next())
                    return ModBD::falhaCompletaDe(q, t);
                if (naLista + q.value(0).toInt() > 0) {
                    // With emDuvida an earlier attempt may already have stored this company. If
                    // the rows equal what would be written, the save succeeds without writing
                    // again; any difference means the code belongs to another company and is
                    // refused.
                    if (emDuvida) {
                        const ResultadoDe<bool> propria = procura(t);
                        if (!propria)
                            return propria;
                        if (*propria)
                            return {};
                    }
                    return Resultado::recusada(QString::fromUtf8("Já existe uma empresa com o código %1.").arg(codigo),
                                               QString(), Prompt::Icone::Critico);
                }
            }
            if (!ModBD::corre(q, Dialecto::upsert(tipo, QStringLiteral("mainempresa"), todas, {QStringLiteral("EMPCOD")}), valores))
                return ModBD::falhaCompletaDe(q, t);
            if (!ModBD::corre(q,
                              Dialecto::upsert(tipo, QStringLiteral("mainempresas"),
                                               {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")}, {QStringLiteral("EMPCOD")}),
                              {codigo, nome}))
                return ModBD::falhaCompletaDe(q, t);
            return {};
        },
        std::chrono::milliseconds(15000), procura);
    if (!gravada)
        return falha(gravada);
    g.gravada = true;

    // On a server the company's database is made with it, so that it opens from the start (on
    // the file kind its file is offered for creation at its first opening). Saving the company
    // again makes the database that could not be made then, or completes one made in part.
    if (const Resultado r = ModBD::garanteBDEmpresaServidor(codigo, ModMain::ctx().bUseGUIDConfiguracao); !r) {
        // The rows are already committed, so the caller gets a failure with gravada still true:
        // the company exists and only its database is missing. The original origin, code and type
        // travel with the new text.
        static_cast<Resultado&>(g) = Resultado::falha(textoBaseNaoCriada(codigo, r, ModBD::servidorDe(db)), r.origem, r.codigo, r.tipo);
        g.gravada = true;
    }
    return g;
}

namespace {

// Table names cannot be bound, so they go into the statement's text and must come from fixed lists
// such as the two below. The commit is reached only after every delete has run; a table with no
// row for the code is not a failure.
Resultado apaga(QSqlDatabase db, int codigo, const QStringList& tabelas)
{
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    for (const QString& tabela : tabelas) {
        QSqlQuery q(db);
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM %1 WHERE EMPCOD = ?").arg(tabela), {codigo}))
            return ModBD::falhaCompletaDe(q, db);
    }
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

} // namespace

// Removes the company's rows from both main tables; the company's own database is not dropped
// here.
Resultado eliminaEmpresa(QSqlDatabase db, int codigo)
{
    return apaga(db, codigo, {QStringLiteral("mainempresa"), QStringLiteral("mainempresas")});
}

// The company leaves listaEmpresas, which starts from mainempresas, but its details row stays, so
// gravaEmpresa still refuses that code for a new company.
Resultado eliminaReferenciaEmpresa(QSqlDatabase db, int codigo)
{
    return apaga(db, codigo, {QStringLiteral("mainempresas")});
}

} // namespace Tivorn
