// The document-management export's files, byte for byte: the classification of a document, the
// third parties of a type and code range and the document types, in ISO-8859-1 with CR LF after
// every line and every value escaped; the files' names made safe and kept in the export folder;
// an export folder that is not set or does not exist; a failed write leaving the previous file.
// OVINTRA_USES_MARIADB
#include "data/documentos/GestaoDocumental.h"
#include "data/regras/Permissao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace tst_gestaodocumental {

namespace {

// The lines as the file holds them: ISO-8859-1, each ended by CR LF.
QByteArray linhas(const QStringList& l)
{
    QByteArray r;
    for (const QString& s : l)
        r += s.toLatin1() + "\r\n";
    return r;
}

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Whether the bytes are well-formed XML (read through their declared encoding).
bool xmlValido(const QByteArray& bytes, QString* erro)
{
    QXmlStreamReader r(bytes);
    while (!r.atEnd())
        r.readNext();
    if (r.hasError())
        *erro = r.errorString();
    return !r.hasError();
}

const QString kDeclaracao = QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>");

} // namespace

class TstGestaoDocumental : public QObject {
    Q_OBJECT

private slots:
    // The machine's locale must not show in the files.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Values, numbers and dates as the files write them.
    void valores()
    {
        QCOMPARE(GestaoDocumental::escapa(u"A & B <x> \"y\" 'z'"),
                 QStringLiteral("A &amp; B &lt;x&gt; &quot;y&quot; &#39;z&#39;"));
        QCOMPARE(GestaoDocumental::escapa(u"  espaços  \x01"), QStringLiteral("  espaços  "));
        QByteArray b;
        GestaoDocumental::acrescentaLatin1(b, u"Sá € \U0001F600");
        QCOMPARE(b, QByteArray("S\xE1 &#8364; &#128512;"));
        QCOMPARE(GestaoDocumental::numero(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(GestaoDocumental::numero(1234567.0), QStringLiteral("1234567"));
        QCOMPARE(GestaoDocumental::numero(-0.1), QStringLiteral("-0,1"));
        QCOMPARE(GestaoDocumental::numero(1234.56), QStringLiteral("1234,56"));
        QCOMPARE(GestaoDocumental::numero(0.0), QStringLiteral("0"));
        QCOMPARE(GestaoDocumental::numero(QVariant()), QString());
        QCOMPARE(GestaoDocumental::data(QDate(2026, 5, 4)), QStringLiteral("04-05-2026"));
        QCOMPARE(GestaoDocumental::data(QVariant()), QString());
    }

    // The names stay inside the folder; a folder not set or missing is told, nothing written.
    void caminhos()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        QCOMPARE(*GestaoDocumental::caminho(pasta.path(), QStringLiteral("1_12/A.xml")),
                 QDir(pasta.path()).filePath(QStringLiteral("1_12_A.xml")));
        QCOMPARE(*GestaoDocumental::caminho(pasta.path(), QStringLiteral("Entidades_../../x1_1.xml")),
                 QDir(pasta.path()).filePath(QStringLiteral("Entidades_.._.._x1_1.xml")));
        QCOMPARE(*GestaoDocumental::caminho(pasta.path(), QStringLiteral("../TiposDoc.xml")),
                 QDir(pasta.path()).filePath(QStringLiteral("_._TiposDoc.xml")));
        const ResultadoDe<QString> vazia = GestaoDocumental::caminho(QStringLiteral("  "), QStringLiteral("a.xml"));
        QVERIFY(!vazia);
        QVERIFY(vazia.mensagem.contains(QStringLiteral("não está definida")));
        QVERIFY(!GestaoDocumental::caminho(pasta.filePath(QStringLiteral("nao/existe")), QStringLiteral("a.xml")));
    }

    // The three files of the fixtures, byte for byte.
    void ficheiros_data() { testsupport::linhasTiposBD(); }
    void ficheiros()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pasta = dir.path();

        // Document 12 of the invoices, of a customer whose name needs escaping.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                           "TIPTER_S, NRCLI_S, NOME_CLIENTE_S, MOEDA_S, LIQU_TD) "
                                           "VALUES (?, 1, '12', ?, 'CLI', 1, 'A & B, Lda', 1, 1234.5)"),
                        {empresa.chavesGuid() ? QVariant(QStringLiteral("{guid-12}")) : QVariant(1), QDate(2026, 5, 4)});
        OVINTRA_VERIFICA(GestaoDocumental::exportaClassificacao(db, 1, pasta, QStringLiteral("Ana Sá"), 1, QStringLiteral("12")));
        const QByteArray esperadoDoc = linhas({
            kDeclaracao,
            QStringLiteral("<classificacao>"),
            QStringLiteral("<caminho_pasta>%1</caminho_pasta>").arg(pasta),
            QStringLiteral("<tipoentidade>Clientes</tipoentidade>"),
            QStringLiteral("<entidade>A &amp; B, Lda</entidade>"),
            QStringLiteral("<contacto></contacto>"),
            QStringLiteral("<tipo_documento>Factura</tipo_documento>"),
            QStringLiteral("<workflow>Factura</workflow>"),
            QStringLiteral("<titulo>Factura n.º 12</titulo>"),
            QStringLiteral("<codigo>FT-12</codigo>"),
            QStringLiteral("<valor>1234,5</valor>"),
            QStringLiteral("<autor>Ana Sá</autor>"),
            QStringLiteral("<elaborado_em>04-05-2026</elaborado_em>"),
            QStringLiteral("<sumario></sumario>"),
            QStringLiteral("<descricao></descricao>"),
            QStringLiteral("<localizacao_fisica></localizacao_fisica>"),
            QStringLiteral("<palavra_chave></palavra_chave>"),
            QStringLiteral("<assunto></assunto>"),
            QStringLiteral("<centro_custo></centro_custo>"),
            QStringLiteral("<iddocassoc>"),
            QStringLiteral("<iddoc id=\"1_12\"/>"),
            QStringLiteral("<cod_assoc></cod_assoc>"),
            QStringLiteral("</iddocassoc>"),
            QStringLiteral("</classificacao>"),
        });
        const QByteArray doc = le(QDir(pasta).filePath(QStringLiteral("1_12.xml")));
        QCOMPARE(doc, esperadoDoc);
        QCOMPARE(doc.count("\r\n"), 24);

        // A document that is not there: empty values, a total of 0, the number given (escaped in
        // the attribute, made safe in the name).
        OVINTRA_VERIFICA(GestaoDocumental::exportaClassificacao(db, 1, pasta, QString(), 3, QStringLiteral("9\"<A>")));
        const QByteArray semDoc = le(QDir(pasta).filePath(QStringLiteral("3_9__A_.xml")));
        QVERIFY(semDoc.contains("<titulo> n.\xBA 9&quot;&lt;A&gt;</titulo>\r\n"));
        QVERIFY(semDoc.contains("<valor>0</valor>\r\n<autor></autor>\r\n<elaborado_em></elaborado_em>\r\n"));
        QVERIFY(semDoc.contains("<iddoc id=\"3_9&quot;&lt;A&gt;\"/>\r\n"));

        // The third parties of type C, codes 10 to 20: the two inside the range, in code order.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_MOV, TIPOS_FICHA, "
                                           "TIPOS_TIPO, TIPOS_POC) VALUES ('C', 'Clientes & Cª', 0, 0, 'C', '21')"));
        Terceiros::Ficha t = testsupport::terceiro(QStringLiteral("C"), 15, QStringLiteral("A & B, Lda"));
        t.morada1 = QStringLiteral("Rua <Nova> 1");
        t.morada2 = QStringLiteral("Sé");
        t.telefone1 = QStringLiteral("210000000");
        t.telefone2 = QStringLiteral("910000000");
        t.fax = QStringLiteral("210000001");
        t.email = QStringLiteral("geral@ab.pt");
        t.obs1 = QStringLiteral("Só \"às\" 2ªs");
        t.contribuinte = QStringLiteral("501234567");
        QVERIFY(testsupport::gravaTerceiro(db, t));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("C"), 10, QStringLiteral("Dez"))));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("C"), 21, QStringLiteral("Fora"))));
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 12, QStringLiteral("Outro"))));
        const QString postal =
            testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE TIPOTER = 'C' AND CODTER = 15"))
                .toString();
        OVINTRA_VERIFICA(GestaoDocumental::exportaTerceiros(db, 1, pasta, QStringLiteral("C"), 10, 20));
        auto bloco = [](const QString& morada, const QString& cp, const QString& localidade, const QString& tel,
                        const QString& movel, const QString& fax, const QString& email, const QString& obs,
                        const QString& contrib) {
            const QStringList local{
                QStringLiteral("<morada>%1</morada>").arg(morada),       QStringLiteral("<codpostal>%1</codpostal>").arg(cp),
                QStringLiteral("<localidade>%1</localidade>").arg(localidade), QStringLiteral("<telfixo>%1</telfixo>").arg(tel),
                QStringLiteral("<telmovel>%1</telmovel>").arg(movel),     QStringLiteral("<fax>%1</fax>").arg(fax),
            };
            return QStringList{QStringLiteral("<entidade>"), QStringLiteral("<idatributo></idatributo>"),
                               QStringLiteral("<idtipoentidade id='C'>Clientes &amp; Cª</idtipoentidade>")}
                + local
                + QStringList{QStringLiteral("<email>%1</email>").arg(email), QStringLiteral("<link></link>"),
                              QStringLiteral("<observ>%1</observ>").arg(obs),
                              QStringLiteral("<numcontrib>%1</numcontrib>").arg(contrib), QStringLiteral("<dominio></dominio>"),
                              QStringLiteral("<nib></nib>"), QStringLiteral("<idexternoentidade></idexternoentidade>"),
                              QStringLiteral("<localizacoes>"), QStringLiteral("<localizacao>")}
                + local
                + QStringList{QStringLiteral("<idexternolocal></idexternolocal>"), QStringLiteral("</localizacao>"),
                              QStringLiteral("</localizacoes>"), QStringLiteral("</entidade>")};
        };
        const QString cp10 =
            testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE TIPOTER = 'C' AND CODTER = 10"))
                .toString();
        const QByteArray esperadoTer =
            linhas(QStringList{kDeclaracao, QStringLiteral("<entidades>")}
                   + bloco(QString(), cp10, QString(), QString(), QString(), QString(), QString(), QString(), QString())
                   + bloco(QStringLiteral("Rua &lt;Nova&gt; 1"), postal, QStringLiteral("Sé"), QStringLiteral("210000000"),
                           QStringLiteral("910000000"), QStringLiteral("210000001"), QStringLiteral("geral@ab.pt"),
                           QStringLiteral("Só &quot;às&quot; 2ªs"), QStringLiteral("501234567"))
                   + QStringList{QStringLiteral("</entidades>")});
        const QByteArray ter = le(QDir(pasta).filePath(QStringLiteral("Entidades_C10_20.xml")));
        QCOMPARE(ter, esperadoTer);

        // No third party in the range: the declaration and the two root tags.
        OVINTRA_VERIFICA(GestaoDocumental::exportaTerceiros(db, 1, pasta, QStringLiteral("C"), 30, 40));
        QCOMPARE(le(QDir(pasta).filePath(QStringLiteral("Entidades_C30_40.xml"))),
                 linhas({kDeclaracao, QStringLiteral("<entidades>"), QStringLiteral("</entidades>")}));

        // The types 5 to 7.
        OVINTRA_VERIFICA(GestaoDocumental::exportaTiposDoc(db, 1, pasta, 5, 7));
        const QByteArray tipos = le(QDir(pasta).filePath(QStringLiteral("TiposDoc.xml")));
        QCOMPARE(tipos, linhas({
                            kDeclaracao,
                            QStringLiteral("<tiposdoc>"),
                            QStringLiteral("<tipodoc>"), QStringLiteral("<idtipodoc>5</idtipodoc>"),
                            QStringLiteral("<descricao>Guia de Remessa</descricao>"), QStringLiteral("<sigla>GR</sigla>"),
                            QStringLiteral("</tipodoc>"),
                            QStringLiteral("<tipodoc>"), QStringLiteral("<idtipodoc>6</idtipodoc>"),
                            QStringLiteral("<descricao>Encomenda de Cliente</descricao>"), QStringLiteral("<sigla>ECL</sigla>"),
                            QStringLiteral("</tipodoc>"),
                            QStringLiteral("<tipodoc>"), QStringLiteral("<idtipodoc>7</idtipodoc>"),
                            QStringLiteral("<descricao>Recibo</descricao>"), QStringLiteral("<sigla>RC</sigla>"),
                            QStringLiteral("</tipodoc>"),
                            QStringLiteral("</tiposdoc>"),
                        }));

        // The whole range: the user types from 100 up are there, the reserved ones (1000 up) not.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV) "
                                           "VALUES (150, 'V', 'Factura <150>', 'F150')"));
        OVINTRA_VERIFICA(GestaoDocumental::exportaTiposDoc(db, 1, pasta, 0, 99999999));
        const QByteArray todos = le(QDir(pasta).filePath(QStringLiteral("TiposDoc.xml")));
        QVERIFY(todos.contains("<idtipodoc>150</idtipodoc>\r\n<descricao>Factura &lt;150&gt;</descricao>\r\n"));
        QVERIFY(todos.contains("<idtipodoc>23</idtipodoc>"));
        QVERIFY(!todos.contains("<idtipodoc>1002</idtipodoc>"));

        // Every file parses as XML.
        for (const QString& f : QDir(pasta).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QString erro;
            QVERIFY2(xmlValido(le(QDir(pasta).filePath(f)), &erro), qPrintable(f + QStringLiteral(": ") + erro));
        }
    }

    // The exports are the user's: a user from whom the administrator hides a document type may
    // not export that type's documents nor the types, and one without the right to change third
    // parties may not export them; refused, no file written. Another user exports the same.
    void permissoes_data() { testsupport::linhasTiposBD(); }
    void permissoes()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Um"))));
        // User 5: type 1 hidden; user 6: no right to change third parties.
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 1, 0, 0, 0, 0)"));
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (6, 0, 2, 0, 1, 0)"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir pasta(dir.path());
        const auto recusado = [&](const Resultado& r, const QString& texto) {
            QVERIFY2(!r.ok && r.recusado(), qPrintable(r.texto()));
            QCOMPARE(r.recusa->texto, texto);
            QCOMPARE(r.recusa->titulo, QStringLiteral("Acesso negado"));
            QVERIFY(pasta.entryList(QDir::Files | QDir::Hidden).isEmpty());
        };
        recusado(GestaoDocumental::exportaClassificacao(db, 5, dir.path(), QString(), 1, QStringLiteral("12")),
                 Regras::kTextoSemPermissaoExportar);
        recusado(GestaoDocumental::exportaTiposDoc(db, 5, dir.path(), 1, 99), Regras::kTextoSemPermissaoExportar);
        recusado(GestaoDocumental::exportaTerceiros(db, 6, dir.path(), QStringLiteral("CLI"), 1, 1),
                 GestaoDocumental::kTextoSemPermissaoTerceiros);
        // What is not hidden from them is theirs to export.
        OVINTRA_VERIFICA(GestaoDocumental::exportaClassificacao(db, 5, dir.path(), QString(), 2, QStringLiteral("12")));
        OVINTRA_VERIFICA(GestaoDocumental::exportaTerceiros(db, 5, dir.path(), QStringLiteral("CLI"), 1, 1));
        OVINTRA_VERIFICA(GestaoDocumental::exportaTiposDoc(db, 6, dir.path(), 1, 99));
    }

    // A failure is told and leaves the previous file whole; a folder not set writes nothing.
    void falhas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir pasta(dir.path());

        // A name that cannot be written (a folder holds it).
        QVERIFY(pasta.mkdir(QStringLiteral("TiposDoc.xml")));
        const Resultado r = GestaoDocumental::exportaTiposDoc(db, 1, dir.path(), 1, 2);
        QVERIFY(!r);
        QVERIFY2(r.mensagem.contains(QStringLiteral("TiposDoc.xml")), qPrintable(r.mensagem));

        // The reading fails: the file written before stays as it was, and no other is left.
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Um"))));
        OVINTRA_VERIFICA(GestaoDocumental::exportaTerceiros(db, 1, dir.path(), QStringLiteral("CLI"), 1, 1));
        const QString ficheiro = pasta.filePath(QStringLiteral("Entidades_CLI1_1.xml"));
        const QByteArray antes = le(ficheiro);
        QVERIFY(antes.contains("<entidade>"));
        OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE vreltip RENAME TO vreltip_fora"));
        QVERIFY(!GestaoDocumental::exportaTerceiros(db, 1, dir.path(), QStringLiteral("CLI"), 1, 1));
        OVINTRA_EXECUTA(db, QStringLiteral("ALTER TABLE vreltip_fora RENAME TO vreltip"));
        QCOMPARE(le(ficheiro), antes);
        QCOMPARE(pasta.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Entidades_CLI1_1.xml")});

        // No folder: told, and nothing goes to the working folder.
        const Resultado semPasta = GestaoDocumental::exportaTerceiros(db, 1, QString(), QStringLiteral("CLI"), 1, 1);
        QVERIFY(!semPasta);
        QVERIFY(!QFileInfo::exists(QStringLiteral("Entidades_CLI1_1.xml")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstGestaoDocumental)

} // namespace tst_gestaodocumental
#include "tst_gestaodocumental.moc"
