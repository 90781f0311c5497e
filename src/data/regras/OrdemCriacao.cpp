#include "data/regras/OrdemCriacao.h"

#include "data/DialectoDdl.h"
#include "data/Esquema.h"
#include "data/Preparadas.h"
#include "data/ResultadoBD.h"

namespace Regras {

QString sqlInsereOrdenado(Dialecto::TipoBD tipo, const QString& tabela, const QString& colunas, const QString& valores)
{
    QString c = colunas, v = valores;
    const QString ordem = Esquema::colunaOrdemCriacao(tabela);
    if (const QString valor = ordem.isEmpty() ? QString() : Dialecto::valorOrdemCriacao(tipo, tabela, ordem, kMaximoOrdemCriacao);
        !valor.isEmpty()) {
        c += QStringLiteral(", ") + ordem;
        v += QStringLiteral(", ") + valor;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, c, v);
}

namespace {

// What the table's rows are to the user.
QString nomeDosRegistos(const QString& tabela)
{
    return tabela.compare(QLatin1String("vrelcabstk"), Qt::CaseInsensitive) == 0 ? QString::fromUtf8("documentos")
                                                                                 : QString::fromUtf8("movimentos de conta corrente");
}

Resultado ordemEsgotada(const QString& tabela)
{
    return Resultado::falha(QString::fromUtf8("Não foi possível gravar: a ordem de criação dos %1 chegou ao maior número que o "
                                              "programa dá (%2), e nenhum registo novo pode ficar depois dos que já existem. "
                                              "Nada foi gravado.")
                                .arg(nomeDosRegistos(tabela))
                                .arg(kMaximoOrdemCriacao));
}

} // namespace

Resultado insereOrdenado(QSqlDatabase db, const QString& tabela, const QString& colunas, const QString& valores,
                         const QVariantList& v)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    const QString coluna = Esquema::colunaOrdemCriacao(tabela);
    // Whether the column already holds the bound (or past it): asked of the column's index end
    // by a statement the connection keeps prepared.
    const auto limiteAtingido = [&]() -> ResultadoDe<bool> {
        ModBD::Preparada c(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 >= ?").arg(tabela, coluna), {QVariant(kMaximoOrdemCriacao)});
        if (!c.ok())
            return ModBD::falhaDe(c.q(), db);
        return c.q().next();
    };
    ModBD::Preparada p(db, sqlInsereOrdenado(tipo, tabela, colunas, valores), v);
    if (!p.ok()) {
        const Resultado falha = ModBD::falhaDe(p.q(), db);
        // On SQLite the insert itself refuses to number a row past the bound, with an error of
        // the engine's: only then is the column asked why.
        if (tipo == Dialecto::TipoBD::SQLite && !coluna.isEmpty()) {
            const ResultadoDe<bool> limite = limiteAtingido();
            if (limite.ok && limite.valor)
                return ordemEsgotada(tabela);
        }
        return falha;
    }
    if (coluna.isEmpty() || tipo == Dialecto::TipoBD::SQLite)
        return {};
    if (const QVariant dada = tipo == Dialecto::TipoBD::MySQL ? p.q().lastInsertId() : QVariant(); dada.isValid()) {
        bool ok = false;
        const qint64 ordem = dada.toLongLong(&ok);
        return ok && ordem <= kMaximoOrdemCriacao ? Resultado{} : ordemEsgotada(tabela);
    }
    // The server numbers the row itself: an insert that gave no number left it without an
    // order (a column an upgrade stopped half-way left unnumbered), which no reader can place.
    if (tipo == Dialecto::TipoBD::MySQL)
        return Resultado::falha(QString::fromUtf8("Não foi possível gravar: a base de dados da empresa não numerou a ordem de "
                                                  "criação dos %1, porque a sua actualização ficou por terminar. Actualize a "
                                                  "base de dados da empresa e tente de novo. Nada foi gravado.")
                                    .arg(nomeDosRegistos(tabela)));
    // Elsewhere the column's highest is read back: past the bound, the row just written is.
    ModBD::Preparada c(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 > ?").arg(tabela, coluna), {QVariant(kMaximoOrdemCriacao)});
    if (!c.ok())
        return ModBD::falhaDe(c.q(), db);
    return c.q().next() ? ordemEsgotada(tabela) : Resultado{};
}

} // namespace Regras
