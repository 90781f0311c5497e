// The document register's rules on a company: the types of each tab (barred types and the
// stock-closing type left out), the date range kept in "DiasDif", the list of a type and period
// with its situation filters (a document transformed into several documents listed once), the
// translated columns (situation, user names of every code, destination type) and the situation
// change of the mark tools (permission, closing date, cancelling through the editor's
// cancellation, a cancelled document given its posting back). On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/MovimentosTeste.h"

#include "data/ConsultaGrelha.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>

namespace tst_manutencao {

using namespace testemov;
using Manutencao::Situacao;

namespace {

ColunasLista::ColunaLista coluna(const char* campo, const char* tabela = "vrelcabstk")
{
    ColunasLista::ColunaLista c;
    c.campo = QString::fromLatin1(campo);
    c.tabela = QString::fromLatin1(tabela);
    c.legenda = c.campo;
    return c;
}

// The rows of a list, read whole through the grid layer: each row as its cells.
QList<QVariantList> linhas(QSqlDatabase db, const Manutencao::Lista& l)
{
    ModBD::FonteConsulta fonte(db, l.comando.sql, l.comando.valores);
    if (!fonte.erro().isEmpty()) {
        QTest::qFail(qPrintable(fonte.erro()), __FILE__, __LINE__);
        return {};
    }
    fonte.defineChave(l.chave);
    const Grelhas::Bloco b = fonte.bloco(0, 1000, {}, {});
    if (!b.ok())
        QTest::qFail(qPrintable(b.erro), __FILE__, __LINE__);
    QList<QVariantList> r;
    for (const QVariantList& v : b.linhas)
        r << v;
    return r;
}

// The documents of the fixture, all of type 1 unless said: key, number, date, mark.
struct Doc {
    int chave;
    const char* numero;
    QDate data;
    int marca;
    int tipo = 1;
};

const QDate kHoje(2024, 3, 20);

void insereDocs(QSqlDatabase db)
{
    const Doc docs[] = {
        {1, "1", QDate(2024, 3, 13), 0},      // first day of the range
        {2, "2", QDate(2024, 3, 15), 1},      // cancelled
        {3, "3", QDate(2024, 3, 18), 2},      // closed
        {4, "4", QDate(2024, 3, 20), 0},      // last day: transformed into two documents
        {5, "5", QDate(2024, 3, 19), 0},      // a link without destination
        {6, "6", QDate(2024, 3, 12), 0},      // before the range
        {7, "7", QDate(2024, 3, 21), 0},      // after it
        {8, "8", QDate(2024, 3, 16), 0, 2},   // another type
    };
    for (const Doc& d : docs) {
        Cabecalho c;
        c.chave = d.chave;
        c.iTipo = d.tipo;
        c.sNumero = QString::fromLatin1(d.numero);
        c.dData = d.data;
        c.marca = d.marca;
        insereCabecalho(db, c);
    }
    corre(db, QStringLiteral("UPDATE vrelcabstk SET UTILIZADOR_S = CHAVE_CABECALHO * 50"));
    testedocs::defineTerceiro(db, QStringLiteral("CLI"), 12);
    // Two destinations of the same origin: older databases have no key on the links.
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite) {
        corre(db, QStringLiteral("DROP TABLE vreltrf"));
        corre(db, QStringLiteral("CREATE TABLE vreltrf (TIPODOC_ORG1 INTEGER, NRDOC_ORG1 VARCHAR(255), "
                                 "TIPODOC_DES2 INTEGER, NRDOC_DES2 VARCHAR(50))"));
    } else {
        corre(db, QStringLiteral("ALTER TABLE vreltrf DROP PRIMARY KEY"));
    }
    insereTransformacao(db, 1, QStringLiteral("4"), 5, QStringLiteral("G1"));
    insereTransformacao(db, 1, QStringLiteral("4"), 6, QStringLiteral("E1"));
    corre(db, QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1) VALUES (?, ?)"), {1, QStringLiteral("5")});
}

Manutencao::PedidoLista pedido(Situacao s)
{
    Manutencao::PedidoLista p;
    p.tipoDoc = 1;
    p.ate = kHoje;
    p.de = kHoje.addDays(-7);
    p.situacao = s;
    p.codUtil = 3;
    p.colunas = {coluna("NRDOC_S")};
    return p;
}

QStringList numeros(QSqlDatabase db, const Manutencao::Lista& l)
{
    QStringList r;
    for (const QVariantList& v : linhas(db, l))
        r << v.at(1).toString();
    return r;
}

} // namespace

class TstManutencao : public QObject {
    Q_OBJECT

private slots:
    void init() { ModMain::ctx().iCodUtil = 3; }

    void tiposDasAbas_data()
    {
        testsupport::linhasTiposBD();
    }
    void tiposDasAbas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        corre(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_NOME, DOC_ABRV) VALUES (?, ?, ?, ?, ?)"),
              {30, QStringLiteral("B"), QStringLiteral("O"), QStringLiteral("Lançamento"), QStringLiteral("LC")});
        corre(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_NOME, DOC_ABRV) VALUES (?, ?, ?, ?, ?)"),
              {31, QStringLiteral("P"), QStringLiteral("O"), QStringLiteral("Produção"), QStringLiteral("PR")});
        corre(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_NOME, DOC_ABRV) VALUES (?, ?, ?, ?, ?)"),
              {32, QStringLiteral("AV"), QStringLiteral("F"), QStringLiteral("Avença"), QStringLiteral("AV")});
        // Type 2 is barred to user 3, not to user 4.
        corre(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (?, ?, ?, ?, ?, ?)"),
              {3, 2, 0, 1, 1, 1});

        const auto codigos = [&](int aba, qint16 util) {
            const ResultadoDe<QList<Manutencao::TipoDocumento>> r = Manutencao::tiposDaAba(db, aba, util);
            QList<int> c;
            if (!r) {
                QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
                return c;
            }
            for (const Manutencao::TipoDocumento& t : *r)
                c << t.codigo;
            return c;
        };
        QCOMPARE(codigos(1, 3), (QList<int>{1, 3, 4, 15}));
        QCOMPARE(codigos(1, 4), (QList<int>{1, 2, 3, 4, 15}));
        QCOMPARE(codigos(2, 3), (QList<int>{11, 12}));
        // Internal documents: the stock-closing type 1002 is none of the user's types, and the
        // production type is on no tab.
        QCOMPARE(codigos(3, 3), (QList<int>{5, 6, 13, 21, 22, 23, 32}));
        QCOMPARE(codigos(4, 3), (QList<int>{30}));
        QCOMPARE(codigos(5, 3), (QList<int>{7, 14}));

        const ResultadoDe<QList<Manutencao::TipoDocumento>> vendas = Manutencao::tiposDaAba(db, 1, 3);
        OVINTRA_VERIFICA(vendas);
        QCOMPARE(vendas->first().texto, QStringLiteral("(FT ) Factura"));
        QCOMPARE(Manutencao::textoTipo(QStringLiteral("ECL"), QStringLiteral("Encomenda")), QStringLiteral("(ECL) Encomenda"));
        QCOMPARE(Manutencao::textoTipo(QStringLiteral("ABCD"), QStringLiteral("X")), QStringLiteral("(ABCD) X"));
    }

    void diasDiferenca_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<int>("dias");
        QTest::newRow("em falta") << QVariant() << 7;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 7;
        QTest::newRow("731") << QVariant(QStringLiteral("731")) << 7;
        QTest::newRow("730") << QVariant(QStringLiteral("730")) << 730;
        QTest::newRow("30") << QVariant(QStringLiteral("30")) << 30;
        QTest::newRow("negativo") << QVariant(QStringLiteral("-3")) << -3;
        QTest::newRow("texto") << QVariant(QStringLiteral("abc")) << 7;
        QTest::newRow("número e texto") << QVariant(QStringLiteral("30 dias")) << 30;
    }
    void diasDiferenca()
    {
        QFETCH(QVariant, guardado);
        QFETCH(int, dias);
        const std::optional<QString> g = guardado.isValid() ? std::optional<QString>(guardado.toString()) : std::nullopt;
        QCOMPARE(Manutencao::diasDiferenca(g), dias);
    }

    void situacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            const auto linha = [&](const char* nome, Situacao s, const QStringList& e) {
                QTest::addRow("%s %s", qPrintable(t), nome) << t << int(s) << e;
            };
            linha("todos", Situacao::Todos, {"1", "2", "3", "5", "4"});
            linha("normal", Situacao::Normal, {"1", "5", "4"});
            linha("eliminados", Situacao::Eliminados, {"2"});
            linha("fechados", Situacao::Fechados, {"3"});
            // Transformed into two documents, and listed once.
            linha("transformados", Situacao::Transformados, {"4"});
            linha("nao transformados", Situacao::NaoTransformados, {"1", "2", "3", "5"});
        }
    }
    void situacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(int, situacao);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        insereDocs(empresa.bd());
        const Manutencao::Lista l = Manutencao::lista(Dialecto::tipoDe(empresa.bd()), pedido(Situacao(situacao)));
        // In the order of date, number and third party.
        QCOMPARE(numeros(empresa.bd(), l), esperados);
    }

    void tipoEUtilizador_data() { testsupport::linhasTiposBD(); }
    void tipoEUtilizador()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        insereDocs(db);
        const Dialecto::TipoBD t = Dialecto::tipoDe(db);

        // No type chosen: no rows.
        Manutencao::PedidoLista p = pedido(Situacao::Todos);
        p.tipoDoc.reset();
        QVERIFY(numeros(db, Manutencao::lista(t, p)).isEmpty());
        // Another type, and a type barred to the user.
        p = pedido(Situacao::Todos);
        p.tipoDoc = 2;
        QCOMPARE(numeros(db, Manutencao::lista(t, p)), QStringList{QStringLiteral("8")});
        corre(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (?, ?, ?, ?, ?, ?)"),
              {3, 2, 0, 1, 1, 1});
        QVERIFY(numeros(db, Manutencao::lista(t, p)).isEmpty());
        // A range whose first date lies after its last lists nothing.
        p = pedido(Situacao::Todos);
        p.de = kHoje.addDays(3);
        QVERIFY(numeros(db, Manutencao::lista(t, p)).isEmpty());
    }

    void traducoes_data() { testsupport::linhasTiposBD(); }
    void traducoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        insereDocs(db);
        // Users of every code, above 100 too; a user without a name shows a blank.
        QSqlDatabase principal = empresa.principal();
        corre(principal, QStringLiteral("DELETE FROM mainutilizadores"));
        for (const auto& [cod, nome] : {std::pair<int, QVariant>{50, QStringLiteral("Ana")},
                                        {100, QStringLiteral("Bruno")},
                                        {150, QStringLiteral("Célia")},
                                        {200, QVariant(QMetaType(QMetaType::QString))}})
            corre(principal, QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW) VALUES (?, ?, ?)"),
                  {cod, nome, QStringLiteral("segredo")});
        const ResultadoDe<QHash<int, QString>> nomes = Manutencao::nomesUtilizadores(principal);
        OVINTRA_VERIFICA(nomes);
        QCOMPARE(nomes->size(), 4);
        QCOMPARE(nomes->value(150), QStringLiteral("Célia"));
        QVERIFY(!nomes->values().contains(QStringLiteral("segredo")));

        Manutencao::PedidoLista p = pedido(Situacao::Todos);
        p.colunas = {coluna("NRDOC_S"), coluna("MARCA_S"), coluna("UTILIZADOR_S"), coluna("TIPODOC_DES2", "vreltrf"),
                     coluna("NRDOC_DES2", "vreltrf")};
        p.utilizadores = *nomes;
        const Manutencao::Lista l = Manutencao::lista(Dialecto::tipoDe(db), p);
        QHash<QString, QStringList> porNumero;
        for (const QVariantList& v : linhas(db, l))
            porNumero.insert(v.at(1).toString(), {v.at(2).toString(), v.at(3).toString(), v.at(4).toString(),
                                                  v.at(5).toString()});
        QCOMPARE(porNumero.size(), 5);
        QCOMPARE(porNumero.value(QStringLiteral("1")), (QStringList{" ", "Ana", "", ""}));
        QCOMPARE(porNumero.value(QStringLiteral("2")), (QStringList{"Eliminado", "Bruno", "", ""}));
        QCOMPARE(porNumero.value(QStringLiteral("3")), (QStringList{"Entregue", "Célia", "", ""}));
        // Transformed into a delivery note (5, "GR") and an order (6): one row, the first link.
        QCOMPARE(porNumero.value(QStringLiteral("4")), (QStringList{" ", "", "GR", "G1"}));
        QCOMPARE(porNumero.value(QStringLiteral("5")).first(), QStringLiteral(" "));
        // The translated columns are texts; the others keep the kinds of the data model.
        QCOMPARE(l.colunas.at(2).tipo, Grelhas::TipoColuna::Texto);
        QCOMPARE(l.modos.at(2), Grelhas::ModoFiltro::Contem);
        QCOMPARE(l.colunas.at(0).nome, QStringLiteral("CHAVE_CABECALHO"));
        QCOMPARE(l.primeiraOculta, 6);
    }

    void mudaSituacao_data() { testsupport::linhasTiposBD(); }
    void mudaSituacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        insereDocs(db);
        const auto marca = [&](int chave) {
            return valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt();
        };
        const auto movimentos = [&](const char* numero) {
            return conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"),
                         {QString::fromLatin1(numero)});
        };
        int perguntas = 0;
        const auto sim = [&] {
            ++perguntas;
            return true;
        };
        Manutencao::PedidoSituacao p;
        p.codUtil = 3;

        // Closed to normal, after a "no".
        p.vChave = 3;
        p.marca = 0;
        Manutencao::ResultadoSituacao r = Manutencao::mudaSituacao(db, {}, p, [] { return false; });
        OVINTRA_RECUSA(r, "");
        QCOMPARE(marca(3), 2);
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bMudado);
        QCOMPARE(marca(3), 0);

        // The closing date: a document dated on it stays as it is, without a question.
        QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 3, 18)));
        p.marca = 2;
        perguntas = 0;
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_RECUSA(r, Movimentos::textoFechoExistente(QDate(2024, 3, 18)));
        QCOMPARE(r.recusa->titulo, QStringLiteral("Fecho existente"));
        QCOMPARE(perguntas, 0);
        QCOMPARE(marca(3), 0);
        QVERIFY(testsupport::defineDataFecho(db, std::nullopt));

        // Without the permission to change movements.
        corre(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (?, ?, ?, ?, ?, ?)"),
              {3, 0, 4, 0, 1, 0});
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_RECUSA(r, Manutencao::textoSemPermissaoAlterar());
        QCOMPARE(marca(3), 0);
        corre(db, QStringLiteral("DELETE FROM vrelperm"));

        // "Eliminado" is the editor's cancellation: the document's posting goes with it, and a
        // transformed document is refused.
        corre(db, QStringLiteral("UPDATE vrelcabstk SET LIQU_TD = 50 WHERE CHAVE_CABECALHO = 1"));
        insereMovimentoCco(db, 90, QStringLiteral("CLI"), 12, 1001, QStringLiteral("1"));
        p.vChave = 1;
        p.marca = 1;
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_VERIFICA(r);
        QVERIFY(r.bMudado);
        QCOMPARE(marca(1), 1);
        QCOMPARE(movimentos("1"), 0);
        p.vChave = 4;
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        // The register shows it as critical (the editor as information).
        OVINTRA_RECUSA(r, Movimentos::textoTransformado());
        QCOMPARE(r.recusa->icone, Prompt::Icone::Critico);
        QCOMPARE(marca(4), 0);

        // Made "Normal" again, the cancelled document gets its posting back, once.
        p.vChave = 1;
        p.marca = 0;
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_VERIFICA(r);
        QCOMPARE(marca(1), 0);
        QCOMPARE(movimentos("1"), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_VAL FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"),
                       {QStringLiteral("1")})
                     .toDouble(),
                 50.0);
        p.marca = 2;
        OVINTRA_VERIFICA(Manutencao::mudaSituacao(db, {}, p, sim));
        QCOMPARE(movimentos("1"), 1);
        // A kind the editor does not post (an order) is not posted when it counts again.
        p.marca = 1;
        OVINTRA_VERIFICA(Manutencao::mudaSituacao(db, {}, p, sim));
        QCOMPARE(movimentos("1"), 0);
        corre(db, QStringLiteral("UPDATE vreldocstk SET DOC_TIPO = 'N' WHERE DOC_COD = 1"));
        p.marca = 0;
        OVINTRA_VERIFICA(Manutencao::mudaSituacao(db, {}, p, sim));
        QCOMPARE(marca(1), 0);
        QCOMPARE(movimentos("1"), 0);

        // A key without header.
        p.vChave = 99;
        r = Manutencao::mudaSituacao(db, {}, p, sim);
        OVINTRA_RECUSA(r, "Este movimento não se encontra na base de dados.");
        QCOMPARE(r.recusa->titulo, QStringLiteral("Desconhecido"));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstManutencao)

} // namespace tst_manutencao
#include "tst_manutencao.moc"
