// A document's treasury write with the desks as processes of their own. A desk killed (SIGKILL)
// at each step of its treasury write, for each action that has one (a new save's completion, a
// save again, a cancellation in the editor or the register, a set-back and a save after it, the
// company's opening, a receipt's save and its deletion), and between the two commits of each of
// its completions (the treasury's done, the company's not): the next opening leaves the treasury
// as the documents stand, or names the document and the movement to check. And the two moments
// where a desk acts on a document whose movement's write on another desk waits for a busy
// treasury (another program holding it): a cancellation, and a newer save; rounds with varied
// delays, which vary the order in which the desks meet, never what is asserted. And a desk's
// change of a document begun before another desk's completion of it has ended in the company,
// both waiting for the header: the change goes by what that end stored; and so does a change
// of the document's situation begun before another desk's cancellation of it has committed, and a
// set-back begun before the end of a cancellation's removal. And two desks changing two different
// documents at once never wait for each other. On SQLite and MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaProcessosTeste.h"

#include "support/Rondas.h"

#include "data/empresa/AberturaEmpresa.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

namespace tst_tesourariaprocessos {

using namespace testetesourariaprocessos;
using testetesouraria::ComTesouraria;

namespace {

// The actions a desk is killed in, each with what the company holds before it.
enum Accao { Gravacao, GravacaoOutraVez, Anulacao, AnulacaoRegisto, Volta, VoltaEGravacao, Abertura, Recibo, ReciboEliminado };
const QStringList kAccoes{QStringLiteral("gravação"),           QStringLiteral("gravação outra vez"),
                          QStringLiteral("anulação no editor"), QStringLiteral("anulação no registo"),
                          QStringLiteral("volta a normal"),     QStringLiteral("volta e gravação"),
                          QStringLiteral("abertura"),           QStringLiteral("recibo gravado"),
                          QStringLiteral("recibo eliminado")};

// The company as the action finds it: the documents the check looks at, and the desk's
// arguments after its step to die at; empty when it could not be made (the test failed).
QStringList prepara(ComTesouraria& f, int accao, QList<Documento>& documentos)
{
    const QString guid = f.c.bChavesGuid ? QStringLiteral("1") : QStringLiteral("0");
    Movimentos::DocumentoMovimento a;
    documentos = {Documento{}};
    Resultado feito;
    switch (accao) {
    case Gravacao:
        testegravacao::defineCliente(f.db, 1);
        return {QStringLiteral("grava"), guid, kNumeroFactura, QStringLiteral("v1")};
    case GravacaoOutraVez:
    case Anulacao:
    case AnulacaoRegisto:
    case Volta:
    case VoltaEGravacao: {
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, kNumeroFactura, QStringLiteral("v1"));
        feito = n ? Resultado() : Resultado(n);
        // Cancelled without the treasury (its removal pending), or with it (the movement gone).
        if (feito && (accao == Volta || accao == VoltaEGravacao)) {
            const Movimentos::ResultadoAnulacao e =
                accao == Volta ? f.anula(a, QSqlDatabase()) : f.anula(a);
            feito = e.bAnulado ? Resultado() : Resultado::falha(QStringLiteral("not cancelled: ") + e.texto());
        }
        break;
    }
    case Abertura: {
        // Customer 1's invoice with its write pending; customer 2's with its movement, cancelled
        // without the treasury (its removal pending).
        f.factura(a);
        a.cabecalho.sObs = QStringLiteral("v1");
        feito = f.grava(a);
        Movimentos::DocumentoMovimento b;
        if (feito) {
            const ResultadoDe<qint64> n = f.gravaOutraFactura(b, QStringLiteral("da segunda"));
            feito = n ? Resultado() : Resultado(n);
        }
        if (feito) {
            const Movimentos::ResultadoAnulacao e = f.anula(b, QSqlDatabase());
            feito = e.bAnulado ? Resultado() : Resultado::falha(QStringLiteral("not cancelled: ") + e.texto());
        }
        documentos << Documento{testegravacao::kFactura, QStringLiteral("2010000002")};
        break;
    }
    case Recibo:
    case ReciboEliminado: {
        Recibos::ReciboAGravar r;
        feito = f.recibo(r);
        if (feito && accao == ReciboEliminado) {
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            feito = g && g.sAvisoTesouraria.isEmpty() && g.iMovimento > 0
                        ? Resultado()
                        : Resultado::falha(QStringLiteral("the receipt: ") + g.texto() + g.sAvisoTesouraria);
        }
        // The receipt, and the invoice it settles (no account of its own).
        documentos = {Documento{testerec::kRecibo, QString(), true, false},
                      Documento{testerec::kFactura, QString(), false, false}};
        break;
    }
    }
    if (!feito) {
        QTest::qFail(qPrintable(QStringLiteral("the company before the action: ") + feito.mensagem), __FILE__, __LINE__);
        return {};
    }
    const QStringList nomes{QStringLiteral("grava"),        QStringLiteral("regrava"), QStringLiteral("anula"),
                            QStringLiteral("anularegisto"), QStringLiteral("volta"),   QStringLiteral("voltaregrava"),
                            QStringLiteral("abre"),         QStringLiteral("recibo"),  QStringLiteral("eliminarecibo")};
    return {nomes.at(accao), guid, kNumeroFactura, QStringLiteral("v2"), QStringLiteral("2")};
}

// The company held the same way, on a server its documents' headers.
struct EmpresaOcupada : BaseOcupada {
    explicit EmpresaOcupada(const QSqlDatabase& db)
        : BaseOcupada(db, QStringLiteral("ocupa-empresa"), QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk FOR UPDATE"))
    {
    }
};

// The company's pending treasury writes held by another program as a save's locked read of a
// header's pending row that finds none holds them (repeatable read) until that save inserts its
// row: on a server, with no row in the table, the one gap every new pending row goes into.
struct PendentesOcupados : BaseOcupada {
    explicit PendentesOcupados(const QSqlDatabase& db)
        : BaseOcupada(db, QStringLiteral("ocupa-pendentes"),
                      QStringLiteral("SELECT CHAVE_CABECALHO FROM tesourariapend WHERE CHAVE_CABECALHO = '-' FOR UPDATE"))
    {
    }
};

// Waits until the condition holds (true) or the seconds pass (false), looking every few ms.
bool esperaQue(const std::function<bool()>& condicao, int segundos = 10)
{
    const QDeadlineTimer prazo(std::chrono::seconds{segundos});
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Waits until n desks' statements on the company's database wait for a row lock (true), or the
// seconds pass (false): each desk's first locked read or update there waits for the rows another
// program holds. SQLite's file lock keeps no queue to look at: the desks are given a moment to reach it,
// and either may then go first.
bool esperaBloqueados(QSqlDatabase db, int n)
{
    if (Dialecto::tipoDe(db) == TipoBD::SQLite) {
        QThread::msleep(300);
        return true;
    }
    return esperaQue([&] {
        return conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                        "AND ID <> CONNECTION_ID() AND COMMAND = 'Query' "
                                        "AND (INFO LIKE '%FOR UPDATE%' OR INFO LIKE 'UPDATE %')"))
               >= n;
    });
}

// The statements of other connections on the company's database that run now and begin so.
int correm(QSqlDatabase db, const QString& inicio)
{
    return conta(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                    "AND ID <> CONNECTION_ID() AND INFO LIKE ?"),
                 {inicio + QLatin1Char('%')});
}

// The deadlocks the server has met since it started.
qint64 impasses(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'")) || !q.next())
        return -1;
    return q.value(1).toLongLong();
}

// Another program holds the headers while desk a is let go, until a's statement is seen waiting
// for them (on a server), then desk b (given the number, when one), until it waits too; then
// they are let go, a served first, and both run to their end. Empty when so, else what was not.
QString emFila(const ComTesouraria& f, Posto& a, Posto& b, const QString& numeroB = {})
{
    {
        EmpresaOcupada ocupada(f.db);
        if (const Resultado r = ocupada.segura(); !r)
            return r.mensagem;
        a.vai();
        if (!esperaBloqueados(f.db, 1))
            return QStringLiteral("A does not wait: ") + a.resumo();
        b.vai(numeroB);
        if (!esperaBloqueados(f.db, 2))
            return QStringLiteral("B does not wait: ") + b.resumo();
    }
    if (!a.termina() || !a.chegouAoFim())
        return QStringLiteral("A: ") + a.resumo();
    if (!b.termina() || !b.chegouAoFim())
        return QStringLiteral("B: ") + b.resumo();
    return {};
}

} // namespace

class TstTesourariaProcessos : public QObject {
    Q_OBJECT
private slots:
    // The treasury opened as the program opens it has the company's session: a statement waits two
    // seconds for a lock (on SQLite, two seconds busy). Another program holds the treasury (its
    // documents' rows, with the gap a new one goes into; SQLite's whole file) for good, and on the
    // server a session's own wait is ten minutes: the editor's completion of a new invoice's
    // movement is answered within the program's wait (its completion run again as a save is, for
    // some fifteen seconds), in Portuguese and true: the invoice stored, its movement not, to be
    // written at the next opening, which, the treasury free, writes it.
    void esperaPelaTesouraria_data() { testetesouraria::linhasCasos("caso", {QStringLiteral("ocupada")}); }
    void esperaPelaTesouraria()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        const bool sqlite = tipo == QLatin1String("sqlite");
        const QString base = sqlite ? QFileInfo(f.tes.databaseName()).fileName() : f.tes.databaseName();
        f.tes = QSqlDatabase();
        OVINTRA_VERIFICA(Empresas::abreTesouraria(sqlite ? 0 : 2, base));
        QSqlDatabase tes = Empresas::bdTesouraria();
        QVERIFY(tes.isOpen());
        QCOMPARE(valor(tes, sqlite ? QStringLiteral("PRAGMA busy_timeout") : QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout"))
                     .toInt(),
                 sqlite ? 2000 : 2);
        // A session without the program's wait would wait for the server's own.
        struct EsperaDoServidor {
            QSqlDatabase db;
            bool mudada = false;
            ~EsperaDoServidor()
            {
                if (mudada)
                    testsupport::executa(db, QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 50"));
            }
        } espera{f.db};
        if (!sqlite) {
            OVINTRA_EXECUTA(f.db, QStringLiteral("SET GLOBAL innodb_lock_wait_timeout = 600"));
            espera.mudada = true;
        }
        f.tes = tes;
        const QList<Documento> outra = outraFacturaComMovimento(f);
        if (QTest::currentTestFailed())
            return;
        Movimentos::DocumentoMovimento a;
        OVINTRA_VERIFICA(f.gravaFactura(a));
        {
            TesourariaOcupada ocupada(tes);
            OVINTRA_VERIFICA(ocupada.segura());
            QElapsedTimer relogio;
            relogio.start();
            bool gravado = true;
            const ResultadoDe<std::optional<qint64>> n = Movimentos::completaTesourariaPendente(f.db, tes, a.vChave, &gravado);
            const qint64 ms = relogio.elapsed();
            QVERIFY(!n);
            QVERIFY(!gravado);
            // Far below the ten minutes a statement of a session without the program's wait waits.
            QVERIFY2(ms < 120000, qPrintable(QStringLiteral("answered after %1 ms").arg(ms)));
            const QString dito = Movimentos::textoFalhaTesouraria(a.cabecalho.sNumero, n, QStringLiteral("documento"), gravado);
            QCOMPARE(dito, QString::fromUtf8("O documento nº %1 foi gravado, mas não foi possível gravar o seu movimento na "
                                             "tesouraria. Será gravado quando a empresa for aberta de novo com a tesouraria "
                                             "disponível.\n\nOutros postos estavam a mudar o mesmo documento ou a gravar na "
                                             "base de dados ao mesmo tempo, e esta parte não pôde ser concluída.")
                               .arg(a.cabecalho.sNumero));
            qInfo("answered after %lld ms", static_cast<long long>(ms));
        }
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        const QString errado = abreEVerifica(f, QList<Documento>{Documento{testegravacao::kFactura, a.cabecalho.sNumero.trimmed()}} + outra);
        QVERIFY2(errado.isEmpty(), qPrintable(errado));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 2);
    }

    // Each action on its own desk, which is killed at its first step, and again (the company made
    // afresh) at its second, and so on to every step its treasury writes tell, then let run to
    // its end. After each the company is opened: the treasury holds what the documents as they
    // stand call for, or the opening names the document and the movement to check. The desk let
    // run to its end is told nothing but the truth (the movement its completion answers is the
    // one linked; a set-back after the movement was removed, that it is gone).
    void mortoEmCadaPasso_data() { testetesouraria::linhasCasos("accao", kAccoes); }
    void mortoEmCadaPasso()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, accao);
        OVINTRA_REQUER_TIPO(tipo);
        QList<int> passos;
        QList<int> sequencia;   // the steps of the desk let run to its end
        for (int alvo = 1;; ++alvo) {
            QVERIFY2(alvo <= 12, "more steps than an action's writes have");
            ComTesouraria f(tipo, guid);
            QVERIFY(f.aberta());
            QList<Documento> documentos;
            QStringList args = prepara(f, accao, documentos);
            if (args.isEmpty())
                return;
            args.insert(2, QString::number(alvo));
            Posto p(f, args);
            QVERIFY2(p.espera("PRONTO"), qPrintable(p.resumo() + QString::fromUtf8(p.erros())));
            p.vai();
            QVERIFY(p.termina());
            const QString onde = QStringLiteral("killed at step %1 (%2): ").arg(alvo).arg(p.resumo());
            if (p.morto()) {
                QVERIFY2(p.passos().size() == alvo, qPrintable(onde + QStringLiteral("not killed at its step")));
                passos << p.passos().constLast();
            } else {
                QVERIFY2(p.chegouAoFim(), qPrintable(onde + QString::fromUtf8(p.erros())));
                QCOMPARE(p.passos().size(), alvo - 1);
            }
            QString dito;
            const QString errado = abreEVerifica(f, documentos, &dito);
            QVERIFY2(errado.isEmpty(), qPrintable(onde + errado));
            if (p.morto())
                continue;

            // Run to its end: its words.
            const QVariant chave = chaveDe(f.db, documentos.first().iTipoDoc, documentos.first().sNumero);
            const qint64 ligado = Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave));
            for (const QString& t : p.ditos()) {
                const bool apagado = accao == VoltaEGravacao
                                     && t.startsWith(Movimentos::textoRetomaTesouraria(0, Movimentos::Retoma::MovimentoApagado).left(40));
                QVERIFY2(apagado, qPrintable(QStringLiteral("the desk was told: ") + t));
            }
            for (const qint64 n : p.movimentos())
                QVERIFY2(n == ligado, qPrintable(QStringLiteral("the desk was told of movement %1, the document links %2").arg(n).arg(ligado)));
            if (accao == Gravacao || accao == GravacaoOutraVez || accao == VoltaEGravacao || accao == Recibo)
                QVERIFY2(!p.movimentos().isEmpty() && ligado > 0, qPrintable(p.resumo()));
            sequencia = p.passos();
            break;
        }

        // Between the two commits of each completion: the desk held once it has read its pending
        // write, the company held busy by another program, the desk let go, and killed once its
        // treasury transaction has committed (its company end waits for the company). A desk
        // whose end in the company was refused first (the company busy too long) has ended by
        // itself: the opening must mend that all the same.
        int entreCommits = 0;
        for (int j = 0; j < sequencia.size(); ++j) {
            if (sequencia.at(j) != int(Movimentos::PassoTesouraria::PendenteLido))
                continue;
            ComTesouraria f(tipo, guid);
            QVERIFY(f.aberta());
            QList<Documento> documentos;
            QStringList args = prepara(f, accao, documentos);
            if (args.isEmpty())
                return;
            args.insert(2, QString::number(-(j + 1)));
            Posto p(f, args);
            QVERIFY2(p.espera("PRONTO"), qPrintable(p.resumo() + QString::fromUtf8(p.erros())));
            p.vai();
            QVERIFY2(p.espera("ESPERA"), qPrintable(p.resumo()));
            const QString antes = estadoTesouraria(f.tes);
            {
                EmpresaOcupada ocupada(f.db);
                OVINTRA_VERIFICA(ocupada.segura());
                p.vai();
                QVERIFY2(esperaQue([&] { return p.acabou() || estadoTesouraria(f.tes) != antes; }, 120), qPrintable(p.resumo()));
                p.mata();
            }
            QVERIFY(p.termina());
            entreCommits += p.morto() ? 1 : 0;
            const QString errado = abreEVerifica(f, documentos);
            QVERIFY2(errado.isEmpty(),
                     qPrintable(QStringLiteral("killed between the commits after step %1 (%2): ").arg(j + 1).arg(p.resumo()) + errado));
        }
        // Every step the hook tells on this action's path was a place to die at.
        QStringList vistos;
        for (const int v : std::as_const(passos))
            vistos << QString::number(v);
        qInfo("killed at %lld steps (%s), and %d times between a completion's commits", static_cast<long long>(passos.size()),
              qPrintable(vistos.join(QLatin1Char(' '))), entreCommits);
    }

    // Desk A saves customer 1's new invoice with its account while another program holds the
    // treasury busy; its movement's write waits. Desk B cancels the invoice meanwhile (in the
    // editor, or in the register, by turns); then the treasury is let go, after a varied delay.
    // The invoice ends with no movement and no link, nothing pending, neither desk told of a
    // movement or of anything else. The same when the write waiting is desk A's opening's
    // completion of the invoice's save. Or: desk B loads the invoice A saved ("v1"), changes it (each
    // quantity doubled, "v2") and saves it, its write waiting as A's; the treasury let go after
    // B's save has committed, or at a varied moment around it. The invoice ends linked to one
    // movement with v2's remark and total; B is told that movement, A that one or none.
    void tesourariaOcupada_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("anulada"), QStringLiteral("gravada de novo"),
                                              QStringLiteral("anulada durante a abertura")});
    }
    void tesourariaOcupada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const bool anulada = caso != 1;
        const bool abertura = caso == 2;
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QList<Documento> documentos = outraFacturaComMovimento(f);
        if (QTest::currentTestFailed())
            return;
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        QRandomGenerator aleatorio(quint32(20240310 + caso * 7 + (guid ? 1 : 0)));
        int anuladaAntes = 0;
        int gravadaAntes = 0;
        for (testsupport::Rondas rondas(20, 40, std::chrono::seconds(8)); rondas.outra();) {
            const int ronda = rondas.actual();
            QString numero;
            const QString onde = QStringLiteral("round %1: ").arg(ronda);
            // B acts on the invoice A stored, whose number it is given when it starts acting.
            QStringList argsB = anulada ? QStringList{ronda % 2 ? QStringLiteral("anularegisto") : QStringLiteral("anula"), chaves,
                                                      QStringLiteral("0"), QString()}
                                        : QStringList{QStringLiteral("regrava"), chaves, QStringLiteral("0"), QString(),
                                                      QStringLiteral("v2"), QStringLiteral("2")};
            Posto b(f, argsB);
            if (abertura) {
                // Saved on this desk, its treasury write left for the opening.
                Movimentos::DocumentoMovimento d;
                f.factura(d);
                d.cabecalho.sObs = QStringLiteral("v1");
                OVINTRA_VERIFICA(f.grava(d));
                numero = valor(f.db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.vChave}).toString().trimmed();
                documentos << Documento{testegravacao::kFactura, numero};
            }
            Posto a(f, {abertura ? QStringLiteral("abre") : QStringLiteral("grava"), chaves, QStringLiteral("0"), kNumeroFactura,
                        QStringLiteral("v1")});
            QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
            QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
            {
                TesourariaOcupada ocupada(f.tes);
                OVINTRA_VERIFICA(ocupada.segura());
                a.vai();
                // A's save committed, its write under way (or the opening's, once it has read it).
                QVERIFY2(a.espera(abertura ? "PASSO" : "GRAVADO"), qPrintable(onde + a.resumo()));
                if (!abertura) {
                    numero = QString::fromUtf8(a.linhas.constLast().mid(8));
                    documentos << Documento{testegravacao::kFactura, numero};
                }
                b.vai(numero);
                const QVariant chave = chaveDe(f.db, testegravacao::kFactura, numero);
                const bool esperaB = anulada || ronda % 2 == 0;
                if (esperaB) {
                    // B's company commit, then a varied delay.
                    const bool feito = esperaQue([&] {
                        return anulada ? Regras::anulado(valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                                                               {chave}))
                                       : valor(f.db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})
                                                 .toString()
                                             == QStringLiteral("v2");
                    });
                    (anulada ? anuladaAntes : gravadaAntes) += feito ? 1 : 0;
                    QThread::msleep(aleatorio.bounded(0, 150));
                } else {
                    QThread::msleep(aleatorio.bounded(0, 60));
                }
                ocupada.liberta();
            }
            QVERIFY2(a.termina() && a.chegouAoFim(), qPrintable(onde + QStringLiteral("A: ") + a.resumo()));
            QVERIFY2(b.termina() && b.chegouAoFim(), qPrintable(onde + QStringLiteral("B: ") + b.resumo()));
            QVERIFY2(a.ditos().isEmpty(), qPrintable(onde + QStringLiteral("A was told: ") + a.resumo() + QStringLiteral(" (B: %1)").arg(b.resumo())));
            QVERIFY2(b.ditos().isEmpty(), qPrintable(onde + QStringLiteral("B was told: ") + b.ditos().join(QLatin1Char('\n'))));

            const QString errado = abreEVerifica(f, documentos);
            QVERIFY2(errado.isEmpty(), qPrintable(onde + errado + QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo())));
            const QVariant chave = chaveDe(f.db, testegravacao::kFactura, numero);
            const qint64 ligado = Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave));
            if (anulada) {
                QVERIFY2(b.linhas.contains("ANULADO") || b.linhas.contains("MUDADO"), qPrintable(onde + b.resumo()));
                QCOMPARE(ligado, qint64(0));
                for (const qint64 n : a.movimentos())
                    QVERIFY2(n <= 0, qPrintable(onde + QStringLiteral("A was told of movement %1 (%2)").arg(n).arg(a.resumo())));
            } else {
                QCOMPARE(valor(f.db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString(),
                         QStringLiteral("v2"));
                QVERIFY(ligado > 0);
                QCOMPARE(b.movimentos(), QList<qint64>{ligado});
                for (const qint64 n : a.movimentos())
                    QVERIFY2(n <= 0 || n == ligado,
                             qPrintable(onde + QStringLiteral("A was told of movement %1, the invoice links %2").arg(n).arg(ligado)));
            }
        }
        qInfo("B's change committed before the treasury was let go: %d cancellations, %d saves", anuladaAntes, gravadaAntes);
    }

    // Desk A's completion of a new document's save has committed in the treasury, and its end in
    // the company (the link, the pending write ended) waits for the header, which another program
    // holds; desk B's change of the same document (saved again as "v2", each quantity doubled;
    // cancelled in the editor or the register; a receipt deleted), or B's opening of the company,
    // which completes the same write, has begun and waits for the header too. The header let go, on a server A's end goes first (its lock was asked first),
    // and B's change must go by the company as A's end left it, never as B's transaction read it
    // before its wait: the document ends with its latest save's movement, linked and told to B,
    // or with none and no link; nothing pending, and neither desk told of anything.
    void mudancaVeOFimDeOutraEscrita_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("gravada de novo"), QStringLiteral("anulada no editor"),
                                              QStringLiteral("anulada no registo"), QStringLiteral("recibo eliminado"),
                                              QStringLiteral("abertura")});
    }
    void mudancaVeOFimDeOutraEscrita()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        enum { Gravada, Anulada, AnuladaRegisto, ReciboEliminado, Abertura };
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        const QString espera = QString::number(-Movimentos::kPassosTesouraria);   // held once its treasury has committed
        QList<Documento> documentos;
        QStringList argsA{QStringLiteral("grava"), chaves, espera, kNumeroFactura, QStringLiteral("v1")};
        QStringList argsB;
        if (caso == ReciboEliminado) {
            Recibos::ReciboAGravar r;
            OVINTRA_VERIFICA(f.recibo(r));
            argsA[0] = QStringLiteral("recibo");
            argsB = {QStringLiteral("eliminarecibo"), chaves, QStringLiteral("0"), QString()};
            documentos = {Documento{testerec::kRecibo, QString(), true, false},
                          Documento{testerec::kFactura, QString(), false, false}};
        } else {
            testegravacao::defineCliente(f.db, 1);
            argsB = caso == Gravada    ? QStringList{QStringLiteral("regrava"), chaves, QStringLiteral("0"), QString(),
                                                     QStringLiteral("v2"), QStringLiteral("2")}
                    : caso == Abertura ? QStringList{QStringLiteral("abre"), chaves, QStringLiteral("0"), QString()}
                                       : QStringList{caso == Anulada ? QStringLiteral("anula") : QStringLiteral("anularegisto"), chaves,
                                                     QStringLiteral("0"), QString()};
        }
        // Each waits for the rows held as long as the test holds them.
        Posto a(f, argsA, true);
        Posto b(f, argsB, true);
        QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
        QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
        a.vai();
        QVERIFY2(a.espera("ESPERA"), qPrintable(a.resumo()));
        QCOMPARE(a.passos().constLast(), int(Movimentos::PassoTesouraria::TesourariaFeita));
        QString numero;
        if (caso != ReciboEliminado) {
            for (const QByteArray& l : std::as_const(a.linhas))
                if (l.startsWith("GRAVADO "))
                    numero = QString::fromUtf8(l.mid(8));
            QVERIFY2(!numero.isEmpty(), qPrintable(a.resumo()));
            documentos << Documento{testegravacao::kFactura, numero};
        }
        const QString fila = emFila(f, a, b, numero);
        QVERIFY2(fila.isEmpty(), qPrintable(fila));
        const QString desks = QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo());
        QVERIFY2(a.ditos().isEmpty() && b.ditos().isEmpty(), qPrintable(QStringLiteral("told") + desks));
        const QString errado = abreEVerifica(f, documentos);
        QVERIFY2(errado.isEmpty(), qPrintable(errado + desks));
        const QVariant chave = chaveDe(f.db, documentos.first().iTipoDoc, documentos.first().sNumero);
        const qint64 ligado = Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave));
        if (caso == Gravada) {
            QCOMPARE(valor(f.db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString(),
                     QStringLiteral("v2"));
            QVERIFY2(ligado > 0, qPrintable(desks));
            QCOMPARE(b.movimentos(), QList<qint64>{ligado});
        } else if (caso == Abertura) {
            QVERIFY2(ligado > 0, qPrintable(desks));
            QCOMPARE(a.movimentos(), QList<qint64>{ligado});
        } else {
            QCOMPARE(ligado, qint64(0));
        }
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), caso == Gravada || caso == Abertura ? 1 : 0);
    }

    // Desk A cancels customer 1's invoice (its movement in the treasury) while desk B marks it
    // closed in the documents' register, B's change begun before A's cancellation has committed:
    // both wait for the header, which another program holds, A first. The header let go, B's change
    // must go by the document as A left it, cancelled: marked closed it counts again, with its
    // posting made again, and with its movement, or B is told that the movement is gone; never a
    // document that counts with no posting, nor a cancelled one with one.
    void situacaoVeAAnulacaoDeOutroPosto_data() { testetesouraria::linhasCasos("caso", {QStringLiteral("fechada")}); }
    void situacaoVeAAnulacaoDeOutroPosto()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento d;
        OVINTRA_VERIFICA(f.gravaFacturaComMovimento(d, 1, kNumeroFactura, QStringLiteral("v1")));
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        Posto a(f, {QStringLiteral("anula"), chaves, QStringLiteral("0"), kNumeroFactura}, true);
        Posto b(f, {QStringLiteral("fecha"), chaves, QStringLiteral("0"), kNumeroFactura}, true);
        QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
        QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
        const QString fila = emFila(f, a, b);
        QVERIFY2(fila.isEmpty(), qPrintable(fila));
        const QString desks = QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo());
        QVERIFY2(a.linhas.contains("ANULADO") && b.linhas.contains("MUDADO"), qPrintable(desks));
        QVERIFY2(a.ditos().isEmpty(), qPrintable(QStringLiteral("A was told") + desks));
        // B told that the movement is gone, the only words it may be told.
        const QString apagado = Movimentos::textoRetomaTesouraria(0, Movimentos::Retoma::MovimentoApagado).left(40);
        bool ditoApagado = false;
        for (const QString& t : b.ditos()) {
            QVERIFY2(t.startsWith(apagado), qPrintable(QStringLiteral("B was told: ") + t + desks));
            ditoApagado = true;
        }
        const QVariant chave = chaveDe(f.db, testegravacao::kFactura, kNumeroFactura);
        const bool anulado = Regras::anulado(valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
        const int lancamentos =
            conta(f.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"), {kNumeroFactura});
        QVERIFY2(lancamentos == (anulado ? 0 : 1),
                 qPrintable(QStringLiteral("%1 postings of a%2 document").arg(lancamentos).arg(anulado ? QStringLiteral(" cancelled") : QString()) + desks));
        if (ditoApagado) {
            OVINTRA_VERIFICA(f.abreSemPendentes());
            QCOMPARE(Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave)), qint64(0));
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        } else {
            const QString errado = abreEVerifica(f, {Documento{}});
            QVERIFY2(errado.isEmpty(), qPrintable(errado + desks));
        }
    }

    // Desk A's cancellation of customer 1's invoice has removed its movement in the treasury, and
    // its end in the company waits for the header, which another program holds; desk B's set-back
    // of the invoice in the register (begun once A's cancellation committed) waits for it too. The
    // header let go, A's end goes first: B must go by what that end stored, telling that the
    // movement is gone; the invoice counts again with its posting, no link and no movement.
    void voltaVeOFimDaRemocao_data() { testetesouraria::linhasCasos("caso", {QStringLiteral("reposta")}); }
    void voltaVeOFimDaRemocao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Movimentos::DocumentoMovimento d;
        const ResultadoDe<qint64> movimento = f.gravaFacturaComMovimento(d, 1, kNumeroFactura, QStringLiteral("v1"));
        OVINTRA_VERIFICA(movimento);
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        const QString espera = QString::number(-Movimentos::kPassosTesouraria);
        Posto a(f, {QStringLiteral("anula"), chaves, espera, kNumeroFactura}, true);
        Posto b(f, {QStringLiteral("volta"), chaves, QStringLiteral("0"), kNumeroFactura}, true);
        QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
        QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
        a.vai();
        QVERIFY2(a.espera("ESPERA"), qPrintable(a.resumo()));
        QCOMPARE(a.passos().constLast(), int(Movimentos::PassoTesouraria::TesourariaFeita));
        const QString fila = emFila(f, a, b);
        QVERIFY2(fila.isEmpty(), qPrintable(fila));
        const QString desks = QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo());
        QVERIFY2(a.linhas.contains("ANULADO") && b.linhas.contains("MUDADO"), qPrintable(desks));
        QVERIFY2(a.ditos().isEmpty(), qPrintable(QStringLiteral("A was told") + desks));
        const QString apagado = Movimentos::textoRetomaTesouraria(*movimento, Movimentos::Retoma::MovimentoApagado)
                                    .replace(QLatin1Char('\n'), QStringLiteral(" | "));
        QCOMPARE(b.ditos(), QStringList{apagado});
        const QVariant chave = chaveDe(f.db, testegravacao::kFactura, kNumeroFactura);
        QVERIFY(!Regras::anulado(valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_CDL = 1001 AND MV_DO = ?"), {kNumeroFactura}), 1);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave)), qint64(0));
        QCOMPARE(valor(f.db, QStringLiteral("SELECT dorsacab FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toDouble(), 0.0);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // Two desks change two invoices of two customers at once (each cancelled in the editor, or one
    // saved again), each change recording its treasury write as pending while a third desk's save holds
    // the place its row goes into (another program): neither desk's change waits for the other's,
    // only for that third one; none is run again for a deadlock; both end with what they did, their
    // movements written (or removed) and nothing told. On SQLite the company's file is held.
    void documentosDiferentesNaoSeEsperam_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("anuladas"), QStringLiteral("gravada e anulada")});
    }
    void documentosDiferentesNaoSeEsperam()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        enum { Anuladas, GravadaEAnulada };
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        testegravacao::defineCliente(f.db, 1);
        testegravacao::defineCliente(f.db, 2);
        const QString numeroA = kNumeroFactura;
        const QString numeroB = QStringLiteral("2010000002");
        Movimentos::DocumentoMovimento docA, docB;
        OVINTRA_VERIFICA(f.gravaFacturaComMovimento(docA, 1, numeroA, QStringLiteral("a1")));
        OVINTRA_VERIFICA(f.gravaFacturaComMovimento(docB, 2, numeroB, QStringLiteral("b1")));
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        const bool servidor = Dialecto::tipoDe(f.db) != TipoBD::SQLite;
        if (servidor) {
            // The rows the fixture's writes ended purged: the table holds none, not even marked.
            QSqlQuery q(f.db);
            QVERIFY2(q.exec(QStringLiteral("SET GLOBAL innodb_max_purge_lag_wait = 0")), qPrintable(q.lastError().text()));
        }
        const QString chaves = guid ? QStringLiteral("1") : QStringLiteral("0");
        // A saves customer 1's invoice again ("a2") or cancels it; B cancels customer 2's.
        const bool gravaA = caso == GravadaEAnulada;
        const qint64 impassesAntes = servidor ? impasses(f.db) : 0;
        Posto a(f,
                gravaA ? QStringList{QStringLiteral("regrava"), chaves, QStringLiteral("0"), numeroA, QStringLiteral("a2"), QStringLiteral("2")}
                       : QStringList{QStringLiteral("anula"), chaves, QStringLiteral("0"), numeroA},
                true);
        Posto b(f, {QStringLiteral("anula"), chaves, QStringLiteral("0"), numeroB}, true);
        QVERIFY2(a.espera("PRONTO"), qPrintable(a.resumo() + QString::fromUtf8(a.erros())));
        QVERIFY2(b.espera("PRONTO"), qPrintable(b.resumo() + QString::fromUtf8(b.erros())));
        {
            std::unique_ptr<BaseOcupada> ocupada;
            if (servidor)
                ocupada = std::make_unique<PendentesOcupados>(f.db);
            else
                ocupada = std::make_unique<EmpresaOcupada>(f.db);
            OVINTRA_VERIFICA(ocupada->segura());
            const QString insere = QStringLiteral("INSERT INTO tesourariapend");
            a.vai();
            if (servidor)
                QVERIFY2(esperaQue([&] { return correm(f.db, insere) >= 1; }),
                         qPrintable(QStringLiteral("A does not wait: ") + a.resumo()));
            b.vai();
            if (servidor)
                QVERIFY2(esperaQue([&] { return correm(f.db, insere) >= 2 || impasses(f.db) > impassesAntes; }),
                         qPrintable(QStringLiteral("B does not wait: ") + b.resumo()));
            else
                QThread::msleep(300);
            ocupada->liberta();
        }
        QVERIFY2(a.termina() && a.chegouAoFim(), qPrintable(QStringLiteral("A: ") + a.resumo()));
        QVERIFY2(b.termina() && b.chegouAoFim(), qPrintable(QStringLiteral("B: ") + b.resumo()));
        const QString desks = QStringLiteral(" (A: %1; B: %2)").arg(a.resumo(), b.resumo());
        QVERIFY2(a.ditos().isEmpty() && b.ditos().isEmpty(), qPrintable(QStringLiteral("told") + desks));
        if (servidor)
            QCOMPARE(impasses(f.db) - impassesAntes, qint64(0));
        const QString errado =
            abreEVerifica(f, {Documento{testegravacao::kFactura, numeroA}, Documento{testegravacao::kFactura, numeroB}});
        QVERIFY2(errado.isEmpty(), qPrintable(errado + desks));
        const auto marca = [&](const QString& numero) {
            return valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                         {chaveDe(f.db, testegravacao::kFactura, numero)});
        };
        QCOMPARE(Regras::anulado(marca(numeroA)), !gravaA);
        QVERIFY(Regras::anulado(marca(numeroB)));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), gravaA ? 1 : 0);
    }
};

static int correTstTesourariaProcessos(int argc, char** argv) { return correComPostos<TstTesourariaProcessos>(argc, argv); }

OVINTRA_SUITE_PROPRIA(correTstTesourariaProcessos)
OVINTRA_PRAZOS(600, 1200)

} // namespace tst_tesourariaprocessos
#include "tst_tesourariaprocessos.moc"
