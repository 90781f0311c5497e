#include "data/Chaves.h"
#include "data/Preparadas.h"

#include "data/DialectoDdl.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QDebug>
#include <QSqlQuery>
#include <QUuid>

namespace Chaves {

QString novoGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

ResultadoDe<QVariant> nova(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid)
{
    if (guid)
        return QVariant(novoGuid());
    if (!Dialecto::identificadorValido(tabela) || !Dialecto::identificadorValido(coluna))
        return Resultado::falha(QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(tabela, coluna));
    const TipoBD tipo = Dialecto::tipoDe(db);
    // Outside a transaction (a code proposed before the save) the lock would end with the
    // statement: it could only wait for, or on a cluster be aborted by, another desk's insert.
    const bool bloqueia = ModBD::emTransacao(db.driver());
    ModBD::Preparada p(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela)
                               + (bloqueia ? Dialecto::dicaBloqueio(tipo) + Dialecto::paraActualizar(tipo) : QString()),
                       {});
    QSqlQuery& q = p.q();
    if (!p.ok())
        return ModBD::falhaDe(q, db);
    const qint64 ultimo = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    return QVariant(ultimo + 1);
}

ResultadoDe<bool> chavesGuidDaBase(QSqlDatabase db)
{
    const ResultadoDe<QList<Dialecto::ColunaTabela>> colunas = Dialecto::colunasTabela(db, QStringLiteral("vrelcabstk"));
    if (colunas)
        if (const std::optional<bool> guid = Esquema::chavesGuid(*colunas))
            return *guid;
    if (!colunas)
        qWarning().noquote() << QStringLiteral("Forma das chaves da empresa: %1").arg(colunas.mensagem);
    return Resultado::falha(QString::fromUtf8("Não foi possível saber a forma das chaves desta empresa: a tabela dos "
                                              "documentos (vrelcabstk) não pôde ser lida ou não tem a coluna da chave."));
}

Resultado insereComNovaChave(QSqlDatabase db, const QString& tabela, const QString& coluna, bool guid,
                             const std::function<Resultado(const QVariant& chave)>& insere, QVariant* chave,
                             const QVariant& primeira)
{
    ResultadoDe<QVariant> k = primeira.isValid() && !guid ? ResultadoDe<QVariant>(primeira) : nova(db, tabela, coluna, guid);
    if (!k)
        return k;
    for (int tentativa = 1;; ++tentativa) {
        Resultado r = insere(*k);
        if (r) {
            if (chave)
                *chave = *k;
            return r;
        }
        if (!r.chaveDuplicada() || tentativa >= kTentativas)
            return r;
        // The key was stored meanwhile: the highest key now, and never one already tried.
        const QVariant usada = *k;
        k = nova(db, tabela, coluna, guid);
        if (!k)
            return k;
        if (!guid && k->toLongLong() <= usada.toLongLong())
            *k = usada.toLongLong() + 1;
    }
}

} // namespace Chaves
