/*
 * Packs files into zip archives, deletes entries from them, and lists, tests and extracts them, on
 * libzip. CZip turns its specifications into a checked list of files and entry names, queues the
 * changes on the open archive and has zip_close write them together. CUnZip lists an archive into
 * m_lista, whose selection Unzip then uses after opening the archive again. Both leave the reason
 * of a failure in m_erro and ask for passwords and cancellation through signals that carry
 * pointers to local variables, so a handler must answer before the emit returns.
 */
#include "platform/Zip.h"

#include "platform/Arquivo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Drops the archive with its pending changes on any early return, so the file on disk stays as it
// was. After a successful zip_close the handle is already freed and must be released from the
// pointer, not discarded.
struct DescartaZipW {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipW = std::unique_ptr<zip_t, DescartaZipW>;

struct FechaEntradaZipW {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using EntradaZipW = std::unique_ptr<zip_file_t, FechaEntradaZipW>;

// A failed zip_open gives no archive to ask, only a code; the text is made from a temporary error
// object.
QString erroAberturaZipW(int codigo)
{
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString t = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
}

// To be called while the archive is still open: the message belongs to its handle and is copied
// here.
QString erroDeZipW(zip_t* z)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(z)));
}

bool temCuringa(const QString& s)
{
    // Brackets do not count: a name such as "a[1].txt" is taken as a plain file name.
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

QString comBarras(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// Converts "/" into "\" from the second character on; the position (1-based) just after the
// last one converted, or 1 when none was.
int converteSeparadores(QString& s)
{
    int depois = 1;
    for (int i = 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('/')) {
            s[i] = QLatin1Char('\\');
            // In "a/b/c.txt" the last "/" is at index 3, which gives 5, the 1-based place of "c".
            depois = i + 2;
        }
    }
    return depois;
}

// One entry to pack. Names use "/", and a folder's name ends in one.
struct AFazer {
    QString origem;   // empty: a folder entry
    QString nome;
};

// The conditional cases depend on what the installed libzip defines; a method without a case shows
// its number, as "Unk:99".
QString nomeMetodo(zip_uint16_t m)
{
    switch (m) {
    case ZIP_CM_STORE: return QStringLiteral("Stored");
    case ZIP_CM_DEFLATE: return QStringLiteral("Defl:N");
    case ZIP_CM_BZIP2: return QStringLiteral("BZip2");
#ifdef ZIP_CM_LZMA
    case ZIP_CM_LZMA: return QStringLiteral("LZMA");
#endif
#ifdef ZIP_CM_XZ
    case ZIP_CM_XZ: return QStringLiteral("Xz");
#endif
#ifdef ZIP_CM_ZSTD
    case ZIP_CM_ZSTD: return QStringLiteral("Zstd");
#endif
    default: return QStringLiteral("Unk:%1").arg(m);
    }
}

// Works byte by byte. To LF, a CR goes only when an LF follows, so a lone CR stays. To CRLF, a CR
// is added only when none is there, so an existing CRLF is not doubled. With both asked for, the
// conversion to LF wins.
QByteArray converteFinsLinha(const QByteArray& dados, bool crlfParaLf, bool lfParaCrlf)
{
    QByteArray r;
    r.reserve(dados.size());
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const char c = dados[i];
        if (crlfParaLf && c == '\r' && i + 1 < dados.size() && dados[i + 1] == '\n')
            continue;
        if (lfParaCrlf && !crlfParaLf && c == '\n' && (i == 0 || dados[i - 1] != '\r'))
            r.append('\r');
        r.append(c);
    }
    return r;
}

struct EstadoFechoZipW {
    CZip* zip = nullptr;
    bool cancelar = false;
};

int perguntaCancelarZipW(zip_t*, void* d)
{
    return static_cast<EstadoFechoZipW*>(d)->cancelar ? 1 : 0;
}

} // namespace

// ---- CZip ----------------------------------------------------------------------------------

CZip::CZip(QObject* parent) : QObject(parent)
{
    // With these off, files go in under their bare names, from the named folder alone, and without
    // folder entries.
    m_pastas = false;
    m_nomesPastas = false;
    m_recursivo = false;
}

void CZip::setMessageLevel(int n)
{
    // A level outside 0 to 2 is ignored and the former one stays.
    if (n >= 0 && n <= 2)
        m_nivel = n;
}

QString CZip::FileSpec(int nIndex) const
{
    // Specifications count from 1; an index outside the list gives an empty text.
    if (nIndex < 1 || nIndex > m_padroes.size())
        return {};
    return m_padroes.at(nIndex - 1);
}

int CZip::Zip() { return corre(false); }
int CZip::Delete() { return corre(true); }

// The common run of Zip and Delete. It returns Ok or an error code, and a failure before zip_close
// succeeds leaves the archive file unchanged.
int CZip::corre(bool apagar)
{
    m_erro.clear();
    m_entradas.clear();
    auto falha = [this](int codigo, const QString& texto) {
        m_erro = texto;
        return codigo;
    };
    if (m_padroes.size() > kMaxEspecificacoes)
        return falha(ErroIndice, QString::fromUtf8("Índice fora do intervalo: %1 especificações (máximo %2).")
                                     .arg(m_padroes.size())
                                     .arg(kMaxEspecificacoes));
    if (m_zipFile.trimmed().isEmpty())
        return falha(ErroArquivo, QString::fromUtf8("Não foi indicado o arquivo."));

    // Relative specifications start from this folder. The archive's own path does not: it is
    // opened as given, so a relative one starts from the current folder.
    const QDir base(m_basePath.trimmed().isEmpty() ? QDir::currentPath() : m_basePath);

    if (apagar) {
        int codigo = 0;
        // Without ZIP_CREATE a missing archive is an error, not a new empty one.
        ZipW z(zip_open(QFile::encodeName(m_zipFile).constData(), 0, &codigo));
        if (!z)
            return falha(ErroArquivo, QString::fromUtf8("Não foi possível abrir o arquivo %1: %2")
                                          .arg(QDir::toNativeSeparators(m_zipFile), erroAberturaZipW(codigo)));
        // Deleting only marks an entry, so the count and the indices hold for the whole loop.
        const zip_int64_t n = zip_get_num_entries(z.get(), 0);
        for (const QString& padrao : std::as_const(m_padroes)) {
            const QString s = comBarras(padrao);
            // The "*" of this conversion stops at "/": "*.txt" does not match "docs/a.txt" as a
            // whole name, though it does match its last part.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                s, QRegularExpression::UnanchoredWildcardConversion));
            const QRegularExpression ancorada(QRegularExpression::anchoredPattern(re.pattern()));
            bool algum = false;
            for (zip_int64_t i = 0; i < n; ++i) {
                const char* nm = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
                // An entry already deleted by an earlier specification has no name any more, so it
                // is neither deleted nor listed twice.
                if (!nm)
                    continue;
                const QString nome = QString::fromUtf8(nm);
                const QString curto = nome.section(QLatin1Char('/'), -1);
                // The plain comparison also finds names whose own characters mean something in a
                // wildcard. The last part of the name counts only while folder names are off.
                if (nome == s || ancorada.match(nome).hasMatch() || (!m_nomesPastas && ancorada.match(curto).hasMatch())) {
                    zip_delete(z.get(), static_cast<zip_uint64_t>(i));
                    m_entradas << nome;
                    algum = true;
                }
            }
            // One specification without entries fails the whole run, and the deletions marked so
            // far are dropped with the archive.
            if (!algum)
                return falha(ErroFicheiro, QString::fromUtf8("Não há no arquivo entradas de %1.").arg(padrao));
        }
        if (zip_close(z.get()) != 0)
            return falha(ErroArquivo, QString::fromUtf8("Não foi possível escrever o arquivo %1: %2")
                                          .arg(QDir::toNativeSeparators(m_zipFile), erroDeZipW(z.get())));
        // zip_close has freed the handle; leaving it in the pointer would free it a second time.
        z.release();
        return Ok;
    }

    // The files the specifications name, each with its entry name.
    QList<AFazer> lista;
    QSet<QString> vistos;
    // With folder names on, a file under the base folder is named relative to it: base "/dados"
    // and "/dados/sub/a.txt" give "sub/a.txt". One outside it keeps its full path without the
    // drive and the leading "/": "C:/temp/a.txt" gives "temp/a.txt".
    auto nomeEntrada = [&](const QString& caminho) {
        if (!m_nomesPastas)
            return QFileInfo(caminho).fileName();
        const QString rel = base.relativeFilePath(caminho);
        // Between two Windows drives there is no relative path and Qt returns the absolute one,
        // hence the second test.
        if (!rel.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(rel))
            return comBarras(rel);
        QString semRaiz = comBarras(QDir::cleanPath(caminho));
        const int dois = semRaiz.indexOf(QLatin1Char(':'));
        if (dois >= 0)
            semRaiz = semRaiz.mid(dois + 1);
        while (semRaiz.startsWith(QLatin1Char('/')))
            semRaiz.remove(0, 1);
        return semRaiz;
    };
    auto junta = [&](const QString& caminho, bool pasta) {
        QString nome = nomeEntrada(caminho);
        if (pasta)
            nome += QLatin1Char('/');
        // The first file with a name wins. With folder names off, "a/x.txt" and "b/x.txt" are both
        // "x.txt", and the second is not packed.
        if (vistos.contains(nome))
            return;
        vistos.insert(nome);
        // The empty origin is what tells the adding loop below that this is a folder.
        lista << AFazer{pasta ? QString() : caminho, nome};
    };
    // Hidden and system files are found only when m_ocultos asks for them.
    const QDir::Filters filtros = QDir::Files | QDir::NoDotAndDotDot | QDir::Dirs |
                                  (m_ocultos ? QDir::Hidden | QDir::System : QDir::Filters());
    for (const QString& pedido : std::as_const(m_padroes)) {
        const QString abs = base.absoluteFilePath(comBarras(pedido));
        const QFileInfo fi(abs);
        QString pasta, padrao;
        if (temCuringa(fi.fileName())) {
            pasta = fi.absolutePath();
            padrao = fi.fileName();
        } else if (fi.isDir()) {
            pasta = fi.absoluteFilePath();
            if (m_pastas && m_nomesPastas)
                junta(pasta, true);
        } else if (fi.isFile()) {
            junta(fi.absoluteFilePath(), false);
            continue;
        } else {
            // A missing file stops the run here, before the archive is opened.
            return falha(ErroFicheiro, QString::fromUtf8("O ficheiro %1 não existe.").arg(QDir::toNativeSeparators(abs)));
        }
        QDirIterator it(pasta, filtros, m_recursivo ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        // The pattern must match the whole file name, and case counts on every platform.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(padrao.isEmpty() ? QStringLiteral("*") : padrao));
        bool algum = false;
        while (it.hasNext()) {
            it.next();
            const QFileInfo f = it.fileInfo();
            if (f.isDir()) {
                // The iterator returns subfolders even when it does not enter them; they become
                // entries only in a recursive run that keeps folder names.
                if (m_pastas && m_nomesPastas && m_recursivo)
                    junta(f.absoluteFilePath(), true);
                continue;
            }
            if (!re.match(f.fileName()).hasMatch())
                continue;
            junta(f.absoluteFilePath(), false);
            algum = true;
        }
        // A wildcard that finds nothing is an error; a named folder without files is not.
        if (!algum && !padrao.isEmpty())
            return falha(ErroFicheiro, QString::fromUtf8("Nenhum ficheiro corresponde a %1.").arg(QDir::toNativeSeparators(abs)));
    }
    // Names are checked before the password is asked for and the archive opened, so a bad one
    // costs nothing.
    for (const AFazer& a : std::as_const(lista)) {
        if (!Arquivo::nomeSeguro(a.nome))
            return falha(ErroFicheiro, QString::fromUtf8("Nome inválido dentro do arquivo: %1").arg(a.nome));
    }

    QByteArray password;
    if (m_encrypt) {
        QString p;
        bool cancelar = false;
        emit PasswordRequest(&p, &cancelar);
        // Unzip trims the password too, so blanks around it make no difference between packing and
        // extracting.
        p = p.trimmed();
        if (cancelar || p.isEmpty())
            return falha(SemPassword, QString::fromUtf8("Não foi indicada a palavra-passe do arquivo."));
        password = p.toUtf8();
    }

    int codigo = 0;
    // An existing archive is opened and added to; a missing one is created.
    ZipW z(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_CREATE, &codigo));
    if (!z)
        return falha(ErroArquivo, QString::fromUtf8("Não foi possível abrir o arquivo %1: %2")
                                      .arg(QDir::toNativeSeparators(m_zipFile), erroAberturaZipW(codigo)));

    for (const AFazer& a : std::as_const(lista)) {
        bool cancelar = false;
        emit Cancel(a.nome, &cancelar);
        // Nothing has been written yet, so cancelling at any entry drops those queued before it as
        // well.
        if (cancelar)
            return falha(Cancelado, QString::fromUtf8("Operação cancelada."));
        const QByteArray nomeUtf8 = a.nome.toUtf8();
        const zip_int64_t existente = zip_name_locate(z.get(), nomeUtf8.constData(), ZIP_FL_ENC_UTF_8);
        if (a.origem.isEmpty()) {
            // An existing folder entry is left as it is, and a refresh adds none.
            if (existente < 0 && !m_refresca) {
                // zip_dir_add puts the final "/" back itself.
                QByteArray semBarra = nomeUtf8;
                semBarra.chop(1);
                if (zip_dir_add(z.get(), semBarra.constData(), ZIP_FL_ENC_UTF_8) < 0)
                    return falha(ErroArquivo, erroDeZipW(z.get()));
                m_entradas << a.nome;
            }
            continue;
        }
        const QFileInfo fi(a.origem);
        // A refresh renews what the archive holds and adds nothing new.
        if (m_refresca && existente < 0)
            continue;
        // A file as old as its entry, or older, is skipped; an entry without a date is replaced.
        if ((m_soMaisNovos || m_refresca) && existente >= 0) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(existente), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME) &&
                fi.lastModified().toSecsSinceEpoch() <= static_cast<qint64>(st.mtime))
                continue;
        }
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t* fonte = nullptr;
        // Converting changes the length, so the whole file is read into memory and converted
        // before libzip gets it.
        if (m_crlfParaLf || m_lfParaCrlf) {
            QFile f(a.origem);
            if (!f.open(QIODevice::ReadOnly))
                return falha(ErroFicheiro, QString::fromUtf8("Não foi possível ler o ficheiro %1: %2")
                                               .arg(QDir::toNativeSeparators(a.origem), f.errorString()));
            const QByteArray dados = converteFinsLinha(f.readAll(), m_crlfParaLf, m_lfParaCrlf);
            // Allocated with malloc because libzip frees it with free. At least one byte is asked
            // for: malloc(0) may return null, and an empty file would then look like a failure.
            void* copia = std::malloc(static_cast<size_t>(std::max<qsizetype>(dados.size(), 1)));
            if (copia && !dados.isEmpty())
                std::memcpy(copia, dados.constData(), static_cast<size_t>(dados.size()));
            fonte = copia ? zip_source_buffer_create(copia, static_cast<zip_uint64_t>(dados.size()), 1, &e) : nullptr;
            // Without a source, libzip has not taken the buffer over and it is still ours to free.
            if (!fonte)
                std::free(copia);
        } else {
            // The length -1 means up to the end of the file. The data is read during zip_close, so
            // the file must stay in place until then.
            fonte = zip_source_file_create(QFile::encodeName(a.origem).constData(), 0, -1, &e);
        }
        if (!fonte) {
            const QString t = QString::fromLocal8Bit(zip_error_strerror(&e));
            zip_error_fini(&e);
            return falha(ErroFicheiro, QString::fromUtf8("Não foi possível ler o ficheiro %1: %2")
                                           .arg(QDir::toNativeSeparators(a.origem), t));
        }
        zip_error_fini(&e);
        // An entry of the same name is replaced. On success the source belongs to the archive;
        // only after a failure is it freed here.
        const zip_int64_t indice = zip_file_add(z.get(), nomeUtf8.constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            zip_source_free(fonte);
            return falha(ErroArquivo, QString::fromUtf8("Não foi possível juntar %1 ao arquivo: %2").arg(a.nome, erroDeZipW(z.get())));
        }
        const auto i = static_cast<zip_uint64_t>(indice);
        // The fast deflate: a backup's database is large, and its time matters more than the
        // last few percent of size.
        zip_set_file_compression(z.get(), i, ZIP_CM_DEFLATE, 1);
        // The entry takes the file's own date, which the comparison above relies on in later runs
        // and which Unzip gives back to the extracted file.
        zip_file_set_mtime(z.get(), i, static_cast<time_t>(fi.lastModified().toSecsSinceEpoch()), 0);
        if (!password.isEmpty() && zip_file_set_encryption(z.get(), i, ZIP_EM_AES_256, password.constData()) != 0)
            return falha(ErroArquivo, QString::fromUtf8("Não foi possível cifrar %1: %2").arg(a.nome, erroDeZipW(z.get())));
        m_entradas << a.nome;
        // Told when the entry is queued; compressing and writing come later, in zip_close.
        emit Progress(1, QStringLiteral("  adding: ") + a.nome + QLatin1Char('\n'));
    }

    EstadoFechoZipW estado{this, false};
    zip_register_cancel_callback_with_state(z.get(), perguntaCancelarZipW, nullptr, &estado);
    // The real work is done here: sources are read, compressed, encrypted and written. On failure
    // no queued entry reached the archive, so the list of entries is emptied.
    if (zip_close(z.get()) != 0) {
        m_entradas.clear();
        return falha(ErroArquivo, QString::fromUtf8("Não foi possível escrever o arquivo %1: %2")
                                      .arg(QDir::toNativeSeparators(m_zipFile), erroDeZipW(z.get())));
    }
    z.release();
    return Ok;
}

// ---- CUnZip --------------------------------------------------------------------------------

CUnZip::CUnZip(QObject* parent) : QObject(parent) {}

// Entries count from 1. Outside the list this gives null, which the accessors below turn into an
// empty text, zero or false.
const CUnZip::Entrada* CUnZip::entrada(int i) const
{
    return i >= 1 && i <= m_lista.size() ? &m_lista.at(i - 1) : nullptr;
}

QString CUnZip::Filename(int i) const { return entrada(i) ? entrada(i)->nome : QString(); }
QString CUnZip::FileDirectory(int i) const { return entrada(i) ? entrada(i)->pasta : QString(); }
qint64 CUnZip::FileSize(int i) const { return entrada(i) ? entrada(i)->tamanho : 0; }
qint64 CUnZip::FilePackedSize(int i) const { return entrada(i) ? entrada(i)->comprimido : 0; }
int CUnZip::FileCompressionRatio(int i) const { return entrada(i) ? entrada(i)->razao : 0; }
QDateTime CUnZip::FileDate(int i) const { return entrada(i) ? entrada(i)->data : QDateTime(); }
quint32 CUnZip::FileCRC(int i) const { return entrada(i) ? entrada(i)->crc : 0; }
QString CUnZip::FileCompressionMethod(int i) const { return entrada(i) ? entrada(i)->metodo : QString(); }
bool CUnZip::FileEncrypted(int i) const { return entrada(i) && entrada(i)->cifrado; }
bool CUnZip::FileSelected(int i) const { return entrada(i) && entrada(i)->seleccionado; }

bool CUnZip::setFileSelected(int i, bool b)
{
    if (!entrada(i))
        return false;
    m_lista[i - 1].seleccionado = b;
    return true;
}

void CUnZip::setZipFile(const QString& s)
{
    m_zipFile = s;
    // The list and its selection belong to the former archive. Directory has to run again before
    // entries can be selected.
    m_lista.clear();
}

bool CUnZip::Directory()
{
    m_erro.clear();
    int codigo = 0;
    ZipW z(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_RDONLY, &codigo));
    if (!z) {
        m_erro = QString::fromUtf8("Não foi possível abrir o arquivo %1: %2")
                     .arg(QDir::toNativeSeparators(m_zipFile), erroAberturaZipW(codigo));
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose data cannot be read is left out, as folder entries are below, so a place
        // in the list is not an index in the archive.
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name)
            continue;
        Entrada e;
        e.original = QString::fromUtf8(st.name);
        QString convertido = e.original;
        const int depois = converteSeparadores(convertido);
        // For "a/b/c.txt" the position is 5: the first 3 characters, "a\b", are the folder and the
        // rest from index 4, "c.txt", is the name.
        if (depois > 1) {
            e.pasta = convertido.left(depois - 2);
            e.nome = convertido.mid(depois - 1);
        } else {
            e.nome = convertido;
        }
        if (e.nome.isEmpty())
            continue;   // a folder entry
        e.tamanho = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        e.comprimido = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : 0;
        // The percentage saved: 1000 bytes packed into 250 give 75. It is negative when packing
        // made the entry larger, and 0 for an empty one, which also avoids dividing by zero.
        e.razao = e.tamanho > 0 ? static_cast<int>(100 - (e.comprimido * 100) / e.tamanho) : 0;
        if (st.valid & ZIP_STAT_MTIME) {
            QDateTime d = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.mtime));
            // The seconds are dropped from the date shown; Unzip reads the exact time from the
            // archive again.
            d.setTime(QTime(d.time().hour(), d.time().minute()));
            e.data = d;
        }
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.metodo = (st.valid & ZIP_STAT_COMP_METHOD) ? nomeMetodo(st.comp_method) : QString();
        e.cifrado = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.indice = i;
        m_lista << e;
    }
    z.reset();
    return true;
}

// Extracts the chosen entries, or only reads them through when testing. It stops at the first
// failure; files finished before it stay on disk and in m_extraidos.
bool CUnZip::Unzip()
{
    m_erro.clear();
    m_extraidos.clear();
    if (m_zipFile.isEmpty()) {
        m_erro = QString::fromUtf8("Não foi indicado o arquivo.");
        return false;
    }
    int codigo = 0;
    // The consistency check makes this opening stricter than Directory's, so an archive that could
    // be listed may still be refused here.
    ZipW z(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo));
    if (!z) {
        m_erro = QString::fromUtf8("Não foi possível abrir o arquivo %1: %2")
                     .arg(QDir::toNativeSeparators(m_zipFile), erroAberturaZipW(codigo));
        return false;
    }
    // Every name is checked before anything is written.
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    QHash<QString, zip_int64_t> porNome;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nm = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        const QString nome = nm ? QString::fromUtf8(nm) : QString();
        // This covers entries that are not selected too: one bad name refuses the whole archive.
        if (!Arquivo::nomeSeguro(nome)) {
            m_erro = QString::fromUtf8("O arquivo %1 tem uma entrada que ficaria fora da pasta: %2")
                         .arg(QDir::toNativeSeparators(m_zipFile), nome);
            return false;
        }
        porNome.insert(nome, i);
    }
    // The include list: the selected entries, or every entry when all or none are selected.
    QList<zip_int64_t> escolhidas;
    int seleccionadas = 0;
    for (const Entrada& e : std::as_const(m_lista))
        seleccionadas += e.seleccionado ? 1 : 0;
    // Without a call to Directory the list is empty and everything is extracted. A partial
    // selection holds no folder entries, since the list has none.
    if (seleccionadas == 0 || seleccionadas == m_lista.size()) {
        for (zip_int64_t i = 0; i < n; ++i)
            escolhidas << i;
    } else {
        QSet<zip_int64_t> ja;
        for (const Entrada& e : std::as_const(m_lista)) {
            if (!e.seleccionado)
                continue;
            // Looked up by name because the archive is opened anew. Among entries of the same name
            // the last one is found, and a name no longer there is skipped.
            const zip_int64_t i = porNome.value(e.original, -1);
            if (i >= 0 && !ja.contains(i)) {
                ja.insert(i);
                escolhidas << i;
            }
        }
    }
    // The sizes the archive declares are added up first, so one that is too large is refused
    // before a password is asked for or a file written.
    qint64 declarados = 0;
    bool cifradas = false;
    for (zip_int64_t i : std::as_const(escolhidas)) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0) {
            declarados += (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
            cifradas = cifradas || ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE);
        }
    }
    // A negative limit means none; a total equal to the limit still passes.
    if (m_limite >= 0 && declarados > m_limite) {
        m_erro = QString::fromUtf8("O arquivo %1 excede o tamanho permitido.").arg(QDir::toNativeSeparators(m_zipFile));
        return false;
    }
    QByteArray password;
    // Asked for once, and only when a chosen entry is encrypted.
    if (cifradas) {
        QString p;
        bool cancelar = false;
        emit PasswordRequest(&p, &cancelar);
        p = p.trimmed();
        if (cancelar || p.isEmpty()) {
            m_erro = QString::fromUtf8("Não foi indicada a palavra-passe do arquivo.");
            return false;
        }
        password = p.toUtf8();
    }

    const QDir destino(m_pasta.isEmpty() ? QDir::currentPath() : m_pasta);
    if (!m_testa && !destino.mkpath(QStringLiteral("."))) {
        m_erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(destino.path()));
        return false;
    }
    // These answers hold for the rest of this run only.
    bool nenhumMais = false, todos = false;
    qint64 escritos = 0;
    for (zip_int64_t i : std::as_const(escolhidas)) {
        const QString original = QString::fromUtf8(zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0));
        if (original.endsWith(QLatin1Char('/'))) {
            if (m_usaPastas && !m_testa)
                destino.mkpath(original);
            continue;
        }
        // Without folders "docs/a.txt" becomes "a.txt". Entries that end in the same name then
        // share a target, and the later one goes through the overwrite rules below.
        QString nome = m_usaPastas ? original : original.section(QLatin1Char('/'), -1);
        if (m_espacos)
            nome.replace(QLatin1Char(' '), QLatin1Char('_'));
        QString mostrado = original;
        converteSeparadores(mostrado);
        bool cancelar = false;
        emit Cancel(mostrado, &cancelar);
        if (cancelar) {
            m_erro = QString::fromUtf8("Operação cancelada.");
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st);
        const QString alvo = destino.filePath(nome);
        if (!m_testa && QFileInfo::exists(alvo)) {
            const QFileInfo fi(alvo);
            // A target of the same date or newer is kept. An older one still needs the permission
            // to overwrite below.
            if (m_soMaisNovos && (st.valid & ZIP_STAT_MTIME) && fi.lastModified().toSecsSinceEpoch() >= static_cast<qint64>(st.mtime))
                continue;
            if (!m_sobrepoe && !todos) {
                // With no one to ask, or after a "none" answer, the existing file stays.
                if (nenhumMais || !m_pergunta)
                    continue;
                // The preset answer keeps the file when no handler replies.
                int resposta = Nao;
                emit OverwritePrompt(mostrado, &resposta);
                if (resposta == Nenhum)
                    nenhumMais = true;
                if (resposta == Todos)
                    todos = true;
                if (resposta != Sim && resposta != Todos)
                    continue;
            }
        }
        // In a mixed archive the password is passed for plain entries as well; libzip uses it only
        // for encrypted ones.
        EntradaZipW f(password.isEmpty()
                          ? zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0)
                          : zip_fopen_index_encrypted(z.get(), static_cast<zip_uint64_t>(i), 0, password.constData()));
        if (!f) {
            m_erro = QString::fromUtf8("Não foi possível ler %1 do arquivo: %2").arg(original, erroDeZipW(z.get()));
            return false;
        }
        // Stays null when testing. QSaveFile writes to a temporary file and replaces the target on
        // commit, so a failure halfway leaves the old file whole.
        std::unique_ptr<QSaveFile> saida;
        if (!m_testa) {
            // The archive need not hold an entry for the folder, nor hold it before its files.
            if (!QFileInfo(alvo).absoluteDir().mkpath(QStringLiteral("."))) {
                m_erro = QString::fromUtf8("Não foi possível criar a pasta de %1.").arg(QDir::toNativeSeparators(alvo));
                return false;
            }
            saida = std::make_unique<QSaveFile>(alvo);
            if (!saida->open(QIODevice::WriteOnly)) {
                m_erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(alvo), saida->errorString());
                return false;
            }
        }
        QByteArray bloco(1 << 16, Qt::Uninitialized);
        // Kept from one block to the next: when a block ends in CR and the next begins with LF, no
        // second CR is added.
        bool cr = false;
        for (;;) {
            const zip_int64_t lidos = zip_fread(f.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
            // Damage shows up here, a checksum that does not match included, because the entry is
            // read to its end; that is what testing relies on.
            if (lidos < 0) {
                m_erro = QString::fromUtf8("O arquivo %1 está danificado (%2): %3")
                             .arg(QDir::toNativeSeparators(m_zipFile), original,
                                  QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(f.get()))));
                return false;
            }
            if (lidos == 0)
                break;
            // Counts the bytes really unpacked, over all entries and when testing too, as the
            // declared sizes may be missing or wrong. CRs added later are not counted.
            escritos += lidos;
            if (m_limite >= 0 && escritos > m_limite) {
                m_erro = QString::fromUtf8("O arquivo %1 excede o tamanho permitido.").arg(QDir::toNativeSeparators(m_zipFile));
                return false;
            }
            if (!saida)
                continue;
            // No copy is made: parte points into bloco, so it must be written before the next read
            // fills the block again.
            QByteArray parte = QByteArray::fromRawData(bloco.constData(), lidos);
            if (m_crlf) {
                QByteArray c;
                c.reserve(parte.size() + parte.size() / 16);
                for (char ch : std::as_const(parte)) {
                    if (ch == '\n' && !cr)
                        c.append('\r');
                    c.append(ch);
                    cr = ch == '\r';
                }
                parte = c;
            }
            if (saida->write(parte) != parte.size()) {
                m_erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(alvo), saida->errorString());
                return false;
            }
        }
        if (saida) {
            if (!saida->commit()) {
                m_erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(alvo), saida->errorString());
                return false;
            }
            // Set after the commit, on the file in its final place. A date that cannot be set does
            // not fail the extraction.
            if (st.valid & ZIP_STAT_MTIME) {
                QFile escrito(alvo);
                if (escrito.open(QIODevice::ReadWrite))
                    escrito.setFileTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.mtime)), QFileDevice::FileModificationTime);
            }
            // Holds only files really written, not those skipped or tested, under their final
            // names.
            m_extraidos << comBarras(nome);
        }
        emit Progress(1, (m_testa ? QStringLiteral("    testing: ") : QStringLiteral("  inflating: ")) + mostrado + QLatin1Char('\n'));
    }
    return true;
}

// Null pointers are skipped, and missing parts of the version read as 0. The date is left
// untouched.
void CUnZip::GetVersion(int* lMajor, int* lMinor, int* lRevision, QDateTime* dDate, QString* sExtraInfo) const
{
    Q_UNUSED(dDate);
    const QString v = QString::fromLatin1(zip_libzip_version());
    const QStringList partes = v.split(QLatin1Char('.'));
    if (lMajor)
        *lMajor = partes.value(0).toInt();
    if (lMinor)
        *lMinor = partes.value(1).toInt();
    // Takes the digits before any suffix: "1a" gives 1.
    if (lRevision)
        *lRevision = partes.value(2).section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0).toInt();
    if (sExtraInfo)
        *sExtraInfo = QStringLiteral("libzip ") + v;
}
