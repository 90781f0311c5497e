/*
 * Reads, compares and raises a record's change counter with SQL built from the names in a
 * RegistoAlteravel, the key bound as a parameter. A save goes through confirmaAlteracoes, which
 * reads with a lock through leContador and then raises through sobeAlteracoes, so both steps need
 * the caller's one open transaction. leAlteracoes makes the same read without the lock.
 */
#include "data/Alteracoes.h"

#include "base/Campos.h"
#include "data/Dialecto.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>
#include <cmath>

namespace ModBD {

const RegistoAlteravel kCabecalhos{"vrelcabstk", "CHAVE_CABECALHO", Esquema::kContadorCabecalho};

const QString kTextoAlteradoNoutroPosto = QString::fromUtf8("O documento foi alterado noutro posto. Volte a abri-lo.");

namespace {

ResultadoDe<std::optional<qint64>> leContador(QSqlDatabase& db, const RegistoAlteravel& r, const QVariant& chave, bool bloqueia)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The dialect supplies the lock in two places, a hint after the table name and a clause at the
    // end; without bloqueia both stay empty.
    if (!corre(q,
               QStringLiteral("SELECT %1 FROM %2%3 WHERE %4 = ?%5")
                   .arg(QLatin1String(r.contador), QLatin1String(r.tabela),
                        bloqueia ? Dialecto::dicaBloqueio(tipo) : QString(), QLatin1String(r.chave),
                        bloqueia ? Dialecto::paraActualizar(tipo) : QString()),
               {chave}))
        return falhaDe(q, db);
    if (!q.next())
        return std::optional<qint64>();
    return std::optional<qint64>(qint64(std::llround(Campos::valorNumerico(q.value(0)))));
}

} // namespace

ResultadoDe<std::optional<qint64>> leAlteracoes(QSqlDatabase db, const RegistoAlteravel& registo, const QVariant& chave)
{
    return leContador(db, registo, chave, false);
}

Resultado sobeAlteracoes(QSqlDatabase db, const RegistoAlteravel& r, const QVariant& chave)
{
    QSqlQuery q(db);
    if (!corre(q,
               QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = ?")
                   .arg(QLatin1String(r.tabela), QLatin1String(r.contador), QLatin1String(r.chave)),
               {chave}))
        return falhaDe(q, db);
    return {};
}

ResultadoDe<ConfirmacaoAlteracoes> confirmaAlteracoes(QSqlDatabase db, const RegistoAlteravel& registo,
                                                      const QVariant& chave, std::optional<qint64> carregado)
{
    const ResultadoDe<std::optional<qint64>> agora = leContador(db, registo, chave, true);
    if (!agora)
        return agora;
    ConfirmacaoAlteracoes c;
    c.bExiste = agora->has_value();
    if (!c.bExiste) {
        // A record loaded by the desk and gone since is a change of another desk too.
        c.bAlterado = carregado.has_value();
        return c;
    }
    // Loaded at 7 and now 8, the save gets 8 back and nothing is raised; still at 7, or with no
    // loaded value, it goes on to the raise.
    if (carregado && **agora != *carregado) {
        c.bAlterado = true;
        c.iAlteracoes = **agora;
        return c;
    }
    if (Resultado r = sobeAlteracoes(db, registo, chave); !r)
        return r;
    // Computed from the locked read, not read again: this holds only while the lock keeps other
    // writers out between read and raise.
    c.iAlteracoes = **agora + 1;
    return c;
}

} // namespace ModBD
