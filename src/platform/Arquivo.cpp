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

namespace Arquivo {

namespace {

QString textoErroZip(zip_error_t* e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

QString textoErroAbertura(int codigo)
{
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    const QString t = textoErroZip(&e);
    zip_error_fini(&e);
    return t;
}

struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, FechaZip>;

struct FechaFicheiroZip {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using FicheiroZipPtr = std::unique_ptr<zip_file_t, FechaFicheiroZip>;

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
    const Progresso* progresso = nullptr;
    bool cancelar = false;
};

void aoProgredir(zip_t*, double fraccao, void* dados)
{
    auto* e = static_cast<EstadoEscrita*>(dados);
    if (e->progresso && *e->progresso && !(*e->progresso)(fraccao))
        e->cancelar = true;
}

int aoPerguntarCancelar(zip_t*, void* dados)
{
    return static_cast<EstadoEscrita*>(dados)->cancelar ? 1 : 0;
}

QString normaliza(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

// The deepest part of a path that exists on disk.
QString ascendenteExistente(const QString& caminho)
{
    QFileInfo fi(caminho);
    while (!fi.exists() && !fi.isSymLink()) {
        const QString pai = fi.absolutePath();
        if (pai == fi.absoluteFilePath())
            break;
        fi = QFileInfo(pai);
    }
    return fi.absoluteFilePath();
}

bool dentroDe(const QString& canonico, const QString& raizCanonica)
{
    return canonico == raizCanonica || canonico.startsWith(raizCanonica + QLatin1Char('/'));
}

} // namespace

bool nomeSeguro(const QString& nome)
{
    const QString n = normaliza(nome);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return false;
    bool temParte = false;
    for (const QString& parte : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String(".."))
            return false;
        if (parte != QLatin1String("."))
            temParte = true;
    }
    return temParte;
}

Resultado escreve(const QString& caminho, const QList<Ficheiro>& ficheiros, const Progresso& progresso)
{
    Resultado r;
    if (ficheiros.isEmpty()) {
        r.erro = QString::fromUtf8("Não há ficheiros para arquivar.");
        return r;
    }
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
        const QString nome = normaliza(f.nome.isEmpty() ? QFileInfo(f.origem).fileName() : f.nome);
        if (!nomeSeguro(nome)) {
            r.erro = QString::fromUtf8("Nome inválido dentro do arquivo: %1").arg(nome);
            return r;
        }
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t* fonte = zip_source_file_create(QFile::encodeName(f.origem).constData(), 0, -1, &e);
        if (!fonte) {
            r.erro = QString::fromUtf8("Não foi possível ler o ficheiro %1: %2")
                         .arg(QDir::toNativeSeparators(f.origem), textoErroZip(&e));
            zip_error_fini(&e);
            return r;
        }
        zip_error_fini(&e);
        const QByteArray nomeUtf8 = nome.toUtf8();
        const zip_int64_t indice = zip_file_add(z.get(), nomeUtf8.constData(), fonte, ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            zip_source_free(fonte);
            r.erro = QString::fromUtf8("Não foi possível juntar %1 ao arquivo: %2").arg(nome, textoErroZip(zip_get_error(z.get())));
            return r;
        }
        zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 0);
        r.ficheiros << nome;
    }

    EstadoEscrita estado;
    estado.progresso = &progresso;
    zip_register_progress_callback_with_state(z.get(), 0.01, aoProgredir, nullptr, &estado);
    zip_register_cancel_callback_with_state(z.get(), aoPerguntarCancelar, nullptr, &estado);

    if (zip_close(z.get()) != 0) {
        r.cancelado = estado.cancelar;
        r.erro = r.cancelado ? QString::fromUtf8("Operação cancelada.")
                             : QString::fromUtf8("Não foi possível escrever o arquivo %1: %2")
                                   .arg(QDir::toNativeSeparators(caminho), textoErroZip(zip_get_error(z.get())));
        r.ficheiros.clear();
        return r;   // the unique_ptr discards the unfinished archive
    }
    z.release();   // closed by zip_close
    if (progresso)
        progresso(1.0);
    r.ok = true;
    return r;
}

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
        e.tamanho = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        e.pasta = e.nome.endsWith(QLatin1Char('/'));
        r.ficheiros << e.nome;
        if (entradas)
            entradas->append(e);
    }
    r.ok = true;
    return r;
}

Resultado extrai(const QString& caminho, const QString& destino, const Progresso& progresso, const Limites& limites)
{
    Resultado r;
    ZipPtr z = abreLeitura(caminho, &r.erro);
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (limites.maxEntradas >= 0 && n > limites.maxEntradas) {
        r.erro = QString::fromUtf8("O arquivo %1 tem %2 entradas, mais do que as %3 permitidas.")
                     .arg(QDir::toNativeSeparators(caminho))
                     .arg(n)
                     .arg(limites.maxEntradas);
        return r;
    }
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
    const QString raiz = QFileInfo(destino).canonicalFilePath();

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
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo está cifrada.").arg(nome);
            return r;
        }
        const QString relativo = normaliza(nome);
        const QString alvo = QDir::cleanPath(raiz + QLatin1Char('/') + relativo);
        // A link already in the folder must not carry an entry out of it.
        const QString existente = QFileInfo(ascendenteExistente(alvo)).canonicalFilePath();
        if (!dentroDe(alvo, raiz) || (!existente.isEmpty() && !dentroDe(existente, raiz))) {
            r.erro = QString::fromUtf8("A entrada \"%1\" do arquivo ficaria fora da pasta %2 e foi recusada.")
                         .arg(nome, QDir::toNativeSeparators(destino));
            return r;
        }
        const qint64 tamanho = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        plano.append({static_cast<zip_uint64_t>(i), nome, alvo, relativo.endsWith(QLatin1Char('/')), tamanho});
        total += tamanho;
        if (excedeBytes(total)) {
            r.erro = demasiadoGrande;
            return r;
        }
    }

    qint64 feito = 0;
    auto avanca = [&](qint64 bytes) {
        feito += bytes;
        if (!progresso)
            return true;
        return progresso(total > 0 ? double(feito) / double(total) : 1.0);
    };

    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (const Plano& p : std::as_const(plano)) {
        if (p.pasta) {
            if (!QDir().mkpath(p.alvo)) {
                r.erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(p.alvo));
                return r;
            }
            r.ficheiros << p.nome;
            continue;
        }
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
    if (progresso)
        progresso(1.0);
    r.ok = true;
    return r;
}

namespace {

// The permissions stored with each entry of an archive written on a Unix system, by name.
QHash<QString, QFileDevice::Permissions> permissoesGuardadas(const QString& caminho)
{
    QHash<QString, QFileDevice::Permissions> r;
    QString erro;
    ZipPtr z = abreLeitura(caminho, &erro);
    if (!z)
        return r;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        if (zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &sistema, &atributos) != 0
            || sistema != ZIP_OPSYS_UNIX)
            continue;
        const unsigned modo = (atributos >> 16) & 0777;
        if (!modo)
            continue;
        QFileDevice::Permissions p;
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

// One step of a swap, undone in reverse order when a later one fails.
struct Passo {
    enum Tipo { PastaCriada, Guardado, Colocado } tipo;
    QString alvo;
    QString guardado;   // Guardado: where the replaced file waits
};

} // namespace

Resultado instala(const QString& caminho, const QString& destino, const Limites& limites, const Progresso& progresso)
{
    Resultado r;
    const QFileInfo fiDestino(destino);
    if (!fiDestino.isDir()) {
        r.erro = QString::fromUtf8("A pasta %1 não existe.").arg(QDir::toNativeSeparators(destino));
        return r;
    }
    const QString raiz = fiDestino.canonicalFilePath();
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

    const Resultado x = extrai(caminho, preparada, [&](double f) { return !progresso || progresso(0.9 * f); }, limites);
    if (!x) {
        r.erro = x.erro;
        r.cancelado = x.cancelado;
        return r;
    }

    // What the archive brought, folders before the files in them.
    QStringList pastas, ficheiros;
    {
        QDirIterator it(preparada, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            const QFileInfo fi(c);
            (fi.isDir() && !fi.isSymLink() ? pastas : ficheiros) << QDir(preparada).relativeFilePath(c);
        }
    }
    std::sort(pastas.begin(), pastas.end());
    std::sort(ficheiros.begin(), ficheiros.end());

    // Everything is checked before the first rename.
    const auto fora = [&](const QString& alvo) {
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
        const QString paiRelativo = f.contains(QLatin1Char('/')) ? f.section(QLatin1Char('/'), 0, -2) : QString();
        if (const QString ocupado = paiRelativo.isEmpty() ? QString() : pastaOcupada(paiRelativo); !ocupado.isEmpty()) {
            r.erro = QString::fromUtf8("O arquivo precisa da pasta %1, mas no seu lugar está um ficheiro.")
                         .arg(QDir::toNativeSeparators(ocupado));
            return r;
        }
        const QFileInfo fi(alvo);
        if (fi.isDir() && !fi.isSymLink()) {
            r.erro = QString::fromUtf8("O arquivo traz o ficheiro %1, mas no seu lugar está uma pasta.")
                         .arg(QDir::toNativeSeparators(alvo));
            return r;
        }
    }

    // The swap. Each step is written down before the next one, so that a failure can undo them all.
    const QHash<QString, QFileDevice::Permissions> guardadas = permissoesGuardadas(caminho);
    QList<Passo> feitos;
    // True when everything was put back. A file that cannot be put back stays in the keeping
    // folder, which is then not removed.
    auto desfaz = [&] {
        bool reposto = true;
        for (auto it = feitos.crbegin(); it != feitos.crend(); ++it) {
            switch (it->tipo) {
            case Passo::Colocado: QFile::remove(it->alvo); break;
            case Passo::Guardado: reposto = QFile::rename(it->guardado, it->alvo) && reposto; break;
            case Passo::PastaCriada: QDir().rmdir(it->alvo); break;
            }
        }
        feitos.clear();
        if (!reposto)
            anterior.setAutoRemove(false);
        return reposto;
    };
    auto criaPastas = [&](const QString& relativo) {
        QString c = raiz;
        for (const QString& parte : relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            c += QLatin1Char('/') + parte;
            if (QFileInfo(c).isDir())
                continue;
            if (!QDir().mkdir(c))
                return false;
            feitos.append({Passo::PastaCriada, c, {}});
        }
        return true;
    };
    const qsizetype passos = pastas.size() + ficheiros.size();
    qsizetype feito = 0;
    auto avanca = [&] {
        ++feito;
        return !progresso || progresso(0.9 + 0.1 * double(feito) / double(qMax<qsizetype>(passos, 1)));
    };
    auto falha = [&](const QString& erro, bool cancelado = false) {
        r.erro = erro;
        if (!desfaz())
            r.erro += QString::fromUtf8(" Não foi possível repor todos os ficheiros substituídos: ficaram em %1.")
                          .arg(QDir::toNativeSeparators(anterior.path()));
        r.cancelado = cancelado;
        r.ficheiros.clear();
        return r;
    };

    for (const QString& p : std::as_const(pastas)) {
        if (!criaPastas(p))
            return falha(QString::fromUtf8("Não foi possível criar a pasta %1.")
                             .arg(QDir::toNativeSeparators(raiz + QLatin1Char('/') + p)));
        if (!avanca())
            return falha(QString::fromUtf8("Operação cancelada."), true);
    }
    for (const QString& f : std::as_const(ficheiros)) {
        const QString alvo = raiz + QLatin1Char('/') + f;
        const QString origem = preparada + QLatin1Char('/') + f;
        const QString paiRelativo = f.contains(QLatin1Char('/')) ? f.section(QLatin1Char('/'), 0, -2) : QString();
        if (!criaPastas(paiRelativo))
            return falha(QString::fromUtf8("Não foi possível criar a pasta %1.")
                             .arg(QDir::toNativeSeparators(QFileInfo(alvo).absolutePath())));
        const QFileInfo fi(alvo);
        if (fi.exists() || fi.isSymLink()) {
            if (!fi.isSymLink())
                QFile::setPermissions(origem, fi.permissions());
            const QString guardado = anterior.path() + QLatin1Char('/') + f;
            if (!QDir().mkpath(QFileInfo(guardado).absolutePath()) || !QFile::rename(alvo, guardado))
                return falha(QString::fromUtf8("Não foi possível substituir o ficheiro %1.").arg(QDir::toNativeSeparators(alvo)));
            feitos.append({Passo::Guardado, alvo, guardado});
        } else if (const auto p = guardadas.constFind(f); p != guardadas.cend()) {
            QFile::setPermissions(origem, *p);
        }
        if (!QFile::rename(origem, alvo))
            return falha(QString::fromUtf8("Não foi possível escrever o ficheiro %1.").arg(QDir::toNativeSeparators(alvo)));
        feitos.append({Passo::Colocado, alvo, {}});
        if (!avanca())
            return falha(QString::fromUtf8("Operação cancelada."), true);
    }
    r.ok = true;
    r.ficheiros = x.ficheiros;
    return r;
}

} // namespace Arquivo
