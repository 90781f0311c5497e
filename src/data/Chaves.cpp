#include "data/Chaves.h"
#include "data/Preparadas.h"

#include "data/DialectoDdl.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>
#include <optional>

namespace Chaves {

QString novoGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

namespace {

const Sequencia* sequenciaDaTabela(const QString& tabela)
{
    for (const Sequencia& s : sequencias())
        if (tabela.compare(QLatin1String(s.tabela), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The highest key of the table as the transaction reads it, without a lock (0 when empty).
ResultadoDe<qint64> maiorChave(QSqlDatabase db, const Sequencia& s)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(s.coluna), QLatin1String(s.tabela)), {}))
        return ModBD::falhaDe(q, db);
    return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : qint64(0);
}

// A key from the table's counter (its next value, or acima + 1 given, which moves the counter past
// it), inside the caller's transaction; the counter's row goes again at once, so the table stays
// empty.
ResultadoDe<qint64> tomaDoContador(QSqlDatabase db, const Sequencia& s, std::optional<qint64> acima = std::nullopt)
{
    const QString contador = QLatin1String(s.contador);
    const QString coluna = QLatin1String(s.coluna);
    QSqlQuery q(db);
    const bool ok = acima ? ModBD::corre(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(contador, coluna), {*acima + 1})
                          : ModBD::corre(q, QStringLiteral("INSERT INTO %1 () VALUES ()").arg(contador), {});
    if (!ok)
        return ModBD::falhaDe(q, db);
    const qint64 k = acima ? *acima + 1 : q.lastInsertId().toLongLong();
    if (k <= 0)
        return Resultado::falha(QStringLiteral("O contador de chaves da tabela %1 não deu uma chave.").arg(QLatin1String(s.tabela)));
    QSqlQuery d(db);
    if (!ModBD::corre(d, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(contador, coluna), {k}))
        return ModBD::falhaDe(d, db);
    return k;
}

// The highest key of each table a counter gave this connection, found above every key the table
// held then, and the connection's opening it was found in.
const char* const kVerificadas = "ovintra_chaves_verificadas";
const char* const kGeracaoVerificadas = "ovintra_chaves_verificadas_geracao";

std::optional<qint64> verificada(const QSqlDatabase& db, const Sequencia& s)
{
    const QSqlDriver* d = db.driver();
    if (!d || d->property(kGeracaoVerificadas).toULongLong() != ModBD::geracaoLigacao(d))
        return std::nullopt;
    const QVariant v = d->property(kVerificadas).toMap().value(QLatin1String(s.tabela));
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

void marcaVerificada(const QSqlDatabase& db, const Sequencia& s, qint64 k)
{
    QSqlDriver* d = db.driver();
    if (!d)
        return;
    QVariantMap m = d->property(kGeracaoVerificadas).toULongLong() == ModBD::geracaoLigacao(d) ? d->property(kVerificadas).toMap()
                                                                                                 : QVariantMap();
    m.insert(QLatin1String(s.tabela), k);
    d->setProperty(kVerificadas, m);
    d->setProperty(kGeracaoVerificadas, ModBD::geracaoLigacao(d));
}

// A key of the table from its counter, above every key the table holds as the transaction reads
// it (and above tomada, a key found taken): a counter left behind the table's keys (rows a backup
// of another kind brought, or stored outside the program) is moved past them first. The table's
// highest key is read (a plain read, after the locks a transaction takes before its first one)
// while the counter gives this connection a key no higher than the highest it found above them
// before, which a counter put back by a restore does.
ResultadoDe<QVariant> daSequencia(QSqlDatabase db, const Sequencia& s, qint64 tomada = 0)
{
    ResultadoDe<qint64> k = tomaDoContador(db, s);
    if (!k)
        return k;
    if (const std::optional<qint64> antes = verificada(db, s); tomada <= 0 && antes && *k > *antes) {
        marcaVerificada(db, s, *k);
        return QVariant(*k);
    }
    const ResultadoDe<qint64> maior = maiorChave(db, s);
    if (!maior)
        return maior;
    const qint64 piso = std::max(*maior, tomada);
    if (*k <= piso) {
        k = tomaDoContador(db, s, piso);
        if (!k)
            return k;
    }
    marcaVerificada(db, s, *k);
    return QVariant(*k);
}

} // namespace

const QList<Sequencia>& sequencias()
{
    static const QList<Sequencia> s{{"vrelcabstk", "CHAVE_CABECALHO", "chavescabecalhos"}, {"vrelmov", "MV_NR", "chavesmovimentos"}};
    return s;
}

bool numeradaPeloServidor(const QSqlDatabase& db, const QString& tabela)
{
    return Dialecto::tipoDe(db) == TipoBD::MySQL && ModBD::emTransacao(db.driver()) && sequenciaDaTabela(tabela);
}

ResultadoDe<QVariant> nova(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid)
{
    if (guid)
        return QVariant(novoGuid());
    if (!Dialecto::identificadorValido(tabela) || !Dialecto::identificadorValido(coluna))
        return Resultado::falha(QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(tabela, coluna));
    const TipoBD tipo = Dialecto::tipoDe(db);
    if (numeradaPeloServidor(db, tabela))
        return daSequencia(db, *sequenciaDaTabela(tabela));
    // Outside a transaction (a code proposed before the save) the lock would end with the
    // statement: it could only wait for, or on a cluster be aborted by, another desk's insert.
    const bool bloqueia = ModBD::emTransacao(db.driver());
    ModBD::Preparada p(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela)
                               + (bloqueia ? Dialecto::dicaBloqueio(tipo) + Dialecto::paraActualizar(tipo) : QString()),
                       {});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    const qint64 ultimo = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    return QVariant(ultimo + 1);
}

ResultadoDe<bool> chavesGuidDaBase(QSqlDatabase db)
{
    const ResultadoDe<QList<Dialecto::ColunaTabela>> colunas = Dialecto::colunasTabela(db, QStringLiteral("vrelcabstk"));
    if (colunas)
        if (const std::optional<bool> guid = Esquema::chavesGuid(*colunas))
            return *guid;
    if (!colunas)
        qWarning().noquote() << QStringLiteral("Forma das chaves da empresa: %1").arg(colunas.mensagem);
    return Resultado::falha(QString::fromUtf8("Não foi possível saber a forma das chaves desta empresa: a tabela dos "
                                              "documentos (vrelcabstk) não pôde ser lida ou não tem a coluna da chave."));
}

Resultado insereComNovaChave(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid,
                             const std::function<Resultado(const QVariant& chave)>& insere, QVariant* chave,
                             const QVariant& primeira)
{
    // A key from the server's counter is never the one after another: the next may be another
    // desk's.
    const bool doServidor = !guid && numeradaPeloServidor(db, tabela);
    ResultadoDe<QVariant> k =
        primeira.isValid() && !guid && !doServidor ? ResultadoDe<QVariant>(primeira) : nova(db, tabela, coluna, guid);
    if (!k)
        return k;
    for (int tentativa = 1;; ++tentativa) {
        Resultado r = insere(*k);
        if (r) {
            if (chave)
                *chave = *k;
            return r;
        }
        if (!r.chaveDuplicada() || tentativa >= kTentativas)
            return r;
        // The key was stored meanwhile: the highest key now, and never one already tried (from the
        // server's counter, moved past both).
        const QVariant usada = *k;
        k = doServidor ? daSequencia(db, *sequenciaDaTabela(tabela), usada.toLongLong()) : nova(db, tabela, coluna, guid);
        if (!k)
            return k;
        if (!guid && !doServidor && k->toLongLong() <= usada.toLongLong())
            *k = usada.toLongLong() + 1;
    }
}

} // namespace Chaves
