/*
 * Writes, lists and extracts zip archives through libzip, and installs one over an existing folder
 * by way of a swap that can be resumed. Each public operation fills a Resultado: ok is set at the
 * very end, and a failure leaves its reason in erro. extrai plans all the entries before it writes
 * one. instala builds on it: it extracts into a staging folder beside the target, checks what came
 * out, writes a journal and then moves the files by renames. The journal must reach the disk
 * before the first rename and go last, because retomaInstalacao works from it and from what it
 * finds on disk.
 */
#include "platform/Arquivo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace Arquivo {

namespace {

// The text that zip_error_strerror returns belongs to the error object, so it is copied into a
// QString here and the caller may end the error straight away.
QString textoErroZip(zip_error_t* e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// A failed zip_open leaves a number and no archive to ask for the message, so a temporary error
// object is built from the number. Its text has to be taken before zip_error_fini.
QString textoErroAbertura(int codigo)
{
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString t = textoErroZip(&e);
    zip_error_fini(&e);
    return t;
}

// Discarding closes the archive without writing changes, which suits a reader and a writer that
// gave up alike. After a successful zip_close the handle no longer exists, so the pointer must be
// released by hand.
struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, FechaZip>;

// An open entry reads from its archive, so a FicheiroZipPtr is declared after the ZipPtr it
// depends on and is destroyed before it.
struct FechaFicheiroZip {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using FicheiroZipPtr = std::unique_ptr<zip_file_t, FechaFicheiroZip>;

// ZIP_CHECKCONS makes libzip compare the archive's own records as it opens, so an inconsistent
// archive fails here and not halfway through a read. The message is written through erro
// unchecked, so the caller must pass a string.
ZipPtr abreLeitura(const QString& caminho, QString* erro)
{
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
    if (!z) {
        *erro = QString::fromUtf8("Não foi possível abrir o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho),
                                                                                 textoErroAbertura(codigo));
        return {};
    }
    return ZipPtr(z);
}

// Progress and cancel state shared with libzip's callbacks while an archive is written.
struct EstadoEscrita {
    // Points at the caller's function, which has to outlive zip_close.
    const Progresso* progresso = nullptr;
    // Raised by aoProgredir and read by aoPerguntarCancelar and, after a failed close, by escreve;
    // once raised it stays so.
    bool cancelar = false;
};

// libzip ignores what a progress callback thinks of the operation, so a false answer is only noted
// here and takes effect when aoPerguntarCancelar is asked. An empty function counts as no
// callback.
void aoProgredir(zip_t*, double fraccao, void* dados)
{
    auto* e = static_cast<EstadoEscrita*>(dados);
    if (e->progresso && *e->progresso && !(*e->progresso)(fraccao))
        e->cancelar = true;
}

// A nonzero answer makes zip_close give up with an error.
int aoPerguntarCancelar(zip_t*, void* dados)
{
    return static_cast<EstadoEscrita*>(dados)->cancelar ? 1 : 0;
}

// Names built with backslashes are split and compared like the others after this: "a\b.txt"
// becomes "a/b.txt". Only the separators change; "." and ".." parts are left for nomeSeguro to
// judge.
QString normaliza(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The deepest part of a path that exists on disk.
QString ascendenteExistente(const QString& caminho)
{
    // With only /d/a on disk, /d/a/b/c.txt climbs to /d/a/b and stops at /d/a. A broken link does
    // not exist for exists(), which follows it, hence the second test that stops the climb there
    // too.
    QFileInfo fi(caminho);
    while (!fi.exists() && !fi.isSymLink()) {
        const QString pai = fi.absolutePath();
        // The root is its own parent; without this the climb would not end.
        if (pai == fi.absoluteFilePath())
            break;
        fi = QFileInfo(pai);
    }
    return fi.absoluteFilePath();
}

// The slash added to the root keeps a neighbour with the same beginning out: /opt/app2 is not
// inside /opt/app. Both paths are compared as text, so they must already be absolute and tidy.
bool dentroDe(const QString& canonico, const QString& raizCanonica)
{
    return canonico == raizCanonica || canonico.startsWith(raizCanonica + QLatin1Char('/'));
}

} // namespace

// Refuses an empty or absolute name, one with a colon (a drive letter on Windows) and one with a
// ".." part, even where the path would end inside the folder, as "a/../b" does. It works on a
// normalised copy, so callers may pass the name as stored.
bool nomeSeguro(const QString& nome)
{
    const QString n = normaliza(nome);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return false;
    // A name made of "." and slashes alone points at the folder itself, so at least one real part
    // is asked for. "docs/" passes, as the empty part after its slash is skipped.
    bool temParte = false;
    for (const QString& parte : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String(".."))
            return false;
        if (parte != QLatin1String("."))
            temParte = true;
    }
    return temParte;
}

// libzip leaves the disk alone until zip_close, so a return before it keeps whatever was at
// caminho. The source files are read during that close too, and must still be there then.
Resultado escreve(const QString& caminho, const QList<Ficheiro>& ficheiros, const Progresso& progresso)
{
    Resultado r;
    if (ficheiros.isEmpty()) {
        r.erro = QString::fromUtf8("Não há ficheiros para arquivar.");
        return r;
    }
    // Done before the archive is opened, so that a missing source is reported by its own path and
    // not as a failure of the final write.
    for (const Ficheiro& f : ficheiros) {
        const QFileInfo fi(f.origem);
        if (!fi.isFile() || !fi.isReadable()) {
            r.erro = QString::fromUtf8("O ficheiro %1 não existe ou não pode ser lido.")
                         .arg(QDir::toNativeSeparators(f.origem));
            return r;
        }
    }

    int codigo = 0;
    ZipPtr z(zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo));
    if (!z) {
        r.erro = QString::fromUtf8("Não foi possível criar o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho),
                                                                                  textoErroAbertura(codigo));
        return r;
    }

    for (const Ficheiro& f : ficheiros) {
        // An empty nome takes the source's file name: /tmp/a/b.txt is stored as "b.txt".
        const QString nome = normaliza(f.nome.isEmpty() ? QFileInfo(f.origem).fileName() : f.nome);
        if (!nomeSeguro(nome)) {
            r.erro = QString::fromUtf8("Nome inválido dentro do arquivo: %1").arg(nome);
            return r;
        }
        zip_error_t e;
        zip_error_init(&e);
        // Start 0 and length -1 take the file from its beginning to its end.
        zip_source_t* fonte = zip_source_file_create(QFile::encodeName(f.origem).constData(), 0, -1, &e);
        if (!fonte) {
            r.erro = QString::fromUtf8("Não foi possível ler o ficheiro %1: %2")
                         .arg(QDir::toNativeSeparators(f.origem), textoErroZip(&e));
            zip_error_fini(&e);
            return r;
        }
        zip_error_fini(&e);
        const QByteArray nomeUtf8 = nome.toUtf8();
        // Without the overwrite flag a name already in the archive makes the addition fail, so two
        // sources under one name end the whole operation.
        const zip_int64_t indice = zip_file_add(z.get(), nomeUtf8.constData(), fonte, ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            // The archive takes ownership of the source only when the addition succeeds; on
            // failure it is still ours to free, and after a success it must not be freed.
            zip_source_free(fonte);
            r.erro = QString::fromUtf8("Não foi possível juntar %1 ao arquivo: %2").arg(nome, textoErroZip(zip_get_error(z.get())));
            return r;
        }
        zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 0);
        r.ficheiros << nome;
    }

    // libzip keeps the address of this local and uses it inside zip_close below, while it is still
    // alive. The 0.01 asks for a report about once for each hundredth of the work.
    EstadoEscrita estado;
    estado.progresso = &progresso;
    zip_register_progress_callback_with_state(z.get(), 0.01, aoProgredir, nullptr, &estado);
    zip_register_cancel_callback_with_state(z.get(), aoPerguntarCancelar, nullptr, &estado);

    // A failed close leaves the archive open, which is why its error can still be read and z still
    // has something to discard. The cancel flag separates the user's stop from a real failure.
    if (zip_close(z.get()) != 0) {
        r.cancelado = estado.cancelar;
        r.erro = r.cancelado ? QString::fromUtf8("Operação cancelada.")
                             : QString::fromUtf8("Não foi possível escrever o arquivo %1: %2")
                                   .arg(QDir::toNativeSeparators(caminho), textoErroZip(zip_get_error(z.get())));
        r.ficheiros.clear();
        return r;   // the unique_ptr discards the unfinished archive
    }
    z.release();   // closed by zip_close
    // The archive is already complete, so the answer to this last report is not looked at.
    if (progresso)
        progresso(1.0);
    r.ok = true;
    return r;
}

// entradas may be null; the names go into the result either way. It is emptied at the start and
// again if an entry cannot be read, so a failure does not leave a partial or earlier list in it.
// Names are given as stored, backslashes included.
Resultado lista(const QString& caminho, QList<Entrada>* entradas)
{
    Resultado r;
    if (entradas)
        entradas->clear();
    ZipPtr z = abreLeitura(caminho, &r.erro);
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            r.erro = QString::fromUtf8("Entrada ilegível no arquivo %1: %2")
                         .arg(QDir::toNativeSeparators(caminho), textoErroZip(zip_get_error(z.get())));
            if (entradas)
                entradas->clear();
            return r;
        }
        Entrada e;
        e.nome = QString::fromUtf8(st.name);
        // st.valid tells which fields libzip filled in; an unknown size counts as 0.
        e.tamanho = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        // Zip has no separate kind for folders: a name that ends in a slash is one.
        e.pasta = e.nome.endsWith(QLatin1Char('/'));
        r.ficheiros << e.nome;
        if (entradas)
            entradas->append(e);
    }
    r.ok = true;
    return r;
}

// nome must match the stored name exactly, letter case and path included, and plays no part in
// where the data goes: ficheiro alone decides that. A negative maxBytes means no limit. The data
// goes through QSaveFile, so a failure on the way leaves an earlier ficheiro as it was.
Resultado extraiEntrada(const QString& caminho, const QString& nome, const QString& ficheiro, qint64 maxBytes)
{
    Resultado r;
    ZipPtr z = abreLeitura(caminho, &r.erro);
    if (!z)
        return r;
    const zip_int64_t i = zip_name_locate(z.get(), nome.toUtf8().constData(), 0);
    if (i < 0) {
        r.erro = QString::fromUtf8("O arquivo %1 não tem \"%2\".").arg(QDir::toNativeSeparators(caminho), nome);
        return r;
    }
    FicheiroZipPtr origem(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
    if (!origem) {
        r.erro = QString::fromUtf8("Não foi possível ler \"%1\" do arquivo: %2").arg(nome, textoErroZip(zip_get_error(z.get())));
        return r;
    }
    QSaveFile saida(ficheiro);
    if (!saida.open(QIODevice::WriteOnly)) {
        r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                     .arg(QDir::toNativeSeparators(ficheiro), saida.errorString());
        return r;
    }
    // Left unfilled because zip_fread writes each byte before it is used.
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    qint64 feito = 0;
    for (;;) {
        const zip_int64_t lidos = zip_fread(origem.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
        // libzip compares the checksum when the entry's data runs out, so damage may show only on
        // the last read. The loop therefore goes on until a read gives 0.
        if (lidos < 0) {
            r.erro = QString::fromUtf8("O arquivo está danificado (\"%1\"): %2").arg(nome, textoErroZip(zip_file_get_error(origem.get())));
            return r;
        }
        if (lidos == 0)
            break;
        feito += lidos;
        // Tested before the block is written. With a limit of 100 bytes an entry of exactly 100
        // passes, and the block that brings the count to 101 ends it.
        if (maxBytes >= 0 && feito > maxBytes) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo %2 ocupa mais de %3 MB descompactada, o máximo permitido.")
                         .arg(nome, QDir::toNativeSeparators(caminho))
                         .arg(maxBytes / (1024 * 1024));
            return r;
        }
        if (saida.write(bloco.constData(), lidos) != lidos) {
            r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                         .arg(QDir::toNativeSeparators(ficheiro), saida.errorString());
            return r;
        }
    }
    if (!saida.commit()) {
        r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                     .arg(QDir::toNativeSeparators(ficheiro), saida.errorString());
        return r;
    }
    r.ficheiros << nome;
    r.ok = true;
    return r;
}

// A first pass checks the entries and makes the plan, a second one writes. Each file is whole or
// absent, but the set is not: those finished before a failure or a cancel stay in destino and in
// r.ficheiros. A caller that wants all or nothing extracts into a folder of its own, as instala
// does.
Resultado extrai(const QString& caminho, const QString& destino, const Progresso& progresso, const Limites& limites)
{
    Resultado r;
    ZipPtr z = abreLeitura(caminho, &r.erro);
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // A negative limit means none; a count equal to the limit passes.
    if (limites.maxEntradas >= 0 && n > limites.maxEntradas) {
        r.erro = QString::fromUtf8("O arquivo %1 tem %2 entradas, mais do que as %3 permitidas.")
                     .arg(QDir::toNativeSeparators(caminho))
                     .arg(n)
                     .arg(limites.maxEntradas);
        return r;
    }
    // Used twice: on the sizes the entries declare, while planning, and on the bytes really
    // unpacked, while writing.
    const auto excedeBytes = [&](qint64 bytes) {
        return limites.maxBytes >= 0 && bytes > limites.maxBytes;
    };
    const QString demasiadoGrande = QString::fromUtf8("O arquivo %1 ocupa mais de %2 MB descompactado, o máximo permitido.")
                                        .arg(QDir::toNativeSeparators(caminho))
                                        .arg(limites.maxBytes / (1024 * 1024));

    if (!QDir().mkpath(destino)) {
        r.erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(destino));
        return r;
    }
    // Taken after mkpath, because canonicalFilePath gives an empty string for a folder that does
    // not exist.
    const QString raiz = QFileInfo(destino).canonicalFilePath();

    // The entry is kept by its index, so that two entries with the same name are each read from
    // their own data. nome stays as stored, for messages and the result; alvo is the full cleaned
    // path.
    struct Plano {
        zip_uint64_t indice;
        QString nome;
        QString alvo;
        bool pasta;
        qint64 tamanho;
    };
    QList<Plano> plano;
    qint64 total = 0;

    // Every entry is checked before the first byte is written.
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            r.erro = QString::fromUtf8("Entrada ilegível no arquivo: %1").arg(textoErroZip(zip_get_error(z.get())));
            return r;
        }
        const QString nome = QString::fromUtf8(st.name);
        if (!nomeSeguro(nome)) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo ficaria fora da pasta %2 e foi recusada.")
                         .arg(nome, QDir::toNativeSeparators(destino));
            return r;
        }
        // No password is ever supplied, so an encrypted entry is refused now and not after other
        // files have been written.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo está cifrada.").arg(nome);
            return r;
        }
        const QString relativo = normaliza(nome);
        // cleanPath drops "." parts and a final slash: "docs/./x/" gives raiz/docs/x. That is why
        // the folder mark below is taken from relativo and not from alvo.
        const QString alvo = QDir::cleanPath(raiz + QLatin1Char('/') + relativo);
        // A link already in the folder must not carry an entry out of it.
        const QString existente = QFileInfo(ascendenteExistente(alvo)).canonicalFilePath();
        // The first test looks at the path as text, the second at where its existing part really
        // leads. With /p/x a link to /etc, the entry "x/a" reads as /p/x/a, which is inside /p,
        // but resolves to /etc and is refused.
        if (!dentroDe(alvo, raiz) || (!existente.isEmpty() && !dentroDe(existente, raiz))) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo ficaria fora da pasta %2 e foi recusada.")
                         .arg(nome, QDir::toNativeSeparators(destino));
            return r;
        }
        const qint64 tamanho = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        plano.append({static_cast<zip_uint64_t>(i), nome, alvo, relativo.endsWith(QLatin1Char('/')), tamanho});
        // The sum is tested after each entry, so planning stops as soon as the limit is passed. It
        // is also the total that progress is measured against.
        total += tamanho;
        if (excedeBytes(total)) {
            r.erro = demasiadoGrande;
            return r;
        }
    }

    qint64 feito = 0;
    // Without a callback the answer is to go on. 300 bytes done out of 1200 declared report 0.25;
    // a total of 0 reports 1.0, which avoids a division by zero.
    auto avanca = [&](qint64 bytes) {
        feito += bytes;
        if (!progresso)
            return true;
        return progresso(total > 0 ? double(feito) / double(total) : 1.0);
    };

    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (const Plano& p : std::as_const(plano)) {
        // A folder entry has no data to read, but is made even when nothing goes into it.
        if (p.pasta) {
            if (!QDir().mkpath(p.alvo)) {
                r.erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(p.alvo));
                return r;
            }
            r.ficheiros << p.nome;
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent is made here
        // whether or not a folder entry came before.
        const QString pai = QFileInfo(p.alvo).absolutePath();
        if (!QDir().mkpath(pai)) {
            r.erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(pai));
            return r;
        }
        // A link in the way is replaced by the file, never written through.
        if (QFileInfo(p.alvo).isSymLink())
            QFile::remove(p.alvo);

        FicheiroZipPtr origem(zip_fopen_index(z.get(), p.indice, 0));
        if (!origem) {
            r.erro = QString::fromUtf8("Não foi possível ler \"%1\" do arquivo: %2")
                         .arg(p.nome, textoErroZip(zip_get_error(z.get())));
            return r;
        }
        // Made anew for each file: until commit the data sits in a temporary file, and leaving the
        // scope without a commit throws that away.
        QSaveFile saida(p.alvo);
        if (!saida.open(QIODevice::WriteOnly)) {
            r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                         .arg(QDir::toNativeSeparators(p.alvo), saida.errorString());
            return r;
        }
        for (;;) {
            const zip_int64_t lidos = zip_fread(origem.get(), bloco.data(), static_cast<zip_uint64_t>(bloco.size()));
            if (lidos < 0) {
                r.erro = QString::fromUtf8("O arquivo está danificado (\"%1\"): %2")
                             .arg(p.nome, textoErroZip(zip_file_get_error(origem.get())));
                return r;   // the unfinished file is dropped by QSaveFile
            }
            if (lidos == 0)
                break;
            // What an entry declares is not trusted: the bytes written are what count.
            if (excedeBytes(feito + lidos)) {
                r.erro = demasiadoGrande;
                return r;   // the unfinished file is dropped by QSaveFile
            }
            if (saida.write(bloco.constData(), lidos) != lidos) {
                r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                             .arg(QDir::toNativeSeparators(p.alvo), saida.errorString());
                return r;
            }
            // Asked after each block, so a large file can be stopped midway.
            if (!avanca(lidos)) {
                r.cancelado = true;
                r.erro = QString::fromUtf8("Operação cancelada.");
                return r;
            }
        }
        if (!saida.commit()) {
            r.erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1: %2")
                         .arg(QDir::toNativeSeparators(p.alvo), saida.errorString());
            return r;
        }
        r.ficheiros << p.nome;
    }
    // An archive of folders or empty files never reaches avanca, so the end is reported here.
    if (progresso)
        progresso(1.0);
    r.ok = true;
    return r;
}

namespace {

// The permissions stored with each entry of an archive written on a Unix system, by name.
QHash<QString, QFileDevice::Permissions> permissoesGuardadas(const QString& caminho)
{
    // Opens the archive again by itself. A failure gives an empty table and no error, and the
    // files then keep the permissions they were extracted with. The keys use forward slashes, to
    // match the relative paths instala looks up.
    QHash<QString, QFileDevice::Permissions> r;
    QString erro;
    ZipPtr z = abreLeitura(caminho, &erro);
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        // Other systems give these attributes another meaning, so only entries marked as Unix are
        // read.
        if (zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &sistema, &atributos) != 0
            || sistema != ZIP_OPSYS_UNIX)
            continue;
        // The Unix mode sits in the upper 16 bits: 0x81ED0000 shifts down to 0100755, and the mask
        // leaves 0755, without the file type.
        const unsigned modo = (atributos >> 16) & 0777;
        // Zero means that no mode was stored; applying it would take away every permission.
        if (!modo)
            continue;
        QFileDevice::Permissions p;
        // Write access for the group and for others has no row here, so it is not carried over:
        // 0775 comes out as 0755.
        const std::pair<unsigned, QFileDevice::Permissions> bits[] = {
            {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser}, {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
            {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},   {0040, QFileDevice::ReadGroup},
            {0010, QFileDevice::ExeGroup},                          {0004, QFileDevice::ReadOther},
            {0001, QFileDevice::ExeOther}};
        for (const auto& [bit, perm] : bits)
            if (modo & bit)
                p |= perm;
        r.insert(normaliza(QString::fromUtf8(zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0))), p);
    }
    return r;
}

// The journal of a swap, written whole beside the folder before the first rename: the folder,
// the staging folder that holds the new files, the keeping folder where the files they replace
// wait, the folders to make and the files to put in place. Each file's state is read from the
// disk (its new copy still staged, the old one kept aside), so the swap can be completed, or
// undone, from any point where it stopped.
struct Diario {
    // The three folders are full paths and the two lists hold names relative to raiz. The same
    // relative name is used under all three, which is how a file's new, current and kept copies
    // are found.
    QString raiz;
    QString novo;
    QString anterior;
    // Only folders that raiz did not have, parents before their children: desfazDiario tries to
    // remove each one listed.
    QStringList pastas;
    QStringList ficheiros;
};

// leDiario compares the first line whole, so a journal that starts in any other way counts as
// unreadable.
const QByteArray kCabecalhoDiario = QByteArrayLiteral("ovintra-troca 1");

// /opt/app gives /opt/.app-actualizacao. The journal is found again by this name alone, so raiz
// must come in the same canonical form each time.
QString caminhoDiario(const QString& raiz)
{
    const QFileInfo fi(raiz);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral("-actualizacao");
}

// exists() follows links and denies a broken one, yet a broken link still occupies its name and
// would stop a rename.
bool existe(const QString& caminho)
{
    const QFileInfo fi(caminho);
    return fi.exists() || fi.isSymLink();
}

// One line for each value, as key, tab and value. QSaveFile puts the file under its name only on
// commit, and the final "fim" lets the reader see that nothing was cut off.
bool escreveDiario(const Diario& d, QString* erro)
{
    QSaveFile f(caminhoDiario(d.raiz));
    if (!f.open(QIODevice::WriteOnly)) {
        *erro = f.errorString();
        return false;
    }
    QByteArray t = kCabecalhoDiario + '\n';
    t += "raiz\t" + d.raiz.toUtf8() + '\n';
    t += "novo\t" + d.novo.toUtf8() + '\n';
    t += "anterior\t" + d.anterior.toUtf8() + '\n';
    for (const QString& p : d.pastas)
        t += "pasta\t" + p.toUtf8() + '\n';
    for (const QString& x : d.ficheiros)
        t += "ficheiro\t" + x.toUtf8() + '\n';
    t += "fim\n";
    if (f.write(t) != t.size() || !f.commit()) {
        *erro = f.errorString();
        return false;
    }
    return true;
}

// The journal of a folder, when one is there; false in ok when it cannot be read whole.
std::optional<Diario> leDiario(const QString& raiz, bool* ok)
{
    *ok = true;
    // No journal is the ordinary case and leaves ok true; one that is there but cannot be opened
    // turns it false. The caller must look at ok, as both return nullopt.
    QFile f(caminhoDiario(raiz));
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return std::nullopt;
    }
    const QList<QByteArray> linhas = f.readAll().split('\n');
    Diario d;
    bool fim = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const QByteArray& l = linhas[i];
        if (i == 0) {
            // Leaving the loop here, or at a line without a tab, keeps fim false, and the whole
            // journal is then refused.
            if (l != kCabecalhoDiario)
                break;
            continue;
        }
        if (l == "fim") {
            fim = true;
            break;
        }
        const qsizetype tab = l.indexOf('\t');
        if (tab < 0)
            break;
        const QByteArray chave = l.left(tab);
        // Only the first tab separates, so a value may contain others. A key not known here is
        // passed over.
        const QString valor = QString::fromUtf8(l.mid(tab + 1));
        if (chave == "raiz")
            d.raiz = valor;
        else if (chave == "novo")
            d.novo = valor;
        else if (chave == "anterior")
            d.anterior = valor;
        else if (chave == "pasta")
            d.pastas << valor;
        else if (chave == "ficheiro")
            d.ficheiros << valor;
    }
    // Every name stays inside its folder, as when the journal was written.
    bool seguro = fim && !d.raiz.isEmpty() && !d.novo.isEmpty() && !d.anterior.isEmpty();
    for (const QString& n : d.pastas + d.ficheiros)
        seguro = seguro && nomeSeguro(n);
    if (!seguro) {
        *ok = false;
        return std::nullopt;
    }
    return d;
}

// Puts every file in place (the replaced one kept aside first): a step already made is passed.
// False, with the reason, at the first step that fails; progresso may stop it (cancelado).
bool completaDiario(const Diario& d, QString* erro, bool* cancelado, const std::function<bool(qsizetype)>& avanca = {})
{
    // Steps passed over are counted too, so the count ends at the number of folders plus files
    // even when some were already in place.
    qsizetype feito = 0;
    for (const QString& p : d.pastas) {
        const QString alvo = d.raiz + QLatin1Char('/') + p;
        if (!QFileInfo(alvo).isDir() && !QDir().mkpath(alvo)) {
            *erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(alvo));
            return false;
        }
        if (avanca && !avanca(++feito)) {
            *cancelado = true;
            return false;
        }
    }
    for (const QString& f : d.ficheiros) {
        const QString alvo = d.raiz + QLatin1Char('/') + f;
        const QString origem = d.novo + QLatin1Char('/') + f;
        const QString guardado = d.anterior + QLatin1Char('/') + f;
        // The staged copy decides. While it exists the file is still to be placed; once it is
        // gone, a file at the target means the step was made, and none there means the new file is
        // lost. A stop between the two renames leaves the target empty and the old file kept, so
        // only the second rename is left to do.
        if (existe(origem)) {
            if (existe(alvo)) {
                // A kept copy together with an occupied target would mean two old files for one
                // place, so the swap stops before either is lost. QFile::rename does not
                // overwrite, hence the test and the folder made first.
                if (existe(guardado) || !QDir().mkpath(QFileInfo(guardado).absolutePath()) || !QFile::rename(alvo, guardado)) {
                    *erro = QString::fromUtf8("Não foi possível substituir o ficheiro %1.").arg(QDir::toNativeSeparators(alvo));
                    return false;
                }
            }
            if (!QFile::rename(origem, alvo)) {
                *erro = QString::fromUtf8("Não foi possível escrever o ficheiro %1.").arg(QDir::toNativeSeparators(alvo));
                return false;
            }
        } else if (!existe(alvo)) {
            *erro = QString::fromUtf8("O ficheiro %1 da actualização desapareceu.").arg(QDir::toNativeSeparators(origem));
            return false;
        }
        if (avanca && !avanca(++feito)) {
            *cancelado = true;
            return false;
        }
    }
    return true;
}

// Puts every replaced file back and takes the new ones out, in reverse order, and removes the
// folders the swap made. False when a file could not be put back (it stays in the keeping folder).
bool desfazDiario(const Diario& d)
{
    // A failure is remembered but does not stop the loop, so as many files as possible go back.
    bool reposto = true;
    for (auto it = d.ficheiros.crbegin(); it != d.ficheiros.crend(); ++it) {
        const QString alvo = d.raiz + QLatin1Char('/') + *it;
        const QString origem = d.novo + QLatin1Char('/') + *it;
        const QString guardado = d.anterior + QLatin1Char('/') + *it;
        // With the staged copy gone, what stands at the target is the new file, and it is moved
        // back to staging. With the staged copy still there, anything at the target is the old
        // file and must not be touched.
        if (!existe(origem) && existe(alvo)) {
            if (!QDir().mkpath(QFileInfo(origem).absolutePath()) || !QFile::rename(alvo, origem)) {
                reposto = false;
                // The kept file cannot return while its place is taken, so it stays where it is.
                continue;
            }
        }
        // The rename comes first in the expression, so it is tried even after an earlier failure.
        if (existe(guardado))
            reposto = QFile::rename(guardado, alvo) && reposto;
    }
    // Backwards, so that children go before their parents. rmdir removes empty folders only: one
    // that holds something else stays, and that does not count as a failure.
    for (auto it = d.pastas.crbegin(); it != d.pastas.crend(); ++it)
        QDir().rmdir(d.raiz + QLatin1Char('/') + *it);
    return reposto;
}

// The end of a swap completed or undone: its working folders go, then its journal.
void fechaDiario(const Diario& d)
{
    // With the journal removed last, a completed swap cut off during this clean-up is found again,
    // passes its steps as already made and comes back here.
    QDir(d.novo).removeRecursively();
    QDir(d.anterior).removeRecursively();
    QFile::remove(caminhoDiario(d.raiz));
}

} // namespace

// A missing folder or an absent journal gives ok with no files; a swap completed here lists the
// files it placed. A swap that had to be undone is still an error for this call, since the new
// files are not in place.
Resultado retomaInstalacao(const QString& destino)
{
    Resultado r;
    const QString raiz = QFileInfo(destino).canonicalFilePath();
    if (raiz.isEmpty()) {
        r.ok = true;
        return r;
    }
    bool lido = true;
    const std::optional<Diario> d = leDiario(raiz, &lido);
    if (!lido) {
        r.erro = QString::fromUtf8("O registo da actualização interrompida (%1) não pode ser lido.")
                     .arg(QDir::toNativeSeparators(caminhoDiario(raiz)));
        return r;
    }
    if (!d) {
        r.ok = true;
        return r;
    }
    QString erro;
    bool cancelado = false;
    // No step callback is given, so nothing can cancel this run and cancelado stays false.
    if (completaDiario(*d, &erro, &cancelado)) {
        fechaDiario(*d);
        r.ok = true;
        r.ficheiros = d->ficheiros;
        return r;
    }
    r.erro = QString::fromUtf8("Não foi possível completar a actualização interrompida: %1").arg(erro);
    // Only a full undo closes the journal. Otherwise it stays with the keeping folder, which holds
    // files that could not be put back.
    if (desfazDiario(*d)) {
        fechaDiario(*d);
        r.erro += QString::fromUtf8(" A pasta do programa foi reposta como estava antes dela.");
    } else {
        r.erro += QString::fromUtf8(" Não foi possível repor todos os ficheiros substituídos: ficaram em %1.")
                      .arg(QDir::toNativeSeparators(d->anterior));
    }
    return r;
}

// Up to the writing of the journal, a return drops the two working folders and renames nothing of
// this archive into destino. After it, a failure or a cancel goes through desfazDiario.
Resultado instala(const QString& caminho, const QString& destino, const Limites& limites, const Progresso& progresso)
{
    Resultado r;
    const QFileInfo fiDestino(destino);
    if (!fiDestino.isDir()) {
        r.erro = QString::fromUtf8("A pasta %1 não existe.").arg(QDir::toNativeSeparators(destino));
        return r;
    }
    // A link to the folder is resolved first, so that the working folders and the journal land
    // beside the real one, where retomaInstalacao derives the same journal name.
    const QString raiz = fiDestino.canonicalFilePath();
    // A swap of this folder cut off earlier is finished before another begins.
    if (const Resultado anteriorInterrompida = retomaInstalacao(raiz); !anteriorInterrompida) {
        r.erro = anteriorInterrompida.erro;
        return r;
    }
    const QString pai = QFileInfo(raiz).absolutePath();
    const QString base = QFileInfo(raiz).fileName();

    // The staging and keeping folders sit beside the folder, on its file system, so that the
    // swap is made of renames; they go with everything left in them.
    QTemporaryDir novo(pai + QStringLiteral("/.") + base + QStringLiteral("-novo-XXXXXX"));
    QTemporaryDir anterior(pai + QStringLiteral("/.") + base + QStringLiteral("-anterior-XXXXXX"));
    if (!novo.isValid() || !anterior.isValid()) {
        r.erro = QString::fromUtf8("Não foi possível criar uma pasta de trabalho ao lado de %1.")
                     .arg(QDir::toNativeSeparators(raiz));
        return r;
    }
    const QString preparada = QFileInfo(novo.path()).canonicalFilePath();

    // Extraction takes the first nine tenths of the progress: half extracted reports 0.45. A false
    // answer passes through to extrai, which cancels.
    const Resultado x = extrai(caminho, preparada, [&](double f) { return !progresso || progresso(0.9 * f); }, limites);
    if (!x) {
        r.erro = x.erro;
        r.cancelado = x.cancelado;
        return r;
    }

    // What the archive brought, folders before the files in them.
    QStringList pastas, ficheiros;
    {
        // The disk is read, not the archive's list, so that folders no entry names are found and
        // the names come out cleaned. Hidden brings the files that begin with a dot.
        QDirIterator it(preparada, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            const QFileInfo fi(c);
            (fi.isDir() && !fi.isSymLink() ? pastas : ficheiros) << QDir(preparada).relativeFilePath(c);
        }
    }
    // A parent's name is the beginning of its children's, so plain text order puts "a" before
    // "a/b".
    std::sort(pastas.begin(), pastas.end());
    std::sort(ficheiros.begin(), ficheiros.end());

    // Everything is checked before the first rename.
    const auto fora = [&](const QString& alvo) {
        // The tests extrai made, now against the real folder: a link inside raiz could not be seen
        // while extracting into the staging folder.
        const QString existente = QFileInfo(ascendenteExistente(alvo)).canonicalFilePath();
        return !dentroDe(alvo, raiz) || (!existente.isEmpty() && !dentroDe(existente, raiz));
    };
    const auto pastaOcupada = [&](const QString& relativo) -> QString {
        // Every folder on the way must be a folder (or not exist yet).
        const QStringList partes = relativo.split(QLatin1Char('/'));
        QString c = raiz;
        for (const QString& parte : partes) {
            c += QLatin1Char('/') + parte;
            const QFileInfo fi(c);
            // isDir follows links, so a link to a folder passes, while a broken link or a file is
            // returned as the obstacle.
            if ((fi.exists() || fi.isSymLink()) && !fi.isDir())
                return c;
        }
        return {};
    };
    for (const QString& p : std::as_const(pastas)) {
        const QString alvo = raiz + QLatin1Char('/') + p;
        if (fora(alvo)) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo ficaria fora da pasta %2 e foi recusada.")
                         .arg(p, QDir::toNativeSeparators(raiz));
            return r;
        }
        if (const QString ocupado = pastaOcupada(p); !ocupado.isEmpty()) {
            r.erro = QString::fromUtf8("O arquivo precisa da pasta %1, mas no seu lugar está um ficheiro.")
                         .arg(QDir::toNativeSeparators(ocupado));
            return r;
        }
    }
    for (const QString& f : std::as_const(ficheiros)) {
        const QString alvo = raiz + QLatin1Char('/') + f;
        if (fora(alvo)) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo ficaria fora da pasta %2 e foi recusada.")
                         .arg(f, QDir::toNativeSeparators(raiz));
            return r;
        }
        // "a/b/c.txt" needs "a/b"; a file at the top needs no folder.
        const QString paiRelativo = f.contains(QLatin1Char('/')) ? f.section(QLatin1Char('/'), 0, -2) : QString();
        if (const QString ocupado = paiRelativo.isEmpty() ? QString() : pastaOcupada(paiRelativo); !ocupado.isEmpty()) {
            r.erro = QString::fromUtf8("O arquivo precisa da pasta %1, mas no seu lugar está um ficheiro.")
                         .arg(QDir::toNativeSeparators(ocupado));
            return r;
        }
        const QFileInfo fi(alvo);
        // A link to a folder is let through, because the swap renames the link itself aside and
        // leaves what it points to.
        if (fi.isDir() && !fi.isSymLink()) {
            r.erro = QString::fromUtf8("O arquivo traz o ficheiro %1, mas no seu lugar está uma pasta.")
                         .arg(QDir::toNativeSeparators(alvo));
            return r;
        }
    }

    // The permissions the new files take, given while they are still staged.
    const QHash<QString, QFileDevice::Permissions> guardadas = permissoesGuardadas(caminho);
    for (const QString& f : std::as_const(ficheiros)) {
        // A file being replaced hands its permissions to the new one, which keeps local settings
        // across the swap. A name not yet taken gets those stored in the archive, if any. Where a
        // link stands, the extracted file keeps its own.
        const QFileInfo fi(raiz + QLatin1Char('/') + f);
        const QString origem = preparada + QLatin1Char('/') + f;
        if (fi.exists() && !fi.isSymLink())
            QFile::setPermissions(origem, fi.permissions());
        else if (const auto p = guardadas.constFind(f); !existe(fi.filePath()) && p != guardadas.cend())
            QFile::setPermissions(origem, *p);
    }

    // The swap, written down whole before its first rename: a swap cut off (the program
    // killed, the machine stopped) is completed at the next start (retomaInstalacao).
    Diario diario;
    diario.raiz = raiz;
    diario.novo = preparada;
    diario.anterior = QFileInfo(anterior.path()).canonicalFilePath();
    {
        QStringList necessarias = pastas;
        for (const QString& f : std::as_const(ficheiros))
            if (f.contains(QLatin1Char('/')))
                necessarias << f.section(QLatin1Char('/'), 0, -2);
        // Each path is opened into all its levels: "a/b/c" gives "a", "a/b" and "a/b/c". Levels
        // that were only implied are then in the journal too, and an undo can remove them.
        QStringList todas;
        for (const QString& p : std::as_const(necessarias)) {
            QString c;
            for (const QString& parte : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                c += (c.isEmpty() ? QString() : QStringLiteral("/")) + parte;
                todas << c;
            }
        }
        // Sorting puts parents first and brings equal names together, which std::unique needs, as
        // it drops only neighbours.
        std::sort(todas.begin(), todas.end());
        todas.erase(std::unique(todas.begin(), todas.end()), todas.end());
        for (const QString& p : std::as_const(todas))
            if (!QFileInfo(raiz + QLatin1Char('/') + p).isDir())
                diario.pastas << p;
    }
    diario.ficheiros = ficheiros;
    // Nothing has been renamed yet, and both working folders still remove themselves on return.
    if (QString erro; !escreveDiario(diario, &erro)) {
        r.erro = QString::fromUtf8("Não foi possível registar a actualização ao lado de %1: %2")
                     .arg(QDir::toNativeSeparators(raiz), erro);
        return r;
    }
    // From here the journal owns the working folders.
    novo.setAutoRemove(false);
    anterior.setAutoRemove(false);

    const qsizetype passos = diario.pastas.size() + ficheiros.size();
    QString erro;
    bool cancelado = false;
    // The last tenth of the progress: with 2 folders and 8 files, step 5 of 10 reports 0.95.
    const bool completo = completaDiario(diario, &erro, &cancelado, [&](qsizetype feito) {
        return !progresso || progresso(0.9 + 0.1 * double(feito) / double(qMax<qsizetype>(passos, 1)));
    });
    if (!completo) {
        r.erro = cancelado ? QString::fromUtf8("Operação cancelada.") : erro;
        r.cancelado = cancelado;
        // If something could not be put back, the journal and both folders stay, and the next
        // retomaInstalacao starts from them.
        if (desfazDiario(diario))
            fechaDiario(diario);
        else
            r.erro += QString::fromUtf8(" Não foi possível repor todos os ficheiros substituídos: ficaram em %1.")
                          .arg(QDir::toNativeSeparators(diario.anterior));
        return r;
    }
    fechaDiario(diario);
    r.ok = true;
    // The names as the archive stores them, folder entries included, whereas retomaInstalacao
    // returns the journal's files alone.
    r.ficheiros = x.ficheiros;
    return r;
}

} // namespace Arquivo
