// A document line as it is stored (vrellinstk): the one list of the line's columns, which every
// writer of lines fills and writes through. The writers are the document save, the stock
// closing, the production follow-up, the integration of delivery notes, the transformation, the
// fees, the receipts and the settlement documents; the import holds a file's line against what
// its writer stores through the same list (colunasEValores).
#pragma once

#include "base/Resultado.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstddef>
#include <functional>
#include <optional>

namespace Movimentos {

// A line's columns. A field given is stored as it stands (a Null given is stored Null, with the
// type it was given); a field not given (std::nullopt) is left out of the line's insert, and its
// column holds what the table gives a column not written (Null).
struct LinhaGravada {
    using Valor = std::optional<QVariant>;
    Valor cabecalho;       // CAB_NUMERO: the header's key
    Valor linha;           // CAB_LINHA: the line's number in its document
    Valor data;            // DATA_DOC_LS: the document's date
    Valor armazem;         // ARMAZEM_LS
    Valor tipoDoc;         // TIPO_DOC_LS
    Valor numero;          // NRDOC_LS: the document's number
    Valor tipoTer;         // TIPTER_LS
    Valor terceiro;        // NRCLI_LS
    Valor linhaDoc;        // LINHA_DOC_LS
    Valor artigo;          // CODART_LS
    Valor docPago;         // DOCPAGO_LS: the type of the document the line names (settled, integrated)
    Valor docPagoNumero;   // DOCPAGONUM_LS
    Valor docPagoData;     // DOCPAGODAT_LS
    Valor docPagoValor;    // DOCPAGOVP_LS
    Valor designacao;      // DESIGNACAO_LS
    Valor quantidade;      // QUANTIDADE_LS
    Valor medida1;         // MEDIDA1_LS
    Valor medida2;         // MEDIDA2_LS
    Valor preco;           // PRECO_LS
    Valor iva;             // IVA_LS: the VAT rate
    Valor desc1;           // DESC1_LS
    Valor desc2;           // DESC2_LS
    Valor comissao;        // COMV_LS
    Valor encomenda;       // Encom_LS: the order's reference
    Valor encomendaTipo;   // Encomt_ls
    Valor serie;           // nserie: the serial number
    Valor retencao;        // Ret
    Valor cor;             // Cor
    Valor tamanho;         // Tamanho
    Valor custo;           // Custo
    Valor motivoIsencao;   // the VAT exemption reason (Esquema::kMotivoIsencaoLinha)

    // The document's part of a line: its header key, number (also LINHA_DOC_LS), date,
    // warehouse, type, document number and third party.
    static LinhaGravada doDocumento(const QVariant& chave, const QVariant& nLinha, const QVariant& dData,
                                    const QVariant& iArmazem, const QVariant& iTipoDoc, const QVariant& sNumero,
                                    const QVariant& sTipoTer, const QVariant& lCodTer);
};

// Every column of a line, in the order the fields are declared.
const QStringList& colunasLinhaGravada();

// The columns the line gives and their values, in the order of colunasLinhaGravada; and, when
// asked, the columns it does not give (those its insert leaves Null).
void colunasEValores(const LinhaGravada& l, QStringList& colunas, QVariantList& valores,
                     QStringList* naoDadas = nullptr);

// Inserts nLinhas lines, preenche filling line i (from 0) from a line with no field given; every
// text within its column first (refused naming it, the description as "Descrição"). The lines of
// one call give the same columns: several go in one statement, whose prepared form the
// connection keeps for the next call (ModBD::Preparada).
Resultado insereLinhasGravadas(QSqlDatabase& db, std::size_t nLinhas,
                               const std::function<void(std::size_t, LinhaGravada&)>& preenche);

} // namespace Movimentos
