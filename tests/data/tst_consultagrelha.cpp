// The rows of a list read through the grid layer: filters bound as literal, case- and
// accent-insensitive conditions, prefix against contains, ordering by a column chosen by
// index, chunks that cover every row once, failures reported, and the SQL Server form of a
// chunk read as text. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ConsultaGrelha.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "support/BaseDados.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSignalSpy>
#include <QTest>
#include <set>


namespace tst_consultagrelha {

using Grelhas::Filtro;
using Grelhas::Filtros;
using Grelhas::ModoFiltro;
using Grelhas::Ordem;
using ModBD::FonteConsulta;

namespace {

// IDs 1 to 12 come from kLinhas, so this must equal its number of entries: kEscolhidasSql binds it
// as the upper limit of ID, and the generic rows start at the next ID.
constexpr int kEscolhidas = 12;   // rows with ID 1..12; the generic rows follow
// Gives IDs 13 to 312, so the table holds 312 rows, far more than the chunk sizes 7, 13 and 64
// used below.
constexpr int kGenericos = 300;

// The texts are UTF-8 and are decoded on insertion. A null nome becomes an SQL NULL, while cidade
// must not be null.
struct Escolhida {
    int id;
    const char* nome;
    const char* cidade;
    double valor;
};

// Names chosen so that a wrong fold, a wildcard taken from the user's text or a quote that
// reaches the statement shows up as a wrong set of rows.
const Escolhida kLinhas[] = {
    {1, "Álvaro Nunes", "Lisboa", 10},
    {2, "alvaro pires", "Porto", 20},
    {3, "ALVES Lda", "Évora", 30},
    {4, "Desconto 50% Lda", "Braga", 50.5},
    {5, "Loja 50 Lda", "Braga", 5},
    {6, "a_b Serviços", "Faro", 60},
    {7, "axb Comércio", "Faro", 70},
    {8, "O'Neil & Filhos", "Porto", 80},
    {9, "Zé Manel", "Viseu", 90},
    {10, "Conceição Lopes", "Lisboa", 100},
    {11, nullptr, "Lisboa", 110},
    {12, "Oferta! Já", "Évora", 120},
};

// Generic row i takes the city at i % 3, so each city gets 100 of the 300 rows. Those long runs of
// equal values are what make ordering by CIDADE depend on a tie-break.
const QStringList kCidades = {QStringLiteral("Lisboa"), QStringLiteral("Porto"), QStringLiteral("Évora")};

// A database of the kind with the clientes table.
struct Base {
    // Declared before db so that it is constructed first and destroyed last: the handle in db is
    // released while the installation still exists.
    testsupport::InstalacaoTeste inst;
    QSqlDatabase db;
    TipoBD tipo;

    // Any kind other than "sqlite" is taken as TipoBD::MySQL, which is also the dialect of
    // "mariadb". A new name in kindRows() would silently fall there too.
    explicit Base(const QString& t)
        : inst(t)
        , tipo(t == QLatin1String("sqlite") ? TipoBD::SQLite : TipoBD::MySQL)
    {
        // Every Base starts from an empty database, so a test may change or drop the table without
        // touching the next data row.
        db = inst.abreVazia(QStringLiteral("vrelgrelha"), QStringLiteral("tst_consultagrelha"));
        // SQLite keeps program-defined collations and functions per connection, so this has to run
        // on db itself, once it is open and before the statements that need them.
        Dialecto::registaColacao(db);
        using Dialecto::TipoCampo;
        const QString sql = QStringLiteral("CREATE TABLE clientes (ID %1 PRIMARY KEY, NOME %2, CIDADE %3, VALOR %4)%5")
                                .arg(Dialecto::tipoColuna(tipo, TipoCampo::Inteiro),
                                     Dialecto::tipoColuna(tipo, TipoCampo::Texto, 60, true),
                                     Dialecto::tipoColuna(tipo, TipoCampo::Texto, 30, true),
                                     Dialecto::tipoColuna(tipo, TipoCampo::Numero), Dialecto::sufixoTabela(tipo));
        OVINTRA_EXECUTA(db, sql);
        const QString ins = QStringLiteral("INSERT INTO clientes (ID, NOME, CIDADE, VALOR) VALUES (?, ?, ?, ?)");
        // One transaction around all 312 inserts: without it SQLite would commit each row on its
        // own, and this fixture is built again for every data row.
        db.transaction();
        // Row 11 has no name. The typed null QVariant binds it as NULL rather than as empty text,
        // which the "texto vazio nao filtra" case depends on.
        for (const Escolhida& e : kLinhas)
            OVINTRA_EXECUTA(db, ins,
                            {e.id, e.nome ? QVariant(QString::fromUtf8(e.nome)) : QVariant(QMetaType(QMetaType::QString)),
                             QString::fromUtf8(e.cidade), e.valor});
        // For i = 1 the row is ID 13, "Cliente 0001", Porto, 1.5; for i = 300 it is ID 312,
        // "Cliente 0300", Lisboa, 450. The zero padding to four digits lets a prefix select a
        // known block of names.
        for (int i = 1; i <= kGenericos; ++i)
            OVINTRA_EXECUTA(db, ins,
                            {kEscolhidas + i, QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0')),
                             kCidades.at(i % 3), i * 1.5});
        db.commit();
    }
};

// Takes the first column of each row in the order read, so the comparisons check order as well as
// content. It suits only statements whose column 0 is the ID.
QList<int> ids(const Grelhas::Bloco& b)
{
    QList<int> r;
    for (const QVariantList& l : b.linhas)
        r << l.value(0).toInt();
    return r;
}

QStringList kindRows()
{
    return {QStringLiteral("sqlite"), QStringLiteral("mariadb")};
}

// Filters and orders name columns by position in this list: 0 is ID, 1 NOME, 2 CIDADE and 3 VALOR.
// Changing the order of the columns would change the meaning of every case below.
const QString kTodas = QStringLiteral("SELECT ID, NOME, CIDADE, VALOR FROM clientes");
const QString kEscolhidasSql = QStringLiteral("SELECT ID, NOME, CIDADE, VALOR FROM clientes WHERE ID <= ?");

} // namespace

// Qt Test calls the slot with the _data suffix first and then runs the test slot once per row it
// made. The QFETCH names must match the addColumn names and types.
class TstConsultaGrelha : public QObject {
    Q_OBJECT
private slots:
    void filtros_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Filtros>("filtros");
        QTest::addColumn<QList<int>>("esperados");
        // Each case pairs filters, given as column, text and mode, with the IDs expected among the
        // twelve chosen rows. The near misses matter: if "%" worked as a wildcard, "50%" would
        // also find row 5, and if "_" did, "a_b" would also find row 7. The empty text must keep
        // row 11, whose NULL name would fail a LIKE condition.
        const struct {
            const char* nome;
            Filtros filtros;
            QList<int> esperados;
        } casos[] = {
            {"sem acento minusculas", {{1, QStringLiteral("alvaro"), ModoFiltro::Prefixo}}, {1, 2}},
            {"maiusculas", {{1, QStringLiteral("ALV"), ModoFiltro::Prefixo}}, {1, 2, 3}},
            {"filtro com acento", {{1, QStringLiteral("Álv"), ModoFiltro::Prefixo}}, {1, 2, 3}},
            {"cedilha e til", {{1, QStringLiteral("conceicao"), ModoFiltro::Prefixo}}, {10}},
            {"prefixo nao acha o meio", {{1, QStringLiteral("nunes"), ModoFiltro::Prefixo}}, {}},
            {"contem acha o meio", {{1, QStringLiteral("NUNES"), ModoFiltro::Contem}}, {1}},
            {"percentagem literal", {{1, QStringLiteral("50%"), ModoFiltro::Contem}}, {4}},
            {"percentagem sozinha", {{1, QStringLiteral("%"), ModoFiltro::Contem}}, {4}},
            {"sublinhado literal", {{1, QStringLiteral("a_b"), ModoFiltro::Contem}}, {6}},
            {"caracter de escape", {{1, QStringLiteral("a!"), ModoFiltro::Contem}}, {12}},
            {"apostrofo", {{1, QStringLiteral("o'neil"), ModoFiltro::Prefixo}}, {8}},
            {"numero como texto", {{3, QStringLiteral("50"), ModoFiltro::Prefixo}}, {4}},
            {"dois filtros", {{1, QStringLiteral("alv"), ModoFiltro::Prefixo}, {2, QStringLiteral("porto"), ModoFiltro::Prefixo}},
             {2}},
            {"cidade com acento", {{2, QStringLiteral("evora"), ModoFiltro::Prefixo}}, {3, 12}},
            {"texto vazio nao filtra", {{1, QString(), ModoFiltro::Contem}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        };
        // Every case runs on each kind under a tag such as "sqlite:percentagem literal", so a
        // failure names both the database and the case.
        for (const QString& t : kindRows())
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QString::fromLatin1(c.nome)))
                    << t << c.filtros << c.esperados;
    }

    void filtros()
    {
        QFETCH(QString, tipo);
        QFETCH(Filtros, filtros);
        QFETCH(QList<int>, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        // The statement has a placeholder of its own, bound here to 12, so the values of the
        // filters have to be added after it without displacing it.
        FonteConsulta fonte(b.db, kEscolhidasSql, {kEscolhidas});
        QVERIFY2(fonte.erro().isEmpty(), qPrintable(fonte.erro()));
        fonte.defineChave(0);
        // The limit of 100 is above the twelve possible rows, so a missing ID means the filter
        // dropped it and not that the chunk was cut. No order is chosen, and the expected lists
        // rise by ID, the key.
        const Grelhas::Bloco r = fonte.bloco(0, 100, filtros, Ordem{});
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(ids(r), esperados);
    }

    void ordem_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("direccao");
        QTest::addColumn<QList<int>>("esperados");
        // Names compared without case and accents: "Álvaro Nunes" sits with "alvaro pires".
        for (const QString& t : kindRows()) {
            // Row 10, "Conceição Lopes", comes before row 9, "Zé Manel". A comparison by character
            // code would instead put "Álvaro Nunes" last, since "Á" lies after "Z".
            QTest::newRow(qPrintable(t + QStringLiteral(":nome asc"))) << t << 1 << int(Qt::AscendingOrder)
                                                                       << QList<int>{1, 2, 3, 10, 9};
            QTest::newRow(qPrintable(t + QStringLiteral(":nome desc"))) << t << 1 << int(Qt::DescendingOrder)
                                                                        << QList<int>{9, 10, 3, 2, 1};
            // The values are 100, 90, 30, 20 and 10 for rows 10, 9, 3, 2 and 1. Compared as text,
            // 100 would fall next to 10 instead of first.
            QTest::newRow(qPrintable(t + QStringLiteral(":valor desc"))) << t << 3 << int(Qt::DescendingOrder)
                                                                         << QList<int>{10, 9, 3, 2, 1};
            // Évora sorts under E, ahead of Lisboa. Rows 1 and 10 are both in Lisboa, so the key
            // decides between them and puts 1 first.
            QTest::newRow(qPrintable(t + QStringLiteral(":cidade asc, chave"))) << t << 2 << int(Qt::AscendingOrder)
                                                                                << QList<int>{3, 1, 10, 2, 9};
        }
    }

    void ordem()
    {
        QFETCH(QString, tipo);
        QFETCH(int, coluna);
        QFETCH(int, direccao);
        QFETCH(QList<int>, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        // The statement's own bound values come before the grid's.
        FonteConsulta fonte(b.db, QStringLiteral("SELECT ID, NOME, CIDADE, VALOR FROM clientes WHERE ID IN (?, ?, ?, ?, ?)"),
                            {9, 3, 10, 1, 2});
        fonte.defineChave(0);
        // The direction travels through the data table as an int and is turned back into
        // Qt::SortOrder here.
        const Grelhas::Bloco r = fonte.bloco(0, 50, {}, Ordem{coluna, Qt::SortOrder(direccao)});
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(ids(r), esperados);
    }

    void blocos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Filtros>("filtros");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("tamanho");
        for (const QString& t : kindRows()) {
            // Ordered by a column full of equal values: only the key keeps chunks apart.
            QTest::newRow(qPrintable(t + QStringLiteral(":cidade"))) << t << Filtros{} << 2 << 7;
            // The prefix matches "Cliente 0100" to "Cliente 0199", which is 100 rows: seven full
            // chunks of 13 and a last one of 9.
            QTest::newRow(qPrintable(t + QStringLiteral(":filtrado"))) << t
                                                                       << Filtros{{1, QStringLiteral("cliente 01"), ModoFiltro::Prefixo}}
                                                                       << 2 << 13;
            // Column -1 stands for no chosen order. The chunks must still agree with the single
            // read, with only the key to fix the sequence.
            QTest::newRow(qPrintable(t + QStringLiteral(":sem ordem"))) << t << Filtros{} << -1 << 64;
        }
    }

    void blocos()
    {
        QFETCH(QString, tipo);
        QFETCH(Filtros, filtros);
        QFETCH(int, coluna);
        QFETCH(int, tamanho);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        // Held by pointer because the model takes ownership further down. The reference read has
        // to happen before that move, as fonte is empty afterwards.
        auto fonte = std::make_unique<FonteConsulta>(b.db, kTodas);
        fonte->defineChave(0);
        const Ordem ordem{coluna, Qt::DescendingOrder};
        // The limit is far above the 312 rows, so this single read holds the complete result
        // against which the chunks are compared.
        const Grelhas::Bloco tudo = fonte->bloco(0, 100000, filtros, ordem);
        QVERIFY2(tudo.ok(), qPrintable(tudo.erro));
        // Guards the test itself: with a result that fits in one chunk, the loop below would prove
        // nothing.
        QVERIFY(tudo.linhas.size() > static_cast<size_t>(tamanho));

        // The model reads chunk after chunk: the same rows, each once, in the same order.
        Grelhas::ModeloConsulta modelo(std::move(fonte));
        modelo.defineTamanhoBloco(tamanho);
        modelo.defineOrdem(ordem);
        modelo.defineFiltros(filtros);
        // The model already holds its first chunk although fetchMore has not been called, which is
        // why leituras starts at 1.
        QCOMPARE(modelo.rowCount(), tamanho);
        int leituras = 1;
        while (modelo.canFetchMore({})) {
            modelo.fetchMore({});
            ++leituras;
        }
        // A failed read also ends the loop, because canFetchMore then turns false. Checking the
        // error first keeps a failure from showing up as a mere wrong count.
        QVERIFY2(modelo.erro().isEmpty(), qPrintable(modelo.erro()));
        QCOMPARE(modelo.rowCount(), static_cast<int>(tudo.linhas.size()));
        // 312 rows in chunks of 7 take 312 / 7 + 1 = 45 reads, the last one short. The formula
        // relies on the total not being a multiple of the chunk size, which holds for the three
        // cases; keep that in mind when adding one.
        QCOMPARE(leituras, static_cast<int>(tudo.linhas.size()) / tamanho + 1);
        std::set<int> vistos;
        for (int i = 0; i < modelo.rowCount(); ++i) {
            QCOMPARE(modelo.valor(i, 0), tudo.linhas[static_cast<size_t>(i)].value(0));
            // insert() reports false in second when the ID was already there, so a row repeated at
            // the border of two chunks fails here.
            QVERIFY(vistos.insert(modelo.valor(i, 0).toInt()).second);
        }
    }

    // A key of two columns (neither alone tells rows apart) and the columns that follow a sort
    // column: chunks read every row once, in the order sort column, its followers, key.
    void chaveCompostaEDesempate_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("direccao");
        for (const QString& t : kindRows()) {
            QTest::newRow(qPrintable(t + QStringLiteral(":asc"))) << t << int(Qt::AscendingOrder);
            QTest::newRow(qPrintable(t + QStringLiteral(":desc"))) << t << int(Qt::DescendingOrder);
        }
    }
    void chaveCompostaEDesempate()
    {
        QFETCH(QString, tipo);
        QFETCH(int, direccao);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        // ID 27 gives CAB 20 and LIN 7. CAB is shared by up to ten rows and LIN by about thirty,
        // but the pair adds up to the ID and so is unique.
        const QString sql = QStringLiteral("SELECT ID - (ID % 10) AS CAB, ID % 10 AS LIN, CIDADE FROM clientes WHERE ID > ?");
        auto fonte = std::make_unique<FonteConsulta>(b.db, sql, QVariantList{kEscolhidas});
        QVERIFY2(fonte->erro().isEmpty(), qPrintable(fonte->erro()));
        fonte->defineChave(QList<int>{0, 1});
        // Column 1, LIN, follows column 2, CIDADE, whenever the latter is the sort column. Among
        // the Porto rows, ascending, IDs 13 and 43 (LIN 3) therefore come before ID 16 (LIN 6).
        fonte->defineDesempate(2, {1});
        const auto d = Qt::SortOrder(direccao);
        Grelhas::ModeloConsulta modelo(std::move(fonte));
        modelo.defineTamanhoBloco(7);
        modelo.defineOrdem(Ordem{2, d});
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QVERIFY2(modelo.erro().isEmpty(), qPrintable(modelo.erro()));
        QCOMPARE(modelo.rowCount(), kGenericos);
        std::set<std::pair<int, int>> vistos;
        for (int i = 0; i < modelo.rowCount(); ++i) {
            const std::pair<int, int> chave{modelo.valor(i, 0).toInt(), modelo.valor(i, 1).toInt()};
            QVERIFY(vistos.insert(chave).second);
            // The first row has no predecessor to compare with, but its key has already been
            // recorded above.
            if (i == 0)
                continue;
            // The cities are compared with the program's own name comparison, as the database
            // order ignores accents: plain QString order would put "Évora" after "Porto" and
            // reject a correct result.
            const int c = Dialecto::comparaNomes(modelo.valor(i - 1, 2).toString(), modelo.valor(i, 2).toString());
            // The pair is turned round to LIN, CAB, since the follower is compared before what is
            // left of the key. In descending order the follower and the key descend together with
            // the sort column.
            const std::pair<int, int> antes{modelo.valor(i - 1, 1).toInt(), modelo.valor(i - 1, 0).toInt()};
            const std::pair<int, int> agora{chave.second, chave.first};
            if (d == Qt::AscendingOrder)
                QVERIFY(c < 0 || (c == 0 && antes < agora));
            else
                QVERIFY(c > 0 || (c == 0 && antes > agora));
        }
        // The statement names the sort column, its follower and then the key's columns.
        const QStringList citadas = {QStringLiteral("\"c0\""), QStringLiteral("\"c1\""), QStringLiteral("\"c2\"")};
        // Builds the text without running it. The key is columns 0 and 1 and the follower is
        // column 1, so LIN belongs to both lists; it must appear once, in the follower's place,
        // leaving only "c0" for the key.
        const auto i = FonteConsulta::instrucaoBloco(TipoBD::SQLite, sql, {1}, citadas, {0, 1}, {1}, 0, 10, {},
                                                     Ordem{2, Qt::AscendingOrder});
        QVERIFY(i.has_value());
        QVERIFY2(i->sql.contains(QStringLiteral("ORDER BY \"c2\" ASC, \"c1\" ASC, \"c0\" ASC LIMIT")), qPrintable(i->sql));
    }

    void falhas_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : kindRows())
            QTest::newRow(qPrintable(t)) << t;
    }

    void falhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Base b(tipo);
        {
            // The bad statement already fails in the constructor, which keeps the error and leaves
            // the columns empty. The source can still be handed to a model.
            auto fonte = std::make_unique<FonteConsulta>(b.db, QStringLiteral("SELECT NADA FROM naoexiste"));
            QVERIFY(!fonte->erro().isEmpty());
            QVERIFY(fonte->colunas().isEmpty());
            Grelhas::ModeloConsulta modelo(std::move(fonte));
            QSignalSpy falhou(&modelo, &Grelhas::ModeloConsulta::falhou);
            // The model offers one read even though its source is broken. That read is what emits
            // falhou and stores the error, so a view learns of the failure by the usual path.
            QVERIFY(modelo.canFetchMore({}));
            modelo.fetchMore({});
            QCOMPARE(falhou.count(), 1);
            QVERIFY(!modelo.erro().isEmpty());
            QVERIFY(!modelo.canFetchMore({}));   // no loop of failing reads
            QCOMPARE(modelo.rowCount(), 0);
        }
        // A filter or order on a column that is not there fails without reaching the database.
        FonteConsulta fonte(b.db, kTodas);
        // The table still exists at this point, so the two refusals that follow can only come from
        // the column numbers.
        QVERIFY(fonte.erro().isEmpty());
        // Valid columns are 0 to 3, so 4 is the first one out of range.
        QVERIFY(!fonte.bloco(0, 10, {{4, QStringLiteral("x"), ModoFiltro::Prefixo}}, {}).ok());
        QVERIFY(!fonte.bloco(0, 10, {}, Ordem{7, Qt::AscendingOrder}).ok());
        // A failure of the database while reading a chunk reaches the model.
        OVINTRA_EXECUTA(b.db, QStringLiteral("DROP TABLE clientes"));
        // The source was created while the table existed and has no error of its own. The failure
        // appears only on this read and must come back in the Bloco, with no rows.
        const Grelhas::Bloco r = fonte.bloco(0, 10, {}, {});
        QVERIFY(!r.ok());
        QVERIFY(r.linhas.empty());
    }

    // The fold of the SQLite functions and the fold of the in-memory grids agree, so that a
    // list filters the same whether it reads a database or memory.
    void dobraIgualEmMemoria_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("filtro");
        // Pairs of text and filter, with no expected result: a case passes when both
        // implementations give the same answer. They cover letters that change length when folded,
        // as in "ß" against "SS", characters outside the 16-bit range, an empty filter, and a
        // filter longer than its text.
        const char* pares[][2] = {
            {"Álvaro", "alv"},
            {"A\u0301lvaro", "álvaro"},     // decomposed accent
            {"ÇÃO", "cao"},
            {"straße", "STRASSE"},
            {"ΑΛΦΑ", "αλφα"},
            {"Ǆemal", "ǆe"},
            {"naïve café", "cafe"},
            {"nada", ""},
            {"😀 sorriso", "sorr"},
            {"😀 sorriso", "😀"},
            {"ab", "abc"},
            {"Øster", "oster"},
            {"x%y_z", "%y_"},
        };
        for (const auto& p : pares)
            QTest::newRow(qPrintable(QString::fromUtf8(p[0]) + QStringLiteral(" / ") + QString::fromUtf8(p[1])))
                << QString::fromUtf8(p[0]) << QString::fromUtf8(p[1]);
    }

    void dobraIgualEmMemoria()
    {
        QFETCH(QString, texto);
        QFETCH(QString, filtro);
        Base b(QStringLiteral("sqlite"));
        // Both functions take the text first and the filter second, and return 1 for a match. One
        // row gives the contains result in column 0 and the prefix result in column 1.
        auto q = testsupport::consulta(b.db, QStringLiteral("SELECT ovintra_contem(?, ?), ovintra_comeca(?, ?)"),
                                       {texto, filtro, texto, filtro});
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toInt() == 1, Grelhas::correspondeFiltro(texto, filtro, ModoFiltro::Contem));
        QCOMPARE(q->value(1).toInt() == 1, Grelhas::correspondeFiltro(texto, filtro, ModoFiltro::Prefixo));
    }

    // SQL Server is not run here: its chunk statement is checked by its properties.
    void sqlServer()
    {
        const QStringList citadas = {Dialecto::citaIdentificador(TipoBD::SQLServer, FonteConsulta::nomeGerado(0)),
                                     Dialecto::citaIdentificador(TipoBD::SQLServer, FonteConsulta::nomeGerado(1))};
        QString erro;
        // The arguments after the column names are the key column 0, the offset 40 and the chunk
        // size 20. The filter text mixes LIKE wildcards with a quote so that one case covers
        // escaping and binding.
        const auto i = FonteConsulta::instrucaoBloco(
            TipoBD::SQLServer, QStringLiteral("SELECT A, B FROM t WHERE X = ?"), {5}, citadas, 0, 40, 20,
            {{1, QStringLiteral("50%[x]'"), ModoFiltro::Contem}}, Ordem{1, Qt::DescendingOrder}, &erro);
        QVERIFY2(i.has_value(), qPrintable(erro));
        const QString sql = i->sql;
        // No LIMIT or TOP; the chunk at the very end, after an ORDER BY of the sort column and the key.
        QVERIFY(!sql.contains(QLatin1String("LIMIT"), Qt::CaseInsensitive));
        QVERIFY(!sql.contains(QLatin1String("TOP "), Qt::CaseInsensitive));
        QVERIFY(sql.endsWith(QLatin1String("OFFSET ? ROWS FETCH NEXT ? ROWS ONLY")));
        // The last ORDER BY is the one that governs the chunk. The searches after it start from
        // this position, so that mentions of the columns in the filter or the select list do not
        // count.
        const qsizetype ordem = sql.lastIndexOf(QLatin1String("ORDER BY "));
        QVERIFY(ordem > sql.indexOf(QLatin1String("WHERE ")));
        // indexOf gives -1 when the text is absent, which also fails this comparison, so presence
        // and position are checked together.
        QVERIFY(sql.indexOf(QLatin1String("[c1] DESC"), ordem) > ordem);
        QVERIFY(sql.indexOf(QLatin1String("[c0]"), ordem) > sql.indexOf(QLatin1String("[c1]"), ordem));
        // The filter is a bound LIKE in the accent-insensitive collation; the user's text never
        // reaches the statement.
        QVERIFY(sql.contains(QLatin1String("COLLATE Latin1_General_CI_AI LIKE ?")));
        QVERIFY(sql.contains(QLatin1String("ESCAPE '!'")));
        // The filter holds the only "50" among the inputs, so finding it in the statement would
        // mean that the user's text had been written there instead of bound.
        QVERIFY(!sql.contains(QLatin1String("50")));
        QCOMPARE(sql.count(QLatin1Char('?')), i->valores.size());
        // The four values are, in order, the statement's own 5, the LIKE pattern, the offset 40
        // and the row count 20. Their order has to follow the placeholders, as these are bound by
        // position.
        QCOMPARE(i->valores.size(), 4);
        QCOMPARE(i->valores.at(0), QVariant(5));
        const QString padrao = i->valores.at(1).toString();
        // The outer percent signs are the wildcards of a contains filter. Those from the user's
        // text carry "!" before them, and so does "[", which opens a character set in a SQL Server
        // LIKE.
        QVERIFY(padrao.startsWith(QLatin1Char('%')) && padrao.endsWith(QLatin1Char('%')));
        QVERIFY(padrao.contains(QLatin1String("!%")) && padrao.contains(QLatin1String("![")));
        // OFFSET comes first, then the number of rows.
        QCOMPARE(i->valores.at(2).toLongLong(), 40);
        QCOMPARE(i->valores.at(3).toInt(), 20);

        // Without a chosen order OFFSET still gets the ORDER BY it needs.
        const auto semOrdem = FonteConsulta::instrucaoBloco(TipoBD::SQLServer, QStringLiteral("SELECT A, B FROM t"), {},
                                                            citadas, -1, 0, 20, {}, {});
        QVERIFY(semOrdem.has_value());
        QVERIFY(semOrdem->sql.contains(QLatin1String("ORDER BY (SELECT NULL) OFFSET ? ROWS")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstConsultaGrelha)

} // namespace tst_consultagrelha
#include "tst_consultagrelha.moc"
