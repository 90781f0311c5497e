/*
 * Copies rows of the main and company databases into the shared context, ModMain::ctx(), and
 * answers permission and file lookups. Company details come from the main database and fail
 * silently, while the copy names come from the company database and report a failed query. The
 * permission test reads one row of flags and leaves the verdict on the chosen flag to a separate
 * function, so rows read elsewhere follow the same rule.
 */
#include "data/empresa/DadosEmpresa.h"
#include "data/Preparadas.h"

#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Empresas {

namespace {

QString texto(const QSqlQuery& q, const char* coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    return v.isNull() ? QString() : v.toString();
}

} // namespace

void LeDadosEmpresa()
{
    QSqlDatabase db = ModBD::bdPrincipal();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    // Returning before the context is touched keeps the earlier values whole when the query fails
    // or the company has no row.
    if (!ModBD::corre(q, QStringLiteral("SELECT * FROM mainempresa WHERE EMPCOD = ?"), {ModMain::ctx().iCodEmpresa}) || !q.next())
        return;
    auto& c = ModMain::ctx();
    c.sEmpNome = texto(q, "EMPNOME");
    c.sEmpEnd1 = texto(q, "EMPEND1");
    c.sEmpEnd2 = texto(q, "EMPEND2");
    c.sEmpEnd3 = texto(q, "EMPEND3");
    c.sEmpContrib = texto(q, "EMPCONTRIB");
    c.sEmpConserv = texto(q, "EMPCONSERV");
    c.lEmpConservN = ModMain::valorInicial(texto(q, "EMPCONSERVN"));
    c.sEmpActP = texto(q, "EMPACTP");
    {
        // Starts true because blank text skips the conversion and must still store 0; text that is
        // no number, such as "12,5", leaves the earlier capital in place.
        bool ok = true;
        const QString t = texto(q, "EMPCAPSOC").trimmed();
        const double v = t.isEmpty() ? 0 : t.toDouble(&ok);
        if (ok)
            c.dblEmpCapSoc = v;
    }
    c.sEmpTelef1 = texto(q, "EMPTELEF1");
    c.sEmpTelef2 = texto(q, "EMPTELEF2");
    c.sEmpMovel = texto(q, "EmpMovel");
    c.sEmpFax = texto(q, "EmpFax");
    c.sEmpEmail = texto(q, "EmpEmail");
}

Resultado LeViasObservacoes()
{
    QSqlDatabase db = ModBD::bdEmpresa();
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT * FROM vrelprmfac"), {}))
        return ModBD::falhaCompletaDe(q, db);
    auto& c = ModMain::ctx();
    const bool linha = q.next();
    // The index is also the column's suffix, so the names fill positions 1 to 5 and position 0 is
    // left alone.
    for (int i = 1; i <= 5; ++i)
        c.sVias[i] = linha ? texto(q, qPrintable(QStringLiteral("DESCRICAO_VIAS_%1").arg(i))) : QString();
    for (int i = 1; i <= 3; ++i)
        c.sObservacoes[i] = linha ? texto(q, qPrintable(QStringLiteral("OBSERVACOES_OCASIONAIS_%1").arg(i))) : QString();
    return {};
}

bool TemPermissao(QSqlDatabase db, qint16 codUtil, Regras::OperacaoPermissao operacao, Regras::AreaPermissao area,
                  Resultado* falha)
{
    // Cleared first, so that a refusal with no failure set means a denied permission and not a
    // query that failed.
    if (falha)
        *falha = {};
    const qint32 tabela = Regras::tabelaDe(area);
    const int indice = Regras::indiceDe(operacao);
    if (tabela < 1 || tabela > Regras::kAreasPermissao)
        return false;
    // The index later picks a column of the SELECT by position, so the order PermC, PermA, PermE
    // must match indiceDe.
    if (indice < 0 || indice >= Regras::kOperacoesPermissao)
        return false;
    ModBD::Preparada p(db, QStringLiteral("SELECT PermC, PermA, PermE FROM vrelperm WHERE CodUtil = ? AND Doc = 0 AND Tabela = ?"),
                       {codUtil, tabela});
    QSqlQuery& q = p.q();
    if (!p.ok()) {
        if (falha)
            *falha = ModBD::falhaCompletaDe(q, db);
        return false;
    }
    if (!q.next())
        return true;
    return PermissaoConcedida(q.value(indice));
}

bool PermissaoConcedida(const std::optional<QVariant>& flag)
{
    if (!flag)
        return true;
    // The flag denies: "1" refuses, while "0", blank and NULL allow.
    const QString t = flag->isNull() ? QString() : flag->toString().trimmed();
    return t.isEmpty() || t.toDouble() == 0;
}

QString ProcuraFicheiro(const QString& nomeFicheiro, const QString& raiz)
{
    const QString nome = nomeFicheiro.trimmed();
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'))
        || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    if (raiz.isEmpty() || !QFileInfo(raiz).isDir())
        return {};
    // The iterator does not sort, so with the same name in two folders either may be returned;
    // linked folders are not entered.
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(nome, Qt::CaseInsensitive) == 0)
            return QDir::toNativeSeparators(it.filePath());
    }
    return {};
}

std::optional<QString> LeValorRegisto(Registo::Raiz raiz, const QString& chave, const QString& valor)
{
    return Registo::ler(raiz, chave, valor);
}

} // namespace Empresas
