/*
 * Decides whether a profile is the administrator's and guards the administrator's password with
 * growing pauses. Each password is checked first; the outcome then updates a count of wrong
 * attempts kept per main database and shared by all threads under one mutex. The pause is computed
 * under that lock but slept after its release.
 */
#include "data/administracao/Administrador.h"

#include "data/administracao/Utilizadores.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <algorithm>

namespace Administracao {

namespace {

// The different wrong administrator passwords tried in a row, of each main database (by its
// server and name, or file), in this program: kept as digests, in memory only.
struct TentativasErradas {
    QSet<QByteArray> erradas;
    QElapsedTimer ultima;
};

QMutex& mutexTentativas()
{
    static QMutex m;
    return m;
}

// The map and the references into it may be used only while mutexTentativas is held.
QHash<QString, TentativasErradas>& tentativas()
{
    static QHash<QString, TentativasErradas> t;
    return t;
}

QString chaveBase(const QSqlDatabase& principal)
{
    return principal.driverName() + QLatin1Char('|') + principal.hostName() + QLatin1Char('|')
         + QString::number(principal.port()) + QLatin1Char('|') + principal.databaseName();
}

constexpr qint64 kEsquecimentoMs = 15 * 60 * 1000;

} // namespace

int esperaSenhaErradaMs(int n)
{
    if (n < 1)
        return 0;
    // n = 1 gives 500 ms, n = 2 gives 1000, and n = 6 or more gives 500 << 5 = 16000. Capping the
    // shift also keeps a large n from overflowing.
    return 500 << std::min(n - 1, 5);
}

bool eAdministrador(const QString& perfil)
{
    // " Admin " is accepted; "ADMIN2" is not.
    return perfil.trimmed().compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0;
}

Resultado exigeAdministrador(const QString& perfil)
{
    if (eAdministrador(perfil))
        return Resultado::sucesso();
    return Resultado::recusada(QString::fromUtf8("Esta opção só está disponível para o administrador."),
                               QStringLiteral("Acesso negado"));
}

Resultado verificaSenhaAdministrador(QSqlDatabase principal, const QString& senha)
{
    const ResultadoDe<Tivorn::SenhaAdministrador> r = Tivorn::confereAdministrador(principal, senha);
    if (!r)
        return r;
    int espera = 0;
    {
        QMutexLocker l(&mutexTentativas());
        TentativasErradas& t = tentativas()[chaveBase(principal)];
        switch (*r) {
        case Tivorn::SenhaAdministrador::Certa: t.erradas.clear(); return Resultado::sucesso();
        case Tivorn::SenhaAdministrador::SemAdministrador: return Resultado::desistencia();
        case Tivorn::SenhaAdministrador::Errada: break;
        }
        // Old attempts are dropped before the new one is added, so after a quarter of an hour the
        // count restarts at 1. The timer is not valid until the first wrong password starts it.
        if (t.ultima.isValid() && t.ultima.elapsed() > kEsquecimentoMs)
            t.erradas.clear();
        t.erradas.insert(QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256));
        espera = esperaSenhaErradaMs(int(t.erradas.size()));
        t.ultima.start();
    }
    // Blocks the calling thread, but with the mutex already released, so checks on other threads
    // are not held up.
    QThread::msleep(static_cast<unsigned long>(espera));
    return Resultado::recusada(QStringLiteral("Password incorrecta!"), QStringLiteral("Protector da base de dados"));
}

} // namespace Administracao
