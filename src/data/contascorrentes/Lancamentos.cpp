#include "data/contascorrentes/Lancamentos.h"
#include "data/Preparadas.h"

#include "data/Chaves.h"
#include "data/DialectoInstrucoes.h"
#include "data/regras/OrdemCriacao.h"
#include "data/Esquema.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"

#include <QSqlQuery>

namespace ContasCorrentes {

namespace {

// A bound Null of the given kind (a plain QVariant binds as Null text on some drivers).
QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }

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
    const bool normal = tipo2 == QLatin1String("F") || tipo2 == QLatin1String("V") || tipo2 == QLatin1String("D");
    const bool inverso = tipo2 == QLatin1String("R") || tipo2 == QLatin1String("C");
    if (mov == QLatin1String("V"))
        return inverso ? 1 : 0;
    if (mov == QLatin1String("C"))
        return normal ? 1 : 0;
    return 0;
}

// Inserts a new movement under a new key of vrelmov (the key is the first of the columns and
// of the values), taking another key while the one taken clashes; the key used comes back in
// chave. primeira: the key to try first, when the caller knows it is beyond the table's highest.
Resultado insereMovimento(QSqlDatabase& db, bool guid, const QString& colunas, const QString& marcas,
                          const QVariantList& resto, QVariant& chave, const QVariant& primeira = {})
{
    return Chaves::insereComNovaChave(
        db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), guid,
        [&](const QVariant& k) { return Regras::insereOrdenado(db, QStringLiteral("vrelmov"), colunas, marcas, QVariantList{k} + resto); },
        &chave, primeira);
}

// The posting that a settlement settles, as read or as just written.
struct Posto {
    QVariant mes;
    QVariant data;
    int ladoPosto = 0;
    QVariant ladoGuardado;   // MV_TRG as stored: a Null stays Null
    double valor = 0;
    int moeda = 0;
    QString doPosto;
    int cdlPosto = 0;
    QVariant vencimento;
};

// Writes (or refreshes) the settlement of a posting.
Resultado liquida(QSqlDatabase& db, const QString& sTipoTer, qint32 lCodTer, qint16 iCdl, const QString& sNumero,
                  qint16 iCdlLiquidacao, const Posto& p, Lancamento* liquidacao, bool bChavesGuid,
                  const QVariant& primeiraChave = {});

// The document's header and type, as the posting reads them.
struct Cabecalho {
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
    // The third party's currency, its rate and decimals (read with the header when asked).
    bool bTerceiroLido = false;
    bool bTerceiro = false;
    int iMoedaTer = 0;
    QVariant vCambioTer;
    QVariant vCasasTer;
};

Resultado leCabecalho(QSqlDatabase& db, const QVariant& chave, Cabecalho& c, const std::optional<TipoLancamento>& tipo = {},
                      bool comTerceiro = false)
{
    // The header with its type's posting columns (unless the caller has the type's row) and,
    // when asked, its third party's currency: one statement.
    QString colunas = QStringLiteral("h.TIPTER_S, h.NRCLI_S, h.NRDOC_S, h.DATA_DOC_S, h.LIQU_TD, h.MOEDA_S, h.CAMBIO_S, "
                                     "h.TIPO_DOC_S");
    QString origem = QStringLiteral("vrelcabstk h");
    if (!tipo) {
        colunas += QStringLiteral(", t.DOC_MOVCCO, t.DOC_TIPO, t.DOC_TIPO2");
        origem += QStringLiteral(" LEFT JOIN vreldocstk t ON h.TIPO_DOC_S = t.DOC_COD");
    }
    if (comTerceiro) {
        colunas += QStringLiteral(", ter.CODTER, ter.CODMOEDATER, m.MOEDAS_CAMB, m.MOEDAS_ARRD");
        origem += QStringLiteral(" LEFT JOIN vrelter ter ON ter.TIPOTER = h.TIPTER_S AND ter.CODTER = h.NRCLI_S"
                                 " LEFT JOIN vrelmoe m ON m.MOEDAS_COD = ter.CODMOEDATER");
    }
    ModBD::Preparada p(db, QStringLiteral("SELECT %1 FROM %2 WHERE h.CHAVE_CABECALHO = ?").arg(colunas, origem), {chave});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    c = {};
    if (!q.next())
        return {};
    int col = 8;
    if (!tipo) {
        c.iMovCco = q.value(col++).toInt();
        c.sDocTipo = q.value(col++).toString();
        c.sDocTipo2 = q.value(col++).toString();
    }
    if (comTerceiro) {
        c.bTerceiroLido = true;
        c.bTerceiro = !q.value(col).isNull();
        c.iMoedaTer = q.value(col + 1).toInt();
        c.vCambioTer = q.value(col + 2);
        c.vCasasTer = q.value(col + 3);
    }
    const int tipoCabecalho = q.value(7).toInt();
    c.existe = true;
    c.iTipoDoc = tipoCabecalho;
    c.sTipoTer = q.value(0).toString();
    c.lCodTer = q.value(1).toInt();
    c.sNumero = q.value(2).toString();
    c.dData = q.value(3).toDate();
    c.dblTotal = q.value(4).toDouble();
    c.iMoeda = q.value(5).toInt();
    c.dblCambio = q.value(6).toDouble();
    q.finish();
    if (tipo) {
        if (tipoCabecalho == tipo->iTipoDoc) {
            c.iMovCco = tipo->iMovCco;
            c.sDocTipo = tipo->sDocTipo;
            c.sDocTipo2 = tipo->sDocTipo2;
        } else {
            // A header of another type than the one read: its own type's row.
            if (!ModBD::corre(q, QStringLiteral("SELECT DOC_MOVCCO, DOC_TIPO, DOC_TIPO2 FROM vreldocstk WHERE DOC_COD = ?"),
                       {tipoCabecalho}))
                return ModBD::falhaDe(q, db);
            if (q.next()) {
                c.iMovCco = q.value(0).toInt();
                c.sDocTipo = q.value(1).toString();
                c.sDocTipo2 = q.value(2).toString();
            }
        }
    }
    return {};
}

// The header as the save wrote it, as leCabecalho would read it back: on the servers the figures
// as their columns keep them (7 decimals).
Cabecalho escrito(const QSqlDatabase& db, const CabecalhoLancamento& h, const TerceiroLancamento& t,
                  const TipoLancamento& tipo)
{
    const auto guardado = [servidor = tipoDe(db) != TipoBD::SQLite](double v) {
        return servidor ? QString::number(v, 'f', 7).toDouble() : v;
    };
    Cabecalho c;
    c.existe = true;
    c.sTipoTer = h.sTipoTer;
    c.lCodTer = h.lCodTer;
    c.sNumero = h.sNumero;
    c.dData = h.dData;
    c.dblTotal = guardado(h.dblTotal);
    c.iMoeda = h.iMoeda;
    c.dblCambio = guardado(h.dblCambio);
    c.iTipoDoc = tipo.iTipoDoc;
    c.iMovCco = tipo.iMovCco;
    c.sDocTipo = tipo.sDocTipo;
    c.sDocTipo2 = tipo.sDocTipo2;
    c.bTerceiroLido = true;
    c.bTerceiro = t.existe;
    c.iMoedaTer = t.iMoeda;
    c.vCambioTer = t.vCambio;
    c.vCasasTer = t.vCasas;
    return c;
}

// The posting identity of a document whose type posts: its third party, its number and its
// own type code plus 1000. The type's DOC_MOVCCO only says whether it posts: two types that
// share a DOC_MOVCCO must never find (and overwrite) each other's postings.
IdentidadeLancamento identidadeDe(const Cabecalho& c)
{
    return IdentidadeLancamento{c.sTipoTer, c.lCodTer, qint16(c.iTipoDoc + 1000), c.sNumero};
}

// The document's total in its third party's currency; feito: the total in that currency as the
// document was made, taken in place of the conversion at the rates now (when of the total's sign).
Resultado totalNaMoedaTerceiro(QSqlDatabase& db, const Cabecalho& c, const std::optional<double>& feito, double& valor)
{
    valor = c.dblTotal;
    if (!c.bTerceiroLido)
        return Resultado::falha(QStringLiteral("Terceiro do documento não lido."));
    if (!c.bTerceiro)
        return {};
    const int moedaTer = c.iMoedaTer;
    if (moedaTer == 0 || moedaTer == c.iMoeda)
        return {};
    if (feito && (*feito > 0) == (c.dblTotal > 0) && (*feito < 0) == (c.dblTotal < 0)) {
        valor = ModMain::ArredondaValor(*feito, c.vCasasTer.isNull() ? 0 : c.vCasasTer.toInt());
        return {};
    }

    QVariant cambioDoc = c.dblCambio;
    if (!Dinheiro::cambio(cambioDoc)) {
        // A header without its rate: the document currency's rate as the table holds it (none
        // counts as 1).
        ModBD::Preparada p(db, QStringLiteral("SELECT MOEDAS_CAMB FROM vrelmoe WHERE MOEDAS_COD = ?"), {c.iMoeda});
        if (!p.ok())
            return ModBD::falhaDe(p.q(), db);
        cambioDoc = p.q().next() ? p.q().value(0) : QVariant();
    }
    valor = valorNaMoedaTerceiro(c.dblTotal, c.iMoeda, cambioDoc, moedaTer, c.vCambioTer, c.vCasasTer);
    return {};
}

// The first movement of an identity (the posting, in key order), locked until the end of the
// transaction.
Resultado procuraLancamento(QSqlDatabase& db, const IdentidadeLancamento& id, QVariant& chave)
{
    const TipoBD tipo = tipoDe(db);
    ModBD::Preparada p(db,
                QStringLiteral("SELECT MV_NR FROM vrelmov") + Dialecto::dicaBloqueio(tipo)
                    + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? ORDER BY MV_NR")
                    + Dialecto::paraActualizar(tipo),
                {id.sTipoTer, id.lCodTer, int(id.iCdl), id.sNumero});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    chave = q.next() ? q.value(0) : QVariant();
    return {};
}

} // namespace

double valorNaMoedaTerceiro(double valor, int moedaDoc, const QVariant& cambioDoc, int moedaTer, const QVariant& cambioTer,
                            const QVariant& casasTer)
{
    if (moedaTer == 0 || moedaTer == moedaDoc)
        return valor;
    // Either rate missing counts as 1.
    return *Dinheiro::converte(valor, cambioDoc, Dinheiro::SemCambio::ContaUm, casasTer.isNull() ? 0 : casasTer.toInt(),
                               Dinheiro::cambio(cambioTer).value_or(1));
}

QString textoErroAutoLiquidacao(const Resultado& r)
{
    return QString::fromUtf8("Erro a gravar autoliquidação!") + QStringLiteral("\r\n\r\n") + ModBD::textoErroBD(r);
}

Resultado LeIdentidadeLancamento(QSqlDatabase db, const QVariant& vChaveCabecalho,
                                 std::optional<IdentidadeLancamento>& identidade, QDate* dData)
{
    identidade.reset();
    Cabecalho c;
    if (Resultado r = leCabecalho(db, vChaveCabecalho, c); !r)
        return r;
    if (!c.existe || c.iMovCco <= 1000)
        return {};
    identidade = identidadeDe(c);
    if (dData)
        *dData = c.dData;
    return {};
}

Resultado LancaCcoDocumento(QSqlDatabase db, const QVariant& vChaveCabecalho, Lancamento* lancamento,
                            const OpcoesLancamento& opcoes)
{
    Lancamento resultado;
    if (lancamento)
        *lancamento = resultado;

    Cabecalho c;
    if (opcoes.cabecalho && opcoes.terceiro && opcoes.tipo)
        c = escrito(db, *opcoes.cabecalho, *opcoes.terceiro, *opcoes.tipo);
    else if (Resultado r = leCabecalho(db, vChaveCabecalho, c, opcoes.tipo, true); !r)
        return r;
    if (!c.existe || c.iMovCco <= 1000)
        return {};

    const IdentidadeLancamento id = identidadeDe(c);
    const int lado = ladoDe(c.sDocTipo, c.sDocTipo2);
    double valor = 0;
    if (Resultado r = totalNaMoedaTerceiro(db, c, opcoes.valorNaMoedaTerceiro, valor); !r)
        return r;
    const QVariant data = c.dData.isValid() ? QVariant(c.dData) : nulo(QMetaType::QDate);
    const int mes = c.dData.isValid() ? c.dData.month() : 0;

    QVariant chave;
    if (!opcoes.bNovo)
        if (Resultado r = procuraLancamento(db, id, chave); !r)
            return r;
    bool mudouIdentidade = false;
    if (chave.isNull() && opcoes.anterior && *opcoes.anterior != id) {
        if (Resultado r = procuraLancamento(db, *opcoes.anterior, chave); !r)
            return r;
        mudouIdentidade = !chave.isNull();
    }

    if (!chave.isNull()) {
        // A refreshed posting counts as a change of its item (ContasCorrentes::tomaItem).
        QString sql = QStringLiteral("UPDATE vrelmov SET MV_TIPO = ?, MV_MES = ?, MV_COD = ?, MV_DATA = ?, MV_VAL = ?, "
                                     "MV_MOEDA = ?, MV_DO = ?, MV_CDL = ?, %1 = %1 + 1")
                          .arg(QLatin1String(Esquema::kContadorMovimento));
        QVariantList valores{id.sTipoTer, mes, id.lCodTer, data, valor, c.iMoeda, id.sNumero, int(id.iCdl)};
        if (mudouIdentidade) {
            sql += QStringLiteral(", MV_TRG = ?");
            valores << lado;
        }
        if (opcoes.dVencimento) {
            sql += QStringLiteral(", MV_DTV = ?");
            valores << dataOuNulo(*opcoes.dVencimento);
        }
        sql += QStringLiteral(" WHERE MV_NR = ?");
        valores << chave;
        if (ModBD::Preparada p(db, sql, valores); !p.ok())
            return ModBD::falhaDe(p.q(), db);
        if (mudouIdentidade) {
            // The immediate settlement of the old posting follows it, so that it keeps settling
            // this document and a new settlement call refreshes it rather than adding one.
            const IdentidadeLancamento& a = *opcoes.anterior;
            ModBD::Preparada p(db,
                               QStringLiteral("UPDATE vrelmov SET MV_TIPO = ?, MV_COD = ?, MV_DO = ?, MV_NDOC_AB = ?, "
                                              "MV_NCDL_AB = ? WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DO = ? AND "
                                              "MV_NDOC_AB = ? AND MV_NCDL_AB = ?"),
                               {id.sTipoTer, id.lCodTer, id.sNumero, id.sNumero, int(id.iCdl), a.sTipoTer, a.lCodTer,
                                a.sNumero, a.sNumero, int(a.iCdl)});
            if (!p.ok())
                return ModBD::falhaDe(p.q(), db);
        }
        resultado.estado = EstadoLancamento::Actualizado;
    } else {
        QString colunas = QStringLiteral("MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, MV_VAL, MV_MOEDA");
        QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
        QVariantList valores{id.sTipoTer, mes, data, id.lCodTer, id.sNumero, QStringLiteral(""),
                             int(id.iCdl), lado, valor, c.iMoeda};
        if (opcoes.dVencimento) {
            colunas += QStringLiteral(", MV_DTV");
            marcas += QStringLiteral(", ?");
            valores << dataOuNulo(*opcoes.dVencimento);
        }
        if (Resultado r = insereMovimento(db, opcoes.bChavesGuid, colunas, marcas, valores, chave, opcoes.primeiraChave);
            !r)
            return r;
        resultado.estado = EstadoLancamento::Inserido;
        resultado.escrito = MovimentoEscrito{mes, data, lado, valor, c.iMoeda,
                                             opcoes.dVencimento ? dataOuNulo(*opcoes.dVencimento) : nulo(QMetaType::QDate)};
    }
    resultado.vChave = chave;
    resultado.identidade = id;
    if (lancamento)
        *lancamento = resultado;
    return {};
}

Resultado LancaAutoLiquidacao(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, qint16 iCdl,
                              const QString& sNumero, qint16 iCdlLiquidacao, Lancamento* liquidacao, bool bChavesGuid)
{
    Lancamento resultado;
    if (liquidacao)
        *liquidacao = resultado;

    const TipoBD tipo = tipoDe(db);
    ModBD::Preparada lido(db,
                          QStringLiteral("SELECT MV_MES, MV_DATA, MV_TRG, MV_VAL, MV_MOEDA, MV_DO, MV_CDL, MV_DTV FROM vrelmov")
                              + Dialecto::dicaBloqueio(tipo)
                              + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? ORDER BY MV_NR")
                              + Dialecto::paraActualizar(tipo),
                          {sTipoTer, lCodTer, int(iCdl), sNumero});
    QSqlQuery& q = lido.q();
    if (!lido.ok())
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return {};
    Posto p;
    p.mes = q.value(0);
    p.data = dataOuNulo(q.value(1));
    p.ladoPosto = q.value(2).toInt();   // Null or empty counts as a debit
    p.ladoGuardado = q.value(2).isNull() ? nulo(QMetaType::Int) : QVariant(p.ladoPosto);
    p.valor = q.value(3).toDouble();
    p.moeda = q.value(4).toInt();
    p.doPosto = q.value(5).toString();
    p.cdlPosto = q.value(6).toInt();
    p.vencimento = dataOuNulo(q.value(7));
    q.finish();
    return liquida(db, sTipoTer, lCodTer, iCdl, sNumero, iCdlLiquidacao, p, liquidacao, bChavesGuid);
}

Resultado LancaAutoLiquidacao(QSqlDatabase db, const Lancamento& posto, qint16 iCdlLiquidacao, Lancamento* liquidacao,
                              bool bChavesGuid)
{
    const IdentidadeLancamento& id = posto.identidade;
    if (!posto.escrito || posto.estado != EstadoLancamento::Inserido)
        return LancaAutoLiquidacao(db, id.sTipoTer, id.lCodTer, id.iCdl, id.sNumero, iCdlLiquidacao, liquidacao,
                                   bChavesGuid);
    if (liquidacao)
        *liquidacao = Lancamento();
    const MovimentoEscrito& e = *posto.escrito;
    Posto p;
    p.mes = e.iMes;
    p.data = e.vData;
    p.ladoPosto = e.iLado;
    p.ladoGuardado = e.iLado;
    p.valor = e.dblValor;
    p.moeda = e.iMoeda;
    p.doPosto = id.sNumero;
    p.cdlPosto = id.iCdl;
    p.vencimento = e.vVencimento;
    // A movement just inserted under a number is above every key of the table, which this
    // transaction holds: the next number is free.
    const QVariant seguinte =
        bChavesGuid || posto.vChave.isNull() ? QVariant() : QVariant(posto.vChave.toLongLong() + 1);
    return liquida(db, id.sTipoTer, id.lCodTer, id.iCdl, id.sNumero, iCdlLiquidacao, p, liquidacao, bChavesGuid,
                   seguinte);
}

namespace {

Resultado liquida(QSqlDatabase& db, const QString& sTipoTer, qint32 lCodTer, qint16 iCdl, const QString& sNumero,
                  qint16 iCdlLiquidacao, const Posto& p, Lancamento* liquidacao, bool bChavesGuid,
                  const QVariant& primeiraChave)
{
    Lancamento resultado;
    const TipoBD tipo = tipoDe(db);
    const QVariant& mes = p.mes;
    const QVariant& data = p.data;
    const int ladoPosto = p.ladoPosto;
    const QVariant valor = p.valor;
    const int moeda = p.moeda;
    const QString& doPosto = p.doPosto;
    const int cdlPosto = p.cdlPosto;
    const QVariant& vencimento = p.vencimento;
    const int lado = ladoPosto == 0 ? 1 : 0;

    // The settlement already written for this document and settling type, if any.
    QVariant chave;
    {
        ModBD::Preparada l(db,
                           QStringLiteral("SELECT MV_NR FROM vrelmov") + Dialecto::dicaBloqueio(tipo)
                               + QStringLiteral(" WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? "
                                                "AND MV_NCDL_AB = ? AND MV_NDOC_AB = ? ORDER BY MV_NR")
                               + Dialecto::paraActualizar(tipo),
                           {sTipoTer, lCodTer, int(iCdlLiquidacao), sNumero, cdlPosto, doPosto});
        if (!l.ok())
            return ModBD::falhaDe(l.q(), db);
        if (l.q().next())
            chave = l.q().value(0);
    }

    if (!chave.isNull()) {
        ModBD::Preparada u(db,
                           QStringLiteral("UPDATE vrelmov SET MV_MES = ?, MV_DATA = ?, MV_TRG = ?, MV_VAL = ?, MV_MOEDA = ?, "
                                          "MV_DATA_AB = ?, MV_VALI_AB = ?, MV_DTVC_AB = ?, MV_TREG_AB = ? WHERE MV_NR = ?"),
                           {mes, data, lado, valor, moeda, data, valor, vencimento, p.ladoGuardado, chave});
        if (!u.ok())
            return ModBD::falhaDe(u.q(), db);
        resultado.estado = EstadoLancamento::Actualizado;
    } else {
        if (Resultado r = insereMovimento(
                db, bChavesGuid,
                QStringLiteral("MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, MV_TRG, MV_VAL, MV_MOEDA, "
                               "MV_NDOC_AB, MV_NCDL_AB, MV_DATA_AB, MV_VALI_AB, MV_DTVC_AB, MV_TREG_AB"),
                QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"),
                {sTipoTer, mes, data, lCodTer, sNumero, QStringLiteral(""), int(iCdlLiquidacao), lado, valor,
                 moeda, doPosto, cdlPosto, data, valor, vencimento, p.ladoGuardado},
                chave, primeiraChave);
            !r)
            return r;
        resultado.estado = EstadoLancamento::Inserido;
    }
    resultado.vChave = chave;
    resultado.identidade = IdentidadeLancamento{sTipoTer, lCodTer, iCdl, sNumero};
    if (liquidacao)
        *liquidacao = resultado;
    return {};
}

} // namespace

ResultadoDe<QDate> VencimentoDocumento(QSqlDatabase db, const QDate& dData, qint64 iCondPag)
{
    ModBD::Preparada p(db, QStringLiteral("SELECT CONDE_DIA FROM vrelcond WHERE CONDE_COD = ?"), {iCondPag});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    if (q.next())
        return dData.addDays(q.value(0).toLongLong());
    return dData;
}

} // namespace ContasCorrentes
