/*
 * Resolves and reads the layout, collects the bill's rows once, and then runs the layout and
 * prints it anew for each copy. The rows serve twice: the first one feeds the script object, and
 * the whole list is the data of a layout without a statement of its own. Printing stops at the
 * first copy that fails, and the failure then tells how many went out before it.
 */
#include "data/letras/ImpressaoLetra.h"

#include "base/Extenso.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/letras/Letras.h"
#include "data/documentos/CMod.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "data/regras/MoradasImpressas.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QFileInfo>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace Letras {

QString ficheiroLayoutLetra(const QString& sPastaLayouts, const QString& sLayout)
{
    const QString nome = sLayout.trimmed();
    // Only a bare file name: no folder of its own, nothing that climbs out of the folder.
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.contains(QLatin1Char(':'))
        || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    return Movimentos::ficheiroLayout(sPastaLayouts, nome);
}

ResultadoDe<int> imprimeLetra(QSqlDatabase db, const PedidoImpressaoLetra& pedido)
{
    // Tested before the layout is looked up, so a request for no copies answers 0 even when its
    // layout is missing.
    if (pedido.iCopias <= 0)
        return 0;
    const QString ficheiro = ficheiroLayoutLetra(pedido.sPastaLayouts, pedido.sLayout);
    if (ficheiro.isEmpty())
        return Resultado::falha(Movimentos::textoLayoutInexistente());
    QString erro;
    const auto modelo = Relatorios::LayoutXml::le(ficheiro, &erro);
    if (!modelo)
        return Resultado::falha(
            QStringLiteral("O formato %1 não pode ser lido: %2").arg(QFileInfo(ficheiro).fileName(), erro));

    // The bill's rows, read once for every copy.
    std::vector<QVariantMap> linhas;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::correNomeado(q, sqlImpressaoLetra(), {{QStringLiteral("chave"), pedido.vChave}}))
            return ModBD::falhaDe(q, db);
        const QSqlRecord rec = q.record();
        while (q.next()) {
            QVariantMap m;
            // Names go to upper case so that the keys do not depend on the case in which the
            // database reports its columns.
            for (int i = 0; i < rec.count(); ++i)
                m.insert(rec.fieldName(i).toUpper(), q.value(i));
            Regras::aparaMoradas(m);
            linhas.push_back(std::move(m));
        }
        // The loop ends alike after the last row and on a read error; without this test a broken
        // read would print a shortened bill.
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
    }
    // Stays empty when the bill has no settling rows, and the script is then built without a row.
    std::optional<Relatorios::Linha> terceiro;
    if (!linhas.empty()) {
        Relatorios::Linha t;
        for (auto it = linhas.front().cbegin(); it != linhas.front().cend(); ++it)
            t.define(it.key(), it.value());
        terceiro = std::move(t);
    }

    Movimentos::ValoresLayout paraLayout = pedido.valores;
    paraLayout.sExtenso = ModMain::EscreveExtenso(pedido.dblValor, QStringLiteral("Eur"));
    int feitas = 0;
    for (int via = 1; via <= pedido.iCopias; ++via) {
        // The copy number stops at 5: seven copies are numbered 1, 2, 3, 4, 5, 5, 5.
        paraLayout.iVia = qint16(std::min(via, 5));
        // Script and engine are built again for each copy, so nothing one run leaves in them
        // reaches the next.
        Movimentos::CMod script(terceiro);
        script.defineValores(paraLayout);
        Relatorios::MotorRelatorio motor(*modelo);
        motor.defineScript(&script);
        motor.definePastaImagens(pedido.sPastaLayouts);
        std::unique_ptr<Relatorios::Definicao> fonte;
        // A layout with its own statement queries the database again for each copy, with the
        // bill's key bound as "chave"; its rows get their addresses trimmed through the hook, as
        // those read above already were.
        if (!modelo->sql.isEmpty()) {
            auto sql = std::make_unique<Relatorios::FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), QString(),
                                                              QVariantMap{{QStringLiteral("chave"), pedido.vChave}});
            sql->aoBuscar = Regras::aparaMoradasAoBuscar;
            fonte = std::move(sql);
        } else
            fonte = std::make_unique<Relatorios::FonteLinhas>(linhas);
        const std::shared_ptr<Relatorios::Documento> doc = motor.executa(*fonte);
        // When the third of three copies fails, the text ends with "Foram impressas 2 de 3 vias.";
        // a failure on the first copy leaves that sentence out.
        const auto falhou = [&](const QString& motivo) -> ResultadoDe<int> {
            QString texto = QString::fromUtf8("Não foi possível imprimir o documento.\n%1").arg(motivo);
            if (feitas > 0)
                texto += QString::fromUtf8("\n\nForam impressas %1 de %2 vias.").arg(feitas).arg(pedido.iCopias);
            return Resultado::falha(texto);
        };
        if (!doc)
            return falhou(motor.erro());
        QString motivo;
        if (pedido.criaImpressora) {
            ResultadoDe<std::unique_ptr<QPrinter>> p = pedido.criaImpressora(pedido.sImpressora);
            if (!p || !*p)
                return falhou(p.mensagem);
            (*p)->setDocName(Prompt::tituloPrograma() + QStringLiteral(" Letra"));
            if (!Relatorios::Impressao::imprime(*doc, **p, 1, &motivo))
                return falhou(motivo);
        } else if (!Relatorios::Impressao::imprime(*doc, pedido.sImpressora, 1, true, nullptr, &motivo)) {
            return falhou(motivo);
        }
        ++feitas;
    }
    return feitas;
}

} // namespace Letras
