// A restore gives back exactly what was saved: a company holding in every table empty texts,
// NULLs, quotes, backslashes, accents, an emoji, tabs, line breaks, control characters, the
// largest and smallest numbers, many-digit decimals, dates (and on SQLite bytes), a customer's
// own discount condition (stored with an empty article) and two user header columns, with the
// counters of its auto-numbered tables past their highest key, is backed up, changed and
// restored, and every table reads back equal value by value (NULL and '' told apart), with its
// columns and counters: restored over the same company, over the company after a user column
// was removed, from an archive of a company at an older version (compared with what the
// program's upgrade makes of that company), and over a company that was lost: its file removed,
// cut short or overwritten, its database dropped, every table dropped, or made again in the
// other key form (the archive's form comes back whole).
// On SQLite and MariaDB, with number keys and GUID keys. OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "data/Actualizacao.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/consultas/ConsultasUtilizador.h"
#include "data/documentos/ConteudoDemo.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QTemporaryDir>

namespace tst_restauroexacto {

namespace {

using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;

bool sqlite(const QString& tipo) { return tipo == QLatin1String("sqlite"); }

// The company's own connection, opened afresh (the shared ones are closed while a restore runs).
struct Ligacao {
    ModBD::LigacaoTemporaria l{QStringLiteral("exacto")};
    QSqlDatabase db;
    explicit Ligacao(int codigo)
    {
        auto d = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
        if (d && d->open()) {
            Dialecto::preparaSessao(*d);
            db = *d;
        }
    }
};

// The upgrade the opening offers, as the administrator runs it, when the company needs it.
Resultado actualiza(const QString& tipo, int codigo, bool guid)
{
    Ligacao l(codigo);
    const auto versao = Empresas::versao(l.db);
    if (!versao)
        return versao;
    if (!Empresas::precisaActualizacao(l.db, *versao))
        return {};
    ModBD::ActualizaBD d;
    if (const auto s = testsupport::servidorMariaDB(); s && !sqlite(tipo)) {
        d.setUtilizador(s->utilizador);
        d.setPassword(s->password);
    }
    if (Resultado r = d.abreBDAdministrador(static_cast<qint16>(codigo)); !r)
        return r;
    Resultado r = d.executa(*versao, guid);
    d.fechaBDAdministrador();
    return r;
}

} // namespace

class TstRestauroExacto : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void idaEVolta_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true}) {
                QStringList casos{QStringLiteral("mesma empresa"), QStringLiteral("sem a coluna do utilizador"), QStringLiteral("versao anterior")};
                casos << copiasteste::perdasEmpresa(t);
                for (const QString& c : std::as_const(casos))
                    QTest::newRow(qPrintable(QStringLiteral("%1%2/%3").arg(t, guid ? QStringLiteral("/guid") : QString(), c))) << t << guid << c;
            }
    }
    void idaEVolta()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const bool anterior = caso == QLatin1String("versao anterior");
        const bool perdida = copiasteste::perdasEmpresa(tipo).contains(caso);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        if (anterior)
            QVERIFY(copiasteste::refazAnterior(db, 21, guid));
        OVINTRA_VERIFICA(Administracao::adicionaColuna(db, kAdmin, QStringLiteral("xObs"), 202, 40));
        OVINTRA_VERIFICA(Administracao::adicionaColuna(db, kAdmin, QStringLiteral("xValor"), 5, 8));
        QVERIFY(copiasteste::preencheTudo(db));
        // A customer's own discount levels, as the program stores them (DTE_ART '', NOT NULL).
        if (!anterior) {
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vreldte"));
            OVINTRA_VERIFICA(Terceiros::gravaDescontosPessoais(db, 0, {QStringLiteral("CLI"), 1}, {QStringLiteral("P1"), QString()}));
            QCOMPARE(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldte WHERE DTE_ART = ''")), 1);
        }
        const QString pasta = m_dir.filePath(QStringLiteral("%1-%2").arg(tipo, QString::number(qHash(caso))));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();

        // What the restore must give back: the company as saved, or for an older archive what the
        // program's upgrade makes of it.
        if (anterior) {
            testsupport::fechaLigacoesPartilhadas();
            OVINTRA_VERIFICA(actualiza(tipo, 7, guid));
        }
        copiasteste::EmpresaLida esperada;
        {
            Ligacao l(7);
            QVERIFY(l.db.isOpen());
            auto e = copiasteste::leEmpresa(l.db);
            OVINTRA_VERIFICA(e);
            esperada = *e;
        }
        QVERIFY(esperada.value(QStringLiteral("vrelcabstk")).colunas.contains(QStringLiteral("xobs")));

        {
            Ligacao l(7);
            QVERIFY(copiasteste::formaChaves(l.db) == std::optional<bool>(guid));
        }

        // The company changed after the backup: rows gone and changed, the counters back to the
        // highest key, and a user column removed; or lost.
        if (perdida) {
            testsupport::fechaLigacoesPartilhadas();
            QVERIFY(copiasteste::perdeEmpresa(7, caso, guid));
            // Refused at opening in Portuguese, saying what to do: restore the company's last backup
            // (a server's company whose database is gone is also told how to make it anew).
            if (caso != QLatin1String("outra forma de chave") && caso != QLatin1String("ficheiro apagado")) {
                ModMain::ctx().iCodEmpresa = 7;
                const auto aberta = ModBD::AbreBDEmpresa();
                QVERIFY(!aberta.ok);
                QVERIFY2(aberta.mensagem.contains(QString::fromUtf8("cópia de segurança")), qPrintable(aberta.mensagem));
                for (const char* motor : {"malformed", "not a database", "doesn't exist", "no such table", "Unknown database"})
                    QVERIFY2(!aberta.mensagem.contains(QLatin1String(motor), Qt::CaseInsensitive), qPrintable(aberta.mensagem));
                testsupport::fechaLigacoesPartilhadas();
            }
        } else {
            Ligacao l(7);
            QVERIFY(l.db.isOpen());
            OVINTRA_EXECUTA(l.db, QStringLiteral("DELETE FROM vrelfam"));
            OVINTRA_EXECUTA(l.db, QStringLiteral("UPDATE vrelcabstk SET xObs = NULL"));
            OVINTRA_EXECUTA(l.db, QStringLiteral("DELETE FROM excepcoes"));
            if (sqlite(tipo))
                OVINTRA_EXECUTA(l.db, QStringLiteral("DELETE FROM sqlite_sequence"));
            else
                OVINTRA_EXECUTA(l.db, QStringLiteral("ALTER TABLE excepcoes AUTO_INCREMENT = 1"));
            if (caso == QLatin1String("sem a coluna do utilizador"))
                OVINTRA_VERIFICA(Administracao::eliminaColuna(l.db, kAdmin, QStringLiteral("xObs"), [](const Prompt::Mensagem&) { return true; }));
        }
        testsupport::fechaLigacoesPartilhadas();

        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        // What it could not keep of a damaged company is told with the completion.
        if (caso == QLatin1String("ficheiro sobrescrito"))
            QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("A base de dados da empresa estava danificada: nada dela foi mantido")),
                     qPrintable(r.mensagem));
        else if (caso != QLatin1String("ficheiro truncado"))
            QVERIFY2(r.mensagem.isEmpty(), qPrintable(r.mensagem));
        OVINTRA_VERIFICA(actualiza(tipo, 7, guid));
        Ligacao l(7);
        QVERIFY(l.db.isOpen());
        const auto lida = copiasteste::leEmpresa(l.db);
        OVINTRA_VERIFICA(lida);
        copiasteste::comparaEmpresas(esperada, *lida);
        QVERIFY(copiasteste::formaChaves(l.db) == std::optional<bool>(guid));
        // It opens as the program opens it.
        l.db = QSqlDatabase();
        ModMain::ctx().iCodEmpresa = 7;
        const auto aberta = ModBD::AbreBDEmpresa();
        QVERIFY2(aberta.ok, qPrintable(aberta.mensagem));
    }

    // What the program itself writes restores whole: the demo company (its parties, articles,
    // stock and documents of every kind it saves, its currencies) with a chain of queries saved
    // in the query window, each reading the one before, backed up, lost and restored, reads back
    // value by value with its counters (those of the creation orders what their rows need) and
    // every query as saved, and saves a document after the others.
    void demo_data() { copiasteste::linhasTiposChaves(); }
    void demo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        OVINTRA_VERIFICA(Movimentos::preencheEmpresaDemo(db, guid, QDate(2024, 5, 15)));
        QVERIFY(testsupport::conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")) > 0);
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Vendas"),
                                                                QStringLiteral("SELECT NRDOC_S AS n, LIQU_TD AS t FROM vrelcabstk")}));
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Grandes"), QStringLiteral("SELECT n, t FROM Vendas WHERE t > 10")}));
        OVINTRA_VERIFICA(ConsultasUtilizador::grava(db, kAdmin, {QString(), QStringLiteral("Contagem"), QStringLiteral("SELECT COUNT(*) AS c FROM Grandes")}));
        const QString pasta = m_dir.filePath(QStringLiteral("demo-%1-%2").arg(tipo).arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        QCOMPARE(copia.mensagem, QString());
        db = QSqlDatabase();
        copiasteste::EmpresaLida esperada;
        {
            Ligacao l(7);
            QVERIFY(l.db.isOpen());
            auto e = copiasteste::leEmpresa(l.db);
            OVINTRA_VERIFICA(e);
            esperada = *e;
        }
        testsupport::fechaLigacoesPartilhadas();
        QVERIFY(copiasteste::perdeEmpresa(7, sqlite(tipo) ? QStringLiteral("ficheiro apagado") : QStringLiteral("base apagada"), guid));
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        QCOMPARE(r.mensagem, QString());
        {
            Ligacao l(7);
            QVERIFY(l.db.isOpen());
            const auto lida = copiasteste::leEmpresa(l.db);
            OVINTRA_VERIFICA(lida);
            copiasteste::comparaEmpresas(esperada, *lida);
            QCOMPARE(testsupport::conta(l.db, QStringLiteral("SELECT c FROM Contagem")),
                     testsupport::conta(l.db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE LIQU_TD > 10")));
        }
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        QSqlDatabase aberta = ModBD::bdEmpresa();
        const qint64 maior = testsupport::valor(aberta, QStringLiteral("SELECT MAX(ORDEM_S) FROM vrelcabstk")).toLongLong();
        testsupport::DocumentoTeste d{1, QDate(2024, 5, 20), QStringLiteral("CLI"),
                                      qint32(testsupport::valor(aberta, QStringLiteral("SELECT MIN(CODTER) FROM vrelter WHERE TIPOTER = 'CLI'")).toInt())};
        d.chavesGuid = guid;
        d.linhas = {{QString(), QStringLiteral("Livro"), 1, 10, 6}};
        QVERIFY(testsupport::gravaDocumento(aberta, d));
        QCOMPARE(testsupport::valor(aberta, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.chave}).toLongLong(),
                 maior + 1);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRestauroExacto)

} // namespace tst_restauroexacto
#include "tst_restauroexacto.moc"
