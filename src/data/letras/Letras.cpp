/*
 * Stores, loads, lists and deletes bills, each kept in vrelmov as one own row (MV_NCDL_AB 0) plus
 * one settling row for each document it settles, all sharing type, number, date and third-party
 * code. A save takes the items it touches, deletes the stored rows, checks the lines against what
 * is then open and inserts everything again, so that order matters. Saving and deleting run in a
 * transaction that may be repeated, while insereLetra writes inside its caller's. Amounts are
 * signed in memory and stored as a positive value with a side.
 */
#include "data/letras/Letras.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/Numeracao.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/regras/DataFecho.h"
#include "data/regras/OrdemCriacao.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/recibos/Recibos.h"
#include "data/regras/Permissao.h"
#include "data/regras/ValorItem.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Letras {

using ContasCorrentes::ItemAberto;
using ContasCorrentes::SituacaoItem;
using ContasCorrentes::itemLiquidado;
using ContasCorrentes::leItemBloqueado;
using ContasCorrentes::percorreItens;

const QString kTextoLetraExiste =
    QString::fromUtf8("Já existe um documento deste tipo, com este número, nesta data!\rEste documento não será gravado.");
const QString kTituloLetraExiste = QString::fromUtf8("Impossível continuar");
const QString kTextoLetraGravada = QStringLiteral("Documento gravado com sucesso!");
const QString kTextoLetraGravadaImprimir = QStringLiteral("Documento gravado com sucesso! Deseja imprimir?");
const QString kTextoEliminarLetra = QStringLiteral("Deseja realmente eliminar este documento?");
const QString kTextoLetraEliminada = QStringLiteral("Documento eliminado com sucesso.");
const QString kTextoLetraLiquidada = QString::fromUtf8(
    "Este documento já foi liquidado por outro documento (uma letra ou um pagamento).\r"
    "Não pode ser alterado nem eliminado.");
const QString kTextoTerceiroNaoExiste = QString::fromUtf8("Atenção, este terceiro não existe!");

namespace {

const QString kTituloLetras = QStringLiteral("Letras");

// Any kind but "C", an empty one included, is handled as the opposite side; the signs and sides
// below all rest on this test.
bool kindCliente(const QString& sKind)
{
    return sKind.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
}

QVariant dataOuNula(const QDate& d)
{
    // An invalid date becomes a null that still carries the date type, so the statement stores
    // NULL in the date column.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

ResultadoLetra recusaLetra(const QString& texto, const QString& titulo = kTituloLetras)
{
    return Recusas::recusa<ResultadoLetra>(texto, titulo, Prompt::Icone::Exclamacao);
}

ResultadoLetra falhaLetra(const Resultado& f)
{
    return Recusas::falha<ResultadoLetra>(f);
}

// A database failure met before the transaction in the program's words (a lock conflict, a
// connection lost), never the engine's; the transaction's own failures come so already.
ResultadoLetra comTexto(ResultadoLetra r, const QSqlDatabase& db)
{
    // Assigns the base part alone, which leaves the other fields of the ResultadoLetra as they
    // were.
    static_cast<Resultado&>(r) = ModBD::comTextoUtilizador(r, db);
    return r;
}

// linhas is set only when the statement succeeds; after a failure it keeps the value the caller
// gave it.
Resultado executaLetra(QSqlDatabase db, const QString& sql, const QVariantList& valores, int* linhas = nullptr)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    if (linhas)
        *linhas = q.numRowsAffected();
    return {};
}

// Whether a row of another document settles the stored bill.
ResultadoDe<bool> letraLiquidada(QSqlDatabase db, const Letra& l)
{
    return itemLiquidado(db, l.sTipoTer, l.lCodTer, IdentidadeItem{l.iTipo, l.sNumero, l.dData});
}

// The permission of the operation in the manual current-account area.
std::optional<ResultadoLetra> verificaPermissao(QSqlDatabase db, qint16 codUtil, Regras::OperacaoPermissao operacao,
                                                 const QString& texto)
{
    // A false answer may mean a refusal or a query that failed, and falha tells the two apart. An
    // empty optional means the operation is allowed.
    Resultado falha;
    if (Empresas::TemPermissao(db, codUtil, operacao, Regras::AreaPermissao::ContaCorrente, &falha))
        return std::nullopt;
    if (!falha.ok)
        return falhaLetra(falha);
    return recusaLetra(texto);
}

// The checks of the bill's own values, before anything is read locked.
std::optional<ResultadoLetra> verificaValores(QSqlDatabase db, const Letra& l)
{
    if (l.sNumero.trimmed().isEmpty())
        return recusaLetra(QString::fromUtf8("Indique o número do documento."));
    if (!l.dData.isValid())
        return recusaLetra(QString::fromUtf8("Indique a data do documento."));
    // Three outcomes: the query failed, no such third party exists, or there is one, whose name
    // may be empty.
    const ResultadoDe<std::optional<QString>> nome = nomeTerceiro(db, l.sTipoTer, l.lCodTer);
    if (!nome)
        return falhaLetra(nome);
    if (!*nome)
        return recusaLetra(kTextoTerceiroNaoExiste, QStringLiteral("Aviso"));
    // Rounded before the test, so a value of 0.004 becomes 0 and is refused.
    if (ModMain::ArredondaValor(l.dblValor, 2) <= 0)
        return recusaLetra(QString::fromUtf8("O valor do documento tem de ser superior a zero."));
    return std::nullopt;
}

// Each document the lines settle still has open what they settle (their sum per document), in
// the direction it is open; read locked, after the bill's own rows were taken out.
std::optional<ResultadoLetra> verificaLinhas(QSqlDatabase db, const Letra& l, const ContextoLetra& c)
{
    // The sum settled for one document, with the first line that names it, whose abbreviation and
    // number the refusal shows.
    struct Soma {
        double valor = 0;
        const LinhaLetra* linha = nullptr;
    };
    // Lines are grouped by document because each could fit alone and still exceed it together: 60
    // and 50 against an open 100 count as 110. The third party's code is not in the key, since all
    // lines share the bill's.
    std::map<std::tuple<QString, int, QString, qint64>, Soma> porItem;
    for (const LinhaLetra& x : l.linhas) {
        Soma& s = porItem[{x.sTipoTer, x.iCdl, x.sNumero, x.dData.toJulianDay()}];
        s.valor += x.dblRecebido;
        if (!s.linha)
            s.linha = &x;
    }
    for (const auto& [chave, soma] : porItem) {
        const LinhaLetra& x = *soma.linha;
        const double liquida = ModMain::ArredondaValor(soma.valor, 2);
        // Lines that cancel out, such as 50 and -50 on the same document, settle nothing and need
        // no open amount.
        if (liquida == 0)
            continue;
        const ResultadoDe<std::optional<SituacaoItem>> s =
            leItemBloqueado(db, x.sTipoTer, l.lCodTer, IdentidadeItem{x.iCdl, x.sNumero, x.dData});
        if (!s)
            return falhaLetra(s);
        // A document no longer found counts as having nothing open, so the test below refuses it.
        const double agora =
            *s ? Recibos::pendenteAssinado(c.sKind, (*s)->iLado, (*s)->dblValor, (*s)->dblLiquidado) : 0.0;
        // The signs must agree: with -30 open, -30 is accepted and 30 refused. The 0.004 is under
        // half a cent, so it absorbs binary rounding but not a real excess: against 100 open,
        // 100.00 passes and 100.01 does not.
        const bool mesmoSentido = (agora > 0) == (liquida > 0);
        if (agora == 0 || !mesmoSentido || std::fabs(liquida) > std::fabs(agora) + 0.004)
            return recusaLetra(QString::fromUtf8("O valor recebido do documento %1 %2 (%3) é superior ao seu valor "
                                                 "pendente (%4).\rEste documento não será gravado.")
                                   .arg(x.sAbreviatura, x.sNumero, Dinheiro::texto(liquida), Dinheiro::texto(agora)));
    }
    return std::nullopt;
}

// Inserts one row of the bill under a new key, primeira tried first; chave gets it.
Resultado insereLinhaLetra(QSqlDatabase db, bool guid, const QVariantList& resto, const QVariant& primeira, QVariant& chave)
{
    // resto holds the 17 values that follow the key, in the order of the columns named below.
    // MV_DI is written as a literal '' and takes no value, so adding or moving a column means
    // changing the column list, the markers and both callers together.
    return Chaves::insereComNovaChave(
        db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), guid,
        [&](const QVariant& k) {
            return Regras::insereOrdenado(db, QStringLiteral("vrelmov"),
                                          QStringLiteral("MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, "
                                                         "MV_TRG, MV_DTV, MV_VAL, MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, "
                                                         "MV_DATA_AB, MV_VALI_AB, MV_DTVC_AB, MV_TREG_AB, ObsCCO"),
                                          QStringLiteral("?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"),
                                          QVariantList{k} + resto);
        },
        &chave, primeira);
}

// Takes, in the one order of every settling save (ContasCorrentes::tomaItens), the items the
// save or the deletion touches: those the lines settle, those the stored rows of the bill
// settle (comGuardadas), and the bill itself, which a later document may settle.
Resultado tomaItensLetra(QSqlDatabase db, const Letra& l, bool comGuardadas)
{
    QList<ContasCorrentes::ItemTerceiro> itens;
    itens << ContasCorrentes::ItemTerceiro{l.sTipoTer, l.lCodTer, IdentidadeItem{l.iTipo, l.sNumero, l.dData}};
    for (const LinhaLetra& x : l.linhas)
        itens << ContasCorrentes::ItemTerceiro{x.sTipoTer, l.lCodTer, IdentidadeItem{x.iCdl, x.sNumero, x.dData}};
    if (comGuardadas) {
        Dialecto::Leitura r(db);
        // The bill's own row has MV_NCDL_AB 0 and is left out here, as it settles nothing. The
        // stored rows matter because an edit may have dropped a line: the document it settled
        // becomes open again and must be taken too.
        if (!r.executa(QStringLiteral("SELECT MV_TIPO, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB FROM vrelmov "
                                      "WHERE MV_CDL = ? AND MV_DO = ? AND MV_DATA = ? AND MV_COD = ? AND MV_NCDL_AB > 0"),
                       {l.iTipo, l.sNumero, l.dData, l.lCodTer}))
            return ModBD::falhaDe(r.erro(), db);
        while (r.proxima())
            itens << ContasCorrentes::ItemTerceiro{r.texto(0), l.lCodTer, IdentidadeItem{int(r.inteiro(1)), r.texto(2), r.data(3)}};
        if (r.erro().isValid())
            return ModBD::falhaDe(r.erro(), db);
    }
    if (const auto tomados = ContasCorrentes::tomaItens(db, itens); !tomados)
        return tomados;
    return {};
}

// Removes the own row and the settling rows in one go, as they share these four columns. MV_TIPO
// is not among them because a settling row carries the type of third party of its line, which may
// differ from the bill's.
const QString kApagaLetra =
    QStringLiteral("DELETE FROM vrelmov WHERE MV_CDL = ? AND MV_DO = ? AND MV_DATA = ? AND MV_COD = ?");

} // namespace

// Inserts the bill types that are missing from vreldoccco. A code already there is left alone, so
// an abbreviation or name changed in the table is kept.
Resultado garanteTiposLetra(QSqlDatabase db)
{
    struct Tipo {
        int cod;
        const char* abrv;
        const char* nome;
    };
    static const Tipo tipos[] = {{kTipoLetra, "LET", "Letra"}, {kTipoDevolucao, "DVL", "Devolução"}, {kTipoReforma, "REF", "Reforma"}};
    for (const Tipo& t : tipos) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DESCR_COD FROM vreldoccco WHERE DESCR_COD = ?"), {t.cod}))
            return ModBD::falhaDe(q, db);
        const bool existe = q.next();
        // Ends the read before the same connection is used for the insert.
        q.finish();
        if (existe)
            continue;
        if (Resultado r = executaLetra(db,
                                       QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME, DESCR_MR) "
                                                      "VALUES (?, ?, ?, 'N')"),
                                       {t.cod, QString::fromLatin1(t.abrv), QString::fromUtf8(t.nome)});
            !r)
            return r;
    }
    return {};
}

// Lists whatever the table holds from kTipoLetra upwards, so types added there beyond the three
// inserted above appear too.
ResultadoDe<QList<TipoLetra>> tiposLetra(QSqlDatabase db)
{
    QList<TipoLetra> r;
    Dialecto::Leitura l(db);
    if (!l.executa(QStringLiteral("SELECT DESCR_COD, DESCR_NOME FROM vreldoccco WHERE DESCR_COD >= ? ORDER BY DESCR_COD"),
                   {kTipoLetra}))
        return ModBD::falhaDe(l.erro(), db);
    while (l.proxima())
        r << TipoLetra{int(l.inteiro(0)), l.texto(1)};
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    return r;
}

// The abbreviations come in order, and pendentesLetra relies on that order for items that tie in
// its sort.
ResultadoDe<QStringList> tiposTerceiroDoKind(QSqlDatabase db, const QString& sKind)
{
    QStringList r;
    Dialecto::Leitura l(db);
    if (!l.executa(QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ? ORDER BY TIPOS_ABRV"),
                   {sKind.trimmed().toUpper()}))
        return ModBD::falhaDe(l.erro(), db);
    while (l.proxima())
        r << l.texto(0);
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    return r;
}

ResultadoDe<QList<NomeParte>> procuraNomesKind(QSqlDatabase db, const QString& sKind, const QString& sInicio)
{
    QList<NomeParte> r;
    Dialecto::Leitura l(db);
    // The condition on p.TIPOS_TIPO drops third parties whose type is not in vreltip, in spite of
    // the outer join.
    if (!l.executa(QStringLiteral("SELECT t.CODTER, t.NOMETER FROM vrelter t LEFT JOIN vreltip p ON t.TIPOTER = p.TIPOS_ABRV "
                                  "WHERE p.TIPOS_TIPO = ? AND t.NOMETER LIKE ?")
                       + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY t.NOMETER"),
                   {sKind.trimmed().toUpper(), Dialecto::padraoLike(sInicio)}))
        return ModBD::falhaDe(l.erro(), db);
    while (l.proxima())
        r << NomeParte{l.texto(1), qint32(l.inteiro(0))};
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    return r;
}

ResultadoDe<std::optional<QString>> nomeTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<QString>();
    // A null name becomes an empty string inside a filled optional, so the third party still
    // counts as existing.
    return std::optional<QString>(q.value(0).isNull() ? QString() : q.value(0).toString());
}

// Proposes one more than the highest number used by this type in the year of the date, across all
// third parties. It reserves nothing: two desks may be offered the same number, and the check in
// escreveLetra decides when they save.
ResultadoDe<QString> propoeNumeroLetra(QSqlDatabase db, int iTipo, const QDate& data)
{
    const QDate d = data.isValid() ? data : QDate::currentDate();
    const QDate inicio(d.year(), 1, 1);
    Dialecto::Leitura l(db);
    // The range runs from 1 January up to, but not including, the next 1 January, so times or leap
    // years need no care.
    if (!l.executa(QStringLiteral("SELECT DISTINCT MV_DO FROM vrelmov WHERE MV_CDL = ? AND MV_DATA >= ? AND MV_DATA < ?"),
                   {iTipo, inicio, inicio.addYears(1)}))
        return ModBD::falhaDe(l.erro(), db);
    // The maximum is taken here as a number and not by the statement, because MV_DO is read as
    // text and text order would put "9" above "10".
    std::optional<qint64> maior;
    while (l.proxima()) {
        const qint64 n = ModBD::valorNumerico(l.texto(0));
        if (!maior || n > *maior)
            maior = n;
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    // The first bill of 2024 gets "20240001"; once 20240017 is the highest, the next proposal is
    // 20240018.
    if (!maior)
        return QString::number(d.year()) + QStringLiteral("0001");
    return QString::number(*maior + 1);
}

// Gathers what the third party's code has open under each type of the kind, since one code may
// exist under several types and a bill may settle items of them all.
ResultadoDe<QList<PendenteLetra>> pendentesLetra(QSqlDatabase db, const QString& sKind, qint32 lCodTer,
                                                 const IdentidadeItem& letra)
{
    const ResultadoDe<QStringList> tipos = tiposTerceiroDoKind(db, sKind);
    if (!tipos)
        return Resultado(tipos);
    QList<PendenteLetra> r;
    for (const QString& tipo : *tipos) {
        const Resultado p = percorreItens(db, tipo, lCodTer, {}, [&](ItemAberto&& i) {
            // Answering true for an item left out keeps the walk going to the next one.
            if (i.dblAberto <= 0)
                return true;
            // A stored bill is itself an open item of the third party; without this test, editing
            // it would offer it as a document to settle.
            if (i.id == letra)
                return true;
            PendenteLetra x;
            x.sTipoTer = tipo;
            x.dData = i.id.dData;
            x.sAbreviatura = i.sAbreviatura;
            x.sNumero = i.id.sNumero;
            x.dblTotal = i.dblValor;
            // The amount takes a sign from the kind and the item's side, so that credits can
            // reduce the bill; verificaLinhas works out its amount with the same function.
            x.dblPendente = Recibos::pendenteAssinado(sKind, i.iLado, i.dblValor, i.dblLiquidado);
            x.iCdl = i.id.iCdl;
            x.dVencimento = i.dVencimento;
            r << x;
            return true;
        });
        if (!p)
            return p;
    }
    // The types' lists are each in order; together by date, type abbreviation and number.
    std::stable_sort(r.begin(), r.end(), [](const PendenteLetra& a, const PendenteLetra& b) {
        // Numbers compare as text, so on the same day and abbreviation "10" comes before "9". The
        // stable sort leaves full ties in the order of the types.
        return std::tie(a.dData, a.sAbreviatura, a.sNumero) < std::tie(b.dData, b.sAbreviatura, b.sNumero);
    });
    return r;
}

// A picked document starts out fully settled: the amount received is set equal to the amount
// pending, sign included.
LinhaLetra linhaDePendente(const PendenteLetra& p)
{
    LinhaLetra l;
    l.sTipoTer = p.sTipoTer;
    l.sAbreviatura = p.sAbreviatura;
    l.sNumero = p.sNumero;
    l.dData = p.dData;
    l.dblPendente = p.dblPendente;
    l.dblRecebido = p.dblPendente;
    l.iCdl = p.iCdl;
    l.dVencimento = p.dVencimento;
    return l;
}

LinhaLetra linhaDeMovimento(const QString& sKind, const MovimentoLinhaLetra& m)
{
    LinhaLetra l;
    l.sTipoTer = m.sTipoTer;
    l.sAbreviatura = m.sAbreviatura;
    l.sNumero = m.sNumero;
    l.dData = m.dData;
    l.dblPendente = m.dblPendente;
    // Turns the stored side and positive value back into a signed amount. For a customer, side 1
    // with 50 gives 50 and side 0 with 20 gives -20; for any other kind the signs swap. It undoes
    // the choice of lado in escreveLetra, so the two must change together.
    l.dblRecebido = (kindCliente(sKind) == (m.iLado == 1)) ? m.dblValor : -m.dblValor;
    l.iCdl = m.iCdl;
    l.dVencimento = m.dVencimento;
    return l;
}

// Rounds a single line to the same number of decimals that valorLetra sums with.
double valorLinhaLetra(double valor)
{
    return ModMain::ArredondaValor(valor, kCasasLetra);
}

double valorLetra(const QList<LinhaLetra>& linhas)
{
    // Each line as its settling row stores it, so that the bill is what its rows settle.
    Dinheiro::Soma soma(kCasasLetra);
    // The amounts are signed, so lines of 100 and -20 make a bill of 80.
    for (const LinhaLetra& l : linhas)
        soma += l.dblRecebido;
    return soma.valor();
}

// Works in two steps: the key gives the bill's type, number, date and third-party code, and these
// give all its rows. The key of a settling row therefore finds the bill as well. An unknown key
// answers an empty optional, not a failure.
ResultadoDe<std::optional<Letra>> carregaLetra(QSqlDatabase db, const QString& sKind, const QVariant& vChave)
{
    Letra letra;
    {
        Dialecto::Leitura l(db);
        if (!l.executa(QStringLiteral("SELECT MV_CDL, MV_DO, MV_DATA, MV_COD FROM vrelmov WHERE MV_NR = ?"), {vChave}))
            return ModBD::falhaDe(l.erro(), db);
        if (!l.proxima()) {
            if (l.erro().isValid())
                return ModBD::falhaDe(l.erro(), db);
            return std::optional<Letra>();
        }
        letra.iTipo = int(l.inteiro(0));
        letra.sNumero = l.texto(1);
        letra.dData = l.data(2);
        letra.lCodTer = qint32(l.inteiro(3));
    }
    Dialecto::Leitura l(db);
    if (!l.executa(QStringLiteral("SELECT m.MV_NR, m.MV_NCDL_AB, m.MV_TIPO, m.MV_COD, m.MV_VAL, m.MV_DATA, m.MV_DTV, "
                                  "m.ObsCCO, d.DESCR_ABRV, m.MV_NDOC_AB, m.MV_DATA_AB, m.MV_VALI_AB, m.MV_TRG, "
                                  "m.MV_DTVC_AB FROM vrelmov m LEFT JOIN vreldoccco d ON d.DESCR_COD = m.MV_NCDL_AB "
                                  "WHERE m.MV_CDL = ? AND m.MV_DO = ? AND m.MV_DATA = ? AND m.MV_COD = ? "
                                  "ORDER BY m.MV_NCDL_AB, m.MV_DATA_AB, m.MV_NDOC_AB"),
                   {letra.iTipo, letra.sNumero, letra.dData, letra.lCodTer}))
        return ModBD::falhaDe(l.erro(), db);
    bool propria = false;
    while (l.proxima()) {
        // A null MV_NCDL_AB is read as 0, so such a row counts as the bill's own row and not as a
        // line.
        const qint64 ncdl = l.nulo(1) ? 0 : l.inteiro(1);
        if (ncdl == 0) {
            // The own row: the first one, unless the key's own row comes later.
            if (propria && l.valor(0).toString() != vChave.toString())
                continue;
            propria = true;
            letra.vChave = l.valor(0);
            letra.sTipoTer = l.texto(2);
            letra.dblValor = l.numero(4);
            letra.dVencimento = l.data(6);
            letra.sObs = l.texto(7);
            continue;
        }
        // The pending amount comes from MV_VALI_AB, the figure stored with the row when the bill
        // was saved, and not from what the document has open now.
        letra.linhas << linhaDeMovimento(sKind, MovimentoLinhaLetra{l.texto(2), l.texto(8), l.texto(9), l.data(10), l.numero(11),
                                                                   l.numero(4), Regras::ladoCredito(l.valor(12)) ? 1 : 0,
                                                                   int(ncdl), l.data(13)});
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    // Replaces the value read from the own row, so the loaded bill agrees with the sum of its
    // lines.
    letra.dblValor = valorLetra(letra.linhas);
    // When none of the rows was an own row, the key asked for stands as the bill's key.
    if (letra.vChave.isNull())
        letra.vChave = vChave;
    return std::optional<Letra>(letra);
}

namespace {
// Declared ahead because the public functions below call them before their bodies. The unnamed
// namespace blocks of one source file are the same namespace, so these match the definitions
// further down.
ResultadoLetra escreveLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c, qint64 moeda, const QVariant& primeira,
                            QList<QVariant>* chaves);
ResultadoLetra gravaLetraUmaVez(QSqlDatabase db, Letra& letra, const ContextoLetra& c);
ResultadoLetra eliminaLetraUmaVez(QSqlDatabase db, const Letra& letra, const ContextoLetra& c);
} // namespace

// A database failure in the program's words (a lock conflict, a key another desk stored), never
// the engine's: those met before the transaction made so here, those of the transaction by the
// retry that runs it.
ResultadoLetra gravaLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c)
{
    return gravaLetraUmaVez(db, letra, c);
}

// For a caller that already has a transaction open: it starts none and tests neither the
// permission nor the closing date, which stay with the caller. On failure the caller must roll
// back, as rows may have been written.
ResultadoLetra insereLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c, const QVariant& primeiraChave,
                           QList<QVariant>* chaves)
{
    if (auto r = verificaValores(db, letra))
        return *r;
    const ResultadoDe<qint64> moeda = Recibos::moedaTerceiro(db, letra.sTipoTer, letra.lCodTer);
    if (!moeda)
        return falhaLetra(moeda);
    ContextoLetra nova = c;
    // Forces the bill to be new whatever the context says, so one already stored under the same
    // number is refused and not replaced.
    nova.bCarregada = false;
    return escreveLetra(db, letra, nova, moeda.valor, primeiraChave, chaves);
}

ResultadoLetra eliminaLetra(QSqlDatabase db, const Letra& letra, const ContextoLetra& c)
{
    return eliminaLetraUmaVez(db, letra, c);
}

namespace {

// The save's writes inside the caller's transaction: what is stored under the bill's type, number
// and date read locked (refused for a new bill), the items taken, the stored rows replaced by
// the bill's own row and one settling row per line. primeira: the first key to try; chaves gets
// the keys written, in order.
ResultadoLetra escreveLetra(QSqlDatabase db, Letra& letra, const ContextoLetra& c, qint64 moeda, const QVariant& primeira,
                            QList<QVariant>* chaves)
{
    // What is stored under the bill's type, number and date now, read locked.
    bool guardada = false;
    {
        const TipoBD tipo = Dialecto::tipoDe(db);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT MV_NR FROM vrelmov") + Dialecto::dicaBloqueio(tipo)
                              + QStringLiteral(" WHERE MV_CDL = ? AND MV_DO = ? AND MV_DATA = ?")
                              + Dialecto::paraActualizar(tipo),
                          {letra.iTipo, letra.sNumero, letra.dData}))
            return falhaLetra(ModBD::falhaDe(q, db));
        guardada = q.next();
    }
    // The read above does not look at the third party, so a new bill is also refused when another
    // third party has one of the same type, number and date.
    if (guardada && !c.bCarregada)
        return recusaLetra(kTextoLetraExiste, kTituloLetraExiste);
    if (Resultado r = tomaItensLetra(db, letra, guardada); !r)
        return falhaLetra(r);
    // Asked after the items were taken, so another desk's settling save cannot come between this
    // answer and the writes.
    if (guardada) {
        const ResultadoDe<bool> liquidada = letraLiquidada(db, letra);
        if (!liquidada)
            return falhaLetra(liquidada);
        if (*liquidada)
            return recusaLetra(kTextoLetraLiquidada);
    }

    // Must come before verificaLinhas: a document of 100 that this bill already settles has 0 open
    // until the old rows go, and saving it unchanged would be refused. If a later check refuses,
    // only the rollback brings the deleted rows back.
    if (Resultado r = executaLetra(db, kApagaLetra, {letra.iTipo, letra.sNumero, letra.dData, letra.lCodTer}); !r)
        return falhaLetra(r);
    if (auto r = verificaLinhas(db, letra, c))
        return *r;

    // The own row goes to side 0 for a customer and to side 1 otherwise, and lines with a positive
    // amount go to the opposite side.
    const bool cliente = kindCliente(c.sKind);
    const int mes = letra.dData.month();
    QVariant chave;
    // The bill's own row.
    if (Resultado r = insereLinhaLetra(db, c.bChavesGuid,
                                       {letra.sTipoTer, mes, letra.dData, letra.lCodTer, letra.sNumero, letra.iTipo,
                                        cliente ? 0 : 1, dataOuNula(letra.dVencimento), ModMain::ArredondaValor(letra.dblValor, 2),
                                        moeda, QStringLiteral(""), 0, dataOuNula(c.dHoje), 0.0, dataOuNula(c.dHoje), cliente ? 1 : 0,
                                        letra.sObs},
                                       primeira, chave);
        !r)
        return falhaLetra(r);
    // chave is overwritten by each settling row, so the own key is kept aside for letra.vChave.
    const QVariant chavePropria = chave;
    if (chaves)
        *chaves = {chave};
    // One settling row per line, on the side opposite to what it settles.
    for (const LinhaLetra& x : letra.linhas) {
        const bool positivo = x.dblRecebido > 0;
        // For a customer, 50 received is stored as side 1 with value 50, and -20 as side 0 with
        // value 20; MV_VAL takes the size and the side carries the sign.
        const int lado = cliente ? (positivo ? 1 : 0) : (positivo ? 0 : 1);
        // Numbered keys try the one after the last written first, so 501 is followed by 502; with
        // GUID keys no first key is offered. The value 1 - lado, the side of the document being
        // settled, goes to MV_TREG_AB.
        if (Resultado r = insereLinhaLetra(db, c.bChavesGuid,
                                           {x.sTipoTer, mes, letra.dData, letra.lCodTer, letra.sNumero, letra.iTipo, lado,
                                            dataOuNula(letra.dVencimento), ModMain::ArredondaValor(std::fabs(x.dblRecebido), 2),
                                            moeda, x.sNumero, x.iCdl, dataOuNula(x.dData),
                                            ModMain::ArredondaValor(x.dblPendente, 2), dataOuNula(x.dVencimento), 1 - lado,
                                            letra.sObs},
                                           c.bChavesGuid ? QVariant() : QVariant(chave.toLongLong() + 1), chave);
            !r)
            return falhaLetra(r);
        if (chaves)
            *chaves << chave;
    }
    letra.vChave = chavePropria;
    ResultadoLetra r;
    // Counts the own row too: a bill with three lines answers 4.
    r.iLinhas = int(letra.linhas.size()) + 1;
    return r;
}

ResultadoLetra gravaLetraUmaVez(QSqlDatabase db, Letra& letra, const ContextoLetra& c)
{
    // A loaded bill needs the right to change and a new one the right to create. This, the value
    // checks and the currency come before the transaction and are not repeated when it runs again.
    if (const auto p = verificaPermissao(db, c.iCodUtil,
                                         c.bCarregada ? Regras::OperacaoPermissao::Alterar : Regras::OperacaoPermissao::Criar,
                                         c.bCarregada ? Recibos::kTextoSemPermissaoAlterar : Recibos::kTextoSemPermissaoCriar))
        return comTexto(*p, db);
    if (auto r = verificaValores(db, letra))
        return comTexto(*r, db);
    const ResultadoDe<qint64> moeda = Recibos::moedaTerceiro(db, letra.sTipoTer, letra.lCodTer);
    if (!moeda)
        return comTexto(falhaLetra(moeda), db);

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything read again
    // in each run.
    const QVariant chaveAntes = letra.vChave;
    ResultadoLetra r;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // A run that was rolled back may have left its own key in the bill, so each run starts
        // from the key it had before.
        letra.vChave = chaveAntes;
        // The closing date as it stands now: another desk may have set it since this one opened.
        if (Resultado f = Regras::recusaDataFechada(bd, letra.dData); !f)
            return f;
        // r lives outside the lambda because the transaction receives just the Resultado part,
        // while the caller also needs the row count.
        r = escreveLetra(bd, letra, c, moeda.valor, {}, nullptr);
        return r;
    });
    if (!feito) {
        // Nothing was stored, so the bill must not keep a key that exists in no row.
        letra.vChave = chaveAntes;
        return falhaLetra(feito);
    }
    return r;
}

ResultadoLetra eliminaLetraUmaVez(QSqlDatabase db, const Letra& letra, const ContextoLetra& c)
{
    if (!c.bCarregada)
        return recusaLetra(QString::fromUtf8("Só pode eliminar um documento gravado: abra-o primeiro na lista das letras."));
    if (const auto p = verificaPermissao(db, c.iCodUtil, Regras::OperacaoPermissao::Eliminar, Recibos::kTextoSemPermissaoEliminar))
        return comTexto(*p, db);

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write, everything checked read again in each run.
    int linhas = 0;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Set back on each run, so a count from a run that was undone does not remain.
        linhas = 0;
        if (Resultado f = Regras::recusaDataFechada(bd, letra.dData); !f)
            return f;
        // The documents settled by the stored rows are taken along with the bill, because deleting
        // those rows opens them again.
        if (Resultado r = tomaItensLetra(bd, letra, true); !r)
            return r;
        const ResultadoDe<bool> liquidada = letraLiquidada(bd, letra);
        if (!liquidada)
            return liquidada;
        if (*liquidada)
            return recusaLetra(kTextoLetraLiquidada);
        if (Resultado r = executaLetra(bd, kApagaLetra, {letra.iTipo, letra.sNumero, letra.dData, letra.lCodTer}, &linhas); !r)
            return r;
        // Another desk may have deleted the bill after it was opened here; deleting no rows is
        // reported and not passed off as success.
        if (linhas <= 0)
            return recusaLetra(QString::fromUtf8("O documento já não existe. Nada foi eliminado."));
        return {};
    });
    if (!feito)
        return falhaLetra(feito);
    ResultadoLetra r;
    r.iLinhas = linhas;
    return r;
}

} // namespace

// Gives one result row per settling row (l), each repeating the bill's own row (m) and its third
// party. The key must be that of the own row, as a settling row's key finds nothing, and a bill
// without settling rows gives no rows either. DESCR_NOME names the bill's type, DESCR_NOME2 and
// DESCR_ABRV that of the document settled. For one bill the order comes down to l.MV_NR, which for
// consecutive numbered keys is the order the lines were saved in.
QString sqlImpressaoLetra()
{
    return QStringLiteral(
        "SELECT p.TIPOS_TIPO, d1.DESCR_NOME, d2.DESCR_NOME AS DESCR_NOME2, m.MV_DO, m.MV_DATA, m.MV_DTV, m.MV_VAL, "
        "t.CODTER, t.NOMETER, t.MORADA1TER, t.MORADA2TER, t.MORADA3TER, t.CONTRTER, m.MV_NCDL_AB, "
        "l.MV_NCDL_AB AS LMV_NCDL_AB, d2.DESCR_ABRV, CASE WHEN ")
        + Regras::sqlLadoCredito(QStringLiteral("l.MV_TRG")) + QStringLiteral(" THEN 1 ELSE 0 END AS LMV_TRG, l.MV_NDOC_AB AS LMV_NDOC_AB, "
        "l.MV_DATA_AB AS LMV_DATA, l.MV_VALI_AB AS LMV_VALI_AB, l.MV_VAL AS LMV_VAL, m.ObsCCO "
        "FROM vrelmov m INNER JOIN vrelmov l ON l.MV_DATA = m.MV_DATA AND l.MV_DO = m.MV_DO AND l.MV_CDL = m.MV_CDL "
        "AND l.MV_COD = m.MV_COD "
        "LEFT JOIN vreltip p ON p.TIPOS_ABRV = m.MV_TIPO "
        "LEFT JOIN vreldoccco d1 ON d1.DESCR_COD = m.MV_CDL "
        "LEFT JOIN vreldoccco d2 ON d2.DESCR_COD = l.MV_NCDL_AB "
        "LEFT JOIN vrelter t ON t.CODTER = m.MV_COD AND t.TIPOTER = m.MV_TIPO "
        "WHERE m.MV_NR = :chave AND m.MV_NCDL_AB = 0 AND l.MV_NCDL_AB <> 0 "
        "ORDER BY l.MV_CDL, l.MV_DO, l.MV_DATA, l.MV_NR");
}

} // namespace Letras
