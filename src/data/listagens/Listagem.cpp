/*
 * Builds the page, header, range texts, range conditions and run that the listings share. A
 * listing sets the page with definePagina, fills the header with cabecalhoPadrao, adds its own
 * sections, then hands the report and its Consulta to preparaListagem. That call moves them, with
 * the row and section callbacks, into the PreparacaoRelatorio it returns. No state is kept between
 * calls: what the functions share travels in the Relatorio and in the parameter map.
 */
#include "data/listagens/Listagem.h"

#include "data/ConsultaLayout.h"
#include "data/regras/MoradasImpressas.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"

namespace Listagens {

using namespace Relatorios;

QString textoEmpresa(const QString& nome, int corte)
{
    return QStringLiteral("De ") + (corte > 0 ? nome.left(corte) : nome);
}

QString textoData(const QDate& d)
{
    return Relatorios::formata(QVariant(d), QStringLiteral("dd-mmm-yyyy"));
}

QString textoIntervalo(const QString& prefixo, const QString& chave, const QString& de, const QString& juncao,
                       const QString& ate)
{
    if (chave.isEmpty())
        return prefixo + de + juncao + ate;
    return prefixo + chave + QLatin1Char(' ') + de + juncao + chave + QLatin1Char(' ') + ate;
}

void definePagina(Relatorio& r, bool paisagem)
{
    r.paisagem = paisagem;
    const double largura = paisagem ? kLarguraPaisagem : kLarguraRetrato;
    // The two sides share equally what the printable width leaves of the page. The orientation is
    // set first because the page width is read back from the report here.
    const double margem = (r.larguraPagina() - largura) / 2;
    r.margemEsquerda = r.margemDireita = margem;
}

void cabecalhoPadrao(Relatorio& r, const Cabecalho& c, double largura)
{
    Seccao& s = r.cabecalhoPagina;
    // The lowest control is the range line, which starts at 1220 and is 360 high, so it ends at
    // 1580, inside the 1620. Listings that add column headings start them at 1620 and raise the
    // height themselves.
    s.altura = 1620;
    s.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 0, largura));
    s.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 90, largura));
    Controlo& titulo = s.adiciona(texto(QStringLiteral("Label37"), 0, 180, 6300, 630, c.titulo));
    titulo.fonte = QStringLiteral("Times New Roman");
    titulo.tamanho = 24;
    titulo.alinhamento = Qt::AlignLeft | Qt::AlignTop;
    s.adiciona(texto(QStringLiteral("Label1"), 6390, 180, 1800, 270, c.subtitulo));
    Controlo& data = s.adiciona(texto(QStringLiteral("LData"), largura - 1440, 180, 1440, 270, textoData(c.hoje)));
    data.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    Controlo& empresa = s.adiciona(texto(QStringLiteral("FEmpresa"), 0, 810, kLarguraRetrato, 360,
                                         textoEmpresa(c.empresa, c.corteEmpresa)));
    empresa.tamanho = c.tamanhoLetra;
    Controlo& intervalo = s.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1220, kLarguraRetrato, 360, c.intervalo));
    intervalo.tamanho = c.tamanhoLetra;
}

ResultadoDe<PreparacaoRelatorio> preparaListagem(QSqlDatabase db, Relatorio r, const Consulta& consulta,
                                                 std::function<void(Execucao&, Linha&)> aoBuscar,
                                                 std::function<void(Execucao&, Seccao&)> aoFormatar)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    auto fonte = std::make_unique<FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), consulta.sql,
                                            consulta.parametros);
    // A listing prints the address lines trimmed, its own fields made from them too.
    fonte->aoBuscar = [aoBuscar = std::move(aoBuscar)](Execucao& ex, Linha& linha) {
        Regras::aparaMoradas(linha);
        if (aoBuscar)
            aoBuscar(ex, linha);
    };
    fonte->aoFormatar = std::move(aoFormatar);
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::move(fonte);
    return p;
}

// Each condition starts with " AND ", so the statement must already have its WHERE. Both bounds
// are inclusive, and two empty bounds give an empty text and no parameters. Two ranges in one
// statement need different prefixes, or the second would overwrite the first one's values.
QString condicaoIntervalo(const QString& coluna, const QString& de, const QString& ate, const QString& prefixo,
                          QVariantMap& parametros)
{
    QString s;
    if (!de.isEmpty()) {
        s += QStringLiteral(" AND %1 >= :%2De").arg(coluna, prefixo);
        parametros.insert(prefixo + QStringLiteral("De"), de);
    }
    if (!ate.isEmpty()) {
        s += QStringLiteral(" AND %1 <= :%2Ate").arg(coluna, prefixo);
        parametros.insert(prefixo + QStringLiteral("Ate"), ate);
    }
    return s;
}

void valorComMoeda(Relatorios::Seccao& s, const QString& controlo, const QVariant& valor, const QString& moeda)
{
    Relatorios::Controlo* c = s.controlo(controlo);
    if (!c)
        return;
    const int t = valor.typeId();
    // A null QVariant can still carry a numeric type, so the type alone does not prove that there
    // is a number to show.
    const bool numero = !valor.isNull() && (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong);
    c->texto = numero ? QStringLiteral("%1 ") + moeda : QString();
}

} // namespace Listagens
