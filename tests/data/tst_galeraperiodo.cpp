// The writes that read the closing date inside their transaction, on a Galera cluster: there each
// of them also writes the closing date's row, as every document's save does, so that any two of
// them on two nodes meet at certification even when they touch nothing else in common. A desk on
// the first node runs one such write round after round (a receipt saved or deleted, a settlement
// saved or cancelled, a document cancelled, the last documents of a series deleted, a bill of
// exchange saved or deleted, a manual current-account entry saved or deleted, a document posted
// again to its current account, a cancelled document deleted for good, a document's state changed)
// while a desk on the second node saves ordinary sales back to back: the write always succeeds,
// asking its question once, and never fails for the other desk's unrelated sale. Number and GUID
// keys.
// OVINTRA_USES_GALERA
#include "EncerramentoGaleraTeste.h"
#include "LiquidacoesTeste.h"
#include "RecibosTeste.h"

#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Manutencao.h"
#include "data/documentos/Reciclagem.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/contascorrentes/SincronizacaoContas.h"
#include "data/letras/Letras.h"
#include "data/regras/EstadoDocumento.h"
#include "data/recibos/Liquidacoes.h"
#include "data/recibos/Recibos.h"
#include "data/recibos/RecibosGuardados.h"
#include "support/Rondas.h"
#include "support/Suites.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <memory>

namespace tst_galeraperiodo {

using namespace testsupport::galera;
using testedocs::consulta;
using testedocs::valor;

namespace {

const QString kBase = QStringLiteral("teste_galera_periodo");
const QString kBasePrincipal = QStringLiteral("teste_galera_periodo_principal");
const QDate kDataVenda(2024, 3, 5);
// The series whose last document is deleted: continuous, series text "A".
constexpr int kTipoSerie = 320;
// The pause between the other desk's sales.
constexpr int kPausaVendasMs = 20;

// The manual current-account entries' type.
constexpr int kTipoManual = 502;

enum class Escrita {
    GravaRecibo,
    EliminaRecibo,
    GravaLiquidacao,
    AnulaLiquidacao,
    AnulaMovimento,
    EliminaUltimos,
    GravaLetra,
    EliminaLetra,
    GravaEntrada,
    EliminaEntrada,
    CorrigeConta,
    Recicla,
    MudaSituacao
};

// A number no other round of the run has: bills and manual entries are told apart by it.
QString numeroNovo(const char* prefixo)
{
    static std::atomic<int> n{0};
    return QLatin1String(prefixo) + QString::number(++n);
}

// What a round of the first node's desk did: empty when the write went through; else why not.
struct Feito {
    QString falha;
    int perguntas = 0;
};

// An invoice of customer 1 stored through the save unit, posted to the current account; its key
// and number (number empty: the failure was recorded).
struct Documento {
    QVariant chave;
    QString numero;
};
Documento guarda(QSqlDatabase db, int tipoDoc, bool guid, double total, QString& falha)
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = tipoDoc;
    d.dData = testerec::kData;
    d.bChavesGuid = guid;
    testedocs::Cabecalho c;
    c.dblTotal = total;
    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, testedocs::escritor(tipoDoc, testerec::kData, c));
    if (!g) {
        falha = QStringLiteral("document: ") + g.texto();
        return {};
    }
    return {d.vChave, d.sNumero};
}

// The open item of customer 1 the invoice numbered numero made.
std::optional<Recibos::ItemPendente> itemDe(QSqlDatabase db, const QString& numero, QString& falha)
{
    const ResultadoDe<QList<Recibos::ItemPendente>> p = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
    if (!p) {
        falha = QStringLiteral("open items: ") + p.texto();
        return std::nullopt;
    }
    for (const Recibos::ItemPendente& i : *p)
        if (i.id.sNumero == numero && i.id.iCdl == testerec::kFactura + 1000)
            return i;
    falha = QStringLiteral("the invoice %1 is not open").arg(numero);
    return std::nullopt;
}

// A receipt of customer 1 settling a new invoice, stored; its key and number (number empty:
// the failure was recorded).
Documento recibo(QSqlDatabase db, bool guid, QString& falha)
{
    const Documento f = guarda(db, testerec::kFactura, guid, 100, falha);
    if (f.numero.isEmpty())
        return {};
    const std::optional<Recibos::ItemPendente> i = itemDe(db, f.numero, falha);
    if (!i)
        return {};
    Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(*i)});
    r.bChavesGuid = guid;
    const Recibos::ResultadoRecibo g = Recibos::gravaRecibo(db, QSqlDatabase(), r);
    if (!g) {
        falha = QStringLiteral("receipt: ") + g.texto();
        return {};
    }
    return {r.vChave, r.sNumero};
}

// A settlement of customer 1 settling a new invoice, stored.
Documento liquidacao(QSqlDatabase db, bool guid, QString& falha)
{
    const Documento f = guarda(db, testerec::kFactura, guid, 100, falha);
    if (f.numero.isEmpty())
        return {};
    const std::optional<Recibos::ItemPendente> i = itemDe(db, f.numero, falha);
    if (!i)
        return {};
    Liquidacoes::LiquidacaoAGravar d = testeliq::documento({Liquidacoes::linhaDeItem(*i)});
    d.bChavesGuid = guid;
    const Liquidacoes::ResultadoLiquidacao g = Liquidacoes::gravaLiquidacao(db, d);
    if (!g) {
        falha = QStringLiteral("settlement: ") + g.texto();
        return {};
    }
    return {d.vChave, d.sNumero};
}

// A bill of exchange of customer 1 settling a new invoice, stored; the bill as stored (its
// number empty: the failure was recorded).
Letras::Letra letra(QSqlDatabase db, bool guid, QString& falha)
{
    Letras::Letra l;
    const Documento f = guarda(db, testerec::kFactura, guid, 100, falha);
    if (f.numero.isEmpty())
        return l;
    const ResultadoDe<QList<Letras::PendenteLetra>> p = Letras::pendentesLetra(db, QStringLiteral("C"), 1, {});
    if (!p) {
        falha = QStringLiteral("pending documents: ") + p.texto();
        return l;
    }
    for (const Letras::PendenteLetra& x : *p)
        if (x.sNumero == f.numero && x.iCdl == testerec::kFactura + 1000)
            l.linhas << Letras::linhaDePendente(x);
    if (l.linhas.isEmpty()) {
        falha = QStringLiteral("the invoice %1 is not pending").arg(f.numero);
        return l;
    }
    l.iTipo = Letras::kTipoLetra;
    l.sNumero = numeroNovo("L");
    l.dData = testerec::kData;
    l.dVencimento = testerec::kData.addMonths(3);
    l.sTipoTer = QStringLiteral("CLI");
    l.lCodTer = 1;
    l.dblValor = Letras::valorLetra(l.linhas);
    Letras::ContextoLetra c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    c.dHoje = testerec::kData;
    const Letras::ResultadoLetra g = Letras::gravaLetra(db, l, c);
    if (!g) {
        falha = QStringLiteral("bill: ") + g.texto();
        l.sNumero.clear();
    }
    return l;
}

// A manual entry of customer 1 settling a new invoice, stored; its key (none: the failure was
// recorded).
QVariant entrada(QSqlDatabase db, bool guid, QString& falha)
{
    const Documento f = guarda(db, testerec::kFactura, guid, 100, falha);
    if (f.numero.isEmpty())
        return {};
    ContasCorrentes::EntradaManual e;
    e.sTipoTer = QStringLiteral("CLI");
    e.lCodTer = 1;
    e.dData = testerec::kData;
    e.iCdl = kTipoManual;
    e.sNumero = numeroNovo("P");
    e.iCdlPago = testerec::kFactura + 1000;
    e.sNumPago = f.numero;
    ContasCorrentes::ContextoEntrada c;
    c.iCodUtil = 1;
    c.bChavesGuid = guid;
    const ContasCorrentes::GravacaoEntrada g = ContasCorrentes::gravaEntrada(db, e, c);
    if (!g || !g.bGravado) {
        QStringList textos{g.texto()};
        for (const Prompt::Mensagem& m : g.verificacao.mensagens)
            textos << m.texto;
        falha = QStringLiteral("entry: ") + textos.join(QLatin1Char(' '));
        return {};
    }
    return g.vChave;
}

// One round of the write: what it needs made first (through writes that run again after a
// conflict), then the write itself, which must go through.
Feito ronda(QSqlDatabase db, Escrita escrita, bool guid)
{
    Feito f;
    const auto pergunta = [&f] {
        ++f.perguntas;
        return true;
    };
    const auto resultado = [&f](const Resultado& r, bool feito, const char* oQue) {
        if (!r)
            f.falha = r.texto().isEmpty() ? QStringLiteral("refused without a message") : r.texto();
        else if (!feito)
            f.falha = QStringLiteral("%1: not done").arg(QLatin1String(oQue));
    };
    switch (escrita) {
    case Escrita::GravaRecibo:
        recibo(db, guid, f.falha);
        // Nothing asked: only a receipt dated before the one numbered before it asks.
        f.perguntas = 1;
        break;
    case Escrita::EliminaRecibo: {
        const Documento r = recibo(db, guid, f.falha);
        if (r.numero.isEmpty())
            return f;
        Recibos::PedidoEliminacao p;
        p.vChave = r.chave;
        p.iTipoDoc = p.iTipoCarregado = testerec::kRecibo;
        p.sNumero = p.sNumeroCarregado = r.numero;
        p.iCodUtil = 1;
        const Recibos::ResultadoEliminacao e = Recibos::eliminaRecibo(db, QSqlDatabase(), p, pergunta);
        resultado(e, e.bEliminado, "receipt deleted");
        break;
    }
    case Escrita::GravaLiquidacao:
        liquidacao(db, guid, f.falha);
        f.perguntas = 1;
        break;
    case Escrita::AnulaLiquidacao: {
        const Documento l = liquidacao(db, guid, f.falha);
        if (l.numero.isEmpty())
            return f;
        Liquidacoes::PedidoAnulacao p;
        p.vChave = l.chave;
        p.iTipoDoc = p.iTipoCarregado = testeliq::kLiquidacao;
        p.sNumero = p.sNumeroCarregado = l.numero;
        p.iCodUtil = 1;
        const Liquidacoes::ResultadoAnulacao a = Liquidacoes::anulaLiquidacao(db, p, pergunta);
        resultado(a, a.bAnulado, "settlement cancelled");
        break;
    }
    case Escrita::AnulaMovimento: {
        const Documento d = guarda(db, testerec::kFactura, guid, 100, f.falha);
        if (d.numero.isEmpty())
            return f;
        Movimentos::PedidoAnulacao p;
        p.vChave = d.chave;
        p.iTipoDoc = testerec::kFactura;
        p.sNumero = d.numero;
        p.iCodUtil = 1;
        const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), p, pergunta);
        resultado(a, a.bAnulado, "document cancelled");
        break;
    }
    case Escrita::EliminaUltimos: {
        const Documento d = guarda(db, kTipoSerie, guid, 100, f.falha);
        if (d.numero.isEmpty())
            return f;
        AnulacaoDocumentos::Pedido p;
        p.iTipoDoc = kTipoSerie;
        p.sTextoTipo = QStringLiteral("(FS ) Série");
        p.dDataTrabalho = testerec::kData;
        p.iDiaInicial = 1;
        p.iDiaFinal = 31;
        p.sDoDocumento = p.sAoDocumento = d.numero;
        p.iCodUtil = 1;
        const AnulacaoDocumentos::ResultadoAnulacao a = AnulacaoDocumentos::anula(
            db, p,
            [&](const QString&) {
                ++f.perguntas;
                return true;
            },
            QDateTime(testerec::kData, QTime(12, 0)));
        resultado(a, a.iEliminados == 1, "last document deleted");
        break;
    }
    case Escrita::GravaLetra:
        letra(db, guid, f.falha);
        f.perguntas = 1;
        break;
    case Escrita::EliminaLetra: {
        const Letras::Letra l = letra(db, guid, f.falha);
        if (l.sNumero.isEmpty())
            return f;
        Letras::ContextoLetra c;
        c.bCarregada = true;
        c.iCodUtil = 1;
        c.bChavesGuid = guid;
        const Letras::ResultadoLetra e = Letras::eliminaLetra(db, l, c);
        resultado(e, e.iLinhas == 2, "bill deleted");
        f.perguntas = 1;
        break;
    }
    case Escrita::GravaEntrada:
        entrada(db, guid, f.falha);
        f.perguntas = 1;
        break;
    case Escrita::EliminaEntrada: {
        const QVariant chave = entrada(db, guid, f.falha);
        if (chave.isNull())
            return f;
        const ContasCorrentes::EliminacaoMovimento e =
            ContasCorrentes::eliminaMovimento(db, chave, 1, [&f](const Prompt::Mensagem&) {
                ++f.perguntas;
                return true;
            });
        resultado(e, e.bEliminado, "entry deleted");
        break;
    }
    case Escrita::CorrigeConta: {
        const Documento d = guarda(db, testerec::kFactura, guid, 100, f.falha);
        if (d.numero.isEmpty())
            return f;
        SincronizacaoContas::PedidoCorreccao p;
        p.chaves = {d.chave};
        p.iCodUtil = 1;
        p.bChavesGuid = guid;
        const SincronizacaoContas::ResultadoCorreccao c = SincronizacaoContas::corrige(db, p);
        if (!c)
            f.falha = c.texto();
        else if (c.documentos.size() != 1 || c.documentos.first().estado != SincronizacaoContas::EstadoCorreccao::Corrigido)
            f.falha = QStringLiteral("posting: not done: %1").arg(c.documentos.isEmpty() ? QString()
                                                                                         : c.documentos.first().falha.texto());
        f.perguntas = 1;
        break;
    }
    case Escrita::Recicla: {
        const Documento d = guarda(db, testerec::kFactura, guid, 100, f.falha);
        if (d.numero.isEmpty())
            return f;
        Movimentos::PedidoAnulacao p;
        p.vChave = d.chave;
        p.iTipoDoc = testerec::kFactura;
        p.sNumero = d.numero;
        p.iCodUtil = 1;
        const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
        if (!a || !a.bAnulado) {
            f.falha = QStringLiteral("cancel: ") + a.texto();
            return f;
        }
        Reciclagem::Pedido r;
        r.vChave = d.chave;
        r.perfil = QStringLiteral("ADMIN");
        r.iCodUtil = 1;
        const Reciclagem::ResultadoEliminacao e = Reciclagem::elimina(
            db, r,
            [&f](const Prompt::Mensagem&) {
                ++f.perguntas;
                return true;
            },
            QDateTime(testerec::kData, QTime(12, 0)));
        resultado(e, e.bEliminado, "cancelled document deleted");
        break;
    }
    case Escrita::MudaSituacao: {
        const Documento d = guarda(db, testerec::kFactura, guid, 100, f.falha);
        if (d.numero.isEmpty())
            return f;
        Manutencao::PedidoSituacao p;
        p.vChave = d.chave;
        p.marca = Regras::valorMarca(Regras::EstadoDocumento::Fechado);
        p.codUtil = 1;
        p.bChavesGuid = guid;
        const Manutencao::ResultadoSituacao m = Manutencao::mudaSituacao(db, QSqlDatabase(), p, pergunta);
        resultado(m, m.bMudado, "state changed");
        break;
    }
    }
    return f;
}

} // namespace

class TstGaleraPeriodo : public QObject {
    Q_OBJECT

    QList<No> m_nos;

private slots:
    void initTestCase()
    {
        OVINTRA_NOS_GALERA(m_nos, 2);
    }

    // The write on the first node, round after round within a time budget (at least kMinimo
    // rounds), while the second node's desk saves sales dated in the open period back to back,
    // each reading the closing date in its transaction: every round's write goes through, its
    // question asked once; every sale too.
    void escritaEntreVendas_data()
    {
        QTest::addColumn<int>("escrita");
        QTest::addColumn<bool>("guid");
        const std::pair<Escrita, const char*> escritas[] = {
            {Escrita::GravaRecibo, "receipt saved"},
            {Escrita::EliminaRecibo, "receipt deleted"},
            {Escrita::GravaLiquidacao, "settlement saved"},
            {Escrita::AnulaLiquidacao, "settlement cancelled"},
            {Escrita::AnulaMovimento, "document cancelled"},
            {Escrita::EliminaUltimos, "last documents deleted"},
            {Escrita::GravaLetra, "bill saved"},
            {Escrita::EliminaLetra, "bill deleted"},
            {Escrita::GravaEntrada, "manual entry saved"},
            {Escrita::EliminaEntrada, "manual entry deleted"},
            {Escrita::CorrigeConta, "posting corrected"},
            {Escrita::Recicla, "cancelled document deleted"},
            {Escrita::MudaSituacao, "state changed"},
        };
        for (const auto& [e, nome] : escritas)
            for (const bool guid : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(nome), guid ? QStringLiteral("guid")
                                                                                               : QStringLiteral("números"))))
                    << int(e) << guid;
    }
    void escritaEntreVendas()
    {
        QFETCH(int, escrita);
        QFETCH(bool, guid);
        constexpr int kMinimo = 10;
        OVINTRA_VERIFICA(testegalera::preparaEmpresa(m_nos.first(), kBase, kBasePrincipal, guid, QStringLiteral("Período")));
        {
            const QString adm = QStringLiteral("galera_periodo_adm");
            {
                QSqlDatabase db = liga(m_nos.first(), adm, kBase);
                QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
                testeliq::defineTipo(db);
                testedocs::defineTipo(db, kTipoSerie, QStringLiteral("S"), 0, QStringLiteral("A"));
                OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
                OVINTRA_VERIFICA(consulta(db, QStringLiteral("INSERT INTO vreldoccco (DESCR_COD, DESCR_ABRV, DESCR_NOME) "
                                                             "VALUES (?, 'PAG', 'Pagamento')"),
                                          {kTipoManual}));
            }
            remove(adm);
        }

        std::atomic<bool> parar{false};
        std::atomic<bool> pronta{false};
        std::atomic<int> vendas{0};
        QStringList falhasVendas;
        QMutex trinco;
        const auto vendedora = [&] {
            const QString nome = QStringLiteral("galera_periodo_vendas");
            {
                QSqlDatabase db = liga(m_nos.at(1), nome, kBase);
                Resultado r = db.isOpen() ? consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 15"))
                                          : Resultado::falha(db.lastError().text());
                if (r)
                    r = consulta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk"));
                if (r)
                    r = consulta(db, QStringLiteral("SET SESSION wsrep_sync_wait = 0"));
                if (!r) {
                    QMutexLocker l(&trinco);
                    falhasVendas << r.texto();
                }
                pronta = true;
                while (r && !parar) {
                    // A busy desk, not one that saves with no pause at all: a write of many
                    // statements on the other node would lose every run to a sale committed
                    // every few milliseconds, and be told, rightly, that others kept it waiting.
                    QThread::msleep(kPausaVendasMs);
                    const ModBD::ResultadoGravacao g = testegalera::vende(db, kDataVenda, 2, guid);
                    if (g) {
                        ++vendas;
                    } else {
                        QMutexLocker l(&trinco);
                        if (falhasVendas.size() < 8)
                            falhasVendas << g.texto();
                    }
                }
            }
            remove(nome);
        };
        std::unique_ptr<QThread> outra(QThread::create(vendedora));
        outra->start();
        while (!pronta)
            QThread::msleep(5);

        QStringList falhas;
        int rondasFeitas = 0;
        int vendasDurante = 0;
        const QString nome = QStringLiteral("galera_periodo_escrita");
        {
            QSqlDatabase db = liga(m_nos.first(), nome, kBase);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            const int vendasAntes = vendas.load();
            for (testsupport::Rondas rondas(kMinimo, 400, std::chrono::seconds(6)); rondas.outra();) {
                // The other desk is saving while this write runs.
                const int agora = vendas.load();
                while (vendas.load() == agora && falhasVendas.isEmpty() && !outra->isFinished())
                    QThread::msleep(1);
                // Started anywhere in the other desk's pause, not always just after its commit:
                // a short write would otherwise end before the next sale every round.
                QThread::msleep(QRandomGenerator::global()->bounded(kPausaVendasMs + 1));
                const Feito f = ronda(db, Escrita(escrita), guid);
                if (!f.falha.isEmpty() && falhas.size() < 8)
                    falhas << QStringLiteral("round %1: %2").arg(rondas.actual()).arg(f.falha);
                else if (f.falha.isEmpty() && f.perguntas != 1)
                    falhas << QStringLiteral("round %1: asked %2 times").arg(rondas.actual()).arg(f.perguntas);
                rondasFeitas = rondas.feitas();
            }
            vendasDurante = vendas.load() - vendasAntes;
        }
        remove(nome);
        parar = true;
        QVERIFY(outra->wait(QDeadlineTimer(300000)));
        qInfo("%d rounds beside %d sales on the other node", rondasFeitas, vendasDurante);
        QVERIFY2(falhasVendas.isEmpty(), qPrintable(falhasVendas.join(QLatin1Char('\n'))));
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
        QVERIFY(vendasDurante >= rondasFeitas);
    }

    void cleanupTestCase()
    {
        if (m_nos.isEmpty())
            return;
        const QString adm = QStringLiteral("galera_periodo_limpeza");
        {
            QSqlDatabase db = liga(m_nos.first(), adm, QString());
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + kBase);
            testsupport::executa(db, QStringLiteral("DROP DATABASE IF EXISTS ") + kBasePrincipal);
        }
        remove(adm);
    }
};

OVINTRA_PRAZOS(600, 1800)
OVINTRA_SUITE_SEM_JANELAS(TstGaleraPeriodo)

} // namespace tst_galeraperiodo
#include "tst_galeraperiodo.moc"
