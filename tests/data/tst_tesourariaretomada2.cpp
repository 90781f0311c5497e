// A cancelled document set back, seen from outside once more: a document this program cancelled
// whose freed movement number another document has taken since; another desk's opening removing
// the movement while this desk sets the document back; a document deleted for good whose key a
// new document takes; a removal done but not recorded, set back in a company then linked to no
// treasury; an older version's pending save set back in a company linked to none. On SQLite and
// MariaDB, number and GUID keys.
// OVINTRA_USES_MARIADB
#include "TesourariaTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/Reciclagem.h"
#include "data/regras/EstadoDocumento.h"
#include "support/Suites.h"

namespace tst_tesourariaretomada2 {

using namespace testegravacao;
using testetesouraria::ComTesouraria;
using testsupport::conta;
using testsupport::valor;

namespace {

bool anulado(QSqlDatabase db, const QVariant& chave)
{
    return Regras::anulado(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}));
}

QString obs(QSqlDatabase tes, qint64 numero)
{
    return valor(tes, QStringLiteral("SELECT Obs FROM movs WHERE NumMov = ?"), {numero}).toString();
}

qint64 pagamentosDoCliente(QSqlDatabase tes, int cod)
{
    return conta(tes, QStringLiteral("SELECT COUNT(*) FROM movs WHERE CodTer = ?"), {cod});
}

} // namespace

class TstTesourariaRetomada2 : public QObject {
    Q_OBJECT
private slots:
    // Customer 1's invoice with its movement N, cancelled by this program: in the editor or in
    // the documents' register with the treasury at hand (N removed at once), or in the editor
    // without it (N removed at the next opening). Customer 1's next invoice, with the same lines,
    // then takes the freed number N. Opened in the editor, the cancelled invoice shows no
    // movement (never the other's). Set back to "Normal" with the treasury:
    // its movement was removed by this program, and that is what the user is told. Never "it was
    // cancelled without its movement being settled; check whether movement N is still this
    // document's and, if so, delete it": N is the other invoice's, alike to the cent, and the user
    // doing as told deletes its payment.
    void anuladoPorEstaVersaoNuncaMandaVerificarOutro_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("editor com tesouraria"), QStringLiteral("registo com tesouraria"),
                                              QStringLiteral("editor sem tesouraria, apagado na abertura")});
    }
    void anuladoPorEstaVersaoNuncaMandaVerificarOutro()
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
        if (como == 1) {
            const Manutencao::ResultadoSituacao e = f.mudaSituacao(a, Regras::EstadoDocumento::Anulado);
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bMudado);
            QVERIFY2(e.sAvisoTesouraria.isEmpty(), qPrintable(e.sAvisoTesouraria));
        } else {
            const Movimentos::ResultadoAnulacao e = como == 0 ? f.anula(a) : f.anula(a, QSqlDatabase());
            OVINTRA_VERIFICA(e);
            QVERIFY(e.bAnulado);
            if (como == 2)
                OVINTRA_VERIFICA(f.abreSemPendentes());
        }
        QCOMPARE(pagamentosDoCliente(tes, 1), 0);
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);   // the freed number, taken again

        // Opened in the editor, the cancelled invoice shows no movement: its own is gone.
        const auto lido = Movimentos::leMovimento(db, tes, a.vChave, a.iTipoDoc, false, 2);
        OVINTRA_VERIFICA(lido);
        QVERIFY(*lido);
        QStringList erros;
        if ((*lido)->tesouraria && (*lido)->tesouraria->existe)
            erros << QStringLiteral("the cancelled invoice, opened, shows movement %1 (the other invoice's) as its own").arg(numero);

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal);
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        if (m.sAvisoTesouraria != Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado))
            erros << QStringLiteral("set back, the user is told: \"%1\"").arg(m.sAvisoTesouraria);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral("; "))));
        QCOMPARE(obs(tes, numero), QStringLiteral("da segunda"));
        QCOMPARE(f.numero(b), numero);
    }

    // Customer 1's invoice with its movement N, cancelled in the editor without the treasury:
    // the removal of N pending. This desk opens the company with the treasury, and its completion
    // removes N. Meanwhile another desk sets the invoice back to "Normal": it read the treasury
    // before this desk's removal was committed, found the removal not carried out, linked the
    // header to N again, dropped the removal and told its user nothing (played by a treasury
    // trigger on the removal's mark, before this desk's company end). The invoice counts again:
    // its payment is in the treasury, or one of the two desks tells a user it is not.
    void aberturaDuranteVoltaANormalNuncaPerdeMovimentoCalado_data() { testsupport::linhasTiposBDChaves(); }
    void aberturaDuranteVoltaANormalNuncaPerdeMovimentoCalado()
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
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);

        // The other desk's set-back as it writes it, having found the removal not carried out.
        const QString volta = QStringLiteral("UPDATE %1vrelcabstk SET %2, dorsacab = %3 WHERE %4; DELETE FROM %1tesourariapend;")
                                  .arg(f.sqlite ? QString() : QStringLiteral("`%1`.").arg(db.databaseName()),
                                       Regras::sqlMarca(Regras::EstadoDocumento::Normal))
                                  .arg(numero)
                                  .arg(Regras::sqlAnulado());
        if (f.sqlite) {
            OVINTRA_EXECUTA(tes, QStringLiteral("ATTACH DATABASE ? AS empresa"), {db.databaseName()});
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TEMP TRIGGER outro BEFORE INSERT ON main.origemmovs "
                                                "WHEN NEW.NumMov <> 0 BEGIN %1 END").arg(volta));
        } else {
            OVINTRA_EXECUTA(tes, QStringLiteral("CREATE TRIGGER outro BEFORE INSERT ON origemmovs FOR EACH ROW "
                                                "BEGIN IF NEW.NumMov <> 0 THEN %1 END IF; END").arg(volta));
        }
        const auto abertura = Movimentos::completaTesourariasPendentes(db, tes);
        OVINTRA_EXECUTA(tes, QStringLiteral("DROP TRIGGER outro"));
        if (f.sqlite)
            OVINTRA_EXECUTA(tes, QStringLiteral("DETACH DATABASE empresa"));
        OVINTRA_VERIFICA(abertura);
        QVERIFY(!anulado(db, a.vChave));
        const QString dito = Movimentos::textoTesourariasPendentes(*abertura);
        OVINTRA_VERIFICA(f.abreSemPendentes());
        QVERIFY2(pagamentosDoCliente(tes, 1) == 1 || !dito.isEmpty(),
                 qPrintable(QStringLiteral("the invoice counts again, its movement %1 removed (header now %2), nothing pending, "
                                           "nothing told")
                                .arg(numero)
                                .arg(f.numero(a))));        // This desk's user is told that the movement is gone, and the header links none.
        QVERIFY2(dito.contains(Movimentos::textoRetomaTesouraria(numero, Movimentos::Retoma::MovimentoApagado)), qPrintable(dito));
        QCOMPARE(f.numero(a), qint64(0));
    }

    // Customer 1's invoice with its movement N, saved again (its save pending, naming N), then
    // cancelled by an older version with its treasury at hand, which removed N itself and left
    // the save; the treasury's own user then typed a movement, which took the freed number N.
    // The invoice is deleted for good: by the deletion of the last documents of its type, or in
    // the recycle bin, each of which keeps the cancelled header's pending save. A new invoice of
    // customer 2 is then saved with its account before any opening; with number keys it takes
    // the deleted invoice's key. The movement typed in the treasury is never written over.
    void eliminadoNuncaDeixaPendenteAOutro_data()
    {
        testetesouraria::linhasCasos("como", {QStringLiteral("últimos documentos"), QStringLiteral("reciclagem")});
    }
    void eliminadoNuncaDeixaPendenteAOutro()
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
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        const qint64 numero = *n;
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        for (const QString& tabela : {QStringLiteral("abates"), QStringLiteral("movs")})
            OVINTRA_EXECUTA(tes, QStringLiteral("DELETE FROM %1 WHERE NumMov = ?").arg(tabela), {numero});
        OVINTRA_EXECUTA(tes,
                        QStringLiteral("INSERT INTO movs (NumMov, Conta, Numero, Data, TipoTer, CodTer, NomeTer, Situa, DataS, Valor, "
                                       "Tipo, Categ, SubCateg, Obs, NumMovO, ContaO, ContaD, DocPago, BanDes) "
                                       "VALUES (?, 20, '', ?, 'F', 7, 'Fornecedor', 0, ?, 12.5, 3, 1, 0, 'da tesouraria', 0, 0, 0, '', 0)"),
                        {numero, a.cabecalho.dData, a.cabecalho.dData});

        if (como == 0) {
            const QString nrdoc =
                valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave}).toString();
            AnulacaoDocumentos::Pedido p;
            p.iTipoDoc = a.iTipoDoc;
            p.sTextoTipo = QStringLiteral("Factura");
            p.dDataTrabalho = a.cabecalho.dData;
            p.iDiaInicial = 1;
            p.iDiaFinal = a.cabecalho.dData.daysInMonth();
            p.sDoDocumento = p.sAoDocumento = nrdoc;
            p.iCodUtil = 1;
            const AnulacaoDocumentos::ResultadoAnulacao e = AnulacaoDocumentos::anula(db, p, [](const QString&) { return true; });
            QVERIFY2(e && !e.recusado(), qPrintable(nrdoc + QStringLiteral(": ") + e.mensagem));
            QCOMPARE(e.iEliminados, 1);
        } else {
            Reciclagem::Pedido p;
            p.vChave = a.vChave;
            p.perfil = QStringLiteral("ADMIN");
            p.iCodUtil = 1;
            const Reciclagem::ResultadoEliminacao e = Reciclagem::elimina(db, p, [](const Prompt::Mensagem&) { return true; });
            QVERIFY2(e && !e.recusado(), qPrintable(e.mensagem));
            QVERIFY(e.bEliminado);
        }
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {a.vChave}), 0);

        Movimentos::DocumentoMovimento c;
        f.factura(c, 2);
        c.cabecalho.sObs = QStringLiteral("da nova");
        const ResultadoDe<std::optional<qint64>> nc = f.gravaECompleta(c);
        OVINTRA_VERIFICA(nc);
        if (!guid)
            qInfo() << "deleted key" << a.vChave << "new key" << c.vChave;
        QCOMPARE(obs(tes, numero), QStringLiteral("da tesouraria"));
        QCOMPARE(valor(tes, QStringLiteral("SELECT CodTer FROM movs WHERE NumMov = ?"), {numero}).toInt(), 7);
        QVERIFY(f.numero(c) > 0);
        QVERIFY(f.numero(c) != numero);
        QCOMPARE(obs(tes, f.numero(c)), QStringLiteral("da nova"));
    }

    // Customer 1's invoice with its movement N, cancelled in the editor with the treasury: N is
    // removed (its mark left in the treasury) but the company's end of the removal fails, so the
    // removal stays pending (the user told it is registered at the next opening). Customer 1's
    // next invoice takes the freed number N. Before any opening with the treasury, the company's
    // link to its treasury is removed, the cancelled invoice set back to "Normal" there, the link
    // restored and the invoice saved again: N is the other invoice's, never written over.
    void remocaoFeitaSemLigacaoNuncaEscreveSobreOutro_data() { testsupport::linhasTiposBDChaves(); }
    void remocaoFeitaSemLigacaoNuncaEscreveSobreOutro()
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
        OVINTRA_VERIFICA(f.recusa(db, QStringLiteral("DELETE ON tesourariapend")));
        const Movimentos::ResultadoAnulacao e = f.anula(a);
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER morre"));
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bAnulado);
        QVERIFY(!e.sAvisoTesouraria.isEmpty());
        QCOMPARE(conta(db, QStringLiteral("SELECT NUMMOV FROM tesourariapend")), numero);
        QCOMPARE(pagamentosDoCliente(tes, 1), 0);
        Movimentos::DocumentoMovimento b;
        const ResultadoDe<qint64> nb = f.gravaFacturaComMovimento(b, 1, QStringLiteral("2010000002"), QStringLiteral("da segunda"));
        OVINTRA_VERIFICA(nb);
        QCOMPARE(*nb, numero);

        const QVariant ligacao = valor(db, QStringLiteral("SELECT dsbase FROM vrelprmstk"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()});
        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {ligacao});

        OVINTRA_VERIFICA(Movimentos::completaTesourariasPendentes(db, tes));
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, outra vez");
        OVINTRA_VERIFICA(f.gravaECompleta(a));
        QCOMPARE(obs(tes, numero), QStringLiteral("da segunda"));
        QCOMPARE(f.numero(b), numero);
        QVERIFY(f.numero(a) != numero);
    }

    // Customer 1's invoice with its movement N saved again (its save pending, naming N), then
    // cancelled by an older version without its treasury. The company's link to its treasury is
    // then removed and the invoice set back to "Normal" there, and saved again as a company with
    // no treasury saves it. No opening of that company can write a movement: none is promised
    // at the set-back ("o documento terá um movimento novo"), nor at every opening after it.
    void semLigacaoGravacaoPendenteNuncaPrometidaParaSempre_data() { testsupport::linhasTiposBDChaves(); }
    void semLigacaoGravacaoPendenteNuncaPrometidaParaSempre()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        ComTesouraria f(tipo, guid);
        QVERIFY(f.aberta());
        QSqlDatabase db = f.db;
        Movimentos::DocumentoMovimento a;
        const ResultadoDe<qint64> n = f.gravaComEscritaPendente(a);
        OVINTRA_VERIFICA(n);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                                .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                        {a.vChave});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelprmstk SET dsbase = ?"), {QString()});

        const Manutencao::ResultadoSituacao m = f.mudaSituacao(a, Regras::EstadoDocumento::Normal, QSqlDatabase());
        OVINTRA_VERIFICA(m);
        QVERIFY(m.bMudado);
        f.recarrega(a);
        a.cabecalho.sObs = QStringLiteral("da primeira, sem tesouraria");
        const Movimentos::ResultadoGravacaoMovimento g = Movimentos::gravaMovimento(db, a, testetesouraria::contexto());
        QVERIFY2(g && !g.recusado(), qPrintable(g.texto()));
        const auto abertura = Movimentos::completaTesourariasPendentes(db, QSqlDatabase());
        OVINTRA_VERIFICA(abertura);
        QVERIFY2(abertura->isEmpty(), qPrintable(Movimentos::textoTesourariasPendentes(*abertura)));
        QVERIFY2(!m.sAvisoTesouraria.contains(QString::fromUtf8("terá um movimento novo")), qPrintable(m.sAvisoTesouraria));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstTesourariaRetomada2)

} // namespace tst_tesourariaretomada2
#include "tst_tesourariaretomada2.moc"
