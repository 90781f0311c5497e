// The user queries: reading a definition back, the wizard's statement and catalogue readers,
// and, on each database kind, the views saved, refused, replaced, dropped and read with bounds.
// OVINTRA_USES_MARIADB
#include "data/ConsultaLayout.h"
#include "data/DialectoVistas.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_consultasutilizador {

namespace CU = ConsultasUtilizador;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

QStringList vistasDe(const QSqlDatabase& db)
{
    const ResultadoDe<QStringList> r = Dialecto::vistas(db);
    return r ? *r : QStringList{QStringLiteral("<falhou>")};
}

// Every row of a view within the bounds, through the chunked source.
std::vector<QVariantList> linhas(const QSqlDatabase& db, const QString& vista, const QList<CU::Limites>& limites,
                                 QString* erro)
{
    const ResultadoDe<QList<Dialecto::ColunaTabela>> cs = CU::colunas(db, kAdmin, vista);
    const ResultadoDe<CU::Instrucao> i =
        cs ? CU::instrucaoFiltrada(Dialecto::tipoDe(db), vista, *cs, limites) : ResultadoDe<CU::Instrucao>(cs);
    if (!i) {
        *erro = i.mensagem;
        return {};
    }
    CU::FonteVista f(db, *i, *cs);
    std::vector<QVariantList> r;
    for (qint64 inicio = 0;; inicio += 2) {   // chunks of two rows
        Grelhas::Bloco b = f.bloco(inicio, 2, {}, {});
        if (!b.ok()) {
            *erro = b.erro;
            return {};
        }
        r.insert(r.end(), b.linhas.begin(), b.linhas.end());
        if (b.linhas.size() < 2)
            return r;
    }
}

ColunasLista::CatalogoConsultas catalogo()
{
    ColunasLista::CatalogoConsultas c;
    c.tabelas = {{QStringLiteral("Terceiros"), QStringLiteral("vrelter")},
                 {std::nullopt, QStringLiteral("vrelart")},
                 {QStringLiteral("Documentos"), QStringLiteral("vrelcab")},
                 {QStringLiteral("Documentos"), QStringLiteral("vrelcabstk")}};
    c.campos = {{QStringLiteral("vrelter"), QStringLiteral("NOMETER"), QStringLiteral("Nome")},
                {QStringLiteral("vrelter"), QStringLiteral("nometer"), QStringLiteral("nome pequeno")},
                {QStringLiteral("vrelter"), QStringLiteral("FALTA"), QStringLiteral("Falta")},
                {QStringLiteral("vrelter"), QStringLiteral("CODTER"), std::nullopt}};
    return c;
}

} // namespace

class TstConsultasUtilizador : public QObject {
    Q_OBJECT

private slots:
    void normaliza_data()
    {
        QTest::addColumn<QString>("definicao");
        QTest::addColumn<QString>("esperada");
        QTest::addColumn<QString>("tabela");   // empty: more than one table
        QTest::newRow("quebras e ;") << "SELECT CODTER, NOMETER\r\nFROM vrelter;\r\n"
                                     << "SELECT CODTER, NOMETER FROM vrelter" << "vrelter";
        QTest::newRow("sem ;") << "SELECT a FROM t WHERE x = 1" << "SELECT a FROM t WHERE x = 1" << "t";
        QTest::newRow("duas tabelas") << "SELECT a FROM t1, t2" << "SELECT a FROM t1, t2" << "";
        QTest::newRow("juncao") << "SELECT a FROM t1 INNER JOIN t2 ON t1.k = t2.k"
                                << "SELECT a FROM t1 INNER JOIN t2 ON t1.k = t2.k" << "";
        QTest::newRow("minusculas") << "select a from t order by a" << "select a from t order by a" << "t";
        QTest::newRow("como o MariaDB a reescreve")
            << "select `vrelter`.`CODTER` AS `CODTER` from `vrelter` where `vrelter`.`CODTER` > 1"
            << "select `vrelter`.`CODTER` AS `CODTER` from `vrelter` where `vrelter`.`CODTER` > 1" << "vrelter";
        QTest::newRow("aspas") << "SELECT \"a\" FROM \"t\"" << "SELECT \"a\" FROM \"t\"" << "t";
    }
    void normaliza()
    {
        QFETCH(QString, definicao);
        QFETCH(QString, esperada);
        QFETCH(QString, tabela);
        QCOMPARE(CU::normalizaDefinicao(definicao), esperada);
        const ResultadoDe<QString> t = CU::parteTabela(definicao);
        if (tabela.isEmpty())
            OVINTRA_RECUSA(t, "Consulta com mais de 1 tabela");
        else
            QCOMPARE(*t, tabela);
    }

    void geraSql()
    {
        const QStringList daTabela{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QCOMPARE(*CU::geraSql({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("t"), daTabela),
                 QStringLiteral("SELECT A,B FROM t"));
        QCOMPARE(*CU::geraSql({}, QStringLiteral("t"), daTabela), QStringLiteral("SELECT  FROM t"));
        // A catalogue name that is not a column of the table never reaches the statement.
        QVERIFY(!CU::geraSql({QStringLiteral("a")}, QStringLiteral("t"), daTabela));
        QVERIFY(!CU::geraSql({QStringLiteral("A;DROP")}, QStringLiteral("t"), {QStringLiteral("A;DROP")}));
        QVERIFY(!CU::geraSql({QStringLiteral("A")}, QStringLiteral("t x"), daTabela));
    }

    // A bound typed for a number column reads as every number the user types: points and blanks
    // grouping thousands, the decimal comma, a text of two meanings refused.
    void limitesNumericos_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("esperado");   // invalid: refused
        const int duplo = int(Dialecto::TipoCampo::Duplo), longo = int(Dialecto::TipoCampo::Longo);
        QTest::newRow("grouping point") << duplo << QStringLiteral("1.234") << QVariant(1234.0);
        QTest::newRow("grouping points, comma") << duplo << QStringLiteral("1.234,50") << QVariant(1234.5);
        QTest::newRow("blank grouping") << duplo << QStringLiteral("1 234,50") << QVariant(1234.5);
        QTest::newRow("no-break blank") << duplo << QStringLiteral("-1\u00a0234,50") << QVariant(-1234.5);
        QTest::newRow("decimal comma") << duplo << QStringLiteral("12,5") << QVariant(12.5);
        QTest::newRow("decimal point") << duplo << QStringLiteral("12.5") << QVariant(12.5);
        QTest::newRow("comma before point") << duplo << QStringLiteral("1,234.56") << QVariant();
        QTest::newRow("ambiguous") << duplo << QStringLiteral("1234.567") << QVariant();
        QTest::newRow("whole column, grouped") << longo << QStringLiteral("12.345") << QVariant(12345.0);
        QTest::newRow("whole column, plain") << longo << QStringLiteral("42") << QVariant(qlonglong(42));
    }
    void limitesNumericos()
    {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(QVariant, esperado);
        const QList<Dialecto::ColunaTabela> colunas{{QStringLiteral("VALOR"), Dialecto::TipoCampo(tipo), 0}};
        const ResultadoDe<CU::Instrucao> i =
            CU::instrucaoFiltrada(Dialecto::TipoBD::SQLite, QStringLiteral("v"), colunas, {{texto, QString()}});
        if (!esperado.isValid()) {
            QVERIFY(!i);
            return;
        }
        QVERIFY2(i, qPrintable(i.mensagem));
        const QVariant lido = i->parametros.value(QStringLiteral("f0"));
        QCOMPARE(lido.toDouble(), esperado.toDouble());
    }

    // The statement the listing reads a query's rows with, as the program writes it for each kind
    // (every column named that kind's way, a bound per filter, the chunk's bounds), passes the
    // check the runner gives it: on SQL Server a plain name between brackets is read alike as a
    // name by every engine's rules.
    void leituraPassaAVerificacao_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("coluna");
        const QList<std::pair<const char*, Dialecto::TipoBD>> tipos{
            {"sqlite", Dialecto::TipoBD::SQLite}, {"mysql", Dialecto::TipoBD::MySQL}, {"sqlserver", Dialecto::TipoBD::SQLServer}};
        for (const auto& [nome, tipo] : tipos)
            for (const char* coluna : {"CODTER", "Nome do cliente", "Descrição_2"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(nome), QString::fromUtf8(coluna))))
                    << int(tipo) << QString::fromUtf8(coluna);
    }
    void leituraPassaAVerificacao()
    {
        QFETCH(int, tipo);
        QFETCH(QString, coluna);
        const auto t = Dialecto::TipoBD(tipo);
        const QList<Dialecto::ColunaTabela> colunas{{coluna, Dialecto::TipoCampo::Texto, 40},
                                                    {QStringLiteral("VALOR"), Dialecto::TipoCampo::Duplo, 0}};
        const ResultadoDe<CU::Instrucao> i =
            CU::instrucaoFiltrada(t, QStringLiteral("Vendas_2024"), colunas, {{QStringLiteral("A"), QStringLiteral("Z")}, {QStringLiteral("1"), {}}});
        OVINTRA_VERIFICA(i);
        const QString sql = i->sql + Dialecto::blocoLinhasNomeado(t, false);
        QCOMPARE(ModBD::recusaDoTexto(QSqlDatabase(), sql), QString());
    }

    // A query whose column the database names after an unnamed text with an escape (MariaDB
    // names it with the text itself: a carriage return, a control character) is read in its
    // listing as any other; the names the database gives are quoted, whatever they hold.
    void colunaComoABaseANomeia_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(" mudanca de linha"))) << t << QStringLiteral("'a\\rb'");
            QTest::newRow(qPrintable(t + QStringLiteral(" controlo"))) << t << QStringLiteral("'a\\Zb'");
            QTest::newRow(qPrintable(t + QStringLiteral(" recuo"))) << t << QStringLiteral("'a\\bc'");
        }
    }
    void colunaComoABaseANomeia()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (int i = 1; i <= 3; ++i)
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("C"), i, QStringLiteral("Silva %1").arg(i))));
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {{}, QStringLiteral("Marcas"),
                                                QStringLiteral("SELECT CODTER, %1 FROM vrelter WHERE CODTER < 3").arg(texto)}));
        QString erro;
        const std::vector<QVariantList> lidas = linhas(db, QStringLiteral("Marcas"), {}, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(lidas.size(), size_t(2));
        QCOMPARE(lidas.at(0).value(0).toInt() + lidas.at(1).value(0).toInt(), 3);
    }

    // The wizard's readers: rows without a name left out, the later of two rows of one name,
    // exact comparisons, the catalogue's order, columns the table lacks left out.
    void leitoresCatalogo()
    {
        const ColunasLista::CatalogoConsultas c = catalogo();
        QCOMPARE(CU::tabelas(c), QStringList({QStringLiteral("Terceiros"), QStringLiteral("Documentos"),
                                              QStringLiteral("Documentos")}));
        QCOMPARE(CU::tabelaFisica(c, QStringLiteral("Documentos")), std::optional<QString>(QStringLiteral("vrelcabstk")));
        QCOMPARE(CU::tabelaFisica(c, QStringLiteral("terceiros")), std::optional<QString>());
        QCOMPARE(CU::nomeCatalogo(c, QStringLiteral("vrelter")), std::optional<QString>(QStringLiteral("Terceiros")));
        const QList<CU::ColunaDescrita> d =
            CU::descritas(c, QStringLiteral("vrelter"), {QStringLiteral("CODTER"), QStringLiteral("NOMETER")});
        QCOMPARE(d.size(), 2);
        QCOMPARE(d.at(0).campo, QStringLiteral("NOMETER"));
        QCOMPARE(d.at(1).campo, QStringLiteral("CODTER"));
        QVERIFY(!d.at(1).descricao);
    }

    void vistas_data() { testsupport::linhasTiposBD(); }
    void vistas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (int i = 1; i <= 25; ++i)
            QVERIFY(testsupport::gravaTerceiro(
                db, testsupport::terceiro(QStringLiteral("C"), i,
                                          i % 2 ? QStringLiteral("Silva %1").arg(i) : QStringLiteral("Abreu Silvares %1").arg(i))));
        const QString sql = QStringLiteral("SELECT CODTER, NOMETER FROM vrelter WHERE TIPOTER = 'C'");

        // A new query, listed and read back.
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {{}, QStringLiteral(" consulta1 "), sql}));
        QCOMPARE(*CU::lista(db, kAdmin), QStringList{QStringLiteral("consulta1")});
        const ResultadoDe<QString> def = CU::definicao(db, kAdmin, QStringLiteral("consulta1"));
        OVINTRA_VERIFICA(def);
        QCOMPARE(*CU::parteTabela(*def), QStringLiteral("vrelter"));
        const ResultadoDe<QList<Dialecto::ColunaTabela>> cs = CU::colunas(db, kAdmin, QStringLiteral("consulta1"));
        OVINTRA_VERIFICA(cs);
        QCOMPARE(cs->size(), 2);
        QCOMPARE(cs->at(0).nome, QStringLiteral("CODTER"));

        // Names refused: nothing made.
        const QList<std::pair<QString, QString>> nomes{
            {QString(), QStringLiteral("Por favor escolha o nome da nova consulta!")},
            {QStringLiteral("1abc"), {}},
            {QStringLiteral("a b"), {}},
            {QStringLiteral("x'y"), {}},
            {QStringLiteral("vrelter"), QStringLiteral("Já existe uma tabela com esse nome!")},
            {QStringLiteral("VRELTER"), QStringLiteral("Já existe uma tabela com esse nome!")},
            {QStringLiteral("CONSULTA1"), QStringLiteral("Já existe uma consulta com esse nome!")}};
        for (const auto& [nome, texto] : nomes) {
            const Resultado r = CU::grava(db, kAdmin, {{}, nome, sql});
            QVERIFY2(r.recusado(), qPrintable(nome));
            if (!texto.isEmpty())
                QCOMPARE(r.recusa->texto, texto);
        }
        // Statements that are not one SELECT: refused, nothing written.
        const int terceiros = testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter"));
        for (const QString& s : {QStringLiteral("DELETE FROM vrelter"),
                                 QStringLiteral("SELECT CODTER FROM vrelter; DELETE FROM vrelter"),
                                 QStringLiteral("SELECT CODTER INTO copia FROM vrelter"),
                                 QStringLiteral("SELECT CODTER FROM vrelter INTO OUTFILE '/tmp/x'")}) {
            const Resultado r = CU::grava(db, kAdmin, {{}, QStringLiteral("outra"), s});
            QVERIFY2(!r.ok, qPrintable(s));
        }
        QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelter")), terceiros);
        QCOMPARE(vistasDe(db), QStringList{QStringLiteral("consulta1")});
        // A statement the database refuses: its error, nothing made.
        QVERIFY(!CU::grava(db, kAdmin, {{}, QStringLiteral("outra"), QStringLiteral("SELECT  FROM vrelter")}).ok);

        // An edit whose CREATE fails (a view takes no parameter) keeps the old view.
        const Resultado falhada = CU::grava(
            db, kAdmin,
            {QStringLiteral("consulta1"), QStringLiteral("consulta1"), QStringLiteral("SELECT CODTER FROM vrelter WHERE CODTER = :x")});
        QVERIFY(!falhada.ok);
        QCOMPARE(vistasDe(db), QStringList{QStringLiteral("consulta1")});
        QCOMPARE(*CU::definicao(db, kAdmin, QStringLiteral("consulta1")), *def);

        // Rows, in chunks, with bounds: "De" 10 "Até" 20 on the number, "De" A on the name.
        QString erro;
        QCOMPARE(linhas(db, QStringLiteral("consulta1"), {}, &erro).size(), size_t(25));
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const std::vector<QVariantList> dez =
            linhas(db, QStringLiteral("consulta1"), {{QStringLiteral("10"), QStringLiteral("20")}}, &erro);
        QCOMPARE(dez.size(), size_t(11));
        const std::vector<QVariantList> silva = linhas(
            db, QStringLiteral("consulta1"),
            {{QStringLiteral("10"), QStringLiteral("20")}, {QStringLiteral("S"), QString()}}, &erro);
        QCOMPARE(silva.size(), size_t(5));   // 11, 13, 15, 17, 19
        for (const QVariantList& l : silva)
            QVERIFY(l.at(1).toString().startsWith(QStringLiteral("Silva")));
        // A value that is not of the column's type names the column.
        QVERIFY(linhas(db, QStringLiteral("consulta1"), {{QStringLiteral("dez"), QString()}}, &erro).empty());
        QVERIFY2(erro.contains(QStringLiteral("CODTER")), qPrintable(erro));

        // Renamed (a new name, then the same in other capitals), then dropped.
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {QStringLiteral("consulta1"), QStringLiteral("consulta2"), sql}));
        QCOMPARE(vistasDe(db), QStringList{QStringLiteral("consulta2")});
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {QStringLiteral("consulta2"), QStringLiteral("Consulta2"), sql}));
        QCOMPARE(vistasDe(db), QStringList{QStringLiteral("Consulta2")});
        OVINTRA_VERIFICA(CU::apaga(db, kAdmin, QStringLiteral("Consulta2")));
        QCOMPARE(vistasDe(db), QStringList());
    }

    // What the database keeps of a query (on MariaDB the server's own writing of it: every name
    // quoted, texts escaped its way, comments gone) passes the query's check again: opened in its
    // window and saved unchanged, it stays, and reads the same rows.
    void gravadasDeNovo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("sql");
        const QList<std::pair<const char*, const char*>> casos{
            {"like", "SELECT CODTER, NOMETER FROM vrelter WHERE NOMETER LIKE 'Silva%'"},
            {"aspa num texto", "SELECT CODTER, 'D''Ouro' AS t FROM vrelter"},
            {"barra num texto", "SELECT CODTER, 'C:\\dados' AS t, 'a\\\\b' AS u FROM vrelter"},
            {"acentos", "SELECT CODTER, 'Álvaro – «nota»' AS t FROM vrelter WHERE NOMETER <> 'Évora'"},
            {"mudanca de linha num texto", "SELECT CODTER, 'linha\nseguinte' AS t FROM vrelter"},
            {"comentarios", "SELECT CODTER /* o código */ FROM vrelter -- só os primeiros\nWHERE CODTER < 5"},
            {"comentario no fim", "SELECT CODTER, NOMETER FROM vrelter -- todos"},
            {"grupos", "SELECT TIPOTER, COUNT(*) AS n, MAX(CODTER) AS m FROM vrelter GROUP BY TIPOTER HAVING COUNT(*) > 1"},
            {"caso", "SELECT CODTER, CASE WHEN CODTER > 10 THEN 'grande' ELSE 'pequeno' END AS g FROM vrelter "
                     "WHERE CODTER IN (1, 2, 11)"},
            {"juncao", "SELECT a.CODTER FROM vrelter a JOIN vrelter b ON b.CODTER = a.CODTER AND b.TIPOTER = a.TIPOTER"},
            {"funcoes", "SELECT CODTER, ROUND(CODTER / 3.0, 2) AS r, COALESCE(NULL, UPPER(NOMETER)) AS c, "
                        "LENGTH(NOMETER) AS l FROM vrelter"},
        };
        for (const QString& t : testsupport::tiposBD())
            for (const auto& [nome, sql] : casos) {
                // SQLite keeps the statement as typed, which its window shows on one line: a line
                // break in a text or after a "--" comment does not come back as it was typed.
                if (t == QLatin1String("sqlite") && QByteArray(sql).contains('\n'))
                    continue;
                QTest::newRow(qPrintable(t + QLatin1Char(' ') + QLatin1String(nome))) << t << QString::fromUtf8(sql);
            }
    }
    void gravadasDeNovo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, sql);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (int i = 1; i <= 12; ++i)
            QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("C"), i, QStringLiteral("Silva %1").arg(i))));
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {{}, QStringLiteral("guardada"), sql}));
        QString erro;
        const std::vector<QVariantList> antes = linhas(db, QStringLiteral("guardada"), {}, &erro);
        QVERIFY2(erro.isEmpty() && !antes.empty(), qPrintable(erro));
        const ResultadoDe<QString> def = CU::definicao(db, kAdmin, QStringLiteral("guardada"));
        OVINTRA_VERIFICA(def);
        OVINTRA_VERIFICA(CU::grava(db, kAdmin, {QStringLiteral("guardada"), QStringLiteral("guardada"), *def}));
        QCOMPARE(linhas(db, QStringLiteral("guardada"), {}, &erro), antes);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        OVINTRA_VERIFICA(CU::apaga(db, kAdmin, QStringLiteral("guardada")));
    }

    // "dtproperties" is hidden, "DTPROPERTIES" listed; the program's own views are listed and
    // never dropped or changed; only the administrator may do anything.
    void vistasDoPrograma_data() { testsupport::linhasTiposBD(); }
    void vistasDoPrograma()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString sql = QStringLiteral("SELECT CODTER FROM vrelter");
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE VIEW dtproperties AS ") + sql);
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE VIEW TVendas AS ") + sql);
        QCOMPARE(*CU::lista(db, kAdmin), QStringList{QStringLiteral("TVendas")});
        OVINTRA_EXECUTA(db, QStringLiteral("DROP VIEW dtproperties"));
        OVINTRA_EXECUTA(db, QStringLiteral("CREATE VIEW DTPROPERTIES AS ") + sql);
        QCOMPARE(*CU::lista(db, kAdmin), QStringList({QStringLiteral("DTPROPERTIES"), QStringLiteral("TVendas")}));

        OVINTRA_RECUSA(CU::apaga(db, kAdmin, QStringLiteral("TVendas")), "Esta consulta é do programa e não pode ser eliminada.");
        OVINTRA_RECUSA(CU::grava(db, kAdmin, {QStringLiteral("TVendas"), QStringLiteral("TVendas"), sql}),
                       "Esta consulta é do programa e não pode ser alterada.");
        for (const QString& perfil : {QStringLiteral("OPERA1"), QString()}) {
            OVINTRA_RECUSA(CU::lista(db, perfil), "Esta opção só está disponível para o administrador.");
            OVINTRA_RECUSA(CU::grava(db, perfil, {{}, QStringLiteral("nova"), sql}),
                           "Esta opção só está disponível para o administrador.");
            OVINTRA_RECUSA(CU::apaga(db, perfil, QStringLiteral("DTPROPERTIES")),
                           "Esta opção só está disponível para o administrador.");
        }
        QCOMPARE(vistasDe(db), QStringList({QStringLiteral("DTPROPERTIES"), QStringLiteral("TVendas")}));
        OVINTRA_VERIFICA(CU::apaga(db, kAdmin, QStringLiteral("DTPROPERTIES")));
        OVINTRA_EXECUTA(db, QStringLiteral("DROP VIEW TVendas"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConsultasUtilizador)

} // namespace tst_consultasutilizador
#include "tst_consultasutilizador.moc"
