// The layering rules of the source tree, checked by reading the files:
//  - a folder includes only folders below it (base, platform, data, windows, shell; the
//    companion program sits on data beside the windows and never uses windows or shell);
//  - base uses only Qt Core and Qt Gui, and data shows no window (no Qt Widgets);
//  - SQL lives in data only: no statement text and no QSqlQuery in windows, shell or the
//    companion program;
//  - data never asks the user: no prompt-service call, message box or dialog;
//  - the areas of data (its folders) include each other one way only: no cycle of includes
//    between them, however long (the files at the root of data are shared by every area and
//    are no area).
// The rules are checked on the real tree, and on small trees made here that break each one.
#include "support/Ficheiros.h"
#include "support/FontesPrograma.h"
#include "support/Suites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace tst_camadas {

namespace {

struct Violacao {
    QString ficheiro;   // relative to the source root
    int linha = 0;
    QString regra;
    QString texto;

    QString descricao() const
    {
        return QStringLiteral("%1:%2: %3: %4").arg(ficheiro).arg(linha).arg(regra, texto.trimmed());
    }
};

// What each layer may include from the others.
const QHash<QString, QStringList>& inclusoesPermitidas()
{
    static const QHash<QString, QStringList> regras = {
        {QStringLiteral("base"), {QStringLiteral("base")}},
        {QStringLiteral("platform"), {QStringLiteral("base"), QStringLiteral("platform")}},
        {QStringLiteral("data"), {QStringLiteral("base"), QStringLiteral("platform"), QStringLiteral("data")}},
        {QStringLiteral("windows"),
         {QStringLiteral("base"), QStringLiteral("platform"), QStringLiteral("data"), QStringLiteral("windows")}},
        {QStringLiteral("shell"),
         {QStringLiteral("base"), QStringLiteral("platform"), QStringLiteral("data"), QStringLiteral("windows"),
          QStringLiteral("shell")}},
        {QStringLiteral("companion"),
         {QStringLiteral("base"), QStringLiteral("platform"), QStringLiteral("data"), QStringLiteral("companion")}},
    };
    return regras;
}

// The Qt modules a layer may not use.
QStringList modulosProibidos(const QString& camada)
{
    if (camada == QLatin1String("base"))
        return {QStringLiteral("QtWidgets"), QStringLiteral("QtSql"), QStringLiteral("QtPrintSupport"),
                QStringLiteral("QtCharts"), QStringLiteral("QtNetwork"), QStringLiteral("QtXml"),
                QStringLiteral("QtOpenGLWidgets")};
    if (camada == QLatin1String("data"))
        return {QStringLiteral("QtWidgets"), QStringLiteral("QtOpenGLWidgets")};
    return {};
}

// The Qt module of each public Qt header name ("QSqlQuery" -> "QtSql").
QHash<QString, QString> modulosQt(const QString& pastaCabecalhos)
{
    QHash<QString, QString> modulos;
    const QStringList pastas = QDir(pastaCabecalhos).entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& modulo : pastas) {
        const QStringList nomes = QDir(pastaCabecalhos + QLatin1Char('/') + modulo).entryList(QDir::Files);
        for (const QString& nome : nomes)
            if (nome.startsWith(QLatin1Char('Q')) && !nome.contains(QLatin1Char('.')))
                modulos.insert(nome, modulo);
        modulos.insert(modulo, modulo);   // <QtSql> itself
    }
    return modulos;
}

// An include of one area of data by another.
struct InclusaoArea {
    QString origem;
    QString destino;
    Violacao onde;
};

// The area of data of a path from the source root ("data/recibos/Recibos.h" -> "recibos");
// empty for a file at the root of data or outside it.
QString areaDados(const QString& caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('/'));
    return partes.size() >= 3 && partes.first() == QLatin1String("data") ? partes.at(1) : QString();
}

// The includes that close a cycle between areas: each include of an area by another from which
// the including area can be reached again.
QList<Violacao> ciclosEntreAreas(const QList<InclusaoArea>& inclusoes)
{
    QHash<QString, QSet<QString>> alcanca;
    for (const InclusaoArea& i : inclusoes)
        alcanca[i.origem].insert(i.destino);
    // The areas each area reaches, through any number of includes.
    bool mudou = true;
    while (mudou) {
        mudou = false;
        for (auto it = alcanca.begin(); it != alcanca.end(); ++it) {
            QSet<QString> novas = it.value();
            for (const QString& d : it.value())
                novas.unite(alcanca.value(d));
            if (novas.size() != it.value().size()) {
                it.value() = novas;
                mudou = true;
            }
        }
    }
    QList<Violacao> r;
    for (const InclusaoArea& i : inclusoes)
        if (alcanca.value(i.destino).contains(i.origem))
            r << i.onde;
    return r;
}

QList<Violacao> verifica(const QString& raiz, const QHash<QString, QString>& modulos)
{
    static const QRegularExpression inclusao(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    static const QRegularExpression sql(
        QStringLiteral("^\\s*(SELECT|INSERT\\s+INTO|UPDATE\\s+\\w+\\s+SET|DELETE\\s+FROM|CREATE\\s+(TABLE|INDEX|VIEW|DATABASE)|ALTER\\s+TABLE|DROP\\s+(TABLE|VIEW|INDEX|DATABASE))\\b"));
    static const QRegularExpression sqlCodigo(QStringLiteral("\\bQSqlQuery\\b|\\bQSqlQueryModel\\b|\\bQSqlTableModel\\b"));
    static const QRegularExpression interface(QStringLiteral(
        "\\bPrompt::(mensagem|mostraFalha|informa|erro|aviso|confirma|pergunta|pedeTexto)\\s*\\(|\\bModMain::Pergunta\\s*\\(|\\bQMessageBox\\b|\\bQInputDialog\\b|\\bQFileDialog\\b|\\bQDialog\\b"));

    QList<Violacao> r;
    QList<InclusaoArea> entreAreas;
    const QDir dirRaiz(raiz);
    QDirIterator it(raiz, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = dirRaiz.relativeFilePath(caminho);
        const QString camada = relativo.section(QLatin1Char('/'), 0, 0);
        if (!inclusoesPermitidas().contains(camada))
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            r.append({relativo, 0, QStringLiteral("leitura"), f.errorString()});
            continue;
        }
        const QStringList linhas = testsupport::semComentarios(QString::fromUtf8(f.readAll()));
        const QStringList permitidas = inclusoesPermitidas().value(camada);
        const QStringList proibidos = modulosProibidos(camada);
        const bool semSql = camada == QLatin1String("windows") || camada == QLatin1String("shell") ||
                            camada == QLatin1String("companion");
        for (int n = 0; n < linhas.size(); ++n) {
            const QString& linha = linhas.at(n);
            const auto m = inclusao.match(linha);
            if (m.hasMatch()) {
                const QString alvo = m.captured(2);
                if (m.captured(1) == QLatin1String("\"")) {
                    // A path from the source root ("data/ModBD.h"), or one beside the file.
                    const QString pasta = alvo.section(QLatin1Char('/'), 0, 0);
                    if (alvo.contains(QLatin1Char('/')) && inclusoesPermitidas().contains(pasta) &&
                        !permitidas.contains(pasta))
                        r.append({relativo, n + 1, QStringLiteral("inclusão de uma camada acima"), linha});
                    const QString origem = areaDados(relativo);
                    const QString destino = areaDados(alvo);
                    if (!origem.isEmpty() && !destino.isEmpty() && origem != destino)
                        entreAreas.append({origem, destino,
                                           {relativo, n + 1, QStringLiteral("ciclo de inclusões entre áreas dos dados"), linha}});
                } else {
                    const QString nome = alvo.section(QLatin1Char('/'), -1);
                    const QString modulo = alvo.contains(QLatin1Char('/')) ? alvo.section(QLatin1Char('/'), 0, 0)
                                                                           : modulos.value(nome);
                    if (!modulo.isEmpty() && proibidos.contains(modulo))
                        r.append({relativo, n + 1, QStringLiteral("módulo Qt %1").arg(modulo), linha});
                }
                continue;
            }
            if (semSql) {
                bool temSql = sqlCodigo.match(linha).hasMatch();
                for (const QString& l : testsupport::literais(linha))
                    temSql = temSql || sql.match(l).hasMatch();
                if (temSql)
                    r.append({relativo, n + 1, QStringLiteral("SQL fora da camada de dados"), linha});
            }
            if (camada == QLatin1String("data") && interface.match(linha).hasMatch())
                r.append({relativo, n + 1, QStringLiteral("interface com o utilizador na camada de dados"), linha});
        }
    }
    r << ciclosEntreAreas(entreAreas);
    return r;
}

QString pastaFontes()
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/src");
}

} // namespace

class TstCamadas : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_modulos;

private slots:
    void initTestCase()
    {
        m_modulos = modulosQt(QLibraryInfo::path(QLibraryInfo::HeadersPath));
        QCOMPARE(m_modulos.value(QStringLiteral("QSqlQuery")), QStringLiteral("QtSql"));
        QCOMPARE(m_modulos.value(QStringLiteral("QMessageBox")), QStringLiteral("QtWidgets"));
        QVERIFY(QFileInfo(pastaFontes() + QStringLiteral("/base")).isDir());
    }

    // The program's own tree keeps every rule.
    void arvoreDoPrograma()
    {
        const QList<Violacao> v = verifica(pastaFontes(), m_modulos);
        QStringList textos;
        for (const Violacao& x : v)
            textos << x.descricao();
        if (!textos.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + textos.join(QLatin1Char('\n'))));
    }

    // Each rule, broken once in a small tree, is reported with its file and line; the same
    // lines where the rules allow them are not.
    void regras_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<QString>("regra");   // empty: allowed

        QTest::newRow("dados inclui janela") << "data/Servico.cpp" << "#include \"windows/empresa/FrmX.h\"\n"
                                             << "inclusão de uma camada acima";
        QTest::newRow("base inclui dados") << "base/Rotina.h" << "#include \"data/ModBD.h\"\n"
                                           << "inclusão de uma camada acima";
        QTest::newRow("plataforma inclui shell") << "platform/Barra.cpp" << "#include \"shell/FrmMain.h\"\n"
                                                 << "inclusão de uma camada acima";
        QTest::newRow("janela inclui shell") << "windows/docs/FrmDoc.cpp" << "#include \"shell/FrmMain.h\"\n"
                                             << "inclusão de uma camada acima";
        QTest::newRow("companheiro inclui janela") << "companion/Tivorn.cpp" << "#include \"windows/x/FrmX.h\"\n"
                                                   << "inclusão de uma camada acima";
        QTest::newRow("shell inclui janela") << "shell/Catalogo.cpp" << "#include \"windows/x/FrmX.h\"\n"
                                             << "";
        QTest::newRow("inclusão comentada") << "data/Servico.cpp" << "// #include \"shell/FrmMain.h\"\n" << "";
        QTest::newRow("base com widgets") << "base/Rotina.cpp" << "#include <QMessageBox>\n" << "módulo Qt QtWidgets";
        QTest::newRow("base com sql") << "base/Rotina.cpp" << "#include <QtSql/QSqlQuery>\n" << "módulo Qt QtSql";
        QTest::newRow("base com gui") << "base/Rotina.cpp" << "#include <QImage>\n" << "";
        QTest::newRow("dados com widgets") << "data/Servico.cpp" << "#include <QWidget>\n" << "módulo Qt QtWidgets";
        QTest::newRow("select numa janela")
            << "windows/docs/FrmDoc.cpp" << "auto s = QStringLiteral(\"SELECT * FROM vrelter\");\n"
            << "SQL fora da camada de dados";
        QTest::newRow("delete na shell") << "shell/FrmNav.cpp" << "const char* s = \"DELETE FROM vrelmov\";\n"
                                         << "SQL fora da camada de dados";
        QTest::newRow("consulta no companheiro") << "companion/Tivorn.cpp" << "QSqlQuery q(db);\n"
                                                 << "SQL fora da camada de dados";
        QTest::newRow("texto normal numa janela")
            << "windows/docs/FrmDoc.cpp" << "auto s = QStringLiteral(\"Seleccione o documento\");\n" << "";
        QTest::newRow("select nos dados") << "data/Servico.cpp" << "auto s = QStringLiteral(\"SELECT 1\");\n" << "";
        QTest::newRow("select comentado") << "shell/FrmMain.cpp" << "/* SELECT a FROM b\n DELETE FROM c */\n" << "";
        QTest::newRow("mensagem nos dados") << "data/Servico.cpp" << "Prompt::erro(QStringLiteral(\"x\"));\n"
                                            << "interface com o utilizador na camada de dados";
        QTest::newRow("diálogo nos dados") << "data/Servico.cpp" << "class FrmX : public QDialog {};\n"
                                           << "interface com o utilizador na camada de dados";
        QTest::newRow("mensagem numa janela") << "windows/docs/FrmDoc.cpp" << "Prompt::erro(QStringLiteral(\"x\"));\n"
                                              << "";
    }
    void regras()
    {
        QFETCH(QString, ficheiro);
        QFETCH(QString, conteudo);
        QFETCH(QString, regra);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(testsupport::escreveFicheiro(dir.filePath(ficheiro), conteudo.toUtf8()));
        const QList<Violacao> v = verifica(dir.path(), m_modulos);
        if (regra.isEmpty()) {
            QVERIFY2(v.isEmpty(), qPrintable(v.isEmpty() ? QString() : v.first().descricao()));
            return;
        }
        QCOMPARE(v.size(), 1);
        QCOMPARE(v.first().ficheiro, ficheiro);
        QCOMPARE(v.first().linha, 1);
        QCOMPARE(v.first().regra, regra);
    }

    // Areas of data that include each other, directly or round a longer cycle, are reported at
    // every include of the cycle; includes one way, or of the root's shared files, are not.
    void ciclos_data()
    {
        QTest::addColumn<QStringList>("ficheiros");   // "path:include", one include each
        QTest::addColumn<QStringList>("violacoes");   // the files reported, in any order

        QTest::newRow("duas áreas") << QStringList{QStringLiteral("data/artigos/A.h:data/documentos/D.h"),
                                                   QStringLiteral("data/documentos/D.cpp:data/artigos/A.h")}
                                    << QStringList{QStringLiteral("data/artigos/A.h"),
                                                   QStringLiteral("data/documentos/D.cpp")};
        QTest::newRow("três áreas em roda")
            << QStringList{QStringLiteral("data/artigos/A.cpp:data/terceiros/T.h"),
                           QStringLiteral("data/terceiros/T.cpp:data/documentos/D.h"),
                           QStringLiteral("data/documentos/D.cpp:data/artigos/A.h"),
                           QStringLiteral("data/recibos/R.cpp:data/artigos/A.h")}
            << QStringList{QStringLiteral("data/artigos/A.cpp"), QStringLiteral("data/terceiros/T.cpp"),
                           QStringLiteral("data/documentos/D.cpp")};
        QTest::newRow("num só sentido") << QStringList{QStringLiteral("data/recibos/R.cpp:data/documentos/D.h"),
                                                       QStringLiteral("data/recibos/R.h:data/terceiros/T.h"),
                                                       QStringLiteral("data/documentos/D.cpp:data/terceiros/T.h")}
                                        << QStringList{};
        QTest::newRow("pela raiz dos dados") << QStringList{QStringLiteral("data/documentos/D.cpp:data/ModBD.h"),
                                                            QStringLiteral("data/Instalacao.cpp:data/documentos/D.h")}
                                             << QStringList{};
        QTest::newRow("dentro da mesma área") << QStringList{QStringLiteral("data/artigos/A.cpp:data/artigos/B.h"),
                                                             QStringLiteral("data/artigos/B.cpp:data/artigos/A.h")}
                                              << QStringList{};
    }
    void ciclos()
    {
        QFETCH(QStringList, ficheiros);
        QFETCH(QStringList, violacoes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& f : ficheiros) {
            const QString caminho = f.section(QLatin1Char(':'), 0, 0);
            const QString alvo = f.section(QLatin1Char(':'), 1);
            QVERIFY(testsupport::escreveFicheiro(dir.filePath(caminho),
                                                 QStringLiteral("#pragma once\n#include \"%1\"\n").arg(alvo).toUtf8()));
        }
        QStringList vistas;
        for (const Violacao& v : verifica(dir.path(), m_modulos)) {
            QCOMPARE(v.regra, QStringLiteral("ciclo de inclusões entre áreas dos dados"));
            QCOMPARE(v.linha, 2);
            vistas << v.ficheiro;
        }
        vistas.sort();
        violacoes.sort();
        QCOMPARE(vistas, violacoes);
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstCamadas)

} // namespace tst_camadas
#include "tst_camadas.moc"
