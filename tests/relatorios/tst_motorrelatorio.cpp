// The report engine: a grouped listing over a layout's own SELECT laid out on the right
// pages with group, page and report sums; the moments a report definition relies on; the
// layout loader's refusals; a document layout with script-object fields.
#include "data/ConsultaLayout.h"
#include "Listagem.h"

#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Formato.h"
#include "platform/relatorios/LayoutXml.h"
#include "support/ScriptFalso.h"
#include "support/TextosApartados.h"
#include "support/Suites.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace tst_motorrelatorio {

using namespace Relatorios;

namespace {

// A report of one field of the largest amount, -999 999 999 999,99 ("#,##0.00"), in 8 pt, of that
// width and of two lines' height, wrapping its text or not, right-aligned; run.
std::shared_ptr<Documento> umNumeroNumCampo(double largura, bool quebra, QString* erro)
{
    Relatorio r;
    Controlo c;
    c.nome = QStringLiteral("FValor");
    c.tipo = TipoControlo::Campo;
    c.campo = QStringLiteral("VALOR");
    c.formato = QStringLiteral("#,##0.00");
    c.rect = QRectF(0, 0, largura, 520);
    c.tamanho = 8;
    c.quebraLinhas = quebra;
    c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    r.detalhe.altura = 520;
    r.detalhe.adiciona(c);
    MotorRelatorio motor(r);
    FonteLinhas fonte({QVariantMap{{QStringLiteral("VALOR"), -999999999999.99}}});
    auto doc = motor.executa(fonte);
    if (!doc)
        *erro = motor.erro();
    return doc;
}

} // namespace

class TstMotorRelatorio : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QSqlDatabase m_bd;

    std::shared_ptr<Documento> corre(Relatorio r, FonteSql& fonte, QString* erro = nullptr)
    {
        MotorRelatorio motor(std::move(r));
        auto doc = motor.executa(fonte);
        if (erro)
            *erro = motor.erro();
        return doc;
    }

    std::shared_ptr<Documento> listagemPadrao()
    {
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        fonte.aoFormatar = [](Execucao& ex, Seccao& s) {
            if (s.tipo == TipoSeccao::CabecalhoPagina)
                s.controlo(QStringLiteral("FEmpresa"))->defineValor(QStringLiteral("De Empresa Teste Lda"));
            (void)ex;
        };
        return corre(listagem::relatorio(), fonte);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bd = listagem::baseDados(m_dir.path(), QStringLiteral("vendas"));
        QVERIFY(m_bd.isOpen());
    }

    // The formats of the old notation with Portuguese separators, the thousands grouped as the
    // money module groups every number (a no-break space, from five digits on).
    void formatos_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("milhares") << QVariant(1234567.891) << "#,##0.00" << "1\u00a0234\u00a0567,89";
        QTest::newRow("negativo") << QVariant(-1234.5) << "#,##0.00" << "-1234,50";
        QTest::newRow("cinco algarismos") << QVariant(12345.5) << "#,##0.00" << "12\u00a0345,50";
        QTest::newRow("o maior") << QVariant(-999999999999.99) << "#,##0.00;-#,##0.00;" << "-999\u00a0999\u00a0999\u00a0999,99";
        QTest::newRow("o maior em texto") << QVariant(QStringLiteral("-999999999999.9900000")) << "#,##0.00" << "-999\u00a0999\u00a0999\u00a0999,99";
        QTest::newRow("meio para cima") << QVariant(2.675) << "#,##0.00" << "2,68";
        QTest::newRow("zero") << QVariant(0.0) << "#,##0.00" << "0,00";
        // A sum that nets to nothing but for the noise of adding binary decimals.
        QTest::newRow("zero negativo") << QVariant(-1e-14) << "#,##0.00" << "0,00";
        QTest::newRow("negativo arredondado a zero") << QVariant(-0.004) << "0.00" << "0,00";
        QTest::newRow("negativo de meio centimo") << QVariant(-0.005) << "#,##0.00" << "-0,01";
        QTest::newRow("espacos") << QVariant(1234567.5) << "### ### ##0.00" << "1\u00a0234\u00a0567,50";
        QTest::newRow("espacos pequeno") << QVariant(12.5) << "### ### ##0.00" << "12,50";
        QTest::newRow("tres casas") << QVariant(1234.5) << "# ##0.000" << "1234,500";
        QTest::newRow("sem casas") << QVariant(1234.4) << "#,###" << "1234";
        QTest::newRow("sem casas zero") << QVariant(0) << "#,###" << "";
        QTest::newRow("data") << QVariant(QDate(2026, 3, 5)) << "dd-mm-yyyy" << "05-03-2026";
        QTest::newRow("data mes") << QVariant(QDate(2026, 12, 25)) << "dd-mmm-yyyy" << "25-dez-2026";
        QTest::newRow("data texto iso") << QVariant(QStringLiteral("2026-02-01")) << "dd-mm-yyyy" << "01-02-2026";
        QTest::newRow("texto curto") << QVariant(QStringLiteral("FT")) << "!@@@" << "FT ";
        QTest::newRow("texto longo") << QVariant(QStringLiteral("FACT")) << "!@@@" << "FACT";
        QTest::newRow("sem formato") << QVariant(23.0) << "" << "23";
        QTest::newRow("sem formato decimal") << QVariant(0.5) << "" << "0,5";
        QTest::newRow("nulo") << QVariant() << "#,##0.00" << "";
    }
    void formatos()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, padrao);
        QFETCH(QString, esperado);
        QCOMPARE(formata(valor, padrao), esperado);
    }

    // Three groups, sums per group, per page and in total, the company in every page header and
    // "Página N de 3": each value on its page, read back from the PDF.
    void listagemAgrupadaEmPdf()
    {
        auto doc = listagemPadrao();
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("listagem.pdf"));
        QString erro;
        QVERIFY2(Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        QCOMPARE(listagem::paginasPdf(pdf), 3);

        const QString p1 = listagem::textoPaginaPdf(pdf, 1);
        const QString p2 = listagem::textoPaginaPdf(pdf, 2);
        const QString p3 = listagem::textoPaginaPdf(pdf, 3);
        for (const QString* p : {&p1, &p2, &p3})
            QVERIFY2(p->contains(QStringLiteral("De Empresa Teste Lda")), qPrintable(*p));
        QVERIFY(p1.contains(QStringLiteral("Página 1 de 3")));
        QVERIFY(p2.contains(QStringLiteral("Página 2 de 3")));
        QVERIFY(p3.contains(QStringLiteral("Página 3 de 3")));

        // Page 1: all of Alfa with its total, Beta up to its tenth row.
        QVERIFY(p1.contains(QStringLiteral("A001")) && p1.contains(QStringLiteral("A040")));
        QVERIFY(p1.contains(QRegularExpression(QStringLiteral("Total\\s+Alfa\\s+820,00"))));
        QVERIFY(p1.contains(QStringLiteral("B010")));
        QVERIFY(!p1.contains(QStringLiteral("B011")));
        QVERIFY(!p1.contains(QStringLiteral("X999")));   // another year: filtered by the bound :ano
        // Page sum of page 1: 820 + 10 * (1..10) = 1370.
        QVERIFY2(p1.contains(QStringLiteral("1370,00")), qPrintable(p1));

        QVERIFY(p2.contains(QStringLiteral("B011")) && p2.contains(QStringLiteral("G022")));
        QVERIFY(p2.contains(QRegularExpression(QStringLiteral("Total\\s+Beta\\s+8200,00"))));
        QVERIFY(!p2.contains(QStringLiteral("G023")));
        QVERIFY(!p2.contains(QStringLiteral("Alfa")));

        QVERIFY(p3.contains(QStringLiteral("G023")) && p3.contains(QStringLiteral("G040")));
        // The PDF's text gives the grouping's no-break space back as the blank it is drawn with.
        QVERIFY(p3.contains(QRegularExpression(QStringLiteral("Total\\s+Gama\\s+82 000,00"))));
        QVERIFY(p3.contains(QRegularExpression(QStringLiteral("Total geral\\s+91 020,00"))));
        QVERIFY(p3.contains(QStringLiteral("02-04-2026")));   // G032's date, formatted
    }

    // The next row is fetched before the footer of the group it ends: in the footer's format
    // moment the current row is already the next group's, the footer shows the ended group and
    // its sum.
    void rodapeDepoisDaLinhaSeguinte()
    {
        struct Visto {
            QString actual, anterior;
            double soma;
        };
        std::vector<Visto> vistos;
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        int linhasBuscadas = 0;
        fonte.aoBuscar = [&](Execucao&, Linha&) { ++linhasBuscadas; };
        fonte.aoFormatar = [&](Execucao& ex, Seccao& s) {
            if (s.nome == QLatin1String("GroupFooter1"))
                vistos.push_back({ex.linha().valor(QStringLiteral("CLIENTE")).toString(),
                                  ex.linhaAnterior().valor(QStringLiteral("CLIENTE")).toString(),
                                  ex.resumo(QStringLiteral("SomaGrupo")).toDouble()});
            if (s.nome == QLatin1String("GroupFooter1"))
                QCOMPARE(linhasBuscadas, vistos.size() < 3 ? int(vistos.size()) * 40 + 1 : 120);
        };
        QVERIFY(corre(listagem::relatorio(), fonte));
        QCOMPARE(vistos.size(), size_t(3));
        QCOMPARE(vistos[0].actual, QStringLiteral("Beta"));
        QCOMPARE(vistos[0].anterior, QStringLiteral("Alfa"));
        QCOMPARE(vistos[0].soma, 820.0);
        QCOMPARE(vistos[1].actual, QStringLiteral("Gama"));
        QCOMPARE(vistos[1].soma, 8200.0);
        QCOMPARE(vistos[2].anterior, QStringLiteral("Gama"));
        QCOMPARE(vistos[2].soma, 82000.0);
    }

    // What report definitions do at run time: hide the detail ("Só totais": the sums still
    // count every row), change the break field, move and rebind controls, hide a control.
    void alteracoesEmExecucao()
    {
        Relatorio r = listagem::relatorio();
        // A calculated field: the document's first letter doubles as a second grouping key.
        FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("ano"), 2026}});
        fonte.aoBuscar = [](Execucao&, Linha& l) {
            l.define(QStringLiteral("METADE"),
                     l.valor(QStringLiteral("DOC")).toString().mid(1).toInt() <= 20 ? QStringLiteral("1a") : QStringLiteral("2a"));
        };
        struct Def : Definicao {
            FonteSql& f;
            explicit Def(FonteSql& fs) : f(fs) {}
            void inicia(Execucao& ex) override
            {
                f.inicia(ex);
                Relatorio& rel = ex.relatorio();
                rel.detalhe.visivel = false;
                rel.grupos[0].campoQuebra = QStringLiteral("METADE");   // groups by a calculated field
                Controlo* c = rel.controlo(QStringLiteral("FClienteT"));
                c->campo = QStringLiteral("METADE");                    // rebound
                c->rect.moveLeft(2000);
                rel.controlo(QStringLiteral("LTotal"))->texto = QStringLiteral("Metade");
                rel.cabecalhoPagina.controlo(QStringLiteral("LValor"))->visivel = false;
            }
            Busca buscaLinha(Execucao& ex, Linha& l) override { return f.buscaLinha(ex, l); }
        } def(fonte);
        fonte.aoFormatar = {};
        MotorRelatorio motor(r);
        auto doc = motor.executa(def);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QCOMPARE(doc->paginas(), 1);
        const QStringList linhas = Exportacao::linhasTexto(*doc, 0);
        const QString t = linhas.join(QLatin1Char('\n'));
        QVERIFY(!t.contains(QStringLiteral("A001")));
        QVERIFY(!t.contains(QStringLiteral("Valor")));
        // The rows are ordered by client, so "1a"/"2a" alternate six times.
        QCOMPARE(t.count(QStringLiteral("Metade")), 6);
        // Alfa 1..20 = 210, then Alfa 21..40 = 610.
        QVERIFY2(t.contains(QRegularExpression(QStringLiteral("Metade\\s+1a\\s+210,00"))), qPrintable(t));
        QVERIFY(t.contains(QRegularExpression(QStringLiteral("Metade\\s+2a\\s+610,00"))));
        QVERIFY(t.contains(QRegularExpression(QStringLiteral("Total geral\\s+91\u00a0020,00"))));
    }

    // Fields read by their column's place: rows whose columns come in another order, a name
    // that is not a column, and a field rebound halfway each show the value of their name.
    void camposPorPosicao()
    {
        Relatorio r;
        r.detalhe.altura = 300;
        r.detalhe.adiciona(listagem::campo(QStringLiteral("FCod"), 0, 0, 1500, 300, QStringLiteral("COD")));
        r.detalhe.adiciona(listagem::campo(QStringLiteral("FValor"), 3000, 0, 1500, 300, QStringLiteral("VALOR"),
                                           QStringLiteral("0.00")));
        r.rodapeRelatorio.altura = 300;
        Controlo soma = listagem::campo(QStringLiteral("Soma"), 3000, 0, 1500, 300, QStringLiteral("valor"),
                                        QStringLiteral("0.00"));
        soma.resumo = Resumo::Soma;
        r.rodapeRelatorio.adiciona(soma);
        struct Def : Definicao {
            const QStringList a{QStringLiteral("COD"), QStringLiteral("VALOR")};
            const QStringList b{QStringLiteral("VALOR"), QStringLiteral("COD")};
            int n = 0;
            Busca buscaLinha(Execucao&, Linha& l) override
            {
                if (++n > 5)
                    return Busca::Fim;
                const QString cod = QStringLiteral("a%1").arg(n);
                if (n % 2)
                    l.preenche(a, {cod, n});
                else
                    l.preenche(b, {n, cod});
                l.define(QStringLiteral("Extra"), QStringLiteral("x%1").arg(n));
                return Busca::Linha;
            }
            void formata(Execucao& ex, Seccao& s) override
            {
                if (s.tipo == TipoSeccao::Detalhe && ex.linha().valor(QStringLiteral("VALOR")).toInt() == 4)
                    s.controlo(QStringLiteral("FCod"))->campo = QStringLiteral("EXTRA");
            }
        } def;
        MotorRelatorio motor(r);
        auto doc = motor.executa(def);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QStringList vistas;
        for (const QString& l : Exportacao::linhasTexto(*doc, 0))
            vistas << l.simplified();
        QCOMPARE(vistas, (QStringList{"a1 1,00", "a2 2,00", "a3 3,00", "x4 4,00", "x5 5,00", "15,00"}));
    }

    // Nested groups: an outer break ends the inner group too, even when the inner key stays.
    void gruposEncaixados()
    {
        std::vector<QVariantMap> linhas;
        const struct {
            const char* a;
            int b;
            double v;
        } dados[] = {{"X", 1, 10}, {"X", 1, 20}, {"X", 2, 5}, {"Y", 2, 7}};
        for (const auto& d : dados)
            linhas.push_back({{QStringLiteral("A"), QString::fromLatin1(d.a)}, {QStringLiteral("B"), d.b}, {QStringLiteral("V"), d.v}});
        Relatorio r;
        r.detalhe.altura = 0;
        for (const char* nome : {"A", "B"}) {
            Grupo& g = r.adicionaGrupo(QStringLiteral("Group") + QLatin1String(nome), QString::fromLatin1(nome));
            g.rodape.altura = 300;
            g.rodape.adiciona(listagem::campo(QStringLiteral("Chave") + QLatin1String(nome), 0, 0, 1500, 300,
                                              QString::fromLatin1(nome)));
            Controlo soma = listagem::campo(QStringLiteral("Soma") + QLatin1String(nome), 3000, 0, 1500, 300,
                                            QStringLiteral("V"), QStringLiteral("0.00"));
            soma.resumo = Resumo::Soma;
            soma.ambito = AmbitoResumo::Grupo;
            g.rodape.adiciona(soma);
        }
        FonteLinhas fonte(linhas);
        MotorRelatorio motor(r);
        auto doc = motor.executa(fonte);
        QVERIFY(doc);
        QStringList vistas;
        for (const QString& l : Exportacao::linhasTexto(*doc, 0))
            vistas << l.simplified();
        QCOMPARE(vistas, (QStringList{"1 30,00", "2 5,00", "X 35,00", "2 7,00", "Y 7,00"}));
    }

    // Sections that start a new page, and a definition that skips rows.
    void novaPaginaESaltos()
    {
        std::vector<QVariantMap> linhas;
        for (int i = 1; i <= 6; ++i)
            linhas.push_back({{QStringLiteral("G"), i <= 3 ? 1 : 2}, {QStringLiteral("N"), i}});
        Relatorio r;
        Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), QStringLiteral("G"));
        g.cabecalho.altura = 300;
        g.cabecalho.novaPagina = NovaPagina::Antes;
        g.cabecalho.adiciona(listagem::campo(QStringLiteral("FG"), 0, 0, 2000, 300, QStringLiteral("G")));
        r.detalhe.altura = 300;
        r.detalhe.adiciona(listagem::campo(QStringLiteral("FN"), 0, 0, 2000, 300, QStringLiteral("N")));
        Controlo conta = listagem::campo(QStringLiteral("Conta"), 3000, 0, 2000, 300, QStringLiteral("N"));
        conta.resumo = Resumo::Contagem;
        r.rodapeRelatorio.altura = 300;
        r.rodapeRelatorio.adiciona(conta);

        struct Def : FonteLinhas {
            using FonteLinhas::FonteLinhas;
            Busca buscaLinha(Execucao& ex, Linha& l) override
            {
                const Busca b = FonteLinhas::buscaLinha(ex, l);
                if (b == Busca::Linha && l.valor(QStringLiteral("N")).toInt() == 2)
                    return Busca::Saltar;
                return b;
            }
        } def(linhas);
        MotorRelatorio motor(r);
        auto doc = motor.executa(def);
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 2);
        auto aparadas = [&](int p) {
            QStringList r;
            for (const QString& l : Exportacao::linhasTexto(*doc, p))
                r << l.trimmed();
            return r;
        };
        QCOMPARE(aparadas(0), (QStringList{"1", "1", "3"}));
        // The second group starts a page; the count covers the five rows not skipped.
        QCOMPARE(aparadas(1), (QStringList{"2", "4", "5", "6", "5"}));
    }

    // A layout with its own SELECT: parameters are bound values, never statement text; a
    // statement that writes, a DTD and any unknown element (such as a script) are refused.
    void layoutComSelect()
    {
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio nome="Clientes">
  <dados>
    <sql>SELECT REPLACE(DOC, '-', '') AS DOC, VALOR FROM vendas -- a note: not a :parameter
      WHERE CLIENTE = :cliente AND DOC &lt;&gt; 'x:y' ORDER BY DOC</sql>
    <parametro nome="cliente" tipo="texto"/>
  </dados>
  <seccao tipo="Detalhe" altura="250">
    <campo nome="FDoc" campo="DOC" x="0" y="0" largura="1500" altura="250"/>
    <campo nome="FValor" campo="VALOR" formato="#,##0.00" x="2000" y="0" largura="1500" altura="250" alinhamento="direita"/>
  </seccao>
  <seccao tipo="RodapeRelatorio" altura="250">
    <campo nome="FTot" campo="VALOR" resumo="soma" formato="#,##0.00" x="2000" y="0" largura="1500" altura="250" alinhamento="direita"/>
  </seccao>
</relatorio>)";
        QString erro;
        auto r = LayoutXml::leTexto(xml, &erro);
        QVERIFY2(r, qPrintable(erro));
        QCOMPARE(r->parametros.size(), size_t(1));
        {
            FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("cliente"), QStringLiteral("Beta")}});
            auto doc = corre(*r, fonte, &erro);
            QVERIFY2(doc, qPrintable(erro));
            const QString t = Exportacao::linhasTexto(*doc, 0).join(QLatin1Char('\n'));
            QVERIFY(t.contains(QStringLiteral("B040")));
            QVERIFY(t.contains(QStringLiteral("8200,00")));
        }
        {
            // A typed filter that would change the statement is only a value: nothing matches.
            FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), {}, {{QStringLiteral("cliente"), QStringLiteral("x' OR '1'='1")}});
            auto doc = corre(*r, fonte, &erro);
            QVERIFY(doc);
            QCOMPARE(doc->paginas(), 1);
            QVERIFY(!Exportacao::linhasTexto(*doc, 0).join(QString()).contains(QStringLiteral("A001")));
        }
        {
            // A statement handed in by a caller is checked as well.
            FonteSql fonte(std::make_unique<ModBD::ConsultaLayout>(m_bd), QStringLiteral("DELETE FROM vendas"));
            QVERIFY(!corre(*r, fonte, &erro));
            QVERIFY(erro.contains(QStringLiteral("recusada")));
            QCOMPARE(testsupport::conta(m_bd, QStringLiteral("SELECT COUNT(*) FROM vendas")), 121);
        }
    }

    void layoutRecusado_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("escrita") << QByteArray("<relatorio><dados><sql>UPDATE vendas SET VALOR = 0</sql></dados></relatorio>")
                                 << "instrução recusada";
        QTest::newRow("duas instrucoes")
            << QByteArray("<relatorio><dados><sql>SELECT 1; DROP TABLE vendas</sql></dados></relatorio>")
            << "instrução recusada";
        QTest::newRow("select into")
            << QByteArray("<relatorio><dados><sql>SELECT * INTO copia FROM vendas</sql></dados></relatorio>")
            << "instrução recusada";
        QTest::newRow("replace into")
            << QByteArray("<relatorio><dados><sql>REPLACE INTO vendas VALUES (1)</sql></dados></relatorio>")
            << "instrução recusada";
        QTest::newRow("for update")
            << QByteArray("<relatorio><dados><sql>SELECT * FROM vendas FOR UPDATE</sql></dados></relatorio>")
            << "instrução recusada";
        QTest::newRow("script") << QByteArray("<relatorio><script>Sub Detail_Format()</script></relatorio>")
                                << "elemento desconhecido: script";
        QTest::newRow("ligacao") << QByteArray("<relatorio><dados><ligacao>Provider=x</ligacao></dados></relatorio>")
                                 << "elemento desconhecido: ligacao";
        QTest::newRow("dtd") << QByteArray("<!DOCTYPE r [<!ENTITY x \"y\">]><relatorio/>") << "declarações";
        QTest::newRow("vbcode") << QByteArray("<relatorio><seccao tipo=\"Detalhe\"><campo script=\"Shell\"/></seccao></relatorio>")
                                << "VBCode";
        // Statements that hide a write or a file from a reading that knows one database's rules only.
        auto sql = [](const char* instrucao) {
            return QByteArray("<relatorio><dados><sql><![CDATA[") + instrucao + "]]></sql></dados></relatorio>";
        };
        QTest::newRow("nome entre parenteses rectos")
            << sql("WITH [a'] AS (SELECT 1 AS n) DELETE FROM vrelmov WHERE 1 = (SELECT n FROM [a'])") << "DELETE";
        QTest::newRow("comentario executavel") << sql("SELECT 1 /*!; DELETE FROM vrelmov */") << "executável";
        QTest::newRow("comentario executavel mariadb") << sql("SELECT 1 /*M! INTO OUTFILE '/tmp/x' */") << "executável";
        QTest::newRow("cardinal") << sql("SELECT 1 # '\n; DELETE FROM vrelmov; -- '") << "recusada";
        QTest::newRow("barra") << sql("SELECT 'a\\'' INTO OUTFILE '/tmp/x' -- '") << "INTO";
        QTest::newRow("traco sem espaco") << sql("SELECT 1 --'\n; DELETE FROM vrelmov -- '") << "recusada";
        QTest::newRow("texto por fechar") << sql("SELECT 'abc") << "por fechar";
        QTest::newRow("commit") << sql("SELECT 1 COMMIT DELETE FROM vrelmov") << "recusada";
        // Bounds: a field nested deeper than the evaluator may go, too many controls or groups,
        // a file too large.
        const QByteArray fundo = QByteArray(50000, '(') + "1" + QByteArray(50000, ')');
        QTest::newRow("expressao funda")
            << QByteArray("<relatorio><seccao tipo=\"Detalhe\"><campo nome=\"FTotal\" campo=\"=") + fundo
                   + "\"/></seccao></relatorio>"
            << "campo FTotal tem mais de 32";
        QTest::newRow("sinais fundos")
            << QByteArray("<relatorio><seccao tipo=\"Detalhe\"><campo campo=\"=") + QByteArray(40, '-')
                   + "1\"/></seccao></relatorio>"
            << "níveis";
        QTest::newRow("quebra funda") << QByteArray("<relatorio><grupo nome=\"G\" quebra=\"=") + QByteArray(40, '(') + "A"
                                               + QByteArray(40, ')') + "\"/></relatorio>"
                                      << "quebra do grupo G";
        QTest::newRow("controlos a mais")
            << QByteArray("<relatorio><seccao tipo=\"Detalhe\">") + QByteArray("<rotulo/>").repeated(5001)
                   + "</seccao></relatorio>"
            << "mais de 5000 controlos";
        QTest::newRow("grupos a mais") << QByteArray("<relatorio>") + QByteArray("<grupo/>").repeated(51) + "</relatorio>"
                                       << "mais de 50 grupos";
        QTest::newRow("ficheiro grande")
            << QByteArray("<relatorio>") + QByteArray(3 * 1024 * 1024, ' ') + "</relatorio>" << "bytes";
    }
    void layoutRecusado()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, motivo);
        QString erro;
        QVERIFY(!LayoutXml::leTexto(xml, &erro));
        QVERIFY2(erro.contains(motivo), qPrintable(erro));
    }

    // A binding nested past the bound is Null, without running the stack out; one at the bound
    // is evaluated. A report built by code beyond the bounds does not run, and says why.
    void expressaoFunda()
    {
        Linha l;
        l.define(QStringLiteral("A"), 2);
        const QString fundo = QLatin1Char('=') + QString(50000, QLatin1Char('(')) + QStringLiteral("A")
            + QString(50000, QLatin1Char(')'));
        QVERIFY(valorCampo(l, fundo).isNull());
        QVERIFY(valorCampo(l, QLatin1Char('=') + QString(50000, QLatin1Char('-')) + QStringLiteral("A")).isNull());
        const QString limite = QLatin1Char('=') + QString(kMaxProfundidadeExpressao, QLatin1Char('('))
            + QStringLiteral("A*3") + QString(kMaxProfundidadeExpressao, QLatin1Char(')'));
        QCOMPARE(valorCampo(l, limite).toDouble(), 6.0);
        QVERIFY(expressaoAceitavel(limite));

        Relatorio r;
        r.nome = QStringLiteral("Fundo");
        r.detalhe.adiciona(listagem::campo(QStringLiteral("FTotal"), 0, 0, 1000, 250, fundo));
        MotorRelatorio motor(r);
        FonteLinhas fonte({{{QStringLiteral("A"), 1}}});
        QVERIFY(!motor.executa(fonte));
        QVERIFY2(motor.erro().contains(QStringLiteral("Fundo")) && motor.erro().contains(QStringLiteral("FTotal")),
                 qPrintable(motor.erro()));
    }

    void caminhoLayout_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("simples") << "factura" << "/l/factura.rpx";
        QTest::newRow("com extensao") << "Factura.RPX" << "/l/Factura.RPX";
        QTest::newRow("pasta") << "../../etc/passwd" << "/l/passwd.rpx";
        QTest::newRow("pasta windows") << "C:\\x\\guia.rpx" << "/l/guia.rpx";
        QTest::newRow("vazio") << "  " << "";
        QTest::newRow("ponto ponto") << ".." << "";
    }
    void caminhoLayout()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(LayoutXml::caminhoLayout(QStringLiteral("/l"), nome), esperado);
    }

    // A shipped document layout with script-object fields ("VBCode"), fed with the document's
    // joined rows, to PDF: company, copy name, amount in words and the lines on their page.
    void documentoComScript()
    {
        const QString pasta = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts");
        QString erro;
        auto r = LayoutXml::le(LayoutXml::caminhoLayout(pasta, QStringLiteral("factura")), &erro);
        QVERIFY2(r, qPrintable(erro));

        std::vector<QVariantMap> linhas;
        for (int i = 1; i <= 3; ++i)
            linhas.push_back({{QStringLiteral("NRDOC_S"), QStringLiteral("2026/15")},
                              {QStringLiteral("DOC_NOME"), QStringLiteral("Factura")},
                              {QStringLiteral("DATA_DOC_S"), QDate(2026, 3, 9)},
                              {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Cliente Exemplo, S.A.")},
                              {QStringLiteral("NRCLI_S"), 42},
                              {QStringLiteral("CODART_LS"), QStringLiteral("ART%1").arg(i)},
                              {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Artigo número %1").arg(i)},
                              {QStringLiteral("QUANTIDADE_LS"), 2.0 * i},
                              {QStringLiteral("PRECO_LS"), 12.5},
                              {QStringLiteral("DESC1_LS"), i == 3 ? 10.0 : 0.0},
                              {QStringLiteral("DESC2_LS"), 0.0},
                              {QStringLiteral("IVA_LS"), 23.0},
                              {QStringLiteral("LIQU_TD"), 184.5},
                              {QStringLiteral("TOTIVA_TD"), 34.5},
                              {QStringLiteral("ILIQ_TD"), 150.0},
                              {QStringLiteral("MOEDAS_TER"), QStringLiteral("EUR")}});
        testsupport::ScriptFalso script;
        script.campo.insert(QStringLiteral("EMPRESANOME"), QStringLiteral("Empresa Teste Lda"));
        script.campo.insert(QStringLiteral("EMPRESACONTRIBUINTE"), QStringLiteral("500100200"));
        script.campo.insert(QStringLiteral("VIAS"), QStringLiteral("Original"));
        script.campo.insert(QStringLiteral("EXTENSO"), QStringLiteral("cento e oitenta e quatro euros e cinquenta cêntimos"));
        MotorRelatorio motor(*r);
        motor.defineScript(&script);
        FonteLinhas fonte(linhas);
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QCOMPARE(doc->paginas(), 1);
        const QString pdf = m_dir.filePath(QStringLiteral("factura.pdf"));
        QVERIFY(Exportacao::pdf(*doc, pdf, &erro));
        const QString t = listagem::textoPaginaPdf(pdf, 1);
        QVERIFY2(t.contains(QStringLiteral("Empresa Teste Lda")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("500100200")));
        QVERIFY(t.contains(QStringLiteral("Original")));
        QVERIFY(t.contains(QStringLiteral("cento e oitenta e quatro euros")));
        QVERIFY(t.contains(QStringLiteral("Cliente Exemplo, S.A.")));
        QVERIFY(t.contains(QStringLiteral("2026/15")));
        QVERIFY(t.contains(QStringLiteral("Artigo número 3")));
        QVERIFY(t.contains(QStringLiteral("184,50")));
        QVERIFY(t.contains(QStringLiteral("09-03-2026")));
        // The line total is the layout's expression: 6 x 12,50 less 10%.
        QVERIFY(t.contains(QStringLiteral("67,50")));
        QVERIFY(script.chamadas.contains(QStringLiteral("Campo:EMPRESANOME")));
    }

    // A picture by bare name from the pictures folder, and rich text that grows its section.
    void imagemETextoRico()
    {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(m_dir.filePath(QStringLiteral("logo.png"))));
        const QByteArray xml = R"(<relatorio>
  <seccao tipo="Detalhe" altura="300">
    <imagem nome="Logo" ficheiro="../../elsewhere/logo.png" x="0" y="0" largura="1440" altura="720"/>
    <textoRico nome="Nota" x="2000" y="0" largura="1500" altura="250" crescer="1"
      texto="&lt;b&gt;Negrito&lt;/b&gt; e texto normal que ocupa várias linhas nesta largura &lt;img src='/etc/x.png'&gt;"/>
  </seccao>
  <seccao tipo="RodapeRelatorio" altura="300">
    <rotulo nome="Fim" texto="Fim do relatório" x="0" y="0" largura="3000" altura="300"/>
  </seccao>
</relatorio>)";
        QString erro;
        auto r = LayoutXml::leTexto(xml, &erro);
        QVERIFY2(r, qPrintable(erro));
        MotorRelatorio motor(*r);
        motor.definePastaImagens(m_dir.path());
        FonteLinhas fonte({{{QStringLiteral("X"), 1}}});
        auto doc = motor.executa(fonte);
        QVERIFY(doc);
        const Pagina p = doc->pagina(0);
        const Comando* fim = nullptr;
        bool temImagem = false;
        for (const Comando& c : p.comandos) {
            temImagem = temImagem || c.tipo == Comando::Imagem;
            if (doc->textoFinal(c) == QStringLiteral("Fim do relatório"))
                fim = &c;
        }
        QVERIFY(temImagem);
        QVERIFY(fim);
        // The detail grew past the picture's 720 twips to fit the wrapped rich text.
        QVERIFY2(fim->rect.top() > 720 + 720, qPrintable(QString::number(fim->rect.top())));
        QImage pagina(qCeil(doc->largura() / 10), qCeil(doc->altura() / 10), QImage::Format_RGB32);
        pagina.fill(Qt::white);
        {
            QPainter pintor(&pagina);
            doc->desenhaNaResolucao(pintor, 0, 144);
        }
        QCOMPARE(pagina.pixelColor(72 + 50, 72 + 30), QColor(Qt::red));
        const QString pdf = m_dir.filePath(QStringLiteral("rico.pdf"));
        QVERIFY(Exportacao::pdf(*doc, pdf));
        QVERIFY(listagem::textoPaginaPdf(pdf, 1).simplified().contains(QStringLiteral("Negrito e texto normal")));
    }

    // Each control is evaluated once per row: script calls with effects (the cheque fields
    // move on at each "EXTENSOCHEQUE") happen once, and a running sum in the detail includes
    // its own row, also on the row that moves to a new page.
    void scriptUmaVezPorLinha()
    {
        Relatorio r;
        r.alturaPapel = 720 + 720 + 300 * 3;   // three rows per page
        r.detalhe.altura = 300;
        Controlo cheque = listagem::campo(QStringLiteral("FExtenso"), 0, 0, 3000, 300, QString());
        cheque.script = ChamadaScript::CampoC;
        cheque.chave = QStringLiteral("EXTENSOCHEQUE");
        r.detalhe.adiciona(cheque);
        Controlo acumulado = listagem::campo(QStringLiteral("FAcum"), 4000, 0, 1500, 300, QStringLiteral("N"));
        acumulado.resumo = Resumo::Soma;
        r.detalhe.adiciona(acumulado);
        std::vector<QVariantMap> linhas;
        for (int i = 1; i <= 4; ++i)
            linhas.push_back({{QStringLiteral("N"), i}});
        testsupport::ScriptFalso script;
        script.campoC.insert(QStringLiteral("EXTENSOCHEQUE"), QStringLiteral("extenso"));
        MotorRelatorio motor(r);
        motor.defineScript(&script);
        FonteLinhas fonte(linhas);
        auto doc = motor.executa(fonte);
        QVERIFY(doc);
        QCOMPARE(doc->paginas(), 2);
        QCOMPARE(script.chamadas.count(QStringLiteral("CampoC:EXTENSOCHEQUE")), 4);
        QCOMPARE(Exportacao::linhasTexto(*doc, 1).join(QString()).simplified(), QStringLiteral("extenso 10"));
        QCOMPARE(Exportacao::linhasTexto(*doc, 0).last().simplified(), QStringLiteral("extenso 6"));
    }

    // The third party's block of every shipped document layout (those that print the party's
    // address; the cheque and the letters have none): the name whole (a long one on two lines),
    // the three address lines (street, postal code, town), and the company's fax with its caption
    // only when the company has one.
    void layoutsDistribuidosTerceiro_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<QString>("fax");
        const QDir pasta(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"));
        QStringList ficheiros;
        for (const QString& f : pasta.entryList({QStringLiteral("*.rpx")})) {
            QFile ficheiro(pasta.filePath(f));
            if (ficheiro.open(QIODevice::ReadOnly) && ficheiro.readAll().contains("MORADA_CLIENTE_S"))
                ficheiros << f;
        }
        QVERIFY(ficheiros.size() >= 8);
        for (const QString& f : ficheiros) {
            QTest::newRow(qPrintable(f + QStringLiteral(" sem fax"))) << pasta.filePath(f) << QString();
            QTest::newRow(qPrintable(f + QStringLiteral(" com fax"))) << pasta.filePath(f) << QStringLiteral("219876543");
        }
    }
    void layoutsDistribuidosTerceiro()
    {
        QFETCH(QString, ficheiro);
        QFETCH(QString, fax);
        QString erro;
        auto r = LayoutXml::le(ficheiro, &erro);
        QVERIFY2(r, qPrintable(erro));
        const QString nome = QStringLiteral("Sociedade Comercial de Produtos Alimentares do Norte e Centro, Lda");
        const std::vector<QVariantMap> linhas{{{QStringLiteral("NRDOC_S"), QStringLiteral("2026/15")},
                                               {QStringLiteral("DOC_NOME"), QStringLiteral("Documento")},
                                               {QStringLiteral("NOME_CLIENTE_S"), nome},
                                               {QStringLiteral("MORADA_CLIENTE_S"), QStringLiteral("Rua do Comércio, 12")},
                                               {QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("4000-150 Porto")},
                                               {QStringLiteral("ENDERECO2_CLIENTE_S"), QStringLiteral("Vila Nova")},
                                               {QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("501000001")},
                                               {QStringLiteral("NRCLI_S"), 42}}};
        testsupport::ScriptFalso script;
        script.campo.insert(QStringLiteral("EMPRESANOME"), QStringLiteral("Empresa Teste Lda"));
        script.campo.insert(QStringLiteral("EMPRESATELEFONE1"), QStringLiteral("213000000"));
        script.campo.insert(QStringLiteral("EMPRESAFAX"), fax);
        MotorRelatorio motor(*r);
        motor.defineScript(&script);
        FonteLinhas fonte(linhas);
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        const Pagina p = doc->pagina(0);
        QStringList textos;
        const Comando* comandoNome = nullptr;
        for (const Comando& c : p.comandos) {
            textos << doc->textoFinal(c);
            if (doc->textoFinal(c) == nome)
                comandoNome = &c;
        }
        for (const char* t : {"Rua do Comércio, 12", "4000-150 Porto", "Vila Nova", "501000001"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
        // The name fits its place, wrapped within its width.
        QVERIFY(comandoNome);
        const QFontMetricsF fm(fonteEmTwips(doc->fonte(comandoNome->fonte)));
        const int quebra = comandoNome->quebra ? int(Qt::TextWordWrap) : 0;
        const QRectF medida = fm.boundingRect(QRectF(0, 0, comandoNome->rect.width(), 1e7), quebra, nome);
        QVERIFY2(medida.width() <= comandoNome->rect.width() + 1 && medida.height() <= comandoNome->rect.height() + 1,
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(medida.width())
                                .arg(medida.height())
                                .arg(comandoNome->rect.width())
                                .arg(comandoNome->rect.height())));
        // No caption without its value.
        for (const QString& t : std::as_const(textos))
            QVERIFY2(fax.isEmpty() ? !t.startsWith(QLatin1String("Fax")) : (!t.startsWith(QLatin1String("Fax")) || t == QStringLiteral("Fax: ") + fax),
                     qPrintable(t));
        if (!fax.isEmpty())
            QVERIFY2(textos.contains(QStringLiteral("Fax: ") + fax), qPrintable(textos.join(QLatin1Char('|'))));
        QVERIFY2(textos.contains(QStringLiteral("Telefone: 213000000")), qPrintable(textos.join(QLatin1Char('|'))));
    }

    // Every field of every shipped layout that prints a number (it has a number format), given the
    // largest value the program takes whatever the field's source (a column, a sum, a calculated
    // field, the script object): an amount, a price, a quantity of the column's size,
    // -999 999 999 999 with the format's decimals; a percentage (a discount, a VAT rate) 100. Each
    // is printed whole in its own size: its text, as the engine measures it in the font it is
    // drawn with, no wider than its field, and that font the field's own.
    void layoutsDistribuidosMaiorValor_data()
    {
        QTest::addColumn<QString>("ficheiro");
        const QDir pasta(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"));
        const QStringList ficheiros = pasta.entryList({QStringLiteral("*.rpx")});
        QVERIFY(ficheiros.size() >= 8);
        for (const QString& f : ficheiros)
            QTest::newRow(qPrintable(f)) << pasta.filePath(f);
    }
    void layoutsDistribuidosMaiorValor()
    {
        QFETCH(QString, ficheiro);
        QString erro;
        auto r = LayoutXml::le(ficheiro, &erro);
        QVERIFY2(r, qPrintable(erro));
        // The columns of percentages; every other number is an amount or a quantity.
        static const QRegularExpression percentagem(QStringLiteral("^(DESC[12]_LS|IVA_LS|TBTAX_TD_[0-9]+)$"));
        struct Numero {
            QString nome;
            QRectF rect;
            double tamanho;
            QString texto;
            int vistos = 0;
        };
        std::vector<Numero> numeros;
        for (Seccao* s : r->seccoes())
            for (Controlo& c : s->controlos) {
                if (c.tipo != TipoControlo::Campo || !c.visivel || c.formato.isEmpty()
                    || !escritoComoNumero(QVariant(1.0), c.formato) || c.formato.contains(QLatin1String("yy")))
                    continue;
                const QString seccaoPositiva = c.formato.section(QLatin1Char(';'), 0, 0);
                const int ponto = int(seccaoPositiva.indexOf(QLatin1Char('.')));
                const int casas = ponto < 0 ? 0 : int(seccaoPositiva.mid(ponto + 1).count(QRegularExpression(QStringLiteral("[0#]"))));
                const double maior = percentagem.match(c.campo).hasMatch() ? 100.0 : -(1e12 - std::pow(10.0, -casas));
                c.defineValor(maior);
                c.script = ChamadaScript::Nenhuma;
                c.resumo = Resumo::Nenhum;
                const QString texto = formata(maior, c.formato);
                numeros.push_back({c.nome, c.rect, c.tamanho, c.texto.isEmpty() ? texto : QString(c.texto).replace(QLatin1String("%1"), texto)});
            }
        QVERIFY2(!numeros.empty(), qPrintable(ficheiro));
        const double margem = r->margemEsquerda;
        MotorRelatorio motor(*r);
        FonteLinhas fonte({QVariantMap{}});
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        QStringList falhas;
        for (int p = 0; p < doc->paginas(); ++p)
            for (const Comando& k : doc->pagina(p).comandos) {
                if (k.tipo != Comando::Texto)
                    continue;
                for (Numero& n : numeros) {
                    if (std::abs(k.rect.x() - margem - n.rect.x()) > 0.5 || std::abs(k.rect.width() - n.rect.width()) > 0.5
                        || std::abs(k.rect.height() - n.rect.height()) > 0.5 || k.texto != n.texto)
                        continue;
                    ++n.vistos;
                    const double largura = doc->larguraTexto(k.fonte, k.texto);
                    if (largura > k.rect.width() || doc->fonte(k.fonte).tamanho != n.tamanho)
                        falhas << QStringLiteral("%1 \"%2\": %3 twips at %4 pt in %5 twips at %6 pt")
                                      .arg(n.nome, n.texto)
                                      .arg(largura)
                                      .arg(doc->fonte(k.fonte).tamanho)
                                      .arg(k.rect.width())
                                      .arg(n.tamanho);
                }
            }
        for (const Numero& n : numeros)
            if (n.vistos == 0)
                falhas << n.nome + QStringLiteral(": not printed");
        // And apart from the texts beside them, on the pages and in the PDF.
        falhas << testsupport::textosQueSeTocam(*doc);
        QStringList figuras;
        for (const Numero& n : numeros)
            figuras << n.texto;
        const QString pdf = testsupport::textoDoPdf(*doc, m_dir.filePath(QFileInfo(ficheiro).completeBaseName() + QStringLiteral(".pdf")));
        QVERIFY(!pdf.isEmpty());
        for (const QString& j : testsupport::juntosNoPdf(pdf, figuras))
            falhas << QStringLiteral("\"%1\" run into its neighbour in the PDF").arg(j);
        falhas.removeDuplicates();
        QVERIFY2(falhas.isEmpty(), qPrintable(QStringLiteral("\n") + falhas.join(QLatin1Char('\n'))));
    }

    // Numbers in fields that abut, each wider than its field at the largest values (a rate beside
    // its VAT, a discount beside its base, a total between two currencies' captions), are shrunk to
    // their field less a gap, so that no two texts touch, in the pages and in the PDF; where the
    // layout leaves the gap between the fields, a number takes its whole field.
    void numerosVizinhosApartados()
    {
        Relatorio r;
        r.detalhe.altura = 600;
        double x = 0;
        const auto poe = [&](const QString& nome, double largura, const QVariant& valor, const QString& formato,
                             Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter, double intervalo = 0) {
            Controlo c;
            c.nome = nome;
            c.tipo = TipoControlo::Campo;
            c.campo = nome;
            c.formato = formato;
            c.rect = QRectF(x + intervalo, 0, largura, 255);
            c.tamanho = 8;
            c.alinhamento = a;
            r.detalhe.adiciona(c);
            x += intervalo + largura;
            return valor;
        };
        const QString fmt = QStringLiteral("#,##0.00");
        QVariantMap linha;
        linha.insert(QStringLiteral("MDA1"), poe(QStringLiteral("MDA1"), 360, QStringLiteral("EUR"), QString(), Qt::AlignLeft | Qt::AlignVCenter));
        linha.insert(QStringLiteral("TOT1"), poe(QStringLiteral("TOT1"), 1350, 999999999999.90, fmt));
        linha.insert(QStringLiteral("MDA2"), poe(QStringLiteral("MDA2"), 540, QStringLiteral("EUR"), QString(), Qt::AlignRight | Qt::AlignVCenter));
        linha.insert(QStringLiteral("TOT2"), poe(QStringLiteral("TOT2"), 1350, -998765432054.26, fmt));
        linha.insert(QStringLiteral("DESC"), poe(QStringLiteral("DESC"), 600, 0.0, fmt));
        linha.insert(QStringLiteral("BASE"), poe(QStringLiteral("BASE"), 1170, 1164686688.79, fmt));
        linha.insert(QStringLiteral("TX"), poe(QStringLiteral("TX"), 270, 6, QStringLiteral("0")));
        linha.insert(QStringLiteral("IVA"), poe(QStringLiteral("IVA"), 990, 69881201.33, fmt));
        // The same VAT with the gap the layout leaves: its whole field.
        linha.insert(QStringLiteral("TX2"), poe(QStringLiteral("TX2"), 270, 6, QStringLiteral("0"), Qt::AlignRight | Qt::AlignVCenter, 300));
        linha.insert(QStringLiteral("IVA2"), poe(QStringLiteral("IVA2"), 990, 69881201.33, fmt, Qt::AlignRight | Qt::AlignVCenter, 300));
        r.margemEsquerda = r.margemDireita = 300;
        MotorRelatorio motor(r);
        FonteLinhas fonte({linha});
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        const QStringList tocam = testsupport::textosQueSeTocam(*doc);
        QVERIFY2(tocam.isEmpty(), qPrintable(QStringLiteral("\n") + tocam.join(QLatin1Char('\n'))));
        const QString pdf = testsupport::textoDoPdf(*doc, m_dir.filePath(QStringLiteral("vizinhos.pdf")));
        QVERIFY(!pdf.isEmpty());
        const QStringList juntos = testsupport::juntosNoPdf(
            pdf, {QStringLiteral("EUR"), QStringLiteral("999 999 999 999,90"), QStringLiteral("-998 765 432 054,26"), QStringLiteral("0,00"),
                  QStringLiteral("1 164 686 688,79"), QStringLiteral("6"), QStringLiteral("69 881 201,33")});
        QVERIFY2(juntos.isEmpty(), qPrintable(juntos.join(QLatin1Char('|')) + QStringLiteral("\n") + pdf));
        // The VAT with room beside it is drawn larger than the one that abuts its rate.
        double abuta = 0, comEspaco = 0;
        for (const Comando& k : doc->pagina(0).comandos)
            if (k.texto == QStringLiteral("69\u00a0881\u00a0201,33"))
                (abuta == 0 ? abuta : comEspaco) = doc->fonte(k.fonte).tamanho;
        QVERIFY(abuta > 0 && comEspaco > abuta);
    }

    // A number wider than its field, in any layout (a user's own among them), is drawn whole in a
    // smaller size of its font, as wide as the field at most, whether its value comes as a number
    // or as the text of a decimal (the servers'), in a field that wraps its text too (a number's
    // digits are one word: wrapped, they would break across lines anywhere); a text that is no
    // number keeps its size.
    void numeroNuncaCortado_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("quebra");
        QTest::addColumn<bool>("encolhe");
        QTest::newRow("número") << QVariant(-999999999999.99) << "#,##0.00" << false << true;
        QTest::newRow("decimal em texto") << QVariant(QStringLiteral("1164686688.7900000")) << "#,##0.00" << false << true;
        QTest::newRow("número sem formato") << QVariant(1164686688.79) << "" << false << true;
        QTest::newRow("número que cabe") << QVariant(12.5) << "#,##0.00" << false << false;
        QTest::newRow("texto") << QVariant(QStringLiteral("Sociedade Comercial do Norte")) << "" << false << false;
        QTest::newRow("número em campo que quebra") << QVariant(-999999999999.99) << "#,##0.00" << true << true;
        // A figure a listing hands as written text: grouped by a no-break space, a narrow one, or
        // not at all; digits in a text that is no figure keep their size.
        QTest::newRow("figura escrita") << QVariant(QStringLiteral("-1\u00a0164\u00a0686\u00a0688,79")) << "" << false << true;
        QTest::newRow("figura com espaço estreito") << QVariant(QStringLiteral("+116\u202f468\u202f668\u202f879")) << "" << false << true;
        QTest::newRow("figura sem grupos") << QVariant(QStringLiteral("116468668879,5")) << "" << false << true;
        QTest::newRow("grupos que não são de três") << QVariant(QStringLiteral("1164\u00a0686\u00a0688,79")) << "" << false << false;
        QTest::newRow("vírgula sem casas") << QVariant(QStringLiteral("1\u00a0164\u00a0686\u00a0688,")) << "" << false << false;
        QTest::newRow("algarismos num texto") << QVariant(QStringLiteral("Lote 116468668879")) << "" << false << false;
    }
    void numeroNuncaCortado()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, formato);
        QFETCH(bool, quebra);
        QFETCH(bool, encolhe);
        Relatorio r;
        Controlo c;
        c.nome = QStringLiteral("FPreco");
        c.tipo = TipoControlo::Campo;
        c.campo = QStringLiteral("PRECO_LS");
        c.formato = formato;
        c.rect = QRectF(0, 0, 1100, 260);
        c.tamanho = 8;
        c.quebraLinhas = quebra;
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        r.detalhe.altura = 260;
        r.detalhe.adiciona(c);
        MotorRelatorio motor(r);
        FonteLinhas fonte({QVariantMap{{QStringLiteral("PRECO_LS"), valor}}});
        auto doc = motor.executa(fonte);
        QVERIFY2(doc, qPrintable(motor.erro()));
        const std::vector<Comando> comandos = doc->pagina(0).comandos;
        QCOMPARE(comandos.size(), size_t(1));
        const Comando& k = comandos.front();
        QCOMPARE(k.texto, formata(valor, formato));
        QCOMPARE(doc->fonte(k.fonte).tamanho < 8, encolhe);
        if (encolhe) {
            QVERIFY2(doc->larguraTexto(k.fonte, k.texto) <= k.rect.width(),
                     qPrintable(QStringLiteral("%1 in %2").arg(doc->larguraTexto(k.fonte, k.texto)).arg(k.rect.width())));
            // No smaller than it must: a tenth of a point larger would not fit.
            Fonte maior = doc->fonte(k.fonte);
            maior.tamanho += 0.2;
            QVERIFY(QFontMetricsF(fonteEmTwips(maior)).horizontalAdvance(k.texto) > k.rect.width());
        }
    }

    // A number printed in a smaller size to fit its field keeps fitting in the report's RTF
    // export: the frame there is as wide as the field, and the size written (in half points) is
    // no larger than the size the number fits in, for fields of several widths.
    void numeroEncolhidoNoRtf_data()
    {
        QTest::addColumn<double>("largura");
        for (const int l : {1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350, 1400, 1450})
            QTest::newRow(qPrintable(QString::number(l))) << double(l);
    }
    void numeroEncolhidoNoRtf()
    {
        QFETCH(double, largura);
        QString erro;
        auto doc = umNumeroNumCampo(largura, false, &erro);
        QVERIFY2(doc, qPrintable(erro));
        const Comando k = doc->pagina(0).comandos.front();
        const Fonte desenhada = doc->fonte(k.fonte);
        QVERIFY(desenhada.tamanho < 8);
        QTemporaryDir pasta;
        const QString rtf = pasta.filePath(QStringLiteral("r.rtf"));
        QVERIFY2(Exportacao::rtf(*doc, rtf, &erro), qPrintable(erro));
        QFile f(rtf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString t = QString::fromLatin1(f.readAll());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\\\absw(\\d+)[^ ]*\\\\fs(\\d+)[^ ]* -999")).match(t);
        QVERIFY2(m.hasMatch(), qPrintable(t.right(400)));
        Fonte escrita = desenhada;
        escrita.tamanho = m.captured(2).toInt() / 2.0;
        const double precisa = QFontMetricsF(fonteEmTwips(escrita)).horizontalAdvance(k.texto);
        QVERIFY2(precisa <= m.captured(1).toDouble(),
                 qPrintable(QStringLiteral("drawn at %1 pt, written at %2 pt: %3 twips in a frame of %4")
                                .arg(desenhada.tamanho).arg(escrita.tamanho).arg(precisa).arg(m.captured(1))));
    }

    // A number in a field that wraps its text (a user's layout may set it on any field) is printed
    // whole: its digits, joined by the no-break spaces of their grouping, cannot go to a second
    // line, so what the page shows of it is as wide as the whole number. The page is drawn, and
    // the ink of the field measured against the number's width in its font.
    void numeroEmCampoQueQuebraInteiro()
    {
        QString erro;
        auto doc = umNumeroNumCampo(1100, true, &erro);
        QVERIFY2(doc, qPrintable(erro));
        const Comando k = doc->pagina(0).comandos.front();
        const double inteiro = doc->larguraTexto(k.fonte, k.texto);
        // The page drawn at a pixel for two twips on white.
        constexpr double escala = 0.5;
        QImage pagina(int(doc->largura() * escala) + 1, int(k.rect.bottom() * escala) + 40, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        {
            QPainter p(&pagina);
            p.scale(escala, escala);
            doc->desenha(p, 0);
        }
        int esquerda = pagina.width(), direita = -1;
        for (int y = 0; y < pagina.height(); ++y)
            for (int x = 0; x < pagina.width(); ++x)
                if (qGray(pagina.pixel(x, y)) < 128) {
                    esquerda = std::min(esquerda, x);
                    direita = std::max(direita, x);
                }
        QVERIFY(direita >= esquerda);
        if (const QString pasta = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !pasta.isEmpty())
            pagina.save(QDir(pasta).filePath(QStringLiteral("numero-campo-que-quebra.png")));
        const double tinta = (direita - esquerda + 1) / escala;
        QVERIFY2(tinta >= 0.9 * inteiro,
                 qPrintable(QStringLiteral("\"%1\" (%2 twips whole) shows %3 twips of ink in a field of %4")
                                .arg(QString(k.texto).replace(QChar(0xa0), QLatin1Char('_')))
                                .arg(inteiro).arg(tinta).arg(k.rect.width())));
    }

    // Every shipped layout loads.
    void layoutsDistribuidos()
    {
        const QDir pasta(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts"));
        const QStringList ficheiros = pasta.entryList({QStringLiteral("*.rpx")});
        QVERIFY(ficheiros.size() >= 8);
        for (const QString& f : ficheiros) {
            QString erro;
            QVERIFY2(LayoutXml::le(pasta.filePath(f), &erro), qPrintable(f + QStringLiteral(": ") + erro));
        }
    }
};

OVINTRA_SUITE(TstMotorRelatorio)

} // namespace tst_motorrelatorio
#include "tst_motorrelatorio.moc"
