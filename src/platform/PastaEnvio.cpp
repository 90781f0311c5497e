#include "platform/PastaEnvio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <map>

namespace PastaEnvio {

namespace {

// A run's record: "execucao-<id>.lock", held while the run lives, and "execucao-<id>.lista", the
// names of the folders it made, one a line.
const QString kPrefixoRegisto = QStringLiteral("execucao-");
const QString kExtensaoLock = QStringLiteral(".lock");
const QString kExtensaoLista = QStringLiteral(".lista");

bool nomeDePasta(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^envio-[A-Za-z0-9]+$"));
    return re.match(nome).hasMatch();
}

bool nomeDeRegisto(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^execucao-[0-9a-f]{32}$"));
    return re.match(nome).hasMatch();
}

QString naoCriada(const QString& pasta)
{
    return QString::fromUtf8("Não foi possível criar a pasta ") + pasta;
}

} // namespace

struct Registo::Dados {
    QString pastaArea;
    QString nome;
    QLockFile lock;
    bool preso = false;

    Dados(const QString& pasta, const QString& id)
        : pastaArea(pasta)
        , nome(kPrefixoRegisto + id)
        , lock(pasta + QLatin1Char('/') + nome + kExtensaoLock)
    {
        // Only a run that has ended frees it: never taken over for its age.
        lock.setStaleLockTime(0);
    }
};

Registo::Registo(const QString& pastaArea)
    : d(std::make_unique<Dados>(pastaArea, QUuid::createUuid().toString(QUuid::Id128)))
{
}

// The lock goes, the list stays: a later run removes the folders it names.
Registo::~Registo() = default;

QString Registo::nova(QString* erro)
{
    if (!d->preso) {
        if (!QDir().mkpath(d->pastaArea) || !d->lock.tryLock(0)) {
            if (erro)
                *erro = naoCriada(d->pastaArea);
            return {};
        }
        d->preso = true;
    }
    limpa(d->pastaArea);
    QTemporaryDir pasta(d->pastaArea + QStringLiteral("/envio-XXXXXX"));
    if (!pasta.isValid()) {
        if (erro)
            *erro = pasta.errorString();
        return {};
    }
    // Recorded before it is handed out; a folder that cannot be recorded is not used.
    QFile lista(d->pastaArea + QLatin1Char('/') + d->nome + kExtensaoLista);
    const QByteArray linha = QFileInfo(pasta.path()).fileName().toUtf8() + '\n';
    if (!lista.open(QIODevice::WriteOnly | QIODevice::Append) || lista.write(linha) != linha.size() || !lista.flush()) {
        if (erro)
            *erro = naoCriada(pasta.path());
        return {};
    }
    pasta.setAutoRemove(false);
    return pasta.path();
}

QString pastaArea(const QString& area, QString* erro)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache/ovintra");
    base += QLatin1Char('/') + area;
    if (!QDir().mkpath(base)) {
        if (erro)
            *erro = naoCriada(base);
        return {};
    }
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return base;
}

QStringList limpa(const QString& pastaArea)
{
    QStringList removidas;
    const QDir dir(pastaArea);
    QSet<QString> registos;
    for (const QString& f : dir.entryList({kPrefixoRegisto + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString nome = QFileInfo(f).completeBaseName();
        if (nomeDeRegisto(nome) && (f.endsWith(kExtensaoLock) || f.endsWith(kExtensaoLista)))
            registos.insert(nome);
    }
    for (const QString& nome : std::as_const(registos)) {
        // Taken only when its run has ended (or never began): a run that lives holds it, and so
        // does another desk cleaning it at this moment.
        QLockFile lock(dir.filePath(nome + kExtensaoLock));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        QFile lista(dir.filePath(nome + kExtensaoLista));
        if (lista.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> linhas = lista.readAll().split('\n');
            lista.close();
            bool todas = true;
            for (const QByteArray& l : linhas) {
                const QString pasta = QString::fromUtf8(l).trimmed();
                if (!nomeDePasta(pasta))
                    continue;
                QDir feita(dir.filePath(pasta));
                if (!feita.exists())
                    continue;
                if (feita.removeRecursively())
                    removidas << feita.path();
                else
                    todas = false;   // tried again by a later send
            }
            if (todas)
                lista.remove();
        }
        lock.unlock();
    }
    return removidas;
}

QString nova(const QString& area, QString* erro)
{
    const QString base = pastaArea(area, erro);
    if (base.isEmpty())
        return {};
    // This run's records, one per area folder, until the process ends.
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<Registo>> registos;
    QMutexLocker trinco(&mutex);
    std::unique_ptr<Registo>& r = registos[base];
    if (!r)
        r = std::make_unique<Registo>(base);
    return r->nova(erro);
}

} // namespace PastaEnvio
