/*
 * Takes a print request through successive gates, each ending in a message and false when it
 * fails: the company must be in the user's list, its database must open, and only then does the
 * document range reach the print dialog.
 */
#include "shell/ImpressaoLinhaComando.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/empresa/AberturaEmpresa.h"
#include "windows/documentos/FrmDocPrint.h"

#include <algorithm>

namespace ModMain {

QString textoSemAcessoEmpresa(int empresa)
{
    return QString::fromUtf8("O utilizador não tem acesso à empresa %1.").arg(empresa);
}

bool ImprimeLinhaComando(const PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes)
{
    const Contexto& c = ctx();
    // The command line names the company: it is printed only by a user the company list lets
    // open it, as the main window's list would.
    QSqlDatabase principal = ModBD::bdPrincipal();
    const ResultadoDe<QList<Empresas::Item>> empresas = Empresas::lista(principal, c.iCodUtil);
    // A list that cannot be read is reported apart from a refused company, since it says nothing
    // about the user's rights.
    if (!empresas) {
        Prompt::mostraFalha(empresas, {QString::fromUtf8("Não foi possível ler as empresas.\n\n") + empresas.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return false;
    }
    // none_of is true for an empty list, so a user without companies is refused too.
    if (std::none_of(empresas->cbegin(), empresas->cend(),
                     [&](const Empresas::Item& e) { return e.codigo == c.iCodEmpresa; })) {
        Prompt::erro(textoSemAcessoEmpresa(c.iCodEmpresa));
        return false;
    }
    const ModBD::ResultadoAbertura aberta = ModBD::AbreBDEmpresa();
    if (!aberta) {
        Prompt::mostraFalha(aberta, {QString(), QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Nenhum, 0});
        return false;
    }
    FrmDocPrint::Pedido p;
    p.iTipoDoc = pedido.tipoDocumento;
    p.sTextoTipo = QStringLiteral("Documento externo");
    p.sPrimeiro = pedido.primeiro;
    p.sUltimo = pedido.ultimo;
    // bdEmpresa() is asked for only here, after AbreBDEmpresa has succeeded.
    FrmDocPrint::mostra(ModBD::bdEmpresa(), nullptr, p, opcoes);
    return true;
}

} // namespace ModMain
