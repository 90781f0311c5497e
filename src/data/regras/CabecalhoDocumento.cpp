/*
 * Checks the columns of a new vrelcabstk row, adds the run's mark where one is due and passes the
 * row on to insereOrdenado. The variant that takes a new key only wraps the caller's function in
 * the key retry, so these checks apply only if that function stores its row through
 * insereCabecalho. sqlMarcaGravacao serves the other path, the UPDATE of a header already stored.
 */
#include "data/regras/CabecalhoDocumento.h"

#include "data/Chaves.h"
#include "data/DialectoInstrucoes.h"
#include "data/Preparadas.h"
#include "data/Esquema.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/regras/OrdemCriacao.h"

#include <QSet>

namespace Regras {

namespace {

const QString kColunaChaveCabecalho = QStringLiteral("CHAVE_CABECALHO");

} // namespace

Resultado insereCabecalho(QSqlDatabase db, const QStringList& colunas, const QVariantList& valores)
{
    const auto invalido = [](const QString& porque) {
        return Resultado::falha(QString::fromUtf8("O cabeçalho do documento não foi gravado: %1").arg(porque));
    };
    if (colunas.isEmpty() || colunas.size() != valores.size())
        return invalido(QString::fromUtf8("as colunas não correspondem aos valores."));
    // Names are compared in upper case, so the same column in two spellings counts as given twice.
    QSet<QString> vistas;
    bool comChave = false;
    for (const QString& c : colunas) {
        // Column names are joined into the statement's text and cannot be bound, hence the check
        // before anything runs.
        if (!Dialecto::identificadorValido(c))
            return invalido(QString::fromUtf8("\"%1\" não é um nome de coluna.").arg(c));
        const QString k = c.toUpper();
        if (vistas.contains(k))
            return invalido(QString::fromUtf8("a coluna %1 foi dada duas vezes.").arg(c));
        vistas.insert(k);
        comChave = comChave || k == kColunaChaveCabecalho;
    }
    if (!comChave)
        return invalido(QString::fromUtf8("falta a chave do documento."));
    // The order the header is stored in is the insert's own.
    if (vistas.contains(QString::fromLatin1(Esquema::kOrdemCabecalho).toUpper()))
        return invalido(QString::fromUtf8("a ordem de criação é dada pela gravação."));
    // A header of a run of ModBD::emTransacao carries the run's mark, unless its writer gives a
    // save mark of its own: a run whose COMMIT is lost is looked up by it.
    QStringList todas = colunas;
    QVariantList todos = valores;
    const QString marca = ModBD::marcaExecucao(db);
    const QString colunaMarca = QString::fromLatin1(Esquema::kMarcaGravacao);
    const bool comMarca = !marca.isEmpty() && !vistas.contains(colunaMarca.toUpper());
    if (comMarca) {
        todas << colunaMarca;
        todos << marca;
    }
    // The placeholders are counted from todas, not colunas, so that an added mark has its own.
    const Resultado r = insereOrdenado(db, QStringLiteral("vrelcabstk"), todas.join(QLatin1Char(',')),
                                       QStringList(todas.size(), QStringLiteral("?")).join(QLatin1Char(',')), todos);
    // Reported only once the row holding the run's mark is in; a failed insert, or a writer's own
    // mark, leaves nothing to find by it.
    if (r && comMarca)
        ModBD::marcaExecucaoEscrita(db);
    return r;
}

QString sqlMarcaGravacao(Dialecto::TipoBD tipo)
{
    // Null marks count as empty, or the joined text could become Null. A header with mark B and
    // earlier marks A, saved with C, ends with earlier marks BA and mark C; the cut keeps the left
    // part, so the oldest marks drop off first.
    const QString marca = QString::fromLatin1(Esquema::kMarcaGravacao);
    const QString anteriores = QString::fromLatin1(Esquema::kMarcasAnteriores);
    return QStringLiteral("%1 = %2, %3 = ?")
        .arg(anteriores,
             Dialecto::esquerda(tipo,
                                Dialecto::concatena(tipo, {Dialecto::seNulo(tipo, marca, QStringLiteral("''")),
                                                           Dialecto::seNulo(tipo, anteriores, QStringLiteral("''"))}),
                                38 * Esquema::kMarcasGuardadas),
             marca);
}

Resultado insereCabecalhoComNovaChave(QSqlDatabase db, bool guid, const std::function<Resultado(const QVariant& chave)>& insere,
                                      QVariant* chave, const QVariant& primeira)
{
    return Chaves::insereComNovaChave(db, QStringLiteral("vrelcabstk"), kColunaChaveCabecalho, guid, insere, chave, primeira);
}

} // namespace Regras
