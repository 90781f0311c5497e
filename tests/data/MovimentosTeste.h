// Fixtures of the document editor's suites: a company database of the kind under test with
// documents written straight into it (header, lines, current-account movements, transformation
// links) and a treasury database with its banks, accounts, categories and movements.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "DocumentosTeste.h"

#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "support/Resultados.h"

#include <QSqlDatabase>
#include <QTime>

namespace testemov {

using testedocs::conta;
using testedocs::valor;

// Runs a fixture statement; one that fails fails the current test.
inline bool corre(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    // The values bind to the ? marks in order. The insert helpers below ignore the returned bool,
    // so after a failed statement the later ones still run and the test ends up marked as failed.
    return testsupport::executa(db, sql, valores);
}

// The company database on the shared company connection, ready as the program opens it.
inline QSqlDatabase abreEmpresa(testsupport::InstalacaoTeste& inst, bool guid = false)
{
    // The connection takes the name in ModMain::kCnEmpresa, so code that looks the company
    // database up by that name reaches this one.
    QSqlDatabase db = inst.abreVazia(QStringLiteral("vrel1"), QString::fromLatin1(ModMain::kCnEmpresa));
    // guid decides the kind of document keys the schema is created for. qFail only records the
    // failure and does not leave this function, so the connection is returned even when the schema
    // could not be created.
    if (const Resultado r = Esquema::criaEsquemaEmpresa(db, guid); !r)
        QTest::qFail(qPrintable(QStringLiteral("company schema: ") + r.mensagem), __FILE__, __LINE__);
    Dialecto::preparaSessao(db);
    // Must agree with the guid given to the schema above, or keys would be handled as one kind and
    // stored as the other. It is written for false too, which clears the setting left by an
    // earlier test that used GUID keys.
    ModMain::ctx().bUseGUID = guid;
    return db;
}

// A header written as a save would leave it. Fields left Null stay Null.
struct Cabecalho {
    // A QVariant because the key is a number or a GUID text, depending on how abreEmpresa was
    // called; insereLinha must be given the same value.
    QVariant chave = 1;
    int iTipo = 1;
    // Text and not a number, since a document number may carry a series, as in "16/A".
    QString sNumero = QStringLiteral("7");
    QDate dData{2024, 2, 15};
    QString sTipoTer = QStringLiteral("CLI");
    int lCodTer = 12;
    QVariant nome = QStringLiteral("Álvaro Lda");
    QVariant morada = QStringLiteral("Rua Nova, 1");
    QVariant endereco1 = QStringLiteral("4000-001 Porto");
    QVariant endereco2;
    QVariant contribuinte = QStringLiteral("501234567");
    QVariant condPag = 2;
    QVariant moeda = 1;
    QVariant cambio = 1.0;
    QVariant guia = QStringLiteral("G1");
    QVariant encomenda = QStringLiteral("E9");
    QVariant desc1 = 2.5;
    QVariant desc2;
    QVariant armazem = 1;
    QVariant armazem2;
    QVariant meioExp = 1;
    QVariant vendedor;
    QVariant comissao;
    QVariant horaSaida = 930;
    QVariant horaChegada;
    // The default totals agree with each other: 100.00 less 5.00 less 2.50 leaves 92.50, and 21.28
    // of VAT (23 %) gives 113.78. Nothing recalculates them, so a test that changes one and needs
    // a consistent header must change the others as well.
    QVariant mercadoria = 100.0;
    QVariant descLinhas = 5.0;
    QVariant descFin = 2.5;
    QVariant iva = 21.28;
    QVariant total = 113.78;
    QVariant perRet;
    QVariant valRet;
    QVariant dataEnt;
    QVariant matricula = QStringLiteral("AA-00-BB");
    QVariant obs = QStringLiteral("Entregar de manhã");
    // 0 is an open document, 1 a cancelled one and 2 a closed one.
    QVariant marca = 0;
    QVariant dorsa;
};

// Writes the header alone: lines, current-account movements and transformation links each need
// their own call.
inline void insereCabecalho(QSqlDatabase db, const Cabecalho& c)
{
    // Columns, ? marks and values are matched by position only, so a new field has to be added at
    // the same place in all three lists. The statement is built for the dialect of the connection
    // given.
    corre(db,
          Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                    QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                                   "NRCLI_S, NOME_CLIENTE_S, MORADA_CLIENTE_S, ENDERECO1_CLIENTE_S, "
                                                   "ENDERECO2_CLIENTE_S, CONTRIBUINTE_S, CONDPAG_S, MOEDA_S, "
                                                   "CAMBIO_S, GREM_S, NENC_S, DESC1_S, DESC2_S, ARMAZEM_S, "
                                                   "ARMAZEM_2, MEIOEXP_S, NRVEND_S, COMV_S, HORA_SAIDA_S, "
                                                   "HORA_CHEGADA_S, ILIQ_TD, DSCLIN_TD, DSCFIN_TD, TOTIVA_TD, "
                                                   "LIQU_TD, PerRet, ValRet, dataent, matricula, Obs, MARCA_S, "
                                                   "dorsacab"),
                                    QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?")),
          {c.chave,     c.iTipo,     c.sNumero,     c.dData,      c.sTipoTer,   c.lCodTer,    c.nome,
           c.morada,    c.endereco1, c.endereco2,   c.contribuinte, c.condPag,  c.moeda,      c.cambio,
           c.guia,      c.encomenda, c.desc1,       c.desc2,      c.armazem,    c.armazem2,   c.meioExp,
           c.vendedor,  c.comissao,  c.horaSaida,   c.horaChegada, c.mercadoria, c.descLinhas, c.descFin,
           c.iva,       c.total,     c.perRet,      c.valRet,     c.dataEnt,    c.matricula,  c.obs,
           c.marca,     c.dorsa});
}

// A stored line; the values not given are Null.
struct Linha {
    // Not incremented by insereLinha: a second line of the same document must set its own number,
    // as insereOrigens does with 2.
    int iLinha = 1;
    QVariant codArt = QStringLiteral("A1");
    QVariant designacao = QStringLiteral("Parafuso");
    QVariant quantidade = 2.0;
    // With the quantity of 2 this makes 20.00, which is unrelated to the default header's
    // merchandise of 100.00.
    QVariant preco = 10.0;
    QVariant iva = 23.0;
    QVariant desc1, desc2, comissao;
    QVariant encomenda;
    QVariant nserie;
    QVariant ret;
    QVariant encTipo;
    QVariant cor, tamanho, custo;
};

// The document key is passed apart from the line, so one Linha can be stored under several
// documents. It goes to CAB_NUMERO and must equal the header's CHAVE_CABECALHO for the two to
// join. The line's copies of the document date and customer (DATA_DOC_LS, NRCLI_LS) are not
// written here; a test that needs them fills them in afterwards, as insereOrigens does.
inline void insereLinha(QSqlDatabase db, const QVariant& chave, const Linha& l)
{
    corre(db,
          QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, PRECO_LS, "
                         "IVA_LS, DESC1_LS, DESC2_LS, COMV_LS, Encom_LS, nserie, Ret, Encomt_ls, Cor, Tamanho, Custo) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {chave, l.iLinha, l.codArt, l.designacao, l.quantidade, l.preco, l.iva, l.desc1, l.desc2, l.comissao,
           l.encomenda, l.nserie, l.ret, l.encTipo, l.cor, l.tamanho, l.custo});
}

// A current-account movement: a document's own posting (settles nothing), or one that settles
// the document named by the last four values.
inline void insereMovimentoCco(QSqlDatabase db, const QVariant& chave, const QString& tipoTer, int codTer, int cdl,
                               const QString& numero, const QVariant& cdlAb = {}, const QVariant& numAb = {},
                               const QVariant& dataAb = {})
{
    // The value is fixed at 10.0 and MV_TRG at 0, whatever the document's total. With the three
    // defaults the _AB columns are Null, which makes the row a document's own posting; a settling
    // row fills them with the code, number and date of the document it settles.
    corre(db,
          Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelmov"),
                                    QStringLiteral("MV_NR, MV_TIPO, MV_COD, MV_CDL, MV_DO, MV_NCDL_AB, MV_NDOC_AB, "
                                                   "MV_DATA_AB, MV_VAL, MV_TRG"),
                                    QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?")),
          {chave, tipoTer, codTer, cdl, numero, cdlAb, numAb, dataAb, 10.0, 0});
}

// The link names both documents by type and number, not by key, so it is the same with numeric and
// GUID keys. The numbers must be spelled exactly as in NRDOC_S, series included. Each call stores
// one link from origin to destination.
inline void insereTransformacao(QSqlDatabase db, int tipoOrg, const QString& numOrg, int tipoDes, const QString& numDes)
{
    corre(db, QStringLiteral("INSERT INTO vreltrf (TIPODOC_ORG1, NRDOC_ORG1, TIPODOC_DES2, NRDOC_DES2) VALUES (?, ?, ?, ?)"),
          {tipoOrg, numOrg, tipoDes, numDes});
}

// The treasury database on the treasury connection, with the tables the editor reads: banks
// 1 "Caixa", 2 "Banco Azul" and one without a name; accounts of banks 1 and 2 and one without
// a name; categories 1 and 2 with sub-categories; and one movement, number 55.
inline QSqlDatabase abreTesouraria(testsupport::InstalacaoTeste& inst)
{
    // A second database under its own connection name, separate from the company's, so both can be
    // open in the same test.
    QSqlDatabase t = inst.abreVazia(QStringLiteral("teste_tesouraria"), QString::fromLatin1(ModMain::kCnTesouraria));
    // The statements run in list order, so each table exists before its rows. Movement 55 is on
    // account 21 of bank 2, with sub-category 6 of category 1 and bank 1 in BanDes; its Data stays
    // Null. Account 30 points to bank 0, which has no row in bancai, and abates starts empty.
    // Texts added here must stay plain ASCII, because fromLatin1 below would garble accented
    // letters stored as UTF-8.
    for (const char* sql :
         {"CREATE TABLE bancai (CodB INTEGER PRIMARY KEY, NomeB VARCHAR(50))",
          "CREATE TABLE contas (CodC INTEGER PRIMARY KEY, NomeC VARCHAR(50), BancoC INTEGER)",
          "CREATE TABLE categs (CodCat INTEGER PRIMARY KEY, NomeCat VARCHAR(50))",
          "CREATE TABLE scategs (CodSCat INTEGER PRIMARY KEY, NomeSCat VARCHAR(50), CodCat INTEGER)",
          "CREATE TABLE movs (NumMov INTEGER PRIMARY KEY, Conta INTEGER, Numero VARCHAR(20), Categ INTEGER, "
          "SubCateg INTEGER, situa INTEGER, BanDes INTEGER, Data DATE)",
          "CREATE TABLE abates (NumMov INTEGER, TipoDoc INTEGER, NumDoc VARCHAR(50))",
          "INSERT INTO bancai (CodB, NomeB) VALUES (1, 'Caixa')",
          "INSERT INTO bancai (CodB, NomeB) VALUES (2, 'Banco Azul')",
          "INSERT INTO bancai (CodB, NomeB) VALUES (3, NULL)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (10, 'Caixa geral', 1)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (20, 'Conta ordem', 2)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (21, 'A prazo', 2)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (22, NULL, 2)",
          "INSERT INTO contas (CodC, NomeC, BancoC) VALUES (30, 'Sem banco', 0)",
          "INSERT INTO categs (CodCat, NomeCat) VALUES (1, 'Vendas')",
          "INSERT INTO categs (CodCat, NomeCat) VALUES (2, 'Compras')",
          "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (5, 'Mercadorias', 1)",
          "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (6, 'Servicos', 1)",
          "INSERT INTO scategs (CodSCat, NomeSCat, CodCat) VALUES (7, 'Materias', 2)",
          "INSERT INTO movs (NumMov, Conta, Numero, Categ, SubCateg, situa, BanDes) VALUES (55, 21, '998877', 1, 6, 0, 1)"})
        corre(t, QString::fromLatin1(sql));
    return t;
}

} // namespace testemov
