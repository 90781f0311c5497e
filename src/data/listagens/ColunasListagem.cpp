/*
 * Builds the text lines of two listings, third parties and articles, out of ticked columns. Each
 * listing has a table of its columns with the default ticks, a heading function that joins the
 * heading pieces and a line function that joins the cells of one row. Heading and line are built
 * apart from the same array of ticks, indexed by the column enum, so table, enum, heading and line
 * must keep one order. The line functions read the row by column name and hand the values to small
 * cell functions. Nothing is kept between calls except constant tables and a compiled pattern.
 */
#include "data/listagens/ColunasListagem.h"

#include "base/Dinheiro.h"

#include "platform/relatorios/Formato.h"

#include <QRegularExpression>

namespace Listagens {

namespace {

QString textoColunas(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString espacos(int n)
{
    // A negative count gives an empty text, so the cell rules can subtract without a check: a
    // value longer than its cell gets no padding.
    return QString(std::max(0, n), QLatin1Char(' '));
}

// The first n characters of a text padded to a width: the heading pieces.
QString pedaco(const QString& t, int n, int largura)
{
    // The text is first made exactly largura long, then cut to n, so largura is also the upper
    // limit: " Morada" with n 21 and largura 51 gives 21 characters, with n 60 it gives 51.
    return t.leftJustified(largura, QLatin1Char(' '), true).left(std::max(0, n));
}

} // namespace

QString regraT(const QVariant& valor, int n, int w)
{
    // The cut comes before the trim, so leading spaces use up places: "  ABC" with n 4 and w 5
    // becomes "AB" and three spaces.
    const QString t = textoColunas(valor).left(std::max(0, n)).trimmed();
    return t + espacos(w - int(t.size()));
}

QString regraU(const QVariant& valor, int n, int w)
{
    const QString t = textoColunas(valor).left(std::max(0, n));
    // Only the count of the padding uses the trimmed length; the text keeps its own spaces. "AB  "
    // with n 4 and w 5 gets three more spaces and takes 7 places, which moves the cells after it.
    return t + espacos(w - int(t.trimmed().size()));
}

QString regraE(const QVariant& valor, int n)
{
    const QString t = textoColunas(valor).left(std::max(0, n));
    return t + espacos(n - int(t.size()));
}

QString regraP(const QVariant& valor, int w)
{
    const QString t = textoColunas(valor);
    // The value is not cut, so one longer than w moves the rest of the line to the right.
    return t + espacos(w - int(t.size()));
}

QString celulaCodigo(const QVariant& codigo)
{
    const qint64 c = codigo.isNull() ? 0 : codigo.toLongLong();
    const QString t = c == 0 ? QString() : QString::number(c);
    // Code 42 gives six spaces, "42" and a space, 9 places in all. A code of more than 8 digits is
    // not cut and widens the cell.
    return t.rightJustified(8) + QLatin1Char(' ');
}

QString textoNumero(const QVariant& valor)
{
    return valor.isNull() ? QString() : Relatorios::formata(valor.toDouble(), QString());
}

QString textoDescontos(const QVariant& desconto1, const QVariant& desconto2)
{
    if (desconto1.isNull() || desconto2.isNull())
        return {};
    const double d1 = desconto1.toDouble(), d2 = desconto2.toDouble();
    if (d1 > 0 && d2 > 0)
        return textoNumero(d1) + QLatin1Char('+') + textoNumero(d2);
    if (d1 > 0)
        return textoNumero(d1);
    if (d2 > 0)
        return textoNumero(d2);
    return {};
}

QString celulaDescontosArtigo(const QVariant& desconto1, const QVariant& desconto2)
{
    if (desconto1.isNull() || desconto2.isNull())
        return {};
    const double d1 = desconto1.toDouble(), d2 = desconto2.toDouble();
    if (d1 > 0 && d2 > 0)
        return textoNumero(d1) + QLatin1Char('+') + textoNumero(d2) + QLatin1Char(' ');
    if (d1 > 0)
        return textoNumero(d1) + espacos(6);
    if (d2 > 0)
        return textoNumero(d2) + espacos(6);
    return espacos(10);
}

QString celulaPreco(const QVariant& preco)
{
    if (preco.isNull())
        return espacos(13);
    // Two decimals and no grouping, so that a price up to 999 999 999,99 fits its twelve places
    // and every later column keeps its place.
    return Relatorios::formataNumero(Dinheiro::ArredondaValor(preco, 2), QStringLiteral("########0.00")).rightJustified(12)
           + QLatin1Char(' ');
}

QString celulaIva(const QVariant& iva, const QVariant& ivaIncluido)
{
    // This " 00 " is printed as it stands, while the same characters in the return below are the
    // number format for the rate.
    if (Dinheiro::valorGuardado(ivaIncluido) > 0)
        return QStringLiteral(" 00 ");
    return Relatorios::formataNumero(Dinheiro::valorGuardado(iva), QStringLiteral(" 00 "));
}

double numeroInicial(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d*(?:\\.\\d*)?)"));
    const QRegularExpressionMatch m = re.match(texto);
    bool ok = false;
    const double v = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0.0;
    return ok ? v : 0.0;
}

// ---- Third parties --------------------------------------------------------------------------

const std::array<ColunaEscolhida, kColunasTerceiros>& colunasTerceiros()
{
    // The entries follow the order of ColunaTerceiro, since a tick is looked up by the enum's
    // value. The widths here are for the window's counter; the printed widths are set in the
    // heading and line functions.
    static const std::array<ColunaEscolhida, kColunasTerceiros> c = {{
        {"CkTipo", "Tipo", 4, true},
        {"CkCodigo", "Código", 9, true},
        {"CkNome", "Nome", 51, true},
        {"CkEndereco1", "Endereço 1", 51, false},
        {"CkEndereco2", "Endereço 2", 51, false},
        {"CkEndereco3", "Localidade", 51, false},
        {"CkTelefone1", "Telefone 1", 13, false},
        {"CkTelefone2", "Telefone 2", 13, false},
        {"CkFax", "Fax", 13, false},
        {"CkContribuinte", "Contribuinte", 17, true},
        {"CkPais", "País", 21, false},
        {"CkVendedor", "Vendedor", 21, false},
        {"CkDescontos", "Descontos", 10, false},
        {"CKEMail", "E-Mail", 50, false},
        {"CKCond", "Condição Pagamento", 10, false},
    }};
    return c;
}

EscolhaTerceiros escolhaTerceirosPadrao()
{
    EscolhaTerceiros e{};
    // The default ticks are Tipo, Codigo, Nome and Contribuinte, which the counter adds up to 4 +
    // 9 + 51 + 17 = 81, below the advised 108.
    for (int i = 0; i < kColunasTerceiros; ++i)
        e[i] = colunasTerceiros()[i].marcada;
    return e;
}

QString cabecalhoTerceiros(const EscolhaTerceiros& colunas, const LargurasTerceiros& l)
{
    using C = ColunaTerceiro;
    const auto tem = [&](C c) { return colunas[int(c)]; };
    QString s;
    if (tem(C::Tipo))
        s += QStringLiteral("Tipo");
    if (tem(C::Codigo))
        s += QStringLiteral(" Código  ");
    // The extra place matches the cell, which is l.nome + 1 wide: a longest name of 30 gives a
    // heading of 31 characters over a cell of 31.
    if (tem(C::Nome))
        s += pedaco(QStringLiteral(" Nome do terceiro"), l.nome + 1, 51);
    if (tem(C::Endereco1))
        s += pedaco(QStringLiteral(" Morada"), l.morada1 + 1, 51);
    if (tem(C::Endereco2))
        s += pedaco(QStringLiteral(" Morada"), l.morada2 + 1, 51);
    if (tem(C::Endereco3))
        s += pedaco(QStringLiteral(" Localidade"), l.localidade + 1, 51);
    // These literals are padded by hand to 17 characters, the width regraU gives the telephone,
    // fax and tax number cells; change the two together.
    if (tem(C::Telefone1))
        s += QStringLiteral(" Telefone 1      ");
    if (tem(C::Telefone2))
        s += QStringLiteral(" Telefone 2      ");
    if (tem(C::Fax))
        s += QStringLiteral(" Fax             ");
    if (tem(C::Contribuinte))
        s += QStringLiteral(" Contribuinte    ");
    if (tem(C::Pais))
        s += pedaco(QStringLiteral(" País"), 21, 21);
    if (tem(C::Vendedor))
        s += pedaco(QStringLiteral(" Vendedor"), 31, 31);
    if (tem(C::Descontos))
        s += QStringLiteral("  Descs   ");
    if (tem(C::EMail))
        s += pedaco(QStringLiteral(" E-Mail"), 50, 50);
    if (tem(C::Cond))
        s += QStringLiteral("C. Pagamen");
    return s;
}

QString linhaTerceiro(const EscolhaTerceiros& colunas, const LargurasTerceiros& l, const Relatorios::Linha& r)
{
    using C = ColunaTerceiro;
    const auto tem = [&](C c) { return colunas[int(c)]; };
    const auto v = [&](const char* nome) { return r.valor(QString::fromLatin1(nome)); };
    QString s;
    if (tem(C::Tipo))
        s += regraU(v("TIPOTER"), 4, 5);
    if (tem(C::Codigo))
        s += celulaCodigo(v("CODTER"));
    if (tem(C::Nome))
        s += regraT(v("NOMETER"), l.nome, l.nome + 1);
    if (tem(C::Endereco1))
        s += regraU(v("MORADA1TER"), l.morada1, l.morada1 + 1);
    if (tem(C::Endereco2))
        s += regraU(v("MORADA2TER"), l.morada2, l.morada2 + 1);
    if (tem(C::Endereco3))
        s += regraU(v("MORADA3TER"), l.localidade, l.localidade + 1);
    if (tem(C::Telefone1))
        s += regraU(v("TELEF1TER"), 16, 17);
    if (tem(C::Telefone2))
        s += regraU(v("TELEF2TER"), 16, 17);
    if (tem(C::Fax))
        s += regraU(v("FAXTER"), 16, 17);
    if (tem(C::Contribuinte)) {
        const QVariant c = v("CONTRTER");
        // The number at the start of the text decides: "000000000", or a text that starts with a
        // letter, reads as 0 and leaves 17 blanks, so the columns after it keep their place.
        s += numeroInicial(textoColunas(c)) != 0 ? regraU(c, 16, 17) : espacos(17);
    }
    if (tem(C::Pais))
        s += regraP(v("PAISES_TER"), 21);
    if (tem(C::Vendedor))
        s += regraP(v("VENDE_TER"), 31);
    if (tem(C::Descontos))
        s += textoDescontos(v("DESC1TER"), v("DESC2TER"));
    if (tem(C::EMail))
        s += regraE(v("TerEmail"), 50);
    if (tem(C::Cond))
        s += regraE(v("CONDE_TER"), 10);
    return s;
}

// ---- Articles -------------------------------------------------------------------------------

const std::array<ColunaEscolhida, kColunasArtigos>& colunasArtigos()
{
    // The order is that of ColunaArtigo, for the same lookup by enum value as in the third
    // parties' table.
    static const std::array<ColunaEscolhida, kColunasArtigos> c = {{
        {"CkCodigo", "Código", 16, true},
        {"CkDesig", "Designação", 51, true},
        {"CkFam", "Família", 5, false},
        {"CkPreco1", "Preço 1", 13, true},
        {"CkPreco2", "Preço 2", 13, false},
        {"CkPreco3", "Preço 3", 13, false},
        {"CkIVA", "I.V.A.", 4, true},
        {"CkUnidade", "Unidade", 8, true},
        {"CkDescontos", "Descontos", 10, false},
        {"CkLocal", "Localização", 11, false},
    }};
    return c;
}

EscolhaArtigos escolhaArtigosPadrao()
{
    EscolhaArtigos e{};
    // The default ticks add up to 16 + 51 + 13 + 4 + 8 = 92 on the counter.
    for (int i = 0; i < kColunasArtigos; ++i)
        e[i] = colunasArtigos()[i].marcada;
    return e;
}

QString cabecalhoArtigos(const EscolhaArtigos& colunas)
{
    using C = ColunaArtigo;
    const auto tem = [&](C c) { return colunas[int(c)]; };
    QString s;
    if (tem(C::Codigo))
        s += pedaco(QStringLiteral("Código"), 16, 16);
    if (tem(C::Desig))
        s += pedaco(QStringLiteral("Designação"), 51, 51);
    if (tem(C::Fam))
        s += QStringLiteral("Fam.   ");
    // Seven characters and six spaces make the 13 places of celulaPreco.
    if (tem(C::Preco1))
        s += QStringLiteral("Preço 1      ");
    if (tem(C::Preco2))
        s += QStringLiteral("Preço 2      ");
    if (tem(C::Preco3))
        s += QStringLiteral("Preço 3      ");
    if (tem(C::Iva))
        s += QStringLiteral("IVA ");
    if (tem(C::Unidade))
        s += QStringLiteral("Unidade ");
    if (tem(C::Descontos))
        s += QStringLiteral("Descontos ");
    if (tem(C::Local))
        s += QStringLiteral("Local      ");
    return s;
}

QString linhaArtigo(const EscolhaArtigos& colunas, const Relatorios::Linha& r)
{
    using C = ColunaArtigo;
    const auto tem = [&](C c) { return colunas[int(c)]; };
    const auto v = [&](const char* nome) { return r.valor(QString::fromLatin1(nome)); };
    QString s;
    if (tem(C::Codigo))
        s += regraU(v("ART_COD"), 15, 16);
    if (tem(C::Desig))
        s += regraU(v("ART_NOME"), 50, 51);
    // The family is printed as a whole number in 6 places and a space, 7 like its heading: "12A"
    // gives four spaces, "12" and a space, and a missing family gives 0.
    if (tem(C::Fam))
        s += QString::number(qint64(numeroInicial(textoColunas(v("ART_FAM"))))).rightJustified(6) + QLatin1Char(' ');
    if (tem(C::Preco1))
        s += celulaPreco(v("ART_PRC1"));
    if (tem(C::Preco2))
        s += celulaPreco(v("ART_PRC2"));
    if (tem(C::Preco3))
        s += celulaPreco(v("ART_PRC3"));
    if (tem(C::Iva))
        s += celulaIva(v("ART_IVA"), v("ART_IVA_INC"));
    // The unit's name, fitted to the six places before the cell's two spaces.
    if (tem(C::Unidade))
        s += textoColunas(v("ART_UNIDADE")).left(6).leftJustified(6) + QStringLiteral("  ");
    if (tem(C::Descontos))
        s += celulaDescontosArtigo(v("ART_DESC1"), v("ART_DESC2"));
    // The last column needs no padding, so the text goes in whole; a column added after it would
    // need a fixed width here.
    if (tem(C::Local))
        s += textoColunas(v("ART_LOCAL")) + QLatin1Char(' ');
    return s;
}

} // namespace Listagens
