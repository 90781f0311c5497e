// A stored document is opened, saved, cancelled and marked by its header key only when the key
// still leads to the document the window shows: a key read in another company (its keys are its
// own), or whose header is of another type or number, is refused in Portuguese and nothing is
// written. Every action that reaches a document by its key (the editor's load, its save, its
// cancellation, the register's mark, the cancellation of a receipt or of a settlement
// document), every way the key can mislead (company, type, number),
// on SQLite and MariaDB, with numbered and GUID keys. OVINTRA_USES_MARIADB
#include "GravacaoMovimentoTeste.h"

#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Movimento.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/RecibosGuardados.h"
#include "data/regras/DocumentoMostrado.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

namespace tst_documentomostrado {

using testsupport::conta;
using testsupport::valor;

namespace {

Movimentos::ContextoGravacao contexto(bool guid)
{
    Movimentos::ContextoGravacao c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.pergunta = [](const Prompt::Mensagem&) { return true; };
    return c;
}

// What the database holds of the invoice and around it: its header, its lines, the postings.
QStringList retrato(QSqlDatabase db, const QVariant& chave)
{
    QStringList r;
    auto q = testsupport::consulta(
        db, QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S, MARCA_S, NRCLI_S, NOME_CLIENTE_S, LIQU_TD, DATA_DOC_S "
                           "FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
        {chave});
    if (!q)
        return {q.mensagem};
    while (q->next())
        for (int i = 0; i < 7; ++i)
            r << q->value(i).toString();
    r << QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}));
    r << QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")));
    r << QString::number(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")));
    return r;
}

enum class Accao { Abre, Grava, Anula, Marca };
enum class Engano { Nenhum, Empresa, Tipo, Numero };

const QList<Accao> kAccoes{Accao::Abre, Accao::Grava, Accao::Anula, Accao::Marca};
const QList<Engano> kEnganos{Engano::Empresa, Engano::Tipo, Engano::Numero};

QString nome(Accao a)
{
    switch (a) {
    case Accao::Abre: return QStringLiteral("abre");
    case Accao::Grava: return QStringLiteral("grava");
    case Accao::Anula: return QStringLiteral("anula");
    case Accao::Marca: return QStringLiteral("marca");
    }
    return {};
}

QString nome(Engano e)
{
    switch (e) {
    case Engano::Nenhum: return QStringLiteral("o próprio");
    case Engano::Empresa: return QStringLiteral("outra empresa");
    case Engano::Tipo: return QStringLiteral("outro tipo");
    case Engano::Numero: return QStringLiteral("outro número");
    }
    return {};
}

// The document the window believes it shows, by the way it is mistaken.
Regras::DocumentoMostrado mostrado(QSqlDatabase db, const QVariant& chave, const QString& numero, Engano e)
{
    Regras::DocumentoMostrado m = Regras::mostradoDe(db, chave, testegravacao::kFactura, numero);
    switch (e) {
    case Engano::Nenhum: break;
    case Engano::Empresa: m.iCodEmpresa = qint16(*m.iCodEmpresa + 1); break;
    case Engano::Tipo: m.iTipoDoc = testegravacao::kFactura + 1; break;
    case Engano::Numero: m.sNumero = QStringLiteral("2010000099"); break;
    }
    return m;
}

// The action on the document shown: its result.
Resultado faz(QSqlDatabase db, bool guid, Accao a, const Regras::DocumentoMostrado& m)
{
    switch (a) {
    case Accao::Abre: {
        const auto r = Movimentos::leMovimento(db, QSqlDatabase(), m, false, 2);
        if (r && !*r)
            return Resultado::falha(QStringLiteral("nada lido"));
        return r;
    }
    case Accao::Grava: {
        // Loaded as it is, then saved as the window that shows m saves it.
        Movimentos::DocumentoMovimento d;
        d.iTipoDoc = testegravacao::kFactura;
        d.iTipoMov = 1;
        d.vChave = m.vChave;
        const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), Regras::mostradoDe(db, m.vChave, d.iTipoDoc, {}), false, 2);
        if (!lido || !*lido)
            return Resultado::falha(QStringLiteral("não abriu: ") + lido.mensagem);
        d.aplica(**lido);
        d.linhas().defineLinhas(testegravacao::tresLinhas());
        d.iTipoDoc = m.iTipoDoc;
        d.cabecalho.sNumero = m.sNumero;
        d.iCodEmpresa = m.iCodEmpresa;
        d.cabecalho.sNome = QStringLiteral("Outro nome");
        return Movimentos::gravaMovimento(db, d, contexto(guid));
    }
    case Accao::Anula: {
        Movimentos::PedidoAnulacao p;
        p.vChave = m.vChave;
        p.iTipoDoc = m.iTipoDoc;
        p.sNumero = m.sNumero;
        p.iCodEmpresa = m.iCodEmpresa;
        p.iCodUtil = 1;
        return Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
    }
    case Accao::Marca: {
        Manutencao::PedidoSituacao p;
        p.vChave = m.vChave;
        p.marca = 2;
        p.codUtil = 1;
        p.bChavesGuid = guid;
        p.mostrado = m;
        return Manutencao::mudaSituacao(db, QSqlDatabase(), p, [] { return true; });
    }
    }
    return {};
}

} // namespace

class TstDocumentoMostrado : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void chaveQueEnganaRecusada_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                QTest::newRow(qPrintable(t + (guid ? QStringLiteral(" guid") : QStringLiteral(" números")))) << t << guid;
    }

    // For every action and every way a key misleads: refused with the program's words, the
    // database as it was; the document itself (no mistake) goes through every action.
    void chaveQueEnganaRecusada()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        testegravacao::defineCliente(db);
        Movimentos::DocumentoMovimento d;
        testegravacao::preparaFactura(d);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, contexto(guid)));
        const QVariant chave = d.vChave;
        const QString numero = d.cabecalho.sNumero;
        QCOMPARE(Regras::empresaDaLigacao(db), std::optional<qint16>(qint16(empresa.codigo())));

        QStringList erros;
        for (Accao a : kAccoes)
            for (Engano e : kEnganos) {
                const QStringList antes = retrato(db, chave);
                const Regras::DocumentoMostrado m = mostrado(db, chave, numero, e);
                const Resultado r = faz(db, guid, a, m);
                const QString caso = nome(a) + QStringLiteral(", ") + nome(e) + QStringLiteral(": ");
                if (r.ok)
                    erros << caso + QStringLiteral("não recusou");
                else if (!r.recusado())
                    erros << caso + QStringLiteral("falhou: ") + r.mensagem;
                else if (!r.recusa->texto.contains(QStringLiteral("Nada foi alterado")))
                    erros << caso + QStringLiteral("recusou com: ") + r.recusa->texto;
                else if (e == Engano::Empresa && !r.recusa->texto.contains(QStringLiteral("empresa")))
                    erros << caso + QStringLiteral("não fala da empresa: ") + r.recusa->texto;
                if (retrato(db, chave) != antes)
                    erros << caso + QStringLiteral("a base de dados mudou");
            }
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));

        // The document shown as it is: opened, saved, marked closed, then cancelled.
        for (Accao a : {Accao::Abre, Accao::Grava, Accao::Marca, Accao::Anula}) {
            if (a == Accao::Marca) {
                OVINTRA_VERIFICA(faz(db, guid, a, mostrado(db, chave, numero, Engano::Nenhum)));
                QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 2);
                OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 0 WHERE CHAVE_CABECALHO = ?"), {chave});
                continue;
            }
            OVINTRA_VERIFICA(faz(db, guid, a, mostrado(db, chave, numero, Engano::Nenhum)));
        }
        QCOMPARE(valor(db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toInt(), 1);
        QCOMPARE(valor(db, QStringLiteral("SELECT NOME_CLIENTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString(),
                 QStringLiteral("Outro nome"));
    }

    // The receipt's and the settlement document's cancellations, handed an invoice's key as the
    // key of the receipt or settlement they loaded: refused, the invoice as it was. Both kinds,
    // both key forms.
    void outrosTiposRecusados_data() { chaveQueEnganaRecusada_data(); }
    void outrosTiposRecusados()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        testegravacao::defineCliente(db);
        Movimentos::DocumentoMovimento d;
        testegravacao::preparaFactura(d);
        OVINTRA_VERIFICA(Movimentos::gravaMovimento(db, d, contexto(guid)));
        const QStringList antes = retrato(db, d.vChave);
        const QString numero = d.cabecalho.sNumero;

        Recibos::PedidoEliminacao r;
        r.vChave = d.vChave;
        r.iTipoDoc = r.iTipoCarregado = 7;
        r.sNumero = r.sNumeroCarregado = numero;
        r.iCodUtil = 1;
        const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, QSqlDatabase(), r, [] { return true; });
        QVERIFY(!e.ok && e.recusado());
        QVERIFY2(e.recusa->texto.contains(QStringLiteral("Nada foi alterado")), qPrintable(e.recusa->texto));
        QVERIFY(!e.bEliminado);
        QCOMPARE(retrato(db, d.vChave), antes);

        Liquidacoes::PedidoAnulacao l;
        l.vChave = d.vChave;
        l.iTipoDoc = l.iTipoCarregado = 14;
        l.sNumero = l.sNumeroCarregado = numero;
        l.iCodUtil = 1;
        const Liquidacoes::ResultadoAnulacao a = Liquidacoes::anulaLiquidacao(db, l, [] { return true; });
        QVERIFY(!a.ok && a.recusado());
        QVERIFY2(a.recusa->texto.contains(QStringLiteral("Nada foi alterado")), qPrintable(a.recusa->texto));
        QVERIFY(!a.bAnulado);
        QCOMPARE(retrato(db, d.vChave), antes);
    }

    // A key no header has: the editor finds nothing, the cancellation says so.
    void chaveSemDocumento()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const Regras::DocumentoMostrado m = Regras::mostradoDe(db, 12345, testegravacao::kFactura, QStringLiteral("1"));
        const auto lido = Movimentos::leMovimento(db, QSqlDatabase(), m, false, 2);
        OVINTRA_VERIFICA(lido);
        QVERIFY(!*lido);
        OVINTRA_RECUSA(Regras::confirmaDocumento(db, m), QStringLiteral("Este movimento não se encontra na base de dados."));
    }
};

OVINTRA_SUITE(TstDocumentoMostrado)

} // namespace tst_documentomostrado
#include "tst_documentomostrado.moc"
