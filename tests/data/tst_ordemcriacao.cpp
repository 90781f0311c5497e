// The creation order of document headers and current-account movements, the one source of "the
// latest" and "in the order entered" whatever the key form: every writer gives it, two desks
// saving at once too, and on SQLite the insert itself, so that a save writes no statement journal
// to the temporary folder.
// On SQLite and MariaDB, with number keys and GUID keys. OVINTRA_USES_MARIADB

#include "data/contascorrentes/MovimentosManuais.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Paralelo.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "support/TemporariosSqlite.h"

#include <QSqlQuery>

namespace tst_ordemcriacao {

namespace {

const QDate kVenda(2024, 3, 6);

// A supplier and a customer (1 each), and the articles A1, B2 and V3.
bool preparaPartes(QSqlDatabase db)
{
    if (!testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor")))
        || !testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente"))))
        return false;
    for (const char* a : {"A1", "B2", "V3"})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(a), QStringLiteral("Artigo %1").arg(QLatin1String(a)))))
            return false;
    return true;
}

// The creation orders of a table's rows in the order of its key; a Null as -1.
QList<qint64> ordens(QSqlDatabase db, const QString& sql)
{
    QList<qint64> r;
    auto q = testsupport::consulta(db, sql);
    while (q && q->next())
        r << (q->isNull(0) ? -1 : q->value(0).toLongLong());
    return r;
}

// Every order given (above 0), each above the one before.
bool crescente(const QList<qint64>& l)
{
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l.at(i) <= 0 || (i > 0 && l.at(i) <= l.at(i - 1)))
            return false;
    return true;
}

} // namespace

class TstOrdemCriacao : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Each writer numbers the rows it stores after every row before them, whatever their keys:
    // an invoice settled at once (its header, its posting and the settlement), a manual entry,
    // then another invoice; the orders follow the order of the saves.
    void escritores_data() { testsupport::linhasTiposBDChaves(); }
    void escritores()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste a;
        a.data = kVenda;
        a.chavesGuid = guid;
        a.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        a.liquidacaoImediata = 1;
        QVERIFY(testsupport::gravaDocumento(db, a));
        ContasCorrentes::EntradaManual e;
        e.sTipoTer = QStringLiteral("CLI");
        e.lCodTer = 1;
        e.dData = kVenda;
        e.iCdl = 1;
        e.sNumero = QStringLiteral("M1");
        e.dblDebito = 5;
        ContasCorrentes::ContextoEntrada ctx;
        ctx.bChavesGuid = guid;
        ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
        const ContasCorrentes::GravacaoEntrada g = ContasCorrentes::gravaEntrada(db, e, ctx);
        QVERIFY2(g.bGravado, qPrintable(g.mensagem));
        testsupport::DocumentoTeste b = a;
        b.liquidacaoImediata = 0;
        QVERIFY(testsupport::gravaDocumento(db, b));

        const auto porOrdem = [&](const QString& sql) {
            QStringList r;
            auto q = testsupport::consulta(db, sql);
            while (q && q->next())
                r << q->value(0).toString();
            return r;
        };
        QCOMPARE(porOrdem(QStringLiteral("SELECT NRDOC_S FROM vrelcabstk ORDER BY ORDEM_S")),
                 (QStringList{a.numeroGuardado, b.numeroGuardado}));
        QCOMPARE(porOrdem(QStringLiteral("SELECT MV_DO FROM vrelmov ORDER BY MV_ORDEM")),
                 (QStringList{a.numeroGuardado, a.numeroGuardado, QStringLiteral("M1"), b.numeroGuardado}));
        QCOMPARE(porOrdem(QStringLiteral("SELECT MV_CDL FROM vrelmov ORDER BY MV_ORDEM")).at(1), QStringLiteral("1"));
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"))));
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT MV_ORDEM FROM vrelmov ORDER BY MV_ORDEM"))));
    }

    // Two desks saving invoices at once: every header and posting has an order of its own, and
    // each desk's documents follow the order it saved them in.
    void doisPostos_data() { testsupport::linhasTiposBDChaves(); }
    void doisPostos()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QVERIFY(preparaPartes(empresa.bd()));
        constexpr int kPorPosto = 8;
        QStringList feitos[2], erros[2];
        const auto posto = [&](int p) {
            return [&, p] {
                testsupport::OutraSecretaria s(QStringLiteral("posto%1").arg(p));
                if (!s.aberta()) {
                    erros[p] << s.erro();
                    return;
                }
                for (int i = 0; i < kPorPosto; ++i) {
                    testsupport::DocumentoTeste d;
                    d.data = kVenda;
                    d.chavesGuid = guid;
                    d.terceiro = 1;
                    d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, double(10 + p), 23}};
                    const Resultado r = testsupport::tentaGravarDocumento(s.bd(), d);
                    if (r)
                        feitos[p] << d.numeroGuardado;
                    else
                        erros[p] << r.mensagem;
                }
            };
        };
        QVERIFY(testsupport::emParalelo({posto(0), posto(1)}));
        QVERIFY2(erros[0].isEmpty() && erros[1].isEmpty(), qPrintable((erros[0] + erros[1]).join(QLatin1Char('\n'))));
        QSqlDatabase db = empresa.bd();
        const QList<qint64> cabecalhos = ordens(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"));
        QCOMPARE(cabecalhos.size(), 2 * kPorPosto);
        QVERIFY(crescente(cabecalhos));
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT MV_ORDEM FROM vrelmov ORDER BY MV_ORDEM"))));
        for (int p = 0; p < 2; ++p) {
            QStringList porOrdem;
            auto q = testsupport::consulta(db, QStringLiteral("SELECT c.NRDOC_S FROM vrelcabstk c INNER JOIN vrellinstk l "
                                                              "ON l.CAB_NUMERO = c.CHAVE_CABECALHO WHERE l.PRECO_LS = ? "
                                                              "ORDER BY c.ORDEM_S"),
                                           {double(10 + p)});
            while (q && q->next())
                porOrdem << q->value(0).toString();
            QCOMPARE(porOrdem, feitos[p]);
        }
    }

    // A document save on SQLite opens no temporary file: its inserts of a header and a posting are
    // statements of one write each, whose creation order the insert takes itself. With the
    // trigger older versions numbered it with (a company not yet upgraded), each such insert
    // became a statement of several writes with a statement journal, which outgrew SQLite's
    // memory bound and went to the temporary folder.
    void gravacaoSemTemporarios_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<bool>("gatilhos");
        for (int l : {1, 20}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 linhas").arg(l))) << l << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 linhas, gatilhos antigos").arg(l))) << l << true;
        }
    }
    void gravacaoSemTemporarios()
    {
        QFETCH(int, linhas);
        QFETCH(bool, gatilhos);
        testsupport::TemporariosSqlite temporarios;
        QVERIFY(temporarios.activo());
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"));
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        if (gatilhos)
            for (const auto& [t, c] : {std::pair{"vrelcabstk", "ORDEM_S"}, std::pair{"vrelmov", "MV_ORDEM"}})
                OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER %1_%2 AFTER INSERT ON %1 FOR EACH ROW WHEN NEW.%2 IS NULL "
                                                   "BEGIN UPDATE %1 SET %2 = (SELECT COALESCE(MAX(%2), 0) + 1 FROM %1) "
                                                   "WHERE rowid = NEW.rowid; END")
                                        .arg(QLatin1String(t), QLatin1String(c)));
        // A company with some documents already, so that the saves below write into tables of
        // several pages, as a company's tables are.
        const auto grava = [&](int n) {
            for (int i = 0; i < n; ++i) {
                testsupport::DocumentoTeste d;
                d.data = kVenda;
                for (int k = 0; k < linhas; ++k)
                    d.linhas << testsupport::LinhaDocumentoTeste{QStringLiteral("A1"), QStringLiteral("Linha %1").arg(k), 1, 10.0 + k, 23};
                if (!testsupport::gravaDocumento(db, d))
                    return false;
            }
            return true;
        };
        QVERIFY(grava(60));
        temporarios.zera();
        QVERIFY(grava(10));
        if (gatilhos) {
            QVERIFY2(temporarios.diarios() > 0, "the older triggers should have made the saves write statement journals");
            return;
        }
        QCOMPARE(temporarios.diarios(), 0);
        QCOMPARE(temporarios.outros(), 0);
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstOrdemCriacao)

} // namespace tst_ordemcriacao
#include "tst_ordemcriacao.moc"
