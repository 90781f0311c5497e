// Helpers of the document-save suites: a sale of the model's invoice type (1, yearly numbering,
// posts to the current account) to customer 1 with three lines, built in a document of the
// editor, and the figures it must be stored with.
#pragma once

#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/GravacaoMovimento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QDate>

namespace testegravacao {

constexpr int kFactura = 1;
const QDate kData(2010, 1, 31);

inline Movimentos::LinhaMovimento linha(const QString& cod, const QString& desc, const QVariant& qtd,
                                        const QVariant& preco, double iva)
{
    Movimentos::LinhaMovimento l;
    l.celulas[Movimentos::ColCodigo] = cod;
    l.celulas[Movimentos::ColDescricao] = desc;
    l.celulas[Movimentos::ColQuantidade] = qtd;
    l.celulas[Movimentos::ColPreco] = preco;
    l.celulas[Movimentos::ColIva] = iva;
    return l;
}

// The three lines: 2 x 10.00 and 1 x 5.50 at 23 %, 3 x 2.00 at 6 %; and an empty last row.
inline std::vector<Movimentos::LinhaMovimento> tresLinhas()
{
    return {linha(QStringLiteral("A1"), QStringLiteral("Artigo 'um'"), 2, 10.0, 23),
            linha(QStringLiteral("B2"), QStringLiteral("Artigo dois"), 1, 5.5, 23),
            linha(QStringLiteral("C3"), QStringLiteral("Artigo três"), 3, 2.0, 6), Movimentos::LinhaMovimento{}};
}
// Their figures: merchandise 31.50, base 25.50 at 23 % (VAT 5.87) and 6.00 at 6 % (VAT 0.36).
constexpr double kMercadoria = 31.5;
constexpr double kIva = 6.23;
constexpr double kTotal = 37.73;

// Customer 1 (payment terms 30 days) of the company.
inline void defineCliente(QSqlDatabase db, int cod = 1, double plafond = 0, int moeda = 1)
{
    testsupport::executa(db, QStringLiteral("DELETE FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = ?"), {cod});
    Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), cod, QStringLiteral("Cliente %1").arg(cod));
    f.moeda = moeda;
    f.condicoes = 2;
    f.plafond = plafond;
    testsupport::gravaTerceiro(db, f);
}

// A new invoice to customer cod dated kData, with the lines given.
inline void preparaFactura(Movimentos::DocumentoMovimento& d, std::vector<Movimentos::LinhaMovimento> linhas = tresLinhas(),
                           int cod = 1)
{
    d.iTipoDoc = kFactura;
    d.iTipoMov = 1;
    d.vChave = QVariant();
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = QStringLiteral("2010000001");
    c.dData = kData;
    c.sTipoTer = QStringLiteral("CLI");
    c.lCodTer = cod;
    c.sNome = QStringLiteral("Cliente %1").arg(cod);
    c.iCondPag = 2;
    c.iMoeda = 1;
    c.vCambio = 1.0;
    c.iArmazem = 1;
    d.linhas().defineLinhas(std::move(linhas));
}

// The cancellation of a document stored from the editor, as the editor asks it.
inline Movimentos::PedidoAnulacao anulacaoDe(const Movimentos::DocumentoMovimento& d)
{
    Movimentos::PedidoAnulacao p;
    p.vChave = d.vChave;
    p.iTipoDoc = d.iTipoDoc;
    p.iCodUtil = 1;
    return p;
}

} // namespace testegravacao
