// The print road of the command line ("/printdoc <empresa> <tipo> <primeiro> <último>"), once
// the user has logged in: the company's database opened and the print dialog shown for the
// range, listed as the one type "Documento externo".
#pragma once

#include "data/documentos/ImprimeDocumentos.h"
#include "shell/Arranque.h"

namespace ModMain {

// Opens the request's company (ctx().iCodEmpresa, set by Main) when the logged-in user may
// open it, and shows the print dialog modally; returns once it has closed. A company the user
// may not open, or whose database cannot be opened, is reported and nothing is shown: false.
// opcoes: what the printing run gets besides the working context's values.
bool ImprimeLinhaComando(const PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes = {});

// "O utilizador não tem acesso à empresa n."
QString textoSemAcessoEmpresa(int empresa);

} // namespace ModMain
