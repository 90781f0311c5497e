/*
 * Fills an empty company with sample parties, articles and documents. The parties and articles are
 * inserted directly in one transaction, and the documents then go through gravaMovimento, the same
 * save the program uses. The fixed tables supply both steps, so a document's codes, names and
 * prices match the rows inserted before it. The order matters: master data first, then opening
 * stock, a purchase and the sales. The first failure ends the run and is returned.
 */
#include "data/documentos/ConteudoDemo.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/GravacaoMovimento.h"

#include <QSqlQuery>

namespace Movimentos {

namespace {

// A party of the demonstration; its tax number passes the check digit, as a real one does.
struct TerceiroDemo {
    const char* tipo;
    // Identifies a party together with tipo: code 1 exists both as "CLI" and as "FOR", so a lookup
    // must compare both.
    int cod;
    const char* nome;
    const char* morada;
    const char* localidade;
    const char* contribuinte;
    // Written to the party's row and copied into the headers of its documents.
    int condPag;
};

// Names and addresses hold accented letters and are read as UTF-8 further down, so this source
// must stay in that encoding. Types and tax numbers are plain ASCII and are read as Latin-1.
const TerceiroDemo kTerceiros[] = {
    {"CLI", 1, "Mercearia Central, Lda", "Rua do Comércio, 12", "4000-150 Porto", "501000011", 2},
    {"CLI", 2, "Café Avenida", "Avenida da Liberdade, 210", "1250-147 Lisboa", "501000020", 1},
    {"CLI", 3, "Papelaria Álvares", "Largo da Sé, 3", "3000-214 Coimbra", "501000038", 3},
    {"CLI", 4, "Consumidor final", "", "", "999999990", 1},
    {"FOR", 1, "Distribuidora Ibérica, SA", "Zona Industrial, lote 7", "4470-000 Maia", "502000015", 2},
    {"FOR", 2, "Armazéns do Sul, Lda", "Estrada Nacional 125, km 3", "8000-000 Faro", "502000023", 3},
};

struct ArtigoDemo {
    const char* cod;
    const char* nome;
    double preco;     // selling price, without VAT
    // Used as the line price of the opening stock and of the purchase, where the sales use preco.
    double custo;
    int iva;          // VAT class (1 normal, 2 intermediate, 3 reduced); the article stores its rate
    // The quantity of the article's line in the opening stock document; the article's own insert
    // does not store it.
    double stock;
};

// The purchase and the sales pick articles by position, such as kArtigos[9] for the olive oil.
// Inserting or moving a row changes what those documents contain, so new articles belong at the
// end.
const ArtigoDemo kArtigos[] = {
    {"CAF001", "Café em grão 1 kg", 14.90, 9.20, 3, 40},
    {"CAF002", "Café moído 250 g", 3.95, 2.30, 3, 120},
    {"ACU001", "Açúcar branco 1 kg", 1.19, 0.80, 3, 200},
    {"LEI001", "Leite meio-gordo 1 l", 0.89, 0.60, 3, 300},
    {"AGU001", "Água mineral 1,5 l", 0.45, 0.22, 3, 480},
    {"REF001", "Refrigerante lata 33 cl", 0.95, 0.48, 1, 240},
    {"PAP001", "Papel de fotocópia A4 (resma)", 4.50, 3.10, 1, 90},
    {"ESF001", "Esferográfica azul", 0.60, 0.25, 1, 500},
    {"CAD001", "Caderno quadriculado A5", 1.80, 0.95, 1, 150},
    {"AZE001", "Azeite virgem extra 75 cl", 6.40, 4.50, 3, 60},
    {"VIN001", "Vinho tinto Douro 75 cl", 5.90, 3.20, 2, 72},
    {"DET001", "Detergente loiça 1 l", 2.25, 1.30, 1, 80},
};

// Class 1 gives 23, class 2 gives 13 and every other value 6, so a mistyped class goes unnoticed
// as the reduced rate.
double taxaDe(int codIva) { return codIva == 1 ? 23 : codIva == 2 ? 13 : 6; }

// The price is a parameter because the same article is entered at cost or at selling price,
// depending on the document. The VAT cell takes the rate, not the class.
LinhaMovimento linha(const ArtigoDemo& a, double quantidade, double preco)
{
    LinhaMovimento l;
    l.celulas[ColCodigo] = QString::fromLatin1(a.cod);
    l.celulas[ColDescricao] = QString::fromUtf8(a.nome);
    l.celulas[ColQuantidade] = quantidade;
    l.celulas[ColPreco] = preco;
    l.celulas[ColIva] = taxaDe(a.iva);
    return l;
}

// One document of the type through the program's save.
Resultado gravaDemo(QSqlDatabase db, bool guid, int tipoDoc, int tipoMov, const QString& tipoTer, int codTer,
                    const QDate& data, std::vector<LinhaMovimento> linhas)
{
    DocumentoMovimento d;
    d.iTipoDoc = tipoDoc;
    d.iTipoMov = tipoMov;
    CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = QStringLiteral("1");
    c.dData = data;
    c.sTipoTer = tipoTer;
    c.lCodTer = codTer;
    c.iMoeda = 1;
    // The exchange rate is 1 for currency 1, the same currency code the parties are inserted with.
    c.vCambio = 1.0;
    c.iArmazem = 1;
    // The header carries its own copy of the party's details. A type and code that match no row
    // would leave the name, address and payment terms at their defaults.
    for (const TerceiroDemo& t : kTerceiros)
        if (tipoTer == QLatin1String(t.tipo) && t.cod == codTer) {
            c.sNome = QString::fromUtf8(t.nome);
            c.sMorada = QString::fromUtf8(t.morada);
            c.sEndereco1 = QString::fromUtf8(t.localidade);
            c.sContribuinte = QString::fromLatin1(t.contribuinte);
            c.iCondPag = t.condPag;
        }
    // The lines are moved in, so the vector is empty for this function afterwards; the caller's
    // own vector was copied or moved when it was passed.
    d.linhas().defineLinhas(std::move(linhas));
    ContextoGravacao ctx;
    ctx.iCodUtil = 1;
    ctx.bChavesGuid = guid;
    // Answers yes to whatever the save asks, so the filling runs without a user.
    ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
    return gravaMovimento(db, d, ctx);
}

} // namespace

Resultado preencheEmpresaDemo(QSqlDatabase db, bool chavesGuid, const QDate& hoje)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelter"), {}))
        return ModBD::falhaDe(q, db);
    // A single party of any type counts as a company in use, and nothing is added. This also makes
    // a second call after a complete run do nothing.
    if (q.next() && q.value(0).toLongLong() > 0)
        return {};
    // Releases the count's result before the transaction starts and the same query object is
    // reused for the inserts.
    q.finish();
    {
        // The block limits the transaction to the master data, so it is over before the first
        // document is saved. A return before confirma leaves the inserts unconfirmed.
        Dialecto::Transacao t(db);
        if (!t.activa())
            return ModBD::falhaTransacao(db, t);
        for (const TerceiroDemo& p : kTerceiros)
            if (!ModBD::corre(q,
                              QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER, MORADA1TER, MORADA2TER, CONTRTER, "
                                             "CODMOEDATER, CONDTER, CODPAISTER, PRECOTER, PLAFONTER) "
                                             "VALUES (?, ?, ?, ?, ?, ?, 1, ?, 1, 1, 0)"),
                              {QString::fromLatin1(p.tipo), p.cod, QString::fromUtf8(p.nome), QString::fromUtf8(p.morada),
                               QString::fromUtf8(p.localidade), QString::fromLatin1(p.contribuinte), p.condPag}))
                return ModBD::falhaDe(q, db);
        // The second and third prices are 5 and 10 percent below the first: 14.90 gives 14.155 and
        // 13.41, stored unrounded. The article holds the VAT rate from taxaDe, as its document
        // lines do.
        for (const ArtigoDemo& a : kArtigos)
            if (!ModBD::corre(q,
                              QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_FORN, ART_UNI, ART_IVA, "
                                             "ART_IVA_INC, ART_PRC1, ART_PRC2, ART_PRC3, ART_PRCF, ART_STKMIN, TipoA) "
                                             "VALUES (?, ?, 1, 1, 1, ?, 0, ?, ?, ?, ?, 10, 0)"),
                              {QString::fromLatin1(a.cod), QString::fromUtf8(a.nome), taxaDe(a.iva), a.preco, a.preco * 0.95,
                               a.preco * 0.9, a.custo}))
                return ModBD::falhaDe(q, db);
        if (!t.confirma())
            return ModBD::falhaTransacao(db, t);
    }

    // The opening stock (type 23), a purchase, and three sales.
    const QDate inicio(hoje.year(), 1, 1);
    // One line for each article, with its full stock at cost, so that every article sold below has
    // an opening quantity.
    std::vector<LinhaMovimento> stock;
    for (const ArtigoDemo& a : kArtigos)
        stock.push_back(linha(a, a.stock, a.custo));
    if (Resultado r = gravaDemo(db, chavesGuid, 23, 8, QStringLiteral("FOR"), 1, inicio, stock); !r)
        return r;
    // The dates are counted back from hoje, which keeps the samples recent whenever the company is
    // created. This purchase comes to 12 x 9.20 + 24 x 4.50 = 218.40 before VAT.
    if (Resultado r = gravaDemo(db, chavesGuid, 11, 2, QStringLiteral("FOR"), 1, hoje.addDays(-10),
                                {linha(kArtigos[0], 12, kArtigos[0].custo), linha(kArtigos[9], 24, kArtigos[9].custo)});
        !r)
        return r;
    if (Resultado r = gravaDemo(db, chavesGuid, 1, 1, QStringLiteral("CLI"), 1, hoje.addDays(-7),
                                {linha(kArtigos[0], 2, kArtigos[0].preco), linha(kArtigos[2], 10, kArtigos[2].preco),
                                 linha(kArtigos[3], 12, kArtigos[3].preco)});
        !r)
        return r;
    if (Resultado r = gravaDemo(db, chavesGuid, 1, 1, QStringLiteral("CLI"), 3, hoje.addDays(-3),
                                {linha(kArtigos[6], 5, kArtigos[6].preco), linha(kArtigos[7], 20, kArtigos[7].preco)});
        !r)
        return r;
    // A different document type from the two sales above but the same kind of movement, 1, made
    // out to the final consumer and dated today.
    if (Resultado r = gravaDemo(db, chavesGuid, 2, 1, QStringLiteral("CLI"), 4, hoje,
                                {linha(kArtigos[5], 6, kArtigos[5].preco), linha(kArtigos[4], 6, kArtigos[4].preco)});
        !r)
        return r;
    return {};
}

} // namespace Movimentos
