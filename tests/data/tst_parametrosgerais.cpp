// The general parameters: the first save on empty tables, the stock parameters' row added as the
// closing date's is (one row, whoever writes first), every value back as written (quotes
// included), the document-management rows replaced, one transaction for the three tables, the
// lists the window chooses from, the treasury categories and the switch of the treasury link.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "data/RepeticaoConflitos.h"
#include "data/administracao/ParametrosGerais.h"
#include "data/regras/DataFecho.h"
#include "data/empresa/AberturaEmpresa.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_parametrosgerais {

namespace {

// A treasury file ("<nome>.db") in the data folder with the categories "Vendas" (1) and "Compras" (2), the
// sub-categories of 1 "Servicos" (6) and "Mercadorias" (5), and of 2 "Materias" (7).
void criaTesouraria(testsupport::InstalacaoTeste& inst, const QString& nome, const QString& categoria1 = QStringLiteral("Vendas"))
{
    QSqlDatabase t = inst.abreVazia(nome, QStringLiteral("prep_") + nome);
    for (const QString& sql :
         {QStringLiteral("CREATE TABLE categs (CodCat INTEGER PRIMARY KEY, NomeCat VARCHAR(50))"),
          QStringLiteral("CREATE TABLE scategs (CodSCat INTEGER PRIMARY KEY, NomeSCat VARCHAR(50), CodCat INTEGER)"),
          QStringLiteral("INSERT INTO categs (CodCat, NomeCat) VALUES (1, '%1')").arg(categoria1),
          QStringLiteral("INSERT INTO categs (CodCat, NomeCat) VALUES (2, 'Compras')"),
          QStringLiteral("INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (6, 'Servicos', 1)"),
          QStringLiteral("INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (5, 'Mercadorias', 1)"),
          QStringLiteral("INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (7, 'Materias', 2)")})
        testsupport::executa(t, sql);
    t.close();
}

QString primeiraCategoria(QSqlDatabase t)
{
    const auto l = ParametrosGerais::leCategorias(t);
    return l && !l->isEmpty() ? l->first().texto : QString();
}

} // namespace

class TstParametrosGerais : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Empresas::fechaTesouraria(); }

    // What the three lists of checks show for a stored value.
    void posicaoControlo_data()
    {
        QTest::addColumn<bool>("temLinha");
        QTest::addColumn<int>("guardado");
        QTest::addColumn<int>("posicao");
        QTest::newRow("no row") << false << 2 << -1;
        QTest::newRow("0") << true << 0 << 0;
        QTest::newRow("2") << true << 2 << 2;
        QTest::newRow("-1 shows no check") << true << -1 << 0;
        QTest::newRow("3 shows no check") << true << 3 << 0;
    }
    void posicaoControlo()
    {
        QFETCH(bool, temLinha);
        QFETCH(int, guardado);
        QFETCH(int, posicao);
        QCOMPARE(ParametrosGerais::posicaoControlo(temLinha, guardado), posicao);
    }

    // Empty tables: nothing is read as chosen, and the first save creates both rows with the
    // day's date and -1 for the lists without a choice.
    void primeiraGravacao_data() { testsupport::linhasTiposBD(); }
    void primeiraGravacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelprmstk"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelprmfac"));
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM param"));
        const auto lidos = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(lidos);
        QCOMPARE(*lidos, ParametrosGerais::Valores{});

        OVINTRA_VERIFICA(ParametrosGerais::grava(db, *lidos, QDate(2024, 5, 6)));
        auto q = testsupport::consulta(db, QStringLiteral("SELECT COUNT(*), MAX(DATA_STK), MAX(CODFOR), MAX(tipoprod), "
                                                          "MAX(dstipo), MAX(dynaon) FROM vrelprmstk"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toDate(), QDate(2024, 5, 6));
        QCOMPARE(q->value(2).toString(), QString());
        QCOMPARE(q->value(3).toInt(), -1);
        QCOMPARE(q->value(4).toInt(), -1);
        QCOMPARE(q->value(5).toInt(), 0);
        q = testsupport::consulta(db, QStringLiteral("SELECT COUNT(*), MAX(EXISTENCIA_DO), MAX(vencimento), MAX(a2) FROM vrelprmfac"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(q->value(i).toInt(), -1);

        // Read back: the rows exist now, and a second save updates them.
        auto relidos = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(relidos);
        QVERIFY(relidos->temLinhaStk && relidos->temLinhaFac);
        OVINTRA_VERIFICA(ParametrosGerais::grava(db, *relidos));
        q = testsupport::consulta(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM vrelprmstk), (SELECT COUNT(*) FROM vrelprmfac)"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toInt(), 1);
    }

    // A company without the stock parameters' row, whose row counter went on (a row added and
    // deleted): the first save adds the row under the one row number the closing-date rule adds
    // it under, so that a desk moving the closing date at once meets it on its key; whichever
    // writes first, the company holds one row, with the parameters and the date. The billing
    // parameters' row, missing too with its counter gone on, is added under that number alike.
    void linhaDoFecho_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("fechoPrimeiro");
        for (const QString& tipo : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            QTest::newRow(qPrintable(tipo + QStringLiteral("/parâmetros primeiro"))) << tipo << false;
            QTest::newRow(qPrintable(tipo + QStringLiteral("/data de fecho primeiro"))) << tipo << true;
        }
    }
    void linhaDoFecho()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, fechoPrimeiro);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        for (const QString& tabela : {QStringLiteral("vrelprmstk"), QStringLiteral("vrelprmfac")}) {
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM ") + tabela);
            OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO %1 (ID_REGISTO) VALUES (7)").arg(tabela));
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM ") + tabela);
        }
        const QDate fecho(2024, 3, 31);
        const auto moveFecho = [&] {
            return ModBD::emTransacao(db, [&](QSqlDatabase bd) { return Regras::gravaDataFecho(bd, fecho, false); });
        };
        ParametrosGerais::Valores v;
        v.codFor = QStringLiteral("FOR");
        v.vias[0] = QStringLiteral("Original");
        if (fechoPrimeiro)
            OVINTRA_VERIFICA(moveFecho());
        OVINTRA_VERIFICA(ParametrosGerais::grava(db, v, QDate(2024, 5, 6)));
        if (!fechoPrimeiro)
            OVINTRA_VERIFICA(moveFecho());
        auto q = testsupport::consulta(db, QStringLiteral("SELECT ID_REGISTO, CODFOR, fecho FROM vrelprmstk"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toString(), QStringLiteral("FOR"));
        QCOMPARE(q->value(2).toDate(), fecho);
        QVERIFY(!q->next());
        q = testsupport::consulta(db, QStringLiteral("SELECT ID_REGISTO, DESCRICAO_VIAS_1 FROM vrelprmfac"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt(), 1);
        QCOMPARE(q->value(1).toString(), QStringLiteral("Original"));
        QVERIFY(!q->next());
    }

    // Every value comes back as written; texts with quotes are bound; production 0 stays 0;
    // the document-management rows replace every "GestaoDoc..." row and leave the others.
    void idaEVolta_data() { testsupport::linhasTiposBD(); }
    void idaEVolta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM param"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("GestaoDocAntiga"), QStringLiteral("x")});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("GestaoDocumentalUsa"), QStringLiteral("True")});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)"),
                        {QStringLiteral("OutroParametro"), QStringLiteral("7")});

        ParametrosGerais::Valores v;
        v.temLinhaStk = v.temLinhaFac = true;
        v.codFor = QStringLiteral("for");
        v.dynaon = true;
        v.dynasize = 6;
        v.dstipo = 0;
        v.dsbase = QStringLiteral("/dados/d'orsa.db");
        v.dscat = 12;
        v.dsscat = 34;
        v.tipoprod = 0;
        v.vias = {QStringLiteral("Original"), QStringLiteral("Cópia d'arq."), QString(), QStringLiteral("4"), QStringLiteral("5")};
        v.observacoes = {QStringLiteral("Obs '1'"), QString(), QStringLiteral("Três\nlinhas\n'")};
        v.existencia = 2;
        v.vencimento = 1;
        v.a2 = 1;
        v.expPelmora = true;
        v.pelmoraDir = QStringLiteral("/srv/pasta d'arquivo");
        OVINTRA_VERIFICA(ParametrosGerais::grava(db, v));
        auto lidos = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(lidos);
        QCOMPARE(*lidos, v);

        auto q = testsupport::consulta(db, QStringLiteral("SELECT chave, dados FROM param ORDER BY chave"));
        OVINTRA_VERIFICA(q);
        QStringList linhas;
        while (q->next())
            linhas << q->value(0).toString() + QLatin1Char('=') + q->value(1).toString();
        QCOMPARE(linhas, QStringList({QStringLiteral("GestaoDocumentalDir=/srv/pasta d'arquivo"),
                                      QStringLiteral("GestaoDocumentalUsa=True"), QStringLiteral("OutroParametro=7")}));

        // And back again to the other values.
        v.expPelmora = false;
        v.codFor.clear();
        v.tipoprod = 22;
        v.dstipo = -1;
        v.existencia = v.vencimento = v.a2 = 0;
        OVINTRA_VERIFICA(ParametrosGerais::grava(db, v));
        lidos = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(lidos);
        QCOMPARE(*lidos, v);

        // Putting it into force: the working context follows, the link stays closed without a
        // database.
        v.dsbase.clear();
        v.pelmoraDir = QStringLiteral("/outra");
        OVINTRA_VERIFICA(ParametrosGerais::poeEmVigor(v));
        QVERIFY(!ModMain::ctx().bExpPelmora);
        QCOMPARE(ModMain::ctx().sPelmoraDir, QStringLiteral("/outra"));
        QVERIFY(!Empresas::bdTesouraria().isValid());
    }

    // A failure in the last table leaves the first two as they were.
    void umaTransaccao_data() { testsupport::linhasTiposBD(); }
    void umaTransaccao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        auto antes = ParametrosGerais::le(db);
        OVINTRA_VERIFICA(antes);
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TABLE param"));
        ParametrosGerais::Valores v = *antes;
        v.codFor = QStringLiteral("CLI");
        v.vias[0] = QStringLiteral("Mudada");
        QVERIFY(!ParametrosGerais::grava(db, v));
        auto q = testsupport::consulta(db, QStringLiteral("SELECT CODFOR FROM vrelprmstk"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), antes->codFor);
        q = testsupport::consulta(db, QStringLiteral("SELECT DESCRICAO_VIAS_1 FROM vrelprmfac"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toString(), antes->vias[0]);
    }

    // The production list: "Não usa", "Interna", then the exit types by abbreviation.
    void listas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        const auto l = ParametrosGerais::leListas(empresa.bd());
        OVINTRA_VERIFICA(l);
        QStringList textos;
        QList<qint64> codigos;
        for (const auto& e : l->producao) {
            textos << e.texto;
            codigos << e.codigo;
        }
        QCOMPARE(textos, QStringList({QStringLiteral("Não usa"), QStringLiteral("Interna"),
                                      QStringLiteral("(GR ) Guia de Remessa"), QStringLiteral("(SS ) Saída de Stock")}));
        QCOMPARE(codigos, QList<qint64>({-1, 0, 5, 22}));
        QVERIFY(!l->tiposTerceiro.isEmpty());
        QCOMPARE(ParametrosGerais::textoTipoProducao(QStringLiteral("ABCD"), QStringLiteral("X")), QStringLiteral("(ABCD) X"));
    }

    // Categories by name, the stored one selected or else the first; sub-categories of one.
    void categorias()
    {
        testsupport::InstalacaoTeste inst;
        criaTesouraria(inst, QStringLiteral("dorsa"));
        OVINTRA_VERIFICA(Empresas::abreLigacaoTesouraria(0, QStringLiteral("dorsa.db"), QStringLiteral("teste_cat")));
        {
            QSqlDatabase t = QSqlDatabase::database(QStringLiteral("teste_cat"), false);
            const auto c = ParametrosGerais::leCategorias(t);
            OVINTRA_VERIFICA(c);
            QCOMPARE(*c, ModBD::Lista({{QStringLiteral("Compras"), 2}, {QStringLiteral("Vendas"), 1}}));
            QCOMPARE(ParametrosGerais::indiceCategoria(*c, 1), 1);
            QCOMPARE(ParametrosGerais::indiceCategoria(*c, 99), 0);
            QCOMPARE(ParametrosGerais::indiceCategoria({}, 1), -1);
            const auto s = ParametrosGerais::leSubCategorias(t, 1);
            OVINTRA_VERIFICA(s);
            QCOMPARE(*s, ModBD::Lista({{QStringLiteral("Mercadorias"), 5}, {QStringLiteral("Servicos"), 6}}));
        }
        Empresas::fechaLigacao(QStringLiteral("teste_cat"));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("teste_cat")));
    }

    // The shared link is switched only when the new one opens: a database that cannot be
    // opened, or a kind without a choice, is told and the link in use stays.
    void trocaTesouraria()
    {
        testsupport::InstalacaoTeste inst;
        criaTesouraria(inst, QStringLiteral("velha"), QStringLiteral("Antiga"));
        criaTesouraria(inst, QStringLiteral("nova"), QStringLiteral("Actual"));
        OVINTRA_VERIFICA(Empresas::abreTesouraria(0, QStringLiteral("velha.db")));

        ParametrosGerais::Valores v;
        v.dstipo = 0;
        v.dsbase = QStringLiteral("falta.db");
        QVERIFY(!ParametrosGerais::poeEmVigor(v));
        QVERIFY(Empresas::bdTesouraria().isOpen());
        QCOMPARE(primeiraCategoria(Empresas::bdTesouraria()), QStringLiteral("Antiga"));
        v.dstipo = -1;
        v.dsbase = QStringLiteral("nova.db");
        QVERIFY(!ParametrosGerais::poeEmVigor(v));
        QCOMPARE(primeiraCategoria(Empresas::bdTesouraria()), QStringLiteral("Antiga"));

        v.dstipo = 0;
        OVINTRA_VERIFICA(ParametrosGerais::poeEmVigor(v));
        QVERIFY(Empresas::bdTesouraria().isOpen());
        QCOMPARE(primeiraCategoria(Empresas::bdTesouraria()), QStringLiteral("Actual"));
        QCOMPARE(ModMain::ctx().sBaseTesouraria, QStringLiteral("nova.db"));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("cnTesourariaNova")));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("cnTesourariaAnterior")));
    }
};

OVINTRA_SUITE(TstParametrosGerais)

} // namespace tst_parametrosgerais
#include "tst_parametrosgerais.moc"
