/*
 * Reads the rows of a company backup, from a MariaDB dump or an SQLite file, one at a time, and
 * stops at the first thing the program's catalogue does not know or its backup does not write.
 * CatalogoCopia holds the known tables and columns, and both readers check names against it.
 * LeitorDump parses bytes as they arrive: proxima() walks the statements, criaTabela() notes
 * definitions, insere() fixes the columns of the rows that follow, and linhaValores() reads one
 * row per call. LeitorSqlite needs its calls in order: abre(), tabelas(), then comeca() for a
 * table and proxima() or proximaNativa() until false. A false means the end or a failure, told
 * apart by the stored error.
 */
#include "data/administracao/LeitorCopia.h"

#include "data/DialectoDdl.h"
#include "data/Esquema.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <limits>

#include <sqlite3.h>

namespace Copias {

namespace {

// Bytes asked of the device at a time, 1048576. The dump is never held whole: espreita() drops
// what was consumed before it appends another block.
constexpr qsizetype kBloco = 1 << 20;
// The longest comment, and the longest statement that is skipped (SET, LOCK, DROP TABLE, CREATE
// TABLE): the dump's own are far shorter.
constexpr qsizetype kMaximoComentario = 4096;
// Counted in bytes by saltaAte() and saltaTexto() together, so a long quoted text inside a skipped
// statement uses up the same allowance as the code around it.
constexpr qint64 kMaximoSaltada = 1 << 20;
// The longest declaration of a column, and of a table's options, that is kept to be read.
constexpr qsizetype kMaximoDeclaracao = 4096;
// The one table of the catalogue, matched without regard to case, in which columns added by users
// are accepted. In the others an unlisted column refuses the archive.
const QString kCabecalhos = QStringLiteral("vrelcabstk");

// These three take the int that espreita() returns, so the -1 of the end of the file is in none of
// the classes and a loop built on them stops there by itself.
bool espaco(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool letra(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool algarismo(int c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1 for another byte and for the end of the file. valor()
// relies on that -1 both to end a literal and to notice an odd number of digits.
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

QString byteDoArquivo(int c)
{
    return textoDoArquivo(QByteArray(1, static_cast<char>(c)));
}

QString naoEscrita(const QString& o)
{
    return QString::fromUtf8("uma instrução que a cópia do programa não escreve (%1)").arg(o);
}

// The words that begin a command of the mariadb client rather than a statement.
bool comandoCliente(const QByteArray& p)
{
    // The word must be whole and already in upper case, as palavra() leaves it. proxima() asks
    // this after the statements it accepts, and refuses what remains in either case, so a word
    // added here changes the message and not what a dump may contain.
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
    // The sandbox mark is compared exactly as written, before the change to upper case. That
    // change serves the comparisons below and alters nothing that is kept.
    const QByteArray t = corpo.trimmed();
    if (prefixo == "M!" && t == "\\- enable the sandbox mode")
        return true;
    const QByteArray m = t.toUpper();
    // One setting statement per comment: a semicolon would allow a second statement to follow the
    // SET, so its presence refuses the comment even when it stands inside quotes.
    if (m.startsWith("SET ") && !m.contains(';'))
        return true;
    if (!m.startsWith("ALTER TABLE "))
        return false;
    // Exactly five words once runs of blanks are joined: "ALTER TABLE `X` DISABLE KEYS" passes.
    // The size of at least 3 asks for one character between the backquotes. A name with a blank in
    // it splits into more words and is refused.
    const QList<QByteArray> p = m.simplified().split(' ');
    return p.size() == 5 && (p.at(3) == "DISABLE" || p.at(3) == "ENABLE") && p.at(4) == "KEYS"
        && p.at(2).size() >= 3 && p.at(2).startsWith('`') && p.at(2).endsWith('`');
}

// Whether a catalogue type holds numbers alone. A Chave answers false here because its form
// depends on the archive; colunaNumerica() settles it from the declared columns. The switch has no
// default, so a compiler that checks enumerations can point out a type added later.
bool numerica(Dialecto::TipoCampo t)
{
    using Dialecto::TipoCampo;
    switch (t) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::Numero:
    case TipoCampo::Duplo:
    case TipoCampo::AutoNumero: return true;
    case TipoCampo::Chave:       // a number or, in the GUID form, a text
    case TipoCampo::Texto:
    case TipoCampo::Memo:
    case TipoCampo::Data:
    case TipoCampo::DataHora: return false;
    }
    return false;
}

// The user column codes whose values must be numbers, out of the six that colunaUtilizador()
// tries. A new numeric code belongs in both places, or text would be let into its columns.
bool codigoNumerico(int tipo) { return tipo == 2 || tipo == 3 || tipo == 5; }

// A declared type as the program compares it: lower case, no blanks, and the display width the
// servers write after an integer type ("int(11)") left out.
QString tipoComparavel(QString t)
{
    // Blanks go first so that the pattern need not allow for them: "INT (11)" becomes "int(11)"
    // and then "int". Lengths of other types stay, so "varchar(50)" and "varchar(60)" remain
    // different.
    t = t.toLower().remove(QLatin1Char(' '));
    static const QRegularExpression largura(QStringLiteral("^((?:tiny|small|medium|big)?int)\\(\\d+\\)"));
    return t.replace(largura, QStringLiteral("\\1"));
}

} // namespace

QString textoDoArquivo(const QByteArray& bytes, int maximo)
{
    QString r;
    const QString t = QString::fromUtf8(bytes);
    int n = 0;
    for (qsizetype i = 0; i < t.size() && n < maximo; ++i, ++n) {
        const QChar c = t.at(i);
        // A surrogate pair is one character to the reader, so both halves are copied together and
        // count once. Cutting between them would leave half a character at the end.
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            r += c;
            r += t.at(++i);
        } else if (c == QChar::ReplacementCharacter || !c.isPrint() || c.isSurrogate()) {
            r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            r += c;
        }
    }
    if (n >= maximo && r.size() < t.size())
        r += QStringLiteral("...");
    return r;
}

// Finds a user column's code by working backwards: it asks the dialect how the program would
// declare each code and takes the first whose text matches the archive's. No table of type names
// is kept here, so a change in the dialect is followed without touching this. A code of 0 in the
// result means that no code matched, and the callers refuse the column.
ColunaUtilizadorCopia colunaUtilizador(Dialecto::TipoBD tipo, const QString& nome, const QString& declarado)
{
    const QString d = tipoComparavel(declarado);
    static const QRegularExpression texto(QStringLiteral("\\((\\d{1,4})\\)"));
    // The length matters to code 202 alone. "varchar(50)" gives 50, and the dialect is then asked
    // for a 202 of length 50. "decimal(10,2)" has no lone number in parentheses and leaves 0, as
    // does a length of five digits.
    qint64 tamanho = 0;
    if (const auto m = texto.match(d); m.hasMatch())
        tamanho = m.captured(1).toLongLong();
    for (int codigo : {2, 3, 5, 7, 202, 203}) {
        const int t = codigo == 202 ? static_cast<int>(tamanho) : 0;
        const QString programa = Dialecto::tipoColunaUtilizador(tipo, codigo, t);
        if (!programa.isEmpty() && tipoComparavel(programa) == d)
            return {nome, codigo, codigo == 202 ? tamanho : 0};
    }
    return {nome, 0, 0};
}

CatalogoCopia::CatalogoCopia(const QList<Tabela>& tabelas)
{
    // Keys are lower case while the value keeps the catalogue's own spelling. Lookups therefore
    // ignore case, and the names passed on come from the catalogue rather than from the archive.
    for (const Tabela& t : tabelas)
        m_tabelas.insert(t.nome.toLower(), t);
}

// Builds the catalogue from the program's own schema, so a table or column added there is accepted
// in archives without a change here.
CatalogoCopia CatalogoCopia::daEmpresa()
{
    QList<Tabela> r;
    for (const Esquema::Tabela& t : Esquema::tabelasEmpresa()) {
        Tabela c{t.nome, {}, t.nome.compare(kCabecalhos, Qt::CaseInsensitive) == 0};
        bool autoNumero = false, ordem = false;
        for (const Esquema::Campo& f : t.campos) {
            c.colunas.insert(f.nome.toLower(),
                             Coluna{f.nome, numerica(f.tipo), f.tipo == Dialecto::TipoCampo::Chave, f.ordemCriacao});
            // Gathered over the whole table, since the bound on its counter depends on two facts
            // together: it has a creation order column and no auto-numbered one.
            autoNumero = autoNumero || f.tipo == Dialecto::TipoCampo::AutoNumero;
            ordem = ordem || f.ordemCriacao;
        }
        // A creation order's counter may be any number a 64-bit column holds (every save refused
        // at the bound spends one past it on the servers): the restore takes the one its rows
        // need, whatever the archive states (escreveContadores).
        if (ordem && !autoNumero)
            c.maiorContador = std::numeric_limits<qint64>::max();
        r << c;
    }
    return CatalogoCopia(r);
}

const CatalogoCopia::Tabela* CatalogoCopia::tabela(const QString& nome) const
{
    // The pointer returned points into this catalogue and is good while the catalogue lives
    // unchanged. Null means an unknown table, which the callers turn into a refusal.
    const auto it = m_tabelas.constFind(nome.toLower());
    return it == m_tabelas.cend() ? nullptr : &it.value();
}

// Null when the catalogue lacks the column. That is not yet a refusal: the callers may still
// accept it as a column added by users.
const CatalogoCopia::Coluna* CatalogoCopia::coluna(const Tabela& t, const QString& nome)
{
    const auto it = t.colunas.constFind(nome.toLower());
    return it == t.colunas.cend() ? nullptr : &it.value();
}

bool colunaNumerica(const CatalogoCopia::Tabela* tabela, const TabelaArquivo& arquivo, const QString& coluna)
{
    // A key column counts as numeric unless the archive's own declarations show keys in GUID form,
    // so arquivo.declaradas must be filled before this is asked. For a LeitorDump that means the
    // CREATE TABLE comes before the INSERT.
    if (const CatalogoCopia::Coluna* c = tabela ? CatalogoCopia::coluna(*tabela, coluna) : nullptr)
        return c->numerica || (c->chave && Esquema::chavesGuid(arquivo.nome, arquivo.declaradas) == false);
    // Reached for columns outside the catalogue. They are looked up among the user columns noted
    // from the archive's definition, and one found in neither place is treated as not numeric.
    for (const ColunaUtilizadorCopia& u : arquivo.doUtilizador)
        if (u.nome.compare(coluna, Qt::CaseInsensitive) == 0)
            return codigoNumerico(u.tipo);
    return false;
}

// The message for names outside the catalogue, as opposed to mensagemRecusa(), which is for
// content that a backup does not write. A line of 0, as the SQLite reader passes, leaves the place
// out.
QString mensagemDesconhecida(const QString& oQue, qint64 linha)
{
    // The place is built first and both texts go into a single arg() call. Two calls in a row
    // would search the inserted text again, and a "%2" inside a name from the archive would be
    // taken for a marker.
    const QString onde = linha > 0 ? QString::fromUtf8(" (na linha %1)").arg(linha) : QString();
    return QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém %1, que o programa não conhece%2. "
                             "A empresa não foi alterada.")
        .arg(oQue, onde);
}

QString mensagemRecusa(const QString& oQue, qint64 linha)
{
    // The comma is part of the inserted text in both cases, so the sentence keeps its punctuation
    // with a line number and without one.
    const QString onde = linha > 0 ? QString::fromUtf8(", na linha %1,").arg(linha) : QStringLiteral(",");
    return QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém %1%2 "
                             "que uma cópia de segurança do programa não escreve. A empresa não foi alterada.")
        .arg(oQue, onde);
}

// ---- The MariaDB dump ---------------------------------------------------------------------------

LeitorDump::LeitorDump(QIODevice* origem, const CatalogoCopia& catalogo, qint64 maximoLinha)
    : m_origem(origem)
    , m_catalogo(catalogo)
    , m_maximo(maximoLinha)
{
}

// Looks k bytes ahead without consuming, reading more of the device as needed; -1 past the end.
// Bytes come back as 0 to 255, so a byte of 0xFF cannot be mistaken for that -1.
int LeitorDump::espreita(qsizetype k)
{
    while (m_pos + k >= m_bloco.size()) {
        if (m_fim)
            return -1;
        // Consumed bytes are dropped just before a read, when little is left to move. The buffer
        // thus stays near one block however long the dump is, and positions in it do not outlast a
        // call.
        if (m_pos > 0) {
            m_bloco.remove(0, m_pos);
            m_pos = 0;
        }
        const QByteArray mais = m_origem->read(kBloco);
        // Once the device gives nothing, m_fim keeps later calls from asking it again. Bytes still
        // in the buffer remain readable, because the loop's condition is tested before m_fim.
        if (mais.isEmpty()) {
            m_fim = true;
            return -1;
        }
        m_bloco += mais;
    }
    return static_cast<unsigned char>(m_bloco.at(m_pos + k));
}

// The one place that consumes input, so the line count is kept here. Moving m_pos elsewhere would
// put the line numbers of the messages out.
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

// Keeps the first refusal and drops later ones, so the cause nearest the start is the one
// reported. It returns false for use in "return recusa(...)", which carries the failure up to
// proxima().
bool LeitorDump::recusa(const QString& oQue)
{
    if (m_erro.isEmpty())
        m_erro = oQue;
    return false;
}

bool LeitorDump::desconhecida(const QString& oQue)
{
    // The flag must be set before recusa() fills m_erro, and only if no error is there yet.
    // Otherwise an earlier refusal would be worded as an unknown name.
    if (m_erro.isEmpty())
        m_desconhecida = true;
    return recusa(oQue);
}

QString LeitorDump::mensagem() const
{
    // The line is where reading stopped, which may lie below the start of the statement when that
    // runs over several lines.
    return m_desconhecida ? mensagemDesconhecida(m_erro, m_linha) : mensagemRecusa(m_erro, m_linha);
}

// Reads a word of letters, digits and underscores into upper case. An empty result, with false,
// means that the next byte starts no word and was left unread. It stops at 64 characters, which
// bounds the memory a run of letters can take.
bool LeitorDump::palavra(QByteArray* p)
{
    p->clear();
    while ((letra(espreita()) || algarismo(espreita())) && p->size() < 64)
        p->append(static_cast<char>(le()));
    *p = p->toUpper();
    return !p->isEmpty();
}

// Reads a quoted or a bare name. Quoted, a doubled backquote stands for one, so `a``b` gives a`b.
// Lengths are counted in bytes, before decoding.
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
        // The limit here lets a 65th byte in on purpose: it is what makes the test below refuse a
        // longer name instead of cutting it at 64 and going on with the rest.
        while ((letra(espreita()) || algarismo(espreita()) || espreita() == '$') && b.size() <= 64)
            b.append(static_cast<char>(le()));
    }
    if (b.isEmpty() || b.size() > 64)
        return recusa(naoEscrita(QString::fromUtf8("um nome de tabela ou de coluna inválido")));
    *n = QString::fromUtf8(b);
    return true;
}

// Looks a table up and records the refusal itself, so callers just return false when they get
// null.
const CatalogoCopia::Tabela* LeitorDump::tabelaConhecida(const QString& nome)
{
    const CatalogoCopia::Tabela* t = m_catalogo.tabela(nome);
    if (!t)
        desconhecida(QString::fromUtf8("a tabela %1").arg(textoDoArquivo(nome.toUtf8())));
    return t;
}

// Consumes one comment, whose opening proxima() has seen but not read. Plain comments are dropped;
// an executable one has to match what a backup writes. The prefix keeps its version digits for the
// message, as in "!40101".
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
        while (algarismo(espreita()) && prefixo.size() < 16)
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
        // The first closing mark ends the comment here, which is a sound reading only while no
        // second comment opens inside.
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
                          .arg(QString::fromLatin1(prefixo), textoDoArquivo(corpo.simplified())));
    // The version digits are cut off before the comparison: "!40101" is judged as "!" and
    // "M!999999" as "M!".
    if (!corpoExecutavelDaCopia(prefixo.left(prefixo.startsWith('M') ? 2 : 1), corpo))
        return recusa(QString::fromUtf8("um comentário executável (/*%1 %2)").arg(QString::fromLatin1(prefixo), textoDoArquivo(corpo.simplified())));
    // A dump ends an executable comment that stands as a statement with ";". It is taken here
    // because proxima() expects a word or a comment next and would refuse a lone semicolon.
    saltaEspacos();
    if (espreita() == ';')
        le();
    return true;
}

// Past a quoted text (its opening quote read), as the server's escaping writes it.
bool LeitorDump::saltaTexto(int aspa, qint64* lidos, const QString& onde)
{
    // Returns once the closing quote has been consumed. The content is dropped, yet it still
    // counts in lidos, the caller's running total.
    for (;;) {
        const int d = le();
        if (d < 0)
            return recusa(QString::fromUtf8("o fim do arquivo a meio de um texto"));
        if (++*lidos > kMaximoSaltada)
            return recusa(naoEscrita(onde + QStringLiteral(" ...")));
        // A backslash takes the next byte with it, so the quote in 'it\'s' does not end the text.
        // Within backquotes it is an ordinary character and escapes nothing.
        if (d == '\\' && aspa != '`') {
            le();
            continue;
        }
        // A doubled quote is one quote inside the text: the second is consumed and the text goes
        // on.
        if (d == aspa) {
            if (espreita() != aspa)
                return true;
            le();
        }
    }
}

// Reads to the first of fins outside quotes and parentheses (the one found in *fim), keeping in
// texto, when given, what stands outside quotes (up to kMaximoDeclaracao). A comment refuses.
bool LeitorDump::saltaAte(const QByteArray& fins, const QString& onde, int* fim, QByteArray* texto, qint64* lidos)
{
    int nivel = 0;
    for (;;) {
        const int c = le();
        if (c < 0)
            return recusa(QString::fromUtf8("o fim do arquivo a meio de uma instrução (%1)").arg(onde));
        if (++*lidos > kMaximoSaltada)
            return recusa(naoEscrita(onde + QStringLiteral(" ...")));
        // Tested before the parentheses are counted, so the ")" that closes the column list, met
        // at level 0, ends the item. In "decimal(10,2) NOT NULL," the first comma is at level 1
        // and is passed over; the last one ends the declaration.
        if (nivel == 0 && fins.contains(static_cast<char>(c))) {
            *fim = c;
            return true;
        }
        // Beyond the limit the text stops growing while reading goes on. An opening quote is kept
        // but what it encloses is not, so words inside a quoted default or comment cannot be taken
        // for part of the declaration.
        if (texto && texto->size() < kMaximoDeclaracao)
            texto->append(static_cast<char>(c));
        // The level does not go below 0 on a stray ")". A negative level would keep the end marks
        // from being recognised, and reading would run on into the statements that follow.
        if (c == '(')
            ++nivel;
        else if (c == ')')
            nivel = qMax(0, nivel - 1);
        else if ((c == '/' && espreita() == '*') || c == '#' || (c == '-' && espreita() == '-'))
            return recusa(QString::fromUtf8("um comentário dentro de uma instrução (%1)").arg(onde));
        else if ((c == '\'' || c == '"' || c == '`') && !saltaTexto(c, lidos, onde))
            return false;
    }
}

// Skips a statement to its ";".
bool LeitorDump::saltaInstrucao(const QByteArray& palavra, QByteArray* texto)
{
    // The count starts anew for each statement, so the allowance is per statement and not for the
    // dump.
    qint64 lidos = 0;
    int fim = 0;
    return saltaAte(";", QString::fromLatin1(palavra), &fim, texto, &lidos);
}

// Reads a definition whose CREATE TABLE has been consumed and notes the table's columns, user
// columns and counter. The entry is stored at the very end, so a definition refused halfway leaves
// nothing in m_tabelas.
bool LeitorDump::criaTabela()
{
    saltaEspacos();
    QString nomeTabela;
    if (!nome(&nomeTabela))
        return false;
    if (nomeTabela.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0) {   // IF NOT EXISTS
        QByteArray p;
        saltaEspacos();
        palavra(&p);
        saltaEspacos();
        palavra(&p);
        saltaEspacos();
        if (!nome(&nomeTabela))
            return false;
    }
    // A dot after the name means that it was qualified with a database. A restore loads into one
    // database, so such a name is refused.
    if (espreita() == '.')
        return recusa(naoEscrita(QStringLiteral("CREATE TABLE ") + textoDoArquivo(nomeTabela.toUtf8())));
    const CatalogoCopia::Tabela* t = tabelaConhecida(nomeTabela);
    if (!t)
        return false;
    const QString chave = t->nome.toLower();
    // insere() makes an entry as well, so a definition that comes after rows of the same table is
    // refused here too.
    if (m_tabelas.contains(chave))
        return recusa(QString::fromUtf8("a tabela %1 definida duas vezes").arg(t->nome));
    saltaEspacos();
    const QString onde = QStringLiteral("CREATE TABLE ") + t->nome;
    if (le() != '(')
        return recusa(naoEscrita(onde));
    // The items of the parenthesis: a column begins with its quoted name; a key or an index with
    // its word, and is skipped.
    TabelaArquivo a{t->nome, {}, {}, -1, {}};
    QSet<QString> vistas;
    qint64 lidos = 0;
    // The loop runs while items end in a comma and stops when saltaAte() reports the closing
    // parenthesis. The count lidos is shared by the items, so the size limit is for the list as a
    // whole.
    for (int fim = ','; fim == ',';) {
        saltaEspacos();
        QByteArray declaracao;
        if (espreita() != '`') {
            if (!saltaAte(",)", onde, &fim, nullptr, &lidos))
                return false;
            continue;
        }
        QString c;
        if (!nome(&c))
            return false;
        if (!saltaAte(",)", onde, &fim, &declaracao, &lidos))
            return false;
        QString nomeColuna;
        // The catalogue is asked first and its spelling is used. A name it lacks can pass only in
        // the table that takes user columns, and only if the dialect finds the name valid.
        if (const CatalogoCopia::Coluna* col = CatalogoCopia::coluna(*t, c)) {
            nomeColuna = col->nome;
        } else if (t->colunasUtilizador && Dialecto::nomeColunaUtilizadorValido(c)) {
            // The type that begins the declaration, as the program declares a user column.
            static const QRegularExpression tipo(QStringLiteral("^\\s*([A-Za-z]+\\s*(?:\\(\\s*\\d+\\s*(?:,\\s*\\d+\\s*)?\\))?)"));
            // Only the type is captured, not what follows: " varchar(50) DEFAULT NULL" gives
            // "varchar(50)", which is what colunaUtilizador() can compare.
            const auto m = tipo.match(QString::fromLatin1(declaracao));
            const ColunaUtilizadorCopia u = colunaUtilizador(Dialecto::TipoBD::MySQL, c, m.captured(1));
            if (u.tipo == 0)
                return recusa(QString::fromUtf8("a coluna %1.%2 de um tipo que o programa não dá às colunas dos utilizadores (%3)")
                                  .arg(t->nome, c, textoDoArquivo(declaracao.simplified(), 30)));
            if (a.doUtilizador.size() >= kMaximoColunasUtilizador)
                return recusa(QString::fromUtf8("mais de %1 colunas dos utilizadores na tabela %2").arg(kMaximoColunasUtilizador).arg(t->nome));
            a.doUtilizador << u;
            nomeColuna = c;
        } else {
            return desconhecida(QString::fromUtf8("a coluna %1.%2").arg(t->nome, textoDoArquivo(c.toUtf8())));
        }
        // Compared in lower case, as the lookups are, so two spellings of one name count as a
        // repetition.
        if (vistas.contains(nomeColuna.toLower()))
            return recusa(QString::fromUtf8("a coluna %1.%2 definida duas vezes").arg(t->nome, nomeColuna));
        vistas.insert(nomeColuna.toLower());
        a.colunas << nomeColuna;
        // The whole declaration is handed over with the name, because colunaNumerica() later uses
        // these entries to tell numeric keys from GUID ones.
        a.declaradas << Dialecto::colunaDeclarada(nomeColuna, QString::fromLatin1(declaracao));
    }
    // The table's options, up to the ";": its counter among them.
    QByteArray opcoes;
    if (!saltaInstrucao("CREATE TABLE", &opcoes))
        return false;
    static const QRegularExpression contador(QStringLiteral("\\bAUTO_INCREMENT\\s*=\\s*(\\d+)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = contador.match(QString::fromLatin1(opcoes)); m.hasMatch()) {
        bool ok = false;
        // A 64-bit number has at most 19 digits. With more, ok stays false and the counter is
        // refused; with 19, toLongLong() reports an overflow itself, so 9999999999999999999 is
        // refused as well. A table that states no counter keeps the -1 given above.
        a.contador = m.captured(1).size() <= 19 ? m.captured(1).toLongLong(&ok) : -1;
        if (!ok || a.contador > t->maiorContador)
            return recusa(QString::fromUtf8("um contador da tabela %1 fora dos limites (%2)").arg(t->nome, textoDoArquivo(m.captured(1).toUtf8(), 30)));
    }
    m_colunasVistas.insert(chave, vistas);
    m_tabelas.insert(chave, a);
    return true;
}

// Reads an INSERT up to and including VALUES and leaves the rows unread. It fixes the table and
// columns that linhaValores() will use until the statement ends.
bool LeitorDump::insere()
{
    saltaEspacos();
    QByteArray p;
    palavra(&p);
    if (p != "INTO")
        return recusa(naoEscrita(QStringLiteral("INSERT ") + QString::fromLatin1(p)));
    saltaEspacos();
    QString nomeTabela;
    if (!nome(&nomeTabela))
        return false;
    if (espreita() == '.')
        return recusa(naoEscrita(QStringLiteral("INSERT INTO ") + textoDoArquivo(nomeTabela.toUtf8()) + QStringLiteral(" ...")));
    const CatalogoCopia::Tabela* t = tabelaConhecida(nomeTabela);
    if (!t)
        return false;
    const QString chave = t->nome.toLower();
    // The operator [] creates the entry when no definition came first. The two references stay
    // good because nothing is inserted into either container before the function returns.
    TabelaArquivo& a = m_tabelas[chave];
    a.nome = t->nome;
    QSet<QString>& vistas = m_colunasVistas[chave];
    saltaEspacos();
    QStringList colunas;
    if (espreita() == '(') {
        le();
        QSet<QString> nestas;
        for (;;) {
            saltaEspacos();
            QString c;
            if (!nome(&c))
                return false;
            QString nomeColuna;
            if (const CatalogoCopia::Coluna* col = CatalogoCopia::coluna(*t, c)) {
                nomeColuna = col->nome;
            } else {
                // User columns are known solely from the table's definition, so rows that name
                // them are refused when no CREATE TABLE came before.
                for (const ColunaUtilizadorCopia& u : std::as_const(a.doUtilizador))
                    if (u.nome.compare(c, Qt::CaseInsensitive) == 0)
                        nomeColuna = u.nome;
                if (nomeColuna.isEmpty())
                    return desconhecida(QString::fromUtf8("a coluna %1.%2").arg(t->nome, textoDoArquivo(c.toUtf8())));
            }
            // A repeated column would give one row two values for the same place, so it is refused
            // even when the spellings differ in case.
            if (nestas.contains(nomeColuna.toLower()))
                return recusa(QString::fromUtf8("a coluna %1.%2 nomeada duas vezes numa instrução").arg(t->nome, nomeColuna));
            nestas.insert(nomeColuna.toLower());
            colunas << nomeColuna;
            saltaEspacos();
            const int d = le();
            if (d == ')')
                break;
            if (d != ',')
                return recusa(naoEscrita(QStringLiteral("INSERT INTO ") + t->nome + QStringLiteral(" ...")));
        }
        saltaEspacos();
    }
    palavra(&p);
    if (p != "VALUES")
        return recusa(naoEscrita(QStringLiteral("INSERT INTO ") + t->nome + QStringLiteral(" ") + QString::fromLatin1(p)));
    // An INSERT without a column list gives its values in the order of the definition, which is
    // the order in which criaTabela() filled a.colunas.
    if (colunas.isEmpty())
        colunas = a.colunas;
    if (colunas.isEmpty())
        return recusa(QString::fromUtf8("linhas da tabela %1 sem os nomes das suas colunas").arg(t->nome));
    // Columns that rows name but the definition did not list are added, so a.colunas covers what
    // the rows read carry. With a.colunas itself as the list, nothing is new and it stays
    // unchanged.
    for (const QString& c : std::as_const(colunas))
        if (!vistas.contains(c.toLower())) {
            vistas.insert(c.toLower());
            a.colunas << c;
        }
    // Both lists run parallel to colunas, one entry for each position, so that linhaValores() can
    // check a value by its index without looking names up for every row.
    m_numericas.clear();
    m_ordens.clear();
    for (const QString& c : std::as_const(colunas)) {
        m_numericas << colunaNumerica(t, a, c);
        const CatalogoCopia::Coluna* k = CatalogoCopia::coluna(*t, c);
        m_ordens << (k && k->ordem);
    }
    m_tabela = t->nome;
    m_colunas = colunas;
    // From here proxima() goes straight to linhaValores(), until the ";" after the last row turns
    // this off.
    m_nosValores = true;
    return true;
}

// Reads one value: a quoted text, a hexadecimal literal, NULL, a _binary text or a number. It adds
// the value's size to tamanho, which the caller carries through the row, and sets numero for
// unquoted numbers alone. Another form refuses the dump.
bool LeitorDump::valor(QVariant* v, qint64* tamanho, bool* numero)
{
    *numero = false;
    auto grande = [&] {
        return recusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20));
    };
    const int c = espreita();
    // A quoted text, as the server's escaping writes it. An empty one is an empty text, never
    // a null one (which the writer would bind as NULL).
    auto texto = [&](QByteArray* b) -> bool {
        le();
        b->resize(0);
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
                // A doubled quote: the second is consumed and one is appended below, so 'it''s'
                // reads as it's.
                le();
            }
            b->append(static_cast<char>(d));
            if (++*tamanho > m_maximo)
                return grande();
        }
    };
    if (c == '\'') {
        QByteArray b("");
        if (!texto(&b))
            return false;
        *v = b.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(QString::fromUtf8(b));
        return true;
    }
    // This must come before the number branch, where the leading 0 would be read as a whole number
    // and the x left over. Two digits make a byte: 0x4A4B gives the bytes 4A and 4B, and 0x4A4 is
    // refused for its missing half.
    if (c == '0' && (espreita(1) == 'x' || espreita(1) == 'X')) {
        le();
        le();
        QByteArray b("");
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
    // Words are compared in upper case, so "_binary" in the dump matches "_BINARY". A text after
    // that word stays as bytes, whereas a plain quoted text is decoded from UTF-8.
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
            QByteArray b("");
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
        // Accepts one point, and one exponent after at least one digit: "-1.5e-3" is read whole.
        // The test after the loop asks for a digit at the end, which turns away "-", "5." and
        // "1e".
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
        // A whole number that fits 64 bits becomes an integer. One with a point, an exponent or
        // too many digits stays as its text, so 1.10 and 99999999999999999999 keep their digits
        // instead of being rounded to a double.
        const qlonglong i = (!ponto && !expoente) ? n.toLongLong(&inteiro) : 0;
        *v = inteiro ? QVariant(i) : QVariant(QString::fromLatin1(n));
        *numero = true;
        return true;
    }
    if (c == '/' && espreita(1) == '*') {
        // Looking ahead by up to three bytes tells the two kinds of comment apart for the message.
        // Both are refused among values.
        const bool executavel = espreita(2) == '!' || (espreita(2) == 'M' && espreita(3) == '!');
        return recusa(executavel ? QString::fromUtf8("um comentário executável entre os valores de %1").arg(m_tabela)
                                 : QString::fromUtf8("um comentário entre os valores de %1").arg(m_tabela));
    }
    if (c < 0)
        return recusa(QString::fromUtf8("o fim do arquivo a meio das linhas de %1").arg(m_tabela));
    return recusa(QString::fromUtf8("um valor que a cópia do programa não escreve (%1), nas linhas de %2").arg(byteDoArquivo(c), m_tabela));
}

// Reads one parenthesised row and the mark after it. A comma leaves m_nosValores set, so the next
// call reads another row; a semicolon clears it and proxima() returns to statements. The caller
// may use the row only when this returns true.
bool LeitorDump::linhaValores(LinhaCopia* linha)
{
    saltaEspacos();
    if (espreita() == '/' && espreita(1) == '*') {
        QVariant v;
        qint64 t = 0;
        bool n = false;
        return valor(&v, &t, &n);   // names the comment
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
        bool numero = false;
        if (!valor(&v, &tamanho, &numero))
            return false;
        // Needed besides the checks in valor(): a number adds its size there without a comparison,
        // so a row of many numbers would not be stopped otherwise.
        if (tamanho > m_maximo)
            return recusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20));
        const qsizetype i = linha->valores.size();
        // What counts is how the value was written: '5' in quotes is refused in a numeric column
        // though its text is a number, while NULL passes. The index is compared first because a
        // surplus value has no column.
        if (i < m_numericas.size() && m_numericas.at(i) && !numero && !v.isNull())
            return recusa(QString::fromUtf8("na coluna %1.%2, que guarda números, um valor que não é um número").arg(m_tabela, m_colunas.at(i)));
        // A whole number as the value itself says (a server would round 5.5 to a tie), from 1
        // (a server would number a 0 or a NULL itself, placing the row after all the others).
        if (i < m_ordens.size() && m_ordens.at(i)) {
            if (v.isNull())
                return recusa(QString::fromUtf8("uma linha da tabela %1 sem ordem de criação").arg(m_tabela));
            // valor() gives an integer only for whole numbers within 64 bits, so "5.0" and "1e3"
            // arrive as text and are refused here, as is a number too large to fit.
            if (v.typeId() != QMetaType::LongLong)
                return recusa(QString::fromUtf8("uma ordem de criação da tabela %1 que não é um número inteiro (%2)")
                                  .arg(m_tabela, textoDoArquivo(v.toString().toUtf8(), 30)));
            if (v.toLongLong() < 1)
                return recusa(QString::fromUtf8("uma ordem de criação da tabela %1 fora dos limites (%2)").arg(m_tabela).arg(v.toLongLong()));
        }
        linha->valores << v;
        // One value too many is enough to know that the row is wrong. With 3 columns the loop ends
        // at the 4th value, so a row cannot grow without limit, and the comparison after it
        // reports the mismatch.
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
    // The end of the file gives -1 here and is refused like another wrong byte, so a dump cut
    // between two rows does not pass for a finished one.
    const int c = le();
    if (c == ';')
        m_nosValores = false;
    else if (c != ',')
        return recusa(c == '/' ? QString::fromUtf8("um comentário entre as linhas de %1").arg(m_tabela)
                               : QString::fromUtf8("um valor que a cópia do programa não escreve, nas linhas de %1").arg(m_tabela));
    return true;
}

// Gives the next row of the dump, handling the statements in between on the way. On false the
// stored error decides: empty means that the dump ended between statements, otherwise it was
// refused. After a refusal the loop's condition makes later calls return false at once.
bool LeitorDump::proxima(LinhaCopia* linha)
{
    while (m_erro.isEmpty()) {
        if (m_nosValores)
            return linhaValores(linha);
        saltaEspacos();
        const int c = espreita();
        if (c < 0)
            return false;
        // Two dashes begin a comment only when a blank or the end of the file follows, as in
        // MariaDB. Without it they fall through to the refusal further down.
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
        // A backslash at the start of a statement is a command of the mariadb client. The byte
        // after it is read so that the message can name the command.
        if (c == '\\') {
            le();
            const int d = le();
            return recusa(QString::fromUtf8("um comando do cliente mariadb (\\%1)").arg(d < 0 ? QString() : byteDoArquivo(d)));
        }
        if (!letra(c))
            return recusa(naoEscrita(byteDoArquivo(c) + QStringLiteral(" ...")));
        QByteArray p;
        palavra(&p);
        if (p == "INSERT") {
            // On success the loop goes round again, finds m_nosValores set and reads the first
            // row.
            if (!insere())
                return false;
        } else if (p == "SET" || p == "LOCK" || p == "UNLOCK") {
            // These statements are passed over to their semicolon and their content is not kept.
            // saltaInstrucao() still refuses comments inside them and excessive length.
            if (!saltaInstrucao(p))
                return false;
        } else if (p == "DROP" || p == "CREATE") {
            saltaEspacos();
            QByteArray q;
            palavra(&q);
            if (q != "TABLE")
                return recusa(naoEscrita(QString::fromLatin1(p + ' ' + q) + QStringLiteral(" ...")));
            // A DROP TABLE is passed over, while a CREATE TABLE is read, since the columns it
            // declares are needed to judge the rows.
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
    // The statement goes before the connection it belongs to: sqlite3_close_v2() with one still
    // open would put off the real closing until it is finalised.
    if (m_st)
        sqlite3_finalize(m_st);
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Opens the file for reading and must succeed before the other methods are used. When it fails,
// the destructor still releases the handle, which SQLite may hand out even for a failed open. With
// NOMUTEX the connection has no lock of its own, so two threads must not use it at once.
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
    // SQLite then gives SQLITE_TOOBIG for a longer text, blob or row, which passo() words as a
    // refusal. The cap of 1000000000 also keeps the value within an int: a limit of 3 GB would not
    // fit in one.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, static_cast<int>(qMin<qint64>(maximoLinha, 1000000000)));
    if (sqlite3_exec(m_db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    return {};
}

namespace {

QString textoColuna(sqlite3_stmt* st, int i)
{
    // The length is passed on so that a text with a zero byte inside is read whole instead of
    // ending there.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// A statement of the reader's, finalised when it goes.
struct InstrucaoSqlite {
    sqlite3_stmt* st = nullptr;
    // Finalising a null statement does nothing, so a failed prepare needs no care. A copy of this
    // struct would finalise the same statement twice; keep it as a local and pass on st.
    ~InstrucaoSqlite() { sqlite3_finalize(st); }
};

} // namespace

// Checks the whole schema against the catalogue before rows are read and gives the tables found,
// keyed by lower-case name. Damage gives falha() and content that does not belong gives
// recusada(), so the caller can tell the two apart.
ResultadoDe<TabelasArquivo> LeitorSqlite::tabelas(const CatalogoCopia& catalogo)
{
    const QString danificada = QString::fromUtf8("A base de dados do arquivo está danificada ou não é uma base de dados de empresa.");
    // Pointers into catalogo, good during this call. The names are gathered first, so the
    // statement on the schema is finished before the columns are asked for table by table.
    QList<const CatalogoCopia::Tabela*> lidas;
    bool temSequencias = false;
    {
        InstrucaoSqlite i;
        if (sqlite3_prepare_v2(m_db, "SELECT name, COALESCE(sql, '') FROM sqlite_master WHERE type = 'table'", -1, &i.st, nullptr) != SQLITE_OK)
            return Resultado::falha(danificada);
        int rc;
        while ((rc = sqlite3_step(i.st)) == SQLITE_ROW) {
            const QString n = textoColuna(i.st, 0);
            if (n.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0) {
                temSequencias = true;
                continue;
            }
            // Names beginning with "sqlite_" are reserved for SQLite's own tables, such as its
            // statistics, so they are left out instead of being refused as unknown.
            if (n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            const QByteArray sql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(i.st, 1))).simplified().toUpper();
            if (sql.startsWith("CREATE VIRTUAL"))
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("uma tabela virtual (%1)").arg(textoDoArquivo(n.toUtf8())), 0));
            const CatalogoCopia::Tabela* t = catalogo.tabela(n);
            if (!t)
                return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a tabela %1").arg(textoDoArquivo(n.toUtf8())), 0));
            lidas << t;
        }
        // A loop that ended on something other than SQLITE_DONE stopped early. Without this test a
        // damaged file would pass as one with fewer tables.
        if (rc != SQLITE_DONE)
            return Resultado::falha(danificada);
    }
    TabelasArquivo r;
    for (const CatalogoCopia::Tabela* t : std::as_const(lidas)) {
        InstrucaoSqlite i;
        if (sqlite3_prepare_v2(m_db, "SELECT name, type, hidden FROM pragma_table_xinfo(?)", -1, &i.st, nullptr) != SQLITE_OK)
            return Resultado::falha(danificada);
        const QByteArray u = t->nome.toUtf8();
        sqlite3_bind_text(i.st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        TabelaArquivo a{t->nome, {}, {}, -1, {}};
        int rc;
        while ((rc = sqlite3_step(i.st)) == SQLITE_ROW) {
            const QString c = textoColuna(i.st, 0);
            a.declaradas << Dialecto::colunaDeclarada(c, textoColuna(i.st, 1));
            // A value above 0 marks a hidden or generated column. Its content is computed rather
            // than stored, so it cannot be restored as data.
            if (sqlite3_column_int(i.st, 2) != 0)
                return Resultado::recusada(
                    mensagemRecusa(QString::fromUtf8("uma coluna calculada (%1.%2)").arg(t->nome, textoDoArquivo(c.toUtf8())), 0));
            if (const CatalogoCopia::Coluna* col = CatalogoCopia::coluna(*t, c)) {
                a.colunas << col->nome;
                continue;
            }
            if (!t->colunasUtilizador || !Dialecto::nomeColunaUtilizadorValido(c))
                return Resultado::recusada(mensagemDesconhecida(QString::fromUtf8("a coluna %1.%2").arg(t->nome, textoDoArquivo(c.toUtf8())), 0));
            const ColunaUtilizadorCopia col = colunaUtilizador(Dialecto::TipoBD::SQLite, c, textoColuna(i.st, 1));
            if (col.tipo == 0)
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("a coluna %1.%2 de um tipo que o programa não dá às colunas "
                                                                            "dos utilizadores (%3)")
                                                              .arg(t->nome, c, textoDoArquivo(textoColuna(i.st, 1).toUtf8(), 30)),
                                                          0));
            if (a.doUtilizador.size() >= kMaximoColunasUtilizador)
                return Resultado::recusada(mensagemRecusa(
                    QString::fromUtf8("mais de %1 colunas dos utilizadores na tabela %2").arg(kMaximoColunasUtilizador).arg(t->nome), 0));
            a.doUtilizador << col;
            a.colunas << c;
        }
        if (rc != SQLITE_DONE)
            return Resultado::falha(danificada);
        r.insert(t->nome.toLower(), a);
    }
    // The counters of the auto-numbered tables: the last number each gave.
    if (temSequencias) {
        InstrucaoSqlite i;
        if (sqlite3_prepare_v2(m_db, "SELECT name, seq FROM sqlite_sequence", -1, &i.st, nullptr) != SQLITE_OK)
            return Resultado::falha(danificada);
        int rc;
        while ((rc = sqlite3_step(i.st)) == SQLITE_ROW) {
            // The table is found by its lower-case name, the key used above. A counter whose table
            // is not among those read is passed over.
            const auto t = r.find(textoColuna(i.st, 0).toLower());
            if (t == r.end())
                continue;
            if (sqlite3_column_type(i.st, 1) != SQLITE_INTEGER)
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("um contador da tabela %1 que não é um número").arg(t->nome), 0));
            // SQLite keeps the last number given: the next one is within the columns' bound.
            const qint64 ultimo = sqlite3_column_int64(i.st, 1);
            // The bound is exclusive because one is added below: a last number of 41 gives a
            // counter of 42, and the largest accepted gives kMaximoContador itself. The result is
            // the next number to give, as AUTO_INCREMENT states it in a dump.
            if (ultimo < 0 || ultimo >= kMaximoContador)
                return Resultado::recusada(
                    mensagemRecusa(QString::fromUtf8("um contador da tabela %1 fora dos limites (%2)").arg(t->nome).arg(ultimo), 0));
            t->contador = ultimo + 1;
        }
        if (rc != SQLITE_DONE)
            return Resultado::falha(danificada);
    }
    return r;
}

// Prepares the reading of one table and can be called again for the next. The names should be
// those that tabelas() returned: SQLite may take a double-quoted name that matches no column as a
// text instead of failing.
Resultado LeitorSqlite::comeca(const QString& tabela, const QStringList& colunas)
{
    // The previous table's statement is released first, or preparing the new one over m_st would
    // lose it. The error state is cleared too, so it speaks of this table alone.
    if (m_st) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
    m_erro.clear();
    m_recusa = false;
    // Quotes a name for SQL by doubling the quotes inside it: a"b becomes "a""b".
    auto cita = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QStringList lista;
    for (const QString& c : colunas)
        lista << cita(c);
    // A plain scan of the table: no index of the file's is read.
    const QByteArray sql = (QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + cita(tabela)
                            + QStringLiteral(" NOT INDEXED"))
                               .toUtf8();
    // On failure m_st is left null, so passo() returns false with no error set. The caller has to
    // look at this result rather than rely on the reading loop.
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("A base de dados do arquivo está danificada (tabela %1).").arg(tabela));
    m_tabela = tabela;
    m_colunas = colunas;
    m_numeroColunas = static_cast<int>(colunas.size());
    return {};
}

// Moves to the next row and checks its size, for both ways of reading. False with m_erro empty is
// the end of the table. Callers stop at the first false, since a further step after SQLITE_DONE
// would start the scan again.
bool LeitorSqlite::passo()
{
    if (!m_st)
        return false;
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW) {
        // m_recusa separates a row over the limit, which is a refusal, from a file that cannot be
        // read.
        m_recusa = rc == SQLITE_TOOBIG;
        m_erro = rc == SQLITE_TOOBIG
                   ? mensagemRecusa(QString::fromUtf8("uma linha da tabela %1 com mais de %2 MB").arg(m_tabela).arg(m_maximo >> 20), 0)
                   : QString::fromUtf8("A base de dados do arquivo está danificada (tabela %1).").arg(m_tabela);
        return false;
    }
    // The row's size: the bytes of its texts and blobs, 8 for a number. The type is asked first,
    // so that no number is turned into text to be measured.
    qint64 tamanho = 0;
    // SQLite's own limit may be less strict than m_maximo, which is capped when it is set, so the
    // values are added up here. Three integers and a text of 100 bytes make 124; a NULL counts
    // nothing.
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
    // Gives the row as the statement itself, without building a QVariant for each value. The
    // statement still belongs to this reader: use its columns before the next call and do not
    // finalise or step it.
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
        // The type is that of the stored value and not of the column, because SQLite lets the two
        // differ. A text in an integer column therefore arrives as a text.
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER: linha->valores << QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_st, i))); break;
        case SQLITE_FLOAT: linha->valores << QVariant(sqlite3_column_double(m_st, i)); break;
        case SQLITE_TEXT: linha->valores << QVariant(textoColuna(m_st, i)); break;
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
