// The creation order of document headers and current-account movements, the one source of "the
// latest" and "in the order entered" whatever the key form: every writer gives it, two desks
// saving at once too, and on SQLite the insert itself, so that a save writes no statement journal
// to the temporary folder. An archive of an earlier version, without it, comes back as that
// company upgraded in place (last costs, margins and the journal's order), and so do the
// documents of an earlier version's exchange file; the archive's counters of the order come back
// as it kept them, and an order past their bound refuses the archive.
// On SQLite and MariaDB, with number keys and GUID keys. OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "base/Dinheiro.h"
#include "data/Actualizacao.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/LeitorCopia.h"
#include "data/contascorrentes/MovimentosManuais.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/exportacao/ExportacaoDados.h"
#include "data/letras/Letras.h"
#include "data/listagens/MargensLucro.h"
#include "data/listagens/RelatoriosContas.h"
#include "data/regras/OrdemCriacao.h"
#include "platform/Zip.h"
#include "support/ContasTeste.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/OutraSecretaria.h"
#include "support/Paralelo.h"
#include "support/Resultados.h"
#include "support/Suites.h"
#include "support/TemporariosSqlite.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QSet>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace tst_ordemcriacao {

namespace {

using copiasteste::kAdmin;
using copiasteste::kDia;
using copiasteste::kUtil;

bool sqlite(const QString& tipo) { return tipo == QLatin1String("sqlite"); }

const QDate kCompra(2024, 3, 5);
const QDate kVenda(2024, 3, 6);
constexpr int kFactura = 1;
constexpr int kFacturaFornecedor = 11;   // alters the cost, posts with 1011
constexpr int kEntrada = 21;             // alters the cost, posts nothing

// The company's own connection, opened afresh (the shared ones are closed while a restore runs).
struct Ligacao {
    ModBD::LigacaoTemporaria l{QStringLiteral("ordem")};
    QSqlDatabase db;
    explicit Ligacao(int codigo)
    {
        auto d = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
        if (d && d->open()) {
            Dialecto::preparaSessao(*d);
            db = *d;
        }
    }
};

// The documents' numbers in their creation order, each order that does not place its row (not a
// whole number from 1, or one seen before) named before it.
QStringList ordemDosDocumentos(QSqlDatabase d)
{
    QStringList r;
    auto q = testsupport::consulta(d, QStringLiteral("SELECT NRDOC_S, ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"));
    QSet<qint64> vistas;
    while (q && q->next()) {
        const QVariant v = q->value(1);
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int && v.typeId() != QMetaType::ULongLong)
            r << QStringLiteral("real %1").arg(v.toString());
        else if (v.toLongLong() < 1 || vistas.contains(v.toLongLong()))
            r << QStringLiteral("fora %1").arg(v.toLongLong());
        vistas.insert(v.toLongLong());
        r << q->value(0).toString();
    }
    return r;
}

// The upgrade the opening offers, as the administrator runs it, when the company needs it.
Resultado actualiza(const QString& tipo, int codigo, bool guid)
{
    Ligacao l(codigo);
    const auto versao = Empresas::versao(l.db);
    if (!versao)
        return versao;
    if (!Empresas::precisaActualizacao(l.db, *versao))
        return {};
    ModBD::ActualizaBD d;
    if (const auto s = testsupport::servidorMariaDB(); s && !sqlite(tipo)) {
        d.setUtilizador(s->utilizador);
        d.setPassword(s->password);
    }
    if (Resultado r = d.abreBDAdministrador(static_cast<qint16>(codigo)); !r)
        return r;
    Resultado r = d.executa(*versao, guid);
    d.fechaBDAdministrador();
    return r;
}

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

// Each article bought at 10 and then at 20 on one day, by two entry types: A1 first by the
// higher type, B2 by the lower, V3 twice by the same; the day after, invoices 1 to 4 to the
// customer, the first selling each article at 30. Saved through the document save in that order,
// then told as desks enter them, a second apart (the creation time the saves keep); with GUID
// keys every key then made one that sorts the other way round from the order entered.
bool preparaDocumentos(QSqlDatabase db, bool guid)
{
    if (!preparaPartes(db))
        return false;
    const struct {
        const char* artigo;
        int tipo;
        double preco;
    } compras[] = {{"A1", kEntrada, 10}, {"B2", kFacturaFornecedor, 10}, {"V3", kEntrada, 10},
                   {"A1", kFacturaFornecedor, 20}, {"B2", kEntrada, 20}, {"V3", kEntrada, 20}};
    for (const auto& c : compras) {
        testsupport::DocumentoTeste d;
        d.tipo = c.tipo;
        d.data = kCompra;
        d.tipoTer = QStringLiteral("FOR");
        d.chavesGuid = guid;
        d.linhas = {{QString::fromLatin1(c.artigo), QStringLiteral("Compra"), 1, c.preco, 23}};
        if (!testsupport::gravaDocumento(db, d))
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        testsupport::DocumentoTeste d;
        d.tipo = kFactura;
        d.data = kVenda;
        d.chavesGuid = guid;
        d.linhas = i == 0 ? QList<testsupport::LinhaDocumentoTeste>{{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23},
                                                                     {QStringLiteral("B2"), QStringLiteral("Venda"), 1, 30, 23},
                                                                     {QStringLiteral("V3"), QStringLiteral("Venda"), 1, 30, 23}}
                          : QList<testsupport::LinhaDocumentoTeste>{{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        if (!testsupport::gravaDocumento(db, d))
            return false;
    }
    auto cabecalhos = testsupport::consulta(db, QStringLiteral("SELECT CHAVE_CABECALHO, DATA_DOC_S FROM vrelcabstk ORDER BY ORDEM_S"));
    if (!cabecalhos)
        return false;
    QVariantList chaves;
    QList<QDate> datas;
    while (cabecalhos->next()) {
        chaves << cabecalhos->value(0);
        datas << cabecalhos->value(1).toDate();
    }
    for (int i = 0; i < chaves.size(); ++i) {
        if (!testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET datcria = ? WHERE CHAVE_CABECALHO = ?"),
                                  {QDateTime(datas.at(i), QTime(10, 0, i)), chaves.at(i)}))
            return false;
        if (!guid)
            continue;
        const QVariant nova = testsupport::chaveTeste(i + 1, true);
        if (!testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET CHAVE_CABECALHO = ? WHERE CHAVE_CABECALHO = ?"), {nova, chaves.at(i)})
            || !testsupport::executa(db, QStringLiteral("UPDATE vrellinstk SET CAB_NUMERO = ? WHERE CAB_NUMERO = ?"), {nova, chaves.at(i)}))
            return false;
    }
    if (!guid)
        return true;
    auto movimentos = testsupport::consulta(db, QStringLiteral("SELECT MV_NR FROM vrelmov ORDER BY MV_ORDEM"));
    if (!movimentos)
        return false;
    QVariantList mvs;
    while (movimentos->next())
        mvs << movimentos->value(0);
    for (int i = 0; i < mvs.size(); ++i)
        if (!testsupport::executa(db, QStringLiteral("UPDATE vrelmov SET MV_NR = ? WHERE MV_NR = ?"), {testsupport::chaveTeste(100 + i, true), mvs.at(i)}))
            return false;
    return true;
}

// A company as the program left it before headers and movements had a creation order.
bool tornaAnterior(QSqlDatabase db)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    for (const auto& [tabela, coluna] : {std::pair{QStringLiteral("vrelcabstk"), QString::fromLatin1(Esquema::kOrdemCabecalho)},
                                         std::pair{QStringLiteral("vrelmov"), QString::fromLatin1(Esquema::kOrdemMovimento)}}) {
        if (t == Dialecto::TipoBD::SQLite && !testsupport::executa(db, QStringLiteral("DROP INDEX %1").arg(Dialecto::nomeIndice(t, tabela, QStringLiteral("ix_ordem")))))
            return false;
        if (!testsupport::executa(db, Dialecto::sqlRemoveColuna(t, tabela, coluna)))
            return false;
    }
    return true;
}

// What the order decides: each article's last cost on the day of the sales, the cost the margin
// report gives each sale line, and the journal of each party's movements in the order entered.
struct Figuras {
    QStringList custos, margens, diario;
    bool operator==(const Figuras&) const = default;
};

char* toString(const Figuras& f)
{
    return QTest::toString(f.custos.join(QLatin1Char(' ')) + QStringLiteral(" | ") + f.margens.join(QLatin1Char(' '))
                           + QStringLiteral(" | ") + f.diario.join(QLatin1Char(' ')));
}

Figuras figuras(QSqlDatabase db)
{
    Figuras f;
    for (const char* a : {"A1", "B2", "V3"}) {
        const auto c = ModBD::BuscaUltimoCusto(db, QString::fromLatin1(a), kVenda);
        f.custos << QStringLiteral("%1=%2").arg(QLatin1String(a), c ? Dinheiro::texto(*c) : QStringLiteral("falhou"));
    }
    Listagens::FiltroMargens m;
    m.inicio = m.fim = kVenda;
    m.de1.clear();
    m.de2.clear();
    QHash<QString, QString> numeros;   // the sales' numbers by their keys
    auto n = testsupport::consulta(db, QStringLiteral("SELECT CHAVE_CABECALHO, NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ?"), {kFactura});
    while (n && n->next())
        numeros.insert(n->value(0).toString(), n->value(1).toString());
    const Listagens::Consulta c = Listagens::consultaMargens(m, Dialecto::tipoDe(db));
    QSqlQuery q(db);
    if (!Dialecto::correNomeado(q, c.sql, c.parametros))
        f.margens << QStringLiteral("falhou: ") + q.lastError().text();
    while (q.next())
        f.margens << QStringLiteral("%1/%2=%3")
                         .arg(numeros.value(q.value(QStringLiteral("CAB_NUMERO")).toString()), q.value(QStringLiteral("CODART_LS")).toString(),
                              q.value(QStringLiteral("PRECO_LSX")).isNull() ? QStringLiteral("nenhum")
                                                                            : Dinheiro::texto(q.value(QStringLiteral("PRECO_LSX")).toDouble()));
    f.margens.sort();
    for (const char* tipo : {"FOR", "CLI"}) {
        Listagens::FiltroDiarioContas d;
        d.contas.tipo = QString::fromLatin1(tipo);
        d.contas.moedaActiva = 1;
        d.de = kCompra;
        d.ate = kVenda;
        d.ordem = {int(Listagens::OrdemDiarioContas::OrdemLancamento), -1, -1};
        QString erro;
        for (const auto& l : contasteste::linhas(Listagens::relatorioDiarioContas(db, d), &erro))
            f.diario << QStringLiteral("%1:%2").arg(QLatin1String(tipo), l.valor(QStringLiteral("MV_DO")).toString());
        if (!erro.isEmpty())
            f.diario << QStringLiteral("falhou: ") + erro;
    }
    return f;
}

// The figures the order entered gives: the later purchase's price, and the postings in the order
// saved (the supplier's invoice of B2, then of A1; the customer's invoices 1 to 4).
Figuras figurasCertas(QSqlDatabase db)
{
    Figuras f;
    f.custos = QStringList{QStringLiteral("A1=20,00"), QStringLiteral("B2=20,00"), QStringLiteral("V3=20,00")};
    auto v = testsupport::consulta(db, QStringLiteral("SELECT NRDOC_LS, CODART_LS FROM vrellinstk WHERE TIPO_DOC_LS = ?"), {kFactura});
    while (v && v->next())
        f.margens << QStringLiteral("%1/%2=20,00").arg(v->value(0).toString(), v->value(1).toString());
    f.margens.sort();
    for (const auto& [tipo, doc] : {std::pair{"FOR", kFacturaFornecedor}, std::pair{"CLI", kFactura}}) {
        auto n = testsupport::consulta(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? ORDER BY datcria"), {doc});
        while (n && n->next())
            f.diario << QStringLiteral("%1:%2").arg(QLatin1String(tipo), n->value(0).toString());
    }
    return f;
}

// An exchange file as an earlier version wrote it: without the creation order of its headers and
// movements, each table's rows in the order of their keys.
bool comoFicheiroAnterior(const QString& caminho)
{
    struct Valor {
        QString coluna, texto;
        bool nulo = false;
    };
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    QString raiz, versao;
    QStringList tabelas;
    QMap<QString, QList<QList<Valor>>> linhas;
    if (r.readNextStartElement()) {
        raiz = r.name().toString();
        versao = r.attributes().value(QStringLiteral("versao")).toString();
        while (r.readNextStartElement()) {
            const QString t = r.name().toString();
            if (!tabelas.contains(t))
                tabelas << t;
            QList<Valor> l;
            while (r.readNextStartElement()) {
                Valor v{r.name().toString(), {}, r.attributes().value(QStringLiteral("nulo")) == QLatin1String("1")};
                v.texto = r.readElementText();
                if (v.coluna != QLatin1String(Esquema::kOrdemCabecalho) && v.coluna != QLatin1String(Esquema::kOrdemMovimento))
                    l << v;
            }
            linhas[t] << l;
        }
    }
    if (r.hasError())
        return false;
    f.close();
    const auto valor = [](const QList<Valor>& l, const char* coluna) {
        for (const Valor& v : l)
            if (v.coluna == QLatin1String(coluna))
                return v.texto;
        return QString();
    };
    const auto chave = [&](const QString& t, const QList<Valor>& l) -> std::pair<QString, int> {
        const QString k = valor(l, t == QLatin1String("vrelcabstk") ? "CHAVE_CABECALHO" : t == QLatin1String("vrellinstk") ? "CAB_NUMERO" : "MV_NR");
        bool numero = false;
        const qlonglong n = k.toLongLong(&numero);
        return {numero ? QStringLiteral("%1").arg(n, 20, 10, QLatin1Char('0')) : k, valor(l, "CAB_LINHA").toInt()};
    };
    for (const QString& t : std::as_const(tabelas))
        std::stable_sort(linhas[t].begin(), linhas[t].end(), [&](const QList<Valor>& a, const QList<Valor>& b) { return chave(t, a) < chave(t, b); });
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamWriter w(&f);
    w.writeStartDocument();
    w.writeStartElement(raiz);
    w.writeAttribute(QStringLiteral("versao"), versao);
    for (const QString& t : std::as_const(tabelas))
        for (const QList<Valor>& l : std::as_const(linhas[t])) {
            w.writeStartElement(t);
            for (const Valor& v : l) {
                if (v.nulo) {
                    w.writeEmptyElement(v.coluna);
                    w.writeAttribute(QStringLiteral("nulo"), QStringLiteral("1"));
                } else {
                    w.writeTextElement(v.coluna, v.texto);
                }
            }
            w.writeEndElement();
        }
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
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

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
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

    // An archive of the version before creation orders (its headers and movements without them),
    // and one of this version, restored: the company comes back as the archive's company upgraded
    // in place, value by value, and with the right figures where the order matters: each
    // article's last cost (the later purchase's, though by type alone, or by GUID key, the other
    // comes last), the margins' costs, and the journal in the order entered.
    void arquivoAnterior_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("anterior");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                for (bool anterior : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2/%3").arg(t, guid ? QStringLiteral("/guid") : QString(),
                                                                            anterior ? QStringLiteral("anterior") : QStringLiteral("actual"))))
                        << t << guid << anterior;
    }
    void arquivoAnterior()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, anterior);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaDocumentos(db, guid));
        const Figuras certas = figurasCertas(db);
        if (anterior)
            QVERIFY(tornaAnterior(db));
        const QString pasta = m_dir.filePath(QStringLiteral("%1-%2-%3").arg(tipo).arg(guid).arg(anterior));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(actualiza(tipo, 7, guid));

        copiasteste::EmpresaLida esperada;
        {
            Ligacao l(7);
            QVERIFY(l.db.isOpen());
            auto e = copiasteste::leEmpresa(l.db);
            OVINTRA_VERIFICA(e);
            esperada = *e;
            QCOMPARE(figuras(l.db), certas);
            for (const QString& t : {QStringLiteral("vrelcabstk"), QStringLiteral("vrellinstk"), QStringLiteral("vrelmov")})
                OVINTRA_EXECUTA(l.db, QStringLiteral("DELETE FROM ") + t);
        }

        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        OVINTRA_VERIFICA(r);
        OVINTRA_VERIFICA(actualiza(tipo, 7, guid));
        Ligacao l(7);
        QVERIFY(l.db.isOpen());
        const auto lida = copiasteste::leEmpresa(l.db);
        OVINTRA_VERIFICA(lida);
        copiasteste::comparaEmpresas(esperada, *lida);
        QCOMPARE(figuras(l.db), certas);
    }

    // An exchange file of the version before creation orders lists a company's documents in the
    // order of their keys: imported into a company of either key form, they take the order the
    // upgrade gives them (with GUID keys, by the creation time kept), as one of this version's
    // files gives them its own, and the figures come out right.
    void ficheiroAnterior_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<bool>("anterior");
        for (const QString& t : testsupport::tiposBD())
            for (bool guid : {false, true})
                for (bool anterior : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1/de %2/%3").arg(t, guid ? QStringLiteral("guid") : QStringLiteral("números"),
                                                                                anterior ? QStringLiteral("anterior") : QStringLiteral("actual"))))
                        << t << guid << anterior;
    }
    void ficheiroAnterior()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(bool, anterior);
        OVINTRA_REQUER_TIPO(tipo);
        const QString caminho = m_dir.filePath(QStringLiteral("troca-%1-%2-%3.xml").arg(tipo).arg(guid).arg(anterior));
        Figuras certas;
        {
            testsupport::EmpresaTeste origem(tipo, guid);
            QVERIFY(origem.aberta());
            QVERIFY(preparaDocumentos(origem.bd(), guid));
            certas = figurasCertas(origem.bd());
            QCOMPARE(figuras(origem.bd()), certas);
            OVINTRA_VERIFICA(ExportacaoDados::exporta(origem.bd(), caminho, ModMain::ctx().iCodUtil));
        }
        if (anterior)
            QVERIFY(comoFicheiroAnterior(caminho));
        // Into a company of the other key form.
        testsupport::EmpresaTeste destino(tipo, !guid);
        QVERIFY(destino.aberta());
        QSqlDatabase db = destino.bd();
        QVERIFY(preparaPartes(db));
        ExportacaoDados::ContextoImportacao ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = !guid;
        OVINTRA_VERIFICA(ExportacaoDados::importa(db, caminho, ctx));
        QCOMPARE(figuras(db), certas);
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"))));
        QVERIFY(crescente(ordens(db, QStringLiteral("SELECT MV_ORDEM FROM vrelmov ORDER BY MV_ORDEM"))));
    }

    // The rows one write stored after a point, in an order of their own, take the rule's order
    // among the numbers they hold, however many batches that takes; the rows before them keep
    // theirs.
    void ordenaGuardadas_data() { testsupport::linhasTiposBDChaves(); }
    void ordenaGuardadas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        const auto insere = [&](int n, const QDate& data) {
            return testsupport::executa(db, Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                                      QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, NRDOC_S"),
                                                                      QStringLiteral("?, ?, 1, ?")),
                                        {testsupport::chaveTeste(n, guid), data, QString::number(n)});
        };
        Dialecto::Transacao t(db);
        QVERIFY(insere(1, kVenda) && insere(2, kCompra));
        const auto acima = ModBD::ultimaOrdem(db, QStringLiteral("vrelcabstk"));
        OVINTRA_VERIFICA(acima);
        QCOMPARE(*acima, 2LL);
        // Stored the latest day first.
        constexpr int kGuardadas = 900;
        for (int i = 0; i < kGuardadas; ++i)
            QVERIFY(insere(100 + i, kVenda.addDays(kGuardadas - i)));
        OVINTRA_VERIFICA(ModBD::ordenaGuardadas(db, QStringLiteral("vrelcabstk"), *acima));
        QVERIFY(t.confirma());
        QStringList porOrdem;
        auto q = testsupport::consulta(db, QStringLiteral("SELECT NRDOC_S, ORDEM_S FROM vrelcabstk ORDER BY ORDEM_S"));
        QList<qint64> ordensLidas;
        while (q && q->next()) {
            porOrdem << q->value(0).toString();
            ordensLidas << q->value(1).toLongLong();
        }
        QStringList esperada{QStringLiteral("1"), QStringLiteral("2")};
        for (int i = kGuardadas - 1; i >= 0; --i)
            esperada << QString::number(100 + i);
        QCOMPARE(porOrdem, esperada);
        QCOMPARE(ordensLidas.first(), 1LL);
        QCOMPARE(ordensLidas.last(), qint64(2 + kGuardadas));
        QVERIFY(crescente(ordensLidas));
    }

    // The server's counter of a creation order comes back as the rows need it, the next after
    // the highest order, whatever the archive kept (past it when the latest rows were deleted): an
    // order only places the rows that are there, and a counter an archive sets further on would
    // bring every save nearer the bound, or to it.
    void contadorRestaurado_data() { copiasteste::linhasTiposChaves(); }
    void contadorRestaurado()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        if (sqlite(tipo))
            QSKIP("SQLite keeps no counter of a creation order: the insert takes the highest plus one.");
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        QList<testsupport::DocumentoTeste> ds;
        for (int i = 0; i < 3; ++i) {
            testsupport::DocumentoTeste d;
            d.data = kVenda;
            d.chavesGuid = guid;
            d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
            QVERIFY(testsupport::gravaDocumento(db, d));
            ds << d;
        }
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {ds.last().chave});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {ds.last().chave});
        OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelmov WHERE MV_DO = ?"), {ds.last().numeroGuardado});
        const auto contadores = [](QSqlDatabase d) {
            QList<qint64> r;
            for (const char* t : {"vrelcabstk", "vrelmov"})
                r << testsupport::valor(d, QStringLiteral("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                          "DATABASE() AND TABLE_NAME = ?"),
                                        {QString::fromLatin1(t)})
                         .toLongLong();
            return r;
        };
        const QList<qint64> antes = contadores(db);
        QCOMPARE(antes, (QList<qint64>{4, 4}));
        const QString pasta = m_dir.filePath(QStringLiteral("contador-%1").arg(guid));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        Ligacao l(7);
        QVERIFY(l.db.isOpen());
        QCOMPARE(contadores(l.db), (QList<qint64>{3, 3}));
    }

    // A creation order is bounded as the counters are, by the one bound the saves keep: an
    // archive with a row past it (up to the largest a 64-bit number holds, which SQLite would turn
    // into a real number shared by every later save) is refused, saying so, and the company stays
    // as it was; one with its highest row below or at the bound restores, and the next save is
    // numbered after it, or, at the bound, refused in words with nothing stored. Headers and
    // movements alike. On the servers the counter after the bound comes back only after a row at
    // it (contador: the table's counter set before the backup; 0, as the saves left it). A
    // counter past the bound with no row at it (the row at the bound deleted, or a save refused
    // there, or an archive's own) comes back as the rows need it: the next save numbered after
    // the highest row.
    void ordemForaDosLimites_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<qint64>("ordem");
        QTest::addColumn<qint64>("contador");
        QTest::addColumn<bool>("aceite");
        const qint64 limite = Copias::kMaximoContadorOrdem;
        for (const QString& t : testsupport::tiposBD())
            for (const QString& tabela : {QStringLiteral("vrelcabstk"), QStringLiteral("vrelmov")}) {
                const QString n = t + QLatin1Char('/') + tabela;
                QTest::newRow(qPrintable(n + QStringLiteral("/abaixo do limite"))) << t << tabela << limite - 1 << qint64(0) << true;
                QTest::newRow(qPrintable(n + QStringLiteral("/no limite"))) << t << tabela << limite << qint64(0) << true;
                QTest::newRow(qPrintable(n + QStringLiteral("/acima do limite"))) << t << tabela << limite + 1 << qint64(0) << false;
                QTest::newRow(qPrintable(n + QStringLiteral("/máximo de 64 bits")))
                    << t << tabela << std::numeric_limits<qint64>::max() << qint64(0) << false;
                if (!sqlite(t))
                    QTest::newRow(qPrintable(n + QStringLiteral("/contador além do limite sem linha nele")))
                        << t << tabela << limite - 1 << limite + 1 << true;
            }
    }
    void ordemForaDosLimites()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, tabela);
        QFETCH(qint64, ordem);
        QFETCH(qint64, contador);
        QFETCH(bool, aceite);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste d;
        d.data = kVenda;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        QVERIFY(testsupport::gravaDocumento(db, d));
        const QString coluna = Esquema::colunaOrdemCriacao(tabela);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE %1 SET %2 = ?").arg(tabela, coluna), {ordem});
        if (contador > 0)
            OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(tabela).arg(contador));
        const QString pasta = m_dir.filePath(QStringLiteral("limite-%1-%2-%3-%4").arg(tipo, tabela).arg(ordem).arg(contador));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        QVERIFY(copiasteste::insereFamilia(db, 9001));
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        if (!aceite) {
            QVERIFY(!r);
            QVERIFY2(r.mensagem.contains(tabela) && r.mensagem.contains(QLatin1String("fora dos limites"))
                         && r.mensagem.contains(QString::fromUtf8("A empresa não foi alterada")),
                     qPrintable(r.mensagem));
            QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
            return;
        }
        OVINTRA_VERIFICA(r);
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 0);
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        const QString maior = QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela);
        testsupport::DocumentoTeste e = d;
        const Resultado g = testsupport::tentaGravarDocumento(db, e);
        if (ordem < Copias::kMaximoContadorOrdem) {
            OVINTRA_VERIFICA(g);
            QCOMPARE(testsupport::valor(db, maior).toLongLong(), ordem + 1);
            return;
        }
        QVERIFY(!g);
        QVERIFY2(g.mensagem.contains(QString::fromUtf8("ordem de criação")) && g.mensagem.contains(QString::fromUtf8("Nada foi gravado")),
                 qPrintable(g.mensagem));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")).toInt(), 1);
        QCOMPARE(testsupport::valor(db, maior).toLongLong(), ordem);
    }
    // ---- Attacks from outside: each of these fails on the build it was written against. ----

    // The bound of a creation order meets what the program itself then writes: an archive whose
    // highest order is just below the bound restores (as ordemForaDosLimites shows), the next
    // save numbers its document at the bound, and the company's own backup of that moment must
    // restore again. A bound below what the column holds, which saves pass without a word, makes
    // the program write an archive that it refuses.
    void ataqueLimiteAtingidoPorGravacao_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void ataqueLimiteAtingidoPorGravacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste d;
        d.data = kVenda;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        QVERIFY(testsupport::gravaDocumento(db, d));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = ?"), {Copias::kMaximoContadorOrdem - 1});
        const auto copiaERestauro = [&](const QString& nome) -> Resultado {
            const QString pasta = m_dir.filePath(QStringLiteral("ataque-limite-%1-%2").arg(tipo, nome));
            if (!QDir().mkpath(pasta))
                return Resultado::falha(QStringLiteral("pasta"));
            const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
            if (!copia)
                return Resultado(copia);
            db = QSqlDatabase();
            testsupport::fechaLigacoesPartilhadas();
            return Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        };
        OVINTRA_VERIFICA(copiaERestauro(QStringLiteral("1")));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        testsupport::DocumentoTeste e = d;
        QVERIFY(testsupport::gravaDocumento(db, e));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {e.chave}).toLongLong(),
                 Copias::kMaximoContadorOrdem);
        // The program's own backup of the company it restored and saved in.
        const Resultado r = copiaERestauro(QStringLiteral("2"));
        QVERIFY2(r, qPrintable(QStringLiteral("the program refuses its own backup: ") + r.mensagem));
    }

    // A SQLite archive's creation order held as a real number (past what a 64-bit integer holds,
    // which SQLite then keeps as a real): it is refused as out of bounds like 2^63-1, or, if it
    // restores, every later save still gets an order of its own above it.
    void ataqueOrdemReal_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::newRow("1e19") << QStringLiteral("1e19");
        QTest::newRow("9.3e18") << QStringLiteral("9.3e18");
        QTest::newRow("texto de 20 algarismos") << QStringLiteral("'99999999999999999999'");
    }
    void ataqueOrdemReal()
    {
        QFETCH(QString, valor);
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste d;
        d.data = kVenda;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        QVERIFY(testsupport::gravaDocumento(db, d));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = %1").arg(valor));
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT typeof(ORDEM_S) FROM vrelcabstk")).toString(), QStringLiteral("real"));
        const QString pasta = m_dir.filePath(QStringLiteral("ataque-real-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin});
        if (!r) {
            QVERIFY2(r.mensagem.contains(QLatin1String("fora dos limites")), qPrintable(r.mensagem));
            return;
        }
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        db = ModBD::bdEmpresa();
        testsupport::DocumentoTeste e = d, f = d;
        QVERIFY(testsupport::gravaDocumento(db, e));
        QVERIFY(testsupport::gravaDocumento(db, f));
        const QVariant oe = testsupport::valor(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {e.chave});
        const QVariant of = testsupport::valor(db, QStringLiteral("SELECT ORDEM_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {f.chave});
        const QVariant tf = testsupport::valor(db, QStringLiteral("SELECT typeof(ORDEM_S) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {f.chave});
        QVERIFY2(tf.toString() == QLatin1String("integer") && of.toDouble() > oe.toDouble(),
                 qPrintable(QStringLiteral("restored, then two saves numbered %1 and %2 (%3)").arg(oe.toString(), of.toString(), tf.toString())));
    }

    // A save refused at the bound of the creation order (which on the servers spends a number of
    // the table's counter all the same), then the program's own backup of that company: it
    // restores, and the next save is refused again in words, nothing stored, the greatest order
    // still the bound.
    void gravacaoRecusadaNoLimite_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void gravacaoRecusadaNoLimite()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste d;
        d.data = kVenda;
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        QVERIFY(testsupport::gravaDocumento(db, d));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = ?"), {Copias::kMaximoContadorOrdem});
        if (!sqlite(tipo))
            OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE vrelcabstk AUTO_INCREMENT = %1").arg(Copias::kMaximoContadorOrdem + 1));
        const auto recusada = [&](QSqlDatabase base) {
            testsupport::DocumentoTeste e = d;
            const Resultado g = testsupport::tentaGravarDocumento(base, e);
            QVERIFY(!g);
            QVERIFY2(g.mensagem.contains(QString::fromUtf8("ordem de criação")) && g.mensagem.contains(QString::fromUtf8("Nada foi gravado")),
                     qPrintable(g.mensagem));
            QCOMPARE(testsupport::valor(base, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")).toInt(), 1);
            QCOMPARE(testsupport::valor(base, QStringLiteral("SELECT MAX(ORDEM_S) FROM vrelcabstk")).toLongLong(),
                     Copias::kMaximoContadorOrdem);
        };
        recusada(db);
        if (QTest::currentTestFailed())
            return;
        const QString pasta = m_dir.filePath(QStringLiteral("recusada-no-limite-%1").arg(tipo));
        QVERIFY(QDir().mkpath(pasta));
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        ModMain::ctx().iCodEmpresa = 7;
        QVERIFY(ModBD::AbreBDEmpresa().ok);
        recusada(ModBD::bdEmpresa());
    }

    // Creation orders that place no row after another, as a statement typed in the SQL console
    // leaves them (0, a negative one, two rows at one order, a real one, which SQLite keeps as it
    // stands and a server rounds to a tie, and on SQLite none, NULL). An archive that carries
    // them, made outside the program, is refused saying so, and the company stays as it was; the
    // company's own backup numbers them again first, in the order they give (ties in the
    // upgrade's order, a row without one after the others), and restores: the program never
    // writes an archive its own restore refuses. A document saved after the restore comes last.
    void ordensQueNaoOrdenam_data()
    {
        copiasteste::linhasTiposChavesCasos({QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("iguais"), QStringLiteral("1.5")});
        for (bool guid : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("sqlite%1/nula").arg(guid ? QStringLiteral("/guid") : QString())))
                << QStringLiteral("sqlite") << guid << QStringLiteral("nula");
    }
    void ordensQueNaoOrdenam()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        const auto grava = [&](QSqlDatabase d) {
            testsupport::DocumentoTeste doc;
            doc.data = kVenda;
            doc.chavesGuid = guid;
            doc.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
            return testsupport::gravaDocumento(d, doc);
        };
        for (int i = 0; i < 3; ++i)
            QVERIFY(grava(db));
        const auto ordem = ordemDosDocumentos;
        const QStringList criadas = ordem(db);
        QCOMPARE(criadas.size(), 3);
        if (caso == QLatin1String("iguais"))
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = 5"));
        else if (caso == QLatin1String("1.5"))   // the last one placed between the first two
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = 1.5 WHERE NRDOC_S = ?"), {criadas.at(2)});
        else
            OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = %1 WHERE NRDOC_S = ?").arg(caso == QLatin1String("nula") ? QStringLiteral("NULL") : caso),
                            {criadas.at(0)});
        const QStringList esperada = caso == QLatin1String("1.5") && sqlite(tipo) ? QStringList{criadas.at(0), criadas.at(2), criadas.at(1)}
                                   : caso == QLatin1String("nula")               ? QStringList{criadas.at(1), criadas.at(2), criadas.at(0)}
                                                                                 : criadas;

        // The archive made outside the program, of the company as the statement left it.
        const QString pasta = m_dir.filePath(QStringLiteral("nao-ordenam-%1-%2-%3").arg(tipo).arg(guid).arg(qHash(caso)));
        QVERIFY(QDir().mkpath(pasta + QStringLiteral("/forjado")));
        const QString base = pasta + QStringLiteral("/forjado/") + Copias::entradaBaseDados(7);
        if (sqlite(tipo)) {
            OVINTRA_EXECUTA(db, QStringLiteral("VACUUM INTO '%1'").arg(base));
        } else {
            const QString dump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
            if (dump.isEmpty())
                QSKIP("mariadb-dump is not installed");
            const ModMain::Contexto& c = ModMain::ctx();
            QProcess p;
            p.start(dump, {QStringLiteral("--host=") + c.sODBCPCS, QStringLiteral("--port=%1").arg(c.iPortaServidor),
                           QStringLiteral("--user=") + c.sUtilMySQL, QStringLiteral("--password=") + c.sPassMySQL,
                           QStringLiteral("--single-transaction"), QStringLiteral("--hex-blob"), QStringLiteral("--complete-insert"),
                           QStringLiteral("--skip-triggers"), QStringLiteral("--no-tablespaces"),
                           QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--result-file=") + base,
                           ModBD::nomeBDEmpresa(7)});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        const QString forjado = pasta + QStringLiteral("/forjado.zip");
        {
            CZip z;
            z.setZipFile(forjado);
            z.setStoreFolderNames(false);
            z.AddFileSpec(base);
            QVERIFY(z.Zip() == CZip::Ok);
        }
        QVERIFY(copiasteste::insereFamilia(db, 9001));
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        const Resultado r = Copias::restaura(copiasteste::ambiente(), {forjado, 7, false, kAdmin});
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QLatin1String("vrelcabstk")) && r.mensagem.contains(QString::fromUtf8("ordem de criação"))
                     && r.mensagem.contains(QString::fromUtf8("A empresa não foi alterada")),
                 qPrintable(r.mensagem));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);

        // The program's own backup, and its restore.
        const auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, kUtil, pasta, kDia);
        OVINTRA_VERIFICA(copia);
        {
            Ligacao l(7);
            QCOMPARE(ordem(l.db), esperada);
            OVINTRA_EXECUTA(l.db, QStringLiteral("DELETE FROM vrelfam WHERE COD_FAMILIA = 9001"));
        }
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, false, kAdmin}));
        QCOMPARE(copiasteste::familias(7, QStringLiteral("COD_FAMILIA = 9001")), 1);
        Ligacao l(7);
        QCOMPARE(ordem(l.db), esperada);
        QVERIFY(grava(l.db));
        const QStringList depois = ordem(l.db);
        QCOMPARE(depois.mid(0, 3), esperada);
        QCOMPARE(depois.size(), 4);
    }

    // The same orders met by an upgrade (as of a company of an older version that a typed
    // statement left so): numbered again in their order, ties in the upgrade's own, and the next
    // document saved comes last.
    void ordensQueNaoOrdenamNaActualizacao_data() { copiasteste::linhasTiposChaves(); }
    void ordensQueNaoOrdenamNaActualizacao()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid, 7);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(preparaPartes(db));
        testsupport::DocumentoTeste doc;
        doc.data = kVenda;
        doc.chavesGuid = guid;
        doc.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
        for (int i = 0; i < 3; ++i) {
            testsupport::DocumentoTeste d = doc;
            QVERIFY(testsupport::gravaDocumento(db, d));
        }
        const QStringList criadas = ordemDosDocumentos(db);
        QCOMPARE(criadas.size(), 3);
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = -3 WHERE NRDOC_S = ?"), {criadas.at(0)});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET ORDEM_S = 2 WHERE NRDOC_S = ?"), {criadas.at(2)});
        const auto versao = Empresas::versao(db);
        QVERIFY(versao);
        db = QSqlDatabase();
        testsupport::fechaLigacoesPartilhadas();
        {
            ModBD::ActualizaBD d;
            if (const auto s = testsupport::servidorMariaDB(); s && !sqlite(tipo)) {
                d.setUtilizador(s->utilizador);
                d.setPassword(s->password);
            }
            OVINTRA_VERIFICA(d.abreBDAdministrador(7));
            const Resultado r = d.executa(*versao, guid);
            d.fechaBDAdministrador();
            OVINTRA_VERIFICA(r);
        }
        Ligacao l(7);
        QCOMPARE(ordemDosDocumentos(l.db), criadas);
        testsupport::DocumentoTeste d = doc;
        QVERIFY(testsupport::gravaDocumento(l.db, d));
        const QStringList depois = ordemDosDocumentos(l.db);
        QCOMPARE(depois.size(), 4);
        QCOMPARE(depois.mid(0, 3), criadas);
    }

    // A server's dump with a creation order of 5.5, 0 or -3 (no backup of the program writes
    // one): the reader refuses it by its own text, as a server would round 5.5 to 6 (beside a row
    // at 6) and number a 0 itself.
    void ordemNoDump_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("real") << QByteArray("5.5") << QString::fromUtf8("uma ordem de criação da tabela vrelcabstk que não é um número inteiro (5.5)");
        QTest::newRow("zero") << QByteArray("0") << QString::fromUtf8("uma ordem de criação da tabela vrelcabstk fora dos limites (0)");
        QTest::newRow("negativa") << QByteArray("-3") << QString::fromUtf8("uma ordem de criação da tabela vrelcabstk fora dos limites (-3)");
    }
    void ordemNoDump()
    {
        QFETCH(QByteArray, valor);
        QFETCH(QString, recusa);
        QBuffer b;
        b.setData("INSERT INTO `vrelcabstk` (`CHAVE_CABECALHO`, `ORDEM_S`) VALUES (1, " + valor + "), (2, 6);");
        QVERIFY(b.open(QIODevice::ReadOnly));
        const Copias::CatalogoCopia catalogo = Copias::CatalogoCopia::daEmpresa();
        Copias::LeitorDump l(&b, catalogo);
        Copias::LinhaCopia linha;
        while (l.proxima(&linha)) {
        }
        QVERIFY2(l.erro().startsWith(recusa), qPrintable(l.erro()));
    }

    // The import of this version's own file keeps the order its movements were entered in: a
    // bill entered between two invoices of one day stays between them in the journal, as in the
    // company the file was made of.
    void ataqueImportacaoLetraEntreFacturas_data() { testsupport::linhasTiposBDChaves(); }
    void ataqueImportacaoLetraEntreFacturas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        const QString caminho = m_dir.filePath(QStringLiteral("ataque-letra-%1-%2.xml").arg(tipo).arg(guid));
        const auto ordem = [](QSqlDatabase d) {
            QStringList r;
            auto q = testsupport::consulta(d, QStringLiteral("SELECT MV_CDL, MV_DO FROM vrelmov ORDER BY MV_ORDEM"));
            while (q && q->next())
                r << q->value(0).toString() + QLatin1Char('/') + q->value(1).toString();
            return r;
        };
        QStringList origemOrdem, origemDiario;
        {
            testsupport::EmpresaTeste origem(tipo, guid);
            QVERIFY(origem.aberta());
            QSqlDatabase db = origem.bd();
            QVERIFY(preparaPartes(db));
            OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
            testsupport::DocumentoTeste a;
            a.data = kVenda;
            a.chavesGuid = guid;
            a.linhas = {{QStringLiteral("A1"), QStringLiteral("Venda"), 1, 30, 23}};
            QVERIFY(testsupport::gravaDocumento(db, a));
            Letras::ContextoLetra c;
            c.bChavesGuid = guid;
            c.iCodUtil = ModMain::ctx().iCodUtil;
            c.dHoje = kVenda;
            Letras::Letra l;
            l.iTipo = Letras::kTipoLetra;
            l.sNumero = QStringLiteral("L1");
            l.dData = kVenda;
            l.dVencimento = kVenda.addMonths(3);
            l.sTipoTer = QStringLiteral("CLI");
            l.lCodTer = 1;
            const auto p = Letras::pendentesLetra(db, c.sKind, 1, {});
            OVINTRA_VERIFICA(p);
            for (const Letras::PendenteLetra& x : *p)
                if (x.sNumero == a.numeroGuardado) {
                    l.linhas << Letras::linhaDePendente(x);
                    l.linhas.last().dblRecebido = 15;
                }
            QCOMPARE(l.linhas.size(), 1);
            l.dblValor = Letras::valorLetra(l.linhas);
            const Letras::ResultadoLetra rl = Letras::gravaLetra(db, l, c);
            QVERIFY2(rl, qPrintable(rl.mensagem));
            testsupport::DocumentoTeste b = a;
            QVERIFY(testsupport::gravaDocumento(db, b));
            origemOrdem = ordem(db);
            origemDiario = figuras(db).diario;
            OVINTRA_VERIFICA(ExportacaoDados::exporta(db, caminho, ModMain::ctx().iCodUtil));
        }
        testsupport::EmpresaTeste destino(tipo, guid);
        QVERIFY(destino.aberta());
        QSqlDatabase db = destino.bd();
        QVERIFY(preparaPartes(db));
        OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
        ExportacaoDados::ContextoImportacao ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guid;
        OVINTRA_VERIFICA(ExportacaoDados::importa(db, caminho, ctx));
        QCOMPARE(figuras(db).diario, origemDiario);
        QCOMPARE(ordem(db), origemOrdem);
    }

    // An exchange file of the version before creation orders, written by a SQLite company of GUID
    // keys (whose creation times it carries to the millisecond), read into a company on the
    // server: its documents take the order the SQLite company's own upgrade gives them, the entry
    // time to the millisecond the file holds, though the server keeps the time to the second. Two
    // purchases of one article a few tenths of a second apart, the higher type first: the later
    // price is the last cost. The rows into a SQLite company are the control (they hold).
    void ataqueFicheiroAnteriorDoSqliteNoServidor_data()
    {
        QTest::addColumn<QString>("tipoDestino");
        QTest::addColumn<bool>("guidDestino");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/números"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
        }
    }
    void ataqueFicheiroAnteriorDoSqliteNoServidor()
    {
        QFETCH(QString, tipoDestino);
        QFETCH(bool, guidDestino);
        OVINTRA_REQUER_TIPO(QStringLiteral("sqlite"));
        OVINTRA_REQUER_TIPO(tipoDestino);
        const QString caminho = m_dir.filePath(QStringLiteral("ataque-ms-%1-%2.xml").arg(tipoDestino).arg(guidDestino));
        QString custoOrigem;
        {
            testsupport::EmpresaTeste origem(QStringLiteral("sqlite"), true);
            QVERIFY(origem.aberta());
            QSqlDatabase db = origem.bd();
            QVERIFY(preparaPartes(db));
            int ms = 100;
            for (const auto& [tipo, preco] : {std::pair{kEntrada, 10.0}, std::pair{kFacturaFornecedor, 20.0}}) {
                testsupport::DocumentoTeste d;
                d.tipo = tipo;
                d.data = kCompra;
                d.tipoTer = QStringLiteral("FOR");
                d.chavesGuid = true;
                d.linhas = {{QStringLiteral("A1"), QStringLiteral("Compra"), 1, preco, 23}};
                QVERIFY(testsupport::gravaDocumento(db, d));
                OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET datcria = ? WHERE CHAVE_CABECALHO = ?"),
                                {QDateTime(kCompra, QTime(10, 0, 0, ms)), d.chave});
                ms += 500;
            }
            const auto c = ModBD::BuscaUltimoCusto(db, QStringLiteral("A1"), kVenda);
            OVINTRA_VERIFICA(c);
            custoOrigem = Dinheiro::texto(*c);
            QCOMPARE(custoOrigem, QStringLiteral("20,00"));
            OVINTRA_VERIFICA(ExportacaoDados::exporta(db, caminho, ModMain::ctx().iCodUtil));
        }
        QVERIFY(comoFicheiroAnterior(caminho));
        testsupport::EmpresaTeste destino(tipoDestino, guidDestino);
        QVERIFY(destino.aberta());
        QSqlDatabase db = destino.bd();
        QVERIFY(preparaPartes(db));
        ExportacaoDados::ContextoImportacao ctx;
        ctx.iCodUtil = ModMain::ctx().iCodUtil;
        ctx.bChavesGuid = guidDestino;
        OVINTRA_VERIFICA(ExportacaoDados::importa(db, caminho, ctx));
        const auto c = ModBD::BuscaUltimoCusto(db, QStringLiteral("A1"), kVenda);
        OVINTRA_VERIFICA(c);
        QCOMPARE(Dinheiro::texto(*c), custoOrigem);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstOrdemCriacao)

} // namespace tst_ordemcriacao
#include "tst_ordemcriacao.moc"
