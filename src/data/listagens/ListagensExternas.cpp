/*
 * Turns a layout file kept by users into a report ready to run, carrying the window's limits along
 * two separate paths. As named parameters they go to the SQL source, for the layout's own SELECT;
 * as texts they are stored and handed to the script object. The texts are stored only after every
 * check has passed, so a refused run does not replace those of the run before.
 */
#include "data/listagens/ListagensExternas.h"

#include "base/Prompt.h"
#include "base/Rotinas.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoInstrucoes.h"
#include "data/regras/MoradasImpressas.h"
#include "platform/relatorios/LayoutXml.h"

#include <QDir>
#include <QFileInfo>

namespace Listagens {

Movimentos::FiltrosListagem textosLimites(const LimitesListagem& l, Dialecto::TipoBD tipo)
{
    // The condition is a text for the layout to show or reuse, never run by the program: its
    // texts are written as SQL literals of the kind, so a name such as "O'Neil" or "A\B" keeps
    // it whole (on MySQL a backslash escapes).
    const auto literal = [tipo](const QString& s) { return Dialecto::literalTexto(tipo, s); };
    Movimentos::FiltrosListagem f;
    f.sLimites = QStringLiteral("de ") + ModMain::TextoData(l.de) + QStringLiteral(" a ") + ModMain::TextoData(l.ate);
    f.sWhereTer = QStringLiteral("vrelter.TIPOTER=") + literal(l.tipo) + QStringLiteral(" AND vrelcabstk.DATA_DOC_S>=")
                  + ModMain::FormataDataSQL(l.de) + QStringLiteral(" And vrelcabstk.DATA_DOC_S<=")
                  + ModMain::FormataDataSQL(l.ate);
    if (l.porNome) {
        f.sWhereTer += QStringLiteral(" AND vrelter.NOMETER>=") + literal(l.doNome) + QStringLiteral(" And vrelter.NOMETER<=")
                       + literal(l.aoNome) + QStringLiteral(" ");
        f.sOrder = QStringLiteral("vrelter.NOMETER");
    } else {
        // With type "C" and codes 1 to 50 the condition ends in "vrelter.CODTER>=1 And
        // vrelter.CODTER<=50 ", and the order text names the same column that limits the listing.
        f.sWhereTer += QStringLiteral(" AND vrelter.CODTER>=") + QString::number(l.doCodigo)
                       + QStringLiteral(" And vrelter.CODTER<=") + QString::number(l.aoCodigo) + QStringLiteral(" ");
        f.sOrder = QStringLiteral("vrelter.CODTER");
    }
    return f;
}

// All seven names are present on each call, with a value or Null, so a layout may use any of them.
// Limited by codes 1 to 50, codde is 1, codate is 50, and nomede and nomeate are Null.
QVariantMap parametrosLimites(const LimitesListagem& l)
{
    // An empty text must become Null: bound as a text it would count as a real limit, and the
    // layout's "IS NULL" test would not let it pass.
    const auto texto = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    const auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    QVariantMap p;
    p.insert(QStringLiteral("tipoter"), texto(l.tipo));
    p.insert(QStringLiteral("datade"), data(l.de));
    p.insert(QStringLiteral("dataate"), data(l.ate));
    // A code of 0 is a value here, not a missing limit; only limiting by name makes the codes
    // Null.
    p.insert(QStringLiteral("codde"), l.porNome ? QVariant() : QVariant(l.doCodigo));
    p.insert(QStringLiteral("codate"), l.porNome ? QVariant() : QVariant(l.aoCodigo));
    p.insert(QStringLiteral("nomede"), l.porNome ? texto(l.doNome) : QVariant());
    p.insert(QStringLiteral("nomeate"), l.porNome ? texto(l.aoNome) : QVariant());
    return p;
}

QStringList layoutsDaPasta(const QString& pasta)
{
    // QDir takes an empty path as the current directory, so without this test the layouts of
    // wherever the program runs would be listed.
    if (pasta.isEmpty())
        return {};
    QDir d(pasta);
    // Name filters ignore case unless told otherwise, so "VENDAS.RPX" is listed too. A folder that
    // does not exist gives an empty list.
    QStringList l = d.entryList({QStringLiteral("*.rpx")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    return l;
}

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioExterno(QSqlDatabase db, const QString& pasta,
                                                              const QString& layout, const LimitesListagem& l,
                                                              const Movimentos::ValoresLayout& valores)
{
    if (layout.trimmed().isEmpty())
        return Resultado::falha(QStringLiteral("Escolha a listagem a executar."));
    const QString caminho = Relatorios::LayoutXml::caminhoLayout(pasta, layout);
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return Resultado::falha(QStringLiteral("Não foi encontrada a listagem \"%1\".").arg(layout));
    QString motivo;
    std::optional<Relatorios::Relatorio> r = Relatorios::LayoutXml::le(caminho, &motivo);
    if (!r)
        return Resultado::falha(QStringLiteral("Não foi possível ler a listagem \"%1\": %2").arg(layout, motivo));
    if (r->sql.trimmed().isEmpty())
        return Resultado::falha(QStringLiteral("A listagem \"%1\" não tem a instrução SELECT dos seus dados.").arg(layout));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));

    // The literals follow the kind of the connection in use, not the default taken from the
    // configuration.
    const Movimentos::FiltrosListagem textos = textosLimites(l, Dialecto::tipoDe(db));
    Movimentos::guardaFiltrosListagem(textos);
    r->nome = QStringLiteral("Documento Zelbor - ") + Prompt::tituloPrograma();
    Relatorios::PreparacaoRelatorio p;
    // The layout is moved out here, so its name had to be set before and r must not be read
    // afterwards.
    p.relatorio = std::move(*r);
    // No statement is passed because the layout carries its own, which was checked above not to be
    // blank.
    auto fonte = std::make_unique<Relatorios::FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), QString(),
                                                        parametrosLimites(l));
    // The hook is set while the pointer still has its concrete type, before ownership passes to
    // the preparation.
    fonte->aoBuscar = Regras::aparaMoradasAoBuscar;
    p.definicao = std::move(fonte);
    auto script = std::make_unique<Movimentos::CMod>(std::nullopt, textos);
    script->defineValores(valores);
    p.script = std::move(script);
    p.pastaImagens = pasta;
    return p;
}

} // namespace Listagens
