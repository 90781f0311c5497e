// Reading back the sheet a report's spreadsheet export wrote: every cell with its place, its
// kind (a number or a text) and its value, and the checks the listings' exports share (an amount
// column holds numbers that add up to the listing's total).
#pragma once

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <vector>

namespace folhateste {

struct Celula {
    bool numero = false;
    double valor = 0;
    QString texto;
    QString formato;   // the number format of the cell's style ("" for General)
};

// The rows of the sheet, each a map from column (0-based) to cell.
using Folha = std::vector<std::map<int, Celula>>;

inline int colunaDe(const QString& referencia)
{
    int c = 0;
    for (const QChar ch : referencia) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

inline int linhaDe(const QString& referencia)
{
    static const QRegularExpression numero(QStringLiteral("[0-9]+$"));
    return numero.match(referencia).captured(0).toInt() - 1;
}

inline QByteArray membro(const QString& xlsx, const QString& nome)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-p"), xlsx, nome});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The number formats of the workbook's cell styles, by style index.
inline std::vector<QString> formatosDe(const QByteArray& estilos)
{
    std::map<int, QString> proprios;
    std::vector<QString> r;
    QXmlStreamReader x(estilos);
    bool emCelulas = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            proprios[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                x.attributes().value(QLatin1String("formatCode")).toString();
        else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
            emCelulas = true;
        else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            emCelulas = false;
        else if (emCelulas && x.isStartElement() && x.name() == QLatin1String("xf")) {
            const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
            r.push_back(id == 0 ? QString() : id == 1 ? QStringLiteral("0") : id == 2 ? QStringLiteral("0.00")
                      : id == 3 ? QStringLiteral("#,##0") : id == 4 ? QStringLiteral("#,##0.00") : proprios[id]);
        }
    }
    return r;
}

// The sheet of the workbook; empty when it cannot be read (no unzip).
inline Folha le(const QString& xlsx)
{
    Folha f;
    const QByteArray folha = membro(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    const std::vector<QString> formatos = formatosDe(membro(xlsx, QStringLiteral("xl/styles.xml")));
    QXmlStreamReader x(folha);
    Celula atual;
    int linha = -1, coluna = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            linha = linhaDe(ref);
            coluna = colunaDe(ref);
            atual = Celula{};
            const QString tipo = x.attributes().value(QLatin1String("t")).toString();
            atual.numero = tipo.isEmpty() || tipo == QLatin1String("n");
            const int s = x.attributes().value(QLatin1String("s")).toInt();
            if (s >= 0 && s < int(formatos.size()))
                atual.formato = formatos[size_t(s)];
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            const QString t = x.readElementText(QXmlStreamReader::IncludeChildElements);
            if (atual.numero)
                atual.valor = t.toDouble();
            atual.texto = t;
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            if (int(f.size()) <= linha)
                f.resize(size_t(linha) + 1);
            f[size_t(linha)][coluna] = atual;
        }
    }
    return f;
}

// Whether a text cell holds what reads as an amount ("2 776 000,00 EUR", "-49,20"): the fault a
// spreadsheet sum misses.
inline bool pareceValor(const QString& t)
{
    static const QRegularExpression valor(QStringLiteral("^\\s*-?[0-9]{1,3}([\u00a0 ]?[0-9]{3})*,[0-9]{2,3}(\\s|$)"));
    return valor.match(t).hasMatch();
}

// The total row: the last row with a text cell that starts with the label. -1 without one.
inline int linhaTotal(const Folha& f, const QString& rotulo)
{
    for (int l = int(f.size()) - 1; l >= 0; --l)
        for (const auto& [c, celula] : f[size_t(l)])
            if (!celula.numero && celula.texto.trimmed().startsWith(rotulo))
                return l;
    return -1;
}

// The check of an amount column: the cell of the total row at that column is a number; every
// cell above it in that column, in the rows between the first row that holds a number there and
// the total row, that is not on a row of totals (a text cell starting with "Total"), is a number;
// their sum equals the total. Answers an empty text when it holds, else what failed.
inline QString confereColuna(const Folha& f, int total, int coluna, const QString& prefixoTotais = QStringLiteral("Total"))
{
    if (total < 0)
        return QStringLiteral("no total row");
    const auto it = f[size_t(total)].find(coluna);
    if (it == f[size_t(total)].end() || !it->second.numero)
        return QStringLiteral("the total at column %1 is no number").arg(coluna);
    double soma = 0;
    int numeros = 0;
    for (int l = 0; l < total; ++l) {
        const auto& linha = f[size_t(l)];
        bool deTotais = false;
        for (const auto& [c, celula] : linha)
            if (!celula.numero && celula.texto.trimmed().startsWith(prefixoTotais, Qt::CaseInsensitive))
                deTotais = true;
        const auto celula = linha.find(coluna);
        if (deTotais || celula == linha.end())
            continue;
        if (!celula->second.numero) {
            if (pareceValor(celula->second.texto))
                return QStringLiteral("row %1: the amount \"%2\" is a text cell").arg(l + 1).arg(celula->second.texto);
            continue;
        }
        soma += celula->second.valor;
        ++numeros;
    }
    if (numeros == 0)
        return QStringLiteral("no number above the total");
    if (std::fabs(soma - it->second.valor) > 0.005)
        return QStringLiteral("the numbers add up to %1, the total is %2").arg(soma, 0, 'f', 2).arg(it->second.valor, 0, 'f', 2);
    return {};
}

// The columns of the total row that hold numbers.
inline std::vector<int> colunasNumericas(const Folha& f, int total)
{
    std::vector<int> r;
    if (total >= 0)
        for (const auto& [c, celula] : f[size_t(total)])
            if (celula.numero)
                r.push_back(c);
    return r;
}

// A listing exported to a spreadsheet at ficheiro and read back: the last `quantas` number
// columns of its total row (the last row starting with rotuloTotal; all of them with -1) each
// hold numbers above it that add up to the total (confereColuna). An empty text when it holds
// (or when the sheet cannot be read back: no unzip), else what failed.
inline QString confereListagem(const Relatorios::Documento& doc, const QString& ficheiro, const QString& rotuloTotal,
                               int quantas = -1)
{
    QString erro;
    if (!Relatorios::Exportacao::folha(doc, ficheiro, &erro))
        return QStringLiteral("export: ") + erro;
    if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
        return {};
    const Folha f = le(ficheiro);
    const int total = linhaTotal(f, rotuloTotal);
    std::vector<int> colunas = colunasNumericas(f, total);
    if (colunas.empty())
        return QStringLiteral("no number on the row of \"%1\"").arg(rotuloTotal);
    if (quantas >= 0 && int(colunas.size()) > quantas)
        colunas.erase(colunas.begin(), colunas.end() - quantas);
    for (const int c : colunas) {
        const QString falha = confereColuna(f, total, c);
        if (!falha.isEmpty())
            return falha;
    }
    return {};
}

} // namespace folhateste
