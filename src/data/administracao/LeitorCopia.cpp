#include "data/administracao/LeitorCopia.h"

#include <QFile>
#include <QIODevice>

#include <sqlite3.h>

namespace Copias {

namespace {

constexpr qsizetype kBloco = 1 << 20;
// The longest comment, and the longest statement that is skipped (SET, LOCK, DROP TABLE, CREATE
// TABLE): the dump's own are far shorter.
constexpr qsizetype kMaximoComentario = 4096;
constexpr qint64 kMaximoSaltada = 1 << 20;

bool espaco(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool letra(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool algarismo(int c) { return c >= '0' && c <= '9'; }

int valorHex(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString excerto(const QByteArray& b)
{
    QString t = QString::fromUtf8(b.simplified());
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

QString naoEscrita(const QString& o)
{
    return QString::fromUtf8("uma instrução que a cópia do programa não escreve (%1)").arg(o);
}

// The words that begin a command of the mariadb client rather than a statement.
bool comandoCliente(const QByteArray& p)
{
    for (const char* c : {"SYSTEM", "SOURCE", "DELIMITER", "CONNECT", "CHARSET", "PAGER", "TEE", "PROMPT", "EDIT", "QUIT",
                          "EXIT", "GO", "EGO", "PRINT", "REHASH", "STATUS", "WARNINGS", "NOWARNING", "HELP", "CLEAR"})
        if (p == c)
            return true;
    return false;
}

// What an executable comment of the dump may hold: a session setting, or a table's keys turned
// off and on; the first line's word to the mariadb client. All of it is skipped.
bool corpoExecutavelDaCopia(const QByteArray& prefixo, const QByteArray& corpo)
{
    const QByteArray t = corpo.trimmed();
    if (prefixo == "M!" && t == "\\- enable the sandbox mode")
        return true;
    const QByteArray m = t.toUpper();
    if (m.startsWith("SET ") && !m.contains(';'))
        return true;
    if (!m.startsWith("ALTER TABLE "))
        return false;
    const QList<QByteArray> p = m.simplified().split(' ');
    return p.size() == 5 && (p.at(3) == "DISABLE" || p.at(3) == "ENABLE") && p.at(4) == "KEYS"
        && p.at(2).size() >= 3 && p.at(2).startsWith('`') && p.at(2).endsWith('`');
}

} // namespace

QString mensagemRecusa(const QString& oQue, qint64 linha)
{
    const QString onde = linha > 0 ? QString::fromUtf8(", na linha %1,").arg(linha) : QStringLiteral(",");
    return QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém %1%2 "
                             "que uma cópia de segurança do programa não escreve. A empresa não foi alterada.")
        .arg(oQue, onde);
}

// ---- The MariaDB dump ---------------------------------------------------------------------------

LeitorDump::LeitorDump(QIODevice* origem, qint64 maximoLinha)
    : m_origem(origem)
    , m_maximo(maximoLinha)
{
}

int LeitorDump::espreita(qsizetype k)
{
    while (m_pos + k >= m_bloco.size()) {
        if (m_fim)
            return -1;
        if (m_pos > 0) {
            m_bloco.remove(0, m_pos);
            m_pos = 0;
        }
        const QByteArray mais = m_origem->read(kBloco);
        if (mais.isEmpty()) {
            m_fim = true;
            return -1;
        }
        m_bloco += mais;
    }
    return static_cast<unsigned char>(m_bloco.at(m_pos + k));
}

int LeitorDump::le()
{
    const int c = espreita();
    if (c < 0)
        return -1;
    ++m_pos;
    if (c == '\n')
        ++m_linha;
    return c;
}

void LeitorDump::saltaEspacos()
{
    while (espaco(espreita()))
        le();
}

bool LeitorDump::recusa(const QString& oQue)
{
    if (m_erro.isEmpty())
        m_erro = oQue;
    return false;
}

bool LeitorDump::palavra(QByteArray* p)
{
    p->clear();
    while ((letra(espreita()) || algarismo(espreita())) && p->size() < 64)
        p->append(static_cast<char>(le()));
    *p = p->toUpper();
    return !p->isEmpty();
}

bool LeitorDump::nome(QString* n)
{
    QByteArray b;
    if (espreita() == '`') {
        le();
        for (;;) {
            const int c = le();
            if (c < 0)
                return recusa(QString::fromUtf8("o fim do arquivo a meio de um nome"));
            if (c == '`') {
                if (espreita() != '`')
                    break;
                le();
            }
            b.append(static_cast<char>(c));
            if (b.size() > 64)
                return recusa(naoEscrita(QString::fromUtf8("um nome com mais de 64 caracteres")));
        }
    } else {
        while ((letra(espreita()) || algarismo(espreita()) || espreita() == '$') && b.size() <= 64)
            b.append(static_cast<char>(le()));
    }
    if (b.isEmpty() || b.size() > 64)
        return recusa(naoEscrita(QString::fromUtf8("um nome de tabela ou de coluna inválido")));
    *n = QString::fromUtf8(b);
    return true;
}

bool LeitorDump::comentario()
{
    le();
    le();   // "/*"
    QByteArray prefixo;
    if (espreita() == '!') {
        prefixo = "!";
        le();
    } else if (espreita() == 'M' && espreita(1) == '!') {
        prefixo = "M!";
        le();
        le();
    }
    if (!prefixo.isEmpty())
        while (algarismo(espreita()))
            prefixo.append(static_cast<char>(le()));
    QByteArray corpo;
    for (;;) {
        const int c = le();
        if (c < 0)
            return recusa(QString::fromUtf8("um comentário sem fim"));
        if (c == '*' && espreita() == '/') {
            le();
            break;
        }
        if (c == '/' && espreita() == '*')
            return recusa(QString::fromUtf8("um comentário dentro de outro comentário"));
        if (corpo.size() >= kMaximoComentario)
            return recusa(QString::fromUtf8("um comentário com mais de %1 caracteres").arg(kMaximoComentario));
        corpo.append(static_cast<char>(c));
    }
    if (prefixo.isEmpty())
        return true;
    // An executable comment: the server would run it. The dump's own are only skipped here, and
    // one with a quote left open (what would hide a statement between two comments) or of any
    // other kind refuses the dump.
    if (corpo.count('\'') % 2 || corpo.count('"') % 2 || corpo.count('`') % 2)
        return recusa(QString::fromUtf8("um comentário executável com aspas por fechar (/*%1 %2)")
                          .arg(QString::fromLatin1(prefixo), excerto(corpo)));
    if (!corpoExecutavelDaCopia(prefixo.left(prefixo.startsWith('M') ? 2 : 1), corpo))
        return recusa(QString::fromUtf8("um comentário executável (/*%1 %2)").arg(QString::fromLatin1(prefixo), excerto(corpo)));
    saltaEspacos();
    if (espreita() == ';')
        le();
    return true;
}

// Skips a statement to its ";" (outside quotes and parentheses); with colunas, also collects the
// names that begin the items of its first parenthesis (a CREATE TABLE's columns).
bool LeitorDump::saltaInstrucao(const QByteArray& palavra)
{
    qint64 lidos = 0;
    int nivel = 0;
    for (;;) {
        const int c = le();
        if (c < 0)
            return recusa(QString::fromUtf8("o fim do arquivo a meio de uma instrução (%1)").arg(QString::fromLatin1(palavra)));
        if (++lidos > kMaximoSaltada)
            return recusa(naoEscrita(QString::fromLatin1(palavra) + QStringLiteral(" ...")));
        if (c == ';' && nivel == 0)
            return true;
        if (c == '(')
            ++nivel;
        else if (c == ')')
            nivel = qMax(0, nivel - 1);
        else if ((c == '/' && espreita() == '*') || c == '#' || (c == '-' && espreita() == '-'))
            return recusa(QString::fromUtf8("um comentário dentro de uma instrução (%1)").arg(QString::fromLatin1(palavra)));
        else if (c == '\'' || c == '"' || c == '`') {
            for (;;) {
                const int d = le();
                if (d < 0)
                    return recusa(QString::fromUtf8("o fim do arquivo a meio de um texto"));
                if (++lidos > kMaximoSaltada)
                    return recusa(naoEscrita(QString::fromLatin1(palavra) + QStringLiteral(" ...")));
                if (d == '\\' && c != '`') {
                    le();
                    continue;
                }
                if (d == c) {
                    if (espreita() == c) {
                        le();
                        continue;
                    }
                    break;
                }
            }
        }
    }
}

bool LeitorDump::criaTabela()
{
    saltaEspacos();
    QString tabela;
    if (!nome(&tabela))
        return false;
    if (tabela.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0) {   // IF NOT EXISTS
        QByteArray p;
        saltaEspacos();
        palavra(&p);
        saltaEspacos();
        palavra(&p);
        saltaEspacos();
        if (!nome(&tabela))
            return false;
    }
    saltaEspacos();
    if (le() != '(')
        return recusa(naoEscrita(QStringLiteral("CREATE TABLE ") + tabela));
    // The columns: every item of the parenthesis that begins with a quoted name.
    QStringList colunas;
    bool inicio = true;
    int nivel = 1;
    qint64 lidos = 0;
    while (nivel > 0) {
        if (inicio) {
            saltaEspacos();
            inicio = false;
            if (espreita() == '`') {
                QString c;
                if (!nome(&c))
                    return false;
                colunas << c;
            }
            continue;
        }
        const int c = le();
        if (c < 0)
            return recusa(QString::fromUtf8("o fim do arquivo a meio de uma instrução (CREATE TABLE)"));
        if (++lidos > kMaximoSaltada)
            return recusa(naoEscrita(QStringLiteral("CREATE TABLE ") + tabela + QStringLiteral(" ...")));
        if (c == '(')
            ++nivel;
        else if (c == ')')
            --nivel;
        else if (c == ',' && nivel == 1)
            inicio = true;
        else if ((c == '/' && espreita() == '*') || c == '#' || (c == '-' && espreita() == '-'))
            return recusa(QString::fromUtf8("um comentário dentro de uma instrução (CREATE TABLE %1)").arg(tabela));
        else if (c == '\'' || c == '"' || c == '`') {
            for (;;) {
                const int d = le();
                if (d < 0)
                    return recusa(QString::fromUtf8("o fim do arquivo a meio de um texto"));
                if (d == '\\' && c != '`') {
                    le();
                    continue;
                }
                if (d == c) {
                    if (espreita() == c) {
                        le();
                        continue;
                    }
                    break;
                }
            }
        }
    }
    // The table's options, up to the ";".
    if (!saltaInstrucao("CREATE TABLE"))
        return false;
    const QString chave = tabela.toLower();
    m_nomes.insert(chave, tabela);
    m_tabelas.insert(chave, colunas);
    return true;
}

bool LeitorDump::insere()
{
    saltaEspacos();
    QByteArray p;
    palavra(&p);
    if (p != "INTO")
        return recusa(naoEscrita(QStringLiteral("INSERT ") + QString::fromLatin1(p)));
    saltaEspacos();
    QString tabela;
    if (!nome(&tabela))
        return false;
    saltaEspacos();
    QStringList colunas;
    if (espreita() == '(') {
        le();
        for (;;) {
            saltaEspacos();
            QString c;
            if (!nome(&c))
                return false;
            colunas << c;
            saltaEspacos();
            const int d = le();
            if (d == ')')
                break;
            if (d != ',')
                return recusa(naoEscrita(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" ...")));
        }
        saltaEspacos();
    }
    palavra(&p);
    if (p != "VALUES")
        return recusa(naoEscrita(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" ") + QString::fromLatin1(p)));
    const QString chave = tabela.toLower();
    QStringList conhecidas = m_tabelas.value(chave);
    if (colunas.isEmpty())
        colunas = conhecidas;
    if (colunas.isEmpty())
        return recusa(QString::fromUtf8("linhas da tabela %1 sem os nomes das suas colunas").arg(tabela));
    for (const QString& c : std::as_const(colunas))
        if (!conhecidas.contains(c, Qt::CaseInsensitive))
            conhecidas << c;
    m_tabelas.insert(chave, conhecidas);
    m_nomes.insert(chave, tabela);
    m_tabela = tabela;
    m_colunas = colunas;
    m_nosValores = true;
    return true;
}

bool LeitorDump::valor(QVariant* v, qint64* tamanho)
{
    auto grande = [&] {
        return recusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20));
    };
    const int c = espreita();
    // A quoted text, as the server's escaping writes it.
    auto texto = [&](QByteArray* b) -> bool {
        le();
        for (;;) {
            int d = le();
            if (d < 0)
                return recusa(QString::fromUtf8("o fim do arquivo a meio de um texto"));
            if (d == '\\') {
                d = le();
                switch (d) {
                case -1: return recusa(QString::fromUtf8("o fim do arquivo a meio de um texto"));
                case '0': d = 0; break;
                case 'b': d = '\b'; break;
                case 'n': d = '\n'; break;
                case 'r': d = '\r'; break;
                case 't': d = '\t'; break;
                case 'Z': d = 26; break;
                case '%':
                case '_': b->append('\\'); break;
                default: break;
                }
            } else if (d == '\'') {
                if (espreita() != '\'')
                    return true;
                le();
            }
            b->append(static_cast<char>(d));
            if (++*tamanho > m_maximo)
                return grande();
        }
    };
    if (c == '\'') {
        QByteArray b;
        if (!texto(&b))
            return false;
        *v = QString::fromUtf8(b);
        return true;
    }
    if (c == '0' && (espreita(1) == 'x' || espreita(1) == 'X')) {
        le();
        le();
        QByteArray b;
        while (valorHex(espreita()) >= 0) {
            const int alto = valorHex(le());
            const int baixo = valorHex(espreita());
            if (baixo < 0)
                return recusa(QString::fromUtf8("um valor hexadecimal incompleto, nas linhas de %1").arg(m_tabela));
            le();
            b.append(static_cast<char>(alto * 16 + baixo));
            if (++*tamanho > m_maximo)
                return grande();
        }
        *v = b;
        return true;
    }
    if (letra(c)) {
        QByteArray p;
        palavra(&p);
        if (p == "NULL") {
            *v = QVariant();
            return true;
        }
        if (p == "_BINARY") {
            saltaEspacos();
            if (espreita() != '\'')
                return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve (_binary ...), nas linhas de %1").arg(m_tabela));
            QByteArray b;
            if (!texto(&b))
                return false;
            *v = b;
            return true;
        }
        return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve (%1), nas linhas de %2")
                          .arg(QString::fromLatin1(p), m_tabela));
    }
    if (c == '-' || c == '+' || c == '.' || algarismo(c)) {
        QByteArray n;
        if (c == '-' || c == '+')
            n.append(static_cast<char>(le()));
        bool algum = false, ponto = false, expoente = false;
        for (;;) {
            const int d = espreita();
            if (algarismo(d)) {
                algum = true;
            } else if (d == '.' && !ponto && !expoente) {
                ponto = true;
            } else if ((d == 'e' || d == 'E') && algum && !expoente) {
                expoente = true;
                n.append(static_cast<char>(le()));
                if (espreita() == '-' || espreita() == '+')
                    n.append(static_cast<char>(le()));
                continue;
            } else {
                break;
            }
            n.append(static_cast<char>(le()));
            if (n.size() > 100)
                return recusa(QString::fromUtf8("um número com mais de 100 algarismos, nas linhas de %1").arg(m_tabela));
        }
        if (!algum || !algarismo(static_cast<unsigned char>(n.back())))
            return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve (%1), nas linhas de %2")
                              .arg(QString::fromLatin1(n), m_tabela));
        *tamanho += n.size();
        bool inteiro = false;
        const qlonglong i = (!ponto && !expoente) ? n.toLongLong(&inteiro) : 0;
        *v = inteiro ? QVariant(i) : QVariant(QString::fromLatin1(n));
        return true;
    }
    if (c == '/' && espreita(1) == '*') {
        const bool executavel = espreita(2) == '!' || (espreita(2) == 'M' && espreita(3) == '!');
        return recusa(executavel ? QString::fromUtf8("um comentário executável entre os valores de %1").arg(m_tabela)
                                 : QString::fromUtf8("um comentário entre os valores de %1").arg(m_tabela));
    }
    if (c < 0)
        return recusa(QString::fromUtf8("o fim do arquivo a meio das linhas de %1").arg(m_tabela));
    return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve (%1), nas linhas de %2")
                      .arg(QString(QChar(c)), m_tabela));
}

bool LeitorDump::linhaValores(LinhaCopia* linha)
{
    saltaEspacos();
    if (espreita() == '/' && espreita(1) == '*') {
        QVariant v;
        qint64 t = 0;
        return valor(&v, &t);   // names the comment
    }
    if (le() != '(')
        return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve, nas linhas de %1").arg(m_tabela));
    linha->tabela = m_tabela;
    linha->colunas = m_colunas;
    linha->valores.clear();
    qint64 tamanho = 0;
    for (;;) {
        saltaEspacos();
        QVariant v;
        if (!valor(&v, &tamanho))
            return false;
        if (tamanho > m_maximo)
            return recusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20));
        linha->valores << v;
        if (linha->valores.size() > m_colunas.size())
            break;
        saltaEspacos();
        const int c = le();
        if (c == ',')
            continue;
        if (c == ')')
            break;
        if (c == '/' && espreita() == '*')
            return recusa(QString::fromUtf8("um comentário entre os valores de %1").arg(m_tabela));
        return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve, nas linhas de %1").arg(m_tabela));
    }
    if (linha->valores.size() != m_colunas.size())
        return recusa(QString::fromUtf8("uma linha da tabela %1 com outro número de valores que de colunas (%2)")
                          .arg(m_tabela)
                          .arg(m_colunas.size()));
    saltaEspacos();
    const int c = le();
    if (c == ';')
        m_nosValores = false;
    else if (c != ',')
        return recusa(c == '/' ? QString::fromUtf8("um comentário entre as linhas de %1").arg(m_tabela)
                               : QString::fromUtf8("um valor que a cópia do programa não escreve, nas linhas de %1").arg(m_tabela));
    return true;
}

bool LeitorDump::proxima(LinhaCopia* linha)
{
    while (m_erro.isEmpty()) {
        if (m_nosValores)
            return linhaValores(linha);
        saltaEspacos();
        const int c = espreita();
        if (c < 0)
            return false;
        if (c == '-' && espreita(1) == '-' && (espaco(espreita(2)) || espreita(2) < 0)) {
            for (int d = le(); d >= 0 && d != '\n'; d = le()) {
            }
            continue;
        }
        if (c == '/' && espreita(1) == '*') {
            if (!comentario())
                return false;
            continue;
        }
        if (c == '\\') {
            le();
            const int d = le();
            return recusa(QString::fromUtf8("um comando do cliente mariadb (\\%1)").arg(d < 0 ? QString() : QString(QChar(d))));
        }
        if (!letra(c))
            return recusa(naoEscrita(QString(QChar(c)) + QStringLiteral(" ...")));
        QByteArray p;
        palavra(&p);
        if (p == "INSERT") {
            if (!insere())
                return false;
        } else if (p == "SET" || p == "LOCK" || p == "UNLOCK") {
            if (!saltaInstrucao(p))
                return false;
        } else if (p == "DROP" || p == "CREATE") {
            saltaEspacos();
            QByteArray q;
            palavra(&q);
            if (q != "TABLE")
                return recusa(naoEscrita(QString::fromLatin1(p + ' ' + q) + QStringLiteral(" ...")));
            if (p == "DROP" ? !saltaInstrucao(p) : !criaTabela())
                return false;
        } else if (comandoCliente(p)) {
            return recusa(QString::fromUtf8("um comando do cliente mariadb (%1)").arg(QString::fromLatin1(p.toLower())));
        } else if (p == "USE") {
            return recusa(QString::fromUtf8("a mudança de base de dados (USE)"));
        } else {
            return recusa(naoEscrita(QString::fromLatin1(p) + QStringLiteral(" ...")));
        }
    }
    return false;
}

// ---- The SQLite file ------------------------------------------------------------------------------

LeitorSqlite::~LeitorSqlite()
{
    if (m_st)
        sqlite3_finalize(m_st);
    if (m_db)
        sqlite3_close_v2(m_db);
}

Resultado LeitorSqlite::abre(const QString& caminho, qint64 maximoLinha)
{
    m_maximo = maximoLinha;
    if (sqlite3_open_v2(QFile::encodeName(caminho).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    // Nothing of the file's own definitions may run: no triggers, no views, no functions its
    // schema names beyond the harmless ones, no extensions, no writes.
    int x = 0;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, &x);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &x);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &x);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &x);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &x);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FKEY, 0, &x);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, static_cast<int>(qMin<qint64>(maximoLinha, 1000000000)));
    if (sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    return {};
}

ResultadoDe<QHash<QString, QStringList>> LeitorSqlite::tabelas()
{
    const QString danificada = QString::fromUtf8("A base de dados do arquivo está danificada ou não é uma base de dados de empresa.");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, COALESCE(sql, '') FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return Resultado::falha(danificada);
    QStringList nomes;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QByteArray sql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).simplified().toUpper();
        if (sql.startsWith("CREATE VIRTUAL")) {
            sqlite3_finalize(st);
            return Resultado::recusada(mensagemRecusa(QString::fromUtf8("uma tabela virtual (%1)").arg(n), 0));
        }
        nomes << n;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Resultado::falha(danificada);
    QHash<QString, QStringList> r;
    for (const QString& n : std::as_const(nomes)) {
        if (sqlite3_prepare_v2(m_db, "SELECT name, hidden FROM pragma_table_xinfo(?)", -1, &st, nullptr) != SQLITE_OK)
            return Resultado::falha(danificada);
        const QByteArray u = n.toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        QStringList colunas;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString c = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (sqlite3_column_int(st, 1) != 0) {
                sqlite3_finalize(st);
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("uma coluna calculada (%1.%2)").arg(n, c), 0));
            }
            colunas << c;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return Resultado::falha(danificada);
        r.insert(n, colunas);
    }
    return r;
}

Resultado LeitorSqlite::comeca(const QString& tabela, const QStringList& colunas)
{
    if (m_st) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
    m_erro.clear();
    m_recusa = false;
    auto cita = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QStringList lista;
    for (const QString& c : colunas)
        lista << cita(c);
    // A plain scan of the table: no index of the file's is read.
    const QByteArray sql = (QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + cita(tabela)
                            + QStringLiteral(" NOT INDEXED"))
                               .toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("A base de dados do arquivo está danificada (tabela %1).").arg(tabela));
    m_tabela = tabela;
    m_colunas = colunas;
    m_numeroColunas = static_cast<int>(colunas.size());
    return {};
}

bool LeitorSqlite::passo()
{
    if (!m_st)
        return false;
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW) {
        m_recusa = rc == SQLITE_TOOBIG;
        m_erro = rc == SQLITE_TOOBIG
                   ? mensagemRecusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20), 0)
                   : QString::fromUtf8("A base de dados do arquivo está danificada (tabela %1).").arg(m_tabela);
        return false;
    }
    // The row's size: the bytes of its texts and blobs, 8 for a number. The type is asked first,
    // so that no number is turned into text to be measured.
    qint64 tamanho = 0;
    for (int i = 0; i < m_numeroColunas; ++i) {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: tamanho += 8; break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: tamanho += sqlite3_column_bytes(m_st, i); break;
        default: break;
        }
    }
    if (tamanho > m_maximo) {
        m_recusa = true;
        m_erro = mensagemRecusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20), 0);
        return false;
    }
    return true;
}

sqlite3_stmt* LeitorSqlite::proximaNativa()
{
    return passo() ? m_st : nullptr;
}

bool LeitorSqlite::proxima(LinhaCopia* linha)
{
    if (!passo())
        return false;
    linha->tabela = m_tabela;
    linha->colunas = m_colunas;
    linha->valores.clear();
    for (int i = 0; i < m_numeroColunas; ++i) {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER: linha->valores << QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_st, i))); break;
        case SQLITE_FLOAT: linha->valores << QVariant(sqlite3_column_double(m_st, i)); break;
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
            linha->valores << QVariant(QString::fromUtf8(t, sqlite3_column_bytes(m_st, i)));
            break;
        }
        case SQLITE_BLOB: {
            const int n = sqlite3_column_bytes(m_st, i);
            linha->valores << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, i)), n));
            break;
        }
        default: linha->valores << QVariant(); break;
        }
    }
    return true;
}

} // namespace Copias
