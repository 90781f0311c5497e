/*
 * Builds the account statement and the open-item list of one third party, picked by type and code,
 * and reads and writes the notes kept on third parties and on their documents. Both lists first
 * ask diasPrazo for the payment days, then fill rows in the order they arrive while carrying a
 * balance rounded at each step, so the order of rows decides every balance shown. Notes pass
 * through notaParaGuardar on the way in and notaGuardada on the way out, and both writers stop at
 * permiteNotas before touching the database.
 */
#include "data/contascorrentes/ContaCorrenteTerceiro.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/regras/Permissao.h"
#include "data/regras/ValorItem.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace ContasCorrentes {

namespace {

double arredonda(const QVariant& v) { return Dinheiro::ArredondaValor(Dinheiro::valorGuardado(v), Dinheiro::kCasasValor); }

// Accepts a date in whatever form the driver hands over: a date, a date with time, or a text. Null
// or unreadable values give an invalid QDate, which callers test with isValid.
QDate comoData(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QDate d = v.toDate();
    if (d.isValid())
        return d;
    // A text that carries a time after the date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// The period includes both end days. Movements before de are summed into the opening row; the rest
// are read from de up to, but not including, the day after ate, so one stamped 15:30 on the last
// day still counts.
ResultadoDe<QList<LinhaExtracto>> extracto(QSqlDatabase db, const QString& tipo, int codigo, const QDate& de,
                                           const QDate& ate)
{
    const ResultadoDe<int> prazo = diasPrazo(db, tipo, codigo);
    if (!prazo)
        return prazo;
    QList<LinhaExtracto> linhas;
    double saldo = 0;
    {
        // One sum per MV_TRG value. Debit sums raise the balance and credit sums lower it: debits
        // of 500 and credits of 200 open the statement at 300.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT m.MV_TRG, SUM(m.MV_VAL) AS SomaDeMV_VAL FROM vrelmov m"
                                         " WHERE m.MV_TIPO = ? AND m.MV_COD = ? AND m.MV_DATA < ?"
                                         " GROUP BY m.MV_TIPO, m.MV_COD, m.MV_TRG"),
                          {tipo, codigo, de}))
            return ModBD::falhaDe(q, db);
        while (q.next()) {
            const double soma = arredonda(q.value(1));
            if (!Regras::ladoCredito(q.value(0)))
                saldo += soma;
            else
                saldo -= std::abs(soma);
        }
    }
    saldo = ModMain::ArredondaValor(saldo, 2);
    // Added even when nothing precedes the period, so a successful statement has at least this
    // row.
    LinhaExtracto abertura;
    abertura.anterior = true;
    abertura.numero = QStringLiteral("Anterior");
    abertura.saldo = saldo;
    linhas << abertura;

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The running balance follows this ORDER BY, whose last column settles ties. The document
    // table is joined twice, for the movement's own type and for that of the document it refers
    // to; LEFT JOIN keeps movements that match neither, since dropping one would falsify the
    // balance. The column name goes in through arg because identifiers cannot be bound.
    if (!ModBD::corre(q,
                      QStringLiteral(
                          "SELECT m.MV_DATA, d.DESCR_ABRV, m.MV_DO, d2.DESCR_ABRV, m.MV_NDOC_AB, m.MV_TRG, m.MV_VAL,"
                          " m.MV_NR, m.MV_TIPO, m.MV_COD, m.MV_CDL, m.MV_DTV FROM vrelmov m"
                          " LEFT JOIN vreldoccco d ON m.MV_CDL = d.DESCR_COD"
                          " LEFT JOIN vreldoccco d2 ON m.MV_NCDL_AB = d2.DESCR_COD"
                          " WHERE m.MV_DATA >= ? AND m.MV_DATA < ? AND m.MV_TIPO = ? AND m.MV_COD = ?"
                          " ORDER BY m.MV_DATA, m.MV_NCDL_AB, m.MV_NDOC_AB, m.MV_CDL, m.MV_DO, m.%1")
                          .arg(QLatin1String(Esquema::kOrdemMovimento)),
                      {de, ate.addDays(1), tipo, codigo}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        LinhaExtracto l;
        l.data = comoData(q.value(0));
        l.doc = q.value(1).toString();
        l.numero = q.value(2).toString();
        l.docPagoTipo = q.value(3).toString();
        l.docPagoNumero = q.value(4).toString();
        l.docPago = l.docPagoTipo + l.docPagoNumero;
        const QDate dtv = comoData(q.value(11));
        // Without a due date of its own, a movement falls due after the payment days: 10 January
        // with 30 days gives 9 February.
        l.vencimento = dtv.isValid() ? dtv : l.data.addDays(prazo.valor);
        const double valor = arredonda(q.value(6));
        l.lado = Regras::ladoCredito(q.value(5)) ? 1 : 0;
        if (l.lado == 0) {
            l.debito = valor;
            saldo += valor;
        } else {
            l.credito = valor;
            saldo -= valor;
        }
        // Rounded on every row so that binary residue, as in 0.1 + 0.2, does not build up over a
        // long statement.
        saldo = ModMain::ArredondaValor(saldo, 2);
        l.saldo = saldo;
        l.chave = q.value(7);
        l.tipo = q.value(8).toString();
        l.codigo = q.value(9).toInt();
        l.tipoDoc = q.value(10).toInt();
        linhas << l;
    }
    // next() returns false at the end and on an error alike; without this test a read cut short
    // would pass for a complete statement.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return linhas;
}

// A third party that does not exist, or has no matching payment terms, gives 0 days, so its
// documents fall due on their own date.
ResultadoDe<int> diasPrazo(QSqlDatabase db, const QString& tipo, int codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT c.CONDE_DIA FROM vrelter t LEFT JOIN vrelcond c ON t.CONDTER = c.CONDE_COD"
                                     " WHERE t.TIPOTER = ? AND t.CODTER = ?"),
                      {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0).toInt() : 0;
}

// Amounts are signed from the account's natural side: credit is positive for suppliers, debit for
// everyone else. A supplier with 300 open on the credit side and 100 on the debit side shows 300,
// then -100, and a balance of 200.
ResultadoDe<QList<LinhaPendente>> pendentes(QSqlDatabase db, const QString& tipo, int codigo, const QDate& hoje,
                                            const QDate& ateData)
{
    // The days of the third party's payment terms, for the items without a due date.
    const ResultadoDe<int> prazo = diasPrazo(db, tipo, codigo);
    if (!prazo)
        return prazo;
    const int dias = prazo.valor;
    // Only the first letter of the type decides, in either case; an empty type counts as not a
    // supplier.
    const bool fornecedor = tipo.left(1).toUpper() == QLatin1String("F");
    QList<LinhaPendente> linhas;
    double saldo = 0;
    ContasCorrentes::FiltroItens filtro;
    if (ateData.isValid())
        filtro.ateData = ateData;
    // Runs once per item handed over, adding to linhas and saldo by reference. Texts are moved out
    // of the item, so they must not be read from it afterwards.
    const Resultado r = ContasCorrentes::percorreItens(db, tipo, codigo, filtro, [&](ContasCorrentes::ItemAberto&& i) {
        const double valor = ModMain::ArredondaValor(i.dblValor, 2);
        const bool directo = fornecedor ? i.iLado == 1 : i.iLado == 0;
        LinhaPendente l;
        l.data = i.id.dData;
        l.doc = std::move(i.sAbreviatura);
        l.numero = std::move(i.id.sNumero);
        l.vencimento = i.dVencimento;
        l.valor = directo ? valor : -valor;
        l.pendente = directo ? i.dblAberto : -i.dblAberto;
        saldo = ModMain::ArredondaValor(saldo + l.pendente, 2);
        l.saldo = saldo;
        // vencimento keeps the item's own due date, possibly invalid, while venceEm holds the one
        // worked out. Due on the 10th, an item is 0 days late that day and 5 on the 15th; with no
        // valid date it is never late.
        const QDate vence = l.vencimento.isValid() ? l.vencimento : l.data.addDays(dias);
        l.venceEm = vence;
        l.diasVencido = vence.isValid() && vence < hoje ? static_cast<int>(vence.daysTo(hoje)) : 0;
        l.tipo = tipo;
        l.codigo = codigo;
        l.tipoDoc = i.id.iCdl;
        linhas.push_back(std::move(l));
        return true;
    });
    if (!r)
        return r;
    return linhas;
}

// Swaps each apostrophe for the character U+00DE, one for one, so the length stays the same.
// notaGuardada must use the same character, or notes already stored would show it.
QString notaParaGuardar(const QString& texto)
{
    QString r = texto;
    return r.replace(QLatin1Char('\''), QChar(0x00DE));
}

QString notaGuardada(const QString& guardado)
{
    QString r = guardado;
    return r.replace(QChar(0x00DE), QLatin1Char('\''));
}

// No row and an empty note both come back as an empty text.
ResultadoDe<QString> leNotaTerceiro(QSqlDatabase db, const QString& tipo, int codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ObsCCO FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    QString r;
    while (q.next())
        r = notaGuardada(q.value(0).toString());
    return r;
}

// TemPermissao returns false both for a denial and for a failed check; falha tells them apart, so
// a database error is not reported as a missing permission.
ResultadoDe<bool> podeGravarNotas(QSqlDatabase db, qint16 utilizador)
{
    Resultado falha;
    if (Empresas::TemPermissao(db, utilizador, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Terceiros, &falha))
        return true;
    if (!falha)
        return falha;
    return false;
}

namespace {

// Turns a plain "no" into a refusal with its message. The first test is for a failed check, the
// second for the answer itself.
Resultado permiteNotas(QSqlDatabase db, qint16 utilizador)
{
    const ResultadoDe<bool> pode = podeGravarNotas(db, utilizador);
    if (!pode)
        return pode;
    if (!*pode)
        return Resultado::recusada(QString::fromUtf8("Você não tem permissão para alterar terceiros!"),
                                   QStringLiteral("Acesso negado"));
    return {};
}

} // namespace

// The permission is checked before the update, and the number of rows changed is not examined
// here.
Resultado gravaNotaTerceiro(QSqlDatabase db, qint16 utilizador, const QString& tipo, int codigo, const QString& texto)
{
    if (Resultado r = permiteNotas(db, utilizador); !r)
        return r;
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("UPDATE vrelter SET ObsCCO = ? WHERE TIPOTER = ? AND CODTER = ?"),
                      {notaParaGuardar(texto), tipo, codigo}))
        return ModBD::falhaDe(q, db);
    return {};
}

// A document can span several movements; the note is taken from the one with the lowest MV_NR, and
// is empty when there is none.
ResultadoDe<QString> leNotaDocumento(QSqlDatabase db, const QString& tipo, int codigo, int tipoDoc,
                                     const QString& numero)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT ObsCCO FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ?"
                                     " AND MV_DO = ? ORDER BY MV_NR"),
                      {tipo, codigo, tipoDoc, numero}))
        return ModBD::falhaDe(q, db);
    return q.next() ? notaGuardada(q.value(0).toString()) : QString();
}

// Writes the note to every movement of the document, so leNotaDocumento finds it whichever row
// comes first.
Resultado gravaNotaDocumento(QSqlDatabase db, qint16 utilizador, const QString& tipo, int codigo, int tipoDoc,
                             const QString& numero, const QString& texto)
{
    if (Resultado r = permiteNotas(db, utilizador); !r)
        return r;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelmov SET ObsCCO = ? WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ?"
                                     " AND MV_DO = ?"),
                      {notaParaGuardar(texto), tipo, codigo, tipoDoc, numero}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace ContasCorrentes
