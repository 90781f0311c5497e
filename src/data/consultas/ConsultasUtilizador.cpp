/*
 * Lets an administrator list, read, save and drop the company's queries, which are kept as
 * database views, and read their rows in blocks for a grid. Saving checks the SELECT, makes the
 * view and then measures the text the database stored, undoing the change when a limit is passed.
 * The field catalogue supplies table names, columns and captions for building a simple SELECT and
 * for labelling its result. For display, a view's columns and the typed limits become a statement
 * with named values, which the row source runs again for each block.
 */
#include "data/consultas/ConsultasUtilizador.h"

#include "data/CadeiasConsultas.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoVistas.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"
#include "base/Dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace ConsultasUtilizador {

using Dialecto::ColunaTabela;
using Dialecto::TipoBD;
using Dialecto::TipoCampo;

namespace {

const QString kMaisDeUmaTabela = QStringLiteral("Consulta com mais de 1 tabela");

Resultado recusaInformacao(const QString& texto)
{
    return Resultado::recusada(texto, Prompt::tituloPrograma(), Prompt::Icone::Informacao);
}

Resultado corre(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, {}))
        return ModBD::falhaDe(q, db);
    return Resultado::sucesso();
}

// The view of that exact name among the database's views, quoted as read from it.
ResultadoDe<QString> vistaCitada(const QSqlDatabase& db, const QString& vista)
{
    const ResultadoDe<QStringList> todas = Dialecto::vistas(db);
    if (!todas)
        return static_cast<Resultado>(todas);
    // The comparison is by exact letter case, so a name typed in another case is refused even
    // where the database would accept it. Callers that only need to know that the view exists
    // ignore the quoted name returned.
    if (!todas->contains(vista))
        return recusaInformacao(QStringLiteral("A consulta '%1' não existe.").arg(vista));
    return Dialecto::citaNomeLido(Dialecto::tipoDe(db), vista);
}

// A typed bound as the value bound for the column: nothing when the text is not of its type.
std::optional<QVariant> valorLimite(TipoCampo t, const QString& texto, bool ate)
{
    const QString s = texto.trimmed();
    switch (t) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::AutoNumero:
    case TipoCampo::Numero:
    case TipoCampo::Duplo:
    case TipoCampo::Chave: {
        bool ok = false;
        const qlonglong inteiro = s.toLongLong(&ok);
        // Whole numbers are bound as integers before the decimal reading is tried, so a long key
        // or number does not lose digits by passing through a double.
        if (ok)
            return QVariant(inteiro);
        if (t == TipoCampo::Chave)   // a GUID key compares as its text
            return s.isEmpty() ? std::nullopt : std::optional<QVariant>(QVariant(s));
        // Read as every number the user types ("1.234" is a thousand, "1 234,50", "12,5").
        const std::optional<double> v = Dinheiro::numeroTecleado(s);
        if (!v)
            return std::nullopt;
        return QVariant(*v);
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
        // Day-first forms are tried before the ISO one: "05-03-2024" is 5 March, "5-3-2024" is
        // taken by the second form and "2024-03-05" by the third.
        QDate d = QDate::fromString(s, QStringLiteral("dd-MM-yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("d-M-yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return std::nullopt;
        if (t == TipoCampo::Data)
            return QVariant(d);
        // A moment of the day is within "Até" up to the day's end.
        return QVariant(ate ? QDateTime(d, QTime(23, 59, 59, 999)) : QDateTime(d, QTime(0, 0)));
    }
    // Text is bound as typed, with its outer blanks, unlike the numbers and dates above, which are
    // read from the trimmed copy.
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        return QVariant(texto);
    }
    return std::nullopt;
}

// A query as the database keeps it (on MySQL the server's own writing of the SELECT, every name
// qualified and "*" spelt out column by column, which is what a backup carries) no longer than a
// query may be: a restore brings back every query the window saved.
Resultado confereGuardada(const QSqlDatabase& db, const QString& vista)
{
    // The stored text can be much longer than the one typed, so it can only be measured once the
    // view exists. That is why grava calls this after creating the view and has to undo the
    // creation on a refusal.
    const ResultadoDe<QString> d = Dialecto::definicaoVista(db, vista);
    if (!d)
        return static_cast<Resultado>(d);
    if (ModBD::consultaLonga(*d))
        return Resultado::recusada(QString::fromUtf8("A consulta, como a base de dados a guarda (com os nomes das colunas por extenso), "
                                                     "tem mais de %1 caracteres, o máximo que o programa aceita.")
                                       .arg(ModBD::kMaximoTextoConsulta),
                                   Prompt::tituloPrograma(), Prompt::Icone::Critico);
    return Resultado::sucesso();
}

// The company's queries as the database keeps them (what a backup carries), each name with its
// SELECT, but the one named fora (any letter case).
using Guardadas = QList<std::pair<QString, QString>>;
ResultadoDe<Guardadas> guardadas(const QSqlDatabase& db, const QString& fora = {})
{
    const ResultadoDe<QStringList> vistas = Dialecto::vistas(db);
    if (!vistas)
        return static_cast<Resultado>(vistas);
    Guardadas r;
    for (const QString& v : *vistas) {
        if (v == QLatin1String("dtproperties") || (!fora.isEmpty() && v.compare(fora, Qt::CaseInsensitive) == 0))
            continue;
        const ResultadoDe<QString> d = Dialecto::definicaoVista(db, v);
        // One definition that cannot be read fails the whole list, since a gap in it would make
        // the chains computed from it look shorter than they are.
        if (!d)
            return static_cast<Resultado>(d);
        r.append({v, *d});
    }
    return r;
}

// The query saved (vista, as it now stands beside the company's others, the old one named fora
// left out), and every query that reads it through others, within the bounds of what a query
// reads through queries (ModBD::excesso), as a restore of the company's backup takes them: a
// query that was past them before the change (antes: the company's queries then) may stay so.
Resultado confereCadeia(const QSqlDatabase& db, const QString& vista, const QString& fora, const Guardadas& antes)
{
    // When the query keeps its name, nothing is left out, or the saved query itself would be
    // missing from the list. With a new name the old view may still stand beside it (on MySQL it
    // is dropped last) and must not count.
    const ResultadoDe<Guardadas> depois = guardadas(db, fora == vista ? QString() : fora);
    if (!depois)
        return static_cast<Resultado>(depois);
    const ModBD::CadeiasConsultas c = ModBD::cadeiasConsultas(*depois, Dialecto::tipoDe(db));
    qsizetype propria = -1;
    for (qsizetype i = 0; i < depois->size(); ++i)
        if (depois->at(i).first.compare(vista, Qt::CaseInsensitive) == 0)
            propria = i;
    if (propria < 0)
        return Resultado::sucesso();
    // The queries that read it, through others or not, in the order made.
    QList<bool> le(depois->size(), false);
    // One pass is enough because c.ordem puts a query after those it reads. If C reads B and B
    // reads the saved query A, A is marked here, B is marked when its turn comes and then C
    // through B.
    le[propria] = true;
    for (const qsizetype i : c.ordem)
        for (const qsizetype d : c.leituras.at(i).le)
            if (le.at(d))
                le[i] = true;
    const ModBD::CadeiasConsultas a = ModBD::cadeiasConsultas(antes, Dialecto::tipoDe(db));
    // Keyed by the case-folded name, because the positions in the lists before and after the
    // change need not agree once a query has been added, dropped or made again.
    QHash<QString, ModBD::ExcessoCadeia> antesDe;
    for (qsizetype i = 0; i < antes.size(); ++i)
        antesDe.insert(antes.at(i).first.toCaseFolded(), ModBD::excesso(a.leituras.at(i)));
    // The saved query gets no allowance for its past: it is refused when over a limit even if its
    // former text was over one too. Only the queries that read it are compared with their state
    // before.
    if (const ModBD::ExcessoCadeia e = ModBD::excesso(c.leituras.at(propria)); e != ModBD::ExcessoCadeia::Nenhum)
        return Resultado::recusada(QString::fromUtf8("A consulta %1, mais do que o programa aceita.").arg(ModBD::textoExcesso(e)),
                                   Prompt::tituloPrograma(), Prompt::Icone::Critico);
    for (const qsizetype i : c.ordem) {
        // A query is refused here only if it reads the saved one, is over a limit now and was
        // within the limits before. One that was absent before counts as having been within them.
        const ModBD::ExcessoCadeia e = ModBD::excesso(c.leituras.at(i));
        if (i == propria || !le.at(i) || e == ModBD::ExcessoCadeia::Nenhum
            || antesDe.value(depois->at(i).first.toCaseFolded(), ModBD::ExcessoCadeia::Nenhum) != ModBD::ExcessoCadeia::Nenhum)
            continue;
        return Resultado::recusada(QString::fromUtf8("Com esta consulta, a consulta '%1', que a lê, %2, mais do que o programa aceita.")
                                       .arg(depois->at(i).first, ModBD::textoExcesso(e)),
                                   Prompt::tituloPrograma(), Prompt::Icone::Critico);
    }
    return Resultado::sucesso();
}

// A refusal once its work is undone; when the undoing failed, a failure that says what stayed.
Resultado desfaz(const Resultado& recusa, const Resultado& desfeita, const QString& oQueFicou)
{
    // The caller runs the undoing statement first and passes its result as desfeita. The original
    // refusal is returned only if that worked; otherwise the user must be told that the database
    // did not go back to its former state.
    if (desfeita)
        return recusa;
    return Resultado::falha(recusa.mensagem.trimmed() + QLatin1Char(' ') + QString::fromUtf8("Mas %1: ").arg(oQueFicou) + desfeita.mensagem);
}

// The refusal of a new query to a company that has ModBD::kMaximoConsultas queries besides it
// (nova: the new query's name once it stands, in any letter case).
Resultado cabeNova(const QSqlDatabase& db, const QString& perfil, const QString& nova)
{
    const ResultadoDe<QStringList> todas = lista(db, perfil);
    if (!todas)
        return static_cast<Resultado>(todas);
    // Before the view is made, nova is empty and the whole list counts. Afterwards the new view is
    // in the list and is taken off: with a maximum of 10, a list of 10 that holds the new one
    // leaves 9 others and passes, while a list of 11 leaves 10 and is refused.
    const qsizetype outras = todas->size() - (!nova.isEmpty() && todas->contains(nova, Qt::CaseInsensitive) ? 1 : 0);
    if (outras >= ModBD::kMaximoConsultas)
        return recusaInformacao(QString::fromUtf8("A empresa já tem %1 consultas, o máximo que o programa aceita.").arg(ModBD::kMaximoConsultas));
    return Resultado::sucesso();
}

} // namespace

// ---- Reading a definition back ---------------------------------------------------------------

QString normalizaDefinicao(const QString& definicao)
{
    QString s = definicao;
    // The pair is replaced before the single characters, so a Windows line break becomes one space
    // and not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s = s.trimmed();
    // Only the text before the first semicolon is kept: "SELECT A FROM T;" reads back as "SELECT A
    // FROM T".
    const qsizetype pv = s.indexOf(QLatin1Char(';'));
    if (pv >= 0)
        s = s.left(pv).trimmed();
    return s;
}

// Takes what stands between the first FROM and the next clause word and removes the quoting marks,
// so "SELECT A FROM `b`.`T` WHERE A = 1" gives "b.T". Whatever is not a single plain name is
// refused with the same message, including a definition without FROM.
ResultadoDe<QString> parteTabela(const QString& definicao)
{
    static const QRegularExpression de(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fim(QStringLiteral("\\b(WHERE|GROUP|ORDER|HAVING|LIMIT)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString s = normalizaDefinicao(definicao);
    const QRegularExpressionMatch f = de.match(s);
    if (!f.hasMatch())
        return recusaInformacao(kMaisDeUmaTabela);
    QString parte = s.mid(f.capturedEnd());
    const QRegularExpressionMatch w = fim.match(parte);
    if (w.hasMatch())
        parte = parte.left(w.capturedStart());
    parte = parte.trimmed();
    for (const QChar c : {QLatin1Char('`'), QLatin1Char('"'), QLatin1Char('['), QLatin1Char(']')})
        parte.remove(c);
    // A space shows a join or an alias, a comma a list of tables and a parenthesis a subquery. So
    // "T a" is refused although it names a single table.
    if (parte.isEmpty() || parte.contains(QLatin1Char(' ')) || parte.contains(QLatin1Char(','))
        || parte.contains(QLatin1Char('(')))
        return recusaInformacao(kMaisDeUmaTabela);
    return parte;
}

// ---- Views -------------------------------------------------------------------------------

bool vistaDoPrograma(const QString& nome)
{
    static const QStringList doPrograma{QStringLiteral("AnSaldos"), QStringLiteral("AnSaldosC"),
                                        QStringLiteral("AnSaldosD"), QStringLiteral("TCompras"),
                                        QStringLiteral("TMain"),     QStringLiteral("TVendas")};
    return doPrograma.contains(nome.trimmed(), Qt::CaseInsensitive);
}

// The program's own views stay in the list and count towards the maximum in cabeNova; they can be
// read, and only grava and apaga refuse them.
ResultadoDe<QStringList> lista(const QSqlDatabase& db, const QString& perfil)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    ResultadoDe<QStringList> r = Dialecto::vistas(db);
    if (r)
        r->removeAll(QStringLiteral("dtproperties"));
    return r;
}

ResultadoDe<QString> definicao(const QSqlDatabase& db, const QString& perfil, const QString& vista)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    // Used only to confirm that the view exists, so that an unknown name gets a clear refusal
    // instead of a database error.
    if (const ResultadoDe<QString> c = vistaCitada(db, vista); !c)
        return static_cast<Resultado>(c);
    const ResultadoDe<QString> d = Dialecto::definicaoVista(db, vista);
    if (!d)
        return d;
    return normalizaDefinicao(*d);
}

ResultadoDe<QList<ColunaTabela>> colunas(const QSqlDatabase& db, const QString& perfil, const QString& vista)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    // Checked before the database is asked, so a view whose name is not a valid identifier can be
    // listed and its definition read, but its columns cannot.
    if (!Dialecto::identificadorValido(vista))
        return recusaInformacao(QStringLiteral("O nome da consulta '%1' não é válido.").arg(vista));
    if (const ResultadoDe<QString> c = vistaCitada(db, vista); !c)
        return static_cast<Resultado>(c);
    return Dialecto::colunasTabelaOuVista(db, vista);
}

Resultado verificaInstrucao(const QSqlDatabase& db, const QString& sql)
{
    return ModBD::verificaConsulta(db, sql);
}

// Saves a new query, or an edited one under the same or another name. All checks on the text and
// the names come first, while nothing has changed. The checks that need the stored view come after
// it is made, so each path has its own way back: a rollback where views take part in transactions,
// and explicit statements that put things back on MySQL.
Resultado grava(const QSqlDatabase& db, const QString& perfil, const Gravacao& g)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    const bool novo = g.nomeAnterior.isEmpty();
    if (!novo && vistaDoPrograma(g.nomeAnterior))
        return recusaInformacao(QString::fromUtf8("Esta consulta é do programa e não pode ser alterada."));
    QString sql = g.sql.trimmed();
    // The text goes into a CREATE VIEW, where a closing semicolon has no place. Trimming on each
    // turn also removes separated ones: "SELECT 1 ; ;" becomes "SELECT 1".
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    if (const Resultado v = verificaInstrucao(db, sql); !v)
        return v;
    const QString nome = g.nome.trimmed();
    if (nome.isEmpty())
        return recusaInformacao(novo ? QStringLiteral("Por favor escolha o nome da nova consulta!")
                                     : QStringLiteral("Por favor escolha o nome da consulta a actualizar!"));
    if (!Dialecto::identificadorValido(nome))
        return recusaInformacao(QString::fromUtf8("O nome da consulta só pode ter letras sem acentos, algarismos e "
                                                  "'_', e não pode começar por um algarismo."));
    const TipoBD tipo = Dialecto::tipoDe(db);
    QString antigaCitada;
    if (!novo) {
        // The old name is not held to the identifier rule above: it is matched against the
        // database's views and quoted as read, so a view with an unusual name can still be
        // replaced by one with a valid name.
        const ResultadoDe<QString> c = vistaCitada(db, g.nomeAnterior);
        if (!c)
            return static_cast<Resultado>(c);
        antigaCitada = *c;
    }
    QString existente;
    const ResultadoDe<bool> ocupado = Dialecto::nomeOcupado(db, nome, &existente);
    if (!ocupado)
        return static_cast<Resultado>(ocupado);
    // The edited query itself holds its name (in any letter case).
    if (*ocupado && (novo || existente != g.nomeAnterior)) {
        // A name can be held by a table as well as by a view, and the list of views decides which
        // of the two messages the user sees.
        const ResultadoDe<QStringList> vs = Dialecto::vistas(db);
        const bool eVista = vs && vs->contains(existente);
        return recusaInformacao(eVista ? QString::fromUtf8("Já existe uma consulta com esse nome!")
                                       : QString::fromUtf8("Já existe uma tabela com esse nome!"));
    }
    const QString citado = Dialecto::citaIdentificador(db, nome);
    // A company keeps no more queries than a restore brings back, and two desks saving a new
    // query at once never both pass: the count is read inside the save's transaction where a
    // view's statements take part in one (SQLite, SQL Server); on MySQL, whose CREATE VIEW
    // commits on its own, before the view is made (a plain refusal) and again once it stands,
    // when it is dropped if the others make the most already (two desks at once may then both
    // be refused, never both kept).
    if (Dialecto::vistasEmTransaccao(tipo)) {
        // From here every early return leaves the transaction unconfirmed, so the drop, the
        // creation and the checks take effect together or not at all.
        Dialecto::Transacao t(db);
        if (!t.activa())
            return ModBD::falhaTransacao(db, t);
        if (novo)
            if (Resultado r = cabeNova(db, perfil, QString()); !r)
                return r;
        // Must be read before the old view is dropped: it is the state confereCadeia compares with
        // to tell which queries were already over a limit.
        const ResultadoDe<Guardadas> antes = guardadas(db);
        if (!antes)
            return static_cast<Resultado>(antes);
        // The old view goes first because the new one may have the same name, which the plain
        // CREATE VIEW below would find taken.
        if (!novo)
            if (Resultado r = corre(db, Dialecto::sqlApagaVista(tipo, antigaCitada)); !r)
                return r;
        if (Resultado r = corre(db, Dialecto::sqlCriaVista(tipo, citado, sql)); !r)
            return r;   // rolled back: the old view stays
        if (Resultado r = confereGuardada(db, nome); !r)
            return r;
        if (Resultado r = confereCadeia(db, nome, g.nomeAnterior, *antes); !r)
            return r;
        if (!t.confirma())
            return ModBD::falhaTransacao(db, t);
        return Resultado::sucesso();
    }
    // MySQL: the same name is replaced in one statement, the old statement put back when the
    // new one is kept too long; a new name is made first, and the old view dropped only once the
    // new one stands.
    const ResultadoDe<Guardadas> antes = guardadas(db);
    // Without this picture of the queries before the change the chain check could not be made, so
    // the save stops while the database is still untouched.
    if (!antes)
        return static_cast<Resultado>(antes);
    if (nome == g.nomeAnterior) {
        // Read before the replacement, which overwrites it: this is the only copy of the old
        // statement from which the view can be put back.
        const ResultadoDe<QString> antiga = Dialecto::definicaoVista(db, nome);
        if (!antiga)
            return static_cast<Resultado>(antiga);
        if (Resultado r = corre(db, Dialecto::sqlCriaVista(tipo, citado, sql, true)); !r)
            return r;
        // The chain is examined only if the stored text has passed, so r holds the first refusal,
        // and that is the one handed to desfaz.
        Resultado r = confereGuardada(db, nome);
        if (r)
            r = confereCadeia(db, nome, g.nomeAnterior, *antes);
        if (r)
            return r;
        return desfaz(r, corre(db, Dialecto::sqlCriaVista(tipo, citado, *antiga, true)),
                      QString::fromUtf8("não foi possível repor a instrução anterior da consulta '%1'").arg(nome));
    }
    if (novo)
        if (Resultado r = cabeNova(db, perfil, QString()); !r)
            return r;
    if (Resultado r = corre(db, Dialecto::sqlCriaVista(tipo, citado, sql)); !r)
        return r;
    // The three checks run in order and stop at the first refusal. The count is repeated only for
    // a new query, since an edit ends with as many queries as before.
    Resultado guardada = confereGuardada(db, nome);
    if (guardada && novo)
        guardada = cabeNova(db, perfil, nome);
    if (guardada)
        guardada = confereCadeia(db, nome, g.nomeAnterior, *antes);
    // Dropping the new view is enough to go back: when a query is being renamed, its old view has
    // not been touched yet.
    if (!guardada)
        return desfaz(guardada, corre(db, Dialecto::sqlApagaVista(tipo, citado)),
                      QString::fromUtf8("não foi possível apagar a consulta '%1', que ficou criada").arg(nome));
    if (novo)
        return Resultado::sucesso();
    // If this fails, both views stay. The new one is complete and has passed its checks, so it is
    // kept and the message names the two, letting the user drop the old one.
    if (Resultado r = corre(db, Dialecto::sqlApagaVista(tipo, antigaCitada)); !r) {
        r.mensagem = QString::fromUtf8("A consulta '%1' foi criada, mas a consulta '%2' não foi apagada: ")
                         .arg(nome, g.nomeAnterior)
            + r.mensagem;
        return r;
    }
    return Resultado::sucesso();
}

Resultado apaga(const QSqlDatabase& db, const QString& perfil, const QString& vista)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    if (vistaDoPrograma(vista))
        return recusaInformacao(QString::fromUtf8("Esta consulta é do programa e não pode ser eliminada."));
    // The view is dropped by its name as quoted from the database, so one whose name breaks the
    // rules of grava can still be deleted.
    const ResultadoDe<QString> c = vistaCitada(db, vista);
    if (!c)
        return static_cast<Resultado>(c);
    return corre(db, Dialecto::sqlApagaVista(Dialecto::tipoDe(db), *c));
}

// ---- The field catalogue -----------------------------------------------------------------

QStringList tabelas(const ColunasLista::CatalogoConsultas& c)
{
    QStringList r;
    // Catalogue rows without a name are left out, as there is nothing to show for them; the others
    // keep the catalogue's order.
    for (const ColunasLista::TabelaConsulta& t : c.tabelas)
        if (t.nome)
            r << *t.nome;
    return r;
}

std::optional<QString> tabelaFisica(const ColunasLista::CatalogoConsultas& c, const QString& nome)
{
    std::optional<QString> r;
    // The loop does not stop at a match, so when two rows share a name the last one gives the
    // table. nomeCatalogo, the opposite way, takes the first row of a table.
    for (const ColunasLista::TabelaConsulta& t : c.tabelas)
        if (t.nome && *t.nome == nome)
            r = t.tabela;
    return r;
}

std::optional<QString> nomeCatalogo(const ColunasLista::CatalogoConsultas& c, const QString& tabela)
{
    // A listed table without a name and a table that is not listed both give nothing, so the
    // caller cannot tell them apart.
    for (const ColunasLista::TabelaConsulta& t : c.tabelas)
        if (t.tabela == tabela)
            return t.nome;
    return std::nullopt;
}

// Keeps the catalogue's order, not the table's, and drops fields the table does not have. A field
// listed twice keeps its first description. Names must match in letter case here, while legendas
// ignores it.
QList<ColunaDescrita> descritas(const ColunasLista::CatalogoConsultas& c, const QString& tabela,
                                const QStringList& colunasReais)
{
    QList<ColunaDescrita> r;
    QStringList vistas;
    for (const ColunasLista::CampoConsulta& campo : c.campos)
        if (campo.tabela == tabela && colunasReais.contains(campo.campo) && !vistas.contains(campo.campo)) {
            vistas << campo.campo;
            r << ColunaDescrita{campo.campo, campo.descricao};
        }
    return r;
}

QStringList legendas(const ColunasLista::CatalogoConsultas& c, const QString& definicao, const QStringList& colunas)
{
    // The column names are the starting captions and stay wherever the catalogue has nothing
    // better, also when the definition does not read from one single table.
    QStringList r = colunas;
    const ResultadoDe<QString> parte = parteTabela(definicao);
    if (!parte)
        return r;
    // Drops any qualifier before the table, so "b.T" is looked up in the catalogue as "T".
    const QString tabela = parte->section(QLatin1Char('.'), -1);
    for (int i = 0; i < r.size(); ++i)
        for (const ColunasLista::CampoConsulta& campo : c.campos)
            if (campo.tabela.compare(tabela, Qt::CaseInsensitive) == 0
                && campo.campo.compare(colunas.at(i), Qt::CaseInsensitive) == 0) {
                if (campo.descricao && !campo.descricao->trimmed().isEmpty())
                    r[i] = *campo.descricao;
                // The first catalogue entry for the column decides. If its description is blank
                // the column name stays, and later entries are not tried.
                break;
            }
    return r;
}

ResultadoDe<QStringList> colunasReais(const QSqlDatabase& db, const QString& perfil, const QString& tabela)
{
    if (const Resultado a = Administracao::exigeAdministrador(perfil); !a)
        return a;
    if (!Dialecto::identificadorValido(tabela))
        return Resultado::falha(QString::fromUtf8("O catálogo de campos nomeia uma tabela inválida: ") + tabela);
    const ResultadoDe<QList<ColunaTabela>> cs = Dialecto::colunasTabela(db, tabela);
    if (!cs)
        return static_cast<Resultado>(cs);
    // An empty column list is taken to mean that the table does not exist, since the reading
    // itself ended without an error.
    if (cs->isEmpty())
        return Resultado::falha(QString::fromUtf8("A tabela %1 do catálogo de campos não existe na empresa.").arg(tabela));
    QStringList r;
    for (const ColunaTabela& c : *cs)
        r << c.nome;
    return r;
}

ResultadoDe<QString> geraSql(const QStringList& colunas, const QString& tabela, const QStringList& colunasDaTabela)
{
    if (!Dialecto::identificadorValido(tabela))
        return Resultado::falha(QString::fromUtf8("Nome de tabela inválido: ") + tabela);
    // The names go into the SELECT unquoted, so each must be a column of the table, in the same
    // letter case, and a valid identifier. Columns A and B of T give "SELECT A,B FROM T".
    for (const QString& c : colunas)
        if (!colunasDaTabela.contains(c) || !Dialecto::identificadorValido(c))
            return Resultado::falha(QString::fromUtf8("A tabela %1 não tem a coluna %2.").arg(tabela, c));
    return QStringLiteral("SELECT ") + colunas.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + tabela;
}

// ---- Reading a view's rows ---------------------------------------------------------------

ResultadoDe<Instrucao> instrucaoFiltrada(TipoBD tipo, const QString& vista, const QList<ColunaTabela>& colunas,
                                         const QList<Limites>& limites)
{
    if (colunas.isEmpty())
        return Resultado::falha(QString::fromUtf8("A consulta '%1' não tem colunas.").arg(vista));
    Instrucao r;
    QStringList nomes, condicoes;
    for (const ColunaTabela& c : colunas) {
        const QString citado = Dialecto::citaNomeLido(tipo, c.nome);
        nomes << citado;
    }
    // Limits match columns by position. Blank pairs are skipped before the position is checked, so
    // empty filter rows beyond the last column do no harm, while a filled one is refused.
    for (qsizetype i = 0; i < limites.size(); ++i) {
        const Limites& l = limites.at(i);
        const bool temDe = !l.de.trimmed().isEmpty(), temAte = !l.ate.trimmed().isEmpty();
        if (!temDe && !temAte)
            continue;
        if (i >= colunas.size())
            return recusaInformacao(QString::fromUtf8("A linha %1 dos filtros não corresponde a nenhum campo.").arg(i + 1));
        const ColunaTabela& c = colunas.at(i);
        // A column without a known type can still be shown, but a typed limit cannot be turned
        // into a value for it.
        if (!c.tipo)
            return recusaInformacao(QString::fromUtf8("Não é possível filtrar o campo %1.").arg(c.nome));
        const auto limite = [&](const QString& texto, bool ate) -> Resultado {
            const std::optional<QVariant> v = valorLimite(*c.tipo, texto, ate);
            if (!v)
                return recusaInformacao(QString::fromUtf8("O valor '%1' não serve para o campo %2.").arg(texto, c.nome));
            // The number is the count of values so far, not the column's position, so the names
            // never repeat. With "5" as the lower limit of the first column and "9" as the upper
            // limit of the third, the first is compared with :f0 and the third with :f1.
            const QString p = QStringLiteral("f%1").arg(r.parametros.size());
            r.parametros.insert(p, *v);
            condicoes << nomes.at(i) + (ate ? QStringLiteral(" <= :") : QStringLiteral(" >= :")) + p;
            return Resultado::sucesso();
        };
        if (temDe)
            if (Resultado x = limite(l.de, false); !x)
                return x;
        if (temAte)
            if (Resultado x = limite(l.ate, true); !x)
                return x;
    }
    r.sql = QStringLiteral("SELECT ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + Dialecto::citaNomeLido(tipo, vista);
    if (!condicoes.isEmpty())
        r.sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    return r;
}

Grelhas::Coluna colunaGrelha(const ColunaTabela& c)
{
    Grelhas::Coluna g;
    g.nome = c.nome;
    g.legenda = c.nome;
    // Columns without a known type, and those of text or key type, keep the grid column's default
    // type and format.
    if (c.tipo) {
        switch (*c.tipo) {
        case TipoCampo::Pequeno:
        case TipoCampo::Inteiro:
        case TipoCampo::Longo:
        case TipoCampo::AutoNumero:
            g.tipo = Grelhas::TipoColuna::Numero;
            g.formato = QStringLiteral("0");
            break;
        case TipoCampo::Numero:
        case TipoCampo::Duplo:
            g.tipo = Grelhas::TipoColuna::Numero;
            g.formato = QStringLiteral("#,##0.00");
            break;
        case TipoCampo::Data:
        case TipoCampo::DataHora:
            g.tipo = Grelhas::TipoColuna::Data;
            break;
        default:
            break;
        }
    }
    return g;
}

// Captions are matched by position: after a column is added, size() - 1 is its own index. A list
// that is too short gives an empty text through value(), and the column then keeps its name as
// caption.
FonteVista::FonteVista(QSqlDatabase db, Instrucao instrucao, const QList<ColunaTabela>& colunas,
                       const QStringList& legendas)
    : m_db(std::move(db))
    , m_instrucao(std::move(instrucao))
{
    for (const ColunaTabela& c : colunas) {
        m_colunas << colunaGrelha(c);
        if (const QString l = legendas.value(m_colunas.size() - 1); !l.isEmpty())
            m_colunas.last().legenda = l;
    }
}

// Defined here because the unique_ptr needs the complete ConsultaLayout type to destroy it, and
// this file includes it.
FonteVista::~FonteVista() = default;

// The grid's filters and order are ignored: the limits are already part of the stored instruction.
// Each call runs that instruction for the rows from inicio on, through one reader made at the
// first call and closed again before returning.
Grelhas::Bloco FonteVista::bloco(qint64 inicio, int quantidade, const Grelhas::Filtros&, const Grelhas::Ordem&)
{
    Grelhas::Bloco b;
    if (!m_consulta)
        m_consulta = std::make_unique<ModBD::ConsultaLayout>(m_db);
    // Works on a copy, so the stored instruction keeps only its own values. The two block names
    // cannot clash with the limits, which are called f0, f1 and so on.
    QVariantMap p = m_instrucao.parametros;
    p.insert(QStringLiteral("inicio"), inicio);
    p.insert(QStringLiteral("quantidade"), quantidade);
    QString erro;
    if (!m_consulta->abre(m_instrucao.sql + Dialecto::blocoLinhasNomeado(Dialecto::tipoDe(m_db), false), p, &erro))
        return Grelhas::Bloco::falha(erro);
    QVariantList linha;
    while (int(b.linhas.size()) < quantidade) {
        linha.clear();
        if (!m_consulta->proxima(linha, &erro)) {
            // A false answer with an empty message is the end of the rows, and the shorter block
            // is returned. With a message it is a failure, and the rows already read are dropped
            // so that the grid does not take them for a whole block.
            if (!erro.isEmpty()) {
                m_consulta->fecha();
                return Grelhas::Bloco::falha(erro);
            }
            break;
        }
        b.linhas.push_back(linha);
    }
    m_consulta->fecha();
    return b;
}

ResultadoDe<QString> instrucaoValores(const QSqlDatabase& db, const QString& perfil, const QString& vista,
                                      QList<ColunaTabela>* colunasLidas)
{
    const ResultadoDe<QList<ColunaTabela>> cs = colunas(db, perfil, vista);
    if (!cs)
        return static_cast<Resultado>(cs);
    // No limits are passed, so the statement has no named values and its text alone is enough for
    // the caller.
    const ResultadoDe<Instrucao> i = instrucaoFiltrada(Dialecto::tipoDe(db), vista, *cs);
    if (!i)
        return static_cast<Resultado>(i);
    // Filled only once the statement has been built, so after a failure the caller's list is as it
    // was; a null pointer means the columns are not wanted.
    if (colunasLidas)
        *colunasLidas = *cs;
    return i->sql;
}

} // namespace ConsultasUtilizador
