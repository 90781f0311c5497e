/*
 * Turns a type's numbering row into document numbers and keeps its counters in step. A proposal
 * goes from the type's row (leTipo or a row the caller read) through the period row, when the mode
 * has one, to a search of vrelcabstk for the first number no header carries. A commit strips the
 * series text and writes the number to vreldocstk or vreldocnum through gravaContador. The
 * routines that read both rows themselves read the type's row first and the period's second, and
 * that order must hold so that desks queue on the type's row. Routines given a
 * TipoDocumentoGravacao rely on the caller having read it locked in the same transaction.
 */
#include "data/Numeracao.h"
#include "data/Preparadas.h"

#include "data/DialectoInstrucoes.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <tuple>
#include <QVariant>

namespace ModBD {

namespace {

// Nenhum stands for every text that is not one of the three known letters, Null and empty
// included.
enum class Modo { Nenhum, Continuo, Anual, Mensal };

// Blanks and case are ignored, so " m " is Mensal. juncaoPeriodo applies the same trimming and
// upper-casing in SQL; a mode added here must be added there too, or its period row is never
// joined.
Modo modoDe(const QVariant& v)
{
    const QString m = v.toString().trimmed().toUpper();
    if (m == QLatin1String("S"))
        return Modo::Continuo;
    if (m == QLatin1String("A"))
        return Modo::Anual;
    if (m == QLatin1String("M"))
        return Modo::Mensal;
    return Modo::Nenhum;
}

// The period row of a proposal, as it was read (modes "A" and "M").
struct Periodo {
    bool existe = false;
    qint64 ultimo = 0;
};

struct TipoNumeracao {
    bool existe = false;
    Modo modo = Modo::Nenhum;
    qint64 ultimo = 0;   // mode "S": DOC_NUM
    QString serie;
    // The period row read locked with the type's row, for a date of its year and month.
    std::optional<Periodo> periodo;
    int anoPeriodo = 0, mesPeriodo = 0;
    // A number looked up locked with the type's row, and whether a header has it.
    QString numeroVisto;
    std::optional<bool> numeroVistoUsado;
};

// Reads the type's numbering; with bloqueia the type row stays locked until the transaction
// ends, which serialises every allocation and commit of the type (the yearly and monthly rows
// may not exist yet, so the type row is the one lock that always exists).
TipoNumeracao numeracaoDe(const TipoDocumentoGravacao& g)
{
    TipoNumeracao t;
    t.existe = g.existe;
    if (!g.existe)
        return t;
    t.ultimo = g.lUltimo;
    t.modo = modoDe(g.sAutoNum);
    t.serie = g.sSerie;
    // Without this flag periodo stays empty, and periodoDe then goes to the database instead of
    // taking zeros for a counter.
    if (g.bPeriodoLido) {
        t.periodo = Periodo{g.bPeriodoExiste, g.lUltimoPeriodo};
        t.anoPeriodo = g.iAnoPeriodo;
        t.mesPeriodo = g.iMesPeriodo;
    }
    t.numeroVisto = g.sNumeroVisto;
    t.numeroVistoUsado = g.bNumeroVistoUsado;
    return t;
}

Resultado leTipo(QSqlDatabase& db, int iTipoDoc, bool bloqueia, TipoNumeracao& t)
{
    TipoDocumentoGravacao g;
    if (Resultado r = LeTipoGravacao(db, iTipoDoc, bloqueia, g); !r)
        return r;
    t = numeracaoDe(g);
    return {};
}

// The period row of modes "A" (month 0) and "M"; existe false when the row is missing.
Resultado lePeriodo(QSqlDatabase& db, int iTipoDoc, int ano, int mes, bool bloqueia, bool& existe, qint64& ultimo)
{
    const TipoBD tipo = tipoDe(db);
    // The lock wording depends on the database kind and has two places in the statement: a hint
    // after the table name and a clause at the end. Both are left out of an unlocked read.
    const QString sql = QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum")
                      + (bloqueia ? Dialecto::dicaBloqueio(tipo) : QString())
                      + QStringLiteral(" WHERE DOC_CODSTK = ? AND DOC_ANO = ? AND DOC_MES = ?")
                      + (bloqueia ? Dialecto::paraActualizar(tipo) : QString());
    Preparada p(db, sql, {iTipoDoc, ano, mes});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return falhaDe(q, db);
    existe = q.next();
    // The counter is read as text, so a Null counts as 0. A missing row also gives 0 but is still
    // a success; existe is what tells the two apart, and gravaContador needs that to choose
    // between UPDATE and INSERT.
    ultimo = existe ? valorNumerico(q.value(0).toString()) : 0;
    return {};
}

// Yearly counters are stored under month 0, so reads, updates and inserts must all take the month
// from here to reach the same row.
int mesDoModo(Modo m, const QDate& d) { return m == Modo::Mensal ? d.month() : 0; }

// The period row of the date, locked: as read with the type's row when it was, else read now.
Resultado periodoDe(QSqlDatabase& db, const TipoNumeracao& t, int iTipoDoc, const QDate& dData, bool bloqueia,
                    bool& existe, qint64& ultimo)
{
    const int ano = dData.year(), mes = mesDoModo(t.modo, dData);
    // The row already read serves only a locked request for exactly its period. A type read for
    // March 2024 and a document dated April in mode "M" falls through to a fresh locked read; in
    // mode "A" both months are 0 and only the year counts.
    if (bloqueia && t.periodo && t.anoPeriodo == ano && t.mesPeriodo == mes) {
        existe = t.periodo->existe;
        ultimo = t.periodo->ultimo;
        return {};
    }
    return lePeriodo(db, iTipoDoc, ano, mes, bloqueia, existe, ultimo);
}

// The proposal from the type's numbering, optionally with the period row locked. sNumero empty
// when the type does not exist; bAutomatico false for a type without automatic numbering.
Resultado propoeDe(QSqlDatabase& db, const TipoNumeracao& t, int iTipoDoc, const QDate& dData, bool bloqueia,
                   QString& sNumero, QString& sSerie, bool& bAutomatico, Periodo* lido = nullptr)
{
    sNumero.clear();
    sSerie.clear();
    bAutomatico = false;
    if (!t.existe)
        return {};
    sSerie = t.serie;

    qint64 numero = 0;
    switch (t.modo) {
    case Modo::Continuo:
        numero = t.ultimo + 1;
        break;
    case Modo::Anual:
    case Modo::Mensal: {
        bool existe = false;
        qint64 ultimo = 0;
        if (Resultado r = periodoDe(db, t, iTipoDoc, dData, bloqueia, existe, ultimo); !r)
            return r;
        // Handed back so that AtribuiNumero can commit against the same reading of the period row
        // without a second query.
        if (lido)
            *lido = Periodo{existe, ultimo};
        // A counter of 0 and a missing row both start the period. For March 2024, mode "A" starts
        // at 2024 * 1000000 + 1 = 2024000001 and mode "M" at 202403 * 10000 + 1 = 2024030001. With
        // 2024000007 stored, the next is 2024000008.
        if (ultimo != 0)
            numero = ultimo + 1;
        else if (t.modo == Modo::Anual)
            numero = qint64(dData.year()) * 1000000 + 1;
        else
            numero = (qint64(dData.year()) * 100 + dData.month()) * 10000 + 1;
        break;
    }
    case Modo::Nenhum:
        // No number part: the proposal is the series text alone, left to the caller as it is.
        sNumero = t.serie;
        return {};
    }
    bAutomatico = true;

    // Skip the numbers already stored in a header of the type (cancelled ones included).
    for (;;) {
        // The search compares the whole text, series included. With counter 7, series "A" and
        // headers "8A" and "9A" stored, the loop passes both and proposes "10A".
        const QString candidato = QString::number(numero) + t.serie;
        bool usado = false;
        // The earlier lookup is trusted only under the lock and only for the identical text; every
        // other candidate is queried.
        if (bloqueia && t.numeroVistoUsado && candidato == t.numeroVisto) {
            usado = *t.numeroVistoUsado;   // looked up with the type's row
        } else {
            Preparada p(db, QStringLiteral("SELECT 1 FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                        {iTipoDoc, candidato});
            if (!p.ok())
                return falhaDe(p.q(), db);
            usado = p.q().next();
        }
        if (!usado) {
            sNumero = candidato;
            return {};
        }
        ++numero;
    }
}

Resultado propoe(QSqlDatabase& db, int iTipoDoc, const QDate& dData, bool bloqueia, QString& sNumero,
                 QString& sSerie, bool& bAutomatico)
{
    TipoNumeracao t;
    if (Resultado r = leTipo(db, iTipoDoc, bloqueia, t); !r)
        return r;
    return propoeDe(db, t, iTipoDoc, dData, bloqueia, sNumero, sSerie, bAutomatico);
}

// Commits a number to the counters the proposal read (the type's, or the period row as read).
Resultado gravaContador(QSqlDatabase& db, const TipoNumeracao& t, int iTipoDoc, const QDate& dData,
                        const QString& sNumero, const Periodo& periodo)
{
    if (!t.existe || t.modo == Modo::Nenhum)
        return {};
    // The series must come off first. A number whose text then starts with no digits, or is zero
    // or negative, yields no positive value and leaves the counters untouched.
    const qint64 valor = valorNumerico(partNumero(sNumero, t.serie));
    if (valor <= 0)
        return {};

    if (t.modo == Modo::Continuo) {
        // The condition in the WHERE keeps the counter from moving back and treats a Null counter
        // as lower than any number. No row changed is a normal outcome here, not a failure.
        Preparada p(db,
                    QStringLiteral("UPDATE vreldocstk SET DOC_NUM = ? WHERE DOC_COD = ? AND (DOC_NUM IS NULL OR DOC_NUM < ?)"),
                    {valor, iTipoDoc, valor});
        if (!p.ok())
            return falhaDe(p.q(), db);
        return {};
    }

    const int ano = dData.year();
    const int mes = mesDoModo(t.modo, dData);
    if (periodo.existe) {
        // The UPDATE below has no such condition of its own, so this comparison is what keeps a
        // period counter from going back. It holds only if periodo was read under the lock in this
        // transaction.
        if (periodo.ultimo >= valor)
            return {};
        Preparada p(db, QStringLiteral("UPDATE vreldocnum SET DOC_ULTNUM = ? WHERE DOC_CODSTK = ? AND DOC_ANO = ? AND DOC_MES = ?"),
                    {valor, iTipoDoc, ano, mes});
        if (!p.ok())
            return falhaDe(p.q(), db);
    } else {
        // The first number of a period creates its row. The lock on the type's row keeps a second
        // desk from inserting the same period at the same time.
        Preparada p(db, QStringLiteral("INSERT INTO vreldocnum (DOC_CODSTK, DOC_ANO, DOC_MES, DOC_ULTNUM) VALUES (?, ?, ?, ?)"),
                    {iTipoDoc, ano, mes, valor});
        if (!p.ok())
            return falhaDe(p.q(), db);
    }
    return {};
}

} // namespace

// Reads digits until the first other character: "12A3" gives 12, " -5" gives -5 and "A12" gives 0.
// Counters read from the database also pass through here, which is how Null becomes 0.
qint64 valorNumerico(const QString& texto)
{
    int i = 0;
    const int n = int(texto.size());
    while (i < n && texto.at(i).isSpace())
        ++i;
    bool negativo = false;
    if (i < n && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+'))) {
        negativo = texto.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The bound leaves room for one more digit of up to 9, so v * 10 + 9 cannot overflow. A
        // longer text loses its remaining digits instead of wrapping round.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;   // beyond any counter: keep what was read
        v = v * 10 + (c.unicode() - '0');
    }
    return negativo ? -v : v;
}

// With series "A", "2024000012A" gives "2024000012". A number typed without the series, or a type
// with an empty one, comes back whole.
QString partNumero(const QString& sNumero, const QString& sSerie)
{
    if (!sSerie.isEmpty() && sNumero.endsWith(sSerie))
        return sNumero.left(sNumero.size() - sSerie.size());
    return sNumero;
}

Resultado BuscaProximoNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, QString& sNumero, QString& sSerie)
{
    bool automatico = false;
    return propoe(db, iTipoDoc, dData, false, sNumero, sSerie, automatico);
}

namespace {

// Commits a stored number's number part to the type's counter (its period's row locked first),
// for a type that numbers automatically; nothing for one that does not or a number without a
// number part.
Resultado gravaNumeroNoContador(QSqlDatabase db, const TipoNumeracao& t, int iTipoDoc, const QDate& dData,
                                const QString& sNumero)
{
    // The same tests as in gravaContador, made earlier so that a number that commits nothing does
    // not read and lock the period row.
    if (!t.existe || t.modo == Modo::Nenhum || valorNumerico(partNumero(sNumero, t.serie)) <= 0)
        return {};
    Periodo periodo;
    if (t.modo != Modo::Continuo) {
        if (Resultado r = periodoDe(db, t, iTipoDoc, dData, true, periodo.existe, periodo.ultimo); !r)
            return r;
    }
    return gravaContador(db, t, iTipoDoc, dData, sNumero, periodo);
}

} // namespace

Resultado ActualizaContador(QSqlDatabase db, int iTipoDoc, const QDate& dData, const QString& sNumero)
{
    TipoNumeracao t;
    if (Resultado r = leTipo(db, iTipoDoc, true, t); !r)
        return r;
    return gravaNumeroNoContador(db, t, iTipoDoc, dData, sNumero);
}

// A type that does not exist is a success with existe false, so callers must test existe as well
// as the result. If the query fails, t keeps what it held.
Resultado LeTipoGravacao(QSqlDatabase db, int iTipoDoc, bool bloqueia, TipoDocumentoGravacao& t)
{
    const TipoBD tipo = tipoDe(db);
    const QString sql = QStringLiteral("SELECT ") + colunasTipoGravacao(QString(), false) + QStringLiteral(" FROM vreldocstk")
                      + (bloqueia ? Dialecto::dicaBloqueio(tipo) : QString())
                      + QStringLiteral(" WHERE DOC_COD = ?")
                      + (bloqueia ? Dialecto::paraActualizar(tipo) : QString());
    Preparada p(db, sql, {iTipoDoc});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return falhaDe(q, db);
    t = {};
    if (q.next())
        tipoDeRegisto(q, 0, t);
    return {};
}

QString colunasTipoGravacao(const QString& alias, bool comPeriodo)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // The order is a contract with tipoDeRegisto, which reads by position: these six columns at
    // offsets 0 to 5, the period's two at 6 and 7. The period columns always carry the alias n,
    // whatever alias the type has.
    QString r = QStringLiteral("%1DOC_NUM, %1DOC_AUTONUM, %1DOC_EXT, %1DOC_MOVCCO, %1DOC_TIPO, %1DOC_TIPO2").arg(a);
    if (comPeriodo)
        r += QStringLiteral(", n.DOC_CODSTK, n.DOC_ULTNUM");
    return r;
}

// The mode test belongs in the ON clause: a type of another mode still returns its row, with Null
// period columns, where a WHERE would drop it. The year is bound first, then the month, which mode
// "A" ignores in favour of 0.
QString juncaoPeriodo(const QString& tipo, const QString& periodo)
{
    // Only modes "A" (month 0) and "M" (the date's month) have a period row.
    return QStringLiteral("LEFT JOIN vreldocnum %2 ON %2.DOC_CODSTK = %1.DOC_COD AND %2.DOC_ANO = ? AND %2.DOC_MES = "
                          "(CASE WHEN UPPER(TRIM(%1.DOC_AUTONUM)) = 'M' THEN ? ELSE 0 END) AND "
                          "UPPER(TRIM(%1.DOC_AUTONUM)) IN ('A', 'M')")
        .arg(tipo, periodo);
}

// dPeriodo must be the date whose year and month were bound to juncaoPeriodo, since the row is
// recorded as belonging to that period. Without it, offsets 6 and 7 are not touched, and the query
// need not have them.
void tipoDeRegisto(const QSqlQuery& q, int primeira, TipoDocumentoGravacao& t, const QDate* dPeriodo)
{
    // This also clears sNumeroVisto and bNumeroVistoUsado, so a caller that looked a number up
    // must fill them after this call.
    t = {};
    t.existe = true;
    t.lUltimo = valorNumerico(q.value(primeira).toString());
    t.sAutoNum = q.value(primeira + 1).toString();
    t.sSerie = q.value(primeira + 2).toString();
    t.iMovCco = q.value(primeira + 3).toInt();
    t.sDocTipo = q.value(primeira + 4).toString();
    t.sDocTipo2 = q.value(primeira + 5).toString();
    const Modo m = modoDe(t.sAutoNum);
    if (dPeriodo && (m == Modo::Anual || m == Modo::Mensal)) {
        t.bPeriodoLido = true;
        t.iAnoPeriodo = dPeriodo->year();
        t.iMesPeriodo = mesDoModo(m, *dPeriodo);
        // The joined key column, not the counter, shows whether the row exists: a row with a Null
        // counter must later be updated, not inserted again.
        t.bPeriodoExiste = !q.value(primeira + 6).isNull();
        t.lUltimoPeriodo = t.bPeriodoExiste ? valorNumerico(q.value(primeira + 7).toString()) : 0;
    }
}

// The proposal and the counter's commit share one reading of the period row. sNumero changes only
// after the counter is written, so on a failure, or for a type that does not number automatically,
// the caller's text stays as it was.
Resultado AtribuiNumero(QSqlDatabase db, const TipoDocumentoGravacao& tipo, int iTipoDoc, const QDate& dData,
                        QString& sNumero, bool* bAutomatico)
{
    const TipoNumeracao t = numeracaoDe(tipo);
    QString numero, serie;
    bool automatico = false;
    Periodo periodo;
    if (Resultado r = propoeDe(db, t, iTipoDoc, dData, true, numero, serie, automatico, &periodo); !r)
        return r;
    if (bAutomatico)
        *bAutomatico = automatico;
    if (!automatico)
        return {};
    if (Resultado r = gravaContador(db, t, iTipoDoc, dData, numero, periodo); !r)
        return r;
    sNumero = numero;
    return {};
}

bool numeracaoAutomatica(const TipoDocumentoGravacao& tipo)
{
    // A missing type is never automatic, whatever text sAutoNum holds.
    return tipo.existe && numeracaoAutomatica(tipo.sAutoNum);
}

bool numeracaoAutomatica(const QString& sAutoNum)
{
    return modoDe(sAutoNum) != Modo::Nenhum;
}

// Covers every field, so two identities are equivalent in an ordered set or map only when all
// match. For documents identified by number alone the party and date keep their defaults and do
// not separate them.
bool IdentidadeDocumento::operator<(const IdentidadeDocumento& o) const
{
    return std::tie(iTipoDoc, sNumero, bDoTerceiro, sTipoTer, lCodTer, dData)
         < std::tie(o.iTipoDoc, o.sNumero, o.bDoTerceiro, o.sTipoTer, o.lCodTer, o.dData);
}

IdentidadeDocumento identidadeDocumento(const QString& sAutoNum, int iTipoDoc, const QString& sNumero,
                                        const QString& sTipoTer, qint64 lCodTer, const QDate& dData, bool bNumeroDoTipo)
{
    IdentidadeDocumento id;
    id.iTipoDoc = iTipoDoc;
    id.sNumero = sNumero;
    // Numbered by hand, invoice "100" from party 12 and "100" from party 15 are two documents;
    // under mode "S" the same pair is one identity, because the party and date are left out.
    if (!bNumeroDoTipo && !numeracaoAutomatica(sAutoNum)) {
        id.bDoTerceiro = true;
        id.sTipoTer = sTipoTer;
        id.lCodTer = lCodTer;
        id.dData = dData;
    }
    return id;
}

Resultado ReservaNumeroDigitado(QSqlDatabase db, const TipoDocumentoGravacao& tipo, int iTipoDoc, const QDate& dData,
                                const QString& sNumero, bool& ocupado)
{
    {
        // A locking read: a number stored by a desk since this transaction first read is seen.
        Preparada p(db,
                    QStringLiteral("SELECT 1 FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?")
                        + Dialecto::paraPartilhar(tipoDe(db)),
                    {iTipoDoc, sNumero});
        if (!p.ok())
            return falhaDe(p.q(), db);
        ocupado = p.q().next();
    }
    // A taken number is reported as a success, so the caller must check ocupado before storing.
    // The counter has not been touched.
    if (ocupado)
        return {};
    // With a continuous counter at 10, typing 15 moves it to 15 and the next proposal is 16;
    // typing 7 leaves it at 10.
    return gravaNumeroNoContador(db, numeracaoDe(tipo), iTipoDoc, dData, sNumero);
}

Resultado AtribuiNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, QString& sNumero, QString* sSerie,
                        bool* bAutomatico)
{
    TipoDocumentoGravacao tipo;
    if (Resultado r = LeTipoGravacao(db, iTipoDoc, true, tipo); !r)
        return r;
    // Filled before the allocation, so the caller has the series text even for a type without
    // automatic numbering.
    if (sSerie)
        *sSerie = tipo.sSerie;
    return AtribuiNumero(db, tipo, iTipoDoc, dData, sNumero, bAutomatico);
}

Resultado LeUltimoNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData, bool bloqueia, UltimoNumero& u)
{
    u = {};
    TipoNumeracao t;
    if (Resultado r = leTipo(db, iTipoDoc, bloqueia, t); !r)
        return r;
    u.existe = t.existe;
    u.sSerie = t.serie;
    u.automatico = t.existe && t.modo != Modo::Nenhum;
    if (!u.automatico)
        return {};
    if (t.modo == Modo::Continuo) {
        u.lUltimo = t.ultimo;
        return {};
    }
    bool existe = false;
    // existe is dropped on purpose of the result: a period without a row answers lUltimo 0 like
    // one whose counter is 0.
    return lePeriodo(db, iTipoDoc, dData.year(), mesDoModo(t.modo, dData), bloqueia, existe, u.lUltimo);
}

Resultado RecuaContador(QSqlDatabase db, int iTipoDoc, const QDate& dData, qint64 lUltimo)
{
    lUltimo = std::max<qint64>(lUltimo, 0);
    TipoNumeracao t;
    if (Resultado r = leTipo(db, iTipoDoc, true, t); !r)
        return r;
    if (!t.existe || t.modo == Modo::Nenhum)
        return {};
    QSqlQuery q(db);
    if (t.modo == Modo::Continuo) {
        // Lowers only. With the counter at 12 and lUltimo 10 it becomes 10 and the search starts
        // again at 11; with lUltimo 15 nothing is written.
        if (t.ultimo <= lUltimo)
            return {};
        if (!corre(q, QStringLiteral("UPDATE vreldocstk SET DOC_NUM = ? WHERE DOC_COD = ?"), {lUltimo, iTipoDoc}))
            return falhaDe(q, db);
        return {};
    }
    const int ano = dData.year();
    const int mes = mesDoModo(t.modo, dData);
    bool existe = false;
    qint64 actual = 0;
    // The period row is read locked after the type's row, so the comparison and the UPDATE below
    // work on a value no other desk can change in between.
    if (Resultado r = lePeriodo(db, iTipoDoc, ano, mes, true, existe, actual); !r)
        return r;
    // For modes "A" and "M" lUltimo is the full number part, such as 2024000007. Setting 0 keeps
    // the row but makes propoeDe start the period again at its first number.
    if (!existe || actual <= lUltimo)
        return {};
    if (!corre(q, QStringLiteral("UPDATE vreldocnum SET DOC_ULTNUM = ? WHERE DOC_CODSTK = ? AND DOC_ANO = ? AND DOC_MES = ?"),
               {lUltimo, iTipoDoc, ano, mes}))
        return falhaDe(q, db);
    return {};
}

} // namespace ModBD
