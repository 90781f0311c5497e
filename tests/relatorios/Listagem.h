// Shared fixture of the report tests: a grouped listing of 120 rows in three groups over a
// SQLite database, laid out so that the page breaks fall on known rows.
//
// Page: A4, margins 720, page header 1000, page footer 398: 14000 twips for the body.
// Group header 500, detail 250, group footer 500, report footer 500.
//   page 1: Alfa header, A001-A040, Alfa footer, Beta header, B001-B010
//   page 2: B011-B040, Beta footer, Gama header, G001-G022
//   page 3: G023-G040, Gama footer, report footer
// Values: Alfa n, Beta 10n, Gama 100n (n = 1..40): sums 820, 8200, 82000, total 91020.
#pragma once

#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "platform/relatorios/Relatorio.h"
#include "support/BaseDados.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

namespace listagem {

using namespace Relatorios;

using Relatorios::campo;
using Relatorios::texto;

inline Relatorio relatorio()
{
    Relatorio r;
    r.nome = QStringLiteral("Listagem de vendas");
    r.margemTopo = r.margemFundo = 720;
    r.cabecalhoPagina.altura = 1000;
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LTitulo"), 0, 0, 6000, 400, QStringLiteral("Listagem de vendas")));
    r.cabecalhoPagina.adiciona(campo(QStringLiteral("FEmpresa"), 0, 450, 6000, 300, QString()));
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LValor"), 6000, 700, 2000, 250, QStringLiteral("Valor")));
    Controlo linha;
    linha.nome = QStringLiteral("Linha1");
    linha.tipo = TipoControlo::Linha;
    linha.rect = QRectF(0, 980, 10000, 0);
    r.cabecalhoPagina.adiciona(linha);

    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("CLIENTE"));
    g.cabecalho.altura = 500;
    g.cabecalho.adiciona(campo(QStringLiteral("FCliente"), 0, 100, 4000, 300, QStringLiteral("CLIENTE")));
    g.rodape.altura = 500;
    g.rodape.adiciona(texto(QStringLiteral("LTotal"), 0, 100, 1200, 300, QStringLiteral("Total")));
    g.rodape.adiciona(campo(QStringLiteral("FClienteT"), 1300, 100, 3000, 300, QStringLiteral("CLIENTE")));
    Controlo soma = campo(QStringLiteral("SomaGrupo"), 6000, 100, 2000, 300, QStringLiteral("VALOR"),
                          QStringLiteral("#,##0.00"));
    soma.resumo = Resumo::Soma;
    soma.ambito = AmbitoResumo::Grupo;
    g.rodape.adiciona(soma);

    r.detalhe.altura = 250;
    r.detalhe.adiciona(campo(QStringLiteral("FDoc"), 300, 0, 1500, 250, QStringLiteral("DOC")));
    r.detalhe.adiciona(campo(QStringLiteral("FData"), 2000, 0, 1500, 250, QStringLiteral("DATA"),
                             QStringLiteral("dd-mm-yyyy")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 6000, 0, 2000, 250, QStringLiteral("VALOR"),
                             QStringLiteral("#,##0.00")));

    r.rodapePagina.altura = 398;
    Controlo pag;
    pag.nome = QStringLiteral("FPagina");
    pag.tipo = TipoControlo::PaginaDe;
    pag.rect = QRectF(6000, 50, 4000, 300);
    r.rodapePagina.adiciona(pag);
    Controlo somaPagina = campo(QStringLiteral("SomaPagina"), 0, 50, 3000, 300, QStringLiteral("VALOR"),
                                QStringLiteral("#,##0.00"));
    somaPagina.resumo = Resumo::Soma;
    somaPagina.ambito = AmbitoResumo::Pagina;
    r.rodapePagina.adiciona(somaPagina);

    r.rodapeRelatorio.altura = 500;
    r.rodapeRelatorio.adiciona(texto(QStringLiteral("LGeral"), 0, 100, 2500, 300, QStringLiteral("Total geral")));
    Controlo total = campo(QStringLiteral("SomaTotal"), 6000, 100, 2000, 300, QStringLiteral("VALOR"),
                           QStringLiteral("#,##0.00"));
    total.resumo = Resumo::Soma;
    total.ambito = AmbitoResumo::Relatorio;
    r.rodapeRelatorio.adiciona(total);
    r.sql = QStringLiteral("SELECT CLIENTE, DOC, DATA, VALOR FROM vendas WHERE ANO = :ano ORDER BY CLIENTE, DOC");
    return r;
}

// A long listing for runs over many rows: one detail line per row (columns N and V), a group
// on G with its sum, "Página N de M", a report total.
inline Relatorio longa()
{
    Relatorio r = novoRelatorio(QStringLiteral("Listagem longa"));
    r.cabecalhoPagina.altura = 300;
    r.cabecalhoPagina.adiciona(texto(QStringLiteral("LTitulo"), 0, 0, 4000, 300, r.nome));
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("G"));
    g.rodape.altura = 250;
    g.rodape.adiciona(soma(QStringLiteral("SomaGrupo"), 4000, 0, 2000, 250, QStringLiteral("V"), AmbitoResumo::Grupo));
    r.detalhe.altura = 250;
    r.detalhe.adiciona(campo(QStringLiteral("FN"), 0, 0, 2000, 250, QStringLiteral("N")));
    r.detalhe.adiciona(campo(QStringLiteral("FV"), 4000, 0, 2000, 250, QStringLiteral("V"), QStringLiteral("#,##0.00")));
    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), 6000, 0, 3000, 300));
    r.rodapeRelatorio.altura = 300;
    r.rodapeRelatorio.adiciona(soma(QStringLiteral("SomaTotal"), 4000, 0, 2000, 300, QStringLiteral("V"), AmbitoResumo::Relatorio));
    return r;
}

// Spool files of pages left in a folder.
inline int spools(const QString& pasta)
{
    return QDir(pasta).entryList({QStringLiteral("ovintra-paginas-*")}, QDir::Files).size();
}

// The sales table with the three groups, and a row of another year that the filter leaves out.
// A statement that fails fails the current test (or the whole run, from initTestCase).
inline QSqlDatabase baseDados(const QString& pasta, const QString& conexao)
{
    QSqlDatabase bd = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
    bd.setDatabaseName(pasta + QStringLiteral("/vendas.db"));
    if (!bd.open()) {
        QTest::qFail(qPrintable(QStringLiteral("SQLite: ") + bd.lastError().text()), __FILE__, __LINE__);
        return bd;
    }
    if (!testsupport::executa(bd, QStringLiteral("CREATE TABLE vendas (CLIENTE TEXT, DOC TEXT, DATA DATE, VALOR DOUBLE, "
                                                 "ANO INTEGER)")))
        return bd;
    bd.transaction();
    const QString insercao = QStringLiteral("INSERT INTO vendas VALUES (?, ?, ?, ?, ?)");
    const struct {
        const char* nome;
        char letra;
        double mult;
    } grupos[] = {{"Alfa", 'A', 1}, {"Beta", 'B', 10}, {"Gama", 'G', 100}};
    bool ok = true;
    for (const auto& g : grupos)
        for (int n = 1; ok && n <= 40; ++n)
            ok = testsupport::executa(bd, insercao,
                                      {QString::fromLatin1(g.nome),
                                       QStringLiteral("%1%2").arg(QLatin1Char(g.letra)).arg(n, 3, 10, QLatin1Char('0')),
                                       QDate(2026, 3, 1).addDays(n), n * g.mult, 2026});
    if (ok)
        testsupport::executa(bd, insercao, {QStringLiteral("Alfa"), QStringLiteral("X999"), QDate(2025, 1, 1), 5000.0, 2025});
    bd.commit();
    return bd;
}

// The text of one page of a PDF, read back with pdftotext.
inline QString textoPaginaPdf(const QString& ficheiro, int pagina)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int paginasPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {ficheiro});
    p.waitForFinished(30000);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

} // namespace listagem
