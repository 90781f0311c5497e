/*
 * Keeps settlement documents: it proposes their number, loads, saves and cancels them, and works
 * out their totals. A line either settles an open item of the third party's account, and then has
 * one movement in vrelmov, or is free and is stored without one. A save makes its plain checks
 * first and then hands a writing function to ModBD::GravaDocumento, which runs it in the
 * transaction: header locked, items taken and checked, and after that header, lines and movements
 * written. Cancelling takes the same locks in the same order, removes the movements and marks the
 * header.
 */
#include "data/recibos/Liquidacoes.h"
#include "data/regras/DocumentoMostrado.h"

#include "base/Campos.h"
#include "base/Recusas.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/GravacaoDocumento.h"
#include "data/Esquema.h"
#include "data/Numeracao.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/ValoresGravados.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/OrdemCriacao.h"
#include "data/regras/Permissao.h"

#include <QSqlQuery>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace Liquidacoes {

// The same texts as the receipts' (spelled out here: constants of other files may not be made
// yet when these are).
const QString kTextoAlterado =
    QString::fromUtf8("Alterou o nº ou o tipo de documento! Não é possivel continuar esta operação.");
const QString kTextoSemPermissaoCriar = QString::fromUtf8("Você não tem permissão para fazer movimentos!");
const QString kTextoSemPermissaoAlterar = QString::fromUtf8("Você não tem permissão para alterar movimentos!");
const QString kTextoNumeroInvalido =
    QString::fromUtf8("O número do documento não pode ser 0. Indique o número do documento antes de o gravar.");
const QString kTextoGravado = QString::fromUtf8("Liquidação gravada com sucesso!");
const QString kTextoGravadoImprimir = QString::fromUtf8("Liquidação gravada com sucesso.\rDeseja imprimir?");
const QString kTextoSemPermissaoEliminar = QString::fromUtf8("Você não tem permissão para eliminar movimentos!");
const QString kTextoPerguntaEliminar = QString::fromUtf8("Deseja realmente eliminar este movimento?");
const QString kTituloProtector = QString::fromUtf8("Protector da base de dados");

namespace {

// Rounds to the two decimals that amounts are stored with. Comparisons use it too, so that
// 59.9999999 and 60 count as the same amount.
double r2(double v)
{
    return ModMain::ArredondaValor(v, 2);
}

// Rounds to the nearest whole number instead of cutting, so a code that arrives as 11.9999999 is
// read as 12.
qint64 inteiro(const QVariant& v)
{
    return qint64(std::llround(Campos::valorNumerico(v)));
}

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// An invalid date is bound as a Null that still has the date type, which is how an item without a
// date is stored.
QVariant dataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// Runs one write on the connection given. A failure comes back as a Resultado, which the callers
// return at once so that their transaction stops there.
Resultado executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// An item is its ledger type, number and date together: the same number under another date is
// another item. The number is compared exactly, letter case and blanks included.
bool mesmoItem(const Recibos::IdentidadeItem& a, const Recibos::IdentidadeItem& b)
{
    return a.iCdl == b.iCdl && a.sNumero == b.sNumero && a.dData == b.dData;
}

// A failure that carries a refusal found inside the transaction out of it.
struct Recusa {
    QString texto;               // empty: none
    // Handed on to the result of the save, so that a caller can tell an item settled meanwhile
    // from the other refusals.
    bool bItemLiquidado = false;
    QString titulo;
};

// A refusal made before or after the transaction: the text, title and icon of a message with an OK
// button, inside a result that counts as not saved.
ResultadoLiquidacao recusado(const QString& texto, const QString& titulo = {},
                             Prompt::Icone icone = Prompt::Icone::Exclamacao)
{
    ResultadoLiquidacao r;
    r.recusar({texto, titulo, Prompt::Botoes::Ok, icone, 0});
    return r;
}

// Every line's amounts as the save would write them: numbers the columns hold (the check of
// every saved amount), and a debit or credit of 0 or more, the side telling the direction.
// What a line settles beyond its item's open amount is refused later, with the item read
// locked (verificaItens).
Resultado verificaValoresLiquidacao(const LiquidacaoAGravar& d)
{
    // Counts from 1, so that the message names the line as the user counts it.
    int n = 0;
    for (const LinhaLiquidacao& l : d.linhas) {
        ++n;
        // A line without an open amount is checked as 0, which passes.
        for (const auto& [valor, nome] : {std::pair{l.dblDebito, "Débito"}, std::pair{l.dblCredito, "Crédito"},
                                          std::pair{l.pendente.value_or(0), "Valor pendente"}}) {
            const QString campo = QString::fromUtf8("%1 (linha %2)").arg(QString::fromUtf8(nome)).arg(n);
            if (Resultado v = ModBD::verificaValor(valor, campo); !v)
                return v;
            // The open amount may be negative, so the sign rule leaves it out. The label is
            // compared as a string_view because comparing two char pointers would compare
            // addresses and not text.
            if (std::string_view(nome) != "Valor pendente" && valor < 0)
                return Resultado::recusada(QString::fromUtf8("%1: o valor não pode ser negativo.").arg(campo));
        }
    }
    return {};
}

// The line row of line i (a free line stores no settled item).
Resultado escreveLinha(QSqlDatabase db, const LiquidacaoAGravar& d, const QVariant& chave, const QString& sNumero, int i)
{
    // One row per call: the index that insereLinhasGravadas hands over is not used, as i already
    // says which line of the document to write.
    return Movimentos::insereLinhasGravadas(
        db, 1, [&](std::size_t, Movimentos::LinhaGravada& g) { g = linhaGravada(d, chave, sNumero, i); });
}

// A settling movement of the document as stored.
struct MovimentoGuardado {
    Recibos::MovimentoProprio movimento;
    // Set by lancaLinha when a line takes the movement over. What is still false after the last
    // line belongs to a line that was taken out, and gravaLiquidacao deletes it.
    bool usado = false;
};

// The document's settling movements (Recibos::leMovimentosProprios: its type, number and third
// party as its header stores them).
ResultadoDe<QList<MovimentoGuardado>> leMovimentos(QSqlDatabase db, int iTipoDoc, const QString& sNumero,
                                                   const QString& sTipoTer, qint32 lCodTer)
{
    const ResultadoDe<QList<Recibos::MovimentoProprio>> lidos =
        Recibos::leMovimentosProprios(db, iTipoDoc, sNumero, sTipoTer, lCodTer);
    if (!lidos)
        return lidos;
    QList<MovimentoGuardado> r;
    for (const Recibos::MovimentoProprio& m : *lidos)
        r << MovimentoGuardado{m, false};
    return r;
}

// The header's third party as stored, the header locked; nothing when no header has the key.
struct TerceiroGuardado {
    QString sTipoTer;
    qint32 lCodTer = 0;
    QDate dData;   // the date the document is stored with
};
ResultadoDe<std::optional<TerceiroGuardado>> leTerceiroGuardado(QSqlDatabase db, const QVariant& chave)
{
    // The lock is asked for at two places of the statement, after the table's name and at its end,
    // and the dialect fills them for the database type in use.
    const TipoBD t = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT TIPTER_S, NRCLI_S, DATA_DOC_S FROM vrelcabstk%1 WHERE CHAVE_CABECALHO = ?%2")
                          .arg(Dialecto::dicaBloqueio(t), Dialecto::paraActualizar(t)),
                      {chave}))
        return ModBD::falhaDe(q, db);
    // No header is an answer and not a failure: the save then inserts the row, and the cancelling
    // says that the document no longer exists.
    if (!q.next())
        return std::optional<TerceiroGuardado>();
    return std::optional<TerceiroGuardado>(
        TerceiroGuardado{texto(q.value(0)).trimmed(), qint32(inteiro(q.value(1))), q.value(2).toDate()});
}

// Takes every item the lines settle and the document's earlier movements settled
// (ContasCorrentes::tomaItens), and checks that each line's item is still open for what the line
// settles, the document's own earlier movements not counted (the save replaces them).
Resultado verificaItens(QSqlDatabase db, const LiquidacaoAGravar& d, const QList<MovimentoGuardado>& guardados,
                        const TerceiroGuardado& guardado, Recusa& recusa)
{
    QList<ContasCorrentes::ItemTerceiro> itens;
    // The document's own settled amount per item, under the third party it is stored with. When
    // the save moves the document to another third party, the new party's items find nothing here
    // and are judged by their full state.
    std::map<ContasCorrentes::ItemTerceiro, double> proprio;
    for (const MovimentoGuardado& m : guardados) {
        const ContasCorrentes::ItemTerceiro i{guardado.sTipoTer, guardado.lCodTer, m.movimento.item};
        proprio[i] += m.movimento.dblValor;
        itens << i;
    }
    // Items of both the stored and the new lines go into one call, so that the items being given
    // back are held as well as those being settled. Free lines have no item to take.
    for (const LinhaLiquidacao& l : d.linhas)
        if (l.liquida())
            itens << ContasCorrentes::ItemTerceiro{d.sTipoTer, d.lCodTer, l.item};
    const auto situacoes = ContasCorrentes::tomaItens(db, itens);
    if (!situacoes)
        return situacoes;
    for (const LinhaLiquidacao& l : d.linhas) {
        if (!l.liquida())
            continue;
        const ContasCorrentes::ItemTerceiro i{d.sTipoTer, d.lCodTer, l.item};
        const std::optional<ContasCorrentes::SituacaoItem>& s = situacoes->at(i);
        // An item that has no situation counts as open for 0, which refuses a line that settles an
        // amount on it.
        double aberto = 0;
        if (s) {
            const auto p = proprio.find(i);
            // Adds back what this document settled before. For an item of 100 of which it settled
            // 40, the line is judged against 100 and not 60, so saving it again with 100 passes.
            aberto = s->abertoSem(p == proprio.end() ? 0.0 : p->second);
        }
        const double valor = std::fabs(valorLinha(l));
        // The item must still be open in the direction the line saw. An item loaded as 50 and now
        // at -50 is refused although the size is the same. A line with no open amount, or 0, has
        // no direction to compare.
        const bool mesmoSentido = !l.pendente || *l.pendente == 0 || (aberto > 0) == (*l.pendente > 0);
        // With 60 open, a line of 60 passes and one of 75 is refused. A line of 0 passes whatever
        // the item's state, because it takes nothing from it.
        if (valor > 0 && (aberto == 0 || !mesmoSentido || valor > r2(std::fabs(aberto)))) {
            // The text goes out twice: the failure stops the transaction, and recusa lets
            // gravaLiquidacao rebuild the message with its flag afterwards.
            recusa = {textoItemLiquidado(l, aberto), true, {}};
            return Resultado::falha(recusa.texto);
        }
    }
    return {};
}

// Posts line i: its settling movement updated in place when the document already has one for
// the item, else inserted under a new key (chave, when given, gets it; primeira the key to try
// first).
Resultado lancaLinha(QSqlDatabase db, const LiquidacaoAGravar& d, const QString& sNumero, int i, qint64 moeda,
                     QList<MovimentoGuardado>& guardados, QVariant* chave = nullptr, const QVariant& primeira = {})
{
    const LinhaLiquidacao& l = d.linhas.at(i);
    // The amount is stored without a sign and the side tells the direction. A debit of 25 gives
    // MV_TRG 0 and MV_TREG_AB 1, a credit of 25 gives 1 and 0. MV_TREG_AB is the side of the item
    // being settled, the opposite of the movement's own.
    const bool debito = l.dblDebito > 0;
    const int trg = debito ? 0 : 1;
    const int tregAb = debito ? 1 : 0;
    const double valor = r2(debito ? l.dblDebito : l.dblCredito);
    for (MovimentoGuardado& m : guardados) {
        // Takes the first free movement of the item. If the document has two stored for one item,
        // the second stays unused and is deleted at the end of the save.
        if (m.usado || !mesmoItem(m.movimento.item, l.item))
            continue;
        m.usado = true;
        // Type, number and item are left out because they are what the movement was found by and
        // cannot differ. Third party, date, amount, side and currency may have changed since the
        // last save. The row keeps its key.
        return executa(db,
                       QStringLiteral("UPDATE vrelmov SET MV_TIPO = ?, MV_MES = ?, MV_DATA = ?, MV_COD = ?, MV_TRG = ?, "
                                      "MV_VAL = ?, MV_MOEDA = ?, MV_TREG_AB = ? WHERE MV_NR = ?"),
                       {d.sTipoTer, d.dData.month(), d.dData, d.lCodTer, trg, valor, moeda, tregAb, m.movimento.vChave});
    }
    // MV_CDL is the document type plus 1000, so type 12 posts as 1012.
    // Recibos::leMovimentosProprios finds the movements again by that value, the number and the
    // third party: a change to one of them here must be made there too, or a later save or
    // cancelling would miss these rows.
    return Chaves::insereComNovaChave(db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), d.bChavesGuid,
                                      [&](const QVariant& k) {
                                          return Regras::insereOrdenado(
                                              db, QStringLiteral("vrelmov"),
                                              QStringLiteral("MV_TIPO, MV_MES, MV_NR, MV_DATA, MV_COD, MV_DO, MV_DI, "
                                                             "MV_CDL, MV_TRG, MV_VAL, MV_MOEDA, MV_NDOC_AB, "
                                                             "MV_NCDL_AB, MV_DATA_AB, MV_TREG_AB"),
                                              QStringLiteral("?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?"),
                                              {d.sTipoTer, d.dData.month(), k, d.dData, d.lCodTer, sNumero,
                                               d.iTipoDoc + 1000, trg, valor, moeda, l.item.sNumero, l.item.iCdl,
                                               dataOuNula(l.item.dData), tregAb});
                                      },
                                      chave, primeira);
}

} // namespace

// Turns a line into its stored row; leLiquidacao reads the same columns back, so the two must
// agree on where each value goes. Rows are numbered from 1 in the order of the list.
Movimentos::LinhaGravada linhaGravada(const LiquidacaoAGravar& d, const QVariant& chave, const QString& sNumero, int i)
{
    const LinhaLiquidacao& l = d.linhas.at(i);
    // The item a settling line settles in DOCPAGO*, its debit and credit in MEDIDA1_LS and
    // MEDIDA2_LS.
    Movimentos::LinhaGravada g =
        Movimentos::LinhaGravada::doDocumento(chave, i + 1, d.dData, 0, d.iTipoDoc, sNumero, d.sTipoTer, d.lCodTer);
    g.artigo = QStringLiteral("");
    if (l.liquida()) {
        g.docPago = l.item.iCdl;
        g.docPagoNumero = l.item.sNumero;
        g.docPagoData = dataOuNula(l.item.dData);
        // An unknown open amount is stored as Null and not as 0, so that loading it again gives a
        // line without one.
        g.docPagoValor = l.pendente ? QVariant(*l.pendente) : QVariant(QMetaType::fromType<double>());
    }
    g.designacao = l.sDescritivo;
    g.quantidade = 1;
    g.medida1 = r2(l.dblDebito);
    g.medida2 = r2(l.dblCredito);
    // A settlement has no price, tax, discount or commission, so these columns get 0 explicitly.
    // The loop goes over pointers in order to write into g itself.
    for (Movimentos::LinhaGravada::Valor* zero : {&g.preco, &g.iva, &g.desc1, &g.desc2, &g.comissao})
        *zero = 0;
    return g;
}

// Posts one line of a document that is already stored, through the same code as a save. The caller
// picks the lines: whether line i settles an item is not checked here, and i must be a valid
// index.
Resultado lancaLinhaGuardada(QSqlDatabase db, const LiquidacaoGuardada& g, int iTipoDoc, const QString& sNumero, int i,
                             bool bChavesGuid, const QVariant& primeira, QVariant& chave)
{
    const ResultadoDe<qint64> moeda = Recibos::moedaTerceiro(db, g.cabecalho.sTipoTer, g.cabecalho.lCodTer);
    if (!moeda)
        return moeda;
    // Carries just the fields lancaLinha reads. The name, the remarks and the document's key play
    // no part in a movement.
    LiquidacaoAGravar d;
    d.iTipoDoc = iTipoDoc;
    d.dData = g.cabecalho.dData;
    d.sTipoTer = g.cabecalho.sTipoTer;
    d.lCodTer = g.cabecalho.lCodTer;
    d.linhas = g.linhas;
    d.bChavesGuid = bChavesGuid;
    // With no stored movements to match, lancaLinha always inserts a new row, and chave gets its
    // key.
    QList<MovimentoGuardado> nenhum;
    return lancaLinha(db, d, sNumero, i, *moeda, nenhum, &chave, primeira);
}

// ---- Lines and totals --------------------------------------------------------------------------

QString ladoDe(const Recibos::ItemPendente& item)
{
    // Side 0 is the debit side, anything else the credit side.
    return item.iLado == 0 ? QStringLiteral("D") : QStringLiteral("C");
}

// Proposes settling the whole open amount on the side opposite to the item's: a debit item open
// for 80 becomes a line with a credit of 80. The open amount is also kept in pendente, against
// which the save later judges the item.
LinhaLiquidacao linhaDeItem(const Recibos::ItemPendente& item)
{
    LinhaLiquidacao l;
    l.sAbreviatura = item.sAbreviatura;
    l.item = item.id;
    // The type code that came with the item wins when there is one; 0 means none, and the code of
    // the item's identity is used.
    l.item.iCdl = item.iCodTipo != 0 ? item.iCodTipo : item.id.iCdl;
    l.pendente = item.dblAberto;
    if (item.iLado != 0)
        l.dblDebito = item.dblAberto;
    else
        l.dblCredito = std::fabs(item.dblAberto);
    return l;
}

// One signed number for a line: a debit of 30 gives 30, a credit of 30 gives -30. The credit is
// looked at when there is no debit above 0.
double valorLinha(const LinhaLiquidacao& linha)
{
    return linha.dblDebito > 0 ? r2(linha.dblDebito) : -r2(linha.dblCredito);
}

double totalLiquidacao(const QList<LinhaLiquidacao>& linhas)
{
    // Adds amounts already rounded line by line, as they are stored and shown. Three debits of
    // 10.004 give 30.00 here, whereas totalCabecalho, which rounds once at the end, gives 30.01.
    double total = 0;
    for (const LinhaLiquidacao& l : linhas)
        total += valorLinha(l);
    return r2(total);
}

// The three totals of the header get the same value, since a settlement has no discount, tax or
// withholding; those fields stay at the 0 they start with.
Recibos::CabecalhoAGravar cabecalhoDaLiquidacao(const LiquidacaoAGravar& d)
{
    Recibos::CabecalhoAGravar c;
    c.iTipoDoc = d.iTipoDoc;
    c.dData = d.dData;
    c.sTipoTer = d.sTipoTer;
    c.lCodTer = d.lCodTer;
    c.sNome = d.sNome;
    c.sObs = d.sObs;
    c.iCodUtil = d.iCodUtil;
    c.dblIliq = c.dblTotInc = c.dblLiqu = totalCabecalho(d.linhas);
    return c;
}

// Debits less credits over the whole list, rounded once after the sum. An empty list gives 0.
double totalCabecalho(const QList<LinhaLiquidacao>& linhas)
{
    double total = 0;
    for (const LinhaLiquidacao& l : linhas)
        total += l.dblDebito - l.dblCredito;
    return r2(total);
}

double totalSegundaMoeda(double dblTotal, const QString& sMoeda, double dblCambio)
{
    // A document in euros shows its second total in escudos, in whole units. One in another
    // currency is converted with its rate to two decimals. legendaSegundaMoeda makes the same
    // test, and both must change together or the caption would name the wrong currency.
    if (sMoeda.trimmed().toUpper() == QLatin1String("EUR"))
        return ModMain::ArredondaValor(dblTotal * kEscudosPorEuro, 0);
    // Without a rate the total stays as it is.
    return *Dinheiro::converte(dblTotal, dblCambio, Dinheiro::SemCambio::NaoConverte, 2);
}

QString legendaSegundaMoeda(const QString& sMoeda)
{
    return sMoeda.trimmed().toUpper() == QLatin1String("EUR") ? QStringLiteral("Esc") : QString::fromUtf8("€  ");
}

// ---- Number and types ---------------------------------------------------------------------------

ResultadoDe<QString> propoeNumero(QSqlDatabase db, int iTipoDoc, const QDate& dData)
{
    // Without a type there is no counter to ask, and the window gets a plain 0.
    if (iTipoDoc <= 0)
        return QStringLiteral("0");
    ModBD::TipoDocumentoGravacao tipo;
    if (Resultado r = ModBD::LeTipoGravacao(db, iTipoDoc, false, tipo); !r)
        return r;
    if (!tipo.existe)
        return QStringLiteral("0");
    const QString modo = tipo.sAutoNum.trimmed().toUpper();
    // A type outside the three automatic modes is numbered by hand. The proposal is a zero
    // followed by the series, so a series "/A" gives "0/A", which gravaLiquidacao refuses until
    // the user replaces the zero.
    if (modo != QLatin1String("S") && modo != QLatin1String("A") && modo != QLatin1String("M"))
        return QStringLiteral("0") + tipo.sSerie;
    QString numero, serie;
    // This is a proposal: another desk may take the number before the save, which then stores the
    // document under another one and says so in sNumeroMudado.
    if (Resultado r = ModBD::BuscaProximoNumero(db, iTipoDoc, dData, numero, serie); !r)
        return r;
    return numero;
}

ResultadoDe<QList<Recibos::TipoRecibo>> tiposLiquidacao(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Document types with DOC_TIPO "B" are the settlements; the same letter is put into each entry
    // below.
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_COD, DOC_ABRV, DOC_NOME FROM vreldocstk WHERE DOC_TIPO = ? ORDER BY DOC_COD"),
                      {QStringLiteral("B")}))
        return ModBD::falhaDe(q, db);
    QList<Recibos::TipoRecibo> r;
    while (q.next()) {
        Recibos::TipoRecibo t;
        t.iCodigo = int(inteiro(q.value(0)));
        // The abbreviation is padded to three characters so that the names line up: "LQ" gives
        // "(LQ ) " before the name. A longer one is not cut.
        t.sTexto = QLatin1Char('(') + texto(q.value(1)).leftJustified(3, QLatin1Char(' ')) + QStringLiteral(") ")
                 + texto(q.value(2));
        t.sDocTipo = QStringLiteral("B");
        r << t;
    }
    return r;
}

// ---- Loading ------------------------------------------------------------------------------------

ResultadoDe<std::optional<LiquidacaoGuardada>> leLiquidacao(QSqlDatabase db, const QVariant& chave)
{
    // A Null, blank or "0" key stands for a document not saved yet: the answer is empty, as for a
    // key that no header has, and the database is not asked.
    if (chave.isNull() || chave.toString().trimmed().isEmpty() || chave.toString().trimmed() == QLatin1String("0"))
        return std::optional<LiquidacaoGuardada>();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left join keeps a header whose currency is not in the currency table: its currency text
    // is then empty and its rate becomes 1 below.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT c.CHAVE_CABECALHO, c.MARCA_S, c.DATA_DOC_S, c.TIPTER_S, c.NRCLI_S, "
                                     "c.NOME_CLIENTE_S, c.Obs, m.MOEDAS_TER, m.MOEDAS_CAMB, c.ALTERACOES_S FROM vrelcabstk c "
                                     "LEFT JOIN vrelmoe m ON c.MOEDA_S = m.MOEDAS_COD WHERE c.CHAVE_CABECALHO = ?"),
                      {chave}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<LiquidacaoGuardada>();
    LiquidacaoGuardada g;
    CabecalhoLiquidacao& c = g.cabecalho;
    c.vChave = q.value(0);
    c.bAnulado = Regras::anulado(q.value(1));
    c.dData = q.value(2).toDate();
    c.sTipoTer = texto(q.value(3)).trimmed();
    c.lCodTer = qint32(inteiro(q.value(4)));
    c.sNome = texto(q.value(5));
    c.sObs = texto(q.value(6));
    c.sMoeda = texto(q.value(7)).trimmed();
    c.dblCambio = q.value(8).isNull() ? 1.0 : Dinheiro::valorGuardado(q.value(8));
    // Goes back with the save, which refuses the document if another desk has raised the counter
    // since.
    c.iAlteracoes = inteiro(q.value(9));
    // The same query object runs the next statement, so the first result is closed here.
    q.finish();

    // A left join again, because a free line has no item type to find and must still be loaded.
    // The order by line number brings the lines back as they were saved.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT l.DESIGNACAO_LS, d.DESCR_ABRV, l.DOCPAGONUM_LS, l.MEDIDA1_LS, l.MEDIDA2_LS, "
                                     "l.DOCPAGO_LS, l.DOCPAGODAT_LS, l.DOCPAGOVP_LS FROM vrellinstk l "
                                     "LEFT JOIN vreldoccco d ON d.DESCR_COD = l.DOCPAGO_LS WHERE l.CAB_NUMERO = ? "
                                     "ORDER BY l.CAB_NUMERO, l.CAB_LINHA"),
                      {chave}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        LinhaLiquidacao l;
        l.sDescritivo = texto(q.value(0));
        l.sAbreviatura = texto(q.value(1));
        l.item.sNumero = texto(q.value(2));
        l.dblDebito = r2(Dinheiro::valorGuardado(q.value(3)));
        l.dblCredito = r2(Dinheiro::valorGuardado(q.value(4)));
        l.item.iCdl = int(inteiro(q.value(5)));
        l.item.dData = q.value(6).toDate();
        // A Null leaves pendente without a value, which differs from 0 in the messages of
        // textoItemLiquidado.
        if (!q.value(7).isNull())
            l.pendente = Dinheiro::valorGuardado(q.value(7));
        g.linhas << l;
    }
    // Worked out from the lines just read, not taken from the totals stored in the header.
    g.dblTotal = totalLiquidacao(g.linhas);
    return std::optional<LiquidacaoGuardada>(std::move(g));
}

// ---- Saving -------------------------------------------------------------------------------------

QString textoNumeroRepetido(const QString& sNumero)
{
    return ModBD::textoNumeroOcupado(sNumero);
}

// Chooses between two explanations. With 100 open when the line was made and 100 open now, a line
// of 120 asks too much. With 60 open now, the item changed meanwhile and has to be picked again.
QString textoItemLiquidado(const LinhaLiquidacao& linha, double dblAbertoAgora)
{
    // Open now as much as when the line took it: no other desk settled it, the line asks more.
    if (dblAbertoAgora != 0 && linha.pendente && r2(std::fabs(*linha.pendente)) == r2(std::fabs(dblAbertoAgora)))
        return QString::fromUtf8("O documento %1 %2 tem %3 em aberto: esta linha liquida mais do que está em aberto.\n"
                                 "O documento não foi gravado.")
            .arg(linha.sAbreviatura, linha.item.sNumero,
                 Dinheiro::texto(std::fabs(dblAbertoAgora)));
    return QString::fromUtf8("O documento %1 %2 já não está pendente pelo valor que esta linha liquida "
                             "(pendente agora: %3).\nFoi liquidado entretanto noutro posto. Retire a linha e escolha-o "
                             "de novo nos pendentes.\nO documento não foi gravado.")
        .arg(linha.sAbreviatura, linha.item.sNumero,
             Dinheiro::texto(dblAbertoAgora));
}

QString textoItemRepetido(const LinhaLiquidacao& linha)
{
    return QString::fromUtf8("O documento %1 %2 está em mais do que uma linha. Retire uma delas antes de gravar.")
        .arg(linha.sAbreviatura, linha.item.sNumero);
}

// Saves a new document (Null key) or a stored one. What can be judged without a transaction comes
// first, so that most refusals hold no locks. On success the number, key and change counter are
// put back into the caller's object.
ResultadoLiquidacao gravaLiquidacao(QSqlDatabase db, LiquidacaoAGravar& liquidacao)
{
    LiquidacaoAGravar& d = liquidacao;
    if (d.iTipoDoc <= 0)
        return recusado(QString::fromUtf8("Escolha o tipo de documento antes de o gravar."), {}, Prompt::Icone::Critico);
    const bool novo = d.vChave.isNull();
    // Lines and movements of a stored document are found by its type and number, so neither may
    // change under an existing key.
    if (!novo && (d.sNumero != d.sNumeroCarregado || d.iTipoDoc != d.iTipoCarregado))
        return recusado(kTextoAlterado, {}, Prompt::Icone::Critico);
    if (Resultado v = verificaValoresLiquidacao(d); !v) {
        ResultadoLiquidacao r;
        static_cast<Resultado&>(r) = v;
        return r;
    }

    // Needed because verificaItens judges each line by itself: two lines of 60 on an item open for
    // 100 would both pass and settle 120 together. Free lines may repeat.
    for (int i = 0; i < d.linhas.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (d.linhas.at(i).liquida() && d.linhas.at(j).liquida() && mesmoItem(d.linhas.at(i).item, d.linhas.at(j).item))
                return recusado(textoItemRepetido(d.linhas.at(i)));

    // A plain "no" and a failure to read the rights both answer false; falhaPermissao tells them
    // apart, so that a database failure is not shown as a missing right.
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, d.iCodUtil, novo ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao) {
            ResultadoLiquidacao r;
            static_cast<Resultado&>(r) = falhaPermissao;
            return r;
        }
        return recusado(novo ? kTextoSemPermissaoCriar : kTextoSemPermissaoAlterar, QStringLiteral("Acesso negado"));
    }

    ModBD::TipoDocumentoGravacao tipo;
    if (Resultado f = ModBD::LeTipoGravacao(db, d.iTipoDoc, false, tipo); !f) {
        ResultadoLiquidacao r;
        static_cast<Resultado&>(r) = f;
        return r;
    }
    const QString modo = tipo.sAutoNum.trimmed().toUpper();
    const bool automatico = modo == QLatin1String("S") || modo == QLatin1String("A") || modo == QLatin1String("M");
    // The series is taken off before looking at the number: "0/A" with series "/A" leaves "0" and
    // is refused. Automatic types skip this, as their number is settled by the save, and a stored
    // document already has one.
    if (novo && !automatico) {
        const QString parte = ModBD::partNumero(d.sNumero.trimmed(), tipo.sSerie).trimmed();
        if (parte.isEmpty() || parte == QLatin1String("0"))
            return recusado(kTextoNumeroInvalido);
    }
    // Read before the save: a failure here ends it with nothing written, whereas afterwards the
    // document would already be stored.
    const ResultadoDe<QString> layout = Recibos::leLayout(db, d.iTipoDoc);
    if (!layout) {
        ResultadoLiquidacao r;
        static_cast<Resultado&>(r) = layout;
        return r;
    }

    ModBD::DocumentoAGravar doc;
    doc.iTipoDoc = d.iTipoDoc;
    doc.dData = d.dData;
    doc.sNumero = novo ? d.sNumero.trimmed() : d.sNumero;
    doc.vChave = d.vChave;
    // A new document has no earlier state to compare with, and a stored one has no proposal that
    // could have been taken.
    doc.iAlteracoes = novo ? std::nullopt : d.iAlteracoes;
    doc.sNumeroProposto = novo ? d.sNumeroProposto : QString();
    doc.bLancaCco = false;   // only its lines post, one settling movement each
    doc.bChavesGuid = d.bChavesGuid;
    doc.sGravacaoPendente = d.sGravacaoPendente;

    Recusa recusa;
    const auto escreve = [&](QSqlDatabase tx, const QVariant& chave, const QString& sNumero) -> Resultado {
        // The save unit may run this function again after a lock conflict. A refusal left from the
        // lost run must not be reported for a later one.
        recusa = {};
        // The number is the document's alone within its type.
        {
            QSqlQuery q(tx);
            q.setForwardOnly(true);
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                              {d.iTipoDoc, sNumero}))
                return ModBD::falhaDe(q, tx);
            // A stored document finds its own row here, which is no clash. The keys are compared
            // as text because they can be numbers or GUIDs.
            while (q.next())
                if (q.value(0).toString() != chave.toString()) {
                    recusa = {textoNumeroRepetido(sNumero), false, {}};
                    return Resultado::falha(recusa.texto);
                }
        }
        // The stored document's third party, under whose name its earlier movements stand.
        TerceiroGuardado guardado{d.sTipoTer, d.lCodTer, {}};
        bool existe = false;
        // Reading the stored header also locks it, before the movements and items are touched.
        // existe then decides whether the header is inserted or updated.
        if (!novo) {
            const ResultadoDe<std::optional<TerceiroGuardado>> lido = leTerceiroGuardado(tx, chave);
            if (!lido)
                return lido;
            existe = lido->has_value();
            if (existe)
                guardado = **lido;
        }
        // The closing date as it stands now: neither the document's date nor the date it is
        // stored with may be closed.
        if (Resultado f = Recibos::recusaFechada(tx, d.dData, existe ? guardado.dData : QDate(), recusa.texto); !f) {
            // recusaFechada fills the text when the date is closed. An empty text means that the
            // reading itself failed, and then there is no title to give.
            if (!recusa.texto.isEmpty())
                recusa.titulo = Recibos::kTituloDataFecho;
            return f;
        }
        // Stays empty when no header is stored, so that each settling line inserts a new movement.
        QList<MovimentoGuardado> guardados;
        if (existe) {
            ResultadoDe<QList<MovimentoGuardado>> lidos = leMovimentos(tx, d.iTipoDoc, sNumero, guardado.sTipoTer,
                                                                        guardado.lCodTer);
            if (!lidos)
                return lidos;
            guardados = std::move(*lidos);
        }
        // Every item settled now or until now is taken, and each line's checked, before anything
        // is written.
        if (Resultado f = verificaItens(tx, d, guardados, guardado, recusa); !f)
            return f;
        if (Resultado f = Recibos::escreveCabecalho(tx, cabecalhoDaLiquidacao(d), chave, sNumero, existe); !f)
            return f;
        // The line rows are removed and written afresh, while movements keep their rows and keys
        // where the item is still settled.
        if (Resultado f = executa(tx, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}); !f)
            return f;
        // Read once inside the transaction and put on each movement of this save.
        const ResultadoDe<qint64> moeda = Recibos::moedaTerceiro(tx, d.sTipoTer, d.lCodTer);
        if (!moeda)
            return moeda;
        for (int i = 0; i < d.linhas.size(); ++i) {
            if (Resultado f = escreveLinha(tx, d, chave, sNumero, i); !f)
                return f;
            // lancaLinha marks the movements it reuses in guardados, so the clean-up further down
            // has to wait until the last line is through.
            if (d.linhas.at(i).liquida())
                if (Resultado f = lancaLinha(tx, d, sNumero, i, *moeda, guardados); !f)
                    return f;
        }
        // The lines taken out since the last save give their items back.
        for (const MovimentoGuardado& m : std::as_const(guardados))
            if (!m.usado)
                if (Resultado f = executa(tx, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = ?"), {m.movimento.vChave});
                    !f)
                    return f;
        return {};
    };

    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, doc, escreve);
    // A commit in doubt whose outcome is not known yet: the document keeps its mark.
    d.sGravacaoPendente = doc.sGravacaoPendente;
    if (!g) {
        // The refusal found by the writing function comes first, because it has its own title and
        // the settled-item flag, which the save unit's result does not hold.
        if (!recusa.texto.isEmpty()) {
            ResultadoLiquidacao r = recusado(recusa.texto, recusa.titulo);
            r.bItemLiquidado = recusa.bItemLiquidado;
            return r;
        }
        // The save unit's own: changed on another desk since it was loaded, a number taken.
        if (g.recusado())
            return recusado(g.texto());
        ResultadoLiquidacao r;
        static_cast<Resultado&>(r) = g;
        return r;
    }
    // Done after success, so a failed save leaves the number, key and counter of the caller's
    // object as they were. sNumeroCarregado and iTipoCarregado are not set here: a caller that
    // saves the same object again must bring them up to date, or the save is refused as changed.
    d.sNumero = doc.sNumero;
    d.vChave = doc.vChave;
    d.iAlteracoes = doc.iAlteracoes;
    ResultadoLiquidacao r;
    r.sLayout = *layout;
    r.bNovo = novo;
    if (g.bNumeroMudado)
        r.sNumeroMudado = ModBD::textoNumeroMudado(d.sNumeroProposto.trimmed(), d.sNumero);
    // Takes the place of the text about a changed number: that the save did go through after a
    // doubtful commit is what the user has to know.
    if (g.confirmacao == ModBD::DesfechoConfirmacao::Gravado)
        r.sNumeroMudado = g.texto();
    return r;
}

// ---- Cancelling ---------------------------------------------------------------------------------

ResultadoAnulacao anulaLiquidacao(QSqlDatabase db, const PedidoAnulacao& p, const std::function<bool()>& confirma)
{
    const auto recusa = [](const QString& texto, const QString& titulo = {},
                           Prompt::Icone icone = Prompt::Icone::Exclamacao) {
        ResultadoAnulacao r;
        r.recusar({texto, titulo, Prompt::Botoes::Ok, icone, 0});
        return r;
    };
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, p.iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao) {
            ResultadoAnulacao r;
            static_cast<Resultado&>(r) = falhaPermissao;
            return r;
        }
        return recusa(kTextoSemPermissaoEliminar, QStringLiteral("Acesso negado"));
    }
    if (p.sNumero != p.sNumeroCarregado || p.iTipoDoc != p.iTipoCarregado)
        return recusa(kTextoAlterado, {}, Prompt::Icone::Critico);
    // An unsaved document has nothing to cancel. The refusal has no text, just as when the user
    // answers No below.
    if (p.vChave.isNull() || p.vChave.toString().trimmed().isEmpty() || p.vChave.toString().trimmed() == QLatin1String("0"))
        return recusa({});
    const auto falhou = [](const Resultado& f) {
        ResultadoAnulacao r;
        static_cast<Resultado&>(r) = ModBD::comTextoUtilizador(f);   // never the engine's words
        return r;
    };
    // The key leads to the document loaded: of its company, type and number (a key no header has
    // is told below, as before).
    const Regras::DocumentoMostrado mostrado{p.vChave, p.iTipoCarregado, p.sNumeroCarregado, p.iCodEmpresa};
    // Answers a result when the key leads to another document or the check fails, and nothing when
    // it matches or no header has the key. That last case is left to the locked read in the
    // transaction. It takes the connection as a parameter because it runs both outside and inside
    // the transaction.
    const auto outro = [&](QSqlDatabase bd) -> std::optional<Resultado> {
        bool sem = false;
        Resultado r = Regras::confirmaDocumento(bd, mostrado, &sem);
        if (!r && !sem)
            return r;
        return std::nullopt;
    };
    if (const std::optional<Resultado> r = outro(db)) {
        ResultadoAnulacao a;
        // A refusal is already worded for the user; a failure is reworded first.
        static_cast<Resultado&>(a) = r->recusado() ? *r : ModBD::comTextoUtilizador(*r);
        return a;
    }
    // A document in the closed period is refused before the question (and again inside the
    // transaction, where the date is read as it stands then).
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {p.vChave}))
            return falhou(ModBD::falhaDe(q, db));
        const QDate data = q.next() ? q.value(0).toDate() : QDate();
        q.finish();
        QString fechada;
        // One failed answer covers two cases: with a text in fechada the date is closed, without
        // one the reading failed.
        if (Resultado f = Recibos::recusaFechada(db, data, {}, fechada); !f)
            return fechada.isEmpty() ? falhou(f) : recusa(fechada, Recibos::kTituloDataFecho);
    }
    if (confirma && !confirma())
        return recusa({});

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything checked read
    // again in each run; the question above is not asked again.
    std::optional<ResultadoAnulacao> recusada;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Forgets the refusal of an earlier run, which may not hold for this one.
        recusada.reset();
        const auto recusaDentro = [&](ResultadoAnulacao a) -> Resultado {
            recusada = a;
            return static_cast<const Resultado&>(a);
        };
        if (const std::optional<Resultado> r = outro(bd))
            return *r;
        // Locks the header first, as the save does, so that a save and a cancelling of the same
        // document wait for each other. The movements are then looked up under the stored third
        // party, not one given by the window.
        const ResultadoDe<std::optional<TerceiroGuardado>> guardado = leTerceiroGuardado(bd, p.vChave);
        if (!guardado)
            return guardado;
        if (!*guardado)
            return recusaDentro(recusa(QString::fromUtf8("O documento já não existe.")));
        {
            QString fechada;
            if (Resultado f = Recibos::recusaFechada(bd, (*guardado)->dData, {}, fechada); !f)
                return fechada.isEmpty() ? f : recusaDentro(recusa(fechada, Recibos::kTituloDataFecho));
        }
        // Its own movements, their items taken first (the items open again meet any desk settling
        // them on their rows), then removed by their keys.
        const ResultadoDe<QList<MovimentoGuardado>> movimentos =
            leMovimentos(bd, p.iTipoDoc, p.sNumero, (*guardado)->sTipoTer, (*guardado)->lCodTer);
        if (!movimentos)
            return movimentos;
        // With no movements the list is empty, which is the case of a document made of free lines.
        QList<ContasCorrentes::ItemTerceiro> itens;
        for (const MovimentoGuardado& m : *movimentos)
            itens << ContasCorrentes::ItemTerceiro{(*guardado)->sTipoTer, (*guardado)->lCodTer, m.movimento.item};
        if (const auto tomados = ContasCorrentes::tomaItens(bd, itens); !tomados)
            return tomados;
        for (const MovimentoGuardado& m : *movimentos)
            if (Resultado f = executa(bd, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = ?"), {m.movimento.vChave}); !f)
                return f;
        // The change counter rises with the mark, so a desk that loaded the document before has
        // its save refused instead of writing over the cancelled one.
        return executa(bd,
                       QStringLiteral("UPDATE vrelcabstk SET %2, %1 = %1 + 1 WHERE CHAVE_CABECALHO = ?")
                           .arg(QLatin1String(Esquema::kContadorCabecalho),
                                Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                       {p.vChave});
    });
    if (!feito) {
        // Both must hold: the kept refusal is shown when the transaction ended in a refusal, and a
        // failure keeps its own message.
        if (recusada && feito.recusado())
            return *recusada;
        // The retry's failure is in the user's words already (a connection lost at the COMMIT
        // says that the outcome is not known): passed on as it is, as a refusal is.
        return Recusas::falha<ResultadoAnulacao>(feito);
    }
    ResultadoAnulacao r;
    r.bAnulado = true;
    return r;
}

} // namespace Liquidacoes
