/*
 * Describes in memory the tables of the main database and of a company database, writes them as
 * the CREATE statements of one database kind, and fills a new database with its starting rows. The
 * two table lists are built on first use and then shared, so the lookups hand out pointers into
 * them. Making a database runs from those lists through ddlTabela to criaEsquema, which executes
 * the statements and then gives the starting rows to insereLinhas. The starting rows name tables
 * and columns by plain text, so a column renamed in a table must be renamed in them as well.
 * completaLinhasModelo runs the row part alone on a company database that has no document types,
 * and chavesGuid tells from the columns of an existing table which form its keys were made in.
 */
#include "data/Esquema.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace Esquema {

using Dialecto::TipoBD;
using Dialecto::TipoCampo;

// The pointer leads into campos, so it holds only while the table lives and its list is not
// changed; null when no column has the name.
const Campo* Tabela::campo(const QString& nomeCampo) const
{
    // The name as the schema spells it first (a save checks every text it writes by its
    // column): most names differ in length, which is all such a comparison reads.
    for (const Campo& c : campos)
        if (c.nome == nomeCampo)
            return &c;
    // Reached only when no column is spelled exactly so. A caller asking vrelcabstk for "obs" gets
    // the column "Obs" here.
    for (const Campo& c : campos)
        if (c.nome.compare(nomeCampo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The order is that of campos, which is also the order in which ddlTabela writes the columns.
QStringList Tabela::nomesCampos() const
{
    QStringList r;
    for (const Campo& c : campos)
        r << c.nome;
    return r;
}

namespace {

// Column builders: the storage class and, for texts, the size.
Campo campo(const char* n, TipoCampo t, int tam = 0, bool nome = false)
{
    // fromLatin1 copies the characters, so a caller may pass the temporary text of qPrintable.
    // Names must stay within Latin-1. The size stays 0 for every builder other than tx and nm, and
    // ddlTabela hands it to tipoColuna as it is.
    Campo c;
    c.nome = QString::fromLatin1(n);
    c.tipo = t;
    c.tamanho = tam;
    c.nomeColuna = nome;
    return c;
}
Campo pq(const char* n) { return campo(n, TipoCampo::Pequeno); }
Campo in(const char* n) { return campo(n, TipoCampo::Inteiro); }
Campo lg(const char* n) { return campo(n, TipoCampo::Longo); }
Campo nu(const char* n) { return campo(n, TipoCampo::Numero); }
Campo du(const char* n) { return campo(n, TipoCampo::Duplo); }
Campo tx(const char* n, int tam = 255) { return campo(n, TipoCampo::Texto, tam); }
// Differs from tx only in setting nomeColuna, which ddlTabela passes on to Dialecto::tipoColuna.
// Exchanging the two builders therefore changes what the dialect is asked for, not the storage
// class or the size.
Campo nm(const char* n, int tam = 255) { return campo(n, TipoCampo::Texto, tam, true); }
Campo me(const char* n) { return campo(n, TipoCampo::Memo); }
Campo dt(const char* n) { return campo(n, TipoCampo::Data); }
Campo dh(const char* n) { return campo(n, TipoCampo::DataHora); }
Campo ch(const char* n) { return campo(n, TipoCampo::Chave); }
Campo au(const char* n) { return campo(n, TipoCampo::AutoNumero); }
// This and doPrograma wrap another builder and change only the origin of its column. ddlTabela
// does not read the origin: a new database gets these columns like the others.
Campo daAct(Campo c) { c.origem = Origem::Actualizacao; return c; }
Campo doPrograma(Campo c) { c.origem = Origem::Programa; return c; }
// Gives "NOT NULL DEFAULT 0", so an INSERT that leaves the column out stores 0: the starting row
// of vrelprmstk does so with its counter. The default is SQL text, put into the statement as it
// stands, so a text default would have to carry its own quotes.
Campo zeroNaoNulo(Campo c) { c.naoNulo = true; c.defeito = QStringLiteral("0"); return c; }
Campo ordemCriacao(const char* n)
{
    // The flag matters more than the type: it makes ddlTabela end the column with the dialect's
    // suffix for the order of creation, and it is what colunaOrdemCriacao looks for.
    Campo c = doPrograma(lg(n));
    c.ordemCriacao = true;
    return c;
}
// The row number of the tables that older databases have without a key (kColunaRegisto).
constexpr const char* kRegisto = kColunaRegisto;
// The key says nothing about the content of a row, so the table itself accepts two equal rows. The
// starting rows leave this column out and the engine numbers them.
Campo registo() { return doPrograma(au(kRegisto)); }

QStringList cols(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* c : l)
        r << QString::fromLatin1(c);
    return r;
}

// Indexes named indice<primeiro>, indice<primeiro+1>, ... in the order given.
QList<Indice> indices(std::initializer_list<std::initializer_list<const char*>> l, int primeiro = 1)
{
    QList<Indice> r;
    // The name comes from the position in the list: the eight lists of vreldte, starting at 2,
    // become indice2 to indice9. A list put in the middle renames all those after it, so a new
    // index belongs at the end or under a name of its own.
    int n = primeiro;
    for (const auto& i : l)
        r << Indice{QStringLiteral("indice%1").arg(n++), cols(i)};
    return r;
}

// Key and index columns are given by name and are not checked against the fields here; a
// misspelled one shows only when the engine refuses the statement. An empty key makes ddlTabela
// leave the key clause out.
Tabela tab(const char* nome, QList<Campo> campos, std::initializer_list<const char*> chave,
           QList<Indice> ind = {}, const char* nomeChave = nullptr, Origem origem = Origem::Base)
{
    Tabela t;
    t.nome = QString::fromLatin1(nome);
    t.campos = std::move(campos);
    t.chave = cols(chave);
    // Without a name the member keeps its own initial value, and that is what clausulaChave
    // receives.
    if (nomeChave)
        t.nomeChave = QString::fromLatin1(nomeChave);
    t.indices = std::move(ind);
    t.origem = origem;
    return t;
}

// Tables are created in the order of this list. None of them has a Chave column, so the choice
// between GUID and number keys does not touch the main database.
QList<Tabela> constroiPrincipal()
{
    QList<Tabela> r;
    // The password column holds a libsodium password hash (about 100 characters).
    r << tab("mainutilizadores", {in("UTILCOD"), nm("UTILNOME"), tx("UTILPASSW"), tx("UTILPERM", 10)}, {"UTILCOD"});
    // One letter apart from the next table: this one holds just code and name, mainempresa the
    // details, and both have EMPCOD as key.
    r << tab("mainempresas", {in("EMPCOD"), nm("EMPNOME")}, {"EMPCOD"});
    r << tab("mainempresa",
             {in("EMPCOD"), nm("EMPNOME"), tx("EMPEND1"), tx("EMPEND2"), tx("EMPEND3"), lg("EMPCONTRIB"),
              lg("EMPCONTRIBSS"), tx("EMPCONSERV"), nu("EMPCONSERVN"), tx("EMPACTP"), tx("EMPACTS"),
              nu("EMPCAPSOC"), lg("EMPTELEF1"), lg("EMPTELEF2"), lg("CAE"), lg("EmpFax"), lg("EmpMovel"),
              tx("EmpEmail"), tx("EmpWWW"), lg("EmpIRS"), tx("EmpRep"), in("EmpAnoC"), lg("EmpBaiC"),
              tx("EmpBaiT"), tx("EmpMat"), lg("EmpNIFTOC"), lg("EmpNIFROC"), lg("EmpNIFREP"), du("EmpVol"),
              du("EmpDerr"), in("mesfisco"), in("EmpReg"), lg("CSF")},
             {"EMPCOD"});
    // The three key columns would be NOT NULL without the wrapper; what it adds is the default, so
    // a row that leaves one of them out is filed under 0. permi alone may be null.
    r << tab("permiemp",
             {zeroNaoNulo(in("aplica")), zeroNaoNulo(in("util")), zeroNaoNulo(in("emp")), in("permi")},
             {"aplica", "util", "emp"}, {}, "PrimaryKey");
    // linhasModeloPrincipal stores the version of the main schema here, in the row with key 0.
    r << tab("setup", {in("chave"), in("versao")}, {"chave"}, {}, "Primary_Key");
    r << tab("conv", {tx("Anx"), in("Cam"), in("ACML"), in("Tipo"), in("CR"), tx("Com")}, {"Anx", "Cam"});
    r << tab("Editores", {in("Cod"), nm("Nome"), tx("Caminho"), tx("Novo"), tx("Abrir"), tx("Imprimir")}, {"Cod"});
    return r;
}

// Tables are created in the order they are added. The braces keep the lists of the longer tables
// local, so that the names c and t can be used again. Whatever is added to a table here reaches
// new databases only, since nothing in these functions alters a table that exists.
QList<Tabela> constroiEmpresa()
{
    QList<Tabela> r;

    // Document types, documents and numbering.
    r << tab("vreldocstk",
             {pq("DOC_COD"), tx("DOC_TIPO", 2), nm("DOC_NOME"), tx("DOC_ABRV", 10), lg("DOC_NUM"),
              tx("DOC_AUTONUM", 1), tx("DOC_VALSTK", 1), tx("DOC_QTDSTK", 1), tx("DOC_PRMSTK", 1),
              in("DOC_MOVCCO"), tx("DOC_DRIVER"), tx("DOC_TIPO2", 1), in("DOC_VIAS"), tx("DOC_EXT", 20),
              in("doc_iva"), in("doc_stkqtd"), in("doc_stkval"), in("doc_preco"), in("Doc_Prod")},
             {"DOC_COD"},
             indices({{"DOC_TIPO", "DOC_TIPO2"}, {"DOC_MOVCCO"}, {"DOC_QTDSTK", "DOC_VALSTK"}, {"DOC_PRMSTK"}}));
    r << tab("vreldoccco", {pq("DESCR_COD"), tx("DESCR_ABRV", 10), nm("DESCR_NOME"), tx("DESCR_MR", 1)},
             {"DESCR_COD"});
    {
        QList<Campo> c{pq("DOC_CODSTK"), in("DOC_POCDOC")};
        // Adds DOC_POCCNT_1 to DOC_POCCNT_10. The text behind qPrintable lives until the end of
        // the statement, which is enough because the builder copies it.
        for (int i = 1; i <= 10; ++i)
            c << tx(qPrintable(QStringLiteral("DOC_POCCNT_%1").arg(i)), 50);
        r << tab("vreldocpoc", c, {"DOC_CODSTK"}, indices({{"DOC_POCDOC"}}));
    }
    r << tab("vreldocnum", {pq("DOC_CODSTK"), pq("DOC_ANO"), pq("DOC_MES"), lg("DOC_ULTNUM")},
             {"DOC_CODSTK", "DOC_ANO", "DOC_MES"});
    {
        // CHAVE_CABECALHO, like CAB_NUMERO in vrellinstk and MV_NR in vrelmov, is a Chave column:
        // its type follows the guid argument of ddlEmpresa. One value serves all the tables of a
        // company, so the three have the same form in a database.
        QList<Campo> c{ch("CHAVE_CABECALHO"), dt("DATA_DOC_S"), in("ARMAZEM_S"), in("TIPO_DOC_S"),
                       tx("NRDOC_S", 50), tx("TIPTER_S", 3), in("NRCLI_S"), in("ARMAZEM_2"), in("NRVEND_S"),
                       nu("COMV_S"), in("MOEDA_S"), tx("GREM_S", 50), tx("NENC_S", 50), nu("DESC1_S"),
                       nu("DESC2_S"), nu("PORTES_S"), in("CONDPAG_S"), in("MEIOEXP_S"), in("HORA_SAIDA_S"),
                       in("HORA_CHEGADA_S"), tx("LOCAL_CARGA_S"), tx("LOCAL_DESCARGA_S"), dt("DATA_DOCUMENTO_S"),
                       nm("NOME_CLIENTE_S"), tx("MORADA_CLIENTE_S"), tx("ENDERECO1_CLIENTE_S"),
                       tx("ENDERECO2_CLIENTE_S"), tx("CONTRIBUINTE_S", 50), in("MARCA_S"), in("MARCA_DESPEJOS_S"),
                       in("UTILIZADOR_S")};
        // Three prefixes by nine numbers make 27 columns, TBINC_TD_1 to TBINC_TD_9 first, then the
        // TBTAX_TD_ and TBIVA_TD_ ones.
        for (const char* pref : {"TBINC_TD_", "TBTAX_TD_", "TBIVA_TD_"})
            for (int i = 1; i <= 9; ++i)
                c << nu(qPrintable(QString::fromLatin1(pref) + QString::number(i)));
        c << nu("CAMBIO_S") << nu("ILIQ_TD") << nu("TOTINC_TD") << nu("TOTIVA_TD") << nu("DSCFIN_TD")
          << nu("DSCLIN_TD") << nu("LIQU_TD") << me("Obs") << du("PerRet") << du("ValRet") << lg("dorsacab")
          << dt("dataent") << tx("matricula", 50) << dh("datcria");
        // The change counter of the header: every write of a document raises it, and a desk's
        // save compares it with the one it loaded (ModBD::RegistoAlteravel).
        c << doPrograma(zeroNaoNulo(in(kContadorCabecalho)));
        // The mark of the save that last wrote it, looked up after a commit in doubt.
        c << doPrograma(tx(kMarcaGravacao, 38));
        // Room for kMarcasGuardadas marks of 38 characters, the size of kMarcaGravacao, one after
        // the other with nothing between them. A longer mark, or a separator, needs a larger size
        // here.
        c << doPrograma(tx(kMarcasAnteriores, 38 * kMarcasGuardadas));
        // The order the headers were stored in.
        c << ordemCriacao(kOrdemCabecalho);
        // These lists become indice1 to indice11. The indexes added below carry names of their
        // own, so they can come and go without renaming the numbered ones.
        Tabela t = tab("vrelcabstk", c, {"CHAVE_CABECALHO"},
                       indices({{"NRVEND_S"}, {"TIPTER_S", "NRCLI_S"}, {"MOEDA_S"}, {"MARCA_S"}, {"NRCLI_S"},
                                {"NOME_CLIENTE_S"}, {"DATA_DOC_S"}, {"MEIOEXP_S"}, {"CONDPAG_S"},
                                {"TIPO_DOC_S", "NRDOC_S"}, {"ARMAZEM_S", "ARMAZEM_2"}}));
        // With this index the search for a save by its mark need not read every header.
        t.indices << Indice{QStringLiteral("ix_gravacao"), cols({kMarcaGravacao}), Origem::Programa};
        // A type's documents over a span of dates (the register's first open, the journals).
        t.indices << Indice{QStringLiteral("ix_tipodata"), cols({"TIPO_DOC_S", "DATA_DOC_S"}), Origem::Programa};
        t.indices << Indice{QStringLiteral("ix_ordem"), cols({kOrdemCabecalho}), Origem::Programa};
        r << t;
    }
    {
        // The key is the pair of header and line number, so a line number is unique within its
        // header and may occur again under another.
        Tabela t = tab("vrellinstk",
                       {ch("CAB_NUMERO"), pq("CAB_LINHA"), dt("DATA_DOC_LS"), in("ARMAZEM_LS"), in("TIPO_DOC_LS"),
                        tx("NRDOC_LS", 50), tx("TIPTER_LS", 3), in("NRCLI_LS"), in("LINHA_DOC_LS"),
                        tx("CODART_LS", 20), nm("DESIGNACAO_LS"), nu("QUANTIDADE_LS"), nu("MEDIDA1_LS"),
                        nu("MEDIDA2_LS"), nu("PRECO_LS"), nu("IVA_LS"), nu("DESC1_LS"), nu("DESC2_LS"),
                        nu("COMV_LS"), in("DOCPAGO_LS"), tx("DOCPAGONUM_LS", 50), dt("DOCPAGODAT_LS"),
                        nu("DOCPAGOVP_LS"), tx("Encom_LS", 50), in("Encomt_ls"), tx("nserie"), du("Ret"),
                        daAct(pq("tiva")), tx("Cor", 10), tx("Tamanho", 10), nu("Custo"),
                        doPrograma(tx(kMotivoIsencaoLinha, 255))},
                       {"CAB_NUMERO", "CAB_LINHA"},
                       indices({{"DATA_DOC_LS"}, {"CODART_LS", "TIPTER_LS"}, {"DESIGNACAO_LS", "TIPTER_LS"},
                                {"TIPTER_LS", "NRCLI_LS"}, {"DOCPAGO_LS", "DOCPAGONUM_LS"}, {"TIPO_DOC_LS"},
                                {"NRDOC_LS", "TIPTER_LS", "NRCLI_LS", "CODART_LS"},
                                {"Encom_LS", "TIPTER_LS", "NRCLI_LS", "CODART_LS"}}));
        // Lines of an article up to a date (last cost, stock), and the article statements'
        // order (code, then date) read from the index without sorting every line.
        t.indices << Indice{QStringLiteral("ix_artdata"), cols({"CODART_LS", "DATA_DOC_LS"})};
        r << t;
    }
    // The key admits one row for each TIPODOC_ORG1 and NRDOC_ORG1, so an origin leads to a single
    // destination. Several origins may share a destination, and the index serves the search from
    // that side.
    r << tab("vreltrf", {pq("TIPODOC_ORG1"), tx("NRDOC_ORG1", 255), in("TIPODOC_DES2"), tx("NRDOC_DES2", 50)},
             {"TIPODOC_ORG1", "NRDOC_ORG1"}, indices({{"TIPODOC_DES2", "NRDOC_DES2"}}));
    r << tab("prod", {in("tipodoc"), tx("nrdoc", 50), in("tipodocp"), tx("nrdocp", 50)}, {"tipodoc", "nrdoc"}, {},
             "PK_Prod", Origem::Actualizacao);
    r << tab("vreloper", {lg("Chave"), dt("Data"), dh("Hora"), tx("Descr"), in("CUser")}, {"Chave"}, {}, "PK_Chave",
             Origem::Actualizacao);

    // Current accounts.
    {
        Tabela t = tab("vrelmov",
                       {ch("MV_NR"), tx("MV_TIPO", 3), in("MV_COD"), in("MV_MES"), dt("MV_DATA"), in("MV_CDL"),
                        tx("MV_DO", 50), tx("MV_DI", 50), in("MV_TRG"), nu("MV_VAL"), in("MV_MOEDA"), dt("MV_DTV"),
                        in("MV_NCDL_AB"), tx("MV_NDOC_AB", 50), dt("MV_DATA_AB"), nu("MV_VALI_AB"), dt("MV_DTVC_AB"),
                        in("MV_TREG_AB"), me("ObsCCO"),
                        // The change counter of a movement: every save that settles or unsettles
                        // an item, or changes or cancels its document, raises it on the item's
                        // own rows (ContasCorrentes::tomaItem).
                        doPrograma(zeroNaoNulo(in(kContadorMovimento))),
                        // The order the movements were stored in.
                        ordemCriacao(kOrdemMovimento)},
                       {"MV_NR"},
                       indices({{"MV_CDL", "MV_DO"},
                                {"MV_NCDL_AB", "MV_NDOC_AB"},
                                {"MV_TIPO", "MV_COD", "MV_CDL", "MV_DO", "MV_DATA"},
                                {"MV_TIPO", "MV_COD", "MV_NCDL_AB", "MV_NDOC_AB", "MV_DATA_AB"},
                                {"MV_TIPO"},
                                {"MV_NDOC_AB", "MV_NCDL_AB", "MV_TIPO", "MV_COD", "MV_DTV", "MV_DATA"},
                                {"MV_DATA", "MV_TIPO", "MV_NDOC_AB", "MV_NCDL_AB", "MV_COD"},
                                {"MV_TIPO", "MV_NDOC_AB", "MV_NCDL_AB", "MV_COD"},
                                {"MV_DATA", "MV_COD", "MV_NDOC_AB", "MV_NCDL_AB", "MV_DATA_AB"},
                                {"MV_COD"},
                                {"MV_NCDL_AB"},
                                {"MV_DATA", "MV_TIPO", "MV_COD"},
                                {"MV_TRG", "MV_MES"},
                                {"MV_TRG", "MV_TIPO", "MV_COD", "MV_DATA"}}));
        // A party's settling rows with their amounts (the open items' settled sums), read from
        // the index alone. Its key is short enough for every InnoDB row format (767 bytes) in
        // four bytes a character: 3 + 50 characters of text and four small values.
        t.indices << Indice{QStringLiteral("ix_itensabertos"),
                            cols({"MV_TIPO", "MV_COD", "MV_NCDL_AB", "MV_NDOC_AB", "MV_DATA_AB", "MV_VAL"}), Origem::Programa};
        t.indices << Indice{QStringLiteral("ix_ordem"), cols({kOrdemMovimento}), Origem::Programa};
        r << t;
    }

    // Third parties and articles.
    r << tab("vrelter",
             {tx("TIPOTER", 3), in("CODTER"), nm("NOMETER"), in("CODPAISTER"), in("CODZONATER"), in("VENDTER"),
              nm("CONTACTOTER"), tx("TerEmail"), tx("MORADA1TER"), tx("MORADA2TER"), tx("MORADA3TER"),
              tx("TELEF1TER", 50), tx("TELEF2TER", 50), tx("FAXTER", 50), tx("TELEXTER", 50), tx("CONTATER", 50),
              tx("segcre"), tx("CONTRTER", 50), in("EXPDTER"), in("BANCOTER"), in("CODMOEDATER"), nu("PLAFONTER"),
              in("PRECOTER"), nu("DESC1TER"), nu("DESC2TER"), in("IVATER"), in("CONDTER"), in("COBRTER"),
              tx("OBS1TER"), tx("OBS2TER"), tx("OBS3TER"), in("ckobs"), du("PRet"), in("AUTOFAC"),
              dh("desactivado"), me("ObsCCO")},
             {"TIPOTER", "CODTER"},
             indices({{"CODZONATER"}, {"VENDTER"}, {"CONDTER"}, {"CODPAISTER"}, {"CODTER"}, {"CODMOEDATER"},
                      {"IVATER"}, {"NOMETER"}, {"TIPOTER", "NOMETER"}}));
    // Special discounts and prices, and recurring fees, belong to one third party: its type and
    // code (the code alone would let a customer's rows be replaced by a supplier's of the same
    // code).
    r << tab("vreldte",
             {doPrograma(tx("DTE_TIPO", 3)), in("DTE_COD"), in("DTE_FAM"), tx("DTE_ART", 20), tx("DTE_TERD1", 2),
              tx("DTE_TERD2", 2), tx("DTE_FAMD1", 2), tx("DTE_FAMD2", 2), tx("DTE_ARTD1", 2), tx("DTE_ARTD2", 2),
              nu("DTE_PRECO")},
             {"DTE_TIPO", "DTE_COD", "DTE_FAM", "DTE_ART"},
             indices({{"DTE_FAM"}, {"DTE_ART"}, {"DTE_TERD1"}, {"DTE_TERD2"}, {"DTE_FAMD1"}, {"DTE_FAMD2"},
                      {"DTE_ARTD1"}, {"DTE_ARTD2"}},
                     2));
    // With type and code as the key a third party has at most one row here, whatever its article.
    // The counter starts at 0 for a row that does not name it.
    r << tab("vrelave",
             {doPrograma(tx("Ave_Tipoter", 3)), in("Ave_Codter"), in("Ave_Tipo"), in("Ave_Dia"), nu("Ave_Valor"),
              tx("Ave_Codart", 20), dt("Ave_DataExtra1"), dt("Ave_DataExtra2"), doPrograma(zeroNaoNulo(in(kContadorAvenca)))},
             {"Ave_Tipoter", "Ave_Codter"}, indices({{"Ave_Codart"}, {"Ave_Tipo"}}));
    // ART_DESA is a date and time on every kind (the server kinds' older upgrade named a
    // small date-time type that MySQL does not have).
    r << tab("vrelart",
             {tx("ART_COD", 20), nm("ART_NOME"), nm("art_abrev", 50), tx("pic"), in("ART_FAM"), in("ART_FORN"),
              tx("ART_CODFOR", 50), in("ART_UNI"), nu("ART_STKMIN"), nu("ART_STKREP"), tx("ART_LOCAL", 50),
              tx("ART_EQUIV1", 20), in("ART_IVA_INC"), tx("ART_IVA_ISENCAO", 10), tx("ART_DES_ALTERA", 1),
              nu("ART_PRC1"), nu("ART_PRC2"), nu("ART_PRC3"), nu("ART_COMIS"), nu("ART_DESC1"), nu("ART_DESC2"),
              in("ART_IVA"), tx("ART_PROD", 1), du("ART_PRCF"), dh("ART_DESA"), in("TipoA"), dt("dtconf"),
              du("Vidragem"), du("UniEmbala"), du("Larg"), du("Compr"), daAct(du("art_prcm")),
              daAct(du("art_prcu"))},
             {"ART_COD"}, indices({{"ART_FAM"}, {"ART_UNI"}, {"ART_FORN"}, {"ART_NOME"}, {"TipoA"}}));
    r << tab("vrelartc", {tx("codart", 20), tx("codartc", 20), du("quant"), du("preco")}, {"codart", "codartc"}, {},
             "PK_vrelartc", Origem::Actualizacao);
    // The key allows one bar code row for each article; the index serves the opposite search, from
    // the code to the article.
    r << tab("vrelcodbar", {tx("BAR_CODART", 20), tx("BAR_COD", 50)}, {"BAR_CODART"},
             {Indice{QStringLiteral("ix_codbar"), cols({"BAR_COD"})}});

    // Auxiliary tables.
    r << tab("vrelarm", {pq("ARZ_COD"), nm("ARZ_NOME")}, {"ARZ_COD"});
    r << tab("vrelban", {pq("BANCOS_COD"), nm("BANCOS_TER")}, {"BANCOS_COD"});
    r << tab("vrelcob", {pq("COBRE_COD"), nm("COBRE_TER")}, {"COBRE_COD"});
    r << tab("vrelcond", {pq("CONDE_COD"), nm("CONDE_TER"), in("CONDE_DIA")}, {"CONDE_COD"},
             indices({{"CONDE_DIA"}}));
    r << tab("vrelesc", {tx("ESC_COD", 2), tx("ESC_TIPO", 1), nu("ESC_PERC")}, {"ESC_COD"});
    r << tab("vrelexp", {pq("EXPEDS_COD"), nm("EXPEDS_TER")}, {"EXPEDS_COD"});
    r << tab("vrelisiva", {pq("ISIVA_COD"), nm("ISIVA_TER")}, {"ISIVA_COD"});
    r << tab("vrelpai", {pq("PAISES_COD"), nm("PAISES_TER"), tx("PAISES_ABR", 2)}, {"PAISES_COD"},
             indices({{"PAISES_TER"}}));
    r << tab("vreluni", {pq("COD_UNIDADE"), nm("ART_UNIDADE"), nu("UNI_UNIDADE")}, {"COD_UNIDADE"});
    r << tab("vrelvend", {pq("VENDE_COD"), nm("VENDE_TER"), nu("VENDE_COM")}, {"VENDE_COD"},
             indices({{"VENDE_TER"}}));
    r << tab("vrelzon", {pq("ZONAS_COD"), nm("ZONAS_TER")}, {"ZONAS_COD"}, indices({{"ZONAS_TER"}}));
    // The row number is the key because CPL_COD may then repeat, with several places under one
    // code. The plain index keeps the search by code quick.
    r << tab("vrelcpl", {in("CPL_COD"), nm("CPL_LOCAL"), registo()}, {kRegisto},
             {Indice{QStringLiteral("ix_cpl"), cols({"CPL_COD"})}});
    // The key has three characters, as do TIPOTER, DTE_TIPO and Ave_Tipoter, which hold a third
    // party's type. A longer abbreviation would need all of them widened together.
    r << tab("vreltip",
             {tx("TIPOS_ABRV", 3), nm("TIPOS_NOME"), lg("TIPOS_MOV"), lg("TIPOS_FICHA"), tx("TIPOS_TIPO", 1),
              tx("TIPOS_POC", 50)},
             {"TIPOS_ABRV"}, indices({{"TIPOS_TIPO"}, {"TIPOS_ABRV"}}));
    r << tab("vrelfam", {in("COD_FAMILIA"), nm("ART_FAMILIA"), in("grupo"), tx("pic")}, {"COD_FAMILIA"},
             indices({{"ART_FAMILIA"}}));
    r << tab("vrelgrupos", {in("codgf"), nm("nomegf"), tx("pic")}, {"codgf"}, {}, "PK_codgf", Origem::Actualizacao);
    r << tab("vrelfpc", {in("FPC_COD"), tx("FPC_CONTA", 50), tx("FPC_DEVOL", 50), tx("FPC_DESCO", 50), tx("FPC_CCusto")},
             {"FPC_COD"});
    r << tab("vreliva",
             {pq("COD_IVA"), nu("TAX_IVA"), tx("Tipo", 3), tx("Regiao", 5), tx("Codigo", 10), tx("Descr"),
              dt("DataExp"), du("Valor")},
             {"COD_IVA"});
    r << tab("vrelmoe", {pq("MOEDAS_COD"), nm("MOEDAS_TER", 50), nu("MOEDAS_CAMB"), dt("MOEDAS_DATA"), in("MOEDAS_ARRD")},
             {"MOEDAS_COD"});
    r << tab("vrelmda", {in("EURO_ACT"), in("EURO_MDA"), in("EURO_ESC"), registo()}, {kRegisto});
    // The currencies' rates by date: the rate the currency table held for each date it was
    // given with (TabelasAuxiliares keeps it), by which an import judges a document of that day.
    r << tab("vrelcamb", {pq("CAMBIO_COD"), dt("CAMBIO_DATA"), doPrograma(nu(kCambioDaData))}, {"CAMBIO_COD", "CAMBIO_DATA"});
    r << tab("vrelperm", {in("CodUtil"), in("Doc"), in("Tabela"), in("PermC"), in("PermA"), in("PermE")},
             {"CodUtil", "Doc", "Tabela"}, {}, "PK_CUDT", Origem::Actualizacao);
    r << tab("vrelprmstk",
             {dt("DATA_STK"), tx("CODFOR", 3), in("dynaon"), in("dynasize"), in("dstipo"), tx("dsbase"), du("dscat"),
              du("dsscat"), dt("fecho"), in("tipoprod"), dt("TIPO_DATA"), registo(),
              doPrograma(zeroNaoNulo(in(kContadorPeriodo)))},
             {kRegisto});
    {
        QList<Campo> c;
        // Five descriptions of 50 characters, then three observations of the default 255. The
        // starting row names all eight, so a change of either count has to be made in
        // linhasModeloEmpresa too.
        for (int i = 1; i <= 5; ++i)
            c << tx(qPrintable(QStringLiteral("DESCRICAO_VIAS_%1").arg(i)), 50);
        for (int i = 1; i <= 3; ++i)
            c << tx(qPrintable(QStringLiteral("OBSERVACOES_OCASIONAIS_%1").arg(i)));
        c << in("EXISTENCIA_DO") << in("vencimento") << in("a2") << dt("TIPO_DATA") << registo();
        r << tab("vrelprmfac", c, {kRegisto});
    }
    r << tab("param", {tx("chave"), tx("dados")}, {"chave"}, {}, "PK_param", Origem::Actualizacao);
    // Holds the version the company schema is at; a new database starts with kVersaoActual,
    // written by linhasModeloEmpresa.
    r << tab("versao", {in("numero"), registo()}, {kRegisto});
    r << tab("dynatoc", {in("codt"), nm("nomet", 50), in("ordemt"), in("sizet")}, {"codt"}, {}, "PK_codt",
             Origem::Actualizacao);
    r << tab("dynatab", {in("codtab"), tx("cod", 50), nm("nome", 50), nu("preco")}, {"codtab", "cod"}, {},
             "PK_codtab", Origem::Actualizacao);
    r << tab("excepcoes",
             {au("chave"), dh("data"), in("util"), in("tipo"), tx("tab", 10), in("valn"), tx("valt", 50), tx("des")},
             {"chave"}, {}, "PK_excepcoes", Origem::Actualizacao);
    r << tab("reservas",
             {in("tercod"), in("linha"), tx("artcod", 15), tx("artdes"), du("quant"), in("edi1"), in("edi2"),
              dt("data1"), dt("data2")},
             {"tercod", "linha"}, {}, "PK_tercod_linha", Origem::Actualizacao);
    r << tab("taloes",
             {in("talao"), dt("data"), dh("hora"), du("pag1"), du("pag2"), du("pag3"), du("pag4"), du("pag5"),
              du("troco"), du("total"), tx("nome"), lg("bi"), lg("tel"), tx("banco"), tx("cheque")},
             {"talao"}, {}, "PK_Talao", Origem::Actualizacao);
    r << tab("gave", {dt("data"), du("abert"), du("fecho"), registo()}, {kRegisto}, {}, nullptr, Origem::Actualizacao);
    // The treasury writes that a save recorded in its transaction and that wait for the
    // treasury database: one row per document header (its key as text), the identity of the
    // movement in the treasury (a GUID), the movement linked when the write was recorded, a
    // revision raised by every new record, and the movement as JSON (empty: remove it).
    r << tab("tesourariapend",
             {tx("CHAVE_CABECALHO", 38), tx("ORIGEM", 38), lg("NUMMOV"), in("REVISAO"), in("TIPO_DOC"),
              tx("NRDOC", 50), me("DADOS")},
             {"CHAVE_CABECALHO"}, {}, "PK_tesourariapend", Origem::Programa);
    // The counters of the document headers' and the current-account movements' number keys on a
    // server (Chaves::sequencias): each an auto-numbered column named as its table's key, the
    // table empty (a key taken is its row, removed in the same transaction).
    r << tab("chavescabecalhos", {au("CHAVE_CABECALHO")}, {"CHAVE_CABECALHO"}, {}, "PK_chavescabecalhos", Origem::Programa);
    // Built with au and not with ch: chaveGuid does not match an AutoNumero column, so this
    // counter and the one for the headers stay numbers even when the database is made with GUID
    // keys.
    r << tab("chavesmovimentos", {au("MV_NR")}, {"MV_NR"}, {}, "PK_chavesmovimentos", Origem::Programa);
    // The save whose treasury write a cancellation overtook (the movement as JSON, as
    // tesourariapend keeps it), one row per cancelled document header: a document set back to
    // counting makes it pending again, so that it has its movement with its latest save's values.
    r << tab("tesourariasuspensa", {tx("CHAVE_CABECALHO", 38), me("DADOS")}, {"CHAVE_CABECALHO"}, {},
             "PK_tesourariasuspensa", Origem::Programa);
    return r;
}

// The type of the column alone decides; the table is not consulted. A column that must follow the
// form of the keys therefore has to be built with ch.
bool chaveGuid(const Tabela& t, const Campo& c)
{
    Q_UNUSED(t);
    return c.tipo == TipoCampo::Chave;
}

} // namespace

// Built at the first call, which C++ makes safe between threads, and never changed afterwards.
// References and pointers into the list stay valid while the program runs.
const QList<Tabela>& tabelasPrincipal()
{
    static const QList<Tabela> t = constroiPrincipal();
    return t;
}

const QList<Tabela>& tabelasEmpresa()
{
    static const QList<Tabela> t = constroiEmpresa();
    return t;
}

// Both lists are searched for the exact spelling before either is searched without regard to case,
// so an exact name in the main list wins over one in the company list that differs only in case.
// Within a pass the company list comes first. The first call builds both lists; null when neither
// has the name.
const Tabela* tabela(const QString& nome)
{
    // As the schema spells it first, as Tabela::campo.
    for (const QList<Tabela>* l : {&tabelasEmpresa(), &tabelasPrincipal()})
        for (const Tabela& t : *l)
            if (t.nome == nome)
                return &t;
    for (const QList<Tabela>* l : {&tabelasEmpresa(), &tabelasPrincipal()})
        for (const Tabela& t : *l)
            if (t.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

// Empty both for an unknown table and for one without such a column, so a caller cannot tell the
// two apart. vrelcabstk and vrelmov are the tables that have one.
QString colunaOrdemCriacao(const QString& nome)
{
    if (const Tabela* t = tabela(nome))
        for (const Campo& c : t->campos)
            if (c.ordemCriacao)
                return c.nome;
    return {};
}

// The same columns for every kind. Both ways of writing an index in ddlTabela ask here, so they
// cannot differ in their columns.
QStringList colunasIndice(TipoBD, const Indice& i)
{
    return i.colunas;
}

// The first statement creates the table; the others, if any, create its indexes and must run after
// it. Names go into the text without quotes, so table and column names must be plain identifiers
// that no engine reserves. For permiemp the column aplica becomes its type followed by " NOT NULL
// DEFAULT 0", while permi gets its type alone.
QStringList ddlTabela(TipoBD tipo, const Tabela& t, bool guid)
{
    QStringList linhas;
    // Set once an auto-numbered column carries the words that make it the key. The separate key
    // clause must then be left out, since a table cannot declare two primary keys.
    bool chaveEmbutida = false;
    for (const Campo& c : t.campos) {
        // Case is ignored because the key's names are typed apart from the fields' and may differ
        // from them in case.
        const bool naChave = t.chave.contains(c.nome, Qt::CaseInsensitive);
        QString l = c.nome + QLatin1Char(' ')
                  + Dialecto::tipoColuna(tipo, c.tipo, c.tamanho, c.nomeColuna, guid && chaveGuid(t, c));
        const QString autoNumero =
            c.tipo == TipoCampo::AutoNumero ? Dialecto::chaveAutoNumeroNaColuna(tipo) : QString();
        // Leaves the loop before NOT NULL and DEFAULT are considered: the suffix is all that
        // follows the type, and naoNulo or defeito set on such a column would have no effect.
        if (c.ordemCriacao) {
            linhas << l + Dialecto::sufixoOrdemCriacao(tipo);
            continue;
        }
        // Where the dialect returns no text for the column, an auto-numbered key is treated like
        // any other key column: it gets NOT NULL here and its key from the clause below.
        if (!autoNumero.isEmpty()) {
            l += autoNumero;
            chaveEmbutida = true;
        } else if (naChave || c.naoNulo) {
            l += QStringLiteral(" NOT NULL");
        }
        if (!c.defeito.isEmpty())
            l += QStringLiteral(" DEFAULT ") + c.defeito;
        linhas << l;
    }
    // A key written in the column drops nomeChave as well, since the name is used only in this
    // clause.
    if (!t.chave.isEmpty() && !chaveEmbutida)
        linhas << Dialecto::clausulaChave(tipo, t.nomeChave, t.chave);
    // The indexes go either into the CREATE TABLE or into statements of their own, never both.
    // vrelzon, with one index, gives one statement in the first case and two in the second.
    const bool indicesNaTabela = Dialecto::indicesNaTabela(tipo);
    if (indicesNaTabela)
        for (const Indice& i : t.indices)
            linhas << Dialecto::clausulaIndice(i.nome, colunasIndice(tipo, i));
    QStringList r;
    r << QStringLiteral("CREATE TABLE ") + t.nome + QStringLiteral(" (") + linhas.join(QStringLiteral(", "))
             + QLatin1Char(')') + Dialecto::sufixoTabela(tipo);
    // Names such as indice1 and ix_ordem occur in several tables, while SQLite keeps index names
    // in one space for the whole database; the table's name goes along with each index for the
    // dialect to use.
    if (!indicesNaTabela)
        for (const Indice& i : t.indices)
            r << Dialecto::sqlCriaIndice(tipo, t.nome, i.nome, colunasIndice(tipo, i));
    return r;
}

// The false has no effect on the result, since no main table has a Chave column.
QStringList ddlPrincipal(TipoBD tipo)
{
    QStringList r;
    for (const Tabela& t : tabelasPrincipal())
        r << ddlTabela(tipo, t, false);
    return r;
}

// Appending a list to a QStringList adds its elements, so the result is one flat list in which the
// indexes of a table follow it before the next table begins.
QStringList ddlEmpresa(TipoBD tipo, bool guid)
{
    QStringList r;
    for (const Tabela& t : tabelasEmpresa())
        r << ddlTabela(tipo, t, guid);
    return r;
}

// ---- Content of new databases -------------------------------------------------------------

namespace {

// The values must match the columns in number and order. Nothing checks it here: insereLinhas
// counts its placeholders from the columns, so a missing value shows only as a failed INSERT.
LinhaModelo linha(const char* tabela, std::initializer_list<const char*> colunas, QVariantList valores)
{
    return LinhaModelo{QString::fromLatin1(tabela), cols(colunas), std::move(valores)};
}

// The stock block of the document-types window, from the stock letters.
QVariant efeitoStock(const QString& movimento, const QString& letra)
{
    // Tested before the movement, so a type that leaves stock alone gets 0 whatever it is: Nota de
    // Débito ("V", "N") and Encomenda de Cliente ("N", "N") alike.
    if (letra == QLatin1String("N"))
        return 0;
    const bool saida = movimento == QLatin1String("V") || movimento == QLatin1String("S");
    const bool entrada = movimento == QLatin1String("C") || movimento == QLatin1String("E");
    // Another movement gives no direction to apply the letter to, and the column is left null.
    // Existências Iniciais ("A", "A") ends here.
    if (!saida && !entrada)
        return QVariant();
    // Factura ("V", "A") gives -1 and Nota de Crédito ("V", "S") gives 1; on the purchase side
    // Factura de Fornecedor ("C", "A") gives 1 and its credit note ("C", "S") gives -1. The letter
    // "S" as a movement and as a stock letter are different things: Saída de Stock ("S", "A")
    // gives -1.
    const bool mais = (saida && letra == QLatin1String("S")) || (entrada && letra == QLatin1String("A"));
    return mais ? 1 : -1;
}

// One line of the table of document types in linhasModeloEmpresa, kept as plain literals so that
// the table reads as columns. The loop after it turns each line into one or two rows.
struct TipoDocModelo {
    int cod;
    const char* tipo;      // DOC_TIPO
    // Read as UTF-8, while the other texts of the struct are read as Latin-1: accented letters
    // belong only here.
    const char* nome;
    const char* abrv;
    const char* autonum;
    const char* stk;       // DOC_QTDSTK and DOC_VALSTK
    const char* prm;       // DOC_PRMSTK
    // Decides two things that must agree: the number in DOC_MOVCCO and the row with that number in
    // vreldoccco.
    bool cco;              // posts to the current account
    const char* driver;
    const char* tipo2;
    int vias;
};

} // namespace

// The only row a new main database starts with; users and companies begin empty.
QList<LinhaModelo> linhasModeloPrincipal()
{
    return {linha("setup", {"chave", "versao"}, {0, kVersaoPrincipal})};
}

// insereLinhas writes the rows in this order, and neighbouring rows with the same table and
// columns share one INSERT, so it pays to keep them together. completaLinhasModelo uses the same
// list, taking a table's rows all or not at all. Columns left out take their default, their number
// or null.
QList<LinhaModelo> linhasModeloEmpresa()
{
    QList<LinhaModelo> r;
    const QString u = QString();

    // Currencies: the euro and the escudo at its fixed conversion rate.
    r << linha("vrelmoe", {"MOEDAS_COD", "MOEDAS_TER", "MOEDAS_CAMB", "MOEDAS_DATA", "MOEDAS_ARRD"},
               {1, QStringLiteral("EUR"), 1.0, QDate(2002, 1, 1), 2});
    r << linha("vrelmoe", {"MOEDAS_COD", "MOEDAS_TER", "MOEDAS_CAMB", "MOEDAS_DATA", "MOEDAS_ARRD"},
               {2, QStringLiteral("ESC"), 200.482, QDate(1999, 1, 1), 0});
    r << linha("vrelmda", {"EURO_ACT", "EURO_MDA", "EURO_ESC"}, {1, 1, 2});

    // VAT rates of the mainland and the two autonomous regions.
    struct Iva { int cod; double taxa; const char* regiao; const char* codigo; const char* descr; };
    // The codes are keys and must not repeat. "PT-AC" and "PT-MA" fill the five characters of
    // Regiao. The exempt rate stands once, under "PT", so the regions have three rates each.
    const Iva ivas[] = {
        {1, 23, "PT", "NOR", "Taxa normal"},
        {2, 13, "PT", "INT", "Taxa intermédia"},
        {3, 6, "PT", "RED", "Taxa reduzida"},
        {4, 0, "PT", "ISE", "Isento"},
        {5, 16, "PT-AC", "NOR", "Taxa normal Açores"},
        {6, 9, "PT-AC", "INT", "Taxa intermédia Açores"},
        {7, 4, "PT-AC", "RED", "Taxa reduzida Açores"},
        {8, 22, "PT-MA", "NOR", "Taxa normal Madeira"},
        {9, 12, "PT-MA", "INT", "Taxa intermédia Madeira"},
        {10, 4, "PT-MA", "RED", "Taxa reduzida Madeira"},
    };
    // DataExp is bound as a null that still has the type QDate, so the driver knows it for a date.
    // The ten rows have the same columns and become a single INSERT.
    for (const Iva& i : ivas)
        r << linha("vreliva", {"COD_IVA", "TAX_IVA", "Tipo", "Regiao", "Codigo", "Descr", "DataExp", "Valor"},
                   {i.cod, i.taxa, QStringLiteral("IVA"), QString::fromLatin1(i.regiao), QString::fromLatin1(i.codigo),
                    QString::fromUtf8(i.descr), QVariant(QMetaType::fromType<QDate>()), 0.0});

    // Document types with yearly numbering and their layouts. The stock letters are relative to
    // the movement type: on a sale or an exit "A" takes goods out and "S" brings them back.
    const TipoDocModelo tipos[] = {
        {1, "V", "Factura", "FT", "A", "A", "N", true, "Factura", "F", 2},
        {2, "V", "Venda a Dinheiro", "VD", "A", "A", "N", false, "VendaDinheiro", "V", 2},
        {3, "V", "Nota de Crédito", "NC", "A", "S", "N", true, "NotaCredito", "C", 2},
        {4, "V", "Nota de Débito", "ND", "A", "N", "N", true, "NotaDebito", "D", 2},
        {5, "S", "Guia de Remessa", "GR", "A", "A", "N", false, "GuiaRemessa", "O", 3},
        {6, "N", "Encomenda de Cliente", "ECL", "A", "N", "N", false, "Encomenda", "O", 1},
        {7, "V", "Recibo", "RC", "A", "N", "N", true, "Recibo", "R", 2},
        // The invoice of delivery notes integrated: the notes moved the stock already.
        {15, "V", "Factura de Guias", "FTG", "A", "N", "N", true, "Factura", "F", 2},
        {11, "C", "Factura de Fornecedor", "FTF", "A", "A", "A", true, "Factura", "F", 1},
        {12, "C", "Nota de Crédito de Fornecedor", "NCF", "A", "S", "N", true, "NotaCredito", "C", 1},
        {13, "N", "Encomenda a Fornecedor", "EFO", "A", "N", "N", false, "Encomenda", "O", 1},
        {14, "C", "Pagamento", "PG", "A", "N", "N", true, "Recibo", "R", 1},
        {21, "E", "Entrada de Stock", "ES", "A", "A", "A", false, "DocumentoStock", "O", 1},
        {22, "S", "Saída de Stock", "SS", "A", "A", "N", false, "DocumentoStock", "O", 1},
        {23, "A", "Existências Iniciais", "EI", "S", "A", "A", false, "DocumentoStock", "O", 1},
    };
    for (const TipoDocModelo& t : tipos) {
        // The one stock letter fills both DOC_QTDSTK and DOC_VALSTK, and efeitoStock turns it into
        // the same sign for quantity and value. A type that moves one without the other would need
        // a second letter in TipoDocModelo.
        const QString mov = QString::fromLatin1(t.tipo);
        const QString stk = QString::fromLatin1(t.stk);
        r << linha("vreldocstk",
                   {"DOC_COD", "DOC_TIPO", "DOC_NOME", "DOC_ABRV", "DOC_NUM", "DOC_AUTONUM", "DOC_VALSTK",
                    "DOC_QTDSTK", "DOC_PRMSTK", "DOC_MOVCCO", "DOC_DRIVER", "DOC_TIPO2", "DOC_VIAS", "DOC_EXT",
                    "doc_iva", "doc_stkqtd", "doc_stkval", "doc_preco", "Doc_Prod"},
                   {t.cod, mov, QString::fromUtf8(t.nome), QString::fromLatin1(t.abrv), 0,
                    QString::fromLatin1(t.autonum), stk, stk, QString::fromLatin1(t.prm), t.cco ? t.cod + 1000 : 0,
                    QString::fromLatin1(t.driver), QString::fromLatin1(t.tipo2), t.vias, u, 0,
                    efeitoStock(mov, stk), efeitoStock(mov, stk), 0, 0});
        // Factura, code 1, gets DOC_MOVCCO 1001 and the row 1001 here; Venda a Dinheiro gets 0 and
        // no row. The sum must stay the same in both places or the type would point to a missing
        // row. The offset also keeps these codes away from the manual type 1 added below.
        if (t.cco)
            r << linha("vreldoccco", {"DESCR_COD", "DESCR_ABRV", "DESCR_NOME", "DESCR_MR"},
                       {t.cod + 1000, QString::fromLatin1(t.abrv), QString::fromUtf8(t.nome), QStringLiteral("S")});
    }
    // The stock-closing type, as the stock closing itself writes it.
    r << linha("vreldocstk",
               {"DOC_COD", "DOC_TIPO", "DOC_NOME", "DOC_ABRV", "DOC_NUM", "DOC_AUTONUM", "DOC_VALSTK", "DOC_QTDSTK",
                "DOC_PRMSTK", "DOC_MOVCCO", "DOC_DRIVER", "DOC_TIPO2", "DOC_VIAS", "DOC_EXT"},
               {1002, QStringLiteral("A"), QStringLiteral("ENCERRAMENTO STK"), QStringLiteral("EST"), 0,
                QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), 0, u,
                QStringLiteral("O"), 0, u});
    // A manual current-account type for opening balances.
    r << linha("vreldoccco", {"DESCR_COD", "DESCR_ABRV", "DESCR_NOME", "DESCR_MR"},
               {1, QStringLiteral("SI"), QStringLiteral("Saldo Inicial"), QStringLiteral("N")});

    r << linha("vrelcond", {"CONDE_COD", "CONDE_TER", "CONDE_DIA"}, {1, QStringLiteral("Pronto pagamento"), 0});
    r << linha("vrelcond", {"CONDE_COD", "CONDE_TER", "CONDE_DIA"}, {2, QStringLiteral("30 dias"), 30});
    r << linha("vrelcond", {"CONDE_COD", "CONDE_TER", "CONDE_DIA"}, {3, QStringLiteral("60 dias"), 60});
    r << linha("vrelarm", {"ARZ_COD", "ARZ_NOME"}, {1, QString::fromUtf8("Armazém principal")});
    r << linha("vreltip", {"TIPOS_ABRV", "TIPOS_NOME", "TIPOS_MOV", "TIPOS_FICHA", "TIPOS_TIPO", "TIPOS_POC"},
               {QStringLiteral("CLI"), QStringLiteral("Clientes"), 0, 0, QStringLiteral("C"), QStringLiteral("21")});
    r << linha("vreltip", {"TIPOS_ABRV", "TIPOS_NOME", "TIPOS_MOV", "TIPOS_FICHA", "TIPOS_TIPO", "TIPOS_POC"},
               {QStringLiteral("FOR"), QStringLiteral("Fornecedores"), 0, 0, QStringLiteral("F"), QStringLiteral("22")});
    r << linha("vrelpai", {"PAISES_COD", "PAISES_TER", "PAISES_ABR"}, {1, QStringLiteral("Portugal"), QStringLiteral("PT")});
    r << linha("vreluni", {"COD_UNIDADE", "ART_UNIDADE", "UNI_UNIDADE"}, {1, QStringLiteral("UN"), 1.0});
    r << linha("vrelfam", {"COD_FAMILIA", "ART_FAMILIA", "grupo", "pic"}, {1, QStringLiteral("Diversos"), 0, u});
    r << linha("vrelexp", {"EXPEDS_COD", "EXPEDS_TER"}, {1, QString::fromUtf8("Viatura própria")});

    // The one-row parameter tables.
    r << linha("vrelprmstk",
               {"DATA_STK", "CODFOR", "dynaon", "dynasize", "dstipo", "dsbase", "dscat", "dsscat", "tipoprod"},
               {QDate::currentDate(), QStringLiteral("FOR"), 0, 0, 0, u, 0.0, 0.0, -1});
    // TIPO_DATA is not named and stays null, and the row number comes from the engine.
    r << linha("vrelprmfac",
               {"DESCRICAO_VIAS_1", "DESCRICAO_VIAS_2", "DESCRICAO_VIAS_3", "DESCRICAO_VIAS_4", "DESCRICAO_VIAS_5",
                "OBSERVACOES_OCASIONAIS_1", "OBSERVACOES_OCASIONAIS_2", "OBSERVACOES_OCASIONAIS_3", "EXISTENCIA_DO",
                "vencimento", "a2"},
               {QStringLiteral("Original"), QStringLiteral("Duplicado"), QStringLiteral("Triplicado"),
                QStringLiteral("Quadruplicado"), QStringLiteral("Quintuplicado"), u, u, u, 1, 0, 0});
    // Declares the new database to be at the current version, so the tables above must already
    // have everything that version brings.
    r << linha("versao", {"numero"}, {kVersaoActual});
    return r;
}

namespace {

// Rows of one table and one column list, in the order given, as one INSERT of many rows each.
struct GrupoLinhas {
    // Each list in valores has one value for each name in colunas, in the same order.
    QString tabela;
    QStringList colunas;
    QList<QVariantList> valores;
};

// Only the last group is compared, which keeps the order of the rows: a row of vreldoccco between
// two of vreldocstk makes three groups and not two.
QList<GrupoLinhas> agrupa(const QList<LinhaModelo>& linhas)
{
    QList<GrupoLinhas> r;
    for (const LinhaModelo& l : linhas) {
        // The column lists must be equal too, because an INSERT has one list for all its rows.
        if (r.isEmpty() || r.last().tabela != l.tabela || r.last().colunas != l.colunas)
            r.append({l.tabela, l.colunas, {}});
        r.last().valores << l.valores;
    }
    return r;
}

// The failure of a statement of the making of a database: the engine's words to the log, the
// program's to the user (kind and code kept, as falhaDe classifies them).
Resultado falhaCriacao(const QSqlQuery& q, const QSqlDatabase& db, const QString& texto)
{
    qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2): %3")
                                .arg(db.driverName(), q.lastError().nativeErrorCode().trimmed(), q.lastError().text());
    return ModBD::falhaDe(q.lastError(), db, texto);
}

} // namespace

// Opens no transaction: after a failure the groups already written stay unless the caller undoes
// them, and both callers in these functions hold one. Only the values are bound; the names of
// tables and columns go into the text as they are and must come from the program. An empty list
// succeeds without running anything.
Resultado insereLinhas(QSqlDatabase db, const QList<LinhaModelo>& linhas)
{
    QSqlQuery q(db);
    for (const GrupoLinhas& g : agrupa(linhas)) {
        const QString marcas = QLatin1Char('(') + QStringList(g.colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                             + QLatin1Char(')');
        // Each row's values are appended one by one, in the order of the placeholders: row after
        // row, and by column within a row. The ten VAT rates of eight columns give 80 values for
        // ten groups of eight marks.
        QVariantList valores;
        for (const QVariantList& v : g.valores)
            valores << v;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(g.tabela, g.colunas.join(QStringLiteral(", ")),
                                     QStringList(g.valores.size(), marcas).join(QStringLiteral(", ")));
        if (!ModBD::corre(q, sql, valores))
            return falhaCriacao(q, db, QString::fromUtf8("Não foi possível gravar o conteúdo inicial da tabela %1.").arg(g.tabela));
    }
    return {};
}

namespace {

// The order is fixed: the collation, the tables with their indexes, then the rows, which need the
// tables. A return before confirma leaves the transaction unconfirmed.
Resultado criaEsquema(QSqlDatabase db, const QStringList& ddl, const QList<LinhaModelo>& linhas)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados não está aberta."));
    const TipoBD tipo = Dialecto::tipoDe(db);
    // A SQLite collation is known only to the connection it was registered on, so this one must
    // have it before the statements that make the tables run.
    if (!Dialecto::registaColacao(db))
        return Resultado::falha(QStringLiteral("Não foi possível registar a ordenação portuguesa."));
    // SQLite and SQL Server make the whole schema in one transaction, so that a failure leaves
    // nothing of it; MySQL commits DDL statement by statement, so there only the rows go in one
    // (the server's company databases are made apart and named the company's once whole:
    // ModBD::criaBDEmpresa).
    std::optional<Dialecto::Transacao> tr;
    if (tipo != TipoBD::MySQL) {
        tr.emplace(db);
        if (!tr->activa())
            return ModBD::falhaTransacao(db, *tr);
    }
    QSqlQuery q(db);
    for (const QString& s : ddl) {
        if (!ModBD::corre(q, s, {})) {
            // falhaCriacao logs the engine's message but not the statement, so the statement is
            // logged here; without it the log would not tell which table or index failed.
            qWarning().noquote() << s;
            return falhaCriacao(q, db, QString::fromUtf8("Não foi possível criar as tabelas da base de dados."));
        }
    }
    // Asks whether a transaction object exists, not whether it is active. On SQLite and SQL Server
    // the one begun above goes on; on MySQL it begins here, after the tables, because each DDL
    // statement would have committed it.
    if (!tr)
        tr.emplace(db);
    if (!tr->activa())
        return ModBD::falhaTransacao(db, *tr);
    if (Resultado r = insereLinhas(db, linhas); !r)
        return r;
    if (!tr->confirma())
        return ModBD::falhaTransacao(db, *tr);
    return {};
}

} // namespace

// Succeeds without writing when the company already has a document type. Otherwise it adds the
// starting rows of those tables that are empty, so a table with a single row of the user's own
// gets none. Reading and writing share one transaction: either all the missing rows go in or none.
Resultado completaLinhasModelo(QSqlDatabase db)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    const QList<LinhaModelo> modelo = linhasModeloEmpresa();
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    // Whether a table holds any row, read in the transaction.
    QHash<QString, bool> vazias;
    // Each table is read once and its answer kept, as the rows of a table ask again one after the
    // other: both rows of vrelmoe get the same answer. A failed read is returned and not kept, so
    // it cannot pass for an empty table.
    const auto vazia = [&](const QString& tabela) -> ResultadoDe<bool> {
        if (const auto i = vazias.constFind(tabela); i != vazias.cend())
            return *i;
        QSqlQuery q(db);
        if (!ModBD::corre(q, Dialecto::primeiras(tipo, QStringLiteral("SELECT 1 FROM %1").arg(tabela), 1), {}))
            return ModBD::falhaDe(q, db);
        // One row is enough to know, which is why the SELECT is limited to the first.
        const bool v = !q.next();
        vazias.insert(tabela, v);
        return v;
    };
    // A company with a document type was made whole, or is worked on: nothing is added to it.
    const ResultadoDe<bool> semTipos = vazia(QStringLiteral("vreldocstk"));
    if (!semTipos)
        return semTipos;
    if (!*semTipos)
        return {};
    // The missing rows are gathered in full before the first is written, so what is added never
    // counts as content already there.
    QList<LinhaModelo> faltam;
    for (const LinhaModelo& l : std::as_const(modelo)) {
        const ResultadoDe<bool> v = vazia(l.tabela);
        if (!v)
            return v;
        if (*v)
            faltam << l;
    }
    if (Resultado r = insereLinhas(db, faltam); !r)
        return r;
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

Resultado criaEsquemaPrincipal(QSqlDatabase db)
{
    return criaEsquema(db, ddlPrincipal(Dialecto::tipoDe(db)), linhasModeloPrincipal());
}

// guid settles the form of the keys when the tables are made. chavesGuid reads that form back from
// an existing table, and must know every column type that Chave can turn into.
Resultado criaEsquemaEmpresa(QSqlDatabase db, bool guid)
{
    return criaEsquema(db, ddlEmpresa(Dialecto::tipoDe(db), guid), linhasModeloEmpresa());
}

// True for GUID keys, false for number keys, and no value when the columns do not tell: an unknown
// table, one without a Chave column, or a key column that is absent or of another type. Callers
// must treat the missing value as a case of its own, not as false.
std::optional<bool> chavesGuid(const QString& tabela, const QList<Dialecto::ColunaTabela>& colunas)
{
    const Tabela* t = Esquema::tabela(tabela);
    if (!t)
        return std::nullopt;
    for (const Campo& c : t->campos) {
        if (c.tipo != TipoCampo::Chave)
            continue;
        for (const Dialecto::ColunaTabela& x : colunas) {
            // A column whose type was not recognised is passed over like one with another name, so
            // the answer ends as no value.
            if (x.nome.compare(c.nome, Qt::CaseInsensitive) != 0 || !x.tipo)
                continue;
            switch (*x.tipo) {
            // Text means the key was made as a GUID. The whole-number types and Numero mean a
            // number, and so does Chave itself when the reading reports it.
            case TipoCampo::Texto:
            case TipoCampo::Memo: return true;
            case TipoCampo::Pequeno:
            case TipoCampo::Inteiro:
            case TipoCampo::Longo:
            case TipoCampo::Numero:
            case TipoCampo::AutoNumero:
            case TipoCampo::Chave: return false;
            // A double or a date is neither form of key, so no answer is given.
            case TipoCampo::Duplo:
            case TipoCampo::Data:
            case TipoCampo::DataHora: return std::nullopt;
            }
        }
        // Only the first Chave column of the table is considered; when it is not among the columns
        // read, no other is tried.
        return std::nullopt;
    }
    // The table is known but has no Chave column, as vrelzon.
    return std::nullopt;
}

// The header table answers for the whole company, since ddlEmpresa gives all Chave columns the
// same form. The columns passed must be those of vrelcabstk.
std::optional<bool> chavesGuid(const QList<Dialecto::ColunaTabela>& cabecalhos)
{
    return chavesGuid(QStringLiteral("vrelcabstk"), cabecalhos);
}

} // namespace Esquema
