// The rules that several areas share have one home each, and no area writes its own copy:
//  - money is rounded, summed and converted between currencies by the money module of base
//    (base/Dinheiro): no rounding function applied to an amount scaled to cents (round, floor,
//    ceil, trunc, llround, qRound and the like, or a cast after adding a half) and no arithmetic
//    on an exchange rate elsewhere;
//  - the document's cancel mark, the document header row and the settled sum of the open items
//    are written by the shared rules of data (data/regras): no other file compares MARCA_S, in
//    a statement or in C++ on what was read from it, inserts a row into a header table, by
//    statement or through an insertion helper, or joins the sum of the settling movements;
//  - a current-account movement is inserted by the statement the shared rules make
//    (Regras::sqlInsereOrdenado), which gives it its creation order: no other file writes an
//    INSERT into vrelmov;
//  - a document line is written through the one list of the line's columns
//    (data/documentos/LinhaGravada): no other file inserts a row into vrellinstk, by statement or
//    through an insertion helper.
// The rules are looked for in whole C++ statements, not lines: a call spread over two lines, and
// a statement written as several literals (adjacent, or joined by +), are read as one text.
// Checked on the real tree, and on small trees made here that plant one copy of each in many
// spellings.
#include "support/FontesPrograma.h"
#include "support/Suites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace tst_regraspartilhadas {

namespace {

const QString kArredonda = QStringLiteral("arredondamento de dinheiro fora do módulo do dinheiro");
const QString kCambio = QStringLiteral("conta com o câmbio fora do módulo do dinheiro");
const QString kAnulado = QStringLiteral("«não anulado» escrito fora das regras partilhadas");
const QString kCabecalho = QStringLiteral("cabeçalho de documento escrito fora das regras partilhadas");
const QString kLiquidado = QStringLiteral("soma do liquidado fora das regras partilhadas");
const QString kMovimento = QStringLiteral("movimento de conta corrente inserido fora das regras partilhadas");
const QString kLinha = QStringLiteral("linha de documento inserida fora das suas colunas partilhadas");

// The tables whose rows are document headers (data/Esquema.cpp): their one writer is
// Regras::insereCabecalho.
const QStringList& tabelasCabecalho()
{
    static const QStringList t{QStringLiteral("vrelcabstk")};
    return t;
}

// The table of the document lines, whose one writer is Movimentos::insereLinhasGravadas.
const QStringList& tabelasLinhas()
{
    static const QStringList t{QStringLiteral("vrellinstk")};
    return t;
}

// The home of the line's columns, where its one insert is made.
bool casaDasLinhas(const QString& relativo)
{
    return relativo == QLatin1String("data/documentos/LinhaGravada.cpp");
}

// Files allowed, for a while, to break one rule (a file and the rule), while a change that takes
// the copy out is under way. Empty now; an entry whose file no longer breaks its rule fails the
// test, so that the list never hides a new copy.
const QList<QPair<QString, QString>>& excepcoesConhecidas()
{
    static const QList<QPair<QString, QString>> l{};
    return l;
}

// The homes of the shared rules, as paths from the source root.
bool casaDasRegras(const QString& relativo)
{
    return relativo.startsWith(QLatin1String("data/regras/")) || relativo.startsWith(QLatin1String("base/Dinheiro"));
}

QRegularExpression expressao(const QString& padrao)
{
    return QRegularExpression(padrao, QRegularExpression::CaseInsensitiveOption);
}

QRegularExpression expressao(const char* padrao)
{
    return expressao(QString::fromLatin1(padrao));
}

// One C++ statement (up to a ";", "{" or "}") of a file: its code with the contents of its
// string literals blanked (same offsets as the source), and the texts of its literals joined as
// the compiler and the statement join them (adjacent literals with nothing between, literals
// joined by code with a blank), each part with the line it starts on.
struct Instrucao {
    QString codigo;
    int linhaInicial = 1;
    QString textos;
    QList<QPair<int, int>> partes;   // offset in textos, line
    QStringList adjacentes;          // the texts the compiler joins (adjacent literals), each whole

    int linhaDoCodigo(qsizetype pos) const
    {
        return linhaInicial + int(QStringView(codigo).left(pos).count(QLatin1Char('\n')));
    }
    int linhaDoTexto(qsizetype pos) const
    {
        int linha = linhaInicial;
        for (const auto& [inicio, l] : partes)
            if (inicio <= pos)
                linha = l;
        return linha;
    }
};

// The statements of a file whose comments are blanked out.
QList<Instrucao> instrucoes(const QString& texto)
{
    QList<Instrucao> r;
    Instrucao actual;
    int linha = 1;
    bool literalAnterior = false;   // only blanks since the last literal ended
    auto fecha = [&] {
        if (!actual.codigo.trimmed().isEmpty())
            r << actual;
        actual = Instrucao{};
        actual.linhaInicial = linha;
        literalAnterior = false;
    };
    actual.linhaInicial = 1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('"')) {
            // A literal (raw literals are not used by the program).
            QString conteudo;
            actual.codigo += c;
            const int linhaLiteral = linha;
            qsizetype j = i + 1;
            for (; j < texto.size() && texto.at(j) != QLatin1Char('"') && texto.at(j) != QLatin1Char('\n'); ++j) {
                if (texto.at(j) == QLatin1Char('\\') && j + 1 < texto.size()) {
                    conteudo += texto.at(j);
                    actual.codigo += QLatin1Char(' ');
                    ++j;
                }
                conteudo += texto.at(j);
                actual.codigo += QLatin1Char(' ');
            }
            if (j < texto.size() && texto.at(j) == QLatin1Char('"'))
                actual.codigo += QLatin1Char('"');
            else
                --j;   // the line's end is read as code
            i = j;
            if (!literalAnterior && !actual.textos.isEmpty())
                actual.textos += QLatin1Char(' ');
            if (literalAnterior && !actual.adjacentes.isEmpty())
                actual.adjacentes.last() += conteudo;
            else
                actual.adjacentes << conteudo;
            actual.partes << qMakePair(int(actual.textos.size()), linhaLiteral);
            actual.textos += conteudo;
            literalAnterior = true;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A character literal, kept whole in the code.
            qsizetype j = i + 1;
            actual.codigo += c;
            for (; j < texto.size() && texto.at(j) != QLatin1Char('\'') && texto.at(j) != QLatin1Char('\n'); ++j) {
                actual.codigo += texto.at(j);
                if (texto.at(j) == QLatin1Char('\\') && j + 1 < texto.size())
                    actual.codigo += texto.at(++j);
            }
            if (j < texto.size() && texto.at(j) == QLatin1Char('\''))
                actual.codigo += QLatin1Char('\'');
            else
                --j;
            i = j;
            literalAnterior = false;
            continue;
        }
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            actual.codigo += c;
            fecha();
            continue;
        }
        actual.codigo += c;
        if (c == QLatin1Char('\n'))
            ++linha;
        if (!c.isSpace())
            literalAnterior = false;
    }
    fecha();
    return r;
}

struct Copia {
    int linha;
    QString regra;
};

// The names a file gives to a header table's name or to a cancel mark read from a row.
struct Nomes {
    QSet<QString> tabelasCabecalho;
    QSet<QString> tabelasLinhas;
    QSet<QString> marcas;
};

// A literal that is the name of one of the tables.
bool literalDeTabela(const Instrucao& s, const QStringList& tabelas)
{
    for (qsizetype k = 0; k < s.partes.size(); ++k) {
        const qsizetype inicio = s.partes.at(k).first;
        const qsizetype fim = k + 1 < s.partes.size() ? s.partes.at(k + 1).first : s.textos.size();
        if (tabelas.contains(s.textos.mid(inicio, fim - inicio).trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool literalDeTabelaCabecalho(const Instrucao& s)
{
    return literalDeTabela(s, tabelasCabecalho());
}

// A literal that names the cancel mark's column, as a statement or a row reader names it.
bool literalDeMarca(const Instrucao& s)
{
    static const QRegularExpression marca = expressao("(^|[^\\w])(\\w+\\.)?(MARCA_S|MarcaAnul\\w*)($|[^\\w])");
    return marca.match(s.textos).hasMatch();
}

Nomes nomesDoFicheiro(const QList<Instrucao>& ss)
{
    static const QRegularExpression atribuicao(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*(=(?!=)|\\{|\\()"));
    Nomes n;
    for (const Instrucao& s : ss) {
        const bool tabela = literalDeTabelaCabecalho(s);
        const bool linhas = literalDeTabela(s, tabelasLinhas());
        const bool marca = literalDeMarca(s) && !s.textos.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)
                           && !s.textos.contains(QLatin1String("UPDATE"), Qt::CaseInsensitive);
        if (!tabela && !linhas && !marca)
            continue;
        // The name declared or assigned first in the statement ("const QString kTabela = ...",
        // "const qint64 estado = ...(\"MarcaAnul\")").
        const QRegularExpressionMatch m = atribuicao.match(s.codigo);
        if (!m.hasMatch())
            continue;
        const QString nome = m.captured(1);
        static const QSet<QString> palavras{QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                            QStringLiteral("QString"), QStringLiteral("if"), QStringLiteral("return")};
        if (palavras.contains(nome))
            continue;
        if (tabela)
            n.tabelasCabecalho.insert(nome);
        if (linhas)
            n.tabelasLinhas.insert(nome);
        if (marca)
            n.marcas.insert(nome);
    }
    return n;
}

// Whether the SQL keyword nearest before pos makes MARCA_S a column being set, not compared.
bool atribuicaoSql(const QString& textos, qsizetype pos)
{
    static const QRegularExpression palavra =
        expressao("\\b(SET|WHERE|ON|HAVING|WHEN|THEN|ELSE|AND|OR|NOT|CASE|SELECT|IN)\\b|\\(");
    QString ultima;
    for (auto it = palavra.globalMatch(textos.left(pos)); it.hasNext();)
        ultima = it.next().captured(0).toUpper();
    return ultima == QLatin1String("SET");
}

// The copies found in one statement.
QList<Copia> copiasNaInstrucao(const Instrucao& s, const Nomes& nomes, bool plataforma, bool casaLinhas)
{
    // A rounding function (or a cast after adding a half) on an amount scaled by a power of ten.
    static const QRegularExpression arredonda = expressao(
        "\\b(std::)?(round|roundf|roundl|lround|llround|lrint|llrint|rint|nearbyint|floor|floorf|ceil|ceilf|trunc|truncf|modf)\\s*\\("
        "|\\bq(Round|Round64|Floor|Ceil)\\s*\\("
        "|\\b(static_cast\\s*<\\s*(long\\s+long|long|int|qint64|qlonglong|int64_t)\\s*>|\\(\\s*(long\\s+long|int|qint64)\\s*\\))"
        "\\s*\\([^;]*\\+\\s*0?\\.5\\b");
    static const QRegularExpression escala = expressao(
        "[*/]\\s*\\(?\\s*(100(\\.0*)?|1e\\+?2|1e-2|0?\\.01|10{3,}(\\.0*)?|1e\\+?[3-9]|f|fator|factor|escala|potencia\\w*|multiplicador)\\b"
        "|\\bpow\\w*\\s*\\(\\s*10\\b");
    // Arithmetic on an exchange rate, in code or in a statement, and the zero-rate policy inline.
    static const QRegularExpression cambioCodigo =
        expressao("[\\w)\\]]\\s*[*/]\\s*\\(?\\s*[\\w.>-]*\\bcambio\\w*|\\bcambio\\w*\\s*\\)?\\s*[*/](?![*/])");
    static const QRegularExpression cambioSql =
        expressao("\\bCAMBIO\\w*\\s*\\)?\\s*[*/]|[*/]\\s*\\(?\\s*(\\w+\\.)?CAMBIO\\w*|\\bCAMBIO\\w*\\s*(=|<=)\\s*0\\s+THEN\\s+1\\b");
    // The cancel mark compared in a statement: any comparison, IN, BETWEEN, IS NULL, or the
    // column wrapped in a Null replacement; a SET of the mark is a write, not a test.
    static const QRegularExpression marcaSql = expressao(
        "(\\w+\\.)?\\bMARCA_S\\b\\s*\\)?\\s*(<>|!=|<=|>=|=|<|>|\\bNOT\\s+IN\\b|\\bIN\\b|\\bBETWEEN\\b|\\bIS\\b)"
        "|(<>|!=|<=|>=|=|<|>)\\s*\\(?\\s*(\\w+\\.)?\\bMARCA_S\\b"
        "|\\b(COALESCE|IFNULL|ISNULL|NVL|NULLIF|IIF|ABS|CAST)\\s*\\(\\s*(\\w+\\.)?MARCA_S\\b");
    // The mark compared in C++: a name for it, or a value read from its column, against a number.
    static const QRegularExpression comparaNumero = expressao("(==|!=)\\s*[+-]?\\d|\\d\\s*(==|!=)");
    static const QRegularExpression marcaCodigo =
        expressao("\\b\\w*marca\\w*\\b[\\s)\\]]*(==|!=)\\s*[+-]?\\d|[+-]?\\d\\s*(==|!=)\\s*\\w*marca");
    // A comparison of texts or sizes is no mark's.
    static const QRegularExpression comparaTextos = expressao("\\b(compare|indexOf|size|count|length|localeAwareCompare)\\s*\\(");
    static const QRegularExpression anuladoComparado = expressao(
        "\\b\\w*anulad\\w*\\s*=(?!=)[^;]*(==|!=)\\s*[+-]?\\d"
        "|\\bif\\s*\\([^;{]*\\)\\s*(==|!=)\\s*[012]\\s*\\)[^;{]*\\banulad\\w*|\\bif\\s*\\([^;{]*\\)\\s*(==|!=)\\s*[012]\\s*\\)[^;{]*\\w+Anulad\\w*");
    // A header row written by a statement, or through an insertion helper given the table.
    static const QRegularExpression insercaoSql = expressao("\\b(INSERT|REPLACE|MERGE)\\s+(INTO\\s+)?(\\w+\\.)?(\\w+)\\b");
    static const QRegularExpression insercaoCodigo = expressao("\\b\\w*(insere|insercao|insert|upsert|replace)\\w*\\s*[(<]");
    // The settled sum joined to the items: the sum of the movements grouped by the item they settle.
    static const QRegularExpression soma = expressao("\\bSUM\\s*\\([^)]*\\bMV_VAL\\b");
    static const QRegularExpression liquidado = expressao("\\bMV_NCDL_AB\\b");
    static const QRegularExpression juncao = expressao("\\bJOIN\\s*\\(\\s*SELECT\\b[^;]*\\bMV_NCDL_AB\\b");

    QList<Copia> r;
    const QString& codigo = s.codigo;
    const QString& textos = s.textos;

    // The platform draws and formats what it is given (points, pixels) and holds no money.
    if (!plataforma) {
        const QRegularExpressionMatch a = arredonda.match(codigo);
        if (a.hasMatch() && escala.match(codigo).hasMatch())
            r << Copia{s.linhaDoCodigo(a.capturedStart()), kArredonda};
    }

    if (const QRegularExpressionMatch m = cambioCodigo.match(codigo); m.hasMatch())
        r << Copia{s.linhaDoCodigo(m.capturedStart()), kCambio};
    else if (const QRegularExpressionMatch t = cambioSql.match(textos); t.hasMatch())
        r << Copia{s.linhaDoTexto(t.capturedStart()), kCambio};

    std::optional<int> anulado;
    for (auto it = marcaSql.globalMatch(textos); it.hasNext() && !anulado;) {
        const QRegularExpressionMatch m = it.next();
        if (!atribuicaoSql(textos, m.capturedStart()))
            anulado = s.linhaDoTexto(m.capturedStart());
    }
    if (!anulado) {
        if (const QRegularExpressionMatch m = marcaCodigo.match(codigo); m.hasMatch())
            anulado = s.linhaDoCodigo(m.capturedStart());
        else if (const QRegularExpressionMatch a = anuladoComparado.match(codigo); a.hasMatch())
            anulado = s.linhaDoCodigo(a.capturedStart());
        else if (const QRegularExpressionMatch c = comparaNumero.match(codigo);
                 c.hasMatch() && literalDeMarca(s) && !comparaTextos.match(codigo).hasMatch()
                 && !textos.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)
                 && !textos.contains(QLatin1String("UPDATE"), Qt::CaseInsensitive))
            anulado = s.linhaDoCodigo(c.capturedStart());
        else
            for (const QString& nome : nomes.marcas) {
                const QRegularExpression usado(QStringLiteral("\\b%1\\b[\\s)\\]]*(==|!=)\\s*[+-]?\\d")
                                                   .arg(QRegularExpression::escape(nome)));
                if (const QRegularExpressionMatch u = usado.match(codigo); u.hasMatch()) {
                    anulado = s.linhaDoCodigo(u.capturedStart());
                    break;
                }
            }
    }
    if (anulado)
        r << Copia{*anulado, kAnulado};

    std::optional<int> cabecalho, movimento, linha;
    for (auto it = insercaoSql.globalMatch(textos); it.hasNext() && !cabecalho;) {
        const QRegularExpressionMatch m = it.next();
        if (tabelasCabecalho().contains(m.captured(4), Qt::CaseInsensitive))
            cabecalho = s.linhaDoTexto(m.capturedStart());
        else if (!movimento && m.captured(4).compare(QLatin1String("vrelmov"), Qt::CaseInsensitive) == 0)
            movimento = s.linhaDoTexto(m.capturedStart());
        else if (!linha && tabelasLinhas().contains(m.captured(4), Qt::CaseInsensitive))
            linha = s.linhaDoTexto(m.capturedStart());
    }
    if (movimento)
        r << Copia{*movimento, kMovimento};
    if (!linha) {
        if (const QRegularExpressionMatch m = insercaoCodigo.match(codigo); m.hasMatch()) {
            bool tabela = literalDeTabela(s, tabelasLinhas());
            for (const QString& nome : nomes.tabelasLinhas)
                tabela = tabela
                         || QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(nome)))
                                .match(codigo, m.capturedEnd())
                                .hasMatch();
            if (tabela)
                linha = s.linhaDoCodigo(m.capturedStart());
        }
    }
    if (linha && !casaLinhas)
        r << Copia{*linha, kLinha};
    if (!cabecalho) {
        if (const QRegularExpressionMatch m = insercaoCodigo.match(codigo); m.hasMatch()) {
            bool tabela = literalDeTabelaCabecalho(s);
            for (const QString& nome : nomes.tabelasCabecalho)
                tabela = tabela
                         || QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(nome)))
                                .match(codigo, m.capturedEnd())
                                .hasMatch();
            if (tabela)
                cabecalho = s.linhaDoCodigo(m.capturedStart());
        }
    }
    if (cabecalho)
        r << Copia{*cabecalho, kCabecalho};

    // The sum and the settled item's column in one text the compiler joins (not in two branches
    // of a statement), or a join of a subquery over them.
    bool somaLiquidada = false;
    for (const QString& t : s.adjacentes)
        somaLiquidada = somaLiquidada || (soma.match(t).hasMatch() && liquidado.match(t).hasMatch());
    if (const QRegularExpressionMatch m = soma.match(textos); m.hasMatch() && somaLiquidada)
        r << Copia{s.linhaDoTexto(m.capturedStart()), kLiquidado};
    else if (const QRegularExpressionMatch j = juncao.match(textos); j.hasMatch())
        r << Copia{s.linhaDoTexto(j.capturedStart()), kLiquidado};
    return r;
}

// The copies of one file's text, as "line: rule".
QList<Copia> copiasNoTexto(const QString& texto, bool plataforma, bool casaLinhas)
{
    // Preprocessor lines (an include's path) are no statements.
    QStringList linhas = testsupport::semComentarios(texto);
    for (QString& l : linhas)
        if (l.trimmed().startsWith(QLatin1Char('#')))
            l.clear();
    const QList<Instrucao> ss = instrucoes(linhas.join(QLatin1Char('\n')));
    const Nomes nomes = nomesDoFicheiro(ss);
    QList<Copia> r;
    for (const Instrucao& s : ss)
        r << copiasNaInstrucao(s, nomes, plataforma, casaLinhas);
    return r;
}

// Every copy under raiz, as "file:line: rule: the line's text"; the known exceptions left out
// (and named, when a file no longer breaks its rule).
QStringList verifica(const QString& raiz, const QList<QPair<QString, QString>>& excepcoes = {})
{
    QStringList r;
    QSet<int> usadas;
    const QDir dirRaiz(raiz);
    QDirIterator it(raiz, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList caminhos;
    while (it.hasNext())
        caminhos << it.next();
    caminhos.sort();
    for (const QString& caminho : caminhos) {
        const QString relativo = dirRaiz.relativeFilePath(caminho);
        if (casaDasRegras(relativo))
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            r << QStringLiteral("%1: %2").arg(relativo, f.errorString());
            continue;
        }
        const QString texto = QString::fromUtf8(f.readAll());
        const QStringList linhas = texto.split(QLatin1Char('\n'));
        const bool plataforma = relativo.startsWith(QLatin1String("platform/"));
        for (const Copia& c : copiasNoTexto(texto, plataforma, casaDasLinhas(relativo))) {
            const qsizetype e = excepcoes.indexOf(qMakePair(relativo, c.regra));
            if (e >= 0) {
                usadas.insert(int(e));
                continue;
            }
            r << QStringLiteral("%1:%2: %3: %4").arg(relativo).arg(c.linha).arg(c.regra, linhas.value(c.linha - 1).trimmed());
        }
    }
    for (qsizetype e = 0; e < excepcoes.size(); ++e)
        if (!usadas.contains(int(e)))
            r << QStringLiteral("%1: já sem %2: retire-o da lista de excepções").arg(excepcoes.at(e).first, excepcoes.at(e).second);
    return r;
}

QString pastaFontes()
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/src");
}

} // namespace

class TstRegrasPartilhadas : public QObject {
    Q_OBJECT
private slots:
    // The program's own tree writes no copy.
    void arvoreDoPrograma()
    {
        QVERIFY(QFileInfo(pastaFontes() + QStringLiteral("/data/regras")).isDir());
        const QStringList v = verifica(pastaFontes(), excepcoesConhecidas());
        if (!v.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + v.join(QLatin1Char('\n'))));
    }

    // Each form, planted once in a small tree, is reported with its file and line; the same line
    // in the rule's home, and the lines that only look alike, are not.
    void copias_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("regra");   // empty: allowed
        QTest::addColumn<int>("linha");       // where it is reported (the planted text starts on line 2)

        const QString arredonda = QStringLiteral("arredondamento de dinheiro");
        const QString cambio = QStringLiteral("conta com o câmbio");
        const QString anulado = QStringLiteral("«não anulado»");
        const QString cabecalho = QStringLiteral("cabeçalho de documento");
        const QString liquidado = QStringLiteral("soma do liquidado");
        const QString movimento = QStringLiteral("movimento de conta corrente inserido");
        const QString linhaDocumento = QStringLiteral("linha de documento inserida");

        QTest::newRow("cêntimos à mão") << "data/letras/Letras.cpp"
                                        << "const double v = std::round(x * 100.0) / 100.0;\n" << arredonda << 2;
        QTest::newRow("casas à mão") << "data/contascorrentes/Itens.cpp"
                                     << "return std::round((valor - pago) * f) / f;\n" << arredonda << 2;
        QTest::newRow("qRound em cêntimos") << "windows/docs/FrmDoc.cpp" << "v = qRound64(v * 100) / 100.0;\n" << arredonda << 2;
        QTest::newRow("arredondar no módulo") << "base/Dinheiro.cpp"
                                              << "return std::round(x * 100.0) / 100.0;\n" << "" << 2;
        QTest::newRow("pontos do pdf") << "platform/relatorios/Pdf.cpp" << "const long long c = std::llround(v * 100);\n"
                                       << "" << 2;
        QTest::newRow("arredondar pixeis") << "windows/docs/FrmEtiq.cpp" << "w->move(qRound(x / t), 6);\n" << "" << 2;
        QTest::newRow("dividir pelo câmbio") << "data/listagens/Balancetes.cpp"
                                             << "const double v = preco / cambioBal(l.valor(QStringLiteral(\"CAMBIO_S\")));\n"
                                             << cambio << 2;
        QTest::newRow("multiplicar pelo câmbio") << "data/listagens/Mapas.cpp" << "total += valor * moeda.cambio;\n" << cambio << 2;
        QTest::newRow("câmbio numa instrução") << "data/listagens/Margens.cpp"
                                               << "auto s = QStringLiteral(\"SUM(l.PRECO_LS / h.CAMBIO_S)\");\n" << cambio << 2;
        QTest::newRow("câmbio zero como um") << "data/listagens/Analise.cpp"
                                             << "auto s = QStringLiteral(\"CASE WHEN h.CAMBIO_S IS NULL OR h.CAMBIO_S = 0 THEN 1 ELSE h.CAMBIO_S END\");\n"
                                             << cambio << 2;
        QTest::newRow("câmbio lido") << "data/listagens/Diario.cpp" << "x.cambio = l.valor(QStringLiteral(\"CAMBIO_S\"));\n"
                                     << "" << 2;
        QTest::newRow("câmbio apontado") << "data/artigos/Conversao.cpp" << "if (*m->cambio <= 0)\n    cambio = *outro;\n"
                                         << "" << 2;
        QTest::newRow("câmbio no módulo") << "base/Dinheiro.cpp" << "return valor / cambio;\n" << "" << 2;
        QTest::newRow("diferente de anulado") << "data/listagens/Diario.cpp"
                                              << "auto s = QStringLiteral(\"WHERE h.MARCA_S <> 1\");\n" << anulado << 2;
        QTest::newRow("igual a zero") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\" AND MARCA_S = 0\");\n" << anulado << 2;
        QTest::newRow("nulo à parte") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\"(h.MARCA_S IS NULL OR h.MARCA_S = 0)\");\n" << anulado << 2;
        QTest::newRow("anular é escrever") << "data/documentos/Anulacao.cpp"
                                           << "auto s = QStringLiteral(\"UPDATE vrelcabstk SET MARCA_S = 1 WHERE CHAVE_CABECALHO = ?\");\n"
                                           << "" << 2;
        QTest::newRow("predicado na casa") << "data/regras/Anulados.cpp"
                                           << "auto s = QStringLiteral(\"COALESCE(%1.MARCA_S, 0) <> 1\");\n" << "" << 2;
        QTest::newRow("cabeçalho inserido") << "data/documentos/Producao.cpp"
                                            << "auto s = QStringLiteral(\"INSERT INTO vrelcabstk (%1) VALUES (%2)\");\n"
                                            << cabecalho << 2;
        QTest::newRow("cabeçalho na casa") << "data/regras/Cabecalho.cpp"
                                           << "auto s = QStringLiteral(\"INSERT INTO vrelcabstk (%1) VALUES (%2)\");\n" << "" << 2;
        QTest::newRow("cabeçalho lido") << "data/documentos/Producao.cpp"
                                        << "auto s = QStringLiteral(\"SELECT NRDOC_S FROM vrelcabstk\");\n" << "" << 2;
        QTest::newRow("soma do liquidado") << "data/letras/ListaLetras.cpp"
                                           << "auto s = QStringLiteral(\" LEFT JOIN (SELECT MV_COD, MV_NCDL_AB, SUM(MV_VAL) AS PAGO FROM vrelmov\");\n"
                                           << liquidado << 2;
        QTest::newRow("junção do liquidado") << "data/recibos/Liquidacoes.cpp"
                                             << "auto s = QStringLiteral(\"LEFT JOIN (SELECT MV_NCDL_AB, MV_DATA_AB FROM vrelmov\");\n"
                                             << liquidado << 2;
        QTest::newRow("saldo do terceiro") << "data/contascorrentes/Conta.cpp"
                                           << "auto s = QStringLiteral(\"SELECT m.MV_TRG, SUM(m.MV_VAL) FROM vrelmov m\");\n" << "" << 2;
        QTest::newRow("soma na casa") << "data/regras/ItensAbertos.cpp"
                                      << "auto s = QStringLiteral(\" LEFT JOIN (SELECT MV_COD, MV_NCDL_AB, SUM(MV_VAL) AS PAGO\");\n"
                                      << "" << 2;
        QTest::newRow("comentário") << "data/letras/Letras.cpp" << "// std::round(x * 100.0) / 100.0 and MARCA_S <> 1\n"
                                    << "" << 2;

        // The same rules in other spellings.
        QTest::newRow("floor mais meio") << "data/letras/Letras.cpp"
                                         << "const double v = std::floor(x * 100 + 0.5) / 100;\n" << arredonda << 2;
        QTest::newRow("ceil menos meio") << "data/recibos/Recibos.cpp"
                                         << "return std::ceil(valor * 100.0 - 0.5) / 100.0;\n" << arredonda << 2;
        QTest::newRow("trunc com sinal") << "data/documentos/Totais.cpp"
                                         << "v = std::trunc(v * 100 + (v < 0 ? -0.5 : 0.5)) / 100;\n" << arredonda << 2;
        QTest::newRow("llround sem std") << "data/saft/Saft.cpp" << "const long long c = llround(total * 100);\n"
                                         << arredonda << 2;
        QTest::newRow("qFloor") << "windows/docs/FrmDoc.cpp" << "v = qFloor(v * 100 + 0.5) / 100.0;\n" << arredonda << 2;
        QTest::newRow("cast mais meio") << "data/saft/Saft.cpp"
                                        << "const qint64 c = static_cast<qint64>(valor * 100 + 0.5);\n" << arredonda << 2;
        QTest::newRow("potência das casas") << "data/listagens/Mapas.cpp"
                                            << "v = std::round(v * std::pow(10.0, casas)) / std::pow(10.0, casas);\n"
                                            << arredonda << 2;
        QTest::newRow("nearbyint 1e2") << "data/listagens/Mapas.cpp" << "v = std::nearbyint(v * 1e2) / 1e2;\n" << arredonda << 2;
        QTest::newRow("arredondar em duas linhas") << "data/listagens/Mapas.cpp"
                                                   << "const double v = std::round(\n    x * 100) / 100;\n" << arredonda << 2;
        QTest::newRow("páginas por excesso") << "windows/docs/FrmDoc.cpp"
                                             << "const int paginas = int(std::ceil(double(linhas) / porPagina));\n" << "" << 2;

        QTest::newRow("IFNULL diferente") << "data/listagens/Diario.cpp"
                                          << "auto s = QStringLiteral(\"WHERE IFNULL(MARCA_S,0) <> 1\");\n" << anulado << 2;
        QTest::newRow("ao contrário") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\"WHERE 1 <> h.MARCA_S\");\n" << anulado << 2;
        QTest::newRow("em lista") << "data/listagens/Diario.cpp"
                                  << "auto s = QStringLiteral(\" AND h.MARCA_S IN (0, 2)\");\n" << anulado << 2;
        QTest::newRow("fora da lista") << "data/listagens/Diario.cpp"
                                       << "auto s = QStringLiteral(\" AND MARCA_S NOT IN (1)\");\n" << anulado << 2;
        QTest::newRow("sem espaços") << "data/listagens/Diario.cpp"
                                     << "auto s = QStringLiteral(\"WHERE h.MARCA_S<>1\");\n" << anulado << 2;
        QTest::newRow("valor ligado") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\" AND MARCA_S = ?\");\n" << anulado << 2;
        QTest::newRow("num CASE") << "data/listagens/Diario.cpp"
                                  << "auto s = QStringLiteral(\"SUM(CASE WHEN MARCA_S = 1 THEN 0 ELSE LIQU_TD END)\");\n"
                                  << anulado << 2;
        QTest::newRow("duas literais seguidas")
            << "data/listagens/Diario.cpp"
            << "auto s = QStringLiteral(\"SELECT NRDOC_S FROM vrelcabstk WHERE MARCA_S \"\n                         \"<> 1\");\n"
            << anulado << 2;
        QTest::newRow("duas literais somadas")
            << "data/listagens/Diario.cpp"
            << "auto s = QStringLiteral(\"SELECT NRDOC_S FROM vrelcabstk WHERE h.MARCA_S\")\n         + QStringLiteral(\" <> 1\");\n"
            << anulado << 2;
        QTest::newRow("marca arredondada") << "data/recibos/Recibos.cpp"
                                           << "c.bAnulado = std::llround(Dinheiro::valorGuardado(q.value(4))) == 1;\n"
                                           << anulado << 2;
        QTest::newRow("marca numa variável") << "data/documentos/Integracao.cpp"
                                             << "if (llround(marca) != 2)\n    return;\n" << anulado << 2;
        QTest::newRow("coluna da marca lida") << "data/documentos/Integracao.cpp"
                                              << "const bool fechado = q.value(QStringLiteral(\"MARCA_S\")).toInt() == 2;\n"
                                              << anulado << 2;
        QTest::newRow("marca lida recusa anulado") << "data/recibos/Recibos.cpp"
                                                   << "if (inteiro(q.value(0)) == 1)\n    return comRecusa(recusa, kTextoAnulado);\n"
                                                   << anulado << 2;
        QTest::newRow("marca lida e comparada depois")
            << "data/listagens/Encomendas.cpp"
            << "const qint64 estado = Campos::codigoDeCampo(l.valor(QStringLiteral(\"MarcaAnul\")));\nif (estado != 2)\n    return;\n"
            << anulado << 3;
        QTest::newRow("marcar com outra coluna")
            << "data/documentos/Anulacao.cpp"
            << "auto s = QStringLiteral(\"UPDATE vrelcabstk SET LIQU_TD = 0, MARCA_S = ? WHERE CHAVE_CABECALHO = ?\");\n" << "" << 2;
        QTest::newRow("marca só lida") << "data/documentos/Anulacao.cpp"
                                       << "auto s = QStringLiteral(\"SELECT MARCA_S, NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?\");\n"
                                       << "" << 2;
        QTest::newRow("marca pela regra") << "data/recibos/Recibos.cpp"
                                          << "const bool anulado = Regras::anulado(q.value(0));\nif (marcados.size() == 0)\n    return;\n"
                                          << "" << 2;

        QTest::newRow("INSERT em duas literais")
            << "data/documentos/Producao.cpp"
            << "auto s = QStringLiteral(\"INSERT INTO \"\n                         \"vrelcabstk (%1) VALUES (%2)\");\n" << cabecalho << 2;
        QTest::newRow("inserção múltipla") << "data/documentos/Encerramento.cpp"
                                           << "m_sql = Dialecto::insercaoMultipla(QStringLiteral(\"vrelcabstk\"), m_colunas, 1);\n"
                                           << cabecalho << 2;
        QTest::newRow("tabela numa constante")
            << "data/exportacao/Importacao.cpp"
            << "const QString kCabecalhos = QStringLiteral(\"vrelcabstk\");\nResultado r = Chaves::insereComNovaChave(db, kCabecalhos, kChave, guid, f);\n"
            << cabecalho << 3;
        QTest::newRow("upsert") << "data/documentos/Producao.cpp"
                                << "auto s = Dialecto::upsert(tipo, QStringLiteral(\"vrelcabstk\"), colunas, chaves);\n" << cabecalho << 2;
        QTest::newRow("minúsculas a partir de consulta")
            << "data/documentos/Producao.cpp"
            << "auto s = QStringLiteral(\"insert into VRELCABSTK(CHAVE_CABECALHO) SELECT CHAVE_CABECALHO FROM x\");\n" << cabecalho << 2;
        QTest::newRow("REPLACE INTO") << "data/documentos/Producao.cpp"
                                      << "auto s = QStringLiteral(\"REPLACE INTO vrelcabstk (CHAVE_CABECALHO) VALUES (?)\");\n"
                                      << cabecalho << 2;
        QTest::newRow("linhas inseridas") << "data/documentos/Producao.cpp"
                                          << "auto s = QStringLiteral(\"INSERT INTO vrellinstk (CAB_NUMERO) SELECT CHAVE_CABECALHO FROM vrelcabstk\");\n"
                                          << linhaDocumento << 2;
        QTest::newRow("linha em duas literais")
            << "data/recibos/Recibos.cpp"
            << "auto s = QStringLiteral(\"INSERT INTO \"\n                         \"vrellinstk (%1) VALUES (%2)\");\n" << linhaDocumento << 2;
        QTest::newRow("linhas em inserção múltipla")
            << "data/recibos/Liquidacoes.cpp"
            << "return executa(db, Dialecto::insercaoMultipla(QStringLiteral(\"vrellinstk\"), colunas, 1), valores);\n"
            << linhaDocumento << 2;
        QTest::newRow("linhas numa constante")
            << "data/documentos/Avencas.cpp"
            << "static const QString kLinhas = QStringLiteral(\"vrellinstk\");\nconst QString sql = Dialecto::insercaoMultipla(\n    kLinhas, colunas, n);\n"
            << linhaDocumento << 3;
        QTest::newRow("linhas na sua casa") << "data/documentos/LinhaGravada.cpp"
                                            << "sql = Dialecto::insercaoMultipla(QStringLiteral(\"vrellinstk\"), colunas, n);\n"
                                            << "" << 2;
        QTest::newRow("linhas pela casa") << "data/documentos/Producao.cpp"
                                          << "return Movimentos::insereLinhasGravadas(db, linhas.size(), preenche);\n" << "" << 2;
        QTest::newRow("linhas lidas") << "data/documentos/Producao.cpp"
                                      << "const Esquema::Tabela* t = Esquema::tabela(QStringLiteral(\"vrellinstk\"));\n" << "" << 2;
        QTest::newRow("linhas apagadas") << "data/documentos/Producao.cpp"
                                         << "auto s = QStringLiteral(\"DELETE FROM vrellinstk WHERE CAB_NUMERO = ?\");\n" << "" << 2;
        QTest::newRow("cabeçalho pelo escritor") << "data/documentos/Producao.cpp"
                                                 << "return Regras::insereCabecalho(db, colunas, valores);\n" << "" << 2;
        QTest::newRow("movimento inserido") << "data/letras/Letras.cpp"
                                            << "auto s = QStringLiteral(\"INSERT INTO vrelmov (MV_NR, MV_DO) VALUES (?, ?)\");\n"
                                            << movimento << 2;
        QTest::newRow("movimento em duas literais")
            << "data/recibos/Recibos.cpp"
            << "auto s = QStringLiteral(\"INSERT INTO \"\n                         \"vrelmov (%1) VALUES (%2)\");\n" << movimento << 2;
        QTest::newRow("movimento na casa") << "data/regras/OrdemCriacao.cpp"
                                           << "auto s = QStringLiteral(\"INSERT INTO vrelmov (%1) VALUES (%2)\");\n" << "" << 2;
        QTest::newRow("movimento pela regra")
            << "data/letras/Letras.cpp"
            << "auto s = Regras::sqlInsereOrdenado(tipo, QStringLiteral(\"vrelmov\"), QStringLiteral(\"MV_NR\"), QStringLiteral(\"?\"));\n"
            << "" << 2;
        QTest::newRow("movimento alterado") << "data/letras/Letras.cpp"
                                            << "auto s = QStringLiteral(\"UPDATE vrelmov SET MV_VAL = ? WHERE MV_NR = ?\");\n" << "" << 2;
    }

    void copias()
    {
        QFETCH(QString, ficheiro);
        QFETCH(QString, texto);
        QFETCH(QString, regra);
        QFETCH(int, linha);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString caminho = dir.path() + QLatin1Char('/') + ficheiro;
        QVERIFY(QDir().mkpath(QFileInfo(caminho).path()));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("// A file.\n") + texto.toUtf8());
        f.close();

        const QStringList v = verifica(dir.path());
        if (regra.isEmpty()) {
            QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(v.size(), 1);
            QVERIFY2(v.first().startsWith(ficheiro + QStringLiteral(":%1: ").arg(linha)), qPrintable(v.first()));
            QVERIFY2(v.first().contains(regra), qPrintable(v.first()));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRegrasPartilhadas)

} // namespace tst_regraspartilhadas
#include "tst_regraspartilhadas.moc"
