// The recycle bin: the list of cancelled documents (every type, one whose type is gone, not the
// documents in force); the deletion for good of one of them with its lines and the links that
// name it as destination, in one transaction with its log row, on numeric and GUID keys; a
// failure before the commit that leaves everything; a document inside the closed period; the
// user's "no"; a key that no cancelled header has; a document changed on another desk between
// the question and the deletion; the administrator-only check of every service.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/Campos.h"
#include "data/ConsultaGrelha.h"
#include "data/DocumentosTeste.h"
#include "data/administracao/Administrador.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/Reciclagem.h"
#include "support/DadosTeste.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_reciclagem {

using namespace Reciclagem;
using testsupport::conta;

namespace {

constexpr int kT = 321;   // a sales type of the test's own
const QDateTime kAgora(QDate(2024, 5, 2), QTime(10, 30, 15));
const QString kAdmin = QStringLiteral("ADMIN");

struct Estado {
    int cabecalhos = 0, linhas = 0, ligacoes = 0, registos = 0;
    bool operator==(const Estado&) const = default;
};

Estado estado(QSqlDatabase db)
{
    return {conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPO_DOC_S = 321")),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE TIPO_DOC_LS = 321")),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE TIPODOC_DES2 = 321")),
            conta(db, QStringLiteral("SELECT COUNT(*) FROM vreloper"))};
}

// Two documents of the type with two lines each, stored by the editor's save; the first one
// cancelled, then named as the destination of a link from a delivery note.
struct Dados {
    testsupport::DocumentoTeste anulado, emVigor;
};

bool prepara(QSqlDatabase db, bool guid, Dados& d)
{
    testedocs::defineTipo(db, kT, QStringLiteral("S"), 0, QString());
    testedocs::defineTerceiro(db, QStringLiteral("CLI"), 1);
    if (!testsupport::gravaArtigo(db, testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"))))
        return false;
    for (auto* doc : {&d.anulado, &d.emVigor}) {
        *doc = testsupport::DocumentoTeste{kT, QDate(2024, 3, 10)};
        doc->chavesGuid = guid;
        doc->linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10.0},
                       {QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 5.0}};
        if (!testsupport::gravaDocumento(db, *doc))
            return false;
    }
    Movimentos::PedidoAnulacao p;
    p.vChave = d.anulado.chave;
    p.iTipoDoc = kT;
    p.iCodUtil = 1;
    const Movimentos::ResultadoAnulacao an = Movimentos::anulaMovimento(db, QSqlDatabase(), p, [] { return true; });
    if (!an || !an.bAnulado) {
        QTest::qFail(qPrintable(QStringLiteral("cancel: ") + an.mensagem), __FILE__, __LINE__);
        return false;
    }
    return testsupport::executa(db, QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) "
                                                   "VALUES (5, 'G1', ?, ?), (5, 'G2', ?, ?)"),
                                {kT, d.anulado.numeroGuardado, kT, d.emVigor.numeroGuardado});
}

Pedido pedido(const QVariant& chave)
{
    Pedido p;
    p.vChave = chave;
    p.perfil = kAdmin;
    p.iCodUtil = 7;
    return p;
}

struct Resposta {
    bool sim = true;
    int perguntas = 0;
    Confirma confirma()
    {
        return [this](const Prompt::Mensagem& m) {
            ++perguntas;
            if (m.texto != textoPergunta() || m.padrao != 1)
                return false;
            return sim;
        };
    }
};

// The rows of the list as the grid reads them.
std::vector<QVariantList> linhasLista(QSqlDatabase db)
{
    const ResultadoDe<ListaReciclagem> l = lista(kAdmin);
    if (!l)
        return {};
    ModBD::FonteConsulta f(db, l->comando.sql, l->comando.valores);
    f.defineChave(l->chave);
    const Grelhas::Bloco b = f.bloco(0, 100, {}, {});
    if (!b.ok())
        QTest::qFail(qPrintable(b.erro), __FILE__, __LINE__);
    return b.linhas;
}

} // namespace

class TstReciclagem : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void elimina_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral("/numérica"))) << t << false;
            QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
        }
    }
    void elimina()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Dados d;
        QVERIFY(prepara(db, guid, d));
        // A cancelled document whose type is gone lists too, with no type name.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 1, TIPO_DOC_S = 9876 WHERE CHAVE_CABECALHO = ?"),
                        {d.emVigor.chave});

        std::vector<QVariantList> l = linhasLista(db);
        QCOMPARE(int(l.size()), 2);
        int linhaAnulado = -1;
        for (int i = 0; i < int(l.size()); ++i) {
            if (l.at(i).at(ColNumero).toString() == d.anulado.numeroGuardado) {
                linhaAnulado = i;
                QCOMPARE(l.at(i).at(ColTipoDoc).toString(), QStringLiteral("Tipo 321"));
                QCOMPARE(Campos::dataDeCampo(l.at(i).at(ColData)), QDate(2024, 3, 10));
            } else {
                QVERIFY(l.at(i).at(ColTipoDoc).isNull() || l.at(i).at(ColTipoDoc).toString().isEmpty());
            }
        }
        QVERIFY(linhaAnulado >= 0);
        const QVariant chave = l.at(linhaAnulado).at(ColChave);
        QCOMPARE(chave.toString(), d.anulado.chave.toString());

        const Estado antes = estado(db);
        QCOMPARE(antes.cabecalhos, 1);   // the other one has the type that is gone
        QCOMPARE(antes.linhas, 4);
        QCOMPARE(antes.ligacoes, 2);
        QCOMPARE(antes.registos, 0);
        Resposta r;
        const ResultadoEliminacao e = Reciclagem::elimina(db, pedido(chave), r.confirma(), kAgora);
        OVINTRA_VERIFICA(e);
        QVERIFY(e.bEliminado);
        QCOMPARE(r.perguntas, 1);
        QCOMPARE(e.lChaveRegisto, 1);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_DES2 = ?"), {d.anulado.numeroGuardado}), 0);
        // The other document, its lines and its link stay.
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CAB_NUMERO = ?"), {d.emVigor.chave}), 2);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vreltrf WHERE NRDOC_DES2 = ?"), {d.emVigor.numeroGuardado}), 1);

        auto q = testsupport::consulta(db, QStringLiteral("SELECT Chave, Data, Descr, CUser FROM vreloper"));
        OVINTRA_VERIFICA(q);
        QVERIFY(q->next());
        QCOMPARE(q->value(0).toLongLong(), 1);
        QCOMPARE(Campos::dataDeCampo(q->value(1)), kAgora.date());
        QCOMPARE(q->value(2).toString(), descricao(QStringLiteral("Tipo 321"), d.anulado.numeroGuardado, QDate(2024, 3, 10)));
        QCOMPARE(q->value(3).toInt(), 7);
        QVERIFY(!q->next());
        QCOMPARE(int(linhasLista(db).size()), 1);

        // The key again: no cancelled header has it, nothing happens and nothing is asked.
        r.perguntas = 0;
        const ResultadoEliminacao outra = Reciclagem::elimina(db, pedido(chave), r.confirma(), kAgora);
        OVINTRA_VERIFICA(outra);
        QVERIFY(!outra.bEliminado);
        QCOMPARE(r.perguntas, 0);
        // No key (the empty row): nothing.
        OVINTRA_VERIFICA(Reciclagem::elimina(db, pedido(QVariant()), r.confirma(), kAgora));
        QCOMPARE(r.perguntas, 0);
        // A document in force is never deleted here.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = 0 WHERE CHAVE_CABECALHO = ?"), {d.emVigor.chave});
        QVERIFY(!Reciclagem::elimina(db, pedido(d.emVigor.chave), r.confirma(), kAgora).bEliminado);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {d.emVigor.chave}), 1);
        QVERIFY(linhasLista(db).empty());
    }

    // A failure before the commit (the log row refused) leaves the header, its lines and its
    // link; refusals leave everything and say why.
    void nadaFeito_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"falha", "fecho", "nao", "alterado", "perfil"})
                QTest::newRow(qPrintable(t + QLatin1Char('/') + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void nadaFeito()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        Dados d;
        QVERIFY(prepara(db, false, d));
        const Estado antes = estado(db);
        Pedido p = pedido(d.anulado.chave);
        Resposta r;
        Confirma confirma = r.confirma();
        if (caso == QStringLiteral("falha")) {
            if (tipo == QStringLiteral("sqlite"))
                OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_reg BEFORE INSERT ON vreloper BEGIN "
                                                   "SELECT RAISE(ABORT, 'falha injectada'); END"));
            else
                OVINTRA_EXECUTA(db, QStringLiteral("CREATE TRIGGER falha_reg BEFORE INSERT ON vreloper FOR EACH ROW "
                                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injectada'"));
        } else if (caso == QStringLiteral("fecho")) {
            QVERIFY(testsupport::defineDataFecho(db, QDate(2024, 3, 10)));
        } else if (caso == QStringLiteral("nao")) {
            r.sim = false;
        } else if (caso == QStringLiteral("alterado")) {
            // Another desk changes the header while the question is open.
            confirma = [&](const Prompt::Mensagem&) {
                return testsupport::executa(db,
                                            QStringLiteral("UPDATE vrelcabstk SET ALTERACOES_S = ALTERACOES_S + 1 "
                                                           "WHERE CHAVE_CABECALHO = ?"),
                                            {d.anulado.chave});
            };
        } else {
            p.perfil = QStringLiteral("USER");
        }
        const ResultadoEliminacao e = Reciclagem::elimina(db, p, confirma, kAgora);
        if (caso == QStringLiteral("falha"))
            OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER falha_reg"));
        QVERIFY(!e.ok);
        QVERIFY(!e.bEliminado);
        QCOMPARE(estado(db), antes);
        if (caso == QStringLiteral("falha")) {
            QVERIFY(!e.recusado());
            QVERIFY2(e.mensagem.contains(QStringLiteral("falha injectada")), qPrintable(e.mensagem));
        } else if (caso == QStringLiteral("fecho")) {
            OVINTRA_RECUSA(e, AnulacaoDocumentos::textoFecho(d.anulado.numeroGuardado, QDate(2024, 3, 10)));
            QCOMPARE(r.perguntas, 0);
        } else if (caso == QStringLiteral("nao")) {
            OVINTRA_RECUSA(e, "");
        } else if (caso == QStringLiteral("alterado")) {
            OVINTRA_RECUSA(e, AnulacaoDocumentos::textoAlterado());
        } else {
            OVINTRA_RECUSA(e, Administracao::exigeAdministrador(p.perfil).mensagem);
            QCOMPARE(r.perguntas, 0);
            QVERIFY(!lista(p.perfil));
            QVERIFY(lista(p.perfil).recusado());
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstReciclagem)

} // namespace tst_reciclagem
#include "tst_reciclagem.moc"
