// Fixtures of the backup and restore suites: company 7 on the main database's list (where its
// user may open it and back it up), a family row to recognise the live company by, and the rows
// of vrelfam read through a connection of their own (the shared ones are closed while a restore
// runs).
#pragma once

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <optional>

namespace copiasteste {

inline const QDate kDia(2024, 3, 5);
inline const QString kAdmin = QStringLiteral("ADMIN");
inline constexpr qint16 kUtil = 1;

// The folders and server account of the installation the suite opened.
inline Copias::Ambiente ambiente()
{
    return Copias::ambienteDe(ModMain::ctx());
}

inline int familias(int codigo, const QString& onde = {})
{
    ModBD::LigacaoTemporaria l(QStringLiteral("contafam"));
    auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
    if (!db || !db->open())
        return -1;
    Dialecto::preparaSessao(*db);
    QSqlQuery q(*db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelfam") + (onde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + onde))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

inline bool registaEmpresa(QSqlDatabase principal)
{
    return testsupport::executa(principal, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')"));
}

inline bool insereFamilia(QSqlDatabase db, int cod)
{
    return testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                                {cod, QStringLiteral("marca")});
}

// The live company the forged and refused archives are tried on: company 7 on the list, with
// family 9001 and a layout of its own ("<vivo/>"), backed up into the folder given.
inline ResultadoDe<Copias::Copia> copiaEmpresaViva(testsupport::EmpresaTeste& empresa, const QString& pasta)
{
    if (!registaEmpresa(empresa.principal()) || !insereFamilia(empresa.bd(), 9001)
        || !testsupport::escreveFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx"), "<vivo/>")
        || !QDir().mkpath(pasta))
        return Resultado::falha(QStringLiteral("A empresa viva não ficou preparada."));
    return Copias::fazCopia(ambiente(), 7, kUtil, pasta, kDia);
}

// The program's account with exactly the grants the README gives it (all on tivorn and on
// vrel%, nothing else), made on the test server; nothing when the suite's own account may not
// make accounts.
struct ContaRestrita {
    QString utilizador = QStringLiteral("ovrestrita");
    QString senha = QStringLiteral("Restrita-7-restauro");
};
inline std::optional<ContaRestrita> contaRestrita()
{
    ModBD::LigacaoTemporaria l(QStringLiteral("contarestrita"));
    auto srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv || !srv->open())
        return std::nullopt;
    const ContaRestrita c;
    QSqlQuery q(*srv);
    for (const QString& sql : {QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2'").arg(c.utilizador, c.senha),
                               QStringLiteral("GRANT ALL PRIVILEGES ON `tivorn`.* TO '%1'@'%'").arg(c.utilizador),
                               QStringLiteral("GRANT ALL PRIVILEGES ON `vrel%`.* TO '%1'@'%'").arg(c.utilizador)})
        if (!q.exec(sql))
            return std::nullopt;
    return c;
}

// Runs f with the working context's server account swapped for the one given.
inline void comConta(const std::optional<ContaRestrita>& conta, const std::function<void()>& f)
{
    if (!conta) {
        f();
        return;
    }
    ModMain::Contexto& c = ModMain::ctx();
    const QString u = c.sUtilMySQL, s = c.sPassMySQL;
    c.sUtilMySQL = conta->utilizador;
    c.sPassMySQL = conta->senha;
    f();
    c.sUtilMySQL = u;
    c.sPassMySQL = s;
}

} // namespace copiasteste
