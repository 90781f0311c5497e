// Fixtures of the receipt suites: invoices stored through the document save service, the
// treasury product's database with the tables the receipts use, and a receipt to save.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/GravacaoDocumento.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/recibos/Recibos.h"
#include "data/recibos/RecibosGuardados.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"

#include <QSqlQuery>
#include <QTest>
#include <optional>

namespace testerec {

inline constexpr int kFactura = 1;       // "Factura", posts with 1001
inline constexpr int kNotaCredito = 3;   // "Nota de Crédito", posts with 1003
inline constexpr int kRecibo = 7;        // "Recibo" (RC), yearly numbering, layout "Recibo"
inline const QDate kData(2024, 3, 10);

// A customer or supplier of the test, in euros, with a withholding rate.
inline void defineTerceiro(QSqlDatabase db, const QString& tipo, int cod, const QVariant& pret = {})
{
    Terceiros::Ficha f = testsupport::terceiro(tipo, cod, QStringLiteral("Terceiro %1").arg(cod));
    f.morada1 = QStringLiteral("Rua %1").arg(cod);
    f.contribuinte = QStringLiteral("50000000%1").arg(cod);
    f.retencao = pret.toDouble();
    testsupport::gravaTerceiro(db, f);
}

// A document of the type stored through the save service (numbered, posted to the current
// account): its total and withholding. Answers its number.
inline QString gravaDocumento(QSqlDatabase db, int tipoDoc, const QString& tipoTer, int codTer, double total,
                              const QDate& data = kData, const QVariant& valRet = {})
{
    ModBD::DocumentoAGravar d;
    d.iTipoDoc = tipoDoc;
    d.dData = data;
    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, [&](QSqlDatabase b, const QVariant& chave, const QString& numero) {
        QSqlQuery q(b);
        if (!Dialecto::corre(q,
                             Regras::sqlInsereOrdenado(Dialecto::tipoDe(b), QStringLiteral("vrelcabstk"),
                                                       QStringLiteral("CHAVE_CABECALHO, DATA_DOC_S, TIPO_DOC_S, "
                                                                      "NRDOC_S, TIPTER_S, NRCLI_S, MOEDA_S, "
                                                                      "CAMBIO_S, TOTINC_TD, LIQU_TD, ValRet, MARCA_S"),
                                                       QStringLiteral("?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, 0")),
                             {chave, data, tipoDoc, numero, tipoTer, codTer, total / 1.23, total, valRet}))
            return ModBD::falhaDe(q, b);
        return Resultado{};
    });
    if (!g)
        QTest::qFail(qPrintable(QStringLiteral("document: ") + g.texto()), __FILE__, __LINE__);
    return d.sNumero;
}

// The treasury product's database on the treasury connection: banks 1 "Caixa" and 2 "Banco
// Azul", accounts 10 (bank 1) and 20 (bank 2), category 1 with sub-categories 5 and 6, and
// the movements and settled-document tables, empty; its session prepared as the program's opening
// of the treasury prepares it.
inline QSqlDatabase criaTesouraria(testsupport::InstalacaoTeste& inst)
{
    QSqlDatabase t = inst.abreVazia(QStringLiteral("teste_tesouraria"), QString::fromLatin1(ModMain::kCnTesouraria));
    if (t.isOpen())
        Dialecto::preparaSessao(t);
    for (const char* sql :
         {"CREATE TABLE bancai (CodB INTEGER PRIMARY KEY, NomeB VARCHAR(50))",
          "CREATE TABLE contas (CodC INTEGER PRIMARY KEY, NomeC VARCHAR(50), BancoC INTEGER)",
          "CREATE TABLE categs (CodCat INTEGER PRIMARY KEY, NomeCat VARCHAR(50))",
          "CREATE TABLE scategs (CodSCat INTEGER PRIMARY KEY, NomeSCat VARCHAR(50), CodCat INTEGER)",
          "CREATE TABLE movs (NumMov INTEGER PRIMARY KEY, Conta INTEGER, Numero VARCHAR(20), Data DATE, TipoTer VARCHAR(3), "
          "CodTer INTEGER, NomeTer VARCHAR(100), Situa INTEGER, DataS DATE, Valor DECIMAL(19,4), Tipo INTEGER, "
          "Categ INTEGER, SubCateg INTEGER, Obs VARCHAR(255), NumMovO INTEGER, ContaO INTEGER, ContaD INTEGER, "
          "DocPago VARCHAR(100), BanDes INTEGER)",
          "CREATE TABLE abates (NumMov INTEGER, TipoDoc INTEGER, TipoDesc VARCHAR(10), NumDoc VARCHAR(50), DataDoc DATE, "
          "TrgDoc INTEGER, ValDoc DECIMAL(19,4), ValIniDoc DECIMAL(19,4), TipoCli VARCHAR(3))",
          "INSERT INTO bancai (CodB, NomeB) VALUES (1, 'Caixa')",
          "INSERT INTO bancai (CodB, NomeB) VALUES (2, 'Banco Azul')",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (10, 'Caixa geral', 1)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (20, 'Conta ordem', 2)",
          "INSERT INTO categs (CodCat, NomeCat) VALUES (1, 'Vendas')",
          "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (5, 'Mercadorias', 1)",
          "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (6, 'Servicos', 1)"})
        testsupport::executa(t, QString::fromLatin1(sql));
    return t;
}

// A receipt of customer CLI codTer, numbered as the type proposes, with the lines given.
inline Recibos::ReciboAGravar recibo(int codTer, const QList<Recibos::LinhaRecibo>& linhas,
                                     const QString& tipoTer = QStringLiteral("CLI"))
{
    Recibos::ReciboAGravar r;
    r.iTipoDoc = kRecibo;
    r.sTextoTipo = QStringLiteral("(RC ) Recibo");
    r.dData = kData;
    r.sTipoTer = tipoTer;
    r.lCodTer = codTer;
    r.sNome = QStringLiteral("Terceiro %1").arg(codTer);
    r.linhas = linhas;
    return r;
}

// Customer 1's invoice of 100, and a receipt of all of it paid into account 10 (category 1,
// sub-category 5, cheque 112233), as the receipts' window would save it; nothing when the
// invoice could not be stored.
inline std::optional<Recibos::ReciboAGravar> reciboComTesouraria(QSqlDatabase db, bool guid)
{
    defineTerceiro(db, QStringLiteral("CLI"), 1);
    gravaDocumento(db, kFactura, "CLI", 1, 100);
    const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
    if (!itens || itens->size() != 1)
        return std::nullopt;
    Recibos::ReciboAGravar r = recibo(1, {Recibos::linhaDeItem(itens->first())});
    r.bChavesGuid = guid;
    r.tesouraria = {10, 1, 5, QStringLiteral("112233"), kData, 0};
    return r;
}

// The cancellation of a stored receipt, as its window asks it.
inline Recibos::PedidoEliminacao eliminacaoDe(const Recibos::ReciboAGravar& r)
{
    Recibos::PedidoEliminacao p;
    p.vChave = r.vChave;
    p.iTipoDoc = p.iTipoCarregado = r.iTipoDoc;
    p.sNumero = p.sNumeroCarregado = r.sNumero;
    p.iCodUtil = 1;
    return p;
}

} // namespace testerec
