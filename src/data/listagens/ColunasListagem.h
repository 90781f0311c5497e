// The one-line listings with chosen columns (third parties and articles): each ticked column
// appends a heading piece to the heading line and a cell to the row's line, by fixed rules.
// Pure functions of the row's values: no database, no window, so that the lines are tested
// as they are.
//
// Cell rules (n characters taken from the value's text, w the width of the cell):
//   T  the first n characters, trimmed, then spaces up to w;
//   U  the first n characters as they stand, then as many spaces as w less the length of
//      those n characters trimmed (a value without outer spaces gives exactly w characters);
//   E  the first n characters as they stand, then spaces up to n;
//   P  the whole value, then spaces up to w (a missing value: w spaces).
// A missing value (Null) is the empty text.
#pragma once

#include "platform/relatorios/MotorRelatorio.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>

namespace Listagens {

// ---- Cell rules -------------------------------------------------------------------------

QString regraT(const QVariant& valor, int n, int w);
QString regraU(const QVariant& valor, int n, int w);
QString regraE(const QVariant& valor, int n);
QString regraP(const QVariant& valor, int w);
// A code in "########": its digits (none for 0) right-aligned in 8, then a space.
QString celulaCodigo(const QVariant& codigo);
// A number as its plain text (decimal comma, no fixed decimals): 10 "10", 2.5 "2,5".
QString textoNumero(const QVariant& valor);
// The third parties' discount text: "10+5", "10", "5", or nothing (neither above 0, or one missing).
QString textoDescontos(const QVariant& desconto1, const QVariant& desconto2);
// The articles' discount cell: "10+5 ", "10      ", "5      ", ten spaces; nothing when one is missing.
QString celulaDescontosArtigo(const QVariant& desconto1, const QVariant& desconto2);
// A price with two decimals, grouped as every amount, right-aligned in 12, then a space (a
// missing price: 13 spaces).
QString celulaPreco(const QVariant& preco);
// The VAT cell: " 00 " when the prices include VAT, otherwise the rate in " 00 ".
QString celulaIva(const QVariant& iva, const QVariant& ivaIncluido);
// The number read from the start of a text, as the old Val() reads it (0 when none).
double numeroInicial(const QString& texto);

// ---- Columns of the choosers ----------------------------------------------------------------

struct ColunaEscolhida {
    const char* caixa;       // the check box's name
    const char* rotulo;      // its caption
    int largura;             // the width the window's counter adds
    bool marcada;            // ticked when the window opens
};

// The fifteen columns of the third parties' listing, in the order of the line.
enum class ColunaTerceiro {
    Tipo, Codigo, Nome, Endereco1, Endereco2, Endereco3, Telefone1, Telefone2, Fax, Contribuinte, Pais,
    Vendedor, Descontos, EMail, Cond
};
inline constexpr int kColunasTerceiros = 15;
const std::array<ColunaEscolhida, kColunasTerceiros>& colunasTerceiros();
using EscolhaTerceiros = std::array<bool, kColunasTerceiros>;
EscolhaTerceiros escolhaTerceirosPadrao();

// The widths measured over the listed third parties (longest text of each column).
struct LargurasTerceiros {
    int nome = 0, morada1 = 0, morada2 = 0, localidade = 0;
};

QString cabecalhoTerceiros(const EscolhaTerceiros& colunas, const LargurasTerceiros& larguras);
// The line of one third party; the row carries vrelter's columns and PAISES_TER, VENDE_TER, CONDE_TER.
QString linhaTerceiro(const EscolhaTerceiros& colunas, const LargurasTerceiros& larguras,
                      const Relatorios::Linha& linha);

// The ten columns of the articles' listing, in the order of the line.
enum class ColunaArtigo { Codigo, Desig, Fam, Preco1, Preco2, Preco3, Iva, Unidade, Descontos, Local };
inline constexpr int kColunasArtigos = 10;
const std::array<ColunaEscolhida, kColunasArtigos>& colunasArtigos();
using EscolhaArtigos = std::array<bool, kColunasArtigos>;
EscolhaArtigos escolhaArtigosPadrao();

QString cabecalhoArtigos(const EscolhaArtigos& colunas);
// The line of one article; the row carries vrelart's columns and ART_UNIDADE.
QString linhaArtigo(const EscolhaArtigos& colunas, const Relatorios::Linha& linha);

// The total width of the ticked columns (the window's counter), and whether it is above the
// 108 characters that fit a line (the counter shows red).
template <size_t N>
int larguraEscolhida(const std::array<ColunaEscolhida, N>& colunas, const std::array<bool, N>& escolha)
{
    int t = 0;
    for (size_t i = 0; i < N; ++i)
        if (escolha[i])
            t += colunas[i].largura;
    return t;
}
inline constexpr int kLarguraAconselhada = 108;

} // namespace Listagens
