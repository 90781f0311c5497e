// How a document's treasury movement stays what the document calls for, with two databases and
// no transaction spanning them.
//
// Every change of the company that changes what the treasury must hold for a document (a save,
// a cancellation, the deletion of the last documents) records, in its own company transaction,
// a pending write (tesourariapend): the movement to write, or its removal, under an identity
// (ORIGEM) that outlives the company's later saves of it and a revision. After its commit the
// change completes that write, and so does the next opening for one left behind. A completion:
//   1. reads the pending write (its identity);
//   2. takes the document's lock: the identity's row in the treasury's own origemrevisao, its
//      revision raised as the first statement of a treasury transaction (BEGIN IMMEDIATE on
//      SQLite), and its mark in origemmovs read locked;
//   3. under it reads the company as it stands: the pending write (gone, or another identity in
//      its place: it was ended by another completion, or the document saved anew or deleted for
//      good since, and this one gives way), the header (cancelled, or gone: the movement is
//      removed whatever the write was), and the treasury's mark for the identity (the movement
//      a completion made, or the number a removal took away, negated);
//   4. writes, rewrites or removes the movement to match, names it under the identity, and
//      commits the treasury;
//   5. ends the write in the company, compared and set: the header's link and the end of the
//      pending write only while the pending write is still this identity's, and only for the
//      revision it read (a later revision stays pending, its completion under way).
// Why it holds: a change's company commit comes before its completion takes the lock. So any two
// completions of one document are ordered by the lock, and the later one reads, under it, every
// change whose completion came earlier, and the treasury as the earlier one left it: a
// cancellation that finds no movement yet is read by the write in flight as the document's
// cancellation (it removes, never writes), and a write done first is found under the identity
// by the cancellation's completion and removed; an older save's completion reads the newer
// revision and writes its values, or finds the write ended and gives way. What one completion
// leaves undone (a failure, a kill between the two commits) stays pending, and the next one, by
// the same steps, finds under the identity what was done. A set-back with a write pending takes
// the same lock inside its own company transaction, which holds the header, and keeps it to its
// company commit: a completion is then wholly before it in the treasury (what it removed is read
// and told to the user, never linked again on a guess) or starts after it, and finds the write
// as the set-back ended it. With nothing pending no completion can be under way.
// On a Galera cluster a lock holds on its own node only: two desks on two nodes both take it.
// What orders them there is the row both wrote: every completion, removal, opening and set-back
// raises the identity's revision first, a removal that finds nothing to remove and a completion
// that gives way included, so that of two such treasury transactions on two nodes the cluster
// commits one (certification, or the other node's commit aborting the one that holds the row)
// and rolls the other back as a conflict; the completion is then run again from the start (as a
// save is, for some fifteen seconds), reading the company and the treasury as they stand. Its
// plain reads come after that write, so that a node that has applied the other commit answers
// with it, and one that has not yet will abort this transaction when it does. A set-back
// commits its treasury transaction (only the revision) once its company commit is done: a
// completion on another node that read the company before the set-back either loses to it and
// runs again, or commits first, and then its end in the company, which meets the set-back's on
// the header, reads the document as set back and tells what became of the movement; an end that
// loses to the set-back's commit instead is run again, finds the write ended, and lets go and
// tells the number it removed in the same way (acertaRemovido). What stays pending after the
// last run is told as it stands then (comoFicou), never as nothing stored.
// Every company transaction that records or changes a pending write (a save, a cancellation, a
// receipt's deletion, a set-back, a completion's end) takes the header's lock before its first
// read. On a server a plain read inside a transaction answers the snapshot of the transaction's
// first read: taken after that lock, it holds what every earlier holder of the lock committed,
// a completion's end included, which raises no change counter. The pending rows themselves are
// read plain: a locked read that finds no row holds the gap every new pending row goes into, and
// two desks changing two documents would deadlock on it.
// A cancellation that replaces a save still pending (its movement not written yet, or written by
// a completion under way whose company end has not come) leaves a mark in its own company
// transaction, which holds the header: the save itself, kept apart (tesourariasuspensa). Its
// removal then goes by the steps above, finding nothing yet or removing what the completion in
// flight wrote under the identity, and the completion in flight meets the removal in its place
// and writes nothing more. The set-back reads the mark under the header and, with the removal
// still pending, under the document's lock: it puts the save back as the pending write (in the
// removal's place, a later revision of the same identity, so that what a completion wrote or
// removed under it is found; with nothing pending, anew), and its completion, or the next one,
// writes the movement with that save's values. A cancelled document that counts again so always
// ends with the movement of its latest save, without the user having to save it again.

#include "data/documentos/TesourariaMovimento.h"

#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaType>
#include <QSqlQuery>
#include <QUuid>
#include <cmath>

namespace Movimentos {

namespace {

thread_local GanchoTesouraria g_gancho;

// The test's hook at a step, if one is set (a copy: the hook may set another).
void passo(PassoTesouraria p, const QVariant& chave)
{
    if (const GanchoTesouraria g = g_gancho)
        g(p, chave);
}

Resultado executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// Each statement in turn; the first failure ends them.
Resultado executaTodasEm(QSqlDatabase db, const QList<std::pair<QString, QVariantList>>& sqls)
{
    for (const auto& [sql, valores] : sqls)
        if (Resultado f = executa(db, sql, valores); !f)
            return f;
    return {};
}

// A read of the rows that match condicao, locked to the transaction's end when asked (bloqueia):
// FOR UPDATE on MySQL, UPDLOCK on SQL Server; SQLite's write transaction holds the whole file.
// A locked read answers what is stored, whatever the transaction's snapshot.
QString leituraBloqueada(QSqlDatabase db, const QString& colunas, const QString& tabela, const QString& condicao, bool bloqueia)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    return QStringLiteral("SELECT %1 FROM %2").arg(colunas, tabela) + (bloqueia ? Dialecto::dicaBloqueio(tipo) : QString())
           + QStringLiteral(" WHERE ") + condicao + (bloqueia ? Dialecto::paraActualizar(tipo) : QString());
}

QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Writes the movement under numMov, or under a new number for 0, in the open transaction.
ResultadoDe<qint64> escreveMovs(QSqlDatabase tesouraria, qint64 numMov, const MovimentoTesourariaAGravar& m)
{
    if (numMov > 0) {
        QSqlQuery q(tesouraria);
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE movs SET Conta = ?, Numero = ?, Data = ?, TipoTer = ?, CodTer = ?, NomeTer = ?, "
                                         "DataS = ?, Valor = ?, Tipo = ?, Categ = ?, SubCateg = ?, Obs = ?, DocPago = ? "
                                         "WHERE NumMov = ?"),
                          {m.iConta, m.sNumCheque, dataOuNula(m.dData), m.sTipoTer, m.lCodTer, m.sNomeTer, dataOuNula(m.dDataS),
                           m.dblValor, m.iTipo, m.iCategoria, m.iSubCategoria, m.sObs, m.sDocPago, numMov}))
            return ModBD::falhaDe(q, tesouraria);
        if (q.numRowsAffected() > 0)
            return numMov;
        // MySQL counts only changed rows: a movement already as given is there all the same.
        QSqlQuery e(tesouraria);
        if (!ModBD::corre(e, QStringLiteral("SELECT NumMov FROM movs WHERE NumMov = ?"), {numMov}))
            return ModBD::falhaDe(e, tesouraria);
        if (e.next())
            return numMov;
    }
    const auto insere = [&](const QVariant& k) {
        return executa(tesouraria,
                       QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, "
                                      "Valor, Tipo, Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, 0)"),
                       {k, m.iConta, m.sNumCheque, dataOuNula(m.dData), m.sTipoTer, m.lCodTer, m.sNomeTer, dataOuNula(m.dDataS),
                        m.dblValor, m.iTipo, m.iCategoria, m.iSubCategoria, m.sObs, m.sDocPago});
    };
    // Gone from the treasury: written again under its own number, which the document keeps.
    if (numMov > 0) {
        if (Resultado f = insere(numMov); !f)
            return f;
        return numMov;
    }
    QVariant k;
    if (Resultado f = Chaves::insereComNovaChave(tesouraria, QStringLiteral("movs"), QStringLiteral("NumMov"), false, insere, &k);
        !f)
        return f;
    return k.toLongLong();
}

// The treasury table that names, by the identity a company save gave it, each movement the
// program made: an interrupted write finds its movement there instead of making a second one.
const QString kTabelaOrigem = QStringLiteral("origemmovs");

// The treasury table of the documents' locks: one row per identity, whose revision every
// transaction that decides on the identity's movement raises as its first statement (see the
// notes at the top of this file). A table of its own: the program may create tables in the
// treasury's database, not change those it made.
const QString kTabelaRevisao = QStringLiteral("origemrevisao");

// The program's table of the treasury named (its columns after the identity's), made when the
// treasury has none yet.
Resultado garanteTabela(QSqlDatabase tesouraria, const QString& tabela, const QString& colunas)
{
    return Dialecto::existeTabela(tesouraria, tabela).comValor([&](bool existe) -> Resultado {
        if (existe)
            return {};
        QSqlQuery q(tesouraria);
        if (ModBD::corre(q, QStringLiteral("CREATE TABLE %1 (Origem VARCHAR(38) NOT NULL PRIMARY KEY, %2)").arg(tabela, colunas), {}))
            return {};
        // Made meanwhile by another desk.
        const Resultado falha = ModBD::falhaDe(q, tesouraria);
        return Dialecto::existeTabela(tesouraria, tabela).comValor([&](bool feita) {
            return feita ? Resultado() : falha;
        });
    });
}

Resultado garanteTabelaOrigem(QSqlDatabase tesouraria)
{
    return garanteTabela(tesouraria, kTabelaOrigem, QStringLiteral("NumMov INTEGER NOT NULL"));
}

// What the treasury holds under a pending write's identity origem (its table there): the movement
// an earlier write made (> 0), the one its removal took away (< 0, its number negated), or nothing
// (0). Read locked (bloqueia) inside a treasury transaction that must see another desk's
// completion of the same write, or removal of its movement, as it stands.
ResultadoDe<qint64> marcaDaOrigem(QSqlDatabase tesouraria, const QString& origem, bool bloqueia = false)
{
    QSqlQuery q(tesouraria);
    if (!ModBD::corre(q, leituraBloqueada(tesouraria, QStringLiteral("NumMov"), kTabelaOrigem, QStringLiteral("Origem = ?"), bloqueia),
                      {origem}))
        return ModBD::falhaDe(q, tesouraria);
    return q.next() ? q.value(0).toLongLong() : qint64(0);
}

// The movement and its abates rows in one treasury transaction; the number written. A new
// movement made for a pending write (origem) is named under that identity in the same transaction.
ResultadoDe<qint64> escreveMovimento(QSqlDatabase tesouraria, qint64 numMov, const MovimentoTesourariaAGravar& m,
                                     const QList<AbateTesouraria>& abates, const QString& origem = {}, bool propria = true)
{
    std::optional<Dialecto::Transacao> t;
    if (propria) {
        t.emplace(tesouraria);
        if (!t->activa())
            return ModBD::falhaTransacao(tesouraria, *t);
    }
    // What the treasury names under the write's identity, read locked: another desk completing
    // the same write, or removing its movement, meanwhile.
    const auto marca = [&] { return marcaDaOrigem(tesouraria, origem, true); };
    const auto substitui = [&](qint64 n) -> ResultadoDe<qint64> {
        if (n > 0)
            if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM abates WHERE NumMov = ?"), {n}); !f)
                return f;
        return escreveMovs(tesouraria, n, m);
    };
    ResultadoDe<qint64> numero = substitui(numMov);
    if (!numero)
        return numero;
    if (numMov > 0 && !origem.isEmpty()) {
        // Read once the write holds the movement's rows (it waits for another desk removing them):
        // its removal done meanwhile (the document cancelled on another desk) has won, and what
        // this write put back under the number goes again.
        const ResultadoDe<qint64> feita = marca();
        if (!feita)
            return feita;
        if (*feita == -numMov) {
            for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
                if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {numMov}); !f)
                    return f;
            if (t && !t->confirma())
                return ModBD::falhaTransacao(tesouraria, *t);
            return qint64(0);
        }
    }
    bool nomeado = false;
    if (numMov <= 0 && !origem.isEmpty()) {
        // Read once the movement is written (a new number meets another desk's on its key): the
        // movement another completion of the same write has made is the write's, and takes this
        // write's values, which may be a later save's; this one is not kept.
        const ResultadoDe<qint64> outro = marca();
        if (!outro)
            return outro;
        if (*outro > 0 && *outro != *numero) {
            if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM movs WHERE NumMov = ?"), {*numero}); !f)
                return f;
            numero = substitui(*outro);
            if (!numero)
                return numero;
            nomeado = true;
        }
    }
    // A removal this identity made before (a cancelled document counting again) gives way.
    if (numMov <= 0 && !origem.isEmpty() && !nomeado)
        for (const auto& [sql, valores] :
             {std::pair<QString, QVariantList>{QStringLiteral("DELETE FROM %1 WHERE Origem = ?").arg(kTabelaOrigem), {origem}},
              std::pair<QString, QVariantList>{QStringLiteral("INSERT INTO %1 (Origem, NumMov) VALUES (?, ?)").arg(kTabelaOrigem),
                                               {origem, *numero}}})
            if (Resultado f = executa(tesouraria, sql, valores); !f)
                return f;
    for (const AbateTesouraria& a : abates) {
        if (Resultado f = executa(tesouraria,
                                  QStringLiteral("INSERT INTO abates (NumMov, TipoDoc, TipoDesc, NumDoc, DataDoc, TrgDoc, ValDoc, "
                                                 "ValIniDoc, TipoCli) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
                                  {*numero, a.iTipoDoc, a.sTipoDesc, a.sNumDoc, dataOuNula(a.dDataDoc), a.dblValor,
                                   a.dblValorInicial, a.sTipoCli});
            !f)
            return f;
    }
    if (t && !t->confirma())
        return ModBD::falhaTransacao(tesouraria, *t);
    return numero;
}

// Removes the movement and its abates rows in one treasury transaction. For a pending write
// (origem, its table already there) the removal is named under that identity in the same
// transaction: once its number is free another document may take it, and the write, completed
// again, knows its movement gone instead of removing that other one.
Resultado apagaMovimento(QSqlDatabase tesouraria, qint64 numMov, const QString& origem, bool propria = true)
{
    if (numMov <= 0)
        return {};
    std::optional<Dialecto::Transacao> t;
    if (propria) {
        t.emplace(tesouraria);
        if (!t->activa())
            return ModBD::falhaTransacao(tesouraria, *t);
    }
    // Inside the caller's transaction, which holds the write's identity locked, its mark is read
    // first: a removal done already leaves nothing to change.
    if (!propria && !origem.isEmpty()) {
        const ResultadoDe<qint64> feita = marcaDaOrigem(tesouraria, origem);
        if (!feita)
            return feita;
        if (*feita == -numMov)
            return {};
    }
    for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
        if (Resultado f = executa(tesouraria, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {numMov}); !f)
            return f;
    if (propria && !origem.isEmpty()) {
        // Read once the deletes hold the movement's rows (they wait for another desk removing
        // it for the same write): a removal done meanwhile has left its mark, and whatever holds
        // the number now is another document's. Nothing is changed then.
        const ResultadoDe<qint64> feita = marcaDaOrigem(tesouraria, origem);
        if (!feita)
            return feita;
        if (*feita == -numMov)
            return {};
    }
    // The identities that named the number go, each by its key: a statement that looked them up
    // by number would lock every row it passes, another document's write held on its own among
    // them.
    QList<std::pair<QString, QVariantList>> sqls;
    const ResultadoDe<bool> comOrigens =
        origem.isEmpty() ? Dialecto::existeTabela(tesouraria, kTabelaOrigem).comValor([](bool existe) -> ResultadoDe<bool> { return existe; })
                         : ResultadoDe<bool>(true);
    if (!comOrigens)
        return comOrigens;
    if (*comOrigens) {
        QSqlQuery q(tesouraria);
        if (!ModBD::corre(q, QStringLiteral("SELECT Origem FROM %1 WHERE NumMov = ?").arg(kTabelaOrigem), {numMov}))
            return ModBD::falhaDe(q, tesouraria);
        QStringList origens;
        while (q.next())
            origens << q.value(0).toString();
        if (!origem.isEmpty() && !origens.contains(origem))
            origens << origem;
        for (const QString& o : std::as_const(origens))
            sqls.append({QStringLiteral("DELETE FROM %1 WHERE Origem = ?").arg(kTabelaOrigem), {o}});
    }
    if (!origem.isEmpty())
        sqls.append({QStringLiteral("INSERT INTO %1 (Origem, NumMov) VALUES (?, ?)").arg(kTabelaOrigem), {origem, -numMov}});
    for (const auto& [sql, valores] : std::as_const(sqls)) {
        if (Resultado f = executa(tesouraria, sql, valores); !f)
            return f;
    }
    if (t && !t->confirma())
        return ModBD::falhaTransacao(tesouraria, *t);
    return {};
}

} // namespace

void defineGanchoTesouraria(GanchoTesouraria gancho) { g_gancho = std::move(gancho); }

Resultado apagaMovimentoTesouraria(QSqlDatabase tesouraria, qint64 numMov) { return apagaMovimento(tesouraria, numMov, {}); }

namespace {

// A header key as the pending writes keep it: a number's digits, or the GUID text.
QString textoChave(const QVariant& chave)
{
    switch (chave.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(chave.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(qint64(std::llround(chave.toDouble())));
    default:
        return chave.toString().trimmed();
    }
}

QVariant chaveDoTexto(const QString& texto)
{
    bool numero = false;
    const qint64 n = texto.toLongLong(&numero);
    return numero ? QVariant(n) : QVariant(texto);
}

QString textoData(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

QString dadosDe(const EscritaTesouraria& e)
{
    if (!e.movimento)
        return {};
    const MovimentoTesourariaAGravar& m = *e.movimento;
    QJsonObject o{{QStringLiteral("Conta"), double(m.iConta)},
                  {QStringLiteral("Numero"), m.sNumCheque},
                  {QStringLiteral("Data"), textoData(m.dData)},
                  {QStringLiteral("TipoTer"), m.sTipoTer},
                  {QStringLiteral("CodTer"), m.lCodTer},
                  {QStringLiteral("NomeTer"), m.sNomeTer},
                  {QStringLiteral("DataS"), textoData(m.dDataS)},
                  {QStringLiteral("Valor"), m.dblValor},
                  {QStringLiteral("Tipo"), m.iTipo},
                  {QStringLiteral("Categ"), double(m.iCategoria)},
                  {QStringLiteral("SubCateg"), double(m.iSubCategoria)},
                  {QStringLiteral("Obs"), m.sObs},
                  {QStringLiteral("DocPago"), m.sDocPago}};
    QJsonArray abates;
    for (const AbateTesouraria& a : e.abates)
        abates.append(QJsonObject{{QStringLiteral("TipoDoc"), a.iTipoDoc},
                                  {QStringLiteral("TipoDesc"), a.sTipoDesc},
                                  {QStringLiteral("NumDoc"), a.sNumDoc},
                                  {QStringLiteral("DataDoc"), textoData(a.dDataDoc)},
                                  {QStringLiteral("ValDoc"), a.dblValor},
                                  {QStringLiteral("ValIniDoc"), a.dblValorInicial},
                                  {QStringLiteral("TipoCli"), a.sTipoCli}});
    o.insert(QStringLiteral("abates"), abates);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

ResultadoDe<EscritaTesouraria> escritaDe(const QString& dados)
{
    EscritaTesouraria e;
    if (dados.trimmed().isEmpty())
        return e;
    QJsonParseError erro;
    const QJsonDocument d = QJsonDocument::fromJson(dados.toUtf8(), &erro);
    if (!d.isObject())
        return Resultado::falha(QString::fromUtf8("O movimento pendente da tesouraria não pode ser lido: %1").arg(erro.errorString()));
    const QJsonObject o = d.object();
    const auto data = [](const QJsonValue& v) { return QDate::fromString(v.toString(), Qt::ISODate); };
    MovimentoTesourariaAGravar m;
    m.iConta = qint64(o.value(QStringLiteral("Conta")).toDouble());
    m.sNumCheque = o.value(QStringLiteral("Numero")).toString();
    m.dData = data(o.value(QStringLiteral("Data")));
    m.sTipoTer = o.value(QStringLiteral("TipoTer")).toString();
    m.lCodTer = o.value(QStringLiteral("CodTer")).toInt();
    m.sNomeTer = o.value(QStringLiteral("NomeTer")).toString();
    m.dDataS = data(o.value(QStringLiteral("DataS")));
    m.dblValor = o.value(QStringLiteral("Valor")).toDouble();
    m.iTipo = o.value(QStringLiteral("Tipo")).toInt();
    m.iCategoria = qint64(o.value(QStringLiteral("Categ")).toDouble());
    m.iSubCategoria = qint64(o.value(QStringLiteral("SubCateg")).toDouble());
    m.sObs = o.value(QStringLiteral("Obs")).toString();
    m.sDocPago = o.value(QStringLiteral("DocPago")).toString();
    e.movimento = m;
    for (const QJsonValue& v : o.value(QStringLiteral("abates")).toArray()) {
        const QJsonObject a = v.toObject();
        e.abates.append({a.value(QStringLiteral("TipoDoc")).toInt(), a.value(QStringLiteral("TipoDesc")).toString(),
                         a.value(QStringLiteral("NumDoc")).toString(), data(a.value(QStringLiteral("DataDoc"))),
                         a.value(QStringLiteral("ValDoc")).toDouble(), a.value(QStringLiteral("ValIniDoc")).toDouble(),
                         a.value(QStringLiteral("TipoCli")).toString()});
    }
    return e;
}

struct RegistoPendente {
    QString origem;
    qint64 numMov = 0;
    qint64 revisao = 0;
    QString dados;
};

ResultadoDe<std::optional<RegistoPendente>> lePendente(QSqlDatabase empresa, const QString& chave)
{
    QSqlQuery q(empresa);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT ORIGEM, NUMMOV, REVISAO, DADOS FROM tesourariapend WHERE CHAVE_CABECALHO = ?"),
                      {chave}))
        return ModBD::falhaDe(q, empresa);
    if (!q.next())
        return std::optional<RegistoPendente>();
    return std::optional<RegistoPendente>(
        RegistoPendente{q.value(0).toString(), numeroTesouraria(q.value(1)), q.value(2).toLongLong(), q.value(3).toString()});
}

// The save whose write a cancellation of the header overtook (tesourariasuspensa): its movement
// as the pending write kept it, if the header has one.
ResultadoDe<std::optional<QString>> leSuspensa(QSqlDatabase empresa, const QString& chave)
{
    QSqlQuery q(empresa);
    if (!ModBD::corre(q, QStringLiteral("SELECT DADOS FROM tesourariasuspensa WHERE CHAVE_CABECALHO = ?"), {chave}))
        return ModBD::falhaDe(q, empresa);
    if (!q.next())
        return std::optional<QString>();
    return std::optional<QString>(q.value(0).toString());
}

std::pair<QString, QVariantList> largaSuspensa(const QString& chave)
{
    return {QStringLiteral("DELETE FROM tesourariasuspensa WHERE CHAVE_CABECALHO = ?"), {chave}};
}

} // namespace

namespace {

// registaTesourariaPendente; ligacaoDoCabecalho: the number linked is the header's as stored (the
// write's own transaction has it locked), never the one the caller loaded with the document,
// which a completion on another desk may have linked or let go since.
Resultado registaPendente(QSqlDatabase empresa, const QVariant& chave, qint64 numMov, const EscritaTesouraria& escrita,
                          bool ligacaoDoCabecalho)
{
    const QString k = textoChave(chave);
    QSqlQuery h(empresa);
    if (!ModBD::corre(h,
                      leituraBloqueada(empresa, QStringLiteral("TIPO_DOC_S, NRDOC_S, dorsacab"), QStringLiteral("vrelcabstk"),
                                       QStringLiteral("CHAVE_CABECALHO = ?"), true),
                      {chave}))
        return ModBD::falhaDe(h, empresa);
    const ResultadoDe<std::optional<RegistoPendente>> anterior = lePendente(empresa, k);
    if (!anterior)
        return anterior;
    const bool temCabecalho = h.next();
    if (temCabecalho && ligacaoDoCabecalho)
        numMov = numeroTesouraria(h.value(2));
    if (!*anterior && !escrita.movimento && numMov <= 0)
        return {};
    const QVariant tipo = temCabecalho ? h.value(0) : QVariant(0);
    const QVariant numero = temCabecalho ? h.value(1) : QVariant(QString());
    const QString dados = dadosDe(escrita);
    if (*anterior) {
        // The identity stays: a movement the earlier write made is found under it.
        const qint64 ligado = numMov > 0 ? numMov : (*anterior)->numMov;
        return executa(empresa,
                       QStringLiteral("UPDATE tesourariapend SET NUMMOV = ?, REVISAO = ?, TIPO_DOC = ?, NRDOC = ?, DADOS = ? "
                                      "WHERE CHAVE_CABECALHO = ?"),
                       {ligado, (*anterior)->revisao + 1, tipo, numero, dados, k});
    }
    return executa(empresa,
                   QStringLiteral("INSERT INTO tesourariapend (CHAVE_CABECALHO, ORIGEM, NUMMOV, REVISAO, TIPO_DOC, NRDOC, DADOS) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {k, QUuid::createUuid().toString(), qMax<qint64>(numMov, 0), 1, tipo, numero, dados});
}

} // namespace

Resultado registaTesourariaPendente(QSqlDatabase empresa, const QVariant& chave, qint64 numMov, const EscritaTesouraria& escrita)
{
    return registaPendente(empresa, chave, numMov, escrita, true);
}

namespace {

// What a completion found, for its warning when it fails.
struct Conclusao {
    bool anulado = false;         // the header is cancelled, or gone
    bool remocao = false;         // the write removes the movement
    bool tesourariaFeita = false; // the treasury's part is done: the company's end is what failed
    bool porVerificar = false;    // the movement left for the user to check (see conclui)
    qint64 retomadoSemMovimento = 0; // set back on another desk while this removal took its movement
    bool retomadoPorVerificar = false; // and a movement is under that number again
    qint64 removido = 0;          // the movement the treasury's part committed removed
    bool cedeu = false;           // the write found ended, or another's, by another desk: left to it
};

// Whether the header chave is cancelled, or gone (deleted for good).
ResultadoDe<bool> anuladoOuEliminado(QSqlDatabase empresa, const QVariant& chave)
{
    QSqlQuery h(empresa);
    if (!ModBD::corre(h, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
        return ModBD::falhaDe(h, empresa);
    return !h.next() || Regras::anulado(h.value(0));
}

// The movement the header chave links as it stands (0: none).
ResultadoDe<qint64> ligacaoActual(QSqlDatabase empresa, const QVariant& chave)
{
    QSqlQuery h(empresa);
    if (!ModBD::corre(h, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
        return ModBD::falhaDe(h, empresa);
    return h.next() ? numeroTesouraria(h.value(0)) : qint64(0);
}

// The rows of a pending write's identity in the treasury, made when it has none: its mark
// (naming no movement, 0), which a completion reads locked and so never as a gap another
// document's row goes into, and its revision (0), the document's lock, which every transaction
// deciding on the identity's movement writes first.
Resultado garanteLinhaOrigem(QSqlDatabase tesouraria, const QString& origem)
{
    if (Resultado f = garanteTabelaOrigem(tesouraria); !f)
        return f;
    if (Resultado f = garanteTabela(tesouraria, kTabelaRevisao, QStringLiteral("Revisao INTEGER NOT NULL")); !f)
        return f;
    for (const auto& [tabela, coluna] : {std::pair{kTabelaOrigem, QStringLiteral("NumMov")}, std::pair{kTabelaRevisao, QStringLiteral("Revisao")}}) {
        const auto existe = [&]() -> ResultadoDe<bool> {
            QSqlQuery q(tesouraria);
            if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Origem = ?").arg(tabela), {origem}))
                return ModBD::falhaDe(q, tesouraria);
            return q.next() && q.value(0).toLongLong() > 0;
        };
        const ResultadoDe<bool> ja = existe();
        if (!ja)
            return ja;
        if (*ja)
            continue;
        QSqlQuery i(tesouraria);
        if (!ModBD::corre(i, QStringLiteral("INSERT INTO %1 (Origem, %2) VALUES (?, 0)").arg(tabela, coluna), {origem})) {
            // Made meanwhile by another desk's completion of the same write.
            const ResultadoDe<bool> outra = existe();
            if (outra && *outra)
                continue;
            return ModBD::falhaDe(i, tesouraria);
        }
    }
    return {};
}

// The document's lock, in the treasury transaction open on tesouraria: the identity's revision
// raised, as the transaction's first statement. On a server the row stays locked to the
// transaction's end, and a plain read after it answers a snapshot taken once every earlier holder
// of the lock committed; on a Galera cluster, where no lock holds beyond its own node, two such
// transactions on two nodes have written one row, and the cluster lets only one of them commit:
// the other is rolled back (a conflict) and runs again from what is stored.
Resultado escreveRevisao(QSqlDatabase tesouraria, const QString& origem)
{
    QSqlQuery q(tesouraria);
    if (!ModBD::corre(q, QStringLiteral("UPDATE %1 SET Revisao = Revisao + 1 WHERE Origem = ?").arg(kTabelaRevisao), {origem}))
        return ModBD::falhaDe(q, tesouraria);
    return {};
}

// Whether the header chave is cancelled, or gone, read locked in the company transaction open on
// empresa: a document set back on another desk meanwhile is read as that desk committed it.
ResultadoDe<bool> anuladoBloqueado(QSqlDatabase empresa, const QVariant& chave)
{
    QSqlQuery h(empresa);
    if (!ModBD::corre(h,
                      leituraBloqueada(empresa, QStringLiteral("MARCA_S"), QStringLiteral("vrelcabstk"),
                                       QStringLiteral("CHAVE_CABECALHO = ?"), true),
                      {chave}))
        return ModBD::falhaDe(h, empresa);
    return !h.next() || Regras::anulado(h.value(0));
}

// A movement a completion removed (removido) from a document set back meanwhile on another desk,
// which counts now, in the company transaction open on empresa, the header locked: the number
// leaves the header and the pending save that may name it (its statement added to sqls).
// Whatever is under it now (the document's payment written again by a save on that desk, or
// another document's that took the freed number) only the user can tell, and is told to check
// (c.retomadoSemMovimento, c.retomadoPorVerificar). A number a completion has named since (the
// freed number taken again by the document's own save made pending again at the set-back, and
// linked) is that write's, and stays.
Resultado largaRemovido(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, qint64 removido, Conclusao& c,
                        QList<std::pair<QString, QVariantList>>& sqls)
{
    if (removido <= 0)
        return {};
    QSqlQuery o(tesouraria);
    if (!ModBD::corre(o, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumMov = ?").arg(kTabelaOrigem), {removido}))
        return ModBD::falhaDe(o, tesouraria);
    if (o.next() && o.value(0).toLongLong() > 0)
        return {};
    QSqlQuery q(empresa);
    if (!ModBD::corre(q, QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ? AND dorsacab = ?"),
                      {0, chave, removido}))
        return ModBD::falhaDe(q, empresa);
    if (q.numRowsAffected() > 0) {
        c.retomadoSemMovimento = removido;
        QSqlQuery m(tesouraria);
        if (!ModBD::corre(m, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {removido}))
            return ModBD::falhaDe(m, tesouraria);
        c.retomadoPorVerificar = m.next() && m.value(0).toLongLong() > 0;
    }
    sqls.append({QStringLiteral("UPDATE tesourariapend SET NUMMOV = 0, REVISAO = REVISAO + 1 WHERE CHAVE_CABECALHO = ? AND NUMMOV = ?"),
                 {textoChave(chave), removido}});
    return {};
}

// After a run whose treasury part removed the movement removido and whose end in the company was
// rolled back, a later run found the write ended by another desk. A set-back on another node of
// a cluster ends it having read the treasury before that removal committed there (its own
// treasury commit, which only raises the revision, then loses to the removal's), and links the
// number as still the document's: the document counting again, the number leaves it and the
// user is told, as when the end meets the set-back itself.
Resultado acertaRemovido(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, qint64 removido, Conclusao& c)
{
    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return ModBD::falhaTransacao(empresa, t);
    const ResultadoDe<bool> anulado = anuladoBloqueado(empresa, chave);
    if (!anulado || *anulado)
        return anulado;
    QList<std::pair<QString, QVariantList>> sqls;
    if (Resultado f = largaRemovido(empresa, tesouraria, chave, removido, c, sqls); !f)
        return f;
    if (Resultado f = executaTodasEm(empresa, sqls); !f)
        return f;
    if (!t.confirma())
        return ModBD::falhaTransacao(empresa, t);
    return {};
}

ResultadoDe<std::optional<qint64>> conclui(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                           Conclusao& c)
{
    const QString k = textoChave(chave);
    const ResultadoDe<std::optional<RegistoPendente>> lido = lePendente(empresa, k);
    if (!lido)
        return lido;
    if (!*lido) {
        c.cedeu = true;
        return std::optional<qint64>();
    }

    // A cancelled document has no movement to write: a save of it still pending (recorded before
    // it was cancelled, or by an older version's cancellation, which left it) removes the one it
    // may have made. So does a document deleted for good since. Read here for the warning of a
    // completion that cannot start; what is done is decided on what is read under the lock.
    const auto le = [&](const RegistoPendente& p) -> Resultado {
        const ResultadoDe<bool> anulado = anuladoOuEliminado(empresa, chave);
        if (!anulado)
            return anulado;
        c.anulado = *anulado;
        c.remocao = c.anulado || p.dados.trimmed().isEmpty();
        // An older version's save on a cancelled header: only the treasury can tell what it
        // leaves (see below); until then it is never promised as a removal.
        c.porVerificar = c.anulado && !p.dados.trimmed().isEmpty() && p.numMov > 0;
        return {};
    };
    if (Resultado f = le(**lido); !f)
        return f;
    if (!tesourariaAberta(tesouraria))
        return Resultado::falha(QString::fromUtf8("A ligação à tesouraria não está aberta."));
    const QString origem = (*lido)->origem;
    passo(PassoTesouraria::PendenteLido, chave);

    // The document's lock: its write's identity in the treasury, its revision raised first and
    // held to the treasury's commit (also by a completion that finds nothing to do, a removal
    // with no movement yet above all: what it read is what another desk's write in flight meets).
    if (Resultado f = garanteLinhaOrigem(tesouraria, origem); !f)
        return f;
    Dialecto::Transacao tt(tesouraria);
    if (!tt.activa())
        return ModBD::falhaTransacao(tesouraria, tt);
    if (Resultado f = escreveRevisao(tesouraria, origem); !f)
        return f;
    // What the treasury holds under the identity: the movement a completion made (> 0), or the
    // one a removal took away (< 0, its number negated). One already removed is gone, whoever
    // holds its number now.
    const ResultadoDe<qint64> daOrigem = marcaDaOrigem(tesouraria, origem, true);
    if (!daOrigem)
        return daOrigem;
    // The document as it stands now. Its write ended meanwhile by another desk's completion (its
    // pending mark gone, or another's in its place: saved again since, or deleted for good) has
    // been brought to what the document called for then, and a later change brings its own
    // completion: this one gives way, and answers the link that holds.
    const ResultadoDe<std::optional<RegistoPendente>> agora = lePendente(empresa, k);
    if (!agora)
        return agora;
    if (!*agora || (*agora)->origem != origem) {
        tt.desfaz();
        c.cedeu = true;
        const ResultadoDe<qint64> ligado = ligacaoActual(empresa, chave);
        if (!ligado)
            return ligado;
        return std::optional<qint64>(*ligado);
    }
    const RegistoPendente& p = **agora;
    if (Resultado f = le(p); !f)
        return f;
    const ResultadoDe<EscritaTesouraria> escrita = escritaDe(p.dados);
    if (!escrita)
        return escrita;

    // The movement this write is about: the one linked, else one an interrupted write made.
    qint64 numMov = *daOrigem < 0 && -*daOrigem == p.numMov ? 0 : p.numMov;
    if (numMov <= 0 && *daOrigem > 0)
        numMov = *daOrigem;
    // A save still pending on a cancelled header was left by an older version's cancellation,
    // which removed the linked movement itself when the treasury was at hand and named no
    // removal: the movement under the number may be the document's still, or another's since.
    // Nothing tells which, so it is left for the user to check, never removed on a guess.
    c.porVerificar = false;
    if (c.anulado && escrita->movimento && *daOrigem == 0 && numMov > 0) {
        QSqlQuery m(tesouraria);
        if (!ModBD::corre(m, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numMov}))
            return ModBD::falhaDe(m, tesouraria);
        c.porVerificar = m.next() && m.value(0).toLongLong() > 0;
        if (c.porVerificar)
            numMov = 0;
    }
    qint64 numero = 0;
    if (!c.remocao) {
        const ResultadoDe<qint64> n = escreveMovimento(tesouraria, numMov, *escrita->movimento, escrita->abates, p.origem, false);
        if (!n)
            return n;
        numero = *n;
    } else if (Resultado f = apagaMovimento(tesouraria, numMov, p.origem, false); !f) {
        return f;
    }
    passo(PassoTesouraria::TesourariaPorConfirmar, chave);
    if (!tt.confirma())
        return ModBD::falhaTransacao(tesouraria, tt);
    c.tesourariaFeita = true;
    passo(PassoTesouraria::TesourariaFeita, chave);

    // The link and the end of the pending write together. A cancelled header whose movement is
    // removed keeps the number negated: no link (as 0 is none), and this program's own removal,
    // which a document set back counting again is told about. One whose movement is left for the
    // user to check keeps that number as a cancellation that left no mark keeps it: set back, the
    // document lets it go, never writing to it again, and the user is told to check it once more.
    // A save recorded meanwhile (another revision) stays pending, now knowing its movement.
    const qint64 removido = !c.remocao || c.porVerificar ? 0 : numMov > 0 ? numMov : *daOrigem < 0 ? -*daOrigem : 0;
    c.removido = removido;
    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return ModBD::falhaTransacao(empresa, t);
    // The header as it stands now, locked: a document set back on another desk meanwhile had this
    // write settled there, as that desk found it, and it is that desk's now. A movement removed
    // here is gone all the same, and the user is told.
    const ResultadoDe<bool> lidoAgora = anuladoBloqueado(empresa, chave);
    if (!lidoAgora)
        return lidoAgora;
    const bool anuladoAgora = *lidoAgora;
    QList<std::pair<QString, QVariantList>> sqls;
    qint64 numeroDito = numero;
    if (c.anulado && !anuladoAgora) {
        if (Resultado f = largaRemovido(empresa, tesouraria, chave, removido, c, sqls); !f)
            return f;
    } else {
        // Compared and set: a completion of the same write that ended it meanwhile (its mark gone)
        // linked what it found under the lock, after this one's treasury part; a later save's or
        // cancellation's (another revision) brings its own completion, which meets this write's
        // movement under the identity. A header cancelled now links nothing.
        QSqlQuery m(empresa);
        if (!ModBD::corre(m, QStringLiteral("SELECT ORIGEM FROM tesourariapend WHERE CHAVE_CABECALHO = ?"), {k}))
            return ModBD::falhaDe(m, empresa);
        if (!m.next() || m.value(0).toString() != p.origem) {
            c.cedeu = true;
            const ResultadoDe<qint64> ligado = ligacaoActual(empresa, chave);
            if (!ligado)
                return ligado;
            return std::optional<qint64>(*ligado);
        }
        if (anuladoAgora)
            numeroDito = 0;
        sqls = {{QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ? AND %1").arg(Regras::sqlNaoAnulado()),
                 {numero, chave}},
                {QStringLiteral("UPDATE tesourariapend SET NUMMOV = ? WHERE CHAVE_CABECALHO = ?"), {numero, k}},
                {QStringLiteral("DELETE FROM tesourariapend WHERE CHAVE_CABECALHO = ? AND REVISAO = ?"), {k, p.revisao}}};
        if (c.porVerificar)
            sqls.append({QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ? AND %1").arg(Regras::sqlAnulado()),
                         {p.numMov, chave}});
        else if (c.anulado && removido > 0)
            sqls.append({QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ? AND dorsacab = ? AND %1")
                             .arg(Regras::sqlAnulado()),
                         {-removido, chave, removido}});
    }
    if (Resultado f = executaTodasEm(empresa, sqls); !f)
        return f;
    if (!t.confirma())
        return ModBD::falhaTransacao(empresa, t);
    return std::optional<qint64>(numeroDito);
}

// What a completion that failed leaves, read as it stands once its last run is over: another
// desk's completion may have ended the write meanwhile, or changed it, and an earlier run may
// have done the treasury's part. Its warning then says what is so. A write no longer pending was
// brought to what the document called for by whoever ended it: the link that holds is answered
// (nothing is to be told). When the state cannot be read the runs' own account stands.
std::optional<qint64> comoFicou(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, Conclusao& c)
{
    const ResultadoDe<std::optional<RegistoPendente>> lido = lePendente(empresa, textoChave(chave));
    if (!lido)
        return std::nullopt;
    if (!*lido) {
        const ResultadoDe<qint64> ligado = ligacaoActual(empresa, chave);
        return ligado ? std::optional<qint64>(*ligado) : std::nullopt;
    }
    const ResultadoDe<bool> anulado = anuladoOuEliminado(empresa, chave);
    if (!anulado || c.porVerificar || !tesourariaAberta(tesouraria))
        return std::nullopt;
    c.anulado = *anulado;
    c.remocao = c.anulado || (*lido)->dados.trimmed().isEmpty();
    const ResultadoDe<bool> temOrigem =
        Dialecto::existeTabela(tesouraria, kTabelaOrigem).comValor([](bool existe) -> ResultadoDe<bool> { return existe; });
    if (!temOrigem)
        return std::nullopt;
    if (!*temOrigem) {
        c.tesourariaFeita = false;
        return std::nullopt;
    }
    const ResultadoDe<qint64> marca = marcaDaOrigem(tesouraria, (*lido)->origem);
    if (!marca)
        return std::nullopt;
    if (c.remocao) {
        // Removed under the identity.
        c.tesourariaFeita = *marca < 0;
    } else {
        QSqlQuery m(tesouraria);
        c.tesourariaFeita = *marca > 0 && ModBD::corre(m, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {*marca})
                            && m.next() && m.value(0).toLongLong() > 0;
    }
    return std::nullopt;
}

// A completion run again from the start while it loses a conflict with another desk's write (a
// lock held past the wait, a deadlock, on a cluster another node's commit of the same document's
// lock or header), within the wait of a save: each run reads the pending write, the document and
// the treasury as they stand then, so that what an earlier run did is found, never done twice.
// A failure that ends it is told as what it left (comoFicou), or, the write ended meanwhile on
// another desk, answered as the link that holds.
ResultadoDe<std::optional<qint64>> concluiRepetindo(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                                     Conclusao& c)
{
    ModBD::EsperaConflitos espera;
    qint64 removidoAntes = 0;   // the movement a run removed whose end in the company was rolled back
    for (;;) {
        c = {};
        ResultadoDe<std::optional<qint64>> r = conclui(empresa, tesouraria, chave, c);
        bool acerto = false;   // the header's number, removed by an earlier run, could not be let go
        if (r && c.cedeu && removidoAntes > 0) {
            if (const Resultado f = acertaRemovido(empresa, tesouraria, chave, removidoAntes, c); !f) {
                r = f;
                acerto = true;
            } else if (c.retomadoSemMovimento > 0) {
                return std::optional<qint64>(0);
            }
        }
        if (r || r.recusado())
            return r;
        if (c.tesourariaFeita && c.removido > 0)
            removidoAntes = c.removido;
        if (r.conflito() && espera.aguarda())
            continue;
        if (acerto) {
            // The movement is gone; only the company's record of it failed.
            c.remocao = true;
            c.tesourariaFeita = true;
            return r;
        }
        if (const std::optional<qint64> ligado = comoFicou(empresa, tesouraria, chave, c))
            return std::optional<qint64>(*ligado);
        return r;
    }
}

} // namespace

ResultadoDe<std::optional<qint64>> completaTesourariaPendente(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                              const QVariant& chave, bool* feitaNaTesouraria)
{
    Conclusao c;
    ResultadoDe<std::optional<qint64>> r = concluiRepetindo(empresa, tesouraria, chave, c);
    if (feitaNaTesouraria)
        *feitaNaTesouraria = !r && c.tesourariaFeita;
    return r;
}

ResultadoDe<QList<TesourariaPendente>> completaTesourariasPendentes(QSqlDatabase empresa, QSqlDatabase tesouraria)
{
    QList<TesourariaPendente> pendentes;
    {
        QSqlQuery q(empresa);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT p.CHAVE_CABECALHO, d.DOC_NOME, p.NRDOC, p.NUMMOV, p.ORIGEM FROM tesourariapend p "
                                         "LEFT JOIN vreldocstk d ON d.DOC_COD = p.TIPO_DOC ORDER BY p.TIPO_DOC, p.NRDOC"),
                          {}))
            return ModBD::falhaDe(q, empresa);
        while (q.next()) {
            TesourariaPendente p;
            p.chave = chaveDoTexto(q.value(0).toString());
            p.sTipo = q.value(1).toString().trimmed();
            p.sNumero = q.value(2).toString().trimmed();
            p.numMov = numeroTesouraria(q.value(3));
            p.bEliminado = q.value(0).toString().trimmed() == q.value(4).toString().trimmed();
            pendentes.append(p);
        }
    }
    QList<TesourariaPendente> ficam;
    for (TesourariaPendente& p : pendentes) {
        Conclusao c;
        const ResultadoDe<std::optional<qint64>> r = concluiRepetindo(empresa, tesouraria, p.chave, c);
        if (r && c.retomadoSemMovimento > 0) {
            p.numMov = c.retomadoSemMovimento;
            p.bRetomadoSemMovimento = true;
            p.bPorVerificar = c.retomadoPorVerificar;
            ficam.append(p);
        } else if (r && c.porVerificar) {
            p.bAnulado = true;
            p.bPorVerificar = true;
            ficam.append(p);
        } else if (!r) {
            p.bAnulado = c.anulado;
            p.bRemocao = c.remocao;
            p.bPorVerificar = c.porVerificar;
            p.bApagado = c.remocao && c.tesourariaFeita && !c.porVerificar;
            p.bGravado = !c.remocao && c.tesourariaFeita;
            p.falha = r;
            ficam.append(p);
        }
    }
    return ficam;
}

QString textoTesourariasPendentes(const QList<TesourariaPendente>& pendentes)
{
    QString porGravar;
    QString porApagar;
    QString anuladosPorApagar;
    QString porVerificar;
    QStringList proprios;
    for (const TesourariaPendente& p : pendentes) {
        const QString documento = QStringLiteral("documento %1").arg(p.sTipo).trimmed();
        // A document deleted for good is named by what no other document takes: its movement, its
        // third party and amount.
        const QString eliminado = QString::fromUtf8("Documento eliminado (%1)").arg(p.sNumero.trimmed());
        const QString nome = p.bEliminado ? eliminado : QString::fromUtf8("%1 nº %2").arg(p.sTipo, p.sNumero);
        const QString nomeMovimento =
            p.bEliminado && p.numMov > 0 ? QString::fromUtf8("%1, movimento nº %2").arg(eliminado).arg(p.numMov) : nome;
        if (p.bRetomadoSemMovimento) {
            proprios << QStringLiteral("%1: %2").arg(
                nome, textoRetomaTesouraria(p.numMov, p.bPorVerificar ? Retoma::PorVerificarGravar : Retoma::MovimentoApagado));
            continue;
        }
        if (p.bPorVerificar) {
            porVerificar += QString::fromUtf8("\n%1: movimento nº %2").arg(nome).arg(p.numMov);
            continue;
        }
        // A removal done or in doubt, and a write in doubt, each in its own words: the write may
        // well be done, and is never said not to be.
        if (p.bRemocao && (p.bApagado || p.falha.porConfirmar())) {
            const QString feito = p.bEliminado ? QString::fromUtf8("O documento eliminado (%1) tinha sido anulado").arg(p.sNumero.trimmed())
                                  : p.bAnulado ? QString::fromUtf8("O %1 nº %2 foi anulado").arg(documento, p.sNumero)
                                               : QString::fromUtf8("O %1 nº %2 foi gravado").arg(documento, p.sNumero);
            proprios << textoFalhaApagaTesouraria(feito, p.numMov, p.falha, p.bApagado);
            continue;
        }
        if (p.bGravado || p.falha.porConfirmar()) {
            proprios << textoFalhaTesouraria(p.sNumero, p.falha, documento, p.bGravado);
            continue;
        }
        (!p.bRemocao ? porGravar : p.bAnulado ? anuladosPorApagar : porApagar) +=
            QStringLiteral("\n%1: %2").arg(nomeMovimento, causaFalha(p.falha));
    }
    QStringList paragrafos;
    if (!porGravar.isEmpty())
        paragrafos << QString::fromUtf8("Os movimentos na tesouraria dos seguintes documentos ainda não foram gravados. "
                                        "Serão gravados quando a empresa for aberta de novo com a tesouraria disponível, "
                                        "ou quando o documento for gravado outra vez:\n")
                          + porGravar;
    if (!porApagar.isEmpty())
        paragrafos << QString::fromUtf8("Os movimentos na tesouraria dos seguintes documentos ainda não foram apagados. "
                                        "Serão apagados quando a empresa for aberta de novo com a tesouraria disponível:\n")
                          + porApagar;
    if (!anuladosPorApagar.isEmpty())
        paragrafos << QString::fromUtf8("Os seguintes documentos foram anulados, mas os seus movimentos na tesouraria ainda não "
                                        "foram apagados. Serão apagados quando a empresa for aberta de novo com a tesouraria "
                                        "disponível:\n")
                          + anuladosPorApagar;
    if (!porVerificar.isEmpty())
        paragrafos << QString::fromUtf8("Os seguintes documentos foram anulados por uma versão anterior do programa sem que o seu "
                                        "movimento na tesouraria ficasse acertado. Verifique na tesouraria se o movimento indicado "
                                        "ainda é do documento e, se for, apague-o:\n")
                          + porVerificar;
    return (paragrafos + proprios).join(QStringLiteral("\n\n"));
}

ResultadoDe<bool> tesourariaLigada(const QSqlDatabase& empresa)
{
    QSqlQuery q(empresa);
    if (!ModBD::corre(q, QStringLiteral("SELECT dsbase FROM vrelprmstk"), {}))
        return ModBD::falhaDe(q, empresa);
    return q.next() && !q.value(0).toString().trimmed().isEmpty();
}

Resultado registaRemocaoTesouraria(QSqlDatabase empresa, const QSqlDatabase& tesouraria, const QVariant& chave, qint64 numMov)
{
    // A company linked to no treasury has none to remove it from: a pending save is replaced all
    // the same.
    bool remove = tesourariaAberta(tesouraria);
    if (!remove && numMov > 0) {
        const ResultadoDe<bool> ligada = tesourariaLigada(empresa);
        if (!ligada)
            return ligada;
        remove = *ligada;
    }
    // A save still pending (its movement maybe not written yet, maybe being written on another
    // desk) is kept apart: set back, the document makes it pending again.
    const QString k = textoChave(chave);
    const ResultadoDe<std::optional<RegistoPendente>> anterior = lePendente(empresa, k);
    if (!anterior)
        return anterior;
    if (*anterior && !(*anterior)->dados.trimmed().isEmpty())
        if (Resultado f = executaTodasEm(empresa, {largaSuspensa(k),
                                                   {QStringLiteral("INSERT INTO tesourariasuspensa (CHAVE_CABECALHO, DADOS) VALUES (?, ?)"),
                                                    {k, (*anterior)->dados}}});
            !f)
            return f;
    return registaPendente(empresa, chave, remove ? numMov : 0, {}, false);
}

QString completaRemocaoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave, qint64 numMov,
                                  const QString& cancelado)
{
    if (!tesourariaAberta(tesouraria)) {
        // The removal waits for the treasury; told, so that the movement is not taken for gone.
        const ResultadoDe<std::optional<RegistoPendente>> lido = lePendente(empresa, textoChave(chave));
        if (lido && !*lido)
            return {};
        return textoFalhaApagaTesouraria(cancelado, numMov,
                                         lido ? Resultado::falha(QString::fromUtf8("A ligação à tesouraria não está aberta."))
                                              : static_cast<const Resultado&>(lido));
    }
    Conclusao c;
    const ResultadoDe<std::optional<qint64>> r = concluiRepetindo(empresa, tesouraria, chave, c);
    if (r)
        return c.retomadoSemMovimento > 0
                   ? textoRetomaTesouraria(c.retomadoSemMovimento,
                                           c.retomadoPorVerificar ? Retoma::PorVerificarGravar : Retoma::MovimentoApagado)
                   : QString();
    return textoFalhaApagaTesouraria(cancelado, numMov, r, c.tesourariaFeita);
}

BloqueioTesouraria::BloqueioTesouraria() = default;
BloqueioTesouraria::~BloqueioTesouraria() { liberta(); }

void BloqueioTesouraria::liberta()
{
    if (m_transacao && m_transacao->activa())
        m_transacao->desfaz();
    m_transacao.reset();
}

void BloqueioTesouraria::confirma()
{
    // Only the revision was written: a commit refused (on a cluster, another node's completion
    // of the same write committed first) leaves nothing undone here, and that completion's end
    // in the company, after this set-back's, says what became of the movement.
    if (m_transacao && m_transacao->activa())
        m_transacao->confirma();
    m_transacao.reset();
}

ResultadoDe<QString> retomaTesourariaPendente(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                              BloqueioTesouraria& bloqueio, bool* escritaPendente)
{
    bloqueio.liberta();
    if (escritaPendente)
        *escritaPendente = false;
    const QString k = textoChave(chave);
    const ResultadoDe<std::optional<RegistoPendente>> lido = lePendente(empresa, k);
    if (!lido)
        return lido;
    // A save whose write the cancellation overtook is made pending again, as the document's
    // latest save, once the document counts: its movement is written (or the one its write made
    // rewritten) by the completion that follows, and nothing is left for the user to do. Without
    // a treasury for the company there is nothing to write.
    ResultadoDe<std::optional<QString>> suspensa = leSuspensa(empresa, k);
    if (!suspensa)
        return suspensa;
    if (*suspensa && !tesourariaAberta(tesouraria)) {
        const ResultadoDe<bool> ligada = tesourariaLigada(empresa);
        if (!ligada)
            return ligada;
        if (!*ligada) {
            if (Resultado f = executaTodasEm(empresa, {largaSuspensa(k)}); !f)
                return f;
            *suspensa = std::nullopt;
        }
    }
    if (*suspensa && !*lido) {
        // Nothing pending: no completion can be under way, and the save is recorded anew (a new
        // identity), the header's number let go first (a movement this program removed for the
        // cancellation is the document's no more: the save gets its own).
        const ResultadoDe<EscritaTesouraria> escrita = escritaDe(**suspensa);
        if (!escrita)
            return escrita;
        if (Resultado f = executaTodasEm(empresa, {{QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ?"),
                                                    {0, chave}},
                                                   largaSuspensa(k)});
            !f)
            return f;
        if (Resultado f = registaPendente(empresa, chave, 0, *escrita, true); !f)
            return f;
        if (escritaPendente)
            *escritaPendente = true;
        return QString();
    }
    // A save still pending (only an older version's cancellation leaves one on a cancelled
    // header) is written at its completion, now that the document counts: as a new movement when
    // it names none.
    const bool gravacao = *lido && !(*lido)->dados.trimmed().isEmpty();
    if (gravacao && (*lido)->numMov <= 0)
        return QString();
    double guardado = 0;   // the header's number as stored: negated once this program removed it
    {
        QSqlQuery h(empresa);
        if (!ModBD::corre(h,
                          leituraBloqueada(empresa, QStringLiteral("dorsacab"), QStringLiteral("vrelcabstk"),
                                           QStringLiteral("CHAVE_CABECALHO = ?"), true),
                          {chave}))
            return ModBD::falhaDe(h, empresa);
        guardado = h.next() ? valorNumerico(h.value(0)) : 0;
    }
    const qint64 ligado = guardado > 0 ? qint64(std::llround(guardado)) : 0;
    const std::pair<QString, QVariantList> semNumero{QStringLiteral("UPDATE vrelcabstk SET dorsacab = ? WHERE CHAVE_CABECALHO = ?"),
                                                     {0, chave}};
    const std::pair<QString, QVariantList> largaPendente{QStringLiteral("DELETE FROM tesourariapend WHERE CHAVE_CABECALHO = ?"), {k}};
    if (!*lido) {
        if (guardado < 0) {
            // This program removed the movement when it cancelled the document.
            if (Resultado f = executaTodasEm(empresa, {semNumero}); !f)
                return f;
            return textoRetomaTesouraria(qint64(std::llround(-guardado)), Retoma::MovimentoApagado);
        }
        if (ligado <= 0)
            return QString();
    }
    if (!tesourariaAberta(tesouraria)) {
        // Whether the movement is still the document's (its removal not carried out) or its
        // number another's now only the treasury tells: refused while the company is linked to
        // one. A company linked to none has no treasury to write or remove a movement in: what
        // is pending goes, and the number with it.
        const ResultadoDe<bool> ligada = tesourariaLigada(empresa);
        if (!ligada)
            return ligada;
        if (*ligada)
            return Resultado::recusada(QString::fromUtf8("Este documento tem um movimento na tesouraria e a ligação à tesouraria "
                                                         "não está aberta. Não é possível mudar a sua situação."),
                                       QStringLiteral("Protector do software"));
        const qint64 numero = *lido ? qMax((*lido)->numMov, ligado) : ligado;
        if (Resultado f = executaTodasEm(empresa, *lido ? QList{semNumero, largaPendente} : QList{semNumero}); !f)
            return f;
        return numero > 0 ? textoRetomaTesouraria(numero, Retoma::PorVerificarGravar) : QString();
    }
    // The document's lock, as a completion takes it, held to the caller's company commit: what a
    // completion on another desk removed or wrote is read as it committed it, and one still to
    // come finds the write as this set-back leaves it.
    if (*lido) {
        if (Resultado f = garanteLinhaOrigem(tesouraria, (*lido)->origem); !f)
            return f;
        bloqueio.m_transacao = std::make_unique<Dialecto::Transacao>(tesouraria);
        if (!bloqueio.m_transacao->activa())
            return ModBD::falhaTransacao(tesouraria, *bloqueio.m_transacao);
        if (Resultado f = escreveRevisao(tesouraria, (*lido)->origem); !f)
            return f;
    }
    const ResultadoDe<qint64> daOrigem =
        *lido ? marcaDaOrigem(tesouraria, (*lido)->origem, true) : ResultadoDe<qint64>(qint64(0));
    if (!daOrigem)
        return daOrigem;
    if (*lido && !gravacao && *suspensa) {
        // The cancellation's removal still pending, held here: the overtaken save takes its place
        // under the same identity (a later revision), so that its completion finds the movement
        // any completion made for it and rewrites it, or writes a new one for one removed.
        if (Resultado f = executaTodasEm(empresa, {semNumero,
                                                   {QStringLiteral("UPDATE tesourariapend SET DADOS = ?, REVISAO = REVISAO + 1 "
                                                                   "WHERE CHAVE_CABECALHO = ?"),
                                                    {**suspensa, k}},
                                                   largaSuspensa(k)});
            !f)
            return f;
        if (escritaPendente)
            *escritaPendente = true;
        return QString();
    }
    if (*suspensa)
        if (Resultado f = executaTodasEm(empresa, {largaSuspensa(k)}); !f)
            return f;
    if (*lido && !gravacao) {
        // Its removal not carried out: the movement stays the document's. Carried out (only the
        // company's end lost): the movement is gone, and its number may be another document's now.
        if (*daOrigem < 0) {
            if (Resultado f = executaTodasEm(empresa, {semNumero, largaPendente}); !f)
                return f;
            return textoRetomaTesouraria(-*daOrigem, Retoma::MovimentoApagado);
        }
        if (Resultado f = executaTodasEm(empresa, {{semNumero.first, {qMax((*lido)->numMov, *daOrigem), chave}}, largaPendente}); !f)
            return f;
        return QString();
    }
    // The save's own identity names its movement (made, or removed): its completion goes by it.
    if (gravacao && *daOrigem != 0)
        return QString();
    // Otherwise the number was kept through a cancellation that left no mark of its own (an older
    // version's, or one in a company then linked to no treasury): the movement under it may be
    // the document's still, or another's since. Nothing tells which, so the number is never
    // written to again. A save still pending is written as a new movement (its revision moved on,
    // so that a completion of it already under way never ends it); without one, the document gets
    // a movement again when saved with its account.
    const qint64 numero = gravacao ? (*lido)->numMov : ligado;
    QSqlQuery t(tesouraria);
    if (!ModBD::corre(t, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}))
        return ModBD::falhaDe(t, tesouraria);
    const bool existe = t.next() && t.value(0).toLongLong() > 0;
    QList<std::pair<QString, QVariantList>> sqls{semNumero};
    if (gravacao)
        sqls.append({QStringLiteral("UPDATE tesourariapend SET NUMMOV = 0, REVISAO = REVISAO + 1 WHERE CHAVE_CABECALHO = ?"), {k}});
    if (Resultado f = executaTodasEm(empresa, sqls); !f)
        return f;
    if (!existe)
        return gravacao ? QString() : textoRetomaTesouraria(numero, Retoma::MovimentoApagado);
    return textoRetomaTesouraria(numero, gravacao ? Retoma::PorVerificar : Retoma::PorVerificarGravar);
}

QString textoRetomaTesouraria(qint64 numMov, Retoma caso)
{
    const QString gravar = QString::fromUtf8("Para o documento voltar a ter um movimento na tesouraria, escolha a conta no "
                                             "documento e grave-o outra vez.");
    if (caso == Retoma::MovimentoApagado)
        return QString::fromUtf8("A situação do documento foi mudada, mas o movimento nº %1 da tesouraria, que era deste "
                                 "documento, foi apagado. %2")
            .arg(numMov)
            .arg(gravar);
    return QString::fromUtf8("A situação do documento foi mudada. O documento tinha sido anulado sem que o seu movimento na "
                             "tesouraria ficasse acertado, e deixou de estar ligado a ele. Verifique na tesouraria se o "
                             "movimento nº %1 ainda é deste documento e, se for, apague-o%2")
        .arg(numMov)
        .arg(caso == Retoma::PorVerificar ? QString::fromUtf8(": o documento terá um movimento novo.")
                                          : QStringLiteral(". ") + gravar);
}

Resultado cabecalhoEliminadoTesouraria(QSqlDatabase empresa, const QVariant& chave)
{
    const QString k = textoChave(chave);
    // What stays pending is named from now on by its third party and amount (with its movement's
    // number): the type and number may be a new document's.
    QString descricao;
    {
        QSqlQuery h(empresa);
        if (!ModBD::corre(h, QStringLiteral("SELECT NOME_CLIENTE_S, LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
            return ModBD::falhaDe(h, empresa);
        if (h.next()) {
            const QString valor = QLocale(QLocale::Portuguese, QLocale::Portugal).toString(valorNumerico(h.value(1)), 'f', 2);
            const QString nome = h.value(0).toString().trimmed().left(48 - valor.size());
            descricao = nome.isEmpty() ? valor : nome + QStringLiteral(", ") + valor;
        }
    }
    return executaTodasEm(empresa,
                          {{QStringLiteral("DELETE FROM tesourariapend WHERE CHAVE_CABECALHO = ? AND DADOS IS NOT NULL AND DADOS <> '' "
                                           "AND EXISTS (SELECT 1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ? AND %1)")
                                .arg(Regras::sqlNaoAnulado()),
                            {k, chave}},
                           {QStringLiteral("UPDATE tesourariapend SET CHAVE_CABECALHO = ORIGEM, TIPO_DOC = 0, NRDOC = ? "
                                           "WHERE CHAVE_CABECALHO = ?"),
                            {descricao, k}},
                           largaSuspensa(k)});
}

ResultadoDe<qint64> gravaMovimentoTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const QVariant& chave,
                                             qint64 numMov, const std::optional<MovimentoTesourariaAGravar>& movimento,
                                             const QList<AbateTesouraria>& abates)
{
    {
        Dialecto::Transacao t(empresa);
        if (!t.activa())
            return ModBD::falhaTransacao(empresa, t);
        if (Resultado f = registaTesourariaPendente(empresa, chave, numMov, {movimento, abates}); !f)
            return f;
        if (!t.confirma())
            return ModBD::falhaTransacao(empresa, t);
    }
    const ResultadoDe<std::optional<qint64>> n = completaTesourariaPendente(empresa, tesouraria, chave);
    if (!n)
        return n;
    return n->value_or(numMov);
}

std::optional<MovimentoTesourariaAGravar> movimentoDoDocumento(const DocumentoMovimento& doc)
{
    const CabecalhoMovimento& c = doc.cabecalho;
    if (c.iConta == 0)
        return std::nullopt;
    MovimentoTesourariaAGravar m;
    m.iConta = c.iConta;
    m.sNumCheque = c.sNumCheque;
    m.dData = c.dData;
    m.sTipoTer = c.sTipoTer;
    m.lCodTer = c.lCodTer;
    m.sNomeTer = c.sNome;
    m.dDataS = c.dData;
    m.dblValor = ModMain::ArredondaValor(doc.totais.dblTotal, doc.iDecimais);
    m.iTipo = doc.iTipoMov == 1 ? 2 : 3;
    m.iCategoria = c.iCategoria;
    m.iSubCategoria = c.iSubCategoria;
    m.sObs = c.sObs;
    return m;
}

ResultadoDe<qint64> gravaTesourariaDocumento(QSqlDatabase empresa, QSqlDatabase tesouraria, const DocumentoMovimento& doc)
{
    // A new document without an account, or one whose movement went at an earlier save, writes
    // nothing unless an earlier write of it is still pending.
    return gravaMovimentoTesouraria(empresa, tesouraria, doc.vChave, numeroTesouraria(doc.vDorsa), movimentoDoDocumento(doc));
}

qint64 numeroTesouraria(const QVariant& dorsacab)
{
    const double n = valorNumerico(dorsacab);
    return n > 0 ? qint64(std::llround(n)) : 0;
}

QString causaFalha(const Resultado& falha)
{
    // A treasury write's failure is told after what was stored: its cause never says that
    // nothing was, as a failed save's does. A server not ready yet is no other desk.
    if (falha.conflito() && !ModBD::servidorNaoPronto(falha))
        return QString::fromUtf8("Outros postos estavam a mudar o mesmo documento ou a gravar na base de dados ao mesmo "
                                 "tempo, e esta parte não pôde ser concluída.");
    QString texto = ModBD::textoFalhaBD(falha);
    for (const QString& nada : {QString::fromUtf8("Nada foi gravado. "), QString::fromUtf8("\nNada foi gravado."),
                                QString::fromUtf8("Nada foi gravado.")})
        texto.remove(nada);
    return texto.trimmed();
}

QString textoFalhaTesouraria(const QString& sNumero, const Resultado& falha, const QString& documento, bool gravado)
{
    // The movement's commit in doubt: it may well be stored, and is never said not to be.
    const QString texto =
        gravado ? falha.porConfirmar()
                      ? QString::fromUtf8("O %1 nº %2 e o seu movimento na tesouraria foram gravados; ainda não se sabe se a "
                                          "empresa registou a ligação ao movimento.\n\n%3")
                      : QString::fromUtf8("O %1 nº %2 e o seu movimento na tesouraria foram gravados, mas a empresa ainda não "
                                          "registou a ligação ao movimento; fica registada quando a empresa for aberta de "
                                          "novo.\n\n%3")
        : falha.porConfirmar() ? QString::fromUtf8("O %1 nº %2 foi gravado; ainda não se sabe se o seu movimento na "
                                                   "tesouraria ficou gravado.\n\n%3")
                               : QString::fromUtf8("O %1 nº %2 foi gravado, mas não foi possível gravar o seu movimento na "
                                                   "tesouraria. Será gravado quando a empresa for aberta de novo com a "
                                                   "tesouraria disponível.\n\n%3");
    return texto.arg(documento, sNumero, causaFalha(falha));
}

QString textoFalhaApagaTesouraria(const QString& cancelado, qint64 numMov, const Resultado& falha, bool apagado)
{
    // The removal's commit in doubt: the movement may well be gone, and is never said not to be.
    const QString movimento = numMov > 0 ? QString::fromUtf8("o movimento nº %1 da tesouraria").arg(numMov)
                                         : QString::fromUtf8("o seu movimento na tesouraria");
    const QString texto =
        apagado ? falha.porConfirmar() ? QString::fromUtf8("%1 e %2 foi apagado; ainda não se sabe se a empresa registou a "
                                                           "remoção.\n\n%3")
                                       : QString::fromUtf8("%1 e %2 foi apagado, mas a empresa ainda não registou a remoção; "
                                                           "fica registada quando a empresa for aberta de novo.\n\n%3")
        : falha.porConfirmar() ? QString::fromUtf8("%1; ainda não se sabe se %2 foi apagado.\n\n%3")
                               : QString::fromUtf8("%1, mas não foi possível apagar %2. Será apagado quando a empresa for "
                                                   "aberta de novo com a tesouraria disponível.\n\n%3");
    return texto.arg(cancelado, movimento, causaFalha(falha));
}

} // namespace Movimentos
