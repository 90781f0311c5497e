// Storing a document as one unit: number, header, posting and settlement in one transaction;
// a failure anywhere leaves nothing behind and the counter where it was; two desks saving at
// once get distinct consecutive numbers. On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "DocumentosTeste.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoColacao.h"
#include "data/Numeracao.h"
#include "windows/documentos/GravacaoComMensagem.h"
#include "support/OutraSecretaria.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QSet>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <atomic>

namespace tst_gravacao {

using namespace testedocs;

namespace {

// The posting of a document carries its type plus 1000 in MV_CDL, so type 320 posts under 1320.
// The concurrency test also uses kTipo + 1, which must stay free of any other meaning here.
constexpr int kTipo = 320;
// The expected numbers are built on this date: a type defined with "M" starts at 2024030001 and
// one with "A" at 2024000001. Moving it to another month or year changes those literals as well.
const QDate kData(2024, 3, 5);

// Fills in just the type and the date. The number and the key stay unset, and a successful save
// writes both back into the structure, which is why the tests pass a named variable and read it
// afterwards.
ModBD::DocumentoAGravar novo(int tipo = kTipo)
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = tipo;
    d.dData = kData;
    return d;
}

} // namespace

// Each test opens a company database of its own for the engine named in its data row, so counters,
// keys and row counts start from what that test defines and can be compared with fixed numbers.
class TstGravacao : public QObject {
    Q_OBJECT
private slots:
    // A new document gets its number, key, posting and settlement; saving it again with another
    // customer refreshes them.
    void gravaEActualiza_data() { testsupport::linhasTiposBD(); }
    // The same d goes through both saves. The first one fills its number and key, and carrying
    // those into the second is what makes it an update of the stored document.
    void gravaEActualiza()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // The counter starts at 41 with the suffix /B, so the next number would be 42/B. The
        // header inserted below already holds that one, and the save has to go on to 43/B.
        defineTipo(db, kTipo, QStringLiteral("S"), 41, QStringLiteral("/B"));
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        defineTerceiro(db, QStringLiteral("CLI"), 2);
        insereCabecalho(db, 5, kTipo, QStringLiteral("42/B"), kData);   // a number already used

        ModBD::DocumentoAGravar d = novo();
        // The settlement code asks for a second movement next to the posting. repeteGravacao
        // leaves it out and ends with a single row in vrelmov.
        d.iCdlLiquidacao = 1;
        d.dVencimento = QDate(2024, 4, 4);
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
        QVERIFY2(g, qPrintable(g.texto()));
        QCOMPARE(d.sNumero, QStringLiteral("43/B"));
        // The highest header key was the 5 inserted by hand, so the new document takes 6.
        QCOMPARE(d.vChave.toLongLong(), 6LL);
        QCOMPARE(g.lancamento.estado, ContasCorrentes::EstadoLancamento::Inserido);
        QCOMPARE(g.liquidacao.estado, ContasCorrentes::EstadoLancamento::Inserido);
        // The counter follows the number really used: it goes from 41 to 43, not to the 42 that
        // was skipped.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 43);
        // The due date given in d must reach both movements: MV_DTV in the posting, and MV_DTVC_AB
        // in the settlement, checked next.
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_DTV FROM vrelmov WHERE MV_NR = ?"), {g.lancamento.vChave}).toDate(),
                 QDate(2024, 4, 4));
        QCOMPARE(valor(db, QStringLiteral("SELECT MV_DTVC_AB FROM vrelmov WHERE MV_NR = ?"), {g.liquidacao.vChave}).toDate(),
                 QDate(2024, 4, 4));

        Cabecalho c;
        c.lCodTer = 2;
        c.dblTotal = 50;
        // The header row exists by now. This is the one call to escritor here that passes a fourth
        // argument; the calls that store a new document leave it out.
        ModBD::ResultadoGravacao g2 = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, c, false));
        QVERIFY2(g2, qPrintable(g2.texto()));
        QCOMPARE(d.sNumero, QStringLiteral("43/B"));   // an existing document keeps its number
        QCOMPARE(g2.lancamento.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        QCOMPARE(g2.liquidacao.estado, ContasCorrentes::EstadoLancamento::Actualizado);
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 43);
        // Still two movements, the posting and its settlement: the second save rewrote them under
        // the new customer and did not add a second pair.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_COD = 2 AND MV_VAL = 50")), 2);
    }

    // A failure between the header insert and the posting (or in the settlement) leaves no row
    // of the document, and the next save takes the same number.
    void falhaInjectada_data()
    {
        // With soLiquidacao false the posting itself fails; with true the posting goes in and the
        // settlement after it fails, so there is one more written row to undo.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("soLiquidacao");
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":lancamento"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral(":liquidacao"))) << t << true;
        }
    }
    // The document is saved with the fault in place, first directly and then through the window's
    // function, and once more after the fault is gone. The same d serves throughout, so anything a
    // failed run left in it would show up in the last save.
    void falhaInjectada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, soLiquidacao);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        // Numbers of this type are made of year, month and a four-digit sequence, and their
        // counter is a row in vreldocnum. No such row exists before the first successful save.
        defineTipo(db, kTipo, QStringLiteral("M"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(injectaFalhaMovimentos(db, soLiquidacao));

        ModBD::DocumentoAGravar d = novo();
        d.iCdlLiquidacao = 1;
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escritor(kTipo, kData, {}));
        QVERIFY(!g);
        // The stage tells the caller which step failed. Posting and settlement write to the same
        // table, so the table alone would not tell them apart.
        QCOMPARE(g.etapa, soLiquidacao ? ModBD::EtapaGravacao::Liquidacao : ModBD::EtapaGravacao::Lancamento);
        QVERIFY2(g.texto().contains(QStringLiteral("falha injectada")), qPrintable(g.texto()));
        // A number or key left in d would make the next attempt look like a change to a stored
        // document, although no such row exists.
        QVERIFY(d.sNumero.isEmpty());
        QVERIFY(d.vChave.isNull());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
        // The save creates the counter row inside its transaction, so after the rollback the row
        // itself must be gone, not just set back to its old value.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocnum")), 0);

        // The window's save shows the failure; Retry runs the save again, Abort gives it up.
        {
            // The block ends this script before the second PromptRoteiro is built further down.
            // The answers are used in order: the first message gets Retry, the repeated save fails
            // again because the fault is still there, and the second message gets Abort.
            testsupport::PromptRoteiro prompt;
            prompt.responde(Prompt::Repetir);
            prompt.responde(Prompt::Abortar);
            ModBD::ResultadoGravacao gm = JanelasDocumentos::GravaDocumentoComMensagem(db, d, escritor(kTipo, kData, {}));
            QVERIFY(!gm);
            // One message for each failed run: the first save and the one repeated after Retry.
            QCOMPARE(prompt.mostrados().size(), 2);
            const Prompt::Mensagem& m = prompt.mostrados().first().mensagem;
            QCOMPARE(m.titulo, QStringLiteral("Error"));
            QCOMPARE(m.botoes, Prompt::Botoes::AbortarRepetirIgnorar);
            QCOMPARE(m.icone, Prompt::Icone::Nenhum);
            // A failed settlement puts a line of its own before the error text; a failed posting
            // starts directly with the error number.
            const QString inicio = soLiquidacao ? QString::fromUtf8("Erro a gravar autoliquidação!\r\n\r\nError # ")
                                                : QStringLiteral("Error # ");
            QVERIFY2(m.texto.startsWith(inicio), qPrintable(m.texto));
            // The driver name differs between the two engines, so it is taken from the connection
            // and not written as a literal.
            QVERIFY(m.texto.contains(QStringLiteral(" was generated by ") + db.driverName() + QLatin1Char('\r')));
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        }

        // Three runs have failed by now, one direct and two through the window's function. The
        // number expected below still ends in 0001, which shows that none of them used one up.
        retiraFalhaMovimentos(db);
        // No answer is scripted, since a save that succeeds must not show a message.
        testsupport::PromptRoteiro prompt;
        ModBD::ResultadoGravacao g2 = JanelasDocumentos::GravaDocumentoComMensagem(db, d, escritor(kTipo, kData, {}));
        QVERIFY2(g2, qPrintable(g2.texto()));
        QVERIFY(prompt.mostrados().isEmpty());
        QCOMPARE(d.sNumero, QStringLiteral("2024030001"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 2);
    }

    // A failed save is offered to the caller's callback, with its failure, after its
    // transaction was rolled back: false gives it up, true runs the whole save again.
    void repeteGravacao_data() { testsupport::linhasTiposBD(); }
    // Two rounds with the same d: the callback first gives the save up, then removes the fault and
    // asks for another run.
    void repeteGravacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        OVINTRA_VERIFICA(injectaFalhaMovimentos(db, false));
        int escritas = 0;
        // Counts how often the header writer is called and leaves the work to the usual one. The
        // save chooses the key and the number and hands them over with the connection to write on.
        const ModBD::EscritorDocumento escreve = [&](QSqlDatabase base, const QVariant& chave, const QString& numero) {
            ++escritas;
            return escritor(kTipo, kData, {})(base, chave, numero);
        };
        QList<int> oferecidas;   // the stage of each failure offered

        ModBD::DocumentoAGravar d = novo();
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve, [&](const ModBD::ResultadoGravacao& f) {
            oferecidas << int(f.etapa);
            return false;
        });
        QVERIFY(!g);
        QCOMPARE(oferecidas, QList<int>{int(ModBD::EtapaGravacao::Lancamento)});
        // The writer did run once, because the posting fails after the header was written. The
        // header count of 0 below is therefore the result of the rollback and not of a save that
        // never started.
        QCOMPARE(escritas, 1);
        QVERIFY(d.sNumero.isEmpty() && d.vChave.isNull());
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);

        // The fault mended while the user is asked: the second run stores the document, with
        // the number the failed run did not keep.
        oferecidas.clear();
        escritas = 0;
        // The callback works on the same connection as the save, which it can do because the
        // failed run's transaction is already closed when it is called.
        g = ModBD::GravaDocumento(db, d, escreve, [&](const ModBD::ResultadoGravacao& f) {
            oferecidas << int(f.etapa);
            retiraFalhaMovimentos(db);
            return true;
        });
        QVERIFY2(g, qPrintable(g.texto()));
        QCOMPARE(oferecidas.size(), 1);
        // One call for the failed run and one for the repeat. Retrying only the posting would
        // leave the document without a header, since the first header was rolled back.
        QCOMPARE(escritas, 2);
        QCOMPARE(d.sNumero, QStringLiteral("1"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 1);
    }

    // Several documents in the caller's one transaction (a transformation writing its
    // destination documents): numbered one after the other, and all gone on rollback.
    void transacaoDoChamador_data() { testsupport::linhasTiposBD(); }
    // Saves two documents inside a transaction that the test itself opens and ends, once undone
    // and once confirmed.
    void transacaoDoChamador()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        // The second argument has to agree with bChavesGuid below: a company created for GUID
        // keys, and documents that ask for them.
        testsupport::EmpresaTeste empresa(tipo, true);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 0, QString());
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        // The rollback comes first and the database is the same in both passes. The second pass
        // gets 1 and 2 again only if the first one gave its numbers back.
        for (const bool confirma : {false, true}) {
            Dialecto::Transacao t(db);
            QVERIFY(t.activa());
            ModBD::DocumentoAGravar a = novo(), b = novo();
            a.bChavesGuid = b.bChavesGuid = true;
            QVERIFY(ModBD::GravaDocumentoNaTransacao(db, a, escritor(kTipo, kData, {})));
            // b is numbered while a is still uncommitted. Both saves run on the same connection,
            // so b sees the counter at 1 and takes 2.
            QVERIFY(ModBD::GravaDocumentoNaTransacao(db, b, escritor(kTipo, kData, {})));
            QCOMPARE(a.sNumero, QStringLiteral("1"));
            QCOMPARE(b.sNumero, QStringLiteral("2"));
            // QUuid::fromString gives a null id for text that is no GUID, so a plain numeric key
            // would fail here.
            QVERIFY(!QUuid::fromString(a.vChave.toString()).isNull());   // GUID header keys
            QVERIFY(a.vChave != b.vChave);
            if (confirma)
                QVERIFY(t.confirma());
            else
                t.desfaz();
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), confirma ? 2 : 0);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), confirma ? 2 : 0);
            // The type's counter belongs to the caller's transaction too: back at 0 after the
            // rollback, at 2 after the commit.
            QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(),
                     confirma ? 2 : 0);
        }
    }

    // A failure of the caller's own header writer rolls the number back too.
    void falhaDoEscritor_data() { testsupport::linhasTiposBD(); }
    // No customer is defined here, because the save must stop at the header and never reach the
    // posting.
    void falhaDoEscritor()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("S"), 9, QString());
        ModBD::DocumentoAGravar d = novo();
        // Writes the real header first and then runs a statement that is bound to fail, so there
        // is a stored row and a taken number to undo. A header that fails by itself is returned at
        // once.
        const ModBD::EscritorDocumento falha = [](QSqlDatabase base, const QVariant& chave, const QString& numero) {
            Resultado r = escritor(kTipo, kData, {})(base, chave, numero);
            if (!r)
                return r;
            return Resultado(consulta(base, QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)")));
        };
        ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, falha);
        QVERIFY(!g);
        QCOMPARE(g.etapa, ModBD::EtapaGravacao::Documento);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        // The counter started at 9 and the save had moved past it; after the rollback it reads 9
        // again, so the next document still gets 10.
        QCOMPARE(valor(db, QStringLiteral("SELECT DOC_NUM FROM vreldocstk WHERE DOC_COD = ?"), {kTipo}).toInt(), 9);
    }

    // Two desks, each on its own connection in its own thread, store 500 documents each at the
    // same time, of one type (1,000 distinct consecutive numbers and 1,000 postings) or of two
    // types (500 consecutive numbers each; the header and movement keys are shared).
    void concorrencia_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tiposDoc");
        for (const char* tipo : {"sqlite", "mariadb"}) {
            const QString t = QString::fromLatin1(tipo);
            QTest::newRow(qPrintable(t + QStringLiteral(":um tipo"))) << t << 1;
            QTest::newRow(qPrintable(t + QStringLiteral(":dois tipos"))) << t << 2;
        }
    }
    // The threads do nothing but save and collect errors. The checks run in the test's own thread
    // after both have finished, on the connection opened before them.
    void concorrencia()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tiposDoc);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        defineTipo(db, kTipo, QStringLiteral("A"), 0, QStringLiteral("/C"));
        // Defined in both cases, though the one-type case never saves a document of it.
        defineTipo(db, kTipo + 1, QStringLiteral("A"), 0, QStringLiteral("/C"));
        // One customer for each desk, so that the postings of one desk can be counted apart at the
        // end.
        defineTerceiro(db, QStringLiteral("CLI"), 1);
        defineTerceiro(db, QStringLiteral("CLI"), 2);

        constexpr int kPorSecretaria = 500;
        // Both threads add to this count, hence the atomic. The error lists need no lock: each
        // thread writes to the list at its own index, and they are read after both waits.
        std::atomic<int> falhas{0};
        QStringList erros[2];
        auto secretaria = [&](int n) {
            // Opened inside the thread function because Qt allows a database connection to be used
            // only in the thread that created it.
            testsupport::OutraSecretaria outra(QStringLiteral("secretaria%1").arg(n));
            {
                // The inner block lets go of this handle while outra still lives; Qt expects no
                // handle to be in use when a connection is removed.
                QSqlDatabase sdb = outra.bd();
                if (!outra.aberta()) {
                    erros[n] << outra.erro();
                    // A desk that cannot connect counts its 500 documents as failed, so the check
                    // on falhas fails and prints the reason.
                    falhas += kPorSecretaria;
                } else {
                    Cabecalho c;
                    c.lCodTer = n + 1;
                    // With two types, desk 0 saves type 320 and desk 1 type 321; with one, both
                    // compete for the counter of 320.
                    const int tipoDoc = kTipo + (tiposDoc == 2 ? n : 0);
                    for (int i = 0; i < kPorSecretaria; ++i) {
                        ModBD::DocumentoAGravar d = novo(tipoDoc);
                        const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(sdb, d, escritor(tipoDoc, kData, c));
                        if (!g) {
                            ++falhas;
                            // Five messages are enough to see the cause; one broken setting could
                            // otherwise produce 500 copies of it.
                            if (erros[n].size() < 5)
                                erros[n] << QString::number(int(g.etapa)) + QLatin1Char(' ') + g.texto();
                        }
                    }
                }
            }
        };
        std::unique_ptr<QThread> t1(QThread::create(secretaria, 0));
        std::unique_ptr<QThread> t2(QThread::create(secretaria, 1));
        t1->start();
        t2->start();
        // Up to nine minutes for each thread. The lambda uses local variables by reference, so
        // both threads must be done before the test goes on to read them.
        QVERIFY(t1->wait(QDeadlineTimer(540000)));
        QVERIFY(t2->wait(QDeadlineTimer(540000)));
        QVERIFY2(falhas == 0, qPrintable((erros[0] + erros[1]).join(QLatin1Char('\n'))));

        constexpr int kTotal = 2 * kPorSecretaria;
        // 1,000 documents of the single type, or 500 of each of the two.
        const int porTipo = kTotal / tiposDoc;
        for (int t = 0; t < tiposDoc; ++t) {
            QList<qint64> numeros;
            auto q = consulta(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kTipo + t});
            OVINTRA_VERIFICA(q);
            while (q->next()) {
                const QString n = q->value(0).toString();
                QVERIFY(n.endsWith(QStringLiteral("/C")));
                numeros << ModBD::valorNumerico(n);
            }
            QCOMPARE(numeros.size(), porTipo);
            // The query sets no order, so the numbers are sorted first. Then each one must equal
            // the first number plus its position: a duplicate or a gap would shift those after it.
            std::sort(numeros.begin(), numeros.end());
            for (int i = 0; i < porTipo; ++i)
                QCOMPARE(numeros[i], 2024000001LL + i);   // distinct, consecutive, no gap
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = ?"), {kTipo + t + 1000}), porTipo);
            QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT MV_DO) FROM vrelmov WHERE MV_CDL = ?"), {kTipo + t + 1000}),
                     porTipo);
            // The stored counter must stand at the last number given: 2024001000 with one type,
            // 2024000500 with two.
            QCOMPARE(valor(db,
                           QStringLiteral("SELECT DOC_ULTNUM FROM vreldocnum WHERE DOC_CODSTK = ? AND DOC_ANO = 2024 AND DOC_MES = 0"),
                           {kTipo + t})
                         .toLongLong(),
                     2024000000LL + porTipo);
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), kTotal);
        // Movement and header keys are drawn from one range for both types, so they are counted
        // over the whole table and not type by type.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT MV_NR) FROM vrelmov")), kTotal);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(DISTINCT CHAVE_CABECALHO) FROM vrelcabstk")), kTotal);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_COD = 1")), kPorSecretaria);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstGravacao)

} // namespace tst_gravacao
#include "tst_gravacao.moc"
