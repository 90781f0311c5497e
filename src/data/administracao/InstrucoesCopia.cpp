#include "data/administracao/InstrucoesCopia.h"

#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace Copias {

namespace {

// The line mariadb-dump writes first: a command to the mariadb client (sandbox mode) inside an
// executable comment of a version no server has, so a server never runs it.
constexpr char kLinhaSandbox[] = "/*M!999999\\- enable the sandbox mode */";

enum class Tipo { Palavra, Numero, Texto, Nome, Variavel, VariavelSistema, Simbolo, Barra };

struct Peca {
    Tipo tipo;
    QByteArray texto;   // words upper-cased; names and texts without their quotes
};

bool letraNome(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' || u >= 0x80;
}

bool algarismo(char c) { return c >= '0' && c <= '9'; }

// The statement in pieces, as the server reads it: plain comments left out, executable comments
// read as code, quotes and escapes followed.
QList<Peca> pecasInstrucao(const QByteArray& s)
{
    QList<Peca> r;
    const qsizetype n = s.size();
    qsizetype i = 0;
    int condicionais = 0;
    auto at = [&](qsizetype k) { return k < n ? s.at(k) : '\0'; };
    while (i < n) {
        const char c = s.at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '-' && at(i + 1) == '-' && (i + 2 >= n || static_cast<unsigned char>(at(i + 2)) <= ' ')) {
            while (i < n && s.at(i) != '\n')
                ++i;
        } else if (c == '#') {
            while (i < n && s.at(i) != '\n')
                ++i;
        } else if (c == '/' && at(i + 1) == '*' && (at(i + 2) == '!' || (at(i + 2) == 'M' && at(i + 3) == '!'))) {
            i += at(i + 2) == '!' ? 3 : 4;
            while (i < n && algarismo(s.at(i)))
                ++i;
            ++condicionais;
        } else if (c == '/' && at(i + 1) == '*') {
            const qsizetype fim = s.indexOf("*/", i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (c == '*' && at(i + 1) == '/' && condicionais > 0) {
            --condicionais;
            i += 2;
        } else if (c == '\'' || c == '"' || c == '`') {
            QByteArray t;
            ++i;
            while (i < n) {
                const char d = s.at(i);
                if (d == '\\' && c != '`' && i + 1 < n) {
                    t += d;
                    t += s.at(i + 1);
                    i += 2;
                } else if (d == c) {
                    if (at(i + 1) == c) {
                        t += d;
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    t += d;
                    ++i;
                }
            }
            r << Peca{c == '`' ? Tipo::Nome : Tipo::Texto, t};
        } else if (c == '@') {
            const bool sistema = at(i + 1) == '@';
            qsizetype k = i + (sistema ? 2 : 1);
            QByteArray t;
            if (!sistema && (at(k) == '`' || at(k) == '\'' || at(k) == '"')) {
                const char q = at(k);
                const qsizetype fim = s.indexOf(q, k + 1);
                t = s.mid(k + 1, (fim < 0 ? n : fim) - k - 1);
                k = fim < 0 ? n : fim + 1;
            } else {
                while (k < n && (letraNome(s.at(k)) || (sistema && s.at(k) == '.')))
                    t += s.at(k++);
            }
            r << Peca{sistema ? Tipo::VariavelSistema : Tipo::Variavel, t.toUpper()};
            i = k;
        } else if (algarismo(c) || (c == '.' && algarismo(at(i + 1)))) {
            qsizetype k = i;
            if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X' || at(i + 1) == 'b' || at(i + 1) == 'B'))
                k += 2;
            while (k < n && (letraNome(s.at(k)) || s.at(k) == '.'
                             || ((s.at(k) == '+' || s.at(k) == '-') && (s.at(k - 1) == 'e' || s.at(k - 1) == 'E'))))
                ++k;
            r << Peca{Tipo::Numero, s.mid(i, k - i)};
            i = k;
        } else if (letraNome(c)) {
            qsizetype k = i;
            while (k < n && letraNome(s.at(k)))
                ++k;
            r << Peca{Tipo::Palavra, s.mid(i, k - i).toUpper()};
            i = k;
        } else if (c == '\\') {
            r << Peca{Tipo::Barra, s.mid(i, 2)};
            i += 2;
        } else {
            r << Peca{Tipo::Simbolo, QByteArray(1, c)};
            ++i;
        }
    }
    return r;
}

QString textoDe(const QByteArray& b) { return QString::fromUtf8(b); }

bool palavra(const QList<Peca>& p, qsizetype i, const char* w)
{
    return i < p.size() && p.at(i).tipo == Tipo::Palavra && p.at(i).texto == w;
}

bool simbolo(const QList<Peca>& p, qsizetype i, char c)
{
    return i < p.size() && p.at(i).tipo == Tipo::Simbolo && p.at(i).texto.size() == 1 && p.at(i).texto.at(0) == c;
}

bool nomeTabela(const QList<Peca>& p, qsizetype i)
{
    return i < p.size() && (p.at(i).tipo == Tipo::Nome || p.at(i).tipo == Tipo::Palavra);
}

QString naoEscrita(const QByteArray& instrucao)
{
    QString t = textoDe(instrucao.simplified());
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return QString::fromUtf8("uma instrução que a cópia do programa não escreve (%1)").arg(t);
}

// The session settings the dump saves, changes and puts back. A saved copy (@OLD_..., @saved_...)
// takes only the value of a setting; a setting takes the dump's own values or a saved copy, so
// nothing can turn on a mode that changes how the following statements are read (the
// backslash escapes, another character set).
QString recusaSet(const QList<Peca>& p, const QByteArray& instrucao)
{
    static const QSet<QByteArray> definicoes{"CHARACTER_SET_CLIENT", "CHARACTER_SET_RESULTS", "COLLATION_CONNECTION",
                                             "TIME_ZONE",            "UNIQUE_CHECKS",         "FOREIGN_KEY_CHECKS",
                                             "SQL_MODE",             "SQL_NOTES",             "NOTE_VERBOSITY"};
    static const QRegularExpression conjunto(QStringLiteral("^UTF8(MB[34])?$"));
    static const QRegularExpression colacao(QStringLiteral("^UTF8(MB[34])?_[A-Z0-9_]+$"));
    static const QRegularExpression fuso(QStringLiteral("^[+-]\\d\\d:\\d\\d$"));
    auto semSessao = [](QByteArray v) {
        if (v.startsWith("SESSION."))
            v = v.mid(8);
        return v;
    };
    qsizetype i = 1;
    if (palavra(p, i, "NAMES")) {
        if (i + 1 < p.size() && (p.at(i + 1).tipo == Tipo::Palavra || p.at(i + 1).tipo == Tipo::Texto)
            && conjunto.match(textoDe(p.at(i + 1).texto.toUpper())).hasMatch() && i + 2 == p.size())
            return {};
        return naoEscrita(instrucao);
    }
    while (i < p.size()) {
        if (palavra(p, i, "SESSION"))
            ++i;
        if (i >= p.size())
            return naoEscrita(instrucao);
        const Peca alvo = p.at(i++);
        if (!simbolo(p, i, '=') && !(simbolo(p, i, ':') && simbolo(p, i + 1, '=')))
            return naoEscrita(instrucao);
        i += simbolo(p, i, ':') ? 2 : 1;
        if (i >= p.size())
            return naoEscrita(instrucao);
        const Peca valor = p.at(i++);
        if (i < p.size() && !simbolo(p, i, ','))
            return naoEscrita(instrucao);
        ++i;
        if (alvo.tipo == Tipo::Variavel) {
            if (valor.tipo != Tipo::VariavelSistema || !definicoes.contains(semSessao(valor.texto)))
                return naoEscrita(instrucao);
            continue;
        }
        QByteArray nome;
        if (alvo.tipo == Tipo::Palavra)
            nome = alvo.texto;
        else if (alvo.tipo == Tipo::VariavelSistema)
            nome = semSessao(alvo.texto);
        if (!definicoes.contains(nome))
            return naoEscrita(instrucao);
        if (valor.tipo == Tipo::Variavel)
            continue;
        const QString v = textoDe(valor.texto).toUpper();
        bool bom = false;
        if (nome == "CHARACTER_SET_CLIENT" || nome == "CHARACTER_SET_RESULTS")
            bom = valor.tipo != Tipo::Numero && conjunto.match(v).hasMatch();
        else if (nome == "COLLATION_CONNECTION")
            bom = valor.tipo != Tipo::Numero && colacao.match(v).hasMatch();
        else if (nome == "TIME_ZONE")
            bom = valor.tipo == Tipo::Texto && fuso.match(v).hasMatch();
        else if (nome == "SQL_MODE")
            bom = valor.tipo == Tipo::Texto && v == QLatin1String("NO_AUTO_VALUE_ON_ZERO");
        else
            bom = valor.tipo == Tipo::Numero && (v == QLatin1String("0") || v == QLatin1String("1"));
        if (!bom)
            return naoEscrita(instrucao);
    }
    return {};
}

// CREATE TABLE name (columns and keys) options: a table of the database loaded into, kept in
// its own files, built from column types and keys alone.
QString recusaCriaTabela(const QList<Peca>& p, qsizetype i, const QByteArray& instrucao)
{
    static const QSet<QByteArray> comParenteses{
        "INT",     "INTEGER",   "TINYINT", "SMALLINT",  "MEDIUMINT", "BIGINT", "DECIMAL",   "NUMERIC",
        "DEC",     "FIXED",     "FLOAT",   "DOUBLE",    "REAL",      "BIT",    "CHAR",      "VARCHAR",
        "BINARY",  "VARBINARY", "TEXT",    "BLOB",      "DATETIME",  "TIMESTAMP", "TIME",   "YEAR",
        "ENUM",    "SET",       "KEY",     "INDEX",     "UNIQUE",    "PRIMARY", "FULLTEXT", "CHECK",
        "CURRENT_TIMESTAMP", "NOW", "CURDATE", "CURTIME", "JSON_VALID"};
    static const QSet<QByteArray> motores{"INNODB", "ARIA", "MYISAM", "MEMORY"};
    if (palavra(p, i, "IF"))
        i += 3;   // IF NOT EXISTS
    if (!nomeTabela(p, i) || !simbolo(p, i + 1, '('))
        return naoEscrita(instrucao);
    for (qsizetype k = i + 1; k < p.size(); ++k) {
        const Peca& x = p.at(k);
        if (x.tipo == Tipo::Variavel || x.tipo == Tipo::VariavelSistema)
            return naoEscrita(instrucao);
        if (x.tipo != Tipo::Palavra)
            continue;
        if (x.texto == "SELECT" || x.texto == "LIKE" || x.texto == "UNION" || x.texto == "CONNECTION")
            return naoEscrita(instrucao);
        if (x.texto == "DIRECTORY")
            return QString::fromUtf8("uma tabela guardada noutra pasta (%1 DIRECTORY)").arg(textoDe(p.value(k - 1).texto));
        if (x.texto == "ENGINE") {
            const qsizetype v = simbolo(p, k + 1, '=') ? k + 2 : k + 1;
            if (v >= p.size() || !motores.contains(p.at(v).texto.toUpper()))
                return QString::fromUtf8("uma tabela de um motor que a cópia do programa não usa (ENGINE=%1)")
                    .arg(textoDe(p.value(v).texto));
        }
        if (simbolo(p, k + 1, '(') && !comParenteses.contains(x.texto))
            return QString::fromUtf8("uma função numa tabela (%1)").arg(textoDe(x.texto));
    }
    return {};
}

// INSERT INTO name [(columns)] VALUES (values), ...: only written values.
QString recusaInsere(const QList<Peca>& p, const QByteArray& instrucao)
{
    static const QSet<QByteArray> palavras{"NULL", "_BINARY", "_UTF8MB4", "_UTF8MB3", "_UTF8", "_LATIN1", "X", "B", "TRUE", "FALSE"};
    qsizetype i = 1;
    if (!palavra(p, i, "INTO") || !nomeTabela(p, i + 1))
        return naoEscrita(instrucao);
    i += 2;
    if (simbolo(p, i, '(')) {
        ++i;
        while (i < p.size() && !simbolo(p, i, ')')) {
            if (p.at(i).tipo != Tipo::Nome && !simbolo(p, i, ','))
                return naoEscrita(instrucao);
            ++i;
        }
        ++i;
    }
    if (!palavra(p, i, "VALUES"))
        return naoEscrita(instrucao);
    for (++i; i < p.size(); ++i) {
        const Peca& x = p.at(i);
        switch (x.tipo) {
        case Tipo::Numero:
        case Tipo::Texto:
            break;
        case Tipo::Simbolo:
            if (x.texto != "(" && x.texto != ")" && x.texto != "," && x.texto != "-" && x.texto != "+")
                return naoEscrita(instrucao);
            break;
        case Tipo::Palavra:
            if (!palavras.contains(x.texto))
                return naoEscrita(instrucao);
            break;
        default:
            return naoEscrita(instrucao);
        }
    }
    return {};
}

// LOCK TABLES name WRITE, ...
QString recusaBloqueia(const QList<Peca>& p, const QByteArray& instrucao)
{
    qsizetype i = 1;
    if (!palavra(p, i, "TABLES") && !palavra(p, i, "TABLE"))
        return naoEscrita(instrucao);
    ++i;
    while (i < p.size()) {
        if (!nomeTabela(p, i))
            return naoEscrita(instrucao);
        ++i;
        if (palavra(p, i, "READ")) {
            ++i;
            if (palavra(p, i, "LOCAL"))
                ++i;
        } else if (palavra(p, i, "WRITE")) {
            ++i;
        } else {
            return naoEscrita(instrucao);
        }
        if (i < p.size() && !simbolo(p, i++, ','))
            return naoEscrita(instrucao);
    }
    return {};
}

} // namespace

LeitorInstrucoes::LeitorInstrucoes(QIODevice* origem)
    : m_origem(origem)
{
}

bool LeitorInstrucoes::espreita(char* c)
{
    if (m_pos >= m_bloco.size()) {
        m_bloco = m_origem->read(1 << 20);
        m_pos = 0;
        if (m_bloco.isEmpty())
            return false;
    }
    *c = m_bloco.at(m_pos);
    return true;
}

bool LeitorInstrucoes::leByte(char* c)
{
    if (!espreita(c))
        return false;
    ++m_pos;
    if (*c == '\n')
        ++m_linha;
    return true;
}

bool LeitorInstrucoes::proxima(QByteArray* instrucao)
{
    instrucao->clear();
    if (!m_erro.isEmpty())
        return false;
    if (m_primeira) {
        m_primeira = false;
        // The dump's first line, kept out: it speaks only to the mariadb client.
        const QByteArray inicio = m_origem->peek(sizeof(kLinhaSandbox) - 1);
        if (inicio == kLinhaSandbox) {
            char c;
            while (leByte(&c) && c != '\n') {
            }
        }
    }
    enum class Estado { Codigo, Texto, Comentario, Linha };
    Estado estado = Estado::Codigo;
    char aspa = 0;
    qsizetype abertura = 0;   // where the plain comment's text begins
    char c;
    bool comecou = false;
    while (leByte(&c)) {
        if (!comecou && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            comecou = true;
            m_linhaInicio = m_linha;
        }
        switch (estado) {
        case Estado::Codigo:
            if (c == ';') {
                if (!instrucao->trimmed().isEmpty())
                    return true;
                instrucao->clear();
                comecou = false;
                continue;
            }
            instrucao->append(c);
            if (c == '\'' || c == '"' || c == '`') {
                estado = Estado::Texto;
                aspa = c;
            } else if (c == '#') {
                estado = Estado::Linha;
            } else if (c == '-' && instrucao->endsWith("--")) {
                char d;
                if (!espreita(&d) || static_cast<unsigned char>(d) <= ' ')
                    estado = Estado::Linha;
            } else if (c == '*' && instrucao->endsWith("/*")) {
                char d;
                // An executable comment is code; a plain one is skipped whole.
                if (!espreita(&d) || (d != '!' && d != 'M')) {
                    estado = Estado::Comentario;
                    abertura = instrucao->size();
                }
            }
            break;
        case Estado::Texto:
            instrucao->append(c);
            if (c == '\\' && aspa != '`') {
                if (leByte(&c))
                    instrucao->append(c);
            } else if (c == aspa) {
                estado = Estado::Codigo;   // a doubled quote closes and opens again
            }
            break;
        case Estado::Comentario:
            instrucao->append(c);
            if (c == '/' && instrucao->size() - abertura >= 2 && instrucao->endsWith("*/"))
                estado = Estado::Codigo;
            break;
        case Estado::Linha:
            instrucao->append(c);
            if (c == '\n')
                estado = Estado::Codigo;
            break;
        }
    }
    return !instrucao->trimmed().isEmpty();
}

QString recusaInstrucao(const QByteArray& instrucao)
{
    const QList<Peca> p = pecasInstrucao(instrucao);
    if (p.isEmpty())
        return {};
    // The mariadb client's commands: a backslash outside texts, or a command's name first.
    for (const Peca& x : p)
        if (x.tipo == Tipo::Barra)
            return QString::fromUtf8("um comando do cliente mariadb (%1)").arg(textoDe(x.texto));
    static const QSet<QByteArray> comandosCliente{"SYSTEM", "SOURCE", "DELIMITER", "CONNECT", "CHARSET", "PAGER",
                                                  "NOPAGER", "TEE", "NOTEE", "QUIT", "EXIT", "GO", "EGO", "PRINT",
                                                  "PROMPT", "REHASH", "STATUS", "WARNINGS", "NOWARNING", "HELP",
                                                  "CLEAR", "EDIT", "QUERY_ATTRIBUTES"};
    const Peca& primeira = p.first();
    if (primeira.tipo != Tipo::Palavra)
        return naoEscrita(instrucao);
    const QByteArray& w = primeira.texto;
    if (comandosCliente.contains(w))
        return QString::fromUtf8("um comando do cliente mariadb (%1)").arg(textoDe(w.toLower()));
    if (w == "USE")
        return QString::fromUtf8("a mudança de base de dados (USE)");

    // A name with another name before it: a table of another database.
    for (qsizetype k = 0; k + 2 < p.size(); ++k)
        if ((p.at(k).tipo == Tipo::Nome || p.at(k).tipo == Tipo::Palavra) && simbolo(p, k + 1, '.')
            && (p.at(k + 2).tipo == Tipo::Nome || p.at(k + 2).tipo == Tipo::Palavra))
            return QString::fromUtf8("uma referência a outra base de dados (%1.%2)")
                .arg(textoDe(p.at(k).texto), textoDe(p.at(k + 2).texto));
    for (const Peca& x : p) {
        if (x.tipo != Tipo::Palavra)
            continue;
        if (x.texto == "OUTFILE" || x.texto == "DUMPFILE")
            return QString::fromUtf8("a escrita de um ficheiro (INTO %1)").arg(textoDe(x.texto));
        if (x.texto == "LOAD_FILE")
            return QString::fromUtf8("a leitura de um ficheiro (LOAD_FILE)");
    }
    if (w == "LOAD")
        return QString::fromUtf8("a leitura de um ficheiro (LOAD %1)").arg(textoDe(p.value(1).texto));
    if (w == "GRANT" || w == "REVOKE")
        return QString::fromUtf8("utilizadores ou permissões (%1)").arg(textoDe(w));
    if (w == "CALL")
        return QString::fromUtf8("uma rotina (CALL)");

    if (w == "CREATE" || w == "DROP" || w == "ALTER" || w == "RENAME") {
        qsizetype k = 1;
        while (k < p.size()) {
            const QByteArray& o = p.at(k).texto;
            if (p.at(k).tipo != Tipo::Palavra) {
                ++k;
                continue;
            }
            if (o == "TABLE" || o == "TABLES")
                break;
            if (o == "VIEW")
                return QString::fromUtf8("uma vista (%1 VIEW)").arg(textoDe(w));
            if (o == "TRIGGER")
                return QString::fromUtf8("um gatilho (%1 TRIGGER)").arg(textoDe(w));
            if (o == "PROCEDURE" || o == "FUNCTION" || o == "PACKAGE" || o == "AGGREGATE")
                return QString::fromUtf8("uma rotina (%1 %2)").arg(textoDe(w), textoDe(o));
            if (o == "EVENT")
                return QString::fromUtf8("um evento (%1 EVENT)").arg(textoDe(w));
            if (o == "DATABASE" || o == "SCHEMA")
                return QString::fromUtf8("uma instrução sobre outra base de dados (%1 %2)").arg(textoDe(w), textoDe(o));
            if (o == "USER" || o == "ROLE")
                return QString::fromUtf8("utilizadores ou permissões (%1 %2)").arg(textoDe(w), textoDe(o));
            if (o == "SERVER")
                return QString::fromUtf8("uma ligação a outro servidor (%1 SERVER)").arg(textoDe(w));
            if (o == "(" || o == "INDEX" || o == "SEQUENCE" || o == "TABLESPACE" || o == "LOGFILE")
                return naoEscrita(instrucao);
            ++k;
        }
        if (k >= p.size())
            return naoEscrita(instrucao);
        if (w == "CREATE" && k == 1)
            return recusaCriaTabela(p, k + 1, instrucao);
        if (w == "DROP" && k == 1) {
            qsizetype i = 2;
            if (palavra(p, i, "IF") && palavra(p, i + 1, "EXISTS"))
                i += 2;
            for (; i < p.size(); i += 2)
                if (!nomeTabela(p, i) || (i + 1 < p.size() && !simbolo(p, i + 1, ',')))
                    return naoEscrita(instrucao);
            return {};
        }
        if (w == "ALTER" && k == 1 && nomeTabela(p, 2) && (palavra(p, 3, "DISABLE") || palavra(p, 3, "ENABLE"))
            && palavra(p, 4, "KEYS") && p.size() == 5)
            return {};
        return naoEscrita(instrucao);
    }
    if (w == "SET") {
        if (palavra(p, 1, "PASSWORD") || palavra(p, 1, "ROLE") || palavra(p, 1, "DEFAULT"))
            return QString::fromUtf8("utilizadores ou permissões (SET %1)").arg(textoDe(p.at(1).texto));
        if (palavra(p, 1, "GLOBAL") || (p.size() > 1 && p.at(1).tipo == Tipo::VariavelSistema && p.at(1).texto.startsWith("GLOBAL.")))
            return QString::fromUtf8("uma definição do servidor (SET GLOBAL)");
        return recusaSet(p, instrucao);
    }
    if (w == "INSERT")
        return recusaInsere(p, instrucao);
    if (w == "LOCK")
        return recusaBloqueia(p, instrucao);
    if (w == "UNLOCK" && (palavra(p, 1, "TABLES") || palavra(p, 1, "TABLE")) && p.size() == 2)
        return {};
    return naoEscrita(instrucao);
}

bool soComentarios(const QByteArray& instrucao) { return pecasInstrucao(instrucao).isEmpty(); }

QString mensagemRecusa(const QString& oQue, qint64 linha)
{
    const QString onde = linha > 0 ? QString::fromUtf8(", na linha %1,").arg(linha) : QString();
    return QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém %1%2 "
                             "que uma cópia de segurança do programa não escreve. Nada foi alterado.")
        .arg(oQue, onde.isEmpty() ? QStringLiteral(",") : onde);
}

} // namespace Copias
