/*
 * Builds cheque records from a range of stored documents or from one typed amount, splits them
 * into sheets of three slots and prepares the printing of a sheet. chequesDocumentos and
 * chequePontual give the same record type, so planeiaFolhas treats both sources alike. Each
 * planned sheet goes through preparaFolha into the working context before preparaEmissao loads the
 * layout, because the layout's script answers from the values it is handed. The database is read,
 * not written, and a refusal or failure comes back as the result in place of a partial list.
 */
#include "data/documentos/Cheques.h"

#include "base/Dinheiro.h"
#include "base/Extenso.h"
#include "data/ResultadoBD.h"
#include "data/documentos/CMod.h"
#include "platform/relatorios/LayoutXml.h"
#include "data/regras/EstadoDocumento.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace Cheques {

namespace {

// Accepts a stored date as a date-time, a date or text. Text that Qt does not convert by itself is
// cut to its first ten characters and read as yyyy-mm-dd, so a time after the date does no harm.
// Null gives an invalid date.
QDate dataCheque(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QDate d = v.toDate();
    return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Pairs a cheque with its sort keys, the number's numeric value and the payee, for the numeric
// order; the keys are dropped once the list is sorted.
struct DocumentoCheque {
    double numero = 0;
    QString ordem;
    ModMain::Cheque cheque;
};

} // namespace

double valorNumerico(const QString& texto)
{
    // Collects the characters that form the number and converts them at the end. "1 234.5A"
    // collects "1234.5" and gives 1234.5, while "5-3" stops at the sign and gives 5.
    QString n;
    bool ponto = false;
    for (const QChar c : texto) {
        if (c == u' ' || c == u'\t')
            continue;
        if ((c == u'-' || c == u'+') && n.isEmpty()) {
            // A sign counts just as the first character kept; later it ends the number.
            n += c;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            n += c;
        } else if (c == u'.' && !ponto) {
            ponto = true;
            n += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = n.toDouble(&ok);
    // A lone sign or an empty collection does not convert and gives 0.
    return ok ? v : 0;
}

QString textoTipo(const QString& abreviatura, const QString& nome)
{
    // Pads to three so the names line up: "FT" gives "(FT ) " and then the name. A longer
    // abbreviation is kept whole.
    return QStringLiteral("(") + abreviatura.leftJustified(3, u' ') + QStringLiteral(") ") + nome;
}

ResultadoDe<QList<TipoCheque>> tiposCheque(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV FROM vreldocstk WHERE DOC_TIPO = ? OR DOC_TIPO2 = ?"
                                     " ORDER BY DOC_COD"),
                      {QStringLiteral("B"), QStringLiteral("R")}))
        return ModBD::falhaDe(q, db);
    QList<TipoCheque> r;
    while (q.next())
        r << TipoCheque{q.value(0).toInt(), textoTipo(q.value(2).toString(), q.value(1).toString())};
    return r;
}

ResultadoDe<ModMain::Cheque> chequePontual(double valor, const QString& ordem, const QDate& data, const QString& local)
{
    // Rounding comes before the checks, so 0.004 becomes 0 and is refused as no amount. A NaN
    // would pass all three comparisons below, hence its replacement by 0 here.
    const double v = std::isfinite(valor) ? ModMain::ArredondaValor(valor, 2) : 0;
    if (v < 0)
        return Resultado::recusada(QString::fromUtf8("O valor de um cheque não leva sinal: escreva o valor a pagar."));
    if (v == 0)
        return Resultado::recusada(QString::fromUtf8("Escreva o valor do cheque."));
    if (v > kMaiorCheque)
        return Resultado::recusada(QString::fromUtf8("O valor de um cheque vai até %1.").arg(Dinheiro::texto(kMaiorCheque)));
    ModMain::Cheque c;
    c.dblValor = v;
    c.sOrdem = ordem;
    c.dData = data;
    c.sLocal = local;
    // The words are made from the rounded v, not from valor, so they agree with the figure in
    // dblValor.
    c.sExtenso = ModMain::EscreveExtenso(v, QStringLiteral("EUR"));
    return c;
}

ResultadoDe<QList<ModMain::Cheque>> chequesDocumentos(QSqlDatabase db, const PedidoCheques& p)
{
    if (p.tipoDoc == 0)
        return Resultado::recusada(QStringLiteral("Escolha o tipo de documento."));
    // Numeric order judges every document of the type by its number's numeric value, the same
    // on every kind of database; the text order compares the numbers as typed.
    QString sql = QStringLiteral(
        "SELECT c.DATA_DOC_S, c.NRDOC_S, c.NOME_CLIENTE_S, c.LIQU_TD, m.MOEDAS_TER FROM vrelcabstk c"
        " LEFT JOIN vrelmoe m ON c.MOEDA_S = m.MOEDAS_COD"
        " WHERE c.TIPO_DOC_S = ? AND ") + Regras::sqlNaoAnulado(u"c");
    QVariantList valores{p.tipoDoc};
    // The text range is left to the database, with its own comparison and order. The numeric range
    // cannot be, so that query brings every non-cancelled document of the type and the loop and
    // the sort below do the rest.
    if (!p.numerica) {
        sql += QStringLiteral(" AND c.NRDOC_S >= ? AND c.NRDOC_S <= ? ORDER BY c.NRDOC_S, c.NOME_CLIENTE_S");
        valores << p.doNumero << p.aoNumero;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    const double de = valorNumerico(p.doNumero), ate = valorNumerico(p.aoNumero);
    QList<DocumentoCheque> docs;
    while (q.next()) {
        const double numero = valorNumerico(q.value(1).toString());
        // Both ends are included. With a range of 9 to 15, "10" and "15A" are taken, which a text
        // comparison starting at "9" would miss; a number that begins with a letter counts as 0.
        if (p.numerica && (numero < de || numero > ate))
            continue;
        if (q.value(2).isNull() || q.value(3).isNull())
            continue;
        DocumentoCheque d;
        d.numero = numero;
        d.ordem = q.value(2).toString();
        // What the cheque pays: the total to the cent, a refund's as much as an invoice's.
        const double valor = std::fabs(ModMain::ArredondaValor(Dinheiro::valorGuardado(q.value(3)), 2));
        // Tested after rounding, so a total below half a cent takes no cheque.
        if (valor == 0)
            continue;
        ModMain::Cheque& c = d.cheque;
        c.dblValor = valor;
        c.sOrdem = d.ordem;
        c.sLocal = p.local;
        c.dData = p.dataDocumento ? dataCheque(q.value(0)) : p.data;
        const QString moeda = q.value(4).toString();
        // The left join keeps a document whose currency is not found; its words are then written
        // in euros.
        c.sExtenso = ModMain::EscreveExtenso(c.dblValor, moeda.isEmpty() ? QStringLiteral("EUR") : moeda);
        // One amount without words stops the whole run and returns no cheques, so nobody prints a
        // range with a gap in it.
        if (c.sExtenso.isEmpty())
            return Resultado::recusada(QString::fromUtf8("O documento %1 tem um valor que um cheque não escreve por extenso: %2.")
                                           .arg(q.value(1).toString(), Dinheiro::texto(valor)));
        docs << d;
    }
    // next() also returns false on a read error, so the end of the loop alone does not prove that
    // the list is complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    // Equal numbers are ordered by payee, and the stable sort leaves full ties in the order they
    // were read.
    if (p.numerica)
        std::stable_sort(docs.begin(), docs.end(), [](const DocumentoCheque& a, const DocumentoCheque& b) {
            if (a.numero != b.numero)
                return a.numero < b.numero;
            return a.ordem < b.ordem;
        });
    QList<ModMain::Cheque> r;
    r.reserve(docs.size());
    for (DocumentoCheque& d : docs)
        r << std::move(d.cheque);
    return r;
}

QList<Folha> planeiaFolhas(const QList<ModMain::Cheque>& cheques, qint16 inicial)
{
    QList<Folha> folhas;
    // A starting slot outside 1 to 3 is brought to the nearest valid one.
    const qint16 primeiro = std::clamp<qint16>(inicial, 1, 3);
    qint16 lugar = primeiro;
    for (const ModMain::Cheque& c : cheques) {
        // Five cheques from slot 2 give two sheets: slots 2 and 3, then, as lugar reaches 4, slots
        // 1 to 3 of a new one. No cheques give no sheets.
        if (folhas.isEmpty() || lugar > 3) {
            folhas << Folha{folhas.isEmpty() ? primeiro : qint16(1), {}};
            lugar = folhas.last().inicial;
        }
        folhas.last().cheques << c;
        ++lugar;
    }
    return folhas;
}

void preparaFolha(ModMain::Contexto& c, const Folha& f)
{
    // Values left from the previous sheet would otherwise remain in records that a shorter sheet
    // does not fill.
    for (ModMain::Cheque& ch : c.tCheques)
        ch.dblValor = 0;
    // Record 0 is not filled, so the array holds one cheque fewer than its size and n is capped to
    // that.
    const int n = std::min<int>(static_cast<int>(f.cheques.size()), static_cast<int>(c.tCheques.size()) - 1);
    for (int k = 0; k < n; ++k)
        c.tCheques[static_cast<size_t>(k + 1)] = f.cheques[k];
    c.iChequeInicial = f.inicial;
    c.iChequesFolha = static_cast<qint16>(n);
    // With slot 2 and two cheques this is 4, one past the last slot of the sheet.
    c.iChequeSeguinte = static_cast<qint16>(f.inicial + n);
}

ResultadoDe<Relatorios::PreparacaoRelatorio> preparaEmissao(const QString& pastaLayouts,
                                                            const Movimentos::ValoresLayout& valores)
{
    const QString caminho = Relatorios::LayoutXml::caminhoLayout(pastaLayouts, QStringLiteral("cheque.rpx"));
    // A missing file is a refusal; a file that is there but cannot be read is a failure that
    // carries the reader's message.
    if (!QFileInfo(caminho).isFile())
        return Resultado::recusada(QStringLiteral("Não foi encontrado o formato dos cheques (cheque.rpx)."));
    QString erro;
    std::optional<Relatorios::Relatorio> r = Relatorios::LayoutXml::le(caminho, &erro);
    if (!r)
        return Resultado::falha(QStringLiteral("O formato dos cheques (cheque.rpx) não pode ser lido: ") + erro);
    r->nome = QStringLiteral("Documento Zelbor - Ovintra");
    Relatorios::PreparacaoRelatorio p;
    p.relatorio = std::move(*r);
    // The sheet is one page: one row, no statement.
    p.definicao = std::make_unique<Relatorios::FonteBlocos>(QStringList{QStringLiteral("FOLHA")},
                                                           [lida = false](std::vector<QVariantList>& bloco, QString&) mutable {
                                                               // The flag lives inside the closure, so each
                                                               // prepared report gives its single row once and then
                                                               // ends.
                                                               if (lida)
                                                                   return false;
                                                               lida = true;
                                                               bloco.push_back({1});
                                                               return true;
                                                           });
    auto script = std::make_unique<Movimentos::CMod>();
    // The values are set while the pointer still has the type CMod, before ownership passes to the
    // preparation.
    script->defineValores(valores);
    p.script = std::move(script);
    p.pastaImagens = pastaLayouts;
    return p;
}

} // namespace Cheques
