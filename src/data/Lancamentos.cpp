/*
 * Writes the movement in vrelmov that posts a stored document, and the opposite movement that
 * settles such a posting at once. Posting reads the header joined to its document type, works out
 * an identity, a side and an amount in the third party's currency, then updates the movement of
 * that identity or inserts one. Settlement copies its values from the posting's row, so the
 * posting has to be written first. The entry functions begin no transaction themselves: the row
 * locks of their lookups last only as long as the transaction the caller holds open.
 */
#include "data/Lancamentos.h"

#include "data/Chaves.h"
#include "data/Dialecto.h"
#include "base/Rotinas.h"

#include <QSqlQuery>

namespace ModBD {

namespace {

// A bound Null of the given kind (a plain QVariant binds as Null text on some drivers).
QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }

// Turns anything that is not a valid date, Null included, into a date-typed Null. A value with a
// time keeps only its day.
QVariant dataOuNulo(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? QVariant(d) : nulo(QMetaType::QDate);
}

// Side of a document's posting (0 debit, 1 credit) by movement type and document kind.
int ladoDe(const QString& docTipo, const QString& docTipo2)
{
    const QString mov = docTipo.trimmed().toUpper();
    const QString tipo2 = docTipo2.trimmed().toUpper();
    // The second type code decides only within its movement type: V with R or C gives 1 and V with
    // anything else 0, while C with F, V or D gives 1 and C with anything else 0. A movement type
    // other than V and C counts as a debit.
    const bool normal = tipo2 == QLatin1String("F") || tipo2 == QLatin1String("V") || tipo2 == QLatin1String("D");
    const bool inverso = tipo2 == QLatin1String("R") || tipo2 == QLatin1String("C");
    if (mov == QLatin1String("V"))
        return inverso ? 1 : 0;
    if (mov == QLatin1String("C"))
        return normal ? 1 : 0;
    return 0;
}

// Inserts a new movement under a new key of vrelmov (the key is the statement's first bound
// value), taking another key while the one taken clashes; the key used comes back in chave.
Resultado insereMovimento(QSqlDatabase& db, bool guid, const QString& sql, const QVariantList& resto, QVariant& chave)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return falhaDe(q, db);
    // The statement is prepared once and run for each key tried, so the lambda binds the key and
    // every other value again on each attempt. Values bind by position: MV_NR has to be the first
    // column of the statement, and resto has to follow the order of the remaining ones.
    return Chaves::insereComNovaChave(
        db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), guid,
        [&](const QVariant& k) {
            q.addBindValue(k);
            for (const QVariant& v : resto)
                q.addBindValue(v);
            return q.exec() ? Resultado::sucesso() : falhaDe(q, db);
        },
        &chave);
}

// The document's header and type, as the posting reads them.
struct Cabecalho {
    // Stays false when no header has the key, which leCabecalho reports as a success; callers test
    // this field before using the others.
    bool existe = false;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNumero;
    QDate dData;
    double dblTotal = 0;
    int iMoeda = 0;
    double dblCambio = 0;
    int iTipoDoc = 0;
    int iMovCco = 0;
    QString sDocTipo;
    QString sDocTipo2;
};

// The type is joined with a LEFT JOIN, so a header whose type is not in vreldocstk is still read.
// Its DOC_MOVCCO is then Null and becomes 0, which the callers treat as a type that does not post.
Resultado leCabecalho(QSqlDatabase& db, const QVariant& chave, Cabecalho& c)
{
    QSqlQuery q(db);
    if (!corre(q,
               QStringLiteral("SELECT h.TIPTER_S, h.NRCLI_S, h.NRDOC_S, h.DATA_DOC_S, h.LIQU_TD, h.MOEDA_S, h.CAMBIO_S, "
                              "t.DOC_MOVCCO, t.DOC_TIPO, t.DOC_TIPO2, h.TIPO_DOC_S FROM vrelcabstk h "
                              "LEFT JOIN vreldocstk t ON h.TIPO_DOC_S = t.DOC_COD WHERE h.CHAVE_CABECALHO = ?"),
               {chave}))
        return falhaDe(q, db);
    // Cleared before the row is fetched, so a missing header leaves no values of an earlier read
    // in the caller's structure.
    c = {};
    if (!q.next())
        return {};
    c.existe = true;
    c.sTipoTer = q.value(0).toString();
    c.lCodTer = q.value(1).toInt();
    c.sNumero = q.value(2).toString();
    c.dData = q.value(3).toDate();
    c.dblTotal = q.value(4).toDouble();
    c.iMoeda = q.value(5).toInt();
    c.dblCambio = q.value(6).toDouble();
    c.iMovCco = q.value(7).toInt();
    c.sDocTipo = q.value(8).toString();
    c.sDocTipo2 = q.value(9).toString();
    c.iTipoDoc = q.value(10).toInt();
    return {};
}

// The posting identity of a document whose type posts: its third party, its number and its
// own type code plus 1000. The type's DOC_MOVCCO only says whether it posts: two types that
// share a DOC_MOVCCO must never find (and overwrite) each other's postings.
IdentidadeLancamento identidadeDe(const Cabecalho& c)
{
    // A document of type 7 posts under MV_CDL 1007, whatever its DOC_MOVCCO.
    return IdentidadeLancamento{c.sTipoTer, c.lCodTer, qint16(c.iTipoDoc + 1000), c.sNumero};
}

// The document's total in its third party's currency.
Resultado valorNaMoedaTerceiro(QSqlDatabase& db, const Cabecalho& c, double& valor)
{
    // The plain total is the answer for every early success below: third party not found, no
    // currency set for it, the same currency as the document, or a currency without a rate in
    // vrelmoe. In those cases it is not rounded either.
    valor = c.dblTotal;
    QSqlQuery q(db);
    if (!corre(q,
               QStringLiteral("SELECT t.CODMOEDATER, m.MOEDAS_CAMB, m.MOEDAS_ARRD FROM vrelter t "
                              "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER WHERE t.TIPOTER = ? AND t.CODTER = ?"),
               {c.sTipoTer, c.lCodTer}))
        return falhaDe(q, db);
    if (!q.next())
        return {};
    const int moedaTer = q.value(0).toInt();
    if (moedaTer == 0 || moedaTer == c.iMoeda || q.value(1).isNull())
        return {};
    // A stored rate of zero counts as 1, here and for the document's rate below; the latter is the
    // divisor.
    double cambioTer = q.value(1).toDouble();
    if (cambioTer == 0)
        cambioTer = 1;
    // Read before q.finish(), because q is used again for the document currency's rate and its
    // current row is lost then. A Null number of decimals means 2.
    const int casas = q.value(2).isNull() ? 2 : q.value(2).toInt();
    q.finish();

    double cambioDoc = c.dblCambio;
    if (cambioDoc == 0) {
        // A header without its rate: the document currency's rate as the table holds it.
        if (!corre(q, QStringLiteral("SELECT MOEDAS_CAMB FROM vrelmoe WHERE MOEDAS_COD = ?"), {c.iMoeda}))
            return falhaDe(q, db);
        cambioDoc = q.next() ? q.value(0).toDouble() : 0;
        if (cambioDoc == 0)
            cambioDoc = 1;
    }
    // Multiplies by the third party's rate and divides by the document's: a total of 100 with a
    // document rate of 2 and a third-party rate of 1 gives 50.
    valor = ModMain::ArredondaValor(c.dblTotal * cambioTer / cambioDoc, casas);
    return {};
}

// The first movement of an identity (the posting, in key order), locked until the end of the
// transaction.
Resultado procuraLancamento(QSqlDatabase& db, const IdentidadeLancamento& id, QVariant& chave)
{
    const TipoBD tipo = tipoDe(db);
    QSqlQuery q(db);
    if (!corre(q,
               QStringLiteral("SELECT MV_NR FROM vrelmov") + Dialecto::dicaBloqueio(tipo)
                   + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? ORDER BY MV_NR")
                   + Dialecto::paraActualizar(tipo),
               {id.sTipoTer, id.lCodTer, int(id.iCdl), id.sNumero}))
        return falhaDe(q, db);
    // A Null key with a successful result means that the identity has no movement; callers tell
    // the two apart by chave.isNull().
    chave = q.next() ? q.value(0) : QVariant();
    return {};
}

} // namespace

QString textoErroAutoLiquidacao(const Resultado& r)
{
    return QString::fromUtf8("Erro a gravar autoliquidação!") + QStringLiteral("\r\n\r\n") + textoErroBD(r);
}

Resultado LeIdentidadeLancamento(QSqlDatabase db, const QVariant& vChaveCabecalho,
                                 std::optional<IdentidadeLancamento>& identidade)
{
    // Emptied first, so that a read failure, a missing header and a type that does not post all
    // leave the caller without an identity. The value describes the header as it is now: to hand
    // it to LancaCcoDocumento as opcoes.anterior, it has to be read before the header's third
    // party, type or number changes.
    identidade.reset();
    Cabecalho c;
    if (Resultado r = leCabecalho(db, vChaveCabecalho, c); !r)
        return r;
    if (!c.existe || c.iMovCco <= 1000)
        return {};
    identidade = identidadeDe(c);
    return {};
}

// Posts one document so that calling it again refreshes the same movement instead of adding
// another. For example, a document of type 7 with movement type V, second type F and a total of
// 250 in its third party's currency is looked for under MV_CDL 1007; if absent, it is inserted as
// a debit of 250, and a later call updates that row.
Resultado LancaCcoDocumento(QSqlDatabase db, const QVariant& vChaveCabecalho, Lancamento* lancamento,
                            const OpcoesLancamento& opcoes)
{
    Lancamento resultado;
    // The caller's structure is reset before anything can return, and filled only at the end, so
    // after a failure or for a document that does not post it holds the default state and not an
    // earlier result.
    if (lancamento)
        *lancamento = resultado;

    Cabecalho c;
    if (Resultado r = leCabecalho(db, vChaveCabecalho, c); !r)
        return r;
    // Only a DOC_MOVCCO above 1000 posts; 1000 itself does not.
    if (!c.existe || c.iMovCco <= 1000)
        return {};

    const IdentidadeLancamento id = identidadeDe(c);
    const int lado = ladoDe(c.sDocTipo, c.sDocTipo2);
    double valor = 0;
    if (Resultado r = valorNaMoedaTerceiro(db, c, valor); !r)
        return r;
    const QVariant data = c.dData.isValid() ? QVariant(c.dData) : nulo(QMetaType::QDate);
    // The month is taken from the document's date, 3 for a day in March; a document without a
    // valid date stores month 0 beside a Null date.
    const int mes = c.dData.isValid() ? c.dData.month() : 0;

    QVariant chave;
    if (Resultado r = procuraLancamento(db, id, chave); !r)
        return r;
    bool mudouIdentidade = false;
    // The previous identity is tried only when the current one has no movement and the two differ.
    // A movement found that way is moved to the new identity by the update below, keeping its key;
    // without this step a renumbered document would get a second posting.
    if (chave.isNull() && opcoes.anterior && *opcoes.anterior != id) {
        if (Resultado r = procuraLancamento(db, *opcoes.anterior, chave); !r)
            return r;
        mudouIdentidade = !chave.isNull();
    }

    QSqlQuery q(db);
    if (!chave.isNull()) {
        QString sql = QStringLiteral("UPDATE vrelmov SET MV_TIPO = ?, MV_MES = ?, MV_COD = ?, MV_DATA = ?, MV_VAL = ?, "
                                     "MV_MOEDA = ?, MV_DO = ?, MV_CDL = ?");
        QVariantList valores{id.sTipoTer, mes, id.lCodTer, data, valor, c.iMoeda, id.sNumero, int(id.iCdl)};
        // The side is rewritten only when the identity changed, since a new type may post on the
        // other side. An ordinary update leaves the stored MV_TRG as it is.
        if (mudouIdentidade) {
            sql += QStringLiteral(", MV_TRG = ?");
            valores << lado;
        }
        // Without a due date in the options the stored MV_DTV is left alone; an option that holds
        // an invalid date sets it to Null. Each optional column adds its value at the same moment
        // as its placeholder, and the key comes last, for the WHERE.
        if (opcoes.dVencimento) {
            sql += QStringLiteral(", MV_DTV = ?");
            valores << dataOuNulo(*opcoes.dVencimento);
        }
        sql += QStringLiteral(" WHERE MV_NR = ?");
        valores << chave;
        if (!corre(q, sql, valores))
            return falhaDe(q, db);
        if (mudouIdentidade) {
            // The immediate settlement of the old posting follows it, so that it keeps settling
            // this document and a new settlement call refreshes it rather than adding one.
            const IdentidadeLancamento& a = *opcoes.anterior;
            // Only rows that carry the old number both as their own and as the number they settle
            // are moved. Their MV_CDL stays, as it is the settling type's own, and so do their
            // amount and dates, which the next LancaAutoLiquidacao call refreshes.
            if (!corre(q,
                       QStringLiteral("UPDATE vrelmov SET MV_TIPO = ?, MV_COD = ?, MV_DO = ?, MV_NDOC_AB = ?, MV_NCDL_AB = ? "
                                      "WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DO = ? AND MV_NDOC_AB = ? AND MV_NCDL_AB = ?"),
                       {id.sTipoTer, id.lCodTer, id.sNumero, id.sNumero, int(id.iCdl), a.sTipoTer, a.lCodTer, a.sNumero,
                        a.sNumero, int(a.iCdl)}))
                return falhaDe(q, db);
        }
        resultado.estado = EstadoLancamento::Actualizado;
    } else {
        QString colunas = QStringLiteral("MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, MV_VAL, MV_MOEDA");
        QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
        // The values start at MV_TIPO: the key's placeholder is filled by insereMovimento, which
        // also returns the key used in chave.
        QVariantList valores{id.sTipoTer, mes, data, id.lCodTer, id.sNumero, QStringLiteral(""),
                             int(id.iCdl), lado, valor, c.iMoeda};
        if (opcoes.dVencimento) {
            colunas += QStringLiteral(", MV_DTV");
            marcas += QStringLiteral(", ?");
            valores << dataOuNulo(*opcoes.dVencimento);
        }
        if (Resultado r = insereMovimento(db, opcoes.bChavesGuid,
                                          QStringLiteral("INSERT INTO vrelmov (%1) VALUES (%2)").arg(colunas, marcas),
                                          valores, chave);
            !r)
            return r;
        resultado.estado = EstadoLancamento::Inserido;
    }
    resultado.vChave = chave;
    resultado.identidade = id;
    if (lancamento)
        *lancamento = resultado;
    return {};
}

// Settles a posting in full by a movement of the same amount on the other side. The identity given
// is that of the posting; iCdlLiquidacao is the type code the settlement is stored under, used as
// it comes, without adding 1000.
Resultado LancaAutoLiquidacao(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, qint16 iCdl,
                              const QString& sNumero, qint16 iCdlLiquidacao, Lancamento* liquidacao, bool bChavesGuid)
{
    Lancamento resultado;
    if (liquidacao)
        *liquidacao = resultado;

    const TipoBD tipo = tipoDe(db);
    QSqlQuery q(db);
    if (!corre(q,
               QStringLiteral("SELECT MV_MES, MV_DATA, MV_TRG, MV_VAL, MV_MOEDA, MV_DO, MV_CDL, MV_DTV FROM vrelmov")
                   + Dialecto::dicaBloqueio(tipo)
                   + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? ORDER BY MV_NR")
                   + Dialecto::paraActualizar(tipo),
               {sTipoTer, lCodTer, int(iCdl), sNumero}))
        return falhaDe(q, db);
    // Without a posting there is nothing to settle: the call succeeds and liquidacao keeps its
    // default state.
    if (!q.next())
        return {};
    const QVariant mes = q.value(0);
    const QVariant data = dataOuNulo(q.value(1));
    const int ladoPosto = q.value(2).toInt();   // Null or empty counts as a debit
    // The settled row's side as it is stored: a Null stays Null.
    const QVariant ladoGuardado = q.value(2).isNull() ? nulo(QMetaType::Int) : QVariant(ladoPosto);
    const QVariant valor = q.value(3).toDouble();
    const int moeda = q.value(4).toInt();
    const QString doPosto = q.value(5).toString();
    const int cdlPosto = q.value(6).toInt();
    const QVariant vencimento = dataOuNulo(q.value(7));
    // A debit of 250 is settled by a credit of 250; a posting with any side other than 0 is
    // settled by a debit.
    const int lado = ladoPosto == 0 ? 1 : 0;
    q.finish();

    // The settlement already written for this document and settling type, if any.
    QVariant chave;
    // The settlement is recognised by its own type and number together with the type and number it
    // settles, the last two taken from the posting's row. Finding it here is what keeps a repeated
    // call from settling the document twice.
    if (!corre(q,
               QStringLiteral("SELECT MV_NR FROM vrelmov") + Dialecto::dicaBloqueio(tipo)
                   + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? "
                                    "AND MV_NCDL_AB = ? AND MV_NDOC_AB = ? ORDER BY MV_NR")
                   + Dialecto::paraActualizar(tipo),
               {sTipoTer, lCodTer, int(iCdlLiquidacao), sNumero, cdlPosto, doPosto}))
        return falhaDe(q, db);
    if (q.next())
        chave = q.value(0);
    q.finish();

    if (!chave.isNull()) {
        // The columns the lookup matched on are already right and are not written. The amount and
        // date go in twice, once as the settlement's own and once in the _AB columns that describe
        // the settled posting.
        if (!corre(q,
                   QStringLiteral("UPDATE vrelmov SET MV_MES = ?, MV_DATA = ?, MV_TRG = ?, MV_VAL = ?, MV_MOEDA = ?, "
                                  "MV_DATA_AB = ?, MV_VALI_AB = ?, MV_DTVC_AB = ?, MV_TREG_AB = ? WHERE MV_NR = ?"),
                   {mes, data, lado, valor, moeda, data, valor, vencimento, ladoGuardado, chave}))
            return falhaDe(q, db);
        resultado.estado = EstadoLancamento::Actualizado;
    } else {
        if (Resultado r = insereMovimento(
                db, bChavesGuid,
                QStringLiteral("INSERT INTO vrelmov (MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, "
                               "MV_VAL, MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, MV_DATA_AB, MV_VALI_AB, MV_DTVC_AB, MV_TREG_AB) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {sTipoTer, mes, data, lCodTer, sNumero, QStringLiteral(""), int(iCdlLiquidacao), lado, valor,
                 moeda, doPosto, cdlPosto, data, valor, vencimento, ladoGuardado},
                chave);
            !r)
            return r;
        resultado.estado = EstadoLancamento::Inserido;
    }
    resultado.vChave = chave;
    // The key above is the settlement's, but this identity is the settled posting's: it carries
    // iCdl, not iCdlLiquidacao.
    resultado.identidade = IdentidadeLancamento{sTipoTer, lCodTer, iCdl, sNumero};
    if (liquidacao)
        *liquidacao = resultado;
    return {};
}

} // namespace ModBD
