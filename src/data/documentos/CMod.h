// The script object that every layout receives as "VBCode": the company's details, the copy
// name, the occasional remarks and the amount in words (Campo), the cheques of the sheet being
// printed (CampoC), fields of the document's third party (CampoX) and the filter texts of the
// external-layout listing (CampoOL). Keys are compared without case.
//
// The values it answers Campo and CampoC from are handed in by the caller (ValoresLayout; an
// object given none answers empty texts), as are the third party's row and the listing's
// filters.
#pragma once

#include "data/documentos/ValoresLayout.h"
#include "platform/relatorios/MotorRelatorio.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace Movimentos {

// The filter texts that the external-layout listing prepares for its layouts.
struct FiltrosListagem {
    QString sWhereTer;   // condition on third parties and document dates
    QString sWhereArt;   // condition on articles
    QString sOrder;      // ordering column
    QString sLimites;    // text of the date limits for headings
};

// The texts of the last run of the external-layout listing. They stay after its window has
// closed (for display in a layout's headings) and are empty before any run; a script object
// given no texts of its own answers CampoOL from them.
void guardaFiltrosListagem(const FiltrosListagem& filtros);
FiltrosListagem filtrosListagem();

class CMod final : public Relatorios::ObjectoScript {
public:
    CMod() = default;
    // terceiro: the row whose columns CODTER, NOMETER, MORADA1TER.. CampoX answers from.
    explicit CMod(std::optional<Relatorios::Linha> terceiro, std::optional<FiltrosListagem> filtros = std::nullopt)
        : m_terceiro(std::move(terceiro)), m_filtros(std::move(filtros)) {}

    void defineTerceiro(std::optional<Relatorios::Linha> terceiro) { m_terceiro = std::move(terceiro); }
    void defineValores(ValoresLayout valores) { m_valores = std::move(valores); }
    void defineFiltros(const FiltrosListagem& filtros) { m_filtros = filtros; }

    // Text for a key; "" for an unknown key or a copy number outside 0 to 5. Never fails.
    QVariant Campo(const QString& chave) override;
    // Cheque fields; "" for an unknown key. Throws Relatorios::ErroRelatorio when the reading
    // has gone past the last cheque record. With a position (a slot of the sheet, 1 to 3) a
    // field reads the record that takes that slot (record k takes slot iChequeInicial + k - 1)
    // without moving the reading, and is empty for a slot without a cheque (value 0).
    QVariant CampoC(const QString& nome, const QVariant& posicao) override;
    // A column of the third party's row; an empty value for an unknown key. Throws
    // Relatorios::ErroRelatorio when no third party was handed in.
    QVariant CampoX(const QString& nome) override;
    // A filter text of the listing (its own texts, else those of the listing's last run); an
    // empty value for an unknown key.
    QVariant CampoOL(const QString& nome) override;

    qint16 iChequeActual() const { return m_iChequeActual; }
    qint16 iLugarCheque() const { return m_iLugarCheque; }

private:
    qint16 m_iChequeActual = 0;
    qint16 m_iLugarCheque = 0;
    std::optional<Relatorios::Linha> m_terceiro;
    std::optional<FiltrosListagem> m_filtros;
    ValoresLayout m_valores;
};

} // namespace Movimentos
