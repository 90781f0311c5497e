// The tax audit file (SAF-T PT 1.01_01): the formats of its values, the file of a company
// compared byte for byte with the expected one and checked against the published schema, the
// cases that used to give an invalid file, and the refusals that leave no file.
// OVINTRA_USES_MARIADB
#include "base/Rotinas.h"
#include "base/TextoXml.h"
#include "data/saft/ExportacaoSaft.h"
#include "data/regras/Permissao.h"
#include "data/saft/FormatoSaft.h"
#include "data/saft/SeccoesSaft.h"
#include "data/documentos/TotaisDocumento.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/EsquemaSaft.h"
#include "support/Ficheiros.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

namespace tst_saft {

namespace {

// The company's row of the main database, as the companion program writes it.
void insereEmpresa(QSqlDatabase principal, const QVariantList& valores)
{
    testsupport::executa(principal, QStringLiteral("DELETE FROM mainempresa"));
    testsupport::executa(principal,
                         QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB, EMPTELEF1, "
                                        "EmpFax, EmpEmail, EmpWWW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         valores);
}

QVariantList empresaBase()
{
    return {1, QString::fromUtf8("Sá & Filhos, Lda"), QString::fromUtf8("Rua D'Ávila, 1"), QStringLiteral("4000-123 Porto"),
            501234567, 223456789, 223456780, QStringLiteral("geral@sa.pt"), QVariant(QMetaType::fromType<QString>())};
}

Saft::Pedido pedido(const QString& caminho)
{
    Saft::Pedido p;
    p.empresa = 1;
    p.tipoCliente = QStringLiteral("CLI");
    p.ano = 2024;
    p.inicio = QDate(2024, 1, 1);
    p.fim = QDate(2024, 12, 31);
    p.caminho = caminho;
    p.dataCriacao = QDate(2025, 1, 15);
    p.versao = QStringLiteral("2010.0.20");
    return p;
}

// The files of a folder (a temporary file left behind shows here too).
QStringList ficheiros(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The produced file equals the expected one byte for byte; on a difference the test fails
// naming the first line that differs, and keeps the produced file beside the temporary folder.
bool igualAoEsperado(const QString& obtido, const QString& esperado)
{
    const QByteArray a = testsupport::leFicheiro(obtido);
    const QByteArray b = testsupport::leFicheiro(testsupport::pastaSaft() + QLatin1Char('/') + esperado);
    if (a == b)
        return true;
    const QList<QByteArray> la = a.split('\n');
    const QList<QByteArray> lb = b.split('\n');
    qsizetype i = 0;
    while (i < la.size() && i < lb.size() && la.at(i) == lb.at(i))
        ++i;
    const QString copia = QDir::tempPath() + QStringLiteral("/obtido_") + esperado;
    QFile::remove(copia);
    QFile::copy(obtido, copia);
    QTest::qFail(qPrintable(QStringLiteral("line %1 differs: got \"%2\", expected \"%3\" (the file: %4)")
                                .arg(i + 1)
                                .arg(QString::fromLatin1(la.value(i).trimmed()), QString::fromLatin1(lb.value(i).trimmed()),
                                     copia)),
                 __FILE__, __LINE__);
    return false;
}

bool valido(const QString& ficheiro)
{
    const QStringList erros = testsupport::errosEsquemaSaft(ficheiro);
    if (erros.isEmpty())
        return true;
    QTest::qFail(qPrintable(QStringLiteral("not valid: ") + erros.mid(0, 10).join(QLatin1Char('\n'))), __FILE__, __LINE__);
    return false;
}

bool preparaDocumentos(QSqlDatabase db);

// The company of the expected file: two customers and a supplier, two articles, the VAT rates
// a new company has.
bool preparaBase(testsupport::EmpresaTeste& e)
{
    insereEmpresa(e.principal(), empresaBase());
    QSqlDatabase db = e.bd();
    Terceiros::Ficha um = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"));
    um.morada1 = QStringLiteral("Rua Um, 1");
    um.postal1 = 1000;
    um.postal2 = 1;
    um.localidade = QStringLiteral("Lisboa");
    um.contribuinte = QStringLiteral("500000000");
    um.pais = 1;
    um.telefone1 = QStringLiteral("210000001");
    um.fax = QStringLiteral("210000002");
    um.email = QStringLiteral("um@cliente.pt");
    um.contacto = QStringLiteral("Ana");
    Terceiros::Ficha dois = testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Cliente Dois"));
    Terceiros::Ficha fornecedor = testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor Um"));
    Artigos::Artigo a1 = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    a1.familia = 1;
    Artigos::Artigo s1 = testsupport::artigo(QStringLiteral("S1"), QString::fromUtf8("Montagem"));
    s1.tipo = 1;
    return testsupport::gravaTerceiro(db, um) && testsupport::gravaTerceiro(db, dois)
        && testsupport::gravaTerceiro(db, fornecedor) && testsupport::gravaArtigo(db, a1) && testsupport::gravaArtigo(db, s1)
        && testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('A1', '5601234567890')"))
        && preparaDocumentos(db);
}

// A sales document stored as it stands, and its lines (Null where a value is a null QVariant).
struct Cabecalho {
    int chave = 0;
    int tipo = 1;
    QString numero;
    QDate data;
    QString tipoTer = QStringLiteral("CLI");
    int terceiro = 1;
    int moeda = 1;
    QVariant cambio = 1.0;
    int marca = 0;
    double desc1 = 0;
    double desc2 = 0;
    int condPag = 0;
    double iliquido = 0;   // TOTINC_TD
    double iva = 0;        // TOTIVA_TD
    double total = 0;      // LIQU_TD
    double descFin = 0;    // DSCFIN_TD
    QVariant criacao{};    // datcria
};

struct Linha {
    QVariant artigo{};
    QString texto{};
    QVariant quantidade = 1.0;
    QVariant preco = 0.0;
    double desc1 = 0;
    double desc2 = 0;
    double iva = 23;
    QString encomenda{};
    QVariant motivo{};   // the exemption reason it was issued with; none: a line of an older database
};

bool insereDocumento(QSqlDatabase db, const Cabecalho& c, const QList<Linha>& linhas)
{
    const QVariant criacao = c.criacao.isValid() ? c.criacao : QVariant(QMetaType::fromType<QDateTime>());
    if (!testsupport::executa(db,
                              QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                             "DATA_DOCUMENTO_S, TIPTER_S, NRCLI_S, MOEDA_S, CAMBIO_S, MARCA_S, DESC1_S, "
                                             "DESC2_S, CONDPAG_S, TOTINC_TD, TOTIVA_TD, LIQU_TD, DSCFIN_TD, datcria) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {c.chave, c.tipo, c.numero, c.data, c.data, c.tipoTer, c.terceiro, c.moeda, c.cambio, c.marca,
                               c.desc1, c.desc2, c.condPag, c.iliquido, c.iva, c.total, c.descFin, criacao}))
        return false;
    int n = 0;
    for (const Linha& l : linhas) {
        const QVariant artigo = l.artigo.isValid() ? l.artigo : QVariant(QMetaType::fromType<QString>());
        if (!testsupport::executa(db,
                                  QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, DATA_DOC_LS, TIPO_DOC_LS, "
                                                 "NRDOC_LS, TIPTER_LS, NRCLI_LS, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                                 "PRECO_LS, DESC1_LS, DESC2_LS, IVA_LS, Encom_LS, ISENCAO_LS) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {c.chave, ++n, c.data, c.tipo, c.numero, c.tipoTer, c.terceiro, artigo, l.texto,
                                   l.quantidade, l.preco, l.desc1, l.desc2, l.iva, l.encomenda,
                                   l.motivo.isValid() ? l.motivo : QVariant(QMetaType::fromType<QString>())}))
            return false;
    }
    return true;
}

// The documents of the expected file: an invoice with line discounts, 30 days' terms, a line
// without article and one that is not written; an invoice in dollars at rate 2 with header
// discounts and no creation stamp; a credit note; a cancelled invoice; an invoice of a
// self-billing customer with header discounts of 0 % and 5 %; a receipt and an invoice of
// another year, which the file leaves out.
bool preparaDocumentos(QSqlDatabase db)
{
    return testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                                   "VALUES (3, 'USD', 2, 2)"))
        && testsupport::executa(db, QStringLiteral("UPDATE vrelter SET AUTOFAC = 1 WHERE TIPOTER = 'CLI' AND CODTER = 2"))
        && insereDocumento(db,
                           {.chave = 1, .numero = QStringLiteral("1"), .data = QDate(2024, 1, 15), .condPag = 2,
                            .iliquido = 28.15, .iva = 6.47, .total = 34.62,
                            .criacao = QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7))},
                           {{.artigo = QStringLiteral("A1"), .texto = QStringLiteral("Parafuso & porca"), .quantidade = 3.0,
                             .preco = 10.0, .desc1 = 10, .desc2 = 5, .encomenda = QStringLiteral("ECL 12")},
                            {.texto = QStringLiteral("Texto sem valor")},
                            {.artigo = QStringLiteral(""), .texto = QStringLiteral("Portes"), .preco = 2.5}})
        && insereDocumento(db,
                           {.chave = 2, .numero = QStringLiteral("2"), .data = QDate(2024, 2, 1), .moeda = 3, .cambio = 2.0,
                            .desc1 = 10, .desc2 = 5, .condPag = 1, .iliquido = 85.5, .iva = 11.12, .total = 96.62,
                            .descFin = 14.5},
                           {{.artigo = QStringLiteral("S1"), .quantidade = 2.0, .preco = 100.0, .iva = 13}})
        && insereDocumento(db,
                           {.chave = 3, .tipo = 3, .numero = QStringLiteral("1"), .data = QDate(2024, 3, 10), .terceiro = 2,
                            .iliquido = 0.5, .iva = 0.12, .total = 0.62,
                            .criacao = QDateTime(QDate(2024, 3, 11), QTime(18, 0, 0))},
                           {{.artigo = QStringLiteral("A1"), .texto = QStringLiteral("Devolução"), .preco = 0.5}})
        && insereDocumento(db,
                           {.chave = 4, .numero = QStringLiteral("3"), .data = QDate(2024, 3, 10), .marca = 1,
                            .iliquido = 7, .iva = 1.61, .total = 8.61,
                            .criacao = QDateTime(QDate(2024, 3, 10), QTime(12, 30, 0))},
                           {{.artigo = QStringLiteral("A1"), .quantidade = 1.0, .preco = 7.0}})
        && insereDocumento(db,
                           {.chave = 5, .numero = QStringLiteral("4"), .data = QDate(2024, 4, 2), .terceiro = 2,
                            .desc2 = 5, .iliquido = 19, .iva = 4.37, .total = 23.37,
                            .criacao = QDateTime(QDate(2024, 4, 2), QTime(8, 0, 0))},
                           {{.artigo = QStringLiteral("S1"), .quantidade = 1.0, .preco = 20.0}})
        && insereDocumento(db,
                           {.chave = 6, .tipo = 7, .numero = QStringLiteral("1"), .data = QDate(2024, 4, 2), .total = 10},
                           {{.artigo = QStringLiteral("A1"), .preco = 10.0}})
        && insereDocumento(db,
                           {.chave = 7, .numero = QStringLiteral("9"), .data = QDate(2023, 12, 31), .iliquido = 5},
                           {{.artigo = QStringLiteral("A1"), .preco = 5.0}});
}

// A document whose header holds what the program's totals give for its lines and global
// discount (the VAT buckets, the totals, the discount's amount), as its save stores them.
bool insereComTotais(QSqlDatabase db, Cabecalho c, const QList<Linha>& linhas, double descontoGlobal,
                     double descontoGlobal2 = 0, int decimais = 2)
{
    std::vector<Movimentos::LinhaMovimento> v;
    for (const Linha& l : linhas) {
        Movimentos::LinhaMovimento m;
        m.celulas[Movimentos::ColCodigo] = l.artigo.isValid() ? l.artigo.toString() : QString();
        m.celulas[Movimentos::ColQuantidade] = l.quantidade;
        m.celulas[Movimentos::ColPreco] = l.preco;
        m.celulas[Movimentos::ColDesconto1] = l.desc1;
        m.celulas[Movimentos::ColDesconto2] = l.desc2;
        m.celulas[Movimentos::ColIva] = l.iva;
        v.push_back(m);
    }
    Movimentos::ParametrosTotais p;
    p.dblDesc1 = descontoGlobal;
    p.dblDesc2 = descontoGlobal2;
    p.iDecimais = decimais;
    const Movimentos::TotaisDocumento t = Movimentos::CalculaValorTotal(v, p);
    c.desc1 = descontoGlobal;
    c.desc2 = descontoGlobal2;
    c.iliquido = t.dblTotalIncidencia;
    c.iva = t.dblTotalIVA;
    c.total = t.dblTotalDocumento;
    c.descFin = t.dblDescontoGlobal;
    if (!insereDocumento(db, c, linhas))
        return false;
    for (int k = 0; k < Movimentos::kEscaloesIva; ++k) {
        const Movimentos::EscalaoIva& b = t.escaloes[size_t(k)];
        if (!testsupport::executa(db,
                                  QStringLiteral("UPDATE vrelcabstk SET TBINC_TD_%1 = ?, TBTAX_TD_%1 = ?, TBIVA_TD_%1 = ? "
                                                 "WHERE CHAVE_CABECALHO = ?")
                                      .arg(k + 1),
                                  {b.dblIncidencia, b.dblTaxa, b.dblIVA, c.chave}))
            return false;
    }
    return true;
}

// An Invoice of the file as the test reads it: its NetTotal and, by TaxPercentage, the sum of
// its lines' amounts (in cents) and the exemption reasons of its lines.
struct FacturaLida {
    qint64 liquido = -1;
    QMap<QString, qint64> linhasPorTaxa;
    QStringList motivos;
};

QMap<QString, FacturaLida> facturasDoFicheiro(const QString& ficheiro)
{
    QMap<QString, FacturaLida> r;
    for (const testsupport::FacturaSaft& f : testsupport::facturasSaft(ficheiro)) {
        FacturaLida& x = r[f.numero];
        x.liquido = f.liquido;
        for (const testsupport::LinhaSaft& l : f.linhas) {
            x.linhasPorTaxa[l.taxa] += l.valor;
            if (!l.motivo.isNull())
                x.motivos << l.motivo;
        }
    }
    return r;
}

// Every case that used to give an invalid file.
bool preparaCasos(testsupport::EmpresaTeste& e)
{
    QSqlDatabase db = e.bd();
    const QString longo70 = QStringLiteral("Nome muito comprido de um cliente com & e < pelo meio, que passa os 60");
    insereEmpresa(e.principal(),
                  {1, QString::fromUtf8("Empresa <Ω> & Companhia com um nome tão comprido que passa os sessenta"),
                   QStringLiteral("Avenida da Liberdade, número duzentos e cinquenta e sete, terceiro andar"),
                   QStringLiteral("1250-142 Lisboa"), 501234567, QVariant(QMetaType::fromType<qint64>()),
                   QVariant(QMetaType::fromType<qint64>()), QStringLiteral("  "), QStringLiteral("www.sa.pt")});
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER, PAISES_ABR) VALUES (2, 'Pocolândia', 'Po')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER, PAISES_ABR) VALUES (3, 'Sem código', '')")))
        return false;
    Terceiros::Ficha c3 = testsupport::terceiro(QStringLiteral("CLI"), 3, longo70);
    c3.morada1 = QStringLiteral("Rua com um nome tão comprido que a morada passa os sessenta caracteres");
    c3.postal1 = 1000;
    c3.postal2 = 1;
    c3.localidade = QStringLiteral("Localidade com um nome tão comprido que passa os cinquenta caracteres");
    c3.contacto = QStringLiteral("Contacto com um nome tão comprido que passa os cinquenta");
    c3.email = QStringLiteral("um.endereco.de.correio.tao.comprido.que.passa.os.sessenta@cliente.pt");
    c3.telefone1 = QStringLiteral("+351 210 000 001 ext. 12345");
    c3.contribuinte = QStringLiteral("PT 500 000 000 000 000 000");
    c3.pais = 2;
    Terceiros::Ficha c4 = testsupport::terceiro(QStringLiteral("CLI"), 4, QString::fromUtf8("Ωmega \x01Lda"));
    c4.pais = 3;
    Terceiros::Ficha c5 = testsupport::terceiro(QStringLiteral("CLI"), 5, QStringLiteral("Sem telefone"));
    const bool terceiros = testsupport::gravaTerceiro(db, c3) && testsupport::gravaTerceiro(db, c4)
                        && testsupport::gravaTerceiro(db, c5)
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor & Cª")))
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 2, QStringLiteral("Fornecedor Dois")))
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 3, QStringLiteral("Fornecedor Três")));
    if (!terceiros)
        return false;
    // A self-billing flag of -1, as older records hold it.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelter SET AUTOFAC = -1 WHERE TIPOTER = 'CLI' AND CODTER = 3")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelter SET TELEF1TER = '   ' WHERE TIPOTER = 'CLI' AND CODTER = 5")))
        return false;

    // Articles: two barcodes (a table of an older database, without its key), no name, a long
    // name, a long family name, kinds outside the record's list and Null.
    if (!testsupport::executa(db, QStringLiteral("DROP TABLE vrelcodbar")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("CREATE TABLE vrelcodbar (BAR_CODART VARCHAR(20), BAR_COD VARCHAR(50))")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (2, ?)"),
                    {QStringLiteral("Família com um nome tão comprido que passa os cinquenta caracteres")}))
        return false;
    Artigos::Artigo b1 = testsupport::artigo(QStringLiteral("B1"), QStringLiteral("Duas barras"));
    Artigos::Artigo b2 = testsupport::artigo(QStringLiteral("B2"), QStringLiteral("Provisório"));
    Artigos::Artigo b3 = testsupport::artigo(QStringLiteral("B3"), QStringLiteral("Artigo <especial> com um nome tão comprido que passa os sessenta caracteres"));
    b3.familia = 2;
    Artigos::Artigo b4 = testsupport::artigo(QStringLiteral("B4"), QStringLiteral("Tipo estranho"));
    Artigos::Artigo b5 = testsupport::artigo(QStringLiteral("B5&C"), QStringLiteral("Tipo nulo"));
    if (!testsupport::gravaArtigo(db, b1) || !testsupport::gravaArtigo(db, b2) || !testsupport::gravaArtigo(db, b3)
        || !testsupport::gravaArtigo(db, b4) || !testsupport::gravaArtigo(db, b5))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '   ')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '222')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '111')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_NOME = '' WHERE ART_COD = 'B2'")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET TipoA = 7 WHERE ART_COD = 'B4'")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET TipoA = NULL WHERE ART_COD = 'B5&C'")))
        return false;

    // VAT rates without a code, and with blanks around their values.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vreliva SET Codigo = '', Descr = '' WHERE TAX_IVA IN (23, 13, 6, 0)")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vreliva SET Tipo = ' IS', Regiao = ' PT ', Codigo = ' NOR ' "
                                       "WHERE COD_IVA = 5")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreliva (COD_IVA, TAX_IVA, Tipo, Regiao, Codigo, Descr) VALUES "
                                       "(11, 5, '', '', '', NULL), (12, 12, NULL, NULL, NULL, NULL), "
                                       "(13, 20, '', '', '', ''), (14, 7, '', '', '', '')")))
        return false;

    // Documents of the period. A unit whose name passes 20 characters, a currency, a type whose
    // series holds a blank and a slash, and a type of a kind in lower case (not in the file).
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreluni (COD_UNIDADE, ART_UNIDADE) VALUES (9, ?)"),
                              {QStringLiteral("Caixa de vinte e quatro")})
        || !testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_UNI = 9 WHERE ART_COD = 'B3'"))
        || !testsupport::executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                                    "VALUES (3, ' USD ', 2, 2)"))
        || !testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_TIPO2, "
                                                    "DOC_EXT, DOC_AUTONUM) VALUES (31, 'V', 'Factura minúscula', 'FM', 'f', "
                                                    "'', 'A'), (32, 'V', 'Factura série', 'FS', 'F', ' S /1 ', 'N')")))
        return false;
    const QString texto70 = QStringLiteral("Linha <sem> artigo & com um texto tão comprido que passa os sessenta");
    return
        // An invoice of supplier 1, a customer of another type: "FOR-1"; so is a credit note.
        insereDocumento(db, {.chave = 901, .numero = QStringLiteral("1"), .data = QDate(2024, 3, 1), .tipoTer = QStringLiteral("FOR"),
                             .iliquido = 1},
                        {{.artigo = QStringLiteral("B1"), .preco = 1.0}})
        && insereDocumento(db, {.chave = 908, .tipo = 3, .numero = QStringLiteral("1"), .data = QDate(2024, 3, 1),
                                .tipoTer = QStringLiteral("FOR"), .iliquido = 1},
                           {{.artigo = QStringLiteral("B1"), .preco = 1.0}})
        // A receipt, a document of the lower-case kind and one of the year before: not in the file.
        && insereDocumento(db, {.chave = 902, .tipo = 7, .numero = QStringLiteral("1"), .data = QDate(2024, 3, 1),
                                .tipoTer = QStringLiteral("FOR"), .terceiro = 2, .iliquido = 5},
                           {{.artigo = QStringLiteral("B1"), .preco = 5.0}})
        && insereDocumento(db, {.chave = 903, .tipo = 31, .numero = QStringLiteral("1"), .data = QDate(2024, 3, 1),
                                .tipoTer = QStringLiteral("FOR"), .terceiro = 3, .iliquido = 5},
                           {{.artigo = QStringLiteral("B1"), .preco = 5.0}})
        && insereDocumento(db, {.chave = 904, .numero = QStringLiteral("2"), .data = QDate(2023, 12, 31),
                                .tipoTer = QStringLiteral("FOR"), .terceiro = 2},
                           {{.artigo = QStringLiteral("B1"), .preco = 5.0}})
        // Lines: a Null article code without text, an article that is gone with a long text,
        // an article without name and without text, a long unit and order number at a rate
        // that two rows of the table hold, a rate the table does not have.
        && insereDocumento(db, {.chave = 905, .numero = QStringLiteral("3"), .data = QDate(2024, 3, 2), .terceiro = 5,
                                .iliquido = 21.17},
                           {{.quantidade = 2.0, .preco = 5.0},
                            {.artigo = QStringLiteral("ZZ"), .texto = texto70, .preco = 1.0},
                            {.artigo = QStringLiteral("B2"), .preco = 3.0},
                            {.artigo = QStringLiteral("B3"), .quantidade = 1.5, .preco = 0.78, .iva = 4,
                             .encomenda = QStringLiteral("Encomenda do cliente número 123456789")},
                            {.artigo = QStringLiteral("B4"), .preco = 6.0, .iva = 8}})
        // A series with a blank and a slash, a self-billing flag of -1, dollars, payment terms
        // without a row.
        && insereDocumento(db, {.chave = 906, .tipo = 32, .numero = QStringLiteral("7S /1"), .data = QDate(2024, 5, 1),
                                .terceiro = 3, .moeda = 3, .cambio = 2.0, .condPag = 9, .iliquido = 20, .iva = 4.6, .total = 24.6},
                           {{.artigo = QStringLiteral("B1"), .preco = 20.0}})
        // Only lines that are not written, of a third party that is gone: its first line is
        // written as a line without article, for the final consumer.
        && insereDocumento(db, {.chave = 907, .numero = QStringLiteral("4"), .data = QDate(2024, 5, 2), .terceiro = 99},
                           {{.texto = QString::fromUtf8("Só texto")}, {.artigo = QStringLiteral(""), .texto = QStringLiteral("Outro")}});
}

} // namespace

class TstSaft : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void decimal_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 23.0 << "23";
        QTest::newRow("half") << 0.5 << ".5";
        QTest::newRow("negative quarter") << -0.25 << "-.25";
        QTest::newRow("two decimals") << 25.65 << "25.65";
        QTest::newRow("binary noise") << 0.1 + 0.2 << ".3";
        QTest::newRow("small") << 0.0000001 << ".0000001";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("fifteen significant digits") << 123456789.123456789 << "123456789.123457";
        QTest::newRow("negative large") << -1234567.5 << "-1234567.5";
        QTest::newRow("not a number") << std::nan("") << "0";
    }
    void decimal()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(Saft::decimal(valor), texto);
    }

    // InvoiceNo: the series without blanks and slashes (the type's code when empty), the
    // number's digits once the series is taken out.
    void numeroFactura_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("series after the counter") << 1 << "A" << "15A" << "1 A/15";
        QTest::newRow("empty series") << 1 << "" << "15" << "1 1/15";
        QTest::newRow("series of blanks") << 4 << "   " << "15" << "4 4/15";
        QTest::newRow("series with blank and slash") << 32 << " S /1 " << "7S /1" << "32 S1/7";
        QTest::newRow("series inside the counter") << 2 << "1" << "2101" << "2 1/20";
        QTest::newRow("other characters") << 1 << "" << "2024-0015" << "1 1/20240015";
        QTest::newRow("no digits") << 1 << "X" << "X" << "1 X/0";
    }
    void numeroFactura()
    {
        QFETCH(int, tipo);
        QFETCH(QString, serie);
        QFETCH(QString, numero);
        QFETCH(QString, esperado);
        QCOMPARE(Saft::numeroFactura(tipo, serie, numero), esperado);
    }

    void outrosFormatos()
    {
        QCOMPARE(Saft::data(QDate(2009, 1, 31)), QStringLiteral("2009-01-31"));
        QCOMPARE(Saft::dataHora(QDateTime(QDate(2009, 1, 31), QTime(8, 5, 9))), QStringLiteral("2009-01-31T08:05:09"));
        QCOMPARE(Saft::inteiroDeTexto(QStringLiteral("0015")), QStringLiteral("15"));
        QCOMPARE(Saft::inteiroDeTexto(QStringLiteral("abc")), QStringLiteral("0"));
        // Cut before escaping: an "&" counts one character.
        const QString sessenta = QString(59, QLatin1Char('a')) + QLatin1Char('&');
        QCOMPARE(Saft::texto(sessenta + QStringLiteral("bcd"), 60), QString(59, QLatin1Char('a')) + QStringLiteral("&amp;"));
        QCOMPARE(Saft::texto(QStringLiteral("  x \x01 "), 60), QStringLiteral("x"));
        QVERIFY(Saft::paisValido(QStringLiteral("PT")) && !Saft::paisValido(QStringLiteral("pt"))
                && !Saft::paisValido(QStringLiteral("Desconhecido")));
        QVERIFY(Saft::regiaoValida(QStringLiteral("PT-MA")) && !Saft::regiaoValida(QStringLiteral("PT-XX")));
        QVERIFY(Saft::moedaValida(QStringLiteral("USD")) && !Saft::moedaValida(QStringLiteral("EUR"))
                && !Saft::moedaValida(QStringLiteral("ESC")));
        QVERIFY(Saft::codigoImpostoValido(QStringLiteral("NOR")) && Saft::codigoImpostoValido(QStringLiteral("23.5"))
                && !Saft::codigoImpostoValido(QStringLiteral("nor")) && !Saft::codigoImpostoValido(QString()));
        const QList<QPair<double, QString>> taxas = {{0, "ISE"},  {5, "RED"},  {6, "RED"},  {12, "INT"},
                                                     {13, "INT"}, {20, "NOR"}, {23, "NOR"}, {22, "OUT"}};
        for (const auto& [taxa, codigo] : taxas)
            QCOMPARE(Saft::codigoDaTaxa(taxa), codigo);
    }

    // The company's file: the expected bytes, valid against the schema, no file left over.
    void ficheiroBase_data() { testsupport::linhasTiposBD(); }
    void ficheiroBase()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        int avisos = 0;
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho), [&](const QString&) { ++avisos; });
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(avisos > 0);
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("base.xml")));
        QVERIFY(valido(caminho));
    }

    // A user from whom the administrator hides a document type may not write the file, which
    // carries every document: refused before anything is read, no file left. Another user writes
    // it.
    void semPermissao()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (5, 1, 0, 0, 0, 0)"));
        QTemporaryDir pasta;
        Saft::Pedido p = pedido(pasta.filePath(QStringLiteral("saft.xml")));
        p.iCodUtil = 5;
        const Resultado r = Saft::exporta(e.principal(), e.bd(), p);
        QVERIFY2(!r.ok && r.recusado(), qPrintable(r.texto()));
        QCOMPARE(r.recusa->texto, Regras::kTextoSemPermissaoExportar);
        QCOMPARE(r.recusa->titulo, QStringLiteral("Acesso negado"));
        QVERIFY(ficheiros(pasta.path()).isEmpty());
        p.iCodUtil = 6;
        OVINTRA_VERIFICA(Saft::exporta(e.principal(), e.bd(), p));
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
    }

    // Every case above in one file, valid against the schema.
    void ficheiroCasos_data() { testsupport::linhasTiposBD(); }
    void ficheiroCasos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaCasos(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("casos.xml"));
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(valido(caminho));
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("casos.xml")));
    }

    // Data that cannot give a valid file stops the export before anything is written, naming
    // what to correct; so does a file that cannot be created.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        struct Caso {
            const char* nome;
            std::function<void(Saft::Pedido&, QVariantList&)> prepara;   // the request and the company's row
            const char* mensagem;
            const char* iva = nullptr;   // an UPDATE of vreliva, undone after the case
        };
        const QVariant nulo(QMetaType::fromType<QString>());
        const QList<Caso> casos = {
            {"no company row", [](Saft::Pedido& p, QVariantList&) { p.empresa = 7; }, "A empresa 7 não tem os seus dados preenchidos"},
            {"tax number of eight digits", [](Saft::Pedido&, QVariantList& v) { v[4] = 50123456; }, "(\"50123456\") não tem nove algarismos"},
            {"tax number of ten digits", [](Saft::Pedido&, QVariantList& v) { v[4] = qint64(5012345678); }, "(\"5012345678\") não tem nove algarismos"},
            {"no tax number", [&](Saft::Pedido&, QVariantList& v) { v[4] = nulo; }, "(\"\") não tem nove algarismos"},
            {"postal code without its extension", [](Saft::Pedido&, QVariantList& v) { v[3] = QStringLiteral("4000 Porto"); },
             "(\"4000 Porto\") não têm a forma \"0000-000 Localidade\""},
            {"postal code without the locality", [](Saft::Pedido&, QVariantList& v) { v[3] = QStringLiteral("4000-123"); },
             "(\"4000-123\") não têm a forma"},
            {"empty name", [](Saft::Pedido&, QVariantList& v) { v[1] = QStringLiteral("   "); }, "A empresa não tem nome."},
            {"no address", [&](Saft::Pedido&, QVariantList& v) { v[2] = nulo; }, "A empresa não tem morada."},
            {"year before 2000", [](Saft::Pedido& p, QVariantList&) { p.ano = 1999; }, "O ano fiscal (1999) tem de estar entre 2000 e 9999."},
            {"date before 2000", [](Saft::Pedido& p, QVariantList&) { p.inicio = QDate(1999, 12, 31); }, "têm de estar entre 01-01-2000"},
            {"tax type", [](Saft::Pedido&, QVariantList&) {}, "A taxa de IVA com o código 2 (13%) tem o tipo de imposto \"IRS\"",
             "UPDATE vreliva SET Tipo = 'IRS' WHERE COD_IVA = 2"},
            {"tax region", [](Saft::Pedido&, QVariantList&) {}, "tem a região \"PT-XX\"", "UPDATE vreliva SET Regiao = 'PT-XX' WHERE COD_IVA = 2"},
            {"tax code", [](Saft::Pedido&, QVariantList&) {}, "tem o código de imposto \"ABC\"", "UPDATE vreliva SET Codigo = 'ABC' WHERE COD_IVA = 2"},
            {"unwritable path", [&](Saft::Pedido& p, QVariantList&) { p.caminho = pasta.filePath(QStringLiteral("nao/existe.xml")); },
             "Não foi possível criar o ficheiro"},
        };
        for (const Caso& c : casos) {
            Saft::Pedido p = pedido(caminho);
            QVariantList linha = empresaBase();
            c.prepara(p, linha);
            insereEmpresa(e.principal(), linha);
            if (c.iva)
                OVINTRA_EXECUTA(db, QString::fromUtf8(c.iva));
            const Resultado r = Saft::exporta(e.principal(), db, p);
            if (c.iva)
                OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreliva SET Tipo = 'IVA', Regiao = 'PT', Codigo = 'INT' WHERE COD_IVA = 2"));
            QVERIFY2(!r.ok, c.nome);
            QVERIFY2(r.mensagem.contains(QString::fromUtf8(c.mensagem)), qPrintable(QString::fromUtf8(c.nome) + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(ficheiros(pasta.path()).isEmpty(), c.nome);
        }
        // Put back, the same data writes the file.
        insereEmpresa(e.principal(), empresaBase());
        QVERIFY(Saft::exporta(e.principal(), db, pedido(caminho)));
        QVERIFY(valido(caminho));
    }

    // A period without documents: SourceDocuments without SalesInvoices, valid.
    void periodoVazio_data() { testsupport::linhasTiposBD(); }
    void periodoVazio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QTemporaryDir pasta;
        Saft::Pedido p = pedido(pasta.filePath(QStringLiteral("saft.xml")));
        p.ano = 2030;
        p.inicio = QDate(2030, 1, 1);
        p.fim = QDate(2030, 12, 31);
        const Resultado r = Saft::exporta(e.principal(), e.bd(), p);
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(valido(p.caminho));
        const QByteArray f = testsupport::leFicheiro(p.caminho);
        QVERIFY(f.endsWith("</MasterFiles>\r\n<SourceDocuments>\r\n</SourceDocuments>\r\n</AuditFile>\r\n"));
    }

    // A document that cannot give a valid Invoice stops the export with a message naming it;
    // there is no file.
    void paragens_data() { testsupport::linhasTiposBD(); }
    void paragens()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Cabecalho cab{.chave = 100, .numero = QStringLiteral("50"), .data = QDate(2024, 6, 1)};
        const Linha lin{.artigo = QStringLiteral("A1"), .preco = 1.0};
        const QVariant nulo(QMetaType::fromType<double>());
        struct Caso {
            const char* nome;
            QList<std::pair<Cabecalho, QList<Linha>>> documentos;
            QStringList mensagem;
        };
        const auto com = [&](const std::function<void(Cabecalho&, Linha&)>& muda) {
            Cabecalho c = cab;
            Linha l = lin;
            muda(c, l);
            return QList<std::pair<Cabecalho, QList<Linha>>>{{c, {l}}};
        };
        const QList<Caso> casos = {
            {"rate 0", com([](Cabecalho& c, Linha&) { c.cambio = 0.0; }), {"O documento Factura 50 não tem câmbio"}},
            {"no rate", com([&](Cabecalho& c, Linha&) { c.cambio = nulo; }), {"O documento Factura 50 não tem câmbio"}},
            {"currency not ISO 4217", com([](Cabecalho& c, Linha&) { c.moeda = 2; c.cambio = 200.482; }),
             {"O documento Factura 50 está na moeda 2 (\"ESC\"), que não é um código ISO 4217"}},
            {"currency without a row", com([](Cabecalho& c, Linha&) { c.moeda = 8; c.cambio = 2.0; }),
             {"está na moeda 8 (\"\")"}},
            {"no quantity", com([&](Cabecalho&, Linha& l) { l.quantidade = nulo; }),
             {"O documento Factura 50 tem a linha 1 sem quantidade ou sem preço"}},
            {"no price", com([&](Cabecalho&, Linha& l) { l.preco = nulo; l.texto = QStringLiteral("x"); }),
             {"O documento Factura 50 tem a linha 1 sem quantidade ou sem preço"}},
            {"no lines", {{cab, {}}}, {"O documento Factura 50 não tem linhas"}},
            {"one InvoiceNo for two documents",
             {{cab, {lin}}, {Cabecalho{.chave = 101, .numero = QStringLiteral("5A0"), .data = QDate(2024, 6, 2)}, {lin}}},
             {"Factura 50", "Factura 5A0", "têm o mesmo número no ficheiro SAF-T (1 1/50)"}},
        };
        for (const Caso& c : casos) {
            for (const auto& [cabecalho, linhas] : c.documentos)
                QVERIFY2(insereDocumento(db, cabecalho, linhas), c.nome);
            const Resultado r = Saft::exporta(e.principal(), db, pedido(caminho));
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO IN (100, 101)"));
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO IN (100, 101)"));
            QVERIFY2(!r.ok, c.nome);
            for (const QString& m : c.mensagem)
                QVERIFY2(r.mensagem.contains(m), qPrintable(QString::fromUtf8(c.nome) + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(ficheiros(pasta.path()).isEmpty(), c.nome);
        }
        QVERIFY(Saft::exporta(e.principal(), db, pedido(caminho)));
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("base.xml")));
    }

    // A document with lines at 6, 13, 23 and 0 %, line discounts and a global discount of 2 %,
    // whose header holds the totals its save works out: in euros, and in dollars at 1,1. For
    // each rate the lines add up to the document's base at that rate (the 13 % lines to their
    // 252,62, not the 252,64 that rounding each line's net unit price gives), and the rates to
    // the NetTotal; the 0 % line carries its article's exemption reason; the file is valid.
    void linhasSomamTotais_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("moeda");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::newRow(qPrintable(t + QStringLiteral(": euros"))) << t << 1;
            QTest::newRow(qPrintable(t + QStringLiteral(": dollars at 1,1"))) << t << 3;
        }
    }
    void linhasSomamTotais()
    {
        QFETCH(QString, tipo);
        QFETCH(int, moeda);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (92, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA")});
        Artigos::Artigo isento = testsupport::artigo(QStringLiteral("I1"), QString::fromUtf8("Consulta médica"));
        isento.isencao = QStringLiteral("92");
        QVERIFY(testsupport::gravaArtigo(db, isento));
        const double cambio = moeda == 1 ? 1.0 : 1.1;
        const QList<Linha> linhas = {
            {.artigo = QStringLiteral("A1"), .quantidade = 7.0, .preco = 49.15, .desc1 = 5, .iva = 6},
            {.artigo = QStringLiteral("A1"), .quantidade = 7.0, .preco = 34.70, .desc1 = 5, .desc2 = 2, .iva = 13},
            {.artigo = QStringLiteral("S1"), .quantidade = 1.0, .preco = 33.32, .desc2 = 5, .iva = 13},
            {.artigo = QStringLiteral("A1"), .quantidade = 1.0, .preco = 37.52, .desc1 = 7.5, .desc2 = 5, .iva = 23},
            {.artigo = QStringLiteral("I1"), .quantidade = 7.0, .preco = 26.23, .desc1 = 10, .desc2 = 2, .iva = 0},
        };
        QVERIFY(insereComTotais(db, {.chave = 60, .numero = QStringLiteral("60"), .data = QDate(2024, 7, 1), .moeda = moeda,
                                     .cambio = cambio},
                                linhas, 2));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado r = Saft::exporta(e.principal(), db, pedido(caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(valido(caminho));
        const FacturaLida f = facturasDoFicheiro(caminho).value(QStringLiteral("1 1/60"));
        // The bases the document's totals give, by rate: 320,31, 252,62, 32,31 and 158,70 (763,94).
        const QMap<QString, double> bases = {{QStringLiteral("6"), 320.31},
                                             {QStringLiteral("13"), 252.62},
                                             {QStringLiteral("23"), 32.31},
                                             {QStringLiteral("0"), 158.70}};
        QCOMPARE(f.linhasPorTaxa.keys(), bases.keys());
        qint64 soma = 0;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
            const qint64 base = std::llround(ModMain::ArredondaValor(it.value() / cambio, 2) * 100);
            const qint64 linhasDaTaxa = f.linhasPorTaxa.value(it.key());
            // In euros each rate's base is exact; converted, a rate may take the cent that makes
            // the rates add up to the NetTotal.
            if (moeda == 1)
                QCOMPARE(linhasDaTaxa, base);
            else
                QVERIFY2(std::abs(linhasDaTaxa - base) <= 1, qPrintable(it.key() + QStringLiteral(": ") + QString::number(linhasDaTaxa)));
            soma += linhasDaTaxa;
        }
        QCOMPARE(f.liquido, moeda == 1 ? 76394 : 69449);
        QCOMPARE(soma, f.liquido);
        QCOMPARE(f.motivos, QStringList{QString::fromUtf8("Isento artigo 9.º do CIVA")});
    }

    // Beside the one document above: a credit note, two global discounts, a currency without
    // decimals at a rate of three decimals, a returned line among the sold ones of its rate and
    // many small lines of one rate. Whatever the kind of document, for each rate its lines add
    // up to the base its header holds at that rate (in euros; a converted rate may take the
    // cent that makes the rates add up), and the rates to the NetTotal; the file is valid.
    void linhasSomamTotaisOutros_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("caso");
        for (const QString& t : testsupport::tiposBD())
            for (const char* c : {"nota de credito", "dois descontos globais", "escudos", "linha devolvida", "muitas linhas"})
                QTest::newRow(qPrintable(t + QStringLiteral(": ") + QLatin1String(c))) << t << QString::fromLatin1(c);
    }
    void linhasSomamTotaisOutros()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, caso);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (92, ?)"),
                        {QString::fromUtf8("Isento artigo 9.º do CIVA")});
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                           "VALUES (4, 'CVE', 110.265, 0)"));
        Artigos::Artigo isento = testsupport::artigo(QStringLiteral("I1"), QString::fromUtf8("Consulta médica"));
        isento.isencao = QStringLiteral("92");
        QVERIFY(testsupport::gravaArtigo(db, isento));
        QList<Linha> linhas = {
            {.artigo = QStringLiteral("A1"), .quantidade = 7.0, .preco = 49.15, .desc1 = 5, .iva = 6},
            {.artigo = QStringLiteral("A1"), .quantidade = 7.0, .preco = 34.70, .desc1 = 5, .desc2 = 2, .iva = 13},
            {.artigo = QStringLiteral("S1"), .quantidade = 1.0, .preco = 33.32, .desc2 = 5, .iva = 13},
            {.artigo = QStringLiteral("A1"), .quantidade = 1.0, .preco = 37.52, .desc1 = 7.5, .desc2 = 5, .iva = 23},
            {.artigo = QStringLiteral("I1"), .quantidade = 7.0, .preco = 26.23, .desc1 = 10, .desc2 = 2, .iva = 0},
        };
        Cabecalho c{.chave = 60, .numero = QStringLiteral("60"), .data = QDate(2024, 7, 1)};
        double global1 = 2, global2 = 0;
        int decimais = 2;
        if (caso == QLatin1String("nota de credito")) {
            c.tipo = 3;
        } else if (caso == QLatin1String("dois descontos globais")) {
            global2 = 3;
        } else if (caso == QLatin1String("escudos")) {
            c.moeda = 4;
            c.cambio = 110.265;
            decimais = 0;
            for (Linha& l : linhas)
                l.preco = std::round(l.preco.toDouble() * 110.265);
        } else if (caso == QLatin1String("linha devolvida")) {
            linhas << Linha{.artigo = QStringLiteral("A1"), .quantidade = -2.0, .preco = 37.52, .desc1 = 7.5, .iva = 23}
                   << Linha{.artigo = QStringLiteral("S1"), .quantidade = 3.0, .preco = 12.49, .desc1 = 3, .iva = 23};
        } else if (caso == QLatin1String("muitas linhas")) {
            for (int i = 0; i < 12; ++i)
                linhas << Linha{.artigo = QStringLiteral("A1"), .quantidade = 3.0, .preco = 0.37 + 0.01 * i, .desc1 = 7, .iva = 13};
        }
        QVERIFY(insereComTotais(db, c, linhas, global1, global2, decimais));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        const Resultado r = Saft::exporta(e.principal(), db, pedido(caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(valido(caminho));
        FacturaLida f;
        const QMap<QString, FacturaLida> lidas = facturasDoFicheiro(caminho);
        for (auto it = lidas.cbegin(); it != lidas.cend(); ++it)
            if (it.key().endsWith(QStringLiteral("/60")))
                f = it.value();
        QVERIFY(f.liquido >= 0);
        // The header's bases by rate, in euros.
        const double cambio = c.cambio.toDouble();
        QMap<QString, double> bases;
        for (int k = 1; k <= Movimentos::kEscaloesIva; ++k) {
            const QVariant inc = testsupport::valor(db, QStringLiteral("SELECT TBINC_TD_%1 FROM vrelcabstk WHERE CHAVE_CABECALHO = 60").arg(k));
            const QVariant taxa = testsupport::valor(db, QStringLiteral("SELECT TBTAX_TD_%1 FROM vrelcabstk WHERE CHAVE_CABECALHO = 60").arg(k));
            if (inc.toDouble() != 0)
                bases[QString::number(taxa.toDouble())] += inc.toDouble();
        }
        QCOMPARE(f.linhasPorTaxa.keys(), bases.keys());
        qint64 soma = 0;
        QStringList erros;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
            const qint64 base = std::llround(ModMain::ArredondaValor(it.value() / cambio, 2) * 100);
            const qint64 linhasDaTaxa = f.linhasPorTaxa.value(it.key());
            if (std::abs(linhasDaTaxa - base) > (cambio == 1 ? 0 : 1))
                erros << QStringLiteral("%1 %: linhas %2, base %3").arg(it.key()).arg(linhasDaTaxa).arg(base);
            soma += linhasDaTaxa;
        }
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QStringLiteral("; "))));
        QCOMPARE(soma, f.liquido);
    }

    // A line at 0 % carries the reason of its exemption: the one it was issued with, whatever
    // its cards say now; a line of an older database, which keeps none (Null), its third party's
    // (which makes every line of its documents exempt), or else its article's; a line of no
    // amount that has none, "Não sujeito ou não tributado". A reason of blanks is none, and a
    // line stored with one is not older than the column: its cards are not read.
    void motivoIsencao_data() { testsupport::linhasTiposBD(); }
    void motivoIsencao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (91, ?), (92, ?), (93, '  ')"),
                        {QString::fromUtf8("Isento artigo 14.º do RITI"), QString::fromUtf8("Isento artigo 9.º do CIVA")});
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET IVATER = 91 WHERE TIPOTER = 'CLI' AND CODTER = 2"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '92' WHERE ART_COD = 'S1'"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '93' WHERE ART_COD = 'A1'"));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        struct Caso {
            const char* nome;
            int terceiro;
            const char* artigo;
            double preco;
            QVariant guardado;
            const char* motivo;
        };
        const QVariant nenhum;
        const Caso casos[] = {
            {"the reason it was issued with, before the cards'", 2, "S1", 10, QStringLiteral("  Motivo da emissão "), "Motivo da emissão"},
            {"the third party's reason, before the article's", 2, "S1", 10, nenhum, "Isento artigo 14.º do RITI"},
            {"the article's reason", 1, "S1", 10, nenhum, "Isento artigo 9.º do CIVA"},
            // Only a line older than the column (Null there) reads its cards: one this program
            // stored empty keeps that, and of no amount it is not subject.
            {"a kept reason of blanks is none, and no card is read", 1, "S1", 0, QStringLiteral("   "), "Não sujeito ou não tributado"},
            {"a kept empty reason reads no card", 2, "S1", 0, QStringLiteral(""), "Não sujeito ou não tributado"},
            {"a line of no amount without a reason", 1, "", 0, nenhum, "Não sujeito ou não tributado"},
            {"a line of no amount keeps its reason", 1, "S1", 0, nenhum, "Isento artigo 9.º do CIVA"},
        };
        for (const Caso& c : casos) {
            QVERIFY2(insereDocumento(db, {.chave = 70, .numero = QStringLiteral("70"), .data = QDate(2024, 7, 2),
                                          .terceiro = c.terceiro, .iliquido = c.preco, .total = c.preco},
                                     {{.artigo = QString::fromLatin1(c.artigo), .texto = QStringLiteral("Isento"),
                                       .preco = c.preco, .iva = 0, .motivo = c.guardado}}),
                     c.nome);
            const Resultado r = Saft::exporta(e.principal(), db, pedido(caminho));
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = 70"));
            OVINTRA_EXECUTA(db, QStringLiteral("DELETE FROM vrelcabstk WHERE CHAVE_CABECALHO = 70"));
            QVERIFY2(r, qPrintable(QString::fromUtf8(c.nome) + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(valido(caminho), c.nome);
            QCOMPARE(facturasDoFicheiro(caminho).value(QStringLiteral("1 1/70")).motivos, QStringList{QString::fromUtf8(c.motivo)});
            QVERIFY(QFile::remove(caminho));
        }
    }

    // Lines at 0 % of an amount without any reason stop the file, which is not written; the
    // message tells, for each kind of them, what is to be filled in and where, naming their
    // documents and lines: a code without text in "Isenções de Iva" (an article's, a third
    // party's), an article's card without exemption, an article that is gone, a line without
    // article of a third party without exemption, and one of a document without third party.
    void motivosEmFalta_data() { testsupport::linhasTiposBD(); }
    void motivosEmFalta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelisiva (ISIVA_COD, ISIVA_TER) VALUES (93, '  ')"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelart SET ART_IVA_ISENCAO = '93' WHERE ART_COD = 'A1'"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vrelter SET IVATER = 94 WHERE TIPOTER = 'FOR' AND CODTER = 1"));
        const auto doc = [&](int chave, const QString& tipoTer, int terceiro, const QList<Linha>& linhas) {
            return insereDocumento(db, {.chave = chave, .numero = QString::number(chave), .data = QDate(2024, 7, 2),
                                        .tipoTer = tipoTer, .terceiro = terceiro, .iliquido = 10, .total = 10},
                                   linhas);
        };
        const Linha a1{.artigo = QStringLiteral("A1"), .preco = 10.0, .iva = 0};
        const Linha semArtigo{.texto = QStringLiteral("Despesas"), .preco = 5.0, .iva = 0};
        QVERIFY(doc(70, QStringLiteral("CLI"), 1, {a1}));
        QVERIFY(doc(71, QStringLiteral("CLI"), 1, {semArtigo, {.artigo = QStringLiteral("S1"), .preco = 1.0}, semArtigo}));
        QVERIFY(doc(72, QStringLiteral("FOR"), 1, {semArtigo}));
        QVERIFY(doc(73, QStringLiteral("CLI"), 2, {{.artigo = QStringLiteral("S1"), .preco = 10.0, .iva = 0}}));
        QVERIFY(doc(74, QStringLiteral("CLI"), 2, {{.artigo = QStringLiteral("ZZ"), .preco = 10.0, .iva = 0}}));
        QVERIFY(doc(75, QStringLiteral("CLI"), 99, {semArtigo}));
        QVERIFY(doc(76, QStringLiteral("CLI"), 2, {a1}));
        // Kept with the reason it was issued with, and of no amount: not named.
        QVERIFY(doc(77, QStringLiteral("CLI"), 1, {{.artigo = QStringLiteral("S1"), .preco = 10.0, .iva = 0, .motivo = QStringLiteral("Isento")}}));
        QVERIFY(doc(78, QStringLiteral("CLI"), 1, {{.texto = QStringLiteral("Oferta"), .iva = 0}}));
        QTemporaryDir pasta;
        const Resultado r = Saft::exporta(e.principal(), db, pedido(pasta.filePath(QStringLiteral("saft.xml"))));
        QVERIFY(!r.ok);
        QCOMPARE(r.mensagem,
                 QString::fromUtf8(
                     "O ficheiro SAF-T indica o motivo da isenção de IVA de cada linha à taxa de 0%: o da ficha do terceiro "
                     "(\"Isenção\", que torna isentas todas as suas linhas) ou, senão, o da ficha do artigo (\"Isenção de "
                     "I.V.A.\"), com o texto que lhe dá a tabela \"Isenções de Iva\" (menu Ficheiros, \"Tabelas "
                     "auxiliares\"), ou o que a linha guarda. Estas linhas não têm nenhum:\n"
                     "- a isenção 93 da ficha do artigo A1 não tem texto na tabela: Factura 70 (linha 1), Factura 76 (linha 1);\n"
                     "- linhas sem artigo, e a ficha do terceiro CLI 1 não tem \"Isenção\": Factura 71 (linhas 1 e 3);\n"
                     "- a isenção 94 da ficha do terceiro FOR 1 não tem texto na tabela: Factura 72 (linha 1);\n"
                     "- a ficha do artigo S1 não tem \"Isenção de I.V.A.\": Factura 73 (linha 1);\n"
                     "- o artigo ZZ já não existe (crie-o com a sua \"Isenção de I.V.A.\"): Factura 74 (linha 1);\n"
                     "- linhas sem artigo de um documento sem terceiro: Factura 75 (linha 1);\n"
                     "Preencha o que falta nas fichas, ou dê a cada linha o seu motivo na janela \"Motivos de isenção das "
                     "linhas\" (que o guarda só na linha, sem mudar valores, fichas nem artigos), e exporte o ficheiro SAF-T "
                     "de novo."));
        QVERIFY(ficheiros(pasta.path()).isEmpty());

        // Past five documents of one correction, or six corrections, the message says how many
        // more: its box stays within the screen.
        for (int n = 0; n < 21; ++n) {
            QVERIFY(doc(100 + n, QStringLiteral("CLI"), 2, {a1}));
            QVERIFY(doc(200 + n, QStringLiteral("CLI"), 2, {{.artigo = QStringLiteral("ZZ%1").arg(n + 10), .preco = 1.0, .iva = 0}}));
        }
        const Resultado muitos = Saft::exporta(e.principal(), db, pedido(pasta.filePath(QStringLiteral("saft.xml"))));
        QVERIFY(!muitos.ok);
        const QStringList linhas = muitos.mensagem.split(QLatin1Char('\n'));
        QCOMPARE(linhas.size(), 1 + 6 + 1 + 1);
        // The numbers sort as text: 100 to 104 named, then 105 to 120, 70 and 76 counted; the
        // articles ZZ10 to ZZ14 named, then ZZ15 to ZZ30 and the five corrections above counted.
        QVERIFY2(linhas.at(1).endsWith(QStringLiteral("Factura 104 (linha 1) e mais 18 documentos;")), qPrintable(linhas.at(1)));
        QCOMPARE(linhas.at(1).count(QStringLiteral("Factura ")), 5);
        QVERIFY2(linhas.at(6).startsWith(QStringLiteral("- o artigo ZZ14 ")), qPrintable(linhas.at(6)));
        QCOMPARE(linhas.at(7), QString::fromUtf8("- e mais 21 correcções como estas, em 21 documentos;"));
        QVERIFY(ficheiros(pasta.path()).isEmpty());
    }

    // A failure while the file is written leaves no file and the file of that name as it was;
    // a complete export replaces it whole.
    void falhaAMeio_data() { testsupport::linhasTiposBD(); }
    void falhaAMeio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        QVERIFY(testsupport::escreveFicheiro(caminho, "anterior"));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("ALTER TABLE vrelart RENAME TO vrelart_fora"));
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("ALTER TABLE vrelart_fora RENAME TO vrelart"));
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.contains(QStringLiteral("vrelart")), qPrintable(r.mensagem));
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QCOMPARE(testsupport::leFicheiro(caminho), QByteArray("anterior"));
        QVERIFY(Saft::exporta(e.principal(), e.bd(), pedido(caminho)));
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("base.xml")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstSaft)

} // namespace tst_saft
#include "tst_saft.moc"
