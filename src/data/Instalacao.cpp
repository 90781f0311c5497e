#include "data/Instalacao.h"

#include "data/Dialecto.h"
#include "data/ModBD.h"
#include "base/ModMain.h"
#include "base/Senhas.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace Instalacao {

namespace {

bool upsert(QSqlDatabase db, const QString& tabela, const QStringList& colunas, const QStringList& chaves,
            const QVariantList& valores, QString* erro)
{
    QSqlQuery q(db);
    if (!q.prepare(Dialecto::upsert(Dialecto::tipoDe(db), tabela, colunas, chaves))) {
        *erro = q.lastError().text();
        return false;
    }
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        *erro = tabela + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool criaDemo(const QString& senhaAdmin, QString* erro)
{
    QString e;
    auto falha = [&](const QString& m) {
        if (erro)
            *erro = m;
        return false;
    };
    if (senhaAdmin.trimmed().isEmpty())
        return falha(QStringLiteral("A password do administrador não pode ser vazia."));

    const bool ficheiro = ModMain::tipoBD() == QLatin1String("ACCESS");
    // A missing SQLite main database is created when it is opened; a server one here.
    if (!ficheiro && !ModBD::abreBDPrincipal(&e)) {
        if (!ModBD::criaBDPrincipal(&e))
            return falha(e);
    }
    if (!ModBD::abreBDPrincipal(&e))
        return falha(e);

    QSqlDatabase p = ModBD::bdPrincipal();
    const QString nome = QStringLiteral("Demonstração Comercial, Lda");
    {
        Dialecto::Transacao tr(p);
        if (!tr.activa())
            return falha(tr.erro());
        if (!upsert(p, QStringLiteral("mainutilizadores"),
                    {QStringLiteral("UTILCOD"), QStringLiteral("UTILNOME"), QStringLiteral("UTILPASSW"),
                     QStringLiteral("UTILPERM")},
                    {QStringLiteral("UTILCOD")}, {1, kUtilizadorAdmin, Senhas::cria(senhaAdmin), QStringLiteral("ADMIN")},
                    &e))
            return falha(e);
        if (!upsert(p, QStringLiteral("mainempresas"), {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")},
                    {QStringLiteral("EMPCOD")}, {kEmpresaDemo, nome}, &e))
            return falha(e);
        const QStringList colunas{QStringLiteral("EMPCOD"),     QStringLiteral("EMPNOME"),   QStringLiteral("EMPEND1"),
                                  QStringLiteral("EMPEND2"),    QStringLiteral("EMPEND3"),   QStringLiteral("EMPCONTRIB"),
                                  QStringLiteral("EMPCONSERV"), QStringLiteral("EMPCONSERVN"), QStringLiteral("EMPACTP"),
                                  QStringLiteral("EMPCAPSOC"),  QStringLiteral("EMPTELEF1"), QStringLiteral("CAE"),
                                  QStringLiteral("EmpEmail"),   QStringLiteral("EmpWWW"),    QStringLiteral("EmpAnoC"),
                                  QStringLiteral("mesfisco"),   QStringLiteral("EmpReg")};
        const QVariantList valores{kEmpresaDemo,
                                   nome,
                                   QStringLiteral("Rua Augusta, 100"),
                                   QStringLiteral("1.º andar"),
                                   QStringLiteral("1100-053 Lisboa"),
                                   599999993LL,
                                   QStringLiteral("Conservatória do Registo Comercial de Lisboa"),
                                   599999993.0,
                                   QStringLiteral("Comércio a retalho não especializado"),
                                   5000.0,
                                   213000000LL,
                                   47190LL,
                                   QStringLiteral("geral@demonstracao.pt"),
                                   QStringLiteral("www.demonstracao.pt"),
                                   2010,
                                   12,
                                   1};
        if (!upsert(p, QStringLiteral("mainempresa"), colunas, {QStringLiteral("EMPCOD")}, valores, &e))
            return falha(e);
        if (!tr.confirma())
            return falha(tr.erro());
    }

    // The demo company's database, unless it is there already.
    const bool existe = ficheiro ? QFileInfo::exists(ModBD::ficheiroBDEmpresa(kEmpresaDemo)) : false;
    if (!existe && !ModBD::criaBDEmpresa(kEmpresaDemo, &e)) {
        if (ficheiro || !e.startsWith(QStringLiteral("A base de dados já existe")))
            return falha(e);
    }
    return true;
}

} // namespace Instalacao
