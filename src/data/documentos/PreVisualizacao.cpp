/*
 * Turns a stored document into a rendered report in two stages. The first finds the layout of the
 * document's type, checks the header, reads the joined rows and packs layout, script object and
 * data source into a run. The second executes that run and keeps the resulting document. An unset
 * run means there is nothing to show and travels as a success, while failed statements, an
 * unreadable layout or a header without total or currency travel as failures.
 */
#include "data/documentos/PreVisualizacao.h"

#include "base/Extenso.h"
#include "base/ModMain.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/CMod.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "data/regras/MoradasImpressas.h"
#include "platform/relatorios/CorridaRelatorio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <vector>

namespace Movimentos {

// The WHERE tests columns of vrellinstk, so a header without lines yields no row in spite of the
// LEFT JOIN. SELECT * repeats column names across tables, with those of vrelcabstk first, and the
// reader of the rows relies on that order.
QString sqlPreVisualizacao()
{
    return QStringLiteral(
        "SELECT * FROM vrelcabstk"
        " LEFT JOIN vrellinstk ON vrelcabstk.CHAVE_CABECALHO = vrellinstk.CAB_NUMERO"
        " LEFT JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD"
        " LEFT JOIN vrelmoe ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD"
        " LEFT JOIN vrelexp ON vrelcabstk.MEIOEXP_S = vrelexp.EXPEDS_COD"
        " LEFT JOIN vrelcond ON vrelcabstk.CONDPAG_S = vrelcond.CONDE_COD"
        " LEFT JOIN vreldoccco ON vrellinstk.DOCPAGO_LS = vreldoccco.DESCR_COD"
        " LEFT JOIN vrelart ON vrellinstk.CODART_LS = vrelart.ART_COD"
        " LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE"
        " LEFT JOIN vrelter ON vrelcabstk.TIPTER_S = vrelter.TIPOTER AND vrelcabstk.NRCLI_S = vrelter.CODTER"
        " LEFT JOIN vrelisiva ON vrelter.IVATER = vrelisiva.ISIVA_COD"
        " WHERE vrellinstk.TIPO_DOC_LS = :tipo AND vrellinstk.NRDOC_LS = :numero"
        " ORDER BY CAB_NUMERO, CAB_LINHA");
}

ResultadoDe<PreparacaoPreVisualizacao> preparaPreVisualizacao(QSqlDatabase db, const PedidoPreVisualizacao& pedido)
{
    PreparacaoPreVisualizacao r;
    // Type 1005 gives 5; type 1000 gives 0 and leaves just below with an empty result.
    const qint32 tipo = tipoStock(pedido.tipoDocCco);
    // A manual entry (below 1000) or a bill names no document type with a layout.
    if (tipo <= 0)
        return r;

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_DRIVER FROM vreldocstk WHERE DOC_COD = ?"), {tipo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return r;
    // Stored in the result before the later checks, so a caller still learns the layout's name
    // when the file or the header is not found.
    r.layout = q.value(0).toString().trimmed();
    if (r.layout.isEmpty())
        return r;
    const QString ficheiro = Movimentos::ficheiroLayout(pedido.pastaLayouts, r.layout);
    if (ficheiro.isEmpty())
        return r;

    // The header is read by itself because the joined statement returns nothing for a document
    // without lines.
    QSqlQuery c(db);
    c.setForwardOnly(true);
    if (!ModBD::corre(c,
                      QStringLiteral("SELECT NRDOC_S, LIQU_TD, MOEDAS_TER FROM vrelcabstk LEFT OUTER JOIN vrelmoe"
                                     " ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"
                                     " ORDER BY TIPO_DOC_S, NRDOC_S"),
                      {tipo, pedido.numero}))
        return ModBD::falhaDe(c, db);
    if (!c.next())
        return r;
    // The outer join leaves MOEDAS_TER null when the header's currency has no row in vrelmoe,
    // which ends here as a failure.
    if (c.value(1).isNull() || c.value(2).isNull())
        return Resultado::falha(QStringLiteral("O documento não tem total ou moeda."));
    Movimentos::ValoresLayout paraLayout = pedido.valores;
    paraLayout.sExtenso = ModMain::EscreveExtenso(c.value(1).toDouble(), c.value(2).toString());

    QString erro;
    const auto modelo = Relatorios::LayoutXml::le(ficheiro, &erro);
    if (!modelo)
        return Resultado::falha(QStringLiteral("O formato %1 não pode ser lido: %2").arg(QFileInfo(ficheiro).fileName(), erro));

    std::vector<QVariantMap> linhas;
    {
        // These rows are read even when the layout brings its own statement, since the script
        // object takes its values from the first one.
        QSqlQuery l(db);
        l.setForwardOnly(true);
        if (!ModBD::correNomeado(l, sqlPreVisualizacao(),
                                    {{QStringLiteral("tipo"), tipo}, {QStringLiteral("numero"), pedido.numero}}))
            return ModBD::falhaDe(l, db);
        const QSqlRecord rec = l.record();
        while (l.next()) {
            QVariantMap m;
            // The same column name in two tables keeps the header's value.
            for (int i = 0; i < rec.count(); ++i) {
                // Upper-casing makes the duplicate test and later lookups independent of the case
                // in which the driver reports names.
                const QString nome = rec.fieldName(i).toUpper();
                if (!m.contains(nome))
                    m.insert(nome, l.value(i));
            }
            Regras::aparaMoradas(m);
            linhas.push_back(std::move(m));
        }
        // next() returns false at the end of the rows and on an error alike; without this test a
        // broken read would pass as a shorter document.
        if (l.lastError().isValid())
            return ModBD::falhaDe(l, db);
    }
    std::optional<Relatorios::Linha> terceiro;
    // Must come before the rows are moved into the data source below. With no rows the script
    // object gets an empty optional and the run is still prepared.
    if (!linhas.empty()) {
        Relatorios::Linha t;
        for (auto it = linhas.front().cbegin(); it != linhas.front().cend(); ++it)
            t.define(it.key(), it.value());
        terceiro = std::move(t);
    }

    Relatorios::PreparacaoRelatorio prep;
    prep.relatorio = *modelo;
    auto script = std::make_unique<Movimentos::CMod>(terceiro);
    script->defineValores(std::move(paraLayout));
    prep.script = std::move(script);
    prep.pastaImagens = pedido.pastaLayouts;
    // A layout with a statement of its own runs it with the same two bindings, and the hook trims
    // the addresses as the loop above did for its rows. Otherwise the rows already read become the
    // source.
    if (!modelo->sql.isEmpty()) {
        auto sql = std::make_unique<Relatorios::FonteSql>(
            std::make_unique<ModBD::ConsultaLayout>(db), QString(),
            QVariantMap{{QStringLiteral("tipo"), tipo}, {QStringLiteral("numero"), pedido.numero}});
        sql->aoBuscar = Regras::aparaMoradasAoBuscar;
        prep.definicao = std::move(sql);
    } else
        prep.definicao = std::make_unique<Relatorios::FonteLinhas>(std::move(linhas));
    r.relatorio = std::move(prep);
    return r;
}

// Passes a failure of the preparation or of the run on to the caller, and returns just the layout
// name when the preparation left no run.
ResultadoDe<PreVisualizacao> preVisualiza(QSqlDatabase db, const PedidoPreVisualizacao& pedido)
{
    ResultadoDe<PreparacaoPreVisualizacao> p = preparaPreVisualizacao(db, pedido);
    if (!p)
        return static_cast<Resultado>(p);
    PreVisualizacao r;
    r.layout = p->layout;
    if (!p->relatorio)
        return r;
    // The prepared run is moved out of p, so p->relatorio must not be used after this line.
    Relatorios::CorridaRelatorio corrida(std::move(*p->relatorio));
    auto doc = corrida.executaAteAoFim();
    if (!doc)
        return static_cast<Resultado>(doc);
    r.documento = *doc;
    return r;
}

} // namespace Movimentos
