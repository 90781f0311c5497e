#include "data/administracao/Administrador.h"

#include "data/administracao/Utilizadores.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QMutex>
#include <QThread>

namespace Administracao {

namespace {

// The wrong administrator passwords in a row, in this program.
struct TentativasErradas {
    QMutex mutex;
    int seguidas = 0;
    QElapsedTimer ultima;
};

TentativasErradas& tentativas()
{
    static TentativasErradas t;
    return t;
}

constexpr qint64 kEsquecimentoMs = 15 * 60 * 1000;

} // namespace

int esperaSenhaErradaMs(int n)
{
    if (n < 1)
        return 0;
    return 500 << std::min(n - 1, 5);
}

bool eAdministrador(const QString& perfil)
{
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
    TentativasErradas& t = tentativas();
    int espera = 0;
    {
        QMutexLocker l(&t.mutex);
        switch (*r) {
        case Tivorn::SenhaAdministrador::Certa: t.seguidas = 0; return Resultado::sucesso();
        case Tivorn::SenhaAdministrador::SemAdministrador: return Resultado::desistencia();
        case Tivorn::SenhaAdministrador::Errada: break;
        }
        if (t.ultima.isValid() && t.ultima.elapsed() > kEsquecimentoMs)
            t.seguidas = 0;
        espera = esperaSenhaErradaMs(++t.seguidas);
        t.ultima.start();
    }
    QThread::msleep(static_cast<unsigned long>(espera));
    return Resultado::recusada(QStringLiteral("Password incorrecta!"), QStringLiteral("Protector da base de dados"));
}

} // namespace Administracao
