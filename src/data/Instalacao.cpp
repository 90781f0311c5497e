#include "data/Instalacao.h"

#include "data/documentos/ConteudoDemo.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "base/ModMain.h"
#include "base/Senhas.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace Instalacao {

namespace {

Resultado upsert(QSqlDatabase db, const QString& tabela, const QStringList& colunas, const QStringList& chaves,
                 const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, Dialecto::upsert(Dialecto::tipoDe(db), tabela, colunas, chaves), valores))
        return ModBD::falhaDe(q.lastError(), db, tabela + QStringLiteral(": ") + q.lastError().text());
    return {};
}

} // namespace

Resultado criaDemo(const QString& senhaAdmin, bool chavesGuid)
{
    if (senhaAdmin.trimmed().isEmpty())
        return Resultado::falha(QStringLiteral("A password do administrador não pode ser vazia."));

    const bool ficheiro = ModMain::tipoBD() == QLatin1String("ACCESS");
    // The installation makes the main database when it is missing.
    if (ficheiro ? !QFileInfo::exists(ModBD::ficheiroBDPrincipal()) : !ModBD::AbreBDPrincipal()) {
        if (Resultado r = ModBD::criaBDPrincipal(); !r)
            return r;
    }
    if (Resultado r = ModBD::AbreBDPrincipal(); !r)
        return r;

    QSqlDatabase p = ModBD::bdPrincipal();
    // Whether an earlier run registered the demo company: only then is a server database of its
    // name this installation's own. One that another program or installation made is left as it
    // is, and nothing is written.
    bool registada = false;
    {
        QSqlQuery q(p);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = ?"), {kEmpresaDemo}))
            return ModBD::falhaDe(q, p);
        registada = q.next() && q.value(0).toLongLong() > 0;
    }
    bool criadaAgora = false;
    if (!ficheiro && !registada) {
        const Resultado r = ModBD::criaBDEmpresa(kEmpresaDemo, chavesGuid);
        const QString jaExiste = QStringLiteral("A base de dados já existe: ");
        if (!r && r.mensagem.startsWith(jaExiste))
            return Resultado::falha(
                QString::fromUtf8("A base de dados %1 já existe no servidor e não foi criada por esta instalação: a "
                                  "demonstração não a usa nem a altera. Apague-a, ou indique outro servidor em "
                                  "tivorn.ini, e volte a correr a instalação.")
                    .arg(r.mensagem.mid(jaExiste.size()).trimmed()));
        if (!r)
            return r;
        criadaAgora = true;
    }
    const QString nome = QStringLiteral("Demonstração Comercial, Lda");
    {
        Dialecto::Transacao tr(p);
        if (!tr.activa())
            return Resultado::falha(tr.erro(), p.driverName());
        if (Resultado r = upsert(p, QStringLiteral("mainutilizadores"),
                                 {QStringLiteral("UTILCOD"), QStringLiteral("UTILNOME"), QStringLiteral("UTILPASSW"),
                                  QStringLiteral("UTILPERM")},
                                 {QStringLiteral("UTILCOD")},
                                 {1, kUtilizadorAdmin, Senhas::cria(senhaAdmin), QStringLiteral("ADMIN")});
            !r)
            return r;
        if (Resultado r = upsert(p, QStringLiteral("mainempresas"), {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")},
                                 {QStringLiteral("EMPCOD")}, {kEmpresaDemo, nome});
            !r)
            return r;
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
        if (Resultado r = upsert(p, QStringLiteral("mainempresa"), colunas, {QStringLiteral("EMPCOD")}, valores); !r)
            return r;
        if (!tr.confirma())
            return Resultado::falha(tr.erro(), p.driverName());
    }

    // The demo company's database, unless it is there already.
    const bool existe = ficheiro ? QFileInfo::exists(ModBD::ficheiroBDEmpresa(kEmpresaDemo)) : false;
    if (!existe) {
        const Resultado r = criadaAgora ? Resultado() : ModBD::criaBDEmpresa(kEmpresaDemo, chavesGuid);
        if (!r && (ficheiro || !r.mensagem.startsWith(QStringLiteral("A base de dados já existe"))))
            return r;
        if (r) {
            // The demo company shows what a company may have: its dynamic tables are on, so that
            // their menu is there for a newcomer to see.
            ModMain::ctx().iCodEmpresa = kEmpresaDemo;
            if (Resultado a = ModBD::AbreBDEmpresa(); !a)
                return a;
            QSqlDatabase e = ModBD::bdEmpresa();
            QSqlQuery q(e);
            const bool ok = q.exec(QStringLiteral("UPDATE vrelprmstk SET dynaon = 1"));
            Resultado falha = ok ? Resultado() : ModBD::falhaCompletaDe(q, e);
            q.finish();
            // Customers, suppliers, articles with stock, and a few stored documents.
            if (falha)
                falha = Movimentos::preencheEmpresaDemo(e, chavesGuid, QDate::currentDate());
            ModBD::fechaBDEmpresa();
            if (!falha)
                return falha;
        }
    }
    return {};
}

} // namespace Instalacao
