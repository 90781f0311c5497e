// The document header's own columns: a text column added, listed with its type and size and
// shown by the editor's "Avançadas" dialog, then dropped; which names are user columns; a long
// text that keeps leading zeros; the names refused before any statement (system columns before
// any question, blanks, quotes, anything but letters, digits and underscores); the database's
// refusal of a column that exists, with the table as it was; the administrator-only check of
// every service; the statements the dialect builds.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "data/DialectoDdl.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/documentos/CamposUtilizador.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_colunasdocumento {

using namespace Administracao;

namespace {

const QString kAdmin = QStringLiteral("ADMIN");

std::optional<ColunaDocumento> coluna(QSqlDatabase db, const QString& nome)
{
    const auto colunas = colunasDocumento(db, kAdmin);
    if (!colunas)
        return std::nullopt;
    for (const ColunaDocumento& c : *colunas)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

QStringList nomesUtilizador(QSqlDatabase db)
{
    QStringList r;
    const auto campos = Movimentos::leCamposUtilizador(db);
    if (campos)
        for (const Movimentos::CampoUtilizador& c : *campos)
            r << c.sColuna;
    return r;
}

// Answers the question and keeps it.
struct Resposta {
    bool sim = true;
    QList<Prompt::Mensagem> perguntas{};
    ConfirmaColuna confirma()
    {
        return [this](const Prompt::Mensagem& m) {
            perguntas << m;
            return sim;
        };
    }
};

} // namespace

class TstColunasDocumento : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void colunaUtilizador_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("utilizador");
        QTest::addColumn<bool>("valido");
        QTest::newRow("lower x") << "xnota" << true << true;
        QTest::newRow("upper X") << "XRef" << true << true;
        QTest::newRow("x elsewhere") << "refx" << false << false;
        QTest::newRow("x alone") << "x" << true << true;
        QTest::newRow("digits and underscore") << "x_1a" << true << true;
        QTest::newRow("blank") << "x nota" << true << false;
        QTest::newRow("quote") << "x'); DROP TABLE vrelcabstk; --" << true << false;
        QTest::newRow("double quote") << "x\"a" << true << false;
        QTest::newRow("backquote") << "x`a" << true << false;
        QTest::newRow("bracket") << "x]a" << true << false;
        QTest::newRow("accent") << QString::fromUtf8("xnção") << true << false;
        QTest::newRow("trailing newline") << "xnota\n" << true << false;
        QTest::newRow("63 characters") << QStringLiteral("x") + QString(62, QLatin1Char('a')) << true << true;
        QTest::newRow("64 characters") << QStringLiteral("x") + QString(63, QLatin1Char('a')) << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void colunaUtilizador()
    {
        QFETCH(QString, nome);
        QFETCH(bool, utilizador);
        QFETCH(bool, valido);
        QCOMPARE(colunaDoUtilizador(nome), utilizador);
        QCOMPARE(Dialecto::nomeColunaUtilizadorValido(nome), valido);
    }

    // The type of a user column per kind: a text of 1 to 4000 characters, a long text that is
    // the kind's long text whatever the size asked.
    void tiposDialecto()
    {
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::SQLite, 202, 40), QStringLiteral("VARCHAR(40)"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::MySQL, 202, 4000), QStringLiteral("VARCHAR(4000)"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::SQLServer, 202, 0), QString());
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::MySQL, 202, 4001), QString());
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::SQLServer, 203, 536870910), QStringLiteral("NVARCHAR(MAX)"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::SQLite, 203, 536870910), QStringLiteral("TEXT"));
        QCOMPARE(Dialecto::tipoColunaUtilizador(TipoBD::MySQL, 203, 0), QStringLiteral("TEXT"));
        QCOMPARE(nomeTipoColuna(202), QStringLiteral("Texto"));
        QCOMPARE(nomeTipoColuna(72), QStringLiteral("72"));
        QCOMPARE(tamanhoTipoColuna(203), std::optional<qint64>(536870910));
    }

    // Added, listed with its type, size and the size of its value, shown by the editor's
    // "Avançadas" dialog, then dropped after the question.
    void adicionaEElimina_data() { testsupport::linhasTiposBD(); }
    void adicionaEElimina()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();

        QVERIFY(!nomesUtilizador(db).contains(QStringLiteral("xnota")));
        OVINTRA_VERIFICA(adicionaColuna(db, kAdmin, QStringLiteral("xnota"), 202, 40));
        std::optional<ColunaDocumento> c = coluna(db, QStringLiteral("xnota"));
        QVERIFY(c);
        QCOMPARE(c->tipo, 202);
        QCOMPARE(c->tamanho, qint64(40));
        QCOMPARE(c->descricao, QString());
        QVERIFY(nomesUtilizador(db).contains(QStringLiteral("xnota")));
        const auto campos = Movimentos::leCamposUtilizador(db);
        QVERIFY(campos);
        for (const Movimentos::CampoUtilizador& f : *campos)
            if (f.sColuna == QStringLiteral("xnota")) {
                QCOMPARE(f.tipo, Movimentos::TipoCampoUtilizador::Texto);
                QCOMPARE(f.iTamanho, 40);
            }

        // A system column lists with its type, never as the user's.
        const std::optional<ColunaDocumento> numero = coluna(db, QStringLiteral("NRDOC_S"));
        QVERIFY(numero);
        QVERIFY(numero->tipo == 202 || numero->tipo == 203);

        // The size of the value in one stored header.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, MARCA_S, xnota) "
                                           "VALUES (900001, 1, '77', 0, 'abcdef')"));
        c = coluna(db, QStringLiteral("xnota"));
        QVERIFY(c);
        QCOMPARE(c->descricao, QStringLiteral("6"));

        Resposta nao{false};
        OVINTRA_RECUSA(eliminaColuna(db, kAdmin, QStringLiteral("xnota"), nao.confirma()), "");
        QCOMPARE(nao.perguntas.size(), 1);
        QCOMPARE(nao.perguntas.first().texto, textoPerguntaEliminar());
        QCOMPARE(nao.perguntas.first().titulo, kTituloProtectorBD);
        QCOMPARE(nao.perguntas.first().padrao, 1);
        QVERIFY(coluna(db, QStringLiteral("xnota")));

        Resposta sim;
        OVINTRA_VERIFICA(eliminaColuna(db, kAdmin, QStringLiteral("xnota"), sim.confirma()));
        QCOMPARE(sim.perguntas.size(), 1);
        QVERIFY(!coluna(db, QStringLiteral("xnota")));
        QVERIFY(!nomesUtilizador(db).contains(QStringLiteral("xnota")));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 900001"))
                     .toString(),
                 QStringLiteral("77"));
    }

    // Every type offered is added and reads back as its own kind; "Memo" keeps leading zeros.
    void tipos_data() { testsupport::linhasTiposBD(); }
    void tipos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QList<std::pair<QString, int>> colunas = {{"xPeq", 2}, {"xLongo", 3}, {"XDuplo", 5},
                                                        {"xData", 7}, {"xTexto", 202}, {"xMemo", 203}};
        for (const auto& [nome, codigo] : colunas)
            OVINTRA_VERIFICA(adicionaColuna(db, kAdmin, nome, codigo, codigo == 202 ? 20 : *tamanhoTipoColuna(codigo)));
        const QList<int> esperados = {2, 3, 5, 135, 202, 203};
        for (int i = 0; i < colunas.size(); ++i) {
            const std::optional<ColunaDocumento> c = coluna(db, colunas.at(i).first);
            QVERIFY2(c, qPrintable(colunas.at(i).first));
            QCOMPARE(c->tipo, esperados.at(i));
        }
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, MARCA_S, xMemo) "
                                           "VALUES (900002, 1, '78', 0, ?)"),
                        {QStringLiteral("000123")});
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT xMemo FROM vrelcabstk WHERE CHAVE_CABECALHO = 900002")),
                 QVariant(QStringLiteral("000123")));
    }

    // Refused before any statement or question, the table as it was.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const auto antes = colunasDocumento(db, kAdmin);
        QVERIFY(antes);

        Resposta sim;
        OVINTRA_RECUSA(eliminaColuna(db, kAdmin, QStringLiteral("NRDOC_S"), sim.confirma()), textoCampoSistema());
        OVINTRA_RECUSA(eliminaColuna(db, kAdmin, QStringLiteral("refx"), sim.confirma()), textoCampoSistema());
        QVERIFY(sim.perguntas.isEmpty());
        for (const char* nome : {"x nota", "x'a", "xa\"b", "x`a", "refx", "NRDOC_S", ""})
            OVINTRA_RECUSA(adicionaColuna(db, kAdmin, QString::fromUtf8(nome), 202, 10), textoNomeInvalido());
        const auto recusa = [&](const Resultado& r) { return r.recusado() && !r.ok; };
        QVERIFY(recusa(adicionaColuna(db, kAdmin, QStringLiteral("xa"), 202, 0)));
        QVERIFY(recusa(adicionaColuna(db, kAdmin, QStringLiteral("xa"), 202, 4001)));
        QVERIFY(recusa(adicionaColuna(db, kAdmin, QStringLiteral("xa"), 99, 10)));

        // A change to an existing user column adds it again: the database refuses, and the
        // column keeps its type and size.
        OVINTRA_VERIFICA(adicionaColuna(db, kAdmin, QStringLiteral("XRef"), 202, 30));
        const Resultado outra = adicionaColuna(db, kAdmin, QStringLiteral("XRef"), 202, 60);
        QVERIFY(!outra.ok);
        QVERIFY2(!outra.recusado(), "the database's own refusal");
        QVERIFY(!outra.mensagem.isEmpty());
        const std::optional<ColunaDocumento> c = coluna(db, QStringLiteral("XRef"));
        QVERIFY(c);
        QCOMPARE(c->tamanho, qint64(30));
        const auto depois = colunasDocumento(db, kAdmin);
        QVERIFY(depois);
        QCOMPARE(depois->size(), antes->size() + 1);
    }

    // Every service refuses any profile but the administrator's, before anything else.
    void soAdministrador_data() { testsupport::linhasTiposBD(); }
    void soAdministrador()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const QString negado = Administracao::exigeAdministrador(QStringLiteral("USER")).mensagem;
        QVERIFY(!negado.isEmpty());
        OVINTRA_RECUSA(colunasDocumento(db, QStringLiteral("USER")), negado);
        OVINTRA_RECUSA(adicionaColuna(db, QString(), QStringLiteral("xnota"), 202, 40), negado);
        Resposta sim;
        OVINTRA_RECUSA(eliminaColuna(db, QStringLiteral("GESTOR"), QStringLiteral("NRDOC_S"), sim.confirma()), negado);
        QVERIFY(sim.perguntas.isEmpty());
        QVERIFY(!coluna(db, QStringLiteral("xnota")));
        OVINTRA_VERIFICA(colunasDocumento(db, QStringLiteral(" admin ")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstColunasDocumento)

} // namespace tst_colunasdocumento
#include "tst_colunasdocumento.moc"
