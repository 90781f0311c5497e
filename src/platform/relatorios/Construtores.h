// Builders of report definitions: every report built in C++ lays out its sections with these,
// so that controls come out alike in every listing (positions and sizes in twips within the
// section, fonts in points; see Relatorio.h).
//
// A report of the program is three parts, each testable without a window:
//   1. a filter: a plain struct of values the window captures when the user asks for the
//      report ("Ver"); nothing reads the window's controls after that;
//   2. its data: a statement with named parameters bound from the filter, in the area's data
//      service (src/data/listagens/ or the area's folder), run read-only by FonteSql over
//      ModBD::ConsultaLayout (or rows a chunk at a time through FonteBlocos);
//   3. its definition: a function of the filter that builds the Relatorio with these builders
//      (headings, groups, detail, sums, "Página N de M").
// The three meet in a PreparacaoRelatorio (CorridaRelatorio.h) that the report window runs.
//
// For instance, a listing of sales by client with a sum per client and in total:
//
//   Relatorio r = Relatorios::novoRelatorio(QStringLiteral("Listagem de vendas"));
//   r.cabecalhoPagina.altura = 700;
//   r.cabecalhoPagina.adiciona(texto(QStringLiteral("LTitulo"), 0, 0, 6000, 400, r.nome));
//   r.cabecalhoPagina.adiciona(linhaHorizontal(QStringLiteral("Linha1"), 0, 650, r.larguraUtil()));
//   Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("CLIENTE"));
//   g.cabecalho.altura = 300;
//   g.cabecalho.adiciona(campo(QStringLiteral("FCliente"), 0, 0, 4000, 300, QStringLiteral("CLIENTE")));
//   g.rodape.altura = 300;
//   g.rodape.adiciona(soma(QStringLiteral("SomaCliente"), 6000, 0, 2000, 300, QStringLiteral("VALOR"),
//                          AmbitoResumo::Grupo));
//   r.detalhe.altura = 250;
//   r.detalhe.adiciona(campo(QStringLiteral("FDoc"), 300, 0, 1500, 250, QStringLiteral("DOC")));
//   r.detalhe.adiciona(campo(QStringLiteral("FValor"), 6000, 0, 2000, 250, QStringLiteral("VALOR"),
//                            QStringLiteral("#,##0.00")));
//   r.rodapePagina.altura = 350;
//   r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), r.larguraUtil() - 3000, 50, 3000, 300));
//   r.rodapeRelatorio.altura = 300;
//   r.rodapeRelatorio.adiciona(soma(QStringLiteral("SomaTotal"), 6000, 0, 2000, 300, QStringLiteral("VALOR"),
//                                   AmbitoResumo::Relatorio));
#pragma once

#include "platform/relatorios/Relatorio.h"

namespace Relatorios {

// A report with its name (the title of its document and exports), A4 portrait by default.
inline Relatorio novoRelatorio(const QString& nome, bool paisagem = false)
{
    Relatorio r;
    r.nome = nome;
    r.paisagem = paisagem;
    return r;
}

// A fixed text (a caption, a column heading).
inline Controlo texto(const QString& nome, double x, double y, double largura, double altura, const QString& t)
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::Rotulo;
    c.rect = QRectF(x, y, largura, altura);
    c.texto = t;
    return c;
}

// A field showing a column of the row (or "=" and an expression over columns, see
// valorCampo), formatted in the old notation ("#,##0.00", "dd-mm-yyyy"...). A field with a
// format is aligned right, as numbers and dates are. An empty column: a value the definition
// sets while formatting (Controlo::defineValor).
inline Controlo campo(const QString& nome, double x, double y, double largura, double altura, const QString& coluna,
                      const QString& formato = {})
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::Campo;
    c.rect = QRectF(x, y, largura, altura);
    c.campo = coluna;
    c.formato = formato;
    if (!formato.isEmpty())
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A summary of a column over a scope: the group whose footer (or header) holds it, the page
// or the whole report. The sum is the default; pass Resumo::Contagem, Media... for others.
// For a group summary outside its group's sections, name the group in Controlo::grupoResumo.
inline Controlo soma(const QString& nome, double x, double y, double largura, double altura, const QString& coluna,
                     AmbitoResumo ambito, const QString& formato = QStringLiteral("#,##0.00"),
                     Resumo resumo = Resumo::Soma)
{
    Controlo c = campo(nome, x, y, largura, altura, coluna, formato);
    c.resumo = resumo;
    c.ambito = ambito;
    return c;
}

// "Página N de M" (or another template with %1 the page and %2 the page count), aligned right.
inline Controlo paginaDe(const QString& nome, double x, double y, double largura, double altura,
                         const QString& modelo = QStringLiteral("Página %1 de %2"))
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::PaginaDe;
    c.rect = QRectF(x, y, largura, altura);
    c.texto = modelo;
    c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A horizontal line across a width, espessura in twips.
inline Controlo linhaHorizontal(const QString& nome, double x, double y, double largura, double espessura = 15)
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::Linha;
    c.rect = QRectF(x, y, largura, 0);
    c.espessura = espessura;
    return c;
}

// A rectangle with a border, filled when fundo is a valid colour.
inline Controlo caixa(const QString& nome, double x, double y, double largura, double altura, QColor fundo = {})
{
    Controlo c;
    c.nome = nome;
    c.tipo = TipoControlo::Caixa;
    c.rect = QRectF(x, y, largura, altura);
    c.fundo = fundo;
    return c;
}

} // namespace Relatorios
