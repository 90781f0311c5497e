// The statements of the search dialogs and of the advanced search, run through the grid
// layer on a company database: filters typed by the user taken literally (an apostrophe, "%",
// an accented capital), deactivated rows, the documents of a type and range without the types
// barred to the user, the order each heading gives, and the advanced search's field catalogue,
// conditions and bound values. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/ConsultaGrelha.h"
#include "data/DialectoDdl.h"
#include "data/PesquisaTeste.h"
#include "data/dialogos/Pesquisa.h"
#include "data/dialogos/ProcuraAvancada.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTest>


namespace tst_pesquisa {

using Grelhas::Filtro;
using Grelhas::Filtros;
using Grelhas::ModoFiltro;
using Grelhas::Ordem;
using ProcuraAvancada::Condicao;
using ProcuraAvancada::Pedido;
using ProcuraAvancada::Tabela;
using namespace testepesquisa;

namespace {

// Every row of a list with its filters and order, read through the grid layer's source.
std::vector<QVariantList> linhas(QSqlDatabase db, const Pesquisa::Lista& l, const Filtros& filtros = {},
                                 std::optional<Ordem> ordem = std::nullopt)
{
    // The statement and its values stay apart up to the source, so what a caller passes to
    // Pesquisa, such as the type "C'", is bound and not written into the SQL.
    ModBD::FonteConsulta fonte(db, l.comando.sql, l.comando.valores);
    // A source that could not be set up logs its error and gives an empty list; a case that
    // expects rows then fails on the comparison, with the cause in the log.
    if (!fonte.erro().isEmpty()) {
        qWarning() << fonte.erro();
        return {};
    }
    // The key and the tie-breaks come from the list itself and are set before the first block is
    // read, so the rows are ordered here by the same rules the list declares.
    fonte.defineChave(l.chave);
    // Each entry pairs a column with its tie-break, hence the iterator: a range loop over the map
    // would give the values without the columns they belong to.
    for (auto it = l.desempates.cbegin(); it != l.desempates.cend(); ++it)
        fonte.defineDesempate(it.key(), it.value());
    // One block from row 0 with room for 1000 rows takes in the whole sample data. With no order
    // given, the list's own colunaOrdem is used, ascending; documentos() passes an order to try
    // the other headings.
    const Grelhas::Bloco b = fonte.bloco(0, 1000, filtros, ordem.value_or(Ordem{l.colunaOrdem, Qt::AscendingOrder}));
    if (!b.ok())
        qWarning() << b.erro;
    return b.linhas;
}

// Takes one column of the rows as text, in the order read. QList::value gives an empty QVariant
// for a column past the end, so a wrong index shows up as empty strings in the comparison and not
// as a crash.
QStringList coluna(const std::vector<QVariantList>& ls, int c)
{
    QStringList r;
    for (const QVariantList& l : ls)
        r << l.value(c).toString();
    return r;
}

// Builds the expected names from narrow literals, read as UTF-8 because many hold accented
// letters; read as Latin-1, "É" would turn into two characters and match no row.
QStringList textos(std::initializer_list<const char*> t)
{
    QStringList r;
    for (const char* s : t)
        r << QString::fromUtf8(s);
    return r;
}

} // namespace

// Qt Test runs a slot once for each row that its "_data" slot adds, pairing the two by name. The
// rows carry the database type as their first value, and the slot checks it with
// OVINTRA_REQUER_TIPO before asking m_empresas for the company. The slots without rows loop over
// testsupport::tiposBD() instead. All of them work through the one m_empresas, so a slot that
// changes a table has to put it back.
class TstPesquisa : public QObject {
    Q_OBJECT

    testepesquisa::Empresas m_empresas;

private slots:
    // Qt Test calls this slot once, after the last test of the class, so the companies stay
    // available to every slot before it.
    void cleanupTestCase() { m_empresas.fecha(); }

    // The filter row over the third parties' names and the articles': literal text, case and
    // accents ignored, from the start or anywhere.
    void filtrosLiterais_data()
    {
        // The column names and types declared here have to match the QFETCH lines of
        // filtrosLiterais(), and the values of a row have to follow the same order.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("artigos");
        QTest::addColumn<Filtros>("filtros");
        QTest::addColumn<QStringList>("esperados");
        // A filter is a column, a text and a mode. For third parties column 2 is the name and
        // column 1 the code; for articles column 1 is the name. The pair "50%" and "50" shows that
        // the sign is literal: taken as a wildcard, "50%" would also find "Loja 50 Lda". With two
        // filters both must hold: "a" alone fits Álvaro Nunes and alvaro pires, and code "2"
        // leaves the second.
        const struct {
            const char* nome;
            bool artigos;
            Filtros filtros;
            QStringList esperados;
        } casos[] = {
            {"apostrofo", false, {{2, QStringLiteral("o'neil"), ModoFiltro::Prefixo}}, textos({"O'Neil & Filhos"})},
            {"apostrofo sozinho", false, {{2, QStringLiteral("'"), ModoFiltro::Contem}}, textos({"O'Neil & Filhos"})},
            {"percentagem", false, {{2, QStringLiteral("50%"), ModoFiltro::Contem}}, textos({"Desconto 50% Lda"})},
            {"percentagem e outra linha com 50", false, {{2, QStringLiteral("50"), ModoFiltro::Contem}},
             textos({"Desconto 50% Lda", "Loja 50 Lda"})},
            {"maiuscula acentuada", false, {{2, QStringLiteral("ÁLV"), ModoFiltro::Prefixo}},
             textos({"Álvaro Nunes", "alvaro pires"})},
            {"sem acento acha maiuscula acentuada", false, {{2, QStringLiteral("evora"), ModoFiltro::Prefixo}},
             textos({"ÉVORA Comércio"})},
            {"prefixo nao acha o meio", false, {{2, QStringLiteral("nunes"), ModoFiltro::Prefixo}}, {}},
            {"contem acha o meio", false, {{2, QStringLiteral("NUNES"), ModoFiltro::Contem}}, textos({"Álvaro Nunes"})},
            {"codigo por numero", false, {{1, QStringLiteral("4"), ModoFiltro::Prefixo}}, textos({"Desconto 50% Lda"})},
            {"dois filtros", false,
             {{2, QStringLiteral("a"), ModoFiltro::Prefixo}, {1, QStringLiteral("2"), ModoFiltro::Prefixo}},
             textos({"alvaro pires"})},
            {"artigo com apostrofo", true, {{1, QStringLiteral("óleo d'"), ModoFiltro::Prefixo}}, textos({"Óleo d'Oliva"})},
            {"artigo com percentagem", true, {{1, QStringLiteral("%"), ModoFiltro::Contem}}, textos({"Arroz 50% Integral"})},
            {"artigo maiuscula acentuada", true, {{1, QStringLiteral("ÁGUA"), ModoFiltro::Prefixo}},
             textos({"Água Mineral"})},
        };
        // The 13 cases are crossed with the two database types, giving 26 rows with names such as
        // "sqlite:apostrofo". newRow copies the name, so the temporary string behind qPrintable
        // need not outlive the statement.
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")})
            for (const auto& c : casos)
                QTest::newRow(qPrintable(t + QLatin1Char(':') + QString::fromLatin1(c.nome)))
                    << t << c.artigos << c.filtros << c.esperados;
    }
    void filtrosLiterais()
    {
        // QFETCH finds the column by the variable's name and fails when the type differs from the
        // declared one, so a renamed column has to be changed in both slots.
        QFETCH(QString, tipo);
        QFETCH(bool, artigos);
        QFETCH(Filtros, filtros);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        // Only active customers or active articles are listed. That is why the prefix "evora" is
        // expected to find just "ÉVORA Comércio": "Évora Fornecimentos" is in the database too,
        // but as a supplier.
        const Pesquisa::Lista l = artigos ? Pesquisa::artigos(Pesquisa::Desactivados::Activos)
                                          : Pesquisa::terceiros(QStringLiteral("CLI"), Pesquisa::Desactivados::Activos);
        // The order counts as well as the content: for "ÁLV" the list must give "Álvaro Nunes"
        // before "alvaro pires".
        QCOMPARE(coluna(linhas(e.db, l, filtros), artigos ? 1 : 2), esperados);
    }

    // Which rows each list holds by deactivation, in name order (Portuguese collation).
    void desactivados_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("artigos");
        QTest::addColumn<QString>("tipoTerceiro");
        // The enumeration travels as an int in the row and is cast back in desactivados().
        QTest::addColumn<int>("desactivados");
        QTest::addColumn<QStringList>("esperados");
        using D = Pesquisa::Desactivados;
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            // The lambda returns the row by reference so that the values can be chained onto it
            // with <<. The type goes first, then the rest in the order of the addColumn calls.
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(nome))); };
            // The order ignores case and accents. By bytes "Desconto" would come first, "alvaro
            // pires" after "O'Neil", and "Álvaro" and "ÉVORA" last.
            linha("clientes activos") << t << false << QStringLiteral("CLI") << int(D::Activos)
                                      << textos({"Álvaro Nunes", "alvaro pires", "Desconto 50% Lda", "ÉVORA Comércio",
                                                 "Loja 50 Lda", "O'Neil & Filhos"});
            linha("clientes desactivados") << t << false << QStringLiteral("CLI") << int(D::So)
                                           << textos({"Zé Desactivado"});
            // The six active customers and the deactivated one, merged in a single name order,
            // seven in all.
            linha("clientes todos") << t << false << QStringLiteral("CLI") << int(D::Todos)
                                    << textos({"Álvaro Nunes", "alvaro pires", "Desconto 50% Lda", "ÉVORA Comércio",
                                               "Loja 50 Lda", "O'Neil & Filhos", "Zé Desactivado"});
            // The type keeps the two groups apart: neither of these names appears among the
            // customers, not even when all of them are asked for.
            linha("fornecedores") << t << false << QStringLiteral("FOR") << int(D::Activos)
                                  << textos({"Évora Fornecimentos", "Fornecedor Um"});
            linha("tipo vazio nada") << t << false << QString() << int(D::Todos) << QStringList();
            linha("tipo com apostrofo nada") << t << false << QStringLiteral("C'") << int(D::Todos) << QStringList();
            // Articles have no third party type; the empty string only fills the column, and
            // desactivados() does not read it when artigos is true.
            linha("artigos activos") << t << true << QString() << int(D::Activos)
                                     << textos({"Água Mineral", "Arroz 50% Integral", "Óleo d'Oliva", "Parafuso"});
            linha("artigos desactivados") << t << true << QString() << int(D::So) << textos({"Artigo Desactivado"});
        }
    }
    void desactivados()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, artigos);
        QFETCH(QString, tipoTerceiro);
        QFETCH(int, desactivados);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        const auto d = static_cast<Pesquisa::Desactivados>(desactivados);
        const Pesquisa::Lista l = artigos ? Pesquisa::artigos(d) : Pesquisa::terceiros(tipoTerceiro, d);
        // No filter and no order are passed, so this also checks the order in which the list
        // opens.
        QCOMPARE(coluna(linhas(e.db, l), artigos ? 1 : 2), esperados);
    }

    // The documents of a type in a range: both bounds included, cancelled and closed ones too,
    // a barred type never; sorted by each heading's order, the number as text.
    void documentos_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tipoDoc");
        // The range ends on the working date and starts this many days before it. A negative
        // number puts the start after the end: -2 starts two days after the working date.
        QTest::addColumn<int>("diasAntes");
        // Index of the sorted column: 0 the date, 1 the number, 4 the name, 7 the state.
        QTest::addColumn<int>("colunaOrdem");
        QTest::addColumn<QStringList>("numeros");
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(nome))); };
            // Dated 3, 1 and 0 days before the working date (numbers 10, 9, 8); 11 is 30 days old.
            linha("por data") << t << kTipoPermitido << 7 << 0 << QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8")};
            // As text "10" comes before "8" because only the first characters, "1" and "8",
            // decide; as numbers it would come last.
            linha("por numero, como texto") << t << kTipoPermitido << 7 << 1
                                            << QStringList{QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("9")};
            // Number 10 is dated three days back, which procura_data() shows to be header 2, of
            // O'Neil & Filhos. It therefore goes last by name although it is first by date.
            linha("por nome") << t << kTipoPermitido << 7 << 4
                              << QStringList{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("10")};
            // The four headings put the same three documents in four different orders, so a
            // heading sorted by another heading's column cannot pass.
            linha("por estado") << t << kTipoPermitido << 7 << 7
                                << QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("8")};
            // Number 11 lies exactly on the first day of the range and number 8 on the last, so an
            // exclusive comparison at either end would lose one of them.
            linha("limites incluidos") << t << kTipoPermitido << 30 << 0
                                       << QStringList{QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("9"),
                                                      QStringLiteral("8")};
            // The type does have a document, number 12, which documentosSemTipo() finds for
            // another user; for kUtilizador the list has to be empty.
            linha("tipo barrado") << t << kTipoBarrado << 7 << 0 << QStringList();
            // The bounds are not swapped: a range whose start is after its end holds nothing.
            linha("intervalo invertido") << t << kTipoPermitido << -2 << 0 << QStringList();
        }
    }
    void documentos()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tipoDoc);
        QFETCH(int, diasAntes);
        QFETCH(int, colunaOrdem);
        QFETCH(QStringList, numeros);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        // Both bounds are counted from dataTrabalho() and not from the day of the run, so the
        // expected numbers do not change with the calendar.
        const Pesquisa::Lista l = Pesquisa::documentos(tipoDoc, dataTrabalho().addDays(-diasAntes), dataTrabalho(),
                                                       kUtilizador);
        // Column 1 holds the document number. The order is always given here, even for the date.
        QCOMPARE(coluna(linhas(e.db, l, {}, Ordem{colunaOrdem, Qt::AscendingOrder}), 1), numeros);
    }

    // Without a type the list is empty, however wide the range. The second half shows that barring
    // depends on the user and not on the type alone.
    void documentosSemTipo()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            // A full century is asked for, so the dates cannot be what leaves the list empty.
            const Pesquisa::Lista l = Pesquisa::documentos(std::nullopt, QDate(2000, 1, 1), QDate(2100, 1, 1), kUtilizador);
            QVERIFY(linhas(e.db, l).empty());
            // Another user is barred from nothing of type 502.
            const Pesquisa::Lista outro = Pesquisa::documentos(kTipoBarrado, QDate(2000, 1, 1), QDate(2100, 1, 1), 1);
            QCOMPARE(coluna(linhas(e.db, outro), 1), QStringList{QStringLiteral("12")});
        }
    }

    // The field catalogue: the table's columns in order, user-defined ones too, each with the
    // kind that decides its input.
    void catalogo()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            const auto c = ProcuraAvancada::catalogo(e.db, Tabela::Cabecalhos);
            OVINTRA_VERIFICA(c);
            // Compared in upper case so that the case in which a database reports its column names
            // does not matter.
            QCOMPARE(c->first().nome.toUpper(), QStringLiteral("CHAVE_CABECALHO"));
            QCOMPARE(c->at(1).nome.toUpper(), QStringLiteral("DATA_DOC_S"));
            // Looks a field up by name, ignoring case, and gives its kind as an int. A name not in
            // the catalogue gives -1, so a missing column fails the comparison instead of passing
            // for some kind.
            auto tipoDe = [&](const QString& nome) {
                for (const auto& campo : *c)
                    if (campo.nome.compare(nome, Qt::CaseInsensitive) == 0)
                        return int(campo.tipo);
                return -1;
            };
            QCOMPARE(tipoDe(QStringLiteral("DATA_DOC_S")), int(ProcuraAvancada::TipoCampo::Data));
            // A column with a time is kept apart from a plain date such as DATA_DOC_S, since the
            // two kinds take different input.
            QCOMPARE(tipoDe(QStringLiteral("datcria")), int(ProcuraAvancada::TipoCampo::DataHora));
            QCOMPARE(tipoDe(QStringLiteral("NRDOC_S")), int(ProcuraAvancada::TipoCampo::Texto));
            QCOMPARE(tipoDe(QStringLiteral("TIPO_DOC_S")), int(ProcuraAvancada::TipoCampo::Numero));
            QCOMPARE(tipoDe(QStringLiteral("CHAVE_CABECALHO")), int(ProcuraAvancada::TipoCampo::Numero));
            const auto l = ProcuraAvancada::catalogo(e.db, Tabela::Linhas);
            OVINTRA_VERIFICA(l);
            QCOMPARE(l->first().nome.toUpper(), QStringLiteral("CAB_NUMERO"));
            const auto m = ProcuraAvancada::catalogo(e.db, Tabela::Movimentos);
            OVINTRA_VERIFICA(m);
            QCOMPARE(m->first().nome.toUpper(), QStringLiteral("MV_NR"));
        }
    }

    // A column added to the table at run time has to reach the catalogue and be searchable like
    // the built-in ones. The steps depend on each other: add the column, fill in one row, read the
    // catalogue, search, and remove the column again, because the company is shared with the other
    // slots.
    void catalogoComColunaDoUtilizador()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            const TipoBD t = Dialecto::tipoDe(e.db);
            // Both the statement and the column type come from the dialect, so the same call
            // serves SQLite and MariaDB.
            QVERIFY(e.executa(Dialecto::sqlAdicionaColuna(t, QStringLiteral("vrelcabstk"), QStringLiteral("xObra"),
                                                          Dialecto::tipoColunaUtilizador(t, 202, 50))));
            // Only header 3 gets a value, which is why the search must find exactly one row.
            QVERIFY(e.executa(QStringLiteral("UPDATE vrelcabstk SET xObra = ? WHERE CHAVE_CABECALHO = 3"),
                              {QStringLiteral("Ponte d'Álem")}));
            // Read after the column is added: the search accepts only fields of the catalogue it
            // is handed, and one read earlier would not have xObra.
            const auto c = ProcuraAvancada::catalogo(e.db, Tabela::Cabecalhos);
            OVINTRA_VERIFICA(c);
            // A column added later goes to the end of the table, and the catalogue keeps the
            // table's order. The name is compared exactly here, so its mixed case has to survive.
            QCOMPARE(c->last().nome, QStringLiteral("xObra"));
            QCOMPARE(int(c->last().tipo), int(ProcuraAvancada::TipoCampo::Texto));
            // "D'ALEM" differs from the stored "Ponte d'Álem" in case and accent and lies in the
            // middle of it, and its apostrophe has to be taken literally.
            Pedido p{Tabela::Cabecalhos, QStringLiteral("xObra"), Condicao::Contenha, QStringLiteral("D'ALEM")};
            auto f = ProcuraAvancada::procura(e.db, p, *c, kUtilizador);
            OVINTRA_VERIFICA(f);
            // The result holds a pointer to the source, hence the double dereference. The rows,
            // and any error in reading them, only come with the block, so b.ok() is checked
            // separately from f.
            const Grelhas::Bloco b = (*f)->bloco(0, 10, {}, {});
            QVERIFY2(b.ok(), qPrintable(b.erro));
            QCOMPARE(b.linhas.size(), size_t(1));
            // Puts the table back as it was for the slots that follow and for the next run of the
            // loop.
            QVERIFY(e.executa(Dialecto::sqlRemoveColuna(t, QStringLiteral("vrelcabstk"), QStringLiteral("xObra"))));
        }
    }

    // The statement shown: the choices and the value as a literal, for reading.
    void instrucaoLegivel_data()
    {
        QTest::addColumn<int>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("condicao");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("contenha texto") << int(Tabela::Cabecalhos) << QStringLiteral("NOME_CLIENTE_S")
                                        << int(Condicao::Contenha) << QVariant(QStringLiteral("Porto"))
                                        << QStringLiteral("SELECT * FROM vrelcabstk WHERE NOME_CLIENTE_S LIKE '%Porto%'");
        // Inside a quoted SQL literal an apostrophe is written twice, so O'Neil becomes 'O''Neil'.
        QTest::newRow("apostrofo dobrado") << int(Tabela::Cabecalhos) << QStringLiteral("NOME_CLIENTE_S")
                                           << int(Condicao::Igual) << QVariant(QStringLiteral("O'Neil"))
                                           << QStringLiteral("SELECT * FROM vrelcabstk WHERE NOME_CLIENTE_S = 'O''Neil'");
        // The date is written by the function handed in, not by instrucaoLegivel() itself. The one
        // used here puts the month first: 3 May 2024 gives #05/03/2024#.
        QTest::newRow("data maior ou igual") << int(Tabela::Cabecalhos) << QStringLiteral("DATA_DOC_S")
                                             << int(Condicao::MaiorOuIgual) << QVariant(QDate(2024, 5, 3))
                                             << QStringLiteral("SELECT * FROM vrelcabstk WHERE DATA_DOC_S >= #05/03/2024#");
        // Numbers arrive as doubles; a whole one is shown without decimals, 501.0 as 501.
        QTest::newRow("numero inteiro") << int(Tabela::Linhas) << QStringLiteral("TIPO_DOC_LS")
                                        << int(Condicao::MenorOuIgual) << QVariant(501.0)
                                        << QStringLiteral("SELECT * FROM vrellinstk WHERE TIPO_DOC_LS <= 501");
        QTest::newRow("numero com casas, ponto decimal") << int(Tabela::Linhas) << QStringLiteral("PRECO_LS")
                                                         << int(Condicao::Igual) << QVariant(7.25)
                                                         << QStringLiteral("SELECT * FROM vrellinstk WHERE PRECO_LS = 7.25");
        // On a number the condition shows neither quotes nor percent signs, unlike the '%Porto%'
        // of a text field.
        QTest::newRow("contenha numero sem aspas") << int(Tabela::Movimentos) << QStringLiteral("MV_CDL")
                                                   << int(Condicao::Contenha) << QVariant(15.0)
                                                   << QStringLiteral("SELECT * FROM vrelmov WHERE MV_CDL LIKE 15");
    }
    void instrucaoLegivel()
    {
        QFETCH(int, tabela);
        QFETCH(QString, campo);
        QFETCH(int, condicao);
        QFETCH(QVariant, valor);
        QFETCH(QString, esperada);
        // A catalogue written by hand, so this test needs no database. The kind of the field
        // decides how the value is shown: text in quotes, a date through the given function, a
        // number bare.
        const QList<ProcuraAvancada::Campo> catalogo = {
            {QStringLiteral("NOME_CLIENTE_S"), ProcuraAvancada::TipoCampo::Texto, 0},
            {QStringLiteral("DATA_DOC_S"), ProcuraAvancada::TipoCampo::Data, 0},
            {QStringLiteral("TIPO_DOC_LS"), ProcuraAvancada::TipoCampo::Numero, 0},
            {QStringLiteral("PRECO_LS"), ProcuraAvancada::TipoCampo::Numero, 4},
            {QStringLiteral("MV_CDL"), ProcuraAvancada::TipoCampo::Numero, 0},
        };
        const Pedido p{static_cast<Tabela>(tabela), campo, static_cast<Condicao>(condicao), valor};
        const auto literal = [](const QDate& d) { return d.toString(QStringLiteral("'#'MM/dd/yyyy'#'")); };
        // Compared character by character, so spacing, the case of the keywords and the quotes are
        // all part of what is expected.
        QCOMPARE(ProcuraAvancada::instrucaoLegivel(p, catalogo, literal), esperada);
    }

    // The statement that runs never carries the user's text, and names only catalogue fields.
    void instrucaoComValoresLigados()
    {
        const QList<ProcuraAvancada::Campo> catalogo = {
            {QStringLiteral("NOME_CLIENTE_S"), ProcuraAvancada::TipoCampo::Texto, 0},
            {QStringLiteral("TIPO_DOC_S"), ProcuraAvancada::TipoCampo::Numero, 0}};
        // It closes a quote, adds a condition that is always true and starts a second statement.
        // If any of it were pasted into the SQL, the word DROP would show there.
        const QString perigoso = QStringLiteral("x' OR 1=1; DROP TABLE vrelcabstk; --");
        for (Condicao c : {Condicao::Igual, Condicao::Contenha}) {
            // Only the statement is built, for the MySQL dialect and without a connection, so this
            // runs even where there is no server.
            const auto r = ProcuraAvancada::instrucao(TipoBD::MySQL, {Tabela::Cabecalhos, QStringLiteral("NOME_CLIENTE_S"), c, perigoso},
                                                      catalogo, kUtilizador);
            OVINTRA_VERIFICA(r);
            QVERIFY(!r->sql.contains(QStringLiteral("DROP")));
            // The field name cannot be a bound value, so it does stand in the text, in the
            // backquotes MySQL uses for identifiers.
            QVERIFY(r->sql.contains(QStringLiteral("`NOME_CLIENTE_S`")));
            // The user's permissions are part of the statement itself, with the user's number
            // among the bound values, so barred rows are not left to be removed after reading.
            QVERIFY(r->sql.contains(QStringLiteral("vrelperm")));
            QVERIFY(r->valores.contains(QVariant(kUtilizador)));
        }
        // A field outside the catalogue, or a value of another kind, is refused.
        QVERIFY(!ProcuraAvancada::instrucao(TipoBD::SQLite, {Tabela::Cabecalhos, QStringLiteral("1=1 OR NOME_CLIENTE_S"),
                                                             Condicao::Igual, QStringLiteral("x")},
                                            catalogo, kUtilizador));
        // An empty name is refused like an unknown one; it does not turn into a search without a
        // condition.
        QVERIFY(!ProcuraAvancada::instrucao(TipoBD::SQLite, {Tabela::Cabecalhos, QString(), Condicao::Igual, 1}, catalogo,
                                            kUtilizador));
        // TIPO_DOC_S is a number, and the text "abc" is refused instead of being converted, which
        // would quietly search for 0.
        QVERIFY(!ProcuraAvancada::instrucao(TipoBD::SQLite, {Tabela::Cabecalhos, QStringLiteral("TIPO_DOC_S"),
                                                             Condicao::Igual, QStringLiteral("abc")},
                                            catalogo, kUtilizador));
    }

    // The search on each table: the rows it finds (by their keys), barred types left out.
    void procura_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tabela");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("condicao");
        // A QVariant, because the kind of value changes with the field: text, date or number.
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QStringList>("chaves");
        const QDate d = dataTrabalho();
        for (const QString& t : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char(':') + QLatin1String(nome))); };
            // Header 4 is of the barred type: never found.
            linha("cabecalho pelo nome com apostrofo") << t << int(Tabela::Cabecalhos) << QStringLiteral("NOME_CLIENTE_S")
                                                       << int(Condicao::Igual) << QVariant(QStringLiteral("O'Neil & Filhos"))
                                                       << QStringList{QStringLiteral("2")};
            linha("cabecalho contenha maiuscula acentuada") << t << int(Tabela::Cabecalhos) << QStringLiteral("NOME_CLIENTE_S")
                                                            << int(Condicao::Contenha) << QVariant(QStringLiteral("ÁLVARO"))
                                                            << QStringList{QStringLiteral("1")};
            linha("cabecalho contenha percentagem") << t << int(Tabela::Cabecalhos) << QStringLiteral("NOME_CLIENTE_S")
                                                    << int(Condicao::Contenha) << QVariant(QStringLiteral("50%"))
                                                    << QStringList{QStringLiteral("3")};
            // Yesterday and the working date itself: the bound is included, and header 2, dated
            // three days back, stays out.
            linha("cabecalho data maior ou igual") << t << int(Tabela::Cabecalhos) << QStringLiteral("DATA_DOC_S")
                                                   << int(Condicao::MaiorOuIgual) << QVariant(d.addDays(-1))
                                                   << QStringList{QStringLiteral("1"), QStringLiteral("5")};
            linha("cabecalho data igual") << t << int(Tabela::Cabecalhos) << QStringLiteral("DATA_DOC_S")
                                          << int(Condicao::Igual) << QVariant(d.addDays(-3)) << QStringList{QStringLiteral("2")};
            // The value is a day without a time while the column holds both, so the match has to
            // be on the day whatever the hour stored.
            linha("cabecalho data e hora contenha o dia") << t << int(Tabela::Cabecalhos) << QStringLiteral("datcria")
                                                          << int(Condicao::Contenha) << QVariant(d.addDays(-3))
                                                          << QStringList{QStringLiteral("2")};
            // Headers 2 and 5 are found by other cases, so it is their MARCA_S that leaves them
            // out here.
            linha("cabecalho numero menor ou igual") << t << int(Tabela::Cabecalhos) << QStringLiteral("MARCA_S")
                                                     << int(Condicao::MenorOuIgual) << QVariant(0.0)
                                                     << QStringList{QStringLiteral("1"), QStringLiteral("3")};
            linha("cabecalho tipo barrado") << t << int(Tabela::Cabecalhos) << QStringLiteral("TIPO_DOC_S")
                                            << int(Condicao::Igual) << QVariant(double(kTipoBarrado)) << QStringList();
            // The apostrophe and the percent sign in one value, in lower case against the article
            // "Óleo d'Oliva" of the samples. No line of header 4 is expected, as its type is
            // barred.
            linha("linha contenha apostrofo e percentagem") << t << int(Tabela::Linhas) << QStringLiteral("DESIGNACAO_LS")
                                                            << int(Condicao::Contenha) << QVariant(QStringLiteral("d'oliva 50%"))
                                                            << QStringList{QStringLiteral("1:2"), QStringLiteral("2:2"),
                                                                           QStringLiteral("3:2"), QStringLiteral("5:2")};
            linha("linha preco") << t << int(Tabela::Linhas) << QStringLiteral("PRECO_LS") << int(Condicao::MaiorOuIgual)
                                 << QVariant(7.0)
                                 << QStringList{QStringLiteral("1:2"), QStringLiteral("2:2"), QStringLiteral("3:2"),
                                                QStringLiteral("5:2")};
            linha("movimento contenha numero") << t << int(Tabela::Movimentos) << QStringLiteral("MV_VAL")
                                               << int(Condicao::Contenha) << QVariant(105.0) << QStringList{QStringLiteral("5")};
            // MV_CDL is searched with the type's number plus 1000, so the barred type 502 is
            // looked for as 1502. Movements have to respect the barring as headers do.
            linha("movimento do tipo barrado") << t << int(Tabela::Movimentos) << QStringLiteral("MV_CDL")
                                               << int(Condicao::Igual) << QVariant(double(kTipoBarrado + 1000))
                                               << QStringList();
        }
    }
    void procura()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tabela);
        QFETCH(QString, campo);
        QFETCH(int, condicao);
        QFETCH(QVariant, valor);
        QFETCH(QStringList, chaves);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa& e = m_empresas.de(tipo);
        const auto t = static_cast<Tabela>(tabela);
        // The catalogue has to be that of the table searched, since the field is looked up in it.
        const auto catalogo = ProcuraAvancada::catalogo(e.db, t);
        OVINTRA_VERIFICA(catalogo);
        auto fonte = ProcuraAvancada::procura(e.db, {t, campo, static_cast<Condicao>(condicao), valor}, *catalogo,
                                              kUtilizador);
        OVINTRA_VERIFICA(fonte);
        // Neither filters nor an order are given, so the rows come in the search's own order,
        // which the expected lists show to be by key.
        const Grelhas::Bloco b = (*fonte)->bloco(0, 100, {}, {});
        // Checked before the rows are compared: a failed read also has no rows, and would
        // otherwise pass in the cases that expect none.
        QVERIFY2(b.ok(), qPrintable(b.erro));
        QStringList achadas;
        // A line needs its first two columns, header and line number, to be told apart; in the
        // other tables the first column is enough.
        for (const QVariantList& l : b.linhas)
            achadas << (t == Tabela::Linhas ? l.value(0).toString() + QLatin1Char(':') + l.value(1).toString()
                                            : l.value(0).toString());
        QCOMPARE(achadas, chaves);
    }

    // A failure of the database comes back with its message and source, not as an empty list.
    void procuraFalhada()
    {
        for (const QString& tipo : testsupport::tiposBD()) {
            Empresa& e = m_empresas.de(tipo);
            // Read through the open connection, so that the failure tested below can only come
            // from the search.
            const auto catalogo = ProcuraAvancada::catalogo(e.db, Tabela::Cabecalhos);
            OVINTRA_VERIFICA(catalogo);
            {
                // A connection that is not open.
                QSqlDatabase fechada = QSqlDatabase::cloneDatabase(e.db, QStringLiteral("tst_pesquisa_fechada"));
                // cloneDatabase copies the settings of a connection but does not open it. The
                // block around it ends the life of the handle and of the result before the
                // connection is removed.
                const auto r = ProcuraAvancada::procura(fechada, {Tabela::Cabecalhos, QStringLiteral("NRDOC_S"),
                                                                  Condicao::Igual, QStringLiteral("9")},
                                                        *catalogo, kUtilizador);
                QVERIFY(!r);
                // An error without a text or a source would leave the user with nothing to go by,
                // so both are required and not just the failed state.
                QVERIFY(!r.mensagem.isEmpty());
                QVERIFY(!r.origem.isEmpty());
            }
            // Qt wants every handle to a connection gone before it is removed, and otherwise warns
            // that it is still in use. Removing it also frees the name for the next database type
            // in the loop.
            QSqlDatabase::removeDatabase(QStringLiteral("tst_pesquisa_fechada"));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstPesquisa)

} // namespace tst_pesquisa
#include "tst_pesquisa.moc"
