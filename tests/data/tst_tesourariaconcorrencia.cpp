// A document's treasury write while another desk acts on the same document: this desk's
// completion of a save (in the editor, in the receipts' window, or at the opening) is held once it
// has read its pending write, and the other desk cancels the document, deletes the receipt, or
// saves the document again with other values or without an account, or cancels it and sets it
// back to counting; or this desk saves a new receipt while the other deletes it. The treasury must
// end as the document stands, with its latest save's values, and each desk be told what holds; the
// schedules hold each desk at every step of the program's treasury completion. On SQLite and
// MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaconcorrencia {

// Every step of the program's treasury completion was one a desk was held at, in some order.
void verificaPassos(const std::set<int>& vistos)
{
    for (int p = 0; p < Movimentos::kPassosTesouraria; ++p)
        QVERIFY2(vistos.count(p) == 1, qPrintable(QStringLiteral("no desk was held at step %1").arg(p)));
}

using Movimentos::PassoTesouraria;
using testetesouraria::ComTesouraria;
using testetesouraria::AccaoNoPasso;
using testsupport::conta;
using testsupport::valor;

// The treasury against the document chave as it stands, after one opening: one movement linked
// from it when it counts (with its latest save's remark obs, when given; with its abates rows, for
// a receipt), none and no link when it is cancelled or a desk was told that its movement is gone
// (ditoApagado); nothing pending, no abates row without its movement, and for a document that
// counts, the movement its saving desk was told (ditoMovimento, when one) the one linked. Empty
// when it holds, else what is wrong.
QString tesourariaComoODocumento(const testetesouraria::ComTesouraria& f, const QVariant& chave, bool ditoApagado,
                                 qint64 ditoMovimento, const QString& obs, bool recibo)
{
    const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
    if (!abertura || !abertura->isEmpty())
        return QStringLiteral("the opening: ")
               + (abertura ? Movimentos::textoTesourariasPendentes(*abertura) : abertura.mensagem);
    if (testsupport::conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")) != 0)
        return QStringLiteral("a write left pending");
    if (testsupport::conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov NOT IN (SELECT NumMov FROM movs)")) != 0)
        return QStringLiteral("abates rows without their movement");
    const bool anulado = Regras::anulado(
        testsupport::valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
    const qint64 ligado = Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave));
    const qint64 movimentos = testsupport::conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs"));
    const QString obsMovimento =
        testsupport::valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString();
    const QString estado = QStringLiteral("%1 movements, the document%2 linking %3 (\"%4\"), its saving desk told %5")
                               .arg(movimentos)
                               .arg(anulado ? QStringLiteral(" (cancelled)") : QString())
                               .arg(ligado)
                               .arg(obsMovimento)
                               .arg(ditoMovimento);
    if (anulado || (ditoApagado && movimentos == 0))
        return movimentos == 0 && ligado == 0 ? QString() : estado;
    if (movimentos != 1 || ligado <= 0 || (!obs.isEmpty() && obsMovimento != obs)
        || (recibo && testsupport::conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM abates WHERE NumMov = ?"), {ligado}) == 0)
        || (ditoMovimento > 0 && ditoMovimento != ligado))
        return estado;
    return {};
}

class TstTesourariaConcorrencia : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's new invoice saved with its account; its movement's write is held once read.
    // Meanwhile the other desk cancels it (in the editor, or in the documents' register), or the
    // write held is the opening's completion of it and the other desk cancels it in the editor;
    // or the document is a receipt, which the other desk deletes in its window. No movement may
    // stay in the treasury, nothing be pending, neither desk be told of a movement; set back to
    // Normal and saved again with its account, the invoice has exactly one movement.
    void anulacaoDuranteAEscritaNaoDeixaMovimento_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("anulada no editor"), QStringLiteral("anulada no registo"),
                                              QStringLiteral("na abertura"), QStringLiteral("recibo eliminado")});
    }
    void anulacaoDuranteAEscritaNaoDeixaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        enum { Editor, Registo, Abertura, Recibo };
        QString ditoOutra = QStringLiteral("(nada feito)");

        if (caso == Recibo) {
            Recibos::ReciboAGravar r;
            OVINTRA_VERIFICA(f.recibo(r));
            AccaoNoPasso outra(PassoTesouraria::PendenteLido, [&](const QVariant& chave) {
                Recibos::ReciboAGravar guardado = r;
                guardado.vChave = chave;
                guardado.sNumero =
                    valor(f.db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
                const Recibos::ResultadoEliminacao e = f.eliminaRecibo(guardado);
                ditoOutra = e ? e.sAvisoTesouraria : e.texto();
            });
            const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
            OVINTRA_VERIFICA(g);
            QVERIFY2(g.sAvisoTesouraria.isEmpty(), qPrintable(g.sAvisoTesouraria));
            QVERIFY2(g.iMovimento <= 0, qPrintable(QStringLiteral("the receipt's window is told of movement %1").arg(g.iMovimento)));
        } else {
            Movimentos::DocumentoMovimento a;
            OVINTRA_VERIFICA(f.gravaFactura(a));
            const auto anula = [&](const QVariant&) {
                if (caso == Registo) {
                    const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado);
                    ditoOutra = m ? m.sAvisoTesouraria : m.texto();
                } else {
                    const Movimentos::ResultadoAnulacao e = f.anula(a);
                    ditoOutra = e ? e.sAvisoTesouraria : e.texto();
                }
            };
            {
                AccaoNoPasso outra(PassoTesouraria::PendenteLido, anula);
                if (caso == Abertura) {
                    const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
                    OVINTRA_VERIFICA(abertura);
                    const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
                    QVERIFY2(dito.isEmpty(), qPrintable(dito));
                } else {
                    const auto n = Movimentos::completaTesourariaPendente(f.db, f.tes, a.vChave);
                    OVINTRA_VERIFICA(n);
                    QVERIFY2(!*n || **n <= 0, qPrintable(QStringLiteral("the editor is told of movement %1").arg(n->value_or(0))));
                }
            }
            QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
            OVINTRA_VERIFICA(f.abreSemPendentes());
            QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);

            const Manutencao::ResultadoSituacao volta = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
            OVINTRA_VERIFICA(volta);
            QVERIFY(volta.bMudado);
            f.recarrega(a);
            const auto outraVez = f.gravaECompleta(a);
            OVINTRA_VERIFICA(outraVez);
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
            QCOMPARE(f.numero(a), conta(f.tes, QStringLiteral("SELECT MAX(NumMov) FROM movs")));
            return;
        }
        QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
        QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM abates")), 0);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
    }

    // Customer 1's invoice saved with its account and remark "v1"; its movement's write is held
    // once read. Meanwhile the other desk loads it, saves it with remark "v2" (or without an
    // account) and completes its own write first. The older write gives way: one movement with
    // "v2", linked from the invoice (or none at all), and this desk is told the link that holds.
    void gravacaoAntigaCedeAMaisRecente_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("com conta"), QStringLiteral("sem conta")});
    }
    void gravacaoAntigaCedeAMaisRecente()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        const bool semConta = caso == 1;
        Movimentos::DocumentoMovimento a;
        f.factura(a);
        a.cabecalho.sObs = QStringLiteral("v1");
        OVINTRA_VERIFICA(f.grava(a));
        QString ditoOutra = QStringLiteral("(nada feito)");
        std::optional<qint64> daOutra;
        ResultadoDe<std::optional<qint64>> n = std::optional<qint64>();
        {
            AccaoNoPasso outra(PassoTesouraria::PendenteLido, [&](const QVariant&) {
                // The other desk's editor, loaded as the document stands (this desk's completion
                // goes by the key alone).
                Movimentos::DocumentoMovimento& b = a;
                f.recarrega(b);
                b.cabecalho.sObs = QStringLiteral("v2");
                if (semConta)
                    b.cabecalho.iConta = 0;
                const auto g = f.gravaECompleta(b);
                ditoOutra = g ? QString() : g.mensagem;
                if (g)
                    daOutra = *g;
            });
            n = Movimentos::completaTesourariaPendente(f.db, f.tes, a.vChave);
        }
        OVINTRA_VERIFICA(n);
        QVERIFY2(ditoOutra.isEmpty(), qPrintable(ditoOutra));
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QCOMPARE(conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);
        const qint64 ligado = f.numero(a);
        if (semConta) {
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
            QCOMPARE(ligado, qint64(0));
        } else {
            QCOMPARE(conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 1);
            QVERIFY(ligado > 0);
            QCOMPARE(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString(), QStringLiteral("v2"));
            QCOMPARE(daOutra.value_or(0), ligado);
        }
        // This desk is told the link that holds, or none.
        QCOMPARE(n->value_or(0) > 0 ? n->value_or(0) : 0, ligado);
    }

    // Every order of two desks' steps (each desk held at each step of its write that spans the
    // company and the treasury), for each pair of actions on customer 1's invoice:
    // - "conclusão/anulação": its new save's treasury write still to complete on one desk, the
    //   other cancels it;
    // - "gravação/anulação": saved with its movement, one desk saves it again ("v2"), the other
    //   cancels it;
    // - "conclusão/gravação": its save ("v1") still to complete on one desk, the other saves it
    //   again ("v2"), or again without an account ("v2 sem conta");
    // - "abertura/anulação", "abertura/gravação": the save still to complete at one desk's
    //   opening, the other cancels it, or saves it again;
    // - "anulação/volta": saved with its movement, one desk cancels it, the other sets it back to
    //   "Normal" in the register;
    // - "recibo: conclusão/eliminação": a receipt's treasury write still to complete on one desk
    //   (its save's completion failed), the other deletes the receipt;
    // - "abertura/volta": saved with its movement and cancelled without the treasury (the
    //   removal pending), one desk opens the company, the other sets the invoice back;
    // - "gravação-volta": saved with its movement, one desk saves it again ("v2", loaded before
    //   either desk started), the other cancels it and then sets it back to "Normal".
    // After both and one opening, the treasury holds what the invoice as it stands calls for:
    // one movement, linked, with its latest save's remark, when it counts and that save had an
    // account; none, and no link, otherwise, unless a desk was told that its movement is gone and
    // to save it again. Nothing stays pending; no desk is told of a failure.
    void todasAsOrdensDeixamATesourariaComoODocumento_data()
    {
        testetesouraria::linhasCasos("par", {QStringLiteral("conclusão-anulação"), QStringLiteral("gravação-anulação"),
                                             QStringLiteral("conclusão-gravação"), QStringLiteral("conclusão-gravação sem conta"),
                                             QStringLiteral("abertura-anulação"), QStringLiteral("abertura-gravação"),
                                             QStringLiteral("anulação-volta"), QStringLiteral("recibo: conclusão-eliminação"),
                                             QStringLiteral("abertura-volta"), QStringLiteral("gravação-volta")});
    }
    void todasAsOrdensDeixamATesourariaComoODocumento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, par);
        OVINTRA_REQUER_TIPO(tipo);
        enum { ConclusaoAnulacao, GravacaoAnulacao, ConclusaoGravacao, ConclusaoGravacaoSemConta, AberturaAnulacao,
               AberturaGravacao, AnulacaoVolta, ReciboEliminacao, AberturaVolta, GravacaoVolta };
        const QString v2 = par == ConclusaoGravacaoSemConta ? QStringLiteral("v2 sem conta") : QStringLiteral("v2");
        std::set<int> passos;   // the steps either desk was held at, over every order
        const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
            std::vector<std::pair<char, bool>> feita;
            ComTesouraria f(tipo, guid);
            if (!f.aberta()) {
                QTest::qFail("the company and its treasury", __FILE__, __LINE__);
                return feita;
            }
            Movimentos::DocumentoMovimento a;
            Recibos::ReciboAGravar r;
            QVariant chave;
            if (par == ReciboEliminacao) {
                // Saved, its treasury write refused and left pending.
                Resultado g = f.recibo(r);
                if (g)
                    g = f.recusa(f.tes, QStringLiteral("INSERT ON movs"));
                if (g) {
                    const Recibos::ResultadoRecibo gr = Recibos::gravaRecibo(f.db, f.tes, r);
                    g = gr ? Resultado() : Resultado(gr);
                }
                if (g)
                    g = testsupport::consulta(f.tes, QStringLiteral("DROP TRIGGER morre"));
                if (!g || conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")) != 1) {
                    QTest::qFail(qPrintable(QStringLiteral("the receipt's save: ") + g.mensagem), __FILE__, __LINE__);
                    return feita;
                }
                chave = r.vChave;
            } else {
                f.factura(a);
                a.cabecalho.sObs = QStringLiteral("v1");
                const bool comMovimento = par == GravacaoAnulacao || par == AnulacaoVolta || par == AberturaVolta || par == GravacaoVolta;
                Resultado g = comMovimento ? Resultado(f.gravaECompleta(a)) : f.grava(a);
                if (g && par == AberturaVolta) {
                    const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
                    g = e.bAnulado ? Resultado() : Resultado::falha(QStringLiteral("not cancelled: ") + e.mensagem);
                }
                if (!g) {
                    QTest::qFail(qPrintable(QStringLiteral("the invoice's save: ") + g.mensagem), __FILE__, __LINE__);
                    return feita;
                }
                chave = a.vChave;
                f.recarrega(a);
            }
            const Movimentos::PedidoAnulacao anulacao = testegravacao::anulacaoDe(a);
            const Movimentos::ContextoGravacao contexto = f.c;
            QStringList ditos[2];
            bool recusada = false;   // the save again refused (the invoice cancelled first)
            bool ditoApagado = false;   // a desk told the movement is gone, to save it again

            // The desks' actions, each on its own connections.
            const auto completa = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                    const auto n = Movimentos::completaTesourariaPendente(db, tes, chave);
                    if (!n)
                        ditos[i] << n.mensagem;
                };
            };
            const auto abre = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                    const auto p = Movimentos::completaTesourariasPendentes(db, tes);
                    if (!p)
                        ditos[i] << p.mensagem;
                    else if (!p->isEmpty())
                        ditos[i] << Movimentos::textoTesourariasPendentes(*p);
                };
            };
            const auto anula = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                    const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacao, [] { return true; });
                    if (!e)
                        ditos[i] << e.texto();
                    else if (!e.sAvisoTesouraria.isEmpty())
                        ditos[i] << e.sAvisoTesouraria;
                };
            };
            const auto gravaOutraVez = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado& posto) {
                    // Loaded in the editor before either desk started.
                    a.cabecalho.sObs = v2;
                    if (par == ConclusaoGravacaoSemConta)
                        a.cabecalho.iConta = 0;
                    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, a, contexto);
                    if (!r || r.recusado()) {
                        recusada = true;
                        return;
                    }
                    posto.passo();
                    const auto n = Movimentos::completaTesourariaPendente(db, tes, chave);
                    if (!n)
                        ditos[i] << n.mensagem;
                };
            };
            const auto eliminaRecibo = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                    const Recibos::ResultadoEliminacao e =
                        Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(r), [] { return true; });
                    if (!e)
                        ditos[i] << e.texto();
                    else if (!e.sAvisoTesouraria.isEmpty())
                        ditos[i] << e.sAvisoTesouraria;
                };
            };
            const auto volta = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                    Manutencao::PedidoSituacao p;
                    p.vChave = chave;
                    p.codUtil = 1;
                    p.bChavesGuid = guid;
                    p.marca = Regras::valorMarca(Regras::EstadoDocumento::Normal);
                    const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
                    if (!m.recusado() && !m)
                        ditos[i] << m.texto();
                    else if (!m.sAvisoTesouraria.isEmpty())
                        ditos[i] << m.sAvisoTesouraria;
                };
            };
            // Cancelled, and set back once the cancellation is done (a step between).
            const auto anulaEVolta = [&](int i) {
                return [&, i](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado& posto) {
                    anula(i)(db, tes, posto);
                    posto.passo();
                    volta(i)(db, tes, posto);
                };
            };
            testetesouraria::PostoEscalonado::Accao accaoA;
            testetesouraria::PostoEscalonado::Accao accaoB;
            switch (par) {
            case ConclusaoAnulacao: accaoA = completa(0); accaoB = anula(1); break;
            case GravacaoAnulacao: accaoA = gravaOutraVez(0); accaoB = anula(1); break;
            case ConclusaoGravacao:
            case ConclusaoGravacaoSemConta: accaoA = completa(0); accaoB = gravaOutraVez(1); break;
            case AberturaAnulacao: accaoA = abre(0); accaoB = anula(1); break;
            case AberturaGravacao: accaoA = abre(0); accaoB = gravaOutraVez(1); break;
            case AnulacaoVolta: accaoA = anula(0); accaoB = volta(1); break;
            case AberturaVolta: accaoA = abre(0); accaoB = volta(1); break;
            case GravacaoVolta: accaoA = gravaOutraVez(0); accaoB = anulaEVolta(1); break;
            default: accaoA = completa(0); accaoB = eliminaRecibo(1); break;
            }
            {
                testetesouraria::PostoEscalonado da(QStringLiteral("postoA"), accaoA);
                testetesouraria::PostoEscalonado db(QStringLiteral("postoB"), accaoB);
                feita = testetesouraria::correOrdem(da, db, inicio);
                passos.insert(da.passos.begin(), da.passos.end());
                passos.insert(db.passos.begin(), db.passos.end());
                if (!da.erro.isEmpty() || !db.erro.isEmpty()) {
                    QTest::qFail(qPrintable(da.erro + db.erro), __FILE__, __LINE__);
                    return feita;
                }
            }
            std::string ordem;
            for (const auto& [d, ambos] : feita)
                ordem += d;
            const QString onde = QStringLiteral("order %1: ").arg(QString::fromStdString(ordem));

            // What each desk was told: only that the movement is gone, to save the invoice again.
            for (const QStringList& dito : ditos)
                for (const QString& t : dito) {
                    bool apagado = false;
                    if (par == AnulacaoVolta || par == AberturaVolta || par == GravacaoVolta)
                        for (const Movimentos::Retoma caso : {Movimentos::Retoma::MovimentoApagado, Movimentos::Retoma::PorVerificarGravar})
                            apagado = apagado || t.startsWith(Movimentos::textoRetomaTesouraria(0, caso).left(40));
                    ditoApagado = ditoApagado || apagado;
                    if (!apagado) {
                        QTest::qFail(qPrintable(onde + QStringLiteral("a desk was told: ") + t), __FILE__, __LINE__);
                        return feita;
                    }
                }
            const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
            if (!abertura || !abertura->isEmpty()) {
                QTest::qFail(qPrintable(onde + QStringLiteral("the opening: ")
                                        + (abertura ? Movimentos::textoTesourariasPendentes(*abertura) : abertura.mensagem)),
                             __FILE__, __LINE__);
                return feita;
            }

            // The treasury as the invoice stands.
            const bool anulado =
                Regras::anulado(valor(f.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
            const QString obs = valor(f.db, QStringLiteral("SELECT Obs FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
            const qint64 ligado = Movimentos::numeroTesouraria(testetesouraria::dorsacab(f.db, chave));
            const qint64 movimentos = conta(f.tes, QStringLiteral("SELECT COUNT(*) FROM movs"));
            const bool comConta = obs != QStringLiteral("v2 sem conta");
            QString errado;
            if (conta(f.db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")) != 0)
                errado = QStringLiteral("a write left pending");
            // Refused as changed on the other desk, which cancelled it and may have set it back.
            else if (recusada && !anulado && par != GravacaoVolta)
                errado = QStringLiteral("the save again refused, the invoice not cancelled");
            else if (anulado || !comConta || (ditoApagado && movimentos == 0)) {
                if (movimentos != 0 || ligado != 0)
                    errado = QStringLiteral("%1 movements, the invoice linking %2").arg(movimentos).arg(ligado);
            } else if (movimentos != 1 || ligado <= 0
                       || valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString() != obs) {
                errado = QStringLiteral("%1 movements, the invoice (\"%2\") linking %3 (\"%4\")")
                             .arg(movimentos)
                             .arg(obs)
                             .arg(ligado)
                             .arg(valor(f.tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString());
            }
            if (!errado.isEmpty())
                QTest::qFail(qPrintable(onde + errado + (anulado ? QStringLiteral(" (cancelled)") : QString())), __FILE__, __LINE__);
            return feita;
        });
        QVERIFY(ordens > 1);
        verificaPassos(passos);
    }

    // Every order of two desks' steps: customer 1's new invoice ("v1") saved with its account, its
    // treasury write still to complete on one desk (held at each step of it), the other cancels
    // it (in the editor, or in the register) and then sets it back to "Normal". After both and one
    // opening the invoice counts with one movement, linked, with "v1" (or none, the desk that set
    // it back told that its movement is gone), and no desk was told anything else.
    void anulacaoEVoltaDuranteAEscritaDeixamOMovimento_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("anulada no editor"), QStringLiteral("anulada no registo")});
    }
    void anulacaoEVoltaDuranteAEscritaDeixamOMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const bool noRegisto = caso == 1;
        std::set<int> passos;
        const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
            std::vector<std::pair<char, bool>> feita;
            ComTesouraria f(tipo, guid);
            Movimentos::DocumentoMovimento a;
            if (f.aberta()) {
                f.factura(a);
                a.cabecalho.sObs = QStringLiteral("v1");
            }
            if (!f.aberta() || !f.grava(a)) {
                QTest::qFail("the company, its treasury and the invoice's save", __FILE__, __LINE__);
                return feita;
            }
            f.recarrega(a);
            const QVariant chave = a.vChave;
            const Movimentos::PedidoAnulacao anulacao = testegravacao::anulacaoDe(a);
            QStringList ditos[2];
            qint64 ditoMovimento = 0;
            bool ditoApagado = false;
            const auto completa = [&](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                const auto n = Movimentos::completaTesourariaPendente(db, tes, chave);
                if (!n)
                    ditos[0] << n.mensagem;
                else
                    ditoMovimento = n->value_or(0);
            };
            const auto situacao = [&](QSqlDatabase db, QSqlDatabase tes, Regras::EstadoDocumento estado) {
                Manutencao::PedidoSituacao p;
                p.vChave = chave;
                p.codUtil = 1;
                p.bChavesGuid = guid;
                p.marca = Regras::valorMarca(estado);
                return Manutencao::mudaSituacao(db, tes, p, [] { return true; });
            };
            const auto anulaEVolta = [&](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado& posto) {
                if (noRegisto) {
                    const Manutencao::ResultadoSituacao m = situacao(db, tes, Regras::EstadoDocumento::Anulado);
                    if (!m || !m.sAvisoTesouraria.isEmpty())
                        ditos[1] << (m ? m.sAvisoTesouraria : m.texto());
                } else {
                    const Movimentos::ResultadoAnulacao e = Movimentos::anulaMovimento(db, tes, anulacao, [] { return true; });
                    if (!e || !e.sAvisoTesouraria.isEmpty())
                        ditos[1] << (e ? e.sAvisoTesouraria : e.texto());
                }
                posto.passo();
                const Manutencao::ResultadoSituacao m = situacao(db, tes, Regras::EstadoDocumento::Normal);
                if (!m)
                    ditos[1] << m.texto();
                else if (m.sAvisoTesouraria.startsWith(
                             Movimentos::textoRetomaTesouraria(0, Movimentos::Retoma::MovimentoApagado).left(40)))
                    ditoApagado = true;
                else if (!m.sAvisoTesouraria.isEmpty())
                    ditos[1] << m.sAvisoTesouraria;
            };
            {
                testetesouraria::PostoEscalonado da(QStringLiteral("postoA"), completa);
                testetesouraria::PostoEscalonado db(QStringLiteral("postoB"), anulaEVolta);
                feita = testetesouraria::correOrdem(da, db, inicio);
                passos.insert(da.passos.begin(), da.passos.end());
                passos.insert(db.passos.begin(), db.passos.end());
                if (!da.erro.isEmpty() || !db.erro.isEmpty()) {
                    QTest::qFail(qPrintable(da.erro + db.erro), __FILE__, __LINE__);
                    return feita;
                }
            }
            std::string ordem;
            for (const auto& [d, ambos] : feita)
                ordem += d;
            const QString onde = QStringLiteral("order %1: ").arg(QString::fromStdString(ordem));
            for (const QStringList& dito : ditos)
                if (!dito.isEmpty()) {
                    QTest::qFail(qPrintable(onde + QStringLiteral("a desk was told: ") + dito.join(QLatin1Char('\n'))), __FILE__,
                                 __LINE__);
                    return feita;
                }
            const QString errado = tesourariaComoODocumento(f, chave, ditoApagado, ditoMovimento, QStringLiteral("v1"), false);
            if (!errado.isEmpty())
                QTest::qFail(qPrintable(onde + errado), __FILE__, __LINE__);
            return feita;
        });
        QVERIFY(ordens > 1);
        verificaPassos(passos);
    }

    // Every order of two desks' steps: one desk saves customer 1's new receipt paid into the
    // treasury (held before its save's company transaction and at each step of its treasury
    // write), the other deletes the receipt as soon as it is stored, and, in the second case,
    // then sets it back to "Normal" in the register. After both and one opening, the treasury
    // holds what the receipt as it stands calls for, and each desk was told only what is true.
    void reciboGravadoEEliminadoDeixaATesourariaComoORecibo_data()
    {
        testetesouraria::linhasCasos("caso", {QStringLiteral("eliminação"), QStringLiteral("eliminação e volta")});
    }
    void reciboGravadoEEliminadoDeixaATesourariaComoORecibo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const bool volta = caso == 1;
        std::set<int> passos;
        const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
            std::vector<std::pair<char, bool>> feita;
            ComTesouraria f(tipo, guid);
            Recibos::ReciboAGravar r;
            if (!f.aberta() || !f.recibo(r)) {
                QTest::qFail("the company, its treasury and the receipt's invoice", __FILE__, __LINE__);
                return feita;
            }
            const int tipoRecibo = r.iTipoDoc;
            QStringList ditos[2];
            qint64 ditoMovimento = 0;    // the movement the receipt's window was told
            bool ditoApagado = false;    // the register told the movement is gone, to save it again
            bool eliminado = false;
            const auto grava = [&](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado&) {
                const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, tes, r);
                if (!g)
                    ditos[0] << g.texto();
                else if (!g.sAvisoTesouraria.isEmpty())
                    ditos[0] << g.sAvisoTesouraria;
                ditoMovimento = g.iMovimento;
            };
            const auto elimina = [&](QSqlDatabase db, QSqlDatabase tes, testetesouraria::PostoEscalonado& posto) {
                // The receipt as the other desk's window finds it once stored; nothing to do before.
                QSqlQuery q(db);
                if (!ModBD::corre(q, QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"),
                                  {tipoRecibo})) {
                    ditos[1] << q.lastError().text();
                    return;
                }
                if (!q.next())
                    return;
                Recibos::ReciboAGravar guardado = r;
                guardado.vChave = q.value(0);
                guardado.sNumero = q.value(1).toString().trimmed();
                q.finish();
                const Recibos::ResultadoEliminacao e =
                    Recibos::eliminaRecibo(db, tes, testerec::eliminacaoDe(guardado), [] { return true; });
                if (!e)
                    ditos[1] << e.texto();
                else if (!e.sAvisoTesouraria.isEmpty())
                    ditos[1] << e.sAvisoTesouraria;
                eliminado = e.bEliminado;
                if (!volta || !eliminado)
                    return;
                posto.passo();
                Manutencao::PedidoSituacao p;
                p.vChave = guardado.vChave;
                p.codUtil = 1;
                p.bChavesGuid = guid;
                p.marca = Regras::valorMarca(Regras::EstadoDocumento::Normal);
                const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, tes, p, [] { return true; });
                if (!m)
                    ditos[1] << m.texto();
                else if (m.sAvisoTesouraria.startsWith(
                             Movimentos::textoRetomaTesouraria(0, Movimentos::Retoma::MovimentoApagado).left(40)))
                    ditoApagado = true;
                else if (!m.sAvisoTesouraria.isEmpty())
                    ditos[1] << m.sAvisoTesouraria;
            };
            {
                testetesouraria::PostoEscalonado da(QStringLiteral("postoA"), grava);
                testetesouraria::PostoEscalonado db(QStringLiteral("postoB"), elimina);
                feita = testetesouraria::correOrdem(da, db, inicio);
                passos.insert(da.passos.begin(), da.passos.end());
                passos.insert(db.passos.begin(), db.passos.end());
                if (!da.erro.isEmpty() || !db.erro.isEmpty()) {
                    QTest::qFail(qPrintable(da.erro + db.erro), __FILE__, __LINE__);
                    return feita;
                }
            }
            std::string ordem;
            for (const auto& [d, ambos] : feita)
                ordem += d;
            const QString onde = QStringLiteral("order %1: ").arg(QString::fromStdString(ordem));
            for (const QStringList& dito : ditos)
                if (!dito.isEmpty()) {
                    QTest::qFail(qPrintable(onde + QStringLiteral("a desk was told: ") + dito.join(QLatin1Char('\n'))), __FILE__,
                                 __LINE__);
                    return feita;
                }
            const QString errado = tesourariaComoODocumento(f, r.vChave, ditoApagado, ditoMovimento, {}, true);
            if (!errado.isEmpty())
                QTest::qFail(qPrintable(onde + errado), __FILE__, __LINE__);
            return feita;
        });
        QVERIFY(ordens > 1);
        verificaPassos(passos);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaConcorrencia)
// Every order of two desks over four kinds and key forms: several minutes on a loaded machine.
OVINTRA_PRAZOS(300, 1500)

} // namespace tst_tesourariaconcorrencia
#include "tst_tesourariaconcorrencia.moc"
