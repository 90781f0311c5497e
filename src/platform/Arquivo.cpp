#include "platform/Arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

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

Resultado extrai(const QString& caminho, const QString& destino, const Progresso& progresso)
{
    Resultado r;
    ZipPtr z = abreLeitura(caminho, &r.erro);
    if (!z)
        return r;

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
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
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

} // namespace Arquivo
