// A document's pending treasury write, seen from outside once more: two desks completing one
// write of a document saved again meanwhile, or one completing a write while the other cancels
// the document; a removal left pending in a company whose treasury link is then removed and the
// document set back to "Normal"; a receipt deleted in a company linked to no treasury; an older
// version's pending save on a header it cancelled, set back to "Normal", told with the treasury
// not at hand, or left for the user to check when the company's end fails; a number a
// cancellation left on its header with no mark of a removal, the document set back; a document
// deleted for good by this program with a save pending. On SQLite and MariaDB, number and GUID
// keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/Manutencao.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tst_tesourariaverifica {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

// The movement the pending save of the company holds (its DADOS).
QJsonObject dadosPendentes(QSqlDatabase db)
{
    return QJsonDocument::fromJson(valor(db, QStringLiteral("SELECT DADOS FROM tesourariapend")).toString().toUtf8()).object();
}

} // namespace

class TstTesourariaVerifica : public QObject {
    Q_OBJECT
private slots:
    // A new invoice saved (its treasury write left pending), then saved again with other lines
    // (the pending write's second revision, a smaller total) on this desk. Another desk completes
    // the first revision meanwhile: its movement, with the first total, and its mark land while
    // this desk writes (played by a treasury trigger, as two desks meet). This desk's completion
    // keeps the other desk's movement, never a second one; but what it ends is the second
    // revision, so that movement must hold the invoice as it was saved last: its total, its
    // remark. Otherwise the treasury counts a payment the invoice no longer has.
    void escritaConcorrenteGuardaAUltimaGravacao_data() { testsupport::linhasTiposBDChaves(); }
    void escritaConcorrenteGuardaAUltimaGravacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        const bool sqlite = tipo == QLatin1String("sqlite");
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 2, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        const qint64 outro = *nb;

        // Customer 1's invoice saved twice; its treasury write pending all along.
        Movimentos::DocumentoMovimento a;
        f.factura(a, 1);
        a.cabecalho.sObs = QStringLiteral("da primeira");
        OVINTRA_VERIFICA(f.grava(a));
        const QString origem = valor(db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString();
        QVERIFY(!origem.isEmpty());
        const double primeiroTotal = dadosPendentes(db).value(QStringLiteral("Valor")).toDouble();
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("corrigida");
        a.linhas().defineLinhas({linha(QStringLiteral("A1"), QStringLiteral("Artigo 'um'"), 2, 10.0, 23), Movimentos::LinhaMovimento{}});
        OVINTRA_VERIFICA(f.grava(a));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString(), origem);
        const double ultimoTotal = dadosPendentes(db).value(QStringLiteral("Valor")).toDouble();
        QVERIFY2(qAbs(ultimoTotal - primeiroTotal) > 0.005, qPrintable(QStringLiteral("%1 / %2").arg(primeiroTotal).arg(ultimoTotal)));

        // The other desk's completion of the first revision.
        const qint64 doOutroPosto = outro + 100;
        OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO movs (NumMov, Conta, TipoTer, CodTer, Valor, Tipo, Categ, Obs) "
                                            "VALUES (?, 20, 'CLI', 1, ?, 2, 1, 'da primeira')"),
                        {doOutroPosto, primeiroTotal});
        OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER outro AFTER INSERT ON movs WHEN NEW.NumMov <> %2 BEGIN "
                                                     "INSERT OR REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2); END")
                                          .arg(origem)
                                          .arg(doOutroPosto)
                                    : QStringLiteral("CREATE TRIGGER outro AFTER INSERT ON movs FOR EACH ROW "
                                                     "IF NEW.NumMov <> %2 THEN "
                                                     "REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', %2); END IF")
                                          .arg(origem)
                                          .arg(doOutroPosto));
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov <> ?"), {outro}), 1);
        const qint64 ligado = f.numero(a);
        QCOMPARE(ligado, doOutroPosto);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {ligado}).toString(), QStringLiteral("corrigida"));
        QCOMPARE(valor(tes, QStringLiteral("SELECT Valor FROM movs WHERE NumMov = ?"), {ligado}).toDouble(), ultimoTotal);
    }

    // An invoice with its movement (it settles one document: an abates row) saved again on this
    // desk, its treasury write (an update of the movement) pending. Another desk cancels it and
    // carries out the removal of its movement, under the write's identity, after this desk's
    // completion has read the header (still counting) and the treasury's mark of the write (none
    // yet), before it writes (played by a treasury trigger). The removal has won: the cancelled
    // invoice's movement must stay removed, never be written again under its number.
    void anulacaoConcorrenteNuncaEscreveDeNovo_data() { testsupport::linhasTiposBDChaves(); }
    void anulacaoConcorrenteNuncaEscreveDeNovo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        const bool sqlite = tipo == QLatin1String("sqlite");
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        OVINTRA_EXECUTA(tes, QStringLiteral("INSERT INTO abates (NumMov, TipoDoc, TipoDesc, NumDoc, DataDoc, TrgDoc, ValDoc, "
                                            "ValIniDoc, TipoCli) VALUES (?, 1, 'FT', '2010000001', NULL, 0, 1, 1, 'CLI')"),
                        {numero});
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.grava(a));
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        const QString origem = valor(db, QStringLiteral("SELECT ORIGEM FROM tesourariapend")).toString();

        // The other desk's removal, committed as this desk's write begins.
        OVINTRA_EXECUTA(tes, sqlite ? QStringLiteral("CREATE TRIGGER outro BEFORE DELETE ON abates BEGIN "
                                                     "DELETE FROM movs WHERE NumMov = OLD.NumMov; "
                                                     "INSERT OR REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', -OLD.NumMov); END")
                                          .arg(origem)
                                    : QStringLiteral("CREATE TRIGGER outro BEFORE DELETE ON abates FOR EACH ROW BEGIN "
                                                     "DELETE FROM movs WHERE NumMov = OLD.NumMov; "
                                                     "REPLACE INTO origemmovs (Origem, NumMov) VALUES ('%1', -OLD.NumMov); END")
                                          .arg(origem));
        const ResultadoDe<std::optional<qint64>> r = Movimentos::completaTesourariaPendente(db, tes, a.vChave);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        Q_UNUSED(r);
        // The other desk's removal is done (its mark there); what holds the number now is this
        // desk's write.
        QCOMPARE(conta(tes, QStringLiteral("SELECT NumMov FROM origemmovs WHERE Origem = ?"), {origem}), -numero);
        // The other desk's cancellation in the company: the header marked, its removal ended.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM tesourariapend"));

        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}), QVariant());
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs")), 0);
    }

    // An invoice with its movement cancelled while the company's treasury was not at hand: the
    // removal waits, the movement still the invoice's. The company's treasury link is then removed
    // in its general parameters and the invoice set back to "Normal", which is allowed. The
    // invoice counts again: its movement must stay once the link is made again and the company
    // opened with the treasury, never removed by the removal its cancellation left. Whether that
    // removal was already carried out no treasury could tell there: the number goes, and the user
    // is told to check the movement.
    void semLigacaoVoltaANormalGuardaMovimento_data() { testsupport::linhasTiposBDChaves(); }
    void semLigacaoVoltaANormalGuardaMovimento()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;

        const Movimentos::ResultadoAnulacao e = f.anula(a, QSqlDatabase());
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 1);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);

        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()});
        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        QVERIFY2(m && !m.recusado(), qPrintable(m.recusado() ? m.recusa->texto : m.texto()));
        QVERIFY(m.bMudado);
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::PorVerificarGravar));

        // Linked again, and the company opened with its treasury.
        f.liga();
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        QVERIFY2(pendentes->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*pendentes)));
        QVERIFY(!Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave})));
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(f.numero(a), qint64(0));
    }

    // An invoice with its movement saved again while the treasury was not at hand (its write, an
    // update of the movement, pending), then deleted for good by this program's deletion of the
    // last documents of a type, which leaves the treasury as it is. The opening with the treasury
    // must not tell the user that an older version of the program cancelled it.
    void eliminadoPeloProgramaNuncaDitoDaVersaoAnterior_data() { testsupport::linhasTiposBDChaves(); }
    void eliminadoPeloProgramaNuncaDitoDaVersaoAnterior()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        f.factura(a, 1);
        const ResultadoDe<std::optional<qint64>> n = f.gravaECompleta(a);
        OVINTRA_VERIFICA(n);
        QVERIFY(*n && **n > 0);
        const qint64 numero = **n;
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("outra vez");
        OVINTRA_VERIFICA(f.grava(a));
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);

        const AnulacaoDocumentos::ResultadoAnulacao e = f.eliminaUltimo(a);
        QVERIFY2(e && !e.recusado(), qPrintable(e.mensagem));
        QCOMPARE(e.iEliminados, 1);

        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(pendentes);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(!dito.contains(QString::fromUtf8("versão anterior")), qPrintable(dito));
    }

    // Customer 1's invoice with its movement, saved again (its pending save naming the movement)
    // and left there, then cancelled by an older version, which removed the movement itself and
    // left the pending save; customer 1's next invoice took the freed number. The user sets the
    // cancelled invoice back to "Normal" and the company is opened with the treasury (or the
    // invoice saved again). Rows: set back before any opening with the treasury has looked at it
    // (allowed: a save is pending), without the treasury or with it; or after the opening has
    // named the movement for the user to check (who found it the other invoice's and left it),
    // then the invoice saved again. The movement under the number is the other invoice's: never
    // written over with this one's.
    void pendenteDaVersaoAnteriorVoltaANormalNuncaEscreveSobreOutro_data()
    {
        testetesouraria::linhasCasos("quando", {QStringLiteral("antes da abertura, sem tesouraria"),
                                                QStringLiteral("antes da abertura, com tesouraria"),
                                                QStringLiteral("depois da abertura, gravado outra vez")});
    }
    void pendenteDaVersaoAnteriorVoltaANormalNuncaEscreveSobreOutro()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, quando);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);

        // The older version's cancellation, its treasury at hand; the next invoice takes the number.
        f.cancelaComoVersaoAnterior(a, true);
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        if (quando == 2) {
            const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
            OVINTRA_VERIFICA(abertura);
            QCOMPARE(abertura->size(), 1);
            QVERIFY(abertura->first().bPorVerificar);
        }
        const Manutencao::ResultadoSituacao m =
            f.mudaSituacao(a, Regras::EstadoDocumento::Normal, quando == 0 ? QSqlDatabase() : tes);
        if (quando == 0) {
            // Only the treasury tells whose the movement is: refused, the invoice still cancelled.
            QVERIFY(m.recusado());
            QVERIFY(Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave})));
            OVINTRA_VERIFICA(Movimentos::completaTesourariasPendentes(db, tes));
        } else {
            OVINTRA_VERIFICA(m);
            // Named for the user to check at the set-back, also when the opening before it named
            // it: the invoice then counts again without a movement until it is saved again.
            QCOMPARE(m.sAvisoTesouraria,
                     Movimentos::textoRetomaTesouraria(numero, quando == 1 ? Movimentos::Retoma::PorVerificar
                                                                           : Movimentos::Retoma::PorVerificarGravar));
            if (quando == 2) {
                f.recarrega(a);
                OVINTRA_VERIFICA(f.gravaECompleta(a));
            } else {
                OVINTRA_VERIFICA(Movimentos::completaTesourariasPendentes(db, tes));
            }
            // The invoice that counts again has a movement of its own.
            QVERIFY(f.numero(a) > 0);
            QVERIFY(f.numero(a) != numero);
            QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {f.numero(a)}).toString(),
                     QStringLiteral("da primeira, outra vez"));
        }
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(), QStringLiteral("da segunda"));
        QCOMPARE(valor(tes, QStringLiteral("SELECT CodTer FROM movs WHERE NumMov = ?"), {numero}).toInt(), 1);
        QCOMPARE(f.numero(b), numero);
    }

    // An invoice with its movement, cancelled in a way that left the header its number and no
    // mark of a removal in the treasury: by an older version with the treasury at hand (which
    // removed the movement; customer 1's next invoice then took the freed number, or not), by an
    // older version without it (the movement still the invoice's), or in a company linked to no
    // treasury then linked again. Set back to "Normal" with the treasury and saved again, the
    // invoice never writes to that number again: it gets a movement of its own, and the user is
    // told to check the movement still under the number, or that the movement is gone.
    void numeroSemMarcaNuncaEscritoDeNovo_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("versão anterior com tesouraria, número tomado"),
                                              QStringLiteral("versão anterior com tesouraria, número livre"),
                                              QStringLiteral("versão anterior sem tesouraria"), QStringLiteral("empresa sem ligação")});
    }
    void numeroSemMarcaNuncaEscritoDeNovo()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, como);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;

        Movimentos::DocumentoMovimento b;
        if (como == 3) {
            f.desliga();
            const Manutencao::ResultadoSituacao e = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bMudado);
            f.liga();
        } else {
            f.cancelaComoVersaoAnterior(a, como < 2);
            if (como == 0) {
                const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
                OVINTRA_VERIFICA(nb);
                QCOMPARE(*nb, numero);
            }
        }
        QCOMPARE(f.numero(a), numero);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM tesourariapend")), 0);

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        // Told that the movement is gone, or to check the one still under the number.
        QCOMPARE(m.sAvisoTesouraria, Movimentos::textoRetomaTesouraria(numero, como == 1 ? Movimentos::Retoma::MovimentoApagado
                                                                                          : Movimentos::Retoma::PorVerificarGravar));
        QCOMPARE(f.numero(a), qint64(0));

        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QVERIFY(f.numero(a) > 0);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {f.numero(a)}).toString(),
                 QStringLiteral("da primeira, outra vez"));
        if (como == 1)
            return;
        QVERIFY(f.numero(a) != numero);
        QCOMPARE(valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString(),
                 como == 0 ? QStringLiteral("da segunda") : QStringLiteral("da primeira"));
    }

    // A receipt with its movement, in a company whose treasury link is then removed in its
    // general parameters: the company has no treasury any more, as for its documents, which are
    // cancelled there without one. The receipt must be deletable too, never refused for a
    // treasury connection the company no longer has.
    void semLigacaoReciboEliminado_data() { testsupport::linhasTiposBDChaves(); }
    void semLigacaoReciboEliminado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        Recibos::ReciboAGravar r;
        OVINTRA_VERIFICA(f.recibo(r));
        const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(f.db, f.tes, r);
        OVINTRA_VERIFICA(g);
        QVERIFY(g.iMovimento > 0);

        OVINTRA_EXECUTA(f.db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()});
        const Recibos::ResultadoEliminacao e = f.eliminaRecibo(r, QSqlDatabase());
        QVERIFY2(!e.recusado(), qPrintable(e.recusado() ? e.recusa->texto : QString()));
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
    }

    // An older version's pending save on a header it cancelled (the movement the invoice's
    // still), the company opened first while its treasury is not at hand, then with it. What the
    // first opening promises must be what the second does: it leaves the movement for the user to
    // check, so the first must never say that the movement will be removed.
    void pendenteDaVersaoAnteriorSemTesourariaNuncaPrometeApagar_data() { testsupport::linhasTiposBDChaves(); }
    void pendenteDaVersaoAnteriorSemTesourariaNuncaPrometeApagar()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});

        const auto semTesouraria = Movimentos::completaTesourariasPendentes(db, QSqlDatabase());
        OVINTRA_VERIFICA(semTesouraria);
        const QString prometido = Movimentos::textoTesourariasPendentes(*semTesouraria);
        const auto comTesouraria = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_VERIFICA(comTesouraria);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QVERIFY2(!prometido.contains(QString::fromUtf8("Serão apagados")), qPrintable(prometido));
    }

    // An older version's pending save on a header it cancelled without the treasury (the
    // movement the invoice's still, moved to customer 2 by the save): the opening leaves the
    // movement for the user to check. When the company's end of that completion fails, what is
    // told must still be true: the movement was not removed, and is never said to be.
    void porVerificarComFalhaNaEmpresaNuncaDizApagado_data() { testsupport::linhasTiposBDChaves(); }
    void porVerificarComFalhaNaEmpresaNuncaDizApagado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        QSqlDatabase tes = f.tes;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaFacturaComMovimento(a, 1, QStringLiteral("2010000001"), QStringLiteral("da primeira"));
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        f.recarrega(a);
        defineCliente(db, 2);
        a.cabecalho.lCodTer = 2;
        a.cabecalho.sNome = QStringLiteral("Cliente 2");
        OVINTRA_VERIFICA(f.grava(a));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});

        OVINTRA_VERIFICA(f.recusa(db, QStringLiteral("UPDATE ON tesourariapend")));
        const auto pendentes = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
        OVINTRA_VERIFICA(pendentes);
        QCOMPARE(conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE NumMov = ?"), {numero}), 1);
        QCOMPARE(pendentes->size(), 1);
        const QString dito = Movimentos::textoTesourariasPendentes(*pendentes);
        QVERIFY2(!dito.contains(QStringLiteral("foi apagado")), qPrintable(dito));
        QVERIFY2(dito.contains(QString::number(numero)), qPrintable(dito));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaVerifica)

} // namespace tst_tesourariaverifica
#include "tst_tesourariaverifica.moc"
