// A document's treasury write while another desk acts on the same document: this desk's
// completion of a save (in the editor, in the receipts' window, or at the opening) is held once it
// has read its pending write, and the other desk cancels the document, deletes the receipt, or
// saves the document again with other values or without an account. The treasury must end as the
// document stands, with its latest save's values, and each desk be told what holds. On SQLite and
// MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaconcorrencia {

using Movimentos::PassoTesouraria;
using testetesouraria::ComTesouraria;
using testetesouraria::AccaoNoPasso;
using testsupport::conta;
using testsupport::valor;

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
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaConcorrencia)

} // namespace tst_tesourariaconcorrencia
#include "tst_tesourariaconcorrencia.moc"
