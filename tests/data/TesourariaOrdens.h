// The schedules of two desks acting on one document whose treasury write spans the company and
// the treasury: every order of their steps (testetesouraria::todasAsOrdens), for each pair of
// actions, the treasury checked against the document as it stands and each desk's words against
// what is so. On one server (tst_tesourariaconcorrencia) the desks share it; on the test cluster
// (tst_galeratesouraria) each desk has a node of its own, where a lock holds nothing back on the
// other node and the desks stop also inside the document's lock.
#pragma once

#include "TesourariaTeste.h"

#include "data/documentos/Movimento.h"
#include "data/regras/EstadoDocumento.h"

namespace testetesouraria {

using testsupport::conta;
using testsupport::valor;

// Where each desk of a schedule connects: none, the fixture's server; on the cluster, desk A's node
// and desk B's, two different ones.
struct NosDosPostos {
    std::optional<testsupport::galera::No> a;
    std::optional<testsupport::galera::No> b;
    bool entreNos() const { return a.has_value(); }
};

// The fixture of a schedule between nodes reads as the cluster stands: what the desks did on
// either node is what its checks read.
inline void causais(const ComTesouraria& f, const NosDosPostos& nos)
{
    if (!nos.entreNos())
        return;
    for (const QSqlDatabase& l : {f.db, f.tes})
        if (const Resultado r = leiturasCausais(l); !r)
            QTest::qFail(qPrintable(QStringLiteral("causal reads: ") + r.mensagem), __FILE__, __LINE__);
}

// Every step of the program's treasury completion a desk stops at here was one a desk was held at,
// in some order (on one server, every step but the one inside the document's lock; between nodes,
// every step but the one before it).
inline void verificaPassos(const std::set<int>& vistos, bool entreNos)
{
    for (int p = 0; p < Movimentos::kPassosTesouraria; ++p) {
        const Movimentos::PassoTesouraria passo = Movimentos::PassoTesouraria(p);
        if (entreNos ? passo == Movimentos::PassoTesouraria::PendenteLido : Movimentos::passoSobBloqueio(passo))
            continue;
        QVERIFY2(vistos.count(p) == 1, qPrintable(QStringLiteral("no desk was held at step %1").arg(p)));
    }
}

// The treasury against the document chave as it stands, after one opening: one movement linked
// from it when it counts (with its latest save's remark obs, when given; with its abates rows, for
// a receipt), none and no link when it is cancelled or a desk was told that its movement is gone
// (ditoApagado); nothing pending, no abates row without its movement, and for a document that
// counts, the movement its saving desk was told (ditoMovimento, when one) the one linked. Empty
// when it holds, else what is wrong.
inline QString tesourariaComoODocumento(const ComTesouraria& f, const QVariant& chave, bool ditoApagado, qint64 ditoMovimento,
                                        const QString& obs, bool recibo)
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

// The pairs of todasAsOrdensDoPar, in the order of its enum.
// The two desks' actions run in the order that begins as inicio: the order they ran goes in
// feita, the steps either met in passos. The words that name the order for a failure, or none
// (the failure told) when a desk could not run its action.
inline std::optional<QString> correOsDois(PostoEscalonado::Accao accaoA, PostoEscalonado::Accao accaoB, const NosDosPostos& nos,
                                          const std::string& inicio, std::set<int>& passos,
                                          std::vector<std::pair<char, bool>>& feita)
{
    PostoEscalonado da(QStringLiteral("postoA"), std::move(accaoA), nos.a);
    PostoEscalonado db(QStringLiteral("postoB"), std::move(accaoB), nos.b);
    feita = correOrdem(da, db, inicio);
    passos.insert(da.passos.begin(), da.passos.end());
    passos.insert(db.passos.begin(), db.passos.end());
    if (!da.erro.isEmpty() || !db.erro.isEmpty()) {
        QTest::qFail(qPrintable(da.erro + db.erro), __FILE__, __LINE__);
        return std::nullopt;
    }
    std::string ordem;
    for (const auto& [d, ambos] : feita)
        ordem += d;
    return QStringLiteral("order %1: ").arg(QString::fromStdString(ordem));
}

// Whether neither desk was told anything (the failure told when one was).
inline bool nadaDito(const QString& onde, const QStringList (&ditos)[2])
{
    for (const QStringList& dito : ditos)
        if (!dito.isEmpty()) {
            QTest::qFail(qPrintable(onde + QStringLiteral("a desk was told: ") + dito.join(QLatin1Char('\n'))), __FILE__, __LINE__);
            return false;
        }
    return true;
}

inline const QStringList kPares{QStringLiteral("conclusão-anulação"), QStringLiteral("gravação-anulação"),
                                QStringLiteral("conclusão-gravação"), QStringLiteral("conclusão-gravação sem conta"),
                                QStringLiteral("abertura-anulação"), QStringLiteral("abertura-gravação"),
                                QStringLiteral("anulação-volta"), QStringLiteral("recibo: conclusão-eliminação"),
                                QStringLiteral("abertura-volta"), QStringLiteral("gravação-volta")};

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
inline void todasAsOrdensDoPar(const QString& tipo, bool guid, int par, const NosDosPostos& nos = {})
{
    enum { ConclusaoAnulacao, GravacaoAnulacao, ConclusaoGravacao, ConclusaoGravacaoSemConta, AberturaAnulacao,
           AberturaGravacao, AnulacaoVolta, ReciboEliminacao, AberturaVolta, GravacaoVolta };
    const QString v2 = par == ConclusaoGravacaoSemConta ? QStringLiteral("v2 sem conta") : QStringLiteral("v2");
    std::set<int> passos;   // the steps either desk was held at, over every order
    const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
        std::vector<std::pair<char, bool>> feita;
        ComTesouraria f(tipo, guid);
        if (f.aberta())
            causais(f, nos);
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
        const std::optional<QString> onde = correOsDois(accaoA, accaoB, nos, inicio, passos, feita);
        if (!onde)
            return feita;

        // What each desk was told: only that the movement is gone, to save the invoice again.
        for (const QStringList& dito : ditos)
            for (const QString& t : dito) {
                bool apagado = false;
                if (par == AnulacaoVolta || par == AberturaVolta || par == GravacaoVolta)
                    for (const Movimentos::Retoma caso : {Movimentos::Retoma::MovimentoApagado, Movimentos::Retoma::PorVerificarGravar})
                        apagado = apagado || t.startsWith(Movimentos::textoRetomaTesouraria(0, caso).left(40));
                ditoApagado = ditoApagado || apagado;
                if (!apagado) {
                    QTest::qFail(qPrintable(*onde + QStringLiteral("a desk was told: ") + t), __FILE__, __LINE__);
                    return feita;
                }
            }
        const auto abertura = Movimentos::completaTesourariasPendentes(f.db, f.tes);
        if (!abertura || !abertura->isEmpty()) {
            QTest::qFail(qPrintable(*onde + QStringLiteral("the opening: ")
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
            QTest::qFail(qPrintable(*onde + errado + (anulado ? QStringLiteral(" (cancelled)") : QString())), __FILE__, __LINE__);
        return feita;
    });
    QVERIFY(ordens > 1);
    verificaPassos(passos, nos.entreNos());
}

// The cases of anulacaoEVoltaDuranteAEscrita and of reciboGravadoEEliminado.
inline const QStringList kCasosAnulacaoEVolta{QStringLiteral("anulada no editor"), QStringLiteral("anulada no registo")};
inline const QStringList kCasosRecibo{QStringLiteral("eliminação"), QStringLiteral("eliminação e volta")};

// Every order of two desks' steps: customer 1's new invoice ("v1") saved with its account, its
// treasury write still to complete on one desk (held at each step of it), the other cancels
// it (in the editor, or in the register) and then sets it back to "Normal". After both and one
// opening the invoice counts with one movement, linked, with "v1" (or none, the desk that set
// it back told that its movement is gone), and no desk was told anything else.
inline void anulacaoEVoltaDuranteAEscrita(const QString& tipo, bool guid, int caso, const NosDosPostos& nos = {})
{
    const bool noRegisto = caso == 1;
    std::set<int> passos;
    const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
        std::vector<std::pair<char, bool>> feita;
        ComTesouraria f(tipo, guid);
        if (f.aberta())
            causais(f, nos);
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
        const std::optional<QString> onde = correOsDois(completa, anulaEVolta, nos, inicio, passos, feita);
        if (!onde)
            return feita;
        if (!nadaDito(*onde, ditos))
            return feita;
        const QString errado = tesourariaComoODocumento(f, chave, ditoApagado, ditoMovimento, QStringLiteral("v1"), false);
        if (!errado.isEmpty())
            QTest::qFail(qPrintable(*onde + errado), __FILE__, __LINE__);
        return feita;
    });
    QVERIFY(ordens > 1);
    verificaPassos(passos, nos.entreNos());
}

// Every order of two desks' steps: one desk saves customer 1's new receipt paid into the
// treasury (held before its save's company transaction and at each step of its treasury
// write), the other deletes the receipt as soon as it is stored, and, in the second case,
// then sets it back to "Normal" in the register. After both and one opening, the treasury
// holds what the receipt as it stands calls for, and each desk was told only what is true.
inline void reciboGravadoEEliminado(const QString& tipo, bool guid, int caso, const NosDosPostos& nos = {})
{
    const bool volta = caso == 1;
    std::set<int> passos;
    const int ordens = testetesouraria::todasAsOrdens([&](const std::string& inicio) {
        std::vector<std::pair<char, bool>> feita;
        ComTesouraria f(tipo, guid);
        if (f.aberta())
            causais(f, nos);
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
        const std::optional<QString> onde = correOsDois(grava, elimina, nos, inicio, passos, feita);
        if (!onde)
            return feita;
        if (!nadaDito(*onde, ditos))
            return feita;
        const QString errado = tesourariaComoODocumento(f, r.vChave, ditoApagado, ditoMovimento, {}, true);
        if (!errado.isEmpty())
            QTest::qFail(qPrintable(*onde + errado), __FILE__, __LINE__);
        return feita;
    });
    QVERIFY(ordens > 1);
    verificaPassos(passos, nos.entreNos());
}

} // namespace testetesouraria
