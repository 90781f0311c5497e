#include "data/artigos/ImportacaoPrecos.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/ResultadoBD.h"
#include "base/Rotinas.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace ImportacaoPrecos {

namespace {

const QString kTitulo = QStringLiteral("Importação preços");

Desfecho de(const OperacoesPrecos::Desfecho& base)
{
    return OperacoesPrecos::como<Desfecho>(base);
}

} // namespace

QString textoFamilia(const QString& nome, int codigo)
{
    return nome + QStringLiteral(" (") + QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')) + QLatin1Char(')');
}

ResultadoDe<QList<Familia>> familias(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA, COD_FAMILIA"), {}))
        return ModBD::falhaDe(q, db);
    QList<Familia> r;
    while (q.next()) {
        const int cod = q.value(0).isNull() ? 0 : qRound(q.value(0).toString().trimmed().toDouble());
        r << Familia{cod, textoFamilia(q.value(1).toString(), cod)};
    }
    return r;
}

bool margemValida(double margem)
{
    return margem >= 0 && margem < 100;
}

double precoComMargem(double preco, double margem)
{
    return ModMain::ArredondaValor(preco / ((100 - margem) / 100), 2);
}

// ---- The other file --------------------------------------------------------------------------

BaseExterna::BaseExterna() : m_ligacao(QStringLiteral("cnImportacaoPrecos")) {}

QSqlDatabase BaseExterna::bd() const
{
    return QSqlDatabase::database(m_ligacao.nome(), false);
}

ResultadoDe<std::unique_ptr<BaseExterna>> BaseExterna::abre(const QString& caminho)
{
    const QFileInfo f(caminho.trimmed());
    if (caminho.trimmed().isEmpty() || !f.isFile())
        return Resultado::falha(QStringLiteral("O ficheiro '") + caminho.trimmed() + QStringLiteral("' não existe!"));
    std::unique_ptr<BaseExterna> b(new BaseExterna());
    QSqlDatabase db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLite), b->m_ligacao.nome());
    db.setDatabaseName(f.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return Resultado::falha(QStringLiteral("Não foi possível abrir a base de dados escolhida.\n") + db.lastError().text());
    Dialecto::registaColacao(db);
    // A file that is no database opens all the same; its first read tells.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
        return Resultado::falha(QStringLiteral("O ficheiro escolhido não é uma base de dados válida.\n") + q.lastError().text());
    q.finish();
    if (!Dialecto::existeTabela(db, QStringLiteral("vrelart")))
        return Resultado::falha(QStringLiteral("A base de dados escolhida não tem a tabela de artigos (vrelart)!"));
    return ResultadoDe<std::unique_ptr<BaseExterna>>(std::move(b));
}

// ---- The import --------------------------------------------------------------------------

Desfecho importa(QSqlDatabase empresa, QSqlDatabase externa, int familia, double margem,
                 const OperacoesPrecos::Utilizador& utilizador, const OperacoesPrecos::Progresso& progresso)
{
    if (const OperacoesPrecos::Desfecho p = OperacoesPrecos::verificaPermissao(empresa, utilizador); !p)
        return de(p);
    if (!margemValida(margem))
        return de(OperacoesPrecos::recusa(QStringLiteral("A margem tem de ser maior ou igual a 0 e menor que 100!"), kTitulo));

    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return de(OperacoesPrecos::falhaTransacao(t.erroBD(), t.erro(), empresa));
    QSqlQuery q(empresa);
    std::vector<std::pair<QString, QString>> artigos;
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_COD, ART_NOME FROM vrelart WHERE ART_FAM = ? ORDER BY ART_COD"), {familia}))
        return de(OperacoesPrecos::falha(q, empresa));
    while (q.next())
        artigos.emplace_back(q.value(0).toString(), q.value(1).toString());
    const qint64 total = static_cast<qint64>(artigos.size());
    if (progresso)
        progresso(0, qMax<qint64>(total, 1));

    Desfecho r;
    QSqlQuery e(externa);
    e.setForwardOnly(true);
    qint64 feitas = 0;
    for (const auto& [codigo, nome] : artigos) {
        Linha l{codigo, nome, std::nullopt, std::nullopt, std::nullopt};
        if (!ModBD::corre(e, QStringLiteral("SELECT ART_PRC1, ART_PRC2 FROM vrelart WHERE ART_COD = ?"), {codigo}))
            return de(OperacoesPrecos::falha(e, externa));
        if (e.next()) {
            const QVariant p1 = e.value(0), p2 = e.value(1);
            QStringList campos;
            QVariantList valores;
            if (p1.isNull()) {
                r.linhas << QStringLiteral("O preço 1 do artigo ") + codigo
                                + QStringLiteral(" está vazio na base de dados escolhida. O preço não foi alterado.");
            } else {
                l.precoCompra = ModMain::ArredondaValor(p1.toDouble(), 2);
                l.preco1 = precoComMargem(p1.toDouble(), margem);
                campos << QStringLiteral("ART_PRC1 = ?");
                valores << *l.preco1;
            }
            if (p2.isNull()) {
                r.linhas << QStringLiteral("O preço 2 do artigo ") + codigo
                                + QStringLiteral(" está vazio na base de dados escolhida. O preço não foi alterado.");
            } else {
                l.preco2 = precoComMargem(p2.toDouble(), margem);
                campos << QStringLiteral("ART_PRC2 = ?");
                valores << *l.preco2;
            }
            if (!campos.isEmpty()) {
                valores << codigo;
                if (!ModBD::corre(q, QStringLiteral("UPDATE vrelart SET ") + campos.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE ART_COD = ?"),
                                  valores))
                    return de(OperacoesPrecos::falha(q, empresa));
                ++r.alterados;
            }
        }
        e.finish();
        r.artigos << l;
        if (progresso)
            progresso(++feitas, total);
    }
    if (!t.confirma())
        return de(OperacoesPrecos::falhaTransacao(t.erroBD(), t.erro(), empresa));
    return r;
}

} // namespace ImportacaoPrecos
