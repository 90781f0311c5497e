/*
 * Builds the two article listings from one FiltroArtigos: a statement, a page header, an optional
 * group band and a detail section, all handed to preparaListagem. Both listings first ask
 * recusaGrupos whether the filter can be run, and both use the same consultaArtigos. The complete
 * listing binds its controls straight to the statement's columns, while the simple one prints a
 * single text, XLINHA, made for each row as it is fetched. The key in f.por picks the range
 * condition, the row order and the group field, and these three must be changed together.
 */
#include "data/listagens/ListagemArtigos.h"

#include "platform/relatorios/Construtores.h"

namespace Listagens {

using namespace Relatorios;

namespace {

// quebra is the field whose change starts a new group; codigo and nome are the fields printed in
// its band. An empty quebra means that the listing is not grouped.
struct GrupoArtigos {
    QString quebra, codigo, nome;
};

// Each break field must agree with the ORDER BY of consultaArtigos for the same key, since rows of
// one group have to arrive together. By group number the break is on grupo, by group description
// on nomegf, so there two numbers with the same name fall under one band.
GrupoArtigos grupoArtigos(ChaveArtigos por)
{
    switch (por) {
    case ChaveArtigos::FamiliaCodigo:
    case ChaveArtigos::FamiliaDescricao:
        return {QStringLiteral("ART_FAM"), QStringLiteral("ART_FAM"), QStringLiteral("ART_FAMILIA")};
    case ChaveArtigos::Fornecedor:
        return {QStringLiteral("ART_FORN"), QStringLiteral("ART_FORN"), QStringLiteral("NOMETER")};
    case ChaveArtigos::GrupoCodigo: return {QStringLiteral("grupo"), QStringLiteral("grupo"), QStringLiteral("nomegf")};
    case ChaveArtigos::GrupoDescricao:
        return {QStringLiteral("nomegf"), QStringLiteral("grupo"), QStringLiteral("nomegf")};
    default: return {};
    }
}

Cabecalho cabecalhoArtigos(const FiltroArtigos& f, const QString& subtitulo)
{
    Cabecalho c;
    c.titulo = QStringLiteral("Listagem artigos");
    c.subtitulo = subtitulo;
    c.empresa = f.empresa;
    c.corteEmpresa = 40;
    c.intervalo = intervaloArtigos(f);
    c.hoje = f.hoje;
    c.tamanhoLetra = 14.5;
    return c;
}

// Adds the band with the group's code and name, or nothing when the key is the article's own code
// or name. The two fields sit edge to edge and fill the portrait width: 2070 + 9090 = 11160. The
// footer holds no control; its height is only the gap before the next group.
void gruposArtigos(Relatorio& r, const FiltroArtigos& f, double alturaRodape)
{
    const GrupoArtigos g = grupoArtigos(f.por);
    if (g.quebra.isEmpty())
        return;
    Grupo& grupo = r.adicionaGrupo(QStringLiteral("GroupHeader1"), g.quebra);
    grupo.cabecalho.altura = 285;
    grupo.cabecalho.manterJunto = true;
    const QColor amarelo(255, 255, 192);
    Controlo& cod = grupo.cabecalho.adiciona(campo(QStringLiteral("FCod"), 0, 0, 2070, 270, g.codigo));
    cod.tamanho = 12;
    cod.fundo = amarelo;
    Controlo& nome = grupo.cabecalho.adiciona(campo(QStringLiteral("FNome"), 2070, 0, 9090, 270, g.nome));
    nome.tamanho = 12;
    nome.fundo = amarelo;
    grupo.rodape.altura = alturaRodape;
}

// The result is a failure in both cases, and an empty message is what means "go on". Callers must
// therefore test the message and not whether the result succeeded.
ResultadoDe<Relatorios::PreparacaoRelatorio> recusaGrupos(const FiltroArtigos& f)
{
    if (f.por == ChaveArtigos::GrupoCodigo && (!f.doGrupo || !f.aoGrupo))
        return Resultado::falha(QStringLiteral("Indique os números dos grupos."));
    return Resultado::falha(QString());
}

} // namespace

// Puts the statement together in a fixed order: columns, joins, range, active state, sort. The
// joins are LEFT JOINs, so an article without unit, family or group still appears when the listing
// is by code or name.
Consulta consultaArtigos(const FiltroArtigos& f)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    const bool fornecedor = f.por == ChaveArtigos::Fornecedor;
    QString sql = QStringLiteral(
        "SELECT vrelart.ART_COD, vrelart.ART_NOME, vrelart.ART_FAM, vrelart.ART_UNI, vrelart.ART_FORN,"
        " vrelart.ART_PRC1, vrelart.ART_PRC2, vrelart.ART_PRC3, vrelart.ART_IVA, vrelart.ART_IVA_INC,"
        " vrelart.ART_DESC1, vrelart.ART_DESC2, vrelart.ART_LOCAL, vreluni.ART_UNIDADE, vrelfam.ART_FAMILIA,"
        " vrelfam.grupo, vrelgrupos.nomegf");
    if (fornecedor)
        sql += QStringLiteral(", vrelter.NOMETER");
    sql += QStringLiteral(
        " FROM vrelart LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE"
        " LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA"
        " LEFT JOIN vrelgrupos ON vrelfam.grupo = vrelgrupos.codgf");
    // The supplier of the chosen type only: an article is listed once.
    if (fornecedor) {
        sql += QStringLiteral(" LEFT JOIN vrelter ON vrelart.ART_FORN = vrelter.CODTER AND vrelter.TIPOTER = :tipoFornecedor");
        p.insert(QStringLiteral("tipoFornecedor"), f.tipoFornecedor);
    }
    // A condition that is true for every row, so that each later one can be appended with " AND "
    // whether or not a range was given.
    sql += QStringLiteral(" WHERE 1 = 1");
    const QString prefixo = QStringLiteral("limite");
    switch (f.por) {
    case ChaveArtigos::Codigo:
        sql += condicaoIntervalo(QStringLiteral("vrelart.ART_COD"), f.de, f.ate, prefixo, p);
        break;
    case ChaveArtigos::Nome:
        sql += condicaoIntervalo(QStringLiteral("vrelart.ART_NOME"), f.de, f.ate, prefixo, p);
        break;
    case ChaveArtigos::FamiliaCodigo:
    case ChaveArtigos::FamiliaDescricao:
        // With both bounds empty condicaoIntervalo adds nothing, and the LEFT JOIN would let
        // through articles that have no family. This test is what leaves them out; the supplier
        // and group description cases do the same.
        sql += QStringLiteral(" AND vrelfam.ART_FAMILIA IS NOT NULL")
               + condicaoIntervalo(QStringLiteral("vrelfam.ART_FAMILIA"), f.de, f.ate, prefixo, p);
        break;
    case ChaveArtigos::Fornecedor:
        sql += QStringLiteral(" AND vrelter.NOMETER IS NOT NULL")
               + condicaoIntervalo(QStringLiteral("vrelter.NOMETER"), f.de, f.ate, prefixo, p);
        break;
    case ChaveArtigos::GrupoCodigo:
        sql += QStringLiteral(" AND vrelfam.grupo >= :doGrupo AND vrelfam.grupo <= :aoGrupo");
        // The report functions refuse a missing number before they get here, so the fallback to 0
        // only matters to a caller that asks for the statement directly. Both numbers are
        // inclusive: 3 and 5 list groups 3, 4 and 5.
        p.insert(QStringLiteral("doGrupo"), f.doGrupo.value_or(0));
        p.insert(QStringLiteral("aoGrupo"), f.aoGrupo.value_or(0));
        break;
    case ChaveArtigos::GrupoDescricao:
        sql += QStringLiteral(" AND vrelgrupos.nomegf IS NOT NULL")
               + condicaoIntervalo(QStringLiteral("vrelgrupos.nomegf"), f.de, f.ate, prefixo, p);
        break;
    }
    // ART_DESA marks a deactivated article by holding a value; null means active. The two states
    // are never listed together.
    sql += f.desactivados ? QStringLiteral(" AND vrelart.ART_DESA IS NOT NULL")
                          : QStringLiteral(" AND vrelart.ART_DESA IS NULL");
    // The sort starts with the key the listing is grouped by. For families and suppliers the name
    // comes first and then the code, so two families that share a name stay in separate, unbroken
    // groups. The two family keys differ only inside the group, where one sorts by article code
    // and the other by article name.
    switch (f.por) {
    case ChaveArtigos::Codigo: sql += QStringLiteral(" ORDER BY vrelart.ART_COD"); break;
    case ChaveArtigos::Nome: sql += QStringLiteral(" ORDER BY vrelart.ART_NOME, vrelart.ART_COD"); break;
    case ChaveArtigos::FamiliaCodigo:
        sql += QStringLiteral(" ORDER BY vrelfam.ART_FAMILIA, vrelart.ART_FAM, vrelart.ART_COD, vrelart.ART_NOME");
        break;
    case ChaveArtigos::FamiliaDescricao:
        sql += QStringLiteral(" ORDER BY vrelfam.ART_FAMILIA, vrelart.ART_FAM, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    case ChaveArtigos::Fornecedor:
        sql += QStringLiteral(" ORDER BY vrelter.NOMETER, vrelart.ART_FORN, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    case ChaveArtigos::GrupoCodigo:
        sql += QStringLiteral(" ORDER BY vrelfam.grupo, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    case ChaveArtigos::GrupoDescricao:
        sql += QStringLiteral(" ORDER BY vrelgrupos.nomegf, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    }
    c.sql = sql;
    return c;
}

QString intervaloArtigos(const FiltroArtigos& f)
{
    // Trimming affects the printed line only: consultaArtigos binds the same bounds untrimmed.
    switch (f.por) {
    case ChaveArtigos::Codigo: return textoIntervalo(QStringLiteral("Do "), {}, f.de, QStringLiteral(" ao "), f.ate);
    case ChaveArtigos::Nome:
    case ChaveArtigos::Fornecedor:
        return textoIntervalo(QStringLiteral("Do "), {}, f.de.trimmed(), QStringLiteral(" ao "), f.ate.trimmed());
    case ChaveArtigos::FamiliaCodigo:
    case ChaveArtigos::FamiliaDescricao:
        return textoIntervalo(QStringLiteral("Da "), {}, f.de.trimmed(), QStringLiteral(" à "), f.ate.trimmed());
    default: return {};
    }
}

ResultadoDe<PreparacaoRelatorio> relatorioArtigos(QSqlDatabase db, const FiltroArtigos& f)
{
    if (const Resultado recusa = recusaGrupos(f); !recusa.mensagem.isEmpty())
        return recusa;
    Relatorio r = novoRelatorio(QStringLiteral("Listagem artigos"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    cabecalhoPadrao(r, cabecalhoArtigos(f, QStringLiteral("( Completa )")), L);
    gruposArtigos(r, f, 150);

    Seccao& d = r.detalhe;
    const double h = 255;
    // Four lines of 255 and 90 of space make 1110 twips per article. The height is fixed, so a
    // long text cannot push the block longer.
    d.altura = 4 * h + 90;
    d.podeCrescer = false;
    const QColor azul(0, 0, 192), verde(0, 192, 0), vermelho(192, 0, 0);
    const auto par = [&](const char* rotulo, const char* t, const char* nome, const char* coluna, double x, int linha,
                         double wr, double wv, QColor cor) {
        Controlo& l = d.adiciona(texto(QString::fromLatin1(rotulo), x, linha * h, wr, h, QString::fromUtf8(t)));
        Controlo& v = d.adiciona(campo(QString::fromLatin1(nome), x + wr, linha * h, wv, h, QString::fromLatin1(coluna)));
        if (f.cores) {
            l.cor = cor;
            v.cor = cor;
        }
    };
    par("Label2", "Código:", "FCodigo", "ART_COD", 0, 0, 800, 2200, Qt::black);
    par("Label3", "Designação:", "FDesig", "ART_NOME", 3100, 0, 1100, L - 4200, Qt::black);
    par("Label4", "Família:", "FFamilia", "ART_FAMILIA", 0, 1, 800, 6000, azul);
    par("Label5", "Preço 1:", "FPreco1", "ART_PRC1", 0, 2, 800, 1600, verde);
    par("Label6", "Preço 2:", "FPreco2", "ART_PRC2", 2500, 2, 800, 1600, verde);
    par("Label7", "Preço 3:", "FPreco3", "ART_PRC3", 5000, 2, 800, 1600, verde);
    par("Label8", "I.V.A.:", "FIVA", "ART_IVA", 7500, 2, 700, 900, verde);
    par("Label9", "Unidade:", "FUnidade", "ART_UNIDADE", 0, 3, 800, 1600, vermelho);
    par("Label10", "Descontos:", "FDescontos", "ART_DESC1", 2500, 3, 1000, 700, verde);
    // The second discount has no label of its own: the first one ends at 2500 + 1000 + 700 = 4200,
    // and this field follows it at 4250.
    d.adiciona(campo(QStringLiteral("Field4"), 4250, 3 * h, 700, h, QStringLiteral("ART_DESC2")));
    par("Label11", "Localização:", "FLocalizacao", "ART_LOCAL", 5000, 3, 1100, 4000, vermelho);

    return preparaListagem(db, std::move(r), consultaArtigos(f));
}

ResultadoDe<PreparacaoRelatorio> relatorioArtigosS(QSqlDatabase db, const FiltroArtigos& f)
{
    if (const Resultado recusa = recusaGrupos(f); !recusa.mensagem.isEmpty())
        return recusa;
    Relatorio r = novoRelatorio(QStringLiteral("Listagem artigos"));
    definePagina(r, false);
    const double L = kLarguraRetrato;
    cabecalhoPadrao(r, cabecalhoArtigos(f, QStringLiteral("( Simples )")), L);
    // The heading is built once from the ticked columns, so the first page carries it too.
    r.cabecalhoPagina.altura = 1890;
    // The strip starts where the standard header ends, at 1620, and its 270 make up the new height
    // of 1890.
    Controlo& cab = r.cabecalhoPagina.adiciona(
        texto(QStringLiteral("FCabecalho"), 0, 1620, L, 270, cabecalhoArtigos(f.colunas)));
    cab.fonte = QStringLiteral("Courier New");
    cab.tamanho = 8.5;
    cab.fundo = QColor(192, 192, 192);
    gruposArtigos(r, f, 210);

    r.detalhe.altura = 240;
    r.detalhe.podeCrescer = false;
    // The whole row is one text, so its columns line up with the heading only while both use the
    // same fixed-width font, size and left edge.
    Controlo& linha = r.detalhe.adiciona(campo(QStringLiteral("FLinha"), 0, 0, L, 240, QStringLiteral("XLINHA")));
    linha.fonte = QStringLiteral("Courier New");
    linha.tamanho = 8.5;

    const EscolhaArtigos colunas = f.colunas;
    // The callback is stored in a std::function, which may copy it, and it runs after this
    // function has returned. Holding the counter through a shared pointer keeps it alive and makes
    // all copies count on the same number; the chosen columns are captured by value for the same
    // reason.
    auto numero = std::make_shared<qint64>(0);
    auto aoBuscar = [colunas, numero](Execucao&, Linha& row) {
        row.define(QStringLiteral("XLINHA"), linhaArtigo(colunas, row));
        row.define(QStringLiteral("XNUMERO"), ++*numero);
    };
    std::function<void(Execucao&, Seccao&)> aoFormatar;
    // Without colours the function stays empty and the rows keep the control's own colour. With
    // them, XNUMERO starts at 1, so the first row is blue, the second red, and so on; the count
    // does not restart at a new group.
    if (f.cores)
        aoFormatar = [](Execucao& ex, Seccao& s) {
            if (s.tipo != TipoSeccao::Detalhe)
                return;
            if (Controlo* c = s.controlo(QStringLiteral("FLinha")))
                c->cor = ex.linha().valor(QStringLiteral("XNUMERO")).toLongLong() % 2 == 1 ? QColor(0, 0, 128)
                                                                                              : QColor(128, 0, 0);
        };
    return preparaListagem(db, std::move(r), consultaArtigos(f), std::move(aoBuscar), std::move(aoFormatar));
}

ResultadoDe<PreparacaoRelatorio> relatorioArtigos(QSqlDatabase db, const FiltroArtigos& f, ListagemArtigos tipo)
{
    return tipo == ListagemArtigos::Simples ? relatorioArtigosS(db, f) : relatorioArtigos(db, f);
}

} // namespace Listagens
