/*
 * Fills a letter template with one third party's data and items, and works out the amount that
 * decides whether the letter is printed. funde picks one of two merges: fundeDocumento searches
 * the whole text and uses up markers from the top, while fundeLinhas walks the lines and carries
 * the last item's values along. Both get their items through a Leitor, which calls the source only
 * once the block's marker is met, and both pass a failed read straight back. The resulting
 * CartaFundida keeps the last block and its total, which imprime then reads.
 */
#include "platform/cartas/FusaoCarta.h"

#include "base/LinhaPostal.h"
#include "base/Rotinas.h"
#include "platform/relatorios/Formato.h"

namespace Cartas {

namespace {

// kLin and kExt call for an item of their block; the other markers below are columns or totals
// filled from it.
const QString kLin = QStringLiteral("#LIN#");
const QString kExt = QStringLiteral("#EXT#");
const QString kDat = QStringLiteral("#DAT#");
const QString kDoc = QStringLiteral("#DOC#");
const QString kNum = QStringLiteral("#NUM#");
const QString kDpg = QStringLiteral("#DPG#");
const QString kDtv = QStringLiteral("#DTV#");
const QString kDvc = QStringLiteral("#DVC#");
const QString kVali = QStringLiteral("#VALI#");
const QString kValp = QStringLiteral("#VALP#");
const QString kDeb = QStringLiteral("#DEB#");
const QString kCre = QStringLiteral("#CRE#");
const QString kTdeb = QStringLiteral("#TDEB#");
const QString kTcre = QStringLiteral("#TCRE#");
const QString kSaldo = QStringLiteral("#SALDO#");

// Applied after each addition, so that binary fractions do not pile up in a total: 0.1 + 0.2 is
// kept as 0.3, not 0.30000000000000004.
double arredonda(double v) { return ModMain::ArredondaValor(v, 2); }

// Zero or negative days print as nothing rather than as "0".
QString textoDias(int dias) { return dias > 0 ? QString::number(dias) : QString(); }

// The whole-text merge calls this before its block, the line merge after the block values of each
// line.
void substituiTerceiro(ModeloCarta& m, const DadosTerceiro& t)
{
    m.substituiTodos(QStringLiteral("#NOME#"), t.nome);
    // An address line prints trimmed: the postal line is kept in fixed columns, blanks included.
    m.substituiTodos(QStringLiteral("#ENDERECO1#"), LinhaPostal::impressa(t.morada1));
    m.substituiTodos(QStringLiteral("#ENDERECO2#"), LinhaPostal::impressa(t.morada2));
    m.substituiTodos(QStringLiteral("#ENDERECO3#"), LinhaPostal::impressa(t.morada3));
    m.substituiTodos(QStringLiteral("#CONTRIBUINTE#"), t.contribuinte);
    m.substituiTodos(QStringLiteral("#DATAIMP#"), t.dataImpressao);
}

// The items of a block, read once and taken one by one.
template <typename T>
struct Leitor {
    explicit Leitor(const std::function<ResultadoDe<QList<T>>()>* f) : fonte(f) {}
    // Points into the caller's FonteCarta, which must outlive the reader.
    const std::function<ResultadoDe<QList<T>>()>* fonte = nullptr;
    QList<T> itens;
    qsizetype proximo = 0;
    bool lido = false;

    Resultado le()
    {
        if (lido)
            return {};
        // Set before the call, so the source is asked once even when it fails; a later le() then
        // reports success with no items.
        lido = true;
        // A source that was not set counts as an empty list, not as a failure.
        if (!fonte || !*fonte)
            return {};
        ResultadoDe<QList<T>> r = (*fonte)();
        if (!r)
            return r;
        itens = std::move(r.valor);
        return {};
    }
    // Gives null once the items run out, and again on every later call. The pointer stays valid
    // because itens is not changed after le().
    const T* seguinte() { return proximo < itens.size() ? &itens[proximo++] : nullptr; }
};

// ---- The whole text at once -----------------------------------------------------------------

void limpaBloco(ModeloCarta& m)
{
    // Empties what the items did not fill, with the markers of both blocks. kTdeb, kTcre and
    // kSaldo are left out, because the caller gives them the block's totals.
    for (const QString& p : {kLin, kExt, kDat, kDoc, kNum, kDpg, kDtv, kVali, kValp, kDvc, kDeb, kCre})
        m.substituiTodos(p, QString());
}

ResultadoDe<CartaFundida> fundeDocumento(const ModeloCarta& modelo, const FonteCarta& fonte)
{
    CartaFundida c;
    // The merge works on a copy, so the same template can serve the next party.
    c.texto = modelo;
    ModeloCarta& m = c.texto;
    substituiTerceiro(m, fonte.terceiro);
    if (m.contem(kLin)) {
        Leitor<ItemPendente> l{&fonte.pendentes};
        if (Resultado r = l.le(); !r)
            return r;
        double total = 0;
        while (const ItemPendente* i = l.seguinte()) {
            // Each item uses up one marker. When none is left the loop stops before the addition,
            // so the total covers just the items that found a place: three items with two markers
            // give the total of two.
            if (!m.substituiPrimeiro(kLin, QString()))
                break;
            // Each call takes the first placeholder still left in the whole text, so the columns
            // must appear in the template in the same order as the markers. An item with an empty
            // text still uses up its placeholder, which keeps the next item in its own row.
            m.substituiPrimeiro(kDat, i->data);
            m.substituiPrimeiro(kDoc, i->doc);
            m.substituiPrimeiro(kNum, i->numero);
            m.substituiPrimeiro(kDtv, i->vencimento);
            m.substituiPrimeiro(kDvc, textoDias(i->diasVencido));
            m.substituiPrimeiro(kVali, formataValor(i->valor));
            m.substituiPrimeiro(kValp, formataValor(i->aberto));
            total = arredonda(total + arredonda(i->aberto));
        }
        // This removes kExt as well, so the statement block below is not entered once the pending
        // block has been filled.
        limpaBloco(m);
        // Pending items have no debit or credit side, so these two totals are blanked.
        m.substituiTodos(kTdeb, QString());
        m.substituiTodos(kTcre, QString());
        m.substituiTodos(kSaldo, formataValor(total));
        c.bloco = Bloco::Pendentes;
        c.valor = total;
    }
    if (m.contem(kExt)) {
        Leitor<ItemMovimento> l{&fonte.movimentos};
        if (Resultado r = l.le(); !r)
            return r;
        double saldo = 0, debitos = 0, creditos = 0;
        while (const ItemMovimento* i = l.seguinte()) {
            if (!m.substituiPrimeiro(kExt, QString()))
                break;
            const double v = arredonda(i->valor);
            // Amounts come unsigned by side here, and the credito flag decides: a debit of 100.00
            // and then a credit of 30.00 give debitos 100, creditos 30 and saldo 70.
            if (i->credito) {
                creditos = arredonda(creditos + v);
                saldo = arredonda(saldo - v);
            } else {
                debitos = arredonda(debitos + v);
                saldo = arredonda(saldo + v);
            }
            m.substituiPrimeiro(kDat, i->data);
            m.substituiPrimeiro(kDoc, i->doc);
            m.substituiPrimeiro(kNum, i->numero);
            m.substituiPrimeiro(kDtv, i->vencimento);
            m.substituiPrimeiro(kDvc, textoDias(i->diasVencido));
            m.substituiPrimeiro(kDpg, i->docPago);
            // The side that does not apply is still replaced, with nothing, so that the next
            // movement does not take this row's placeholder.
            m.substituiPrimeiro(kDeb, i->credito ? QString() : formataValor(i->valor));
            m.substituiPrimeiro(kCre, i->credito ? formataValor(i->valor) : QString());
            // An item takes one kSaldo as the balance after it; those left over get the closing
            // balance below.
            m.substituiPrimeiro(kSaldo, formataValor(saldo));
        }
        limpaBloco(m);
        m.substituiTodos(kTdeb, formataValor(debitos));
        m.substituiTodos(kTcre, formataValor(creditos));
        m.substituiTodos(kSaldo, formataValor(saldo));
        c.bloco = Bloco::Extracto;
        c.valor = saldo;
    }
    return c;
}

// ---- Line by line ---------------------------------------------------------------------------

ResultadoDe<CartaFundida> fundeLinhas(const ModeloCarta& modelo, const FonteCarta& fonte)
{
    CartaFundida c;
    Leitor<ItemPendente> pend{&fonte.pendentes};
    Leitor<ItemMovimento> mov{&fonte.movimentos};
    // The values of the pending line and of the statement line, as texts, and their totals.
    struct {
        QString data, doc, numero, vencimento, dias, valor, aberto;
        double total = 0;
    } p;
    struct {
        QString data, doc, numero, vencimento, dias, docPago, debito, credito;
        double saldo = 0, debitos = 0, creditos = 0;
    } e;

    // Starts with no text but with the template's format and encoding, as the finished lines are
    // joined to it one by one.
    c.texto = modelo.vazio();
    for (ModeloCarta linha : modelo.linhas()) {
        // The marker is tested before the values are put in, so the line that holds it already
        // shows its own item.
        if (linha.contem(kLin, Qt::CaseInsensitive)) {
            c.bloco = Bloco::Pendentes;
            if (Resultado r = pend.le(); !r)
                return r;
            if (const ItemPendente* i = pend.seguinte()) {
                p.data = i->data;
                p.doc = i->doc;
                p.numero = i->numero;
                p.vencimento = i->vencimento;
                p.dias = textoDias(i->diasVencido);
                p.valor = formataValor(i->valor);
                p.aberto = formataValor(i->aberto);
                p.total = arredonda(p.total + arredonda(i->aberto));
            } else {
                // A marked line beyond the last item prints with blank columns, but p.total stays,
                // so a total line further down is still right.
                p.data.clear(), p.doc.clear(), p.numero.clear(), p.vencimento.clear();
                p.dias.clear(), p.valor.clear(), p.aberto.clear();
            }
        }
        // Holds for the marked line and those after it, until a kExt line changes the block.
        // Before the first marker neither block is set and these placeholders stay as they are.
        if (c.bloco == Bloco::Pendentes) {
            linha.substituiTodos(kLin, QString());
            linha.substituiTodos(kDat, p.data);
            linha.substituiTodos(kDoc, p.doc);
            linha.substituiTodos(kNum, p.numero);
            linha.substituiTodos(kDtv, p.vencimento);
            linha.substituiTodos(kDvc, p.dias);
            linha.substituiTodos(kVali, p.valor);
            linha.substituiTodos(kValp, p.aberto);
            linha.substituiTodos(kSaldo, formataValor(p.total));
        }
        if (linha.contem(kExt, Qt::CaseInsensitive)) {
            c.bloco = Bloco::Extracto;
            if (Resultado r = mov.le(); !r)
                return r;
            if (const ItemMovimento* i = mov.seguinte()) {
                const double v = arredonda(i->valor);
                e.data = i->data;
                e.doc = i->doc;
                e.numero = i->numero;
                e.vencimento = i->vencimento;
                e.dias = textoDias(i->diasVencido);
                e.docPago = i->docPago;
                e.debito = i->credito ? QString() : formataValor(i->valor);
                e.credito = i->credito ? formataValor(i->valor) : QString();
                if (i->credito)
                    e.creditos = arredonda(e.creditos + v);
                else
                    e.debitos = arredonda(e.debitos + v);
                // Worked out from the two rounded sums rather than step by step, so it agrees with
                // the debit and credit totals shown beside it.
                e.saldo = arredonda(e.debitos - e.creditos);
            } else {
                e.data.clear(), e.doc.clear(), e.numero.clear(), e.vencimento.clear();
                e.dias.clear(), e.docPago.clear(), e.debito.clear(), e.credito.clear();
            }
        }
        if (c.bloco == Bloco::Extracto) {
            linha.substituiTodos(kExt, QString());
            linha.substituiTodos(kDat, e.data);
            linha.substituiTodos(kDoc, e.doc);
            linha.substituiTodos(kNum, e.numero);
            linha.substituiTodos(kDtv, e.vencimento);
            linha.substituiTodos(kDvc, e.dias);
            linha.substituiTodos(kDpg, e.docPago);
            linha.substituiTodos(kDeb, e.debito);
            linha.substituiTodos(kCre, e.credito);
            linha.substituiTodos(kSaldo, formataValor(e.saldo));
            linha.substituiTodos(kTdeb, formataValor(e.debitos));
            linha.substituiTodos(kTcre, formataValor(e.creditos));
        }
        substituiTerceiro(linha, fonte.terceiro);
        c.texto.junta(linha);
    }
    // Belongs to the last block met: a template with pending lines followed by statement lines
    // gives the statement's balance. With no block it is 0.
    c.valor = c.bloco == Bloco::Pendentes ? p.total : c.bloco == Bloco::Extracto ? e.saldo : 0;
    return c;
}

} // namespace

QString formataValor(double valor) { return Relatorios::formataNumero(valor, kFormatoValor); }

bool CartaFundida::imprime(Fusao fusao, bool soComSaldo) const
{
    if (!soComSaldo)
        return true;
    // Without a block there is no amount to judge by. The line merge prints such a letter; the
    // whole-text merge goes on to the test below, where its value of 0 holds it back.
    if (fusao == Fusao::Linhas && bloco == Bloco::Nenhum)
        return true;
    return ModMain::ArredondaValor(valor, 2) != 0;
}

ResultadoDe<CartaFundida> funde(const ModeloCarta& modelo, Fusao fusao, const FonteCarta& fonte)
{
    return fusao == Fusao::Documento ? fundeDocumento(modelo, fonte) : fundeLinhas(modelo, fonte);
}

} // namespace Cartas
