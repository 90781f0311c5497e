// Where the data layer's code lives, checked by reading the files:
//  - a namespace of the data layer is opened in one of its folders only (the files at the root
//    of data, the data core's ModBD among them, are a folder of their own), so that a service's
//    namespace tells its folder and an area never writes into another area's or the core's;
//  - no namespace of the data layer is named like one of the layers below it (base, platform),
//    nor like the working context's (ModMain) or the report engine's (Relatorios), so that a
//    name never reads as the platform's when it is the data layer's.
// Declarations ahead of use ("namespace Relatorios { class Documento; }") open nothing.
#include "support/Ficheiros.h"
#include "support/Suites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace tst_casas {

namespace {

// Names no namespace of the data layer takes, whatever the trees below hold: the working
// context's (base) and the report engine's (platform).
const QSet<QString>& nomesReservados()
{
    static const QSet<QString> e = {QStringLiteral("ModMain"), QStringLiteral("Relatorios")};
    return e;
}

// The namespaces a file opens at its top level with something in them, by name.
QSet<QString> namespacesAbertos(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression abre(QStringLiteral("^namespace\\s+([A-Za-z_]\\w*)(?:::\\w+)*\\s*\\{\\s*(.*)$"));
    static const QRegularExpression declaracao(QStringLiteral("^\\s*(?:class|struct|enum\\s+class|enum)\\s+\\w+\\s*;\\s*$"));
    QSet<QString> r;
    for (int i = 0; i < linhas.size(); ++i) {
        const QRegularExpressionMatch m = abre.match(linhas[i]);
        if (!m.hasMatch())
            continue;
        // Declarations ahead of use only, up to the closing brace: nothing is opened.
        bool soDeclaracoes = true;
        const QString resto = m.captured(2).trimmed();
        if (!resto.isEmpty()) {
            soDeclaracoes = resto.startsWith(QLatin1Char('}')) || declaracao.match(resto.section(QLatin1Char('}'), 0, 0)).hasMatch();
        } else {
            int j = i + 1;
            for (; j < linhas.size() && !linhas[j].startsWith(QLatin1Char('}')); ++j)
                if (!linhas[j].trimmed().isEmpty() && !declaracao.match(linhas[j]).hasMatch()) {
                    soDeclaracoes = false;
                    break;
                }
        }
        if (!soDeclaracoes)
            r.insert(m.captured(1));
    }
    return r;
}

// Every namespace opened under the folder, with the subfolders (first level; "" for the
// folder itself) that open it.
QMap<QString, QSet<QString>> namespacesPorPasta(const QString& pasta)
{
    QMap<QString, QSet<QString>> r;
    const QDir raiz(pasta);
    QDirIterator it(pasta, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = raiz.relativeFilePath(caminho);
        const QString sub = relativo.contains(QLatin1Char('/')) ? relativo.section(QLatin1Char('/'), 0, 0) : QString();
        for (const QString& n : namespacesAbertos(caminho))
            r[n].insert(sub);
    }
    return r;
}

// The breaches of both rules in the tree under src (data, and base and platform below it).
QStringList verifica(const QString& src)
{
    QStringList violacoes;
    const QMap<QString, QSet<QString>> dados = namespacesPorPasta(src + QStringLiteral("/data"));
    for (auto it = dados.cbegin(); it != dados.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        QStringList pastas(it.value().cbegin(), it.value().cend());
        pastas.sort();
        for (QString& p : pastas)
            p = p.isEmpty() ? QStringLiteral("data") : QStringLiteral("data/") + p;
        violacoes << QStringLiteral("namespace %1 opened in %2").arg(it.key(), pastas.join(QStringLiteral(", ")));
    }
    QSet<QString> abaixo = nomesReservados();
    for (const QString& camada : {QStringLiteral("base"), QStringLiteral("platform")}) {
        const QMap<QString, QSet<QString>> m = namespacesPorPasta(src + QLatin1Char('/') + camada);
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            abaixo.insert(it.key());
    }
    for (auto it = dados.cbegin(); it != dados.cend(); ++it)
        if (abaixo.contains(it.key()))
            violacoes << QStringLiteral("namespace %1 of data is named like one of base or platform").arg(it.key());
    violacoes.sort();
    return violacoes;
}

QString pastaFontes()
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/src");
}

} // namespace

class TstCasas : public QObject {
    Q_OBJECT

private slots:
    void arvoreDoPrograma()
    {
        QVERIFY2(QDir(pastaFontes() + QStringLiteral("/data")).exists(), qPrintable(pastaFontes()));
        const QStringList v = verifica(pastaFontes());
        QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
    }

    // Small trees: each file a path under src and its text.
    void regras_data()
    {
        QTest::addColumn<QStringList>("ficheiros");
        QTest::addColumn<QStringList>("esperadas");
        const QString servico = QStringLiteral("namespace Listagens {\nint conta();\n}\n");
        QTest::newRow("uma pasta") << QStringList{QStringLiteral("data/listagens/A.h|") + servico,
                                                  QStringLiteral("data/listagens/B.cpp|") + servico}
                                   << QStringList();
        QTest::newRow("duas pastas") << QStringList{QStringLiteral("data/listagens/A.h|") + servico,
                                                    QStringLiteral("data/documentos/T.h|") + servico}
                                     << QStringList{QStringLiteral("namespace Listagens opened in data/documentos, data/listagens")};
        QTest::newRow("a raiz é uma pasta") << QStringList{QStringLiteral("data/ModBD.h|namespace ModX {\nint a();\n}\n"),
                                                           QStringLiteral("data/letras/L.h|namespace ModX {\nint b();\n}\n")}
                                            << QStringList{QStringLiteral("namespace ModX opened in data, data/letras")};
        QTest::newRow("declarações à frente") << QStringList{QStringLiteral("data/listagens/A.h|") + servico,
                                                             QStringLiteral("data/documentos/T.h|namespace Listagens {\nclass Filtro;\nstruct Linha;\n}\n"),
                                                             QStringLiteral("data/documentos/U.h|namespace Listagens { class Outro; }\n")}
                                              << QStringList();
        QTest::newRow("o nome da plataforma") << QStringList{QStringLiteral("platform/relatorios/R.h|namespace Relatorios {\nint r();\n}\n"),
                                                             QStringLiteral("data/listagens/R.h|namespace Relatorios {\nint s();\n}\n")}
                                              << QStringList{QStringLiteral("namespace Relatorios of data is named like one of base or platform")};
        QTest::newRow("o nome da base") << QStringList{QStringLiteral("base/Dinheiro.h|namespace Dinheiro {\nint d();\n}\n"),
                                                       QStringLiteral("data/regras/D.h|namespace Dinheiro {\nint e();\n}\n")}
                                        << QStringList{QStringLiteral("namespace Dinheiro of data is named like one of base or platform")};
        // An area's file that opens the data core's namespace, another area's or the working
        // context's; the same names declared ahead of use open nothing.
        const QString nucleo = QStringLiteral("data/ModBD.h|namespace ModBD {\nint corre();\n}\n");
        QTest::newRow("o núcleo numa área") << QStringList{nucleo, QStringLiteral("data/documentos/CMod.h|namespace ModBD {\nclass CMod {};\n}\n")}
                                            << QStringList{QStringLiteral("namespace ModBD opened in data, data/documentos")};
        QTest::newRow("o núcleo declarado à frente") << QStringList{nucleo, QStringLiteral("data/documentos/CMod.h|namespace ModBD {\nclass Preparada;\n}\nnamespace Movimentos {\nclass CMod {};\n}\n")}
                                                     << QStringList();
        QTest::newRow("outra área") << QStringList{QStringLiteral("data/contascorrentes/I.h|namespace ContasCorrentes {\nint itens();\n}\n"),
                                                   QStringLiteral("data/listagens/RelatoriosContas.h|namespace ContasCorrentes {\nint extracto();\n}\n")}
                                    << QStringList{QStringLiteral("namespace ContasCorrentes opened in data/contascorrentes, data/listagens")};
        QTest::newRow("o contexto de trabalho") << QStringList{QStringLiteral("data/empresa/DadosEmpresa.h|namespace ModMain {\nvoid LeDadosEmpresa();\n}\n")}
                                                << QStringList{QStringLiteral("namespace ModMain of data is named like one of base or platform")};
        QTest::newRow("o motor de relatórios") << QStringList{QStringLiteral("data/listagens/R.h|namespace Relatorios {\nint s();\n}\n")}
                                               << QStringList{QStringLiteral("namespace Relatorios of data is named like one of base or platform")};
        QTest::newRow("usar o da plataforma") << QStringList{QStringLiteral("platform/relatorios/R.h|namespace Relatorios {\nint r();\n}\n"),
                                                             QStringLiteral("data/listagens/R.cpp|namespace Listagens {\nusing namespace Relatorios;\nint s();\n}\n")}
                                              << QStringList();
    }
    void regras()
    {
        QFETCH(QStringList, ficheiros);
        QFETCH(QStringList, esperadas);
        QTemporaryDir d;
        QVERIFY(d.isValid());
        for (const QString& f : ficheiros) {
            const QString caminho = d.filePath(f.section(QLatin1Char('|'), 0, 0));
            QVERIFY(QDir().mkpath(QFileInfo(caminho).absolutePath()));
            QVERIFY(testsupport::escreveFicheiro(caminho, f.section(QLatin1Char('|'), 1).toUtf8()));
        }
        QDir().mkpath(d.filePath(QStringLiteral("data")));
        QCOMPARE(verifica(d.path()), esperadas);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCasas)

} // namespace tst_casas
#include "tst_casas.moc"
