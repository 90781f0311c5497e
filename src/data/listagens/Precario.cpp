/*
 * Turns a price list filter into a report ready to run, by one of two paths. The built-in path
 * checks the currency and the active rate, lays out the page, then hands over the report, its
 * statement and a callback that works out the prices row by row. The external path passes a
 * statement and the layout's name on, without that layout or callback. Both statements share their
 * joins, range and order, so the two paths list the same articles in the same sequence.
 */
#include "data/listagens/Precario.h"

#include "data/listagens/Diarios.h"
#include "data/listagens/DiarioTerceiros.h"
#include "platform/relatorios/Construtores.h"

#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// Shared by the column table, the widening of the description and the placing of the price
// columns; the fixed positions 6210 and 9450 in relatorioPrecario lie three of these widths apart,
// so they must change with it.
constexpr double kLarguraPreco = 1080;

// One printed column: the names of its heading and detail controls, its heading text, the row
// field it shows and its width. The price columns leave titulo empty because their headings come
// from the filter.
struct ColunaPrecario {
    const char* rotulo;
    const char* titulo;
    const char* campo;
    const char* coluna;
    double largura;
};

// The columns side by side from the left margin.
const ColunaPrecario kColunasPrecario[] = {
    {"Label2", "Código", "Field2", "ART_COD", 1980},
    {"Label1", "Descrição", "Field3", "ART_NOME", 3510},
    {"Label7", "Família", "Field4", "ART_FAM", 720},
    {"Label3", "", "Field5", "Preco1", kLarguraPreco},
    {"Label4", "", "Field6", "Preco2", kLarguraPreco},
    {"Label5", "", "Field7", "Preco3", kLarguraPreco},
    {"Label6", "IVA", "Field8", "ART_IVA", 360},
    {"Label8", "Unid.", "Field9", "ART_UNIDADE", 540},
    {"Label23", "Mda", "Field70", "XMda", 630},
};

// Both family orders need the group on the family name; the other two listings print without
// groups.
bool porFamilia(const FiltroPrecario& f)
{
    return f.por == ListaPrecario::FamiliaCodigo || f.por == ListaPrecario::FamiliaDescricao;
}

// Builds the WHERE and ORDER BY and puts the range's bound values into p, so p must be the
// parameter map of the same statement.
QString condicaoPrecario(const FiltroPrecario& f, QVariantMap& p)
{
    QString s = QStringLiteral(" WHERE vrelart.ART_DESA IS NULL");
    const QString prefixo = QStringLiteral("limite");
    switch (f.por) {
    case ListaPrecario::Codigo: s += condicaoIntervalo(QStringLiteral("vrelart.ART_COD"), f.de, f.ate, prefixo, p); break;
    case ListaPrecario::Nome: s += condicaoIntervalo(QStringLiteral("vrelart.ART_NOME"), f.de, f.ate, prefixo, p); break;
    case ListaPrecario::FamiliaCodigo:
    case ListaPrecario::FamiliaDescricao:
        // The family is left-joined, so an article without one has a null name here; this test
        // drops it even when the range has no bounds.
        s += QStringLiteral(" AND vrelfam.ART_FAMILIA IS NOT NULL")
             + condicaoIntervalo(QStringLiteral("vrelfam.ART_FAMILIA"), f.de, f.ate, prefixo, p);
        break;
    }
    switch (f.por) {
    case ListaPrecario::Codigo: s += QStringLiteral(" ORDER BY vrelart.ART_COD"); break;
    case ListaPrecario::Nome: s += QStringLiteral(" ORDER BY vrelart.ART_NOME, vrelart.ART_COD"); break;
    // The family name has to sort first, because the report groups on it and a group needs its
    // rows together.
    case ListaPrecario::FamiliaCodigo:
        s += QStringLiteral(" ORDER BY vrelfam.ART_FAMILIA, vrelart.ART_COD, vrelart.ART_NOME");
        break;
    case ListaPrecario::FamiliaDescricao:
        s += QStringLiteral(" ORDER BY vrelfam.ART_FAMILIA, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    }
    return s;
}

// Left joins keep an article whose unit or family is missing, with nulls in those columns.
const QString& juncoesPrecario()
{
    static const QString j = QStringLiteral(
        " FROM vrelart LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE"
        " LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA");
    return j;
}

// What a run needs before it starts: a currency, and an active rate to divide by.
Resultado recusaPrecario(const FiltroPrecario& f)
{
    // Checked before the rate is looked up, since relatorioPrecario dereferences f.moeda right
    // after this passes.
    if (!f.moeda)
        return Resultado::recusada(mensagemSemMoedaPrecario(), {}, Prompt::Icone::Critico);
    if (!(f.cambioActivo != 0))
        return Resultado::recusada(mensagemSemCambioActivo(), {}, Prompt::Icone::Critico);
    return Resultado::sucesso();
}

} // namespace

// Walks from price 3 down to price 1, filling columns from the right. With prices 1 and 3 chosen,
// price 3 goes to the last column and price 1 to the middle one, giving {0, 1, 3}.
std::array<int, 3> colunasPrecos(const std::array<bool, 3>& escolhidos)
{
    std::array<int, 3> r{0, 0, 0};
    int coluna = 2;
    for (int p = 2; p >= 0; --p)
        if (escolhidos[size_t(p)])
            r[size_t(coluna--)] = p + 1;
    return r;
}

Consulta consultaPrecario(const FiltroPrecario& f)
{
    Consulta c;
    c.sql = QStringLiteral("SELECT vrelart.ART_COD, vrelart.ART_NOME, vrelart.ART_FAM, vrelart.ART_PRC1, vrelart.ART_PRC2, "
                           "vrelart.ART_PRC3, vrelart.ART_IVA, vreluni.ART_UNIDADE, vrelfam.ART_FAMILIA")
            + juncoesPrecario() + condicaoPrecario(f, c.parametros);
    return c;
}

// Selects all the columns of the three tables, as a user's layout may read any of them.
Consulta consultaFormatoPrecario(const FiltroPrecario& f)
{
    Consulta c;
    c.sql = QStringLiteral("SELECT *") + juncoesPrecario() + condicaoPrecario(f, c.parametros);
    return c;
}

QString mensagemSemMoedaPrecario()
{
    return QStringLiteral("Por favor indique a moeda a usar nesta listagem.");
}

QString mensagemSemCambioActivo()
{
    return QStringLiteral("A moeda activa da empresa não tem câmbio definido. Verifique as moedas da empresa.");
}

QString mensagemFormatoInvalido()
{
    return QStringLiteral("Atenção! Formato externo inválido. Verifique se o formato está correcto.");
}

ResultadoDe<PreparacaoRelatorio> relatorioPrecario(QSqlDatabase db, const FiltroPrecario& f)
{
    if (const Resultado r = recusaPrecario(f); !r)
        return r;
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    // The chosen currency's rate as stored (a missing or empty rate gives 0).
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, {true, *f.moeda, f.nomeMoeda});
    if (!moeda)
        return moeda;
    const double alvo = moeda->cambio;

    Relatorio r = novoRelatorio(QStringLiteral("Preçario"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    Seccao& cab = r.cabecalhoPagina;
    cab.altura = 1620;
    cab.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 0, L));
    cab.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 90, L));
    Controlo& titulo = cab.adiciona(texto(QStringLiteral("label"), 0, 180, 8000, 630, f.titulo));
    titulo.fonte = QStringLiteral("Times New Roman");
    titulo.tamanho = 24;
    titulo.alinhamento = Qt::AlignLeft | Qt::AlignTop;
    Controlo& data = cab.adiciona(
        texto(QStringLiteral("FData"), L - 1440, 180, 1440, 270, f.imprimeData ? textoData(f.hoje) : QString()));
    data.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& empresa = cab.adiciona(texto(QStringLiteral("FEmpresa"), 0, 810, L, 360, textoEmpresa(f.empresa, 40)));
    empresa.tamanho = 14;

    // The chosen prices fill the columns from the right; unused columns go and the description
    // takes their width, with the family column after it.
    const std::array<int, 3> precoDe = colunasPrecos(f.precos);
    // Each unused price column adds 1080 to the description: with one unused it is 3510 + 1080 =
    // 4590 wide, so the family column ends at 1980 + 4590 + 720 = 7290, exactly where the second
    // price column starts.
    int escondidas = 0;
    for (int p : precoDe)
        escondidas += p == 0 ? 1 : 0;
    r.detalhe.altura = 255;
    r.detalhe.podeCrescer = false;
    double x = 0;
    for (const ColunaPrecario& c : kColunasPrecario) {
        const QString nome = QString::fromLatin1(c.campo);
        double largura = c.largura;
        QString tituloColuna = QString::fromUtf8(c.titulo);
        bool visivel = true;
        // Index into precoDe for the three price fields, -1 for the others, which skip the price
        // heading, format and right alignment.
        const int coluna = nome == QLatin1String("Field5") ? 0
                           : nome == QLatin1String("Field6") ? 1
                           : nome == QLatin1String("Field7") ? 2
                                                               : -1;
        if (coluna >= 0) {
            const int preco = precoDe[size_t(coluna)];
            visivel = preco != 0;
            tituloColuna = preco ? f.titulos[size_t(preco - 1)] : QString();
        }
        if (nome == QLatin1String("Field3"))
            largura += escondidas * kLarguraPreco;
        // The price, VAT, unit and currency columns keep their places; the code, description
        // and family columns follow one another.
        const double xColuna = coluna >= 0 ? 6210 + coluna * kLarguraPreco : x;
        Controlo& t = cab.adiciona(texto(QString::fromLatin1(c.rotulo), xColuna, 1260, largura, 270, tituloColuna));
        t.negrito = true;
        t.tamanho = 8;
        t.fundo = QColor(192, 192, 192);
        // An unused price column is still added but hidden; the family column or the widened
        // description now covers its place.
        t.visivel = visivel;
        Controlo& d = r.detalhe.adiciona(campo(nome, xColuna, 0, largura, 255, QString::fromLatin1(c.coluna),
                                               coluna >= 0 ? QStringLiteral("#,##0.00") : QString()));
        d.visivel = visivel;
        if (coluna >= 0)
            t.alinhamento = d.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        else if (nome == QLatin1String("Field8"))
            t.alinhamento = d.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
        // The price columns end at 6210 + 3 × 1080 = 9450, so VAT starts there, the unit at 9810
        // and the currency at 10350, however wide the description is.
        x = nome == QLatin1String("Field4") ? 9450 : xColuna + largura;
    }

    if (porFamilia(f)) {
        Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("ART_FAMILIA"));
        g.cabecalho.altura = 300;
        g.cabecalho.manterJunto = true;
        Controlo& l = g.cabecalho.adiciona(texto(QStringLiteral("LTipo"), 0, 0, 1080, 285, QString::fromUtf8("Família:")));
        l.negrito = true;
        Controlo& v = g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 1080, 0, 6000, 285, QStringLiteral("ART_FAMILIA")));
        v.negrito = true;
        g.rodape.altura = 150;
    }
    r.rodapePagina.altura = 400;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 60, 3000, 285));

    const double activo = f.cambioActivo;
    const bool comIva = f.comIva;
    const QString nomeMoeda = f.nomeMoeda;
    // Captures copies, not references to f or to locals, because the callback outlives this call
    // inside the prepared report.
    auto aoBuscar = [precoDe, alvo, activo, comIva, nomeMoeda](Execucao&, Linha& l) {
        l.define(QStringLiteral("XMda"), nomeMoeda);
        for (int c = 0; c < 3; ++c) {
            const int preco = precoDe[size_t(c)];
            const QString campoPreco = QStringLiteral("Preco%1").arg(c + 1);
            if (!preco) {
                // An unused column still gets its field, as null, since its hidden control is
                // bound to that name.
                l.define(campoPreco, QVariant());
                continue;
            }
            // Dividing by the active rate and multiplying by the chosen one converts the price:
            // 100 at an active rate of 2 and a chosen rate of 4 gives 200. A null price counts as
            // 0.
            double p = l.valor(QStringLiteral("ART_PRC%1").arg(preco)).toDouble() / activo * alvo;
            // VAT is a percentage of the converted price: 200 at 23 becomes 246. A null VAT adds
            // nothing.
            if (comIva)
                p += l.valor(QStringLiteral("ART_IVA")).toDouble() * p / 100;
            l.define(campoPreco, p);
        }
    };
    return preparaListagem(db, std::move(r), consultaPrecario(f), std::move(aoBuscar));
}

// Takes just the range and order from f: the currency, rates, VAT and price choices are not passed
// on, and the statement selects the prices as stored. The currency checks of the built-in report
// are not made here.
ResultadoDe<PreparacaoRelatorio> formatoPrecario(QSqlDatabase db, const FiltroPrecario& f, const QString& pastaLayouts,
                                                 const QString& formato, const QDate& dataTrabalho, const Movimentos::ValoresLayout& valores)
{
    return formatoExterno(db, pastaLayouts, formato, QStringLiteral("Zelbor - Precario"), consultaFormatoPrecario(f),
                          dataTrabalho, valores);
}

} // namespace Listagens
