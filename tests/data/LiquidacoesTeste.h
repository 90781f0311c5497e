// Fixtures of the settlement document suites: a settlement type (movement type "B") of the
// numbering wanted, and a document of customer or supplier 1 to save.
#pragma once

#include "RecibosTeste.h"
#include "data/recibos/Liquidacoes.h"
#include "support/BaseDados.h"

namespace testeliq {

inline constexpr int kLiquidacao = 30;   // "Liquidação" (LQ), posts its lines with 1030

// The settlement type: its numbering mode, continuous counter, series text and layout.
inline void defineTipo(QSqlDatabase db, const QString& modo = QStringLiteral("A"), const QVariant& docNum = 0,
                       const QString& serie = QString(), const QString& layout = QString())
{
    testsupport::executa(db,
                         QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_NUM, DOC_AUTONUM, "
                                        "DOC_EXT, DOC_DRIVER, DOC_TIPO2, DOC_VIAS, DOC_MOVCCO) VALUES (?, 'B', ?, 'LQ', ?, "
                                        "?, ?, ?, 'O', 1, 0)"),
                         {kLiquidacao, QString::fromUtf8("Liquidação"), docNum, modo, serie, layout});
}

// A document of party tipoTer 1 dated kData, with the lines given.
inline Liquidacoes::LiquidacaoAGravar documento(const QList<Liquidacoes::LinhaLiquidacao>& linhas,
                                                const QString& tipoTer = QStringLiteral("CLI"))
{
    Liquidacoes::LiquidacaoAGravar d;
    d.iTipoDoc = kLiquidacao;
    d.sNumero = QStringLiteral("0");
    d.dData = testerec::kData;
    d.sTipoTer = tipoTer;
    d.lCodTer = 1;
    d.sNome = QStringLiteral("Terceiro 1");
    d.linhas = linhas;
    return d;
}

// A saved document as it is loaded again for a re-save.
inline void comoCarregado(Liquidacoes::LiquidacaoAGravar& d)
{
    d.iTipoCarregado = d.iTipoDoc;
    d.sNumeroCarregado = d.sNumero;
}

} // namespace testeliq
