/*
 * Turns the composite articles of a saved document into an exit document of their components and
 * ties the two together in table prod. leOrigem reads the source header and its link and so
 * settles whether a launch creates or rewrites; leComponentes expands the compositions into rows.
 * geraDoc does not call leComponentes: it takes its rows from the Pedido, reads the source again,
 * checks the request and hands GravaDocumento a writer that stores header, link and lines under
 * the key and number it is given. New and rewritten headers share one list of common columns, so a
 * column added there reaches both.
 */
#include "data/documentos/Producao.h"

#include "base/Dinheiro.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"

#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/ResultadoBD.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>

namespace Producao {

namespace {

// Null is tested first so that a Null column reads as a null QString, whatever type the driver
// reports for it.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
// A text the launch writes: empty, never Null.
QString escrito(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The lines of the production document: every row given, numbered from 1; heading rows and
// empty rows too. No row: one empty line.
Resultado escreveLinhas(QSqlDatabase& db, const Pedido& p, const Origem& o, const QVariant& chave, int iTipo,
                        const QString& numero)
{
    // Copied because the request is const and the empty case has to add a row. The added Linha has
    // its defaults, so it is stored as row 1 with empty texts and zero figures.
    std::vector<Linha> linhas = p.linhas;
    if (linhas.empty())
        linhas.emplace_back();
    return Movimentos::insereLinhasGravadas(db, linhas.size(), [&](std::size_t i, Movimentos::LinhaGravada& g) {
        g = linhaGravada(p, o, chave, iTipo, numero, int(i) + 1, linhas[i]);
    });
}

// The header columns a launch takes from the source and the window, new or rewritten.
void colunasComuns(const Pedido& p, const Origem& o, QStringList& colunas, QVariantList& valores)
{
    // Adds a name and its value together. Values are bound by position, so one list growing
    // without the other would shift the later values into the wrong columns.
    auto par = [&](const char* coluna, const QVariant& v) {
        colunas << QString::fromLatin1(coluna);
        valores << v;
    };
    // The launch date goes into both date columns, here and in DATA_DOCUMENTO_S below; the
    // source's own date is not used.
    par("DATA_DOC_S", p.dData);
    // The warehouse comes from the request, not from o.iArmazem, which is the one on the source
    // header.
    par("ARMAZEM_S", p.iArmazem);
    par("TIPTER_S", o.sTipoTer);
    par("NRCLI_S", o.lCodTer);
    // Currency, like rate and user, stays the QVariant that was read, so a Null in the source is
    // passed on as Null instead of becoming 0.
    par("MOEDA_S", o.vMoeda);
    par("GREM_S", escrito(p.sGuia));
    par("DATA_DOCUMENTO_S", p.dData);
    par("NOME_CLIENTE_S", o.sNome);
    par("MORADA_CLIENTE_S", o.sMorada);
    par("ENDERECO1_CLIENTE_S", o.sEndereco1);
    par("ENDERECO2_CLIENTE_S", o.sEndereco2);
    par("CONTRIBUINTE_S", o.sContribuinte);
    par("UTILIZADOR_S", o.vUtilizador);
    par("CAMBIO_S", o.vCambio);
}

// Builds its lists through the public escritaCabecalho, so what that function returns is exactly
// what a launch inserts.
Resultado insereCabecalho(QSqlDatabase& db, const Pedido& p, const Origem& o, const QVariant& chave, int iTipo,
                          const QString& numero, const QDateTime& agora)
{
    QStringList colunas;
    QVariantList valores;
    escritaCabecalho(p, o, chave, iTipo, numero, agora, colunas, valores);
    return Regras::insereCabecalho(db, colunas, valores);
}

// Rewrites only the columns of colunasComuns. Type, number, datcria, the zeroed totals and the
// empty texts keep what the stored header has.
Resultado actualizaCabecalho(QSqlDatabase& db, const Pedido& p, const Origem& o, const QVariant& chave)
{
    QStringList colunas;
    QVariantList valores;
    colunasComuns(p, o, colunas, valores);
    QStringList sets;
    // Gives "DATA_DOC_S = ?", "ARMAZEM_S = ?" and so on, in the order of the values. The names are
    // literals of colunasComuns, so no user text enters the statement.
    for (const QString& c : colunas)
        sets << c + QStringLiteral(" = ?");
    // The key goes in last because the WHERE marker comes after those of SET: 14 column values,
    // then the key as the 15th.
    valores << chave;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?").arg(sets.join(QLatin1Char(','))),
                      valores))
        return ModBD::falhaDe(q, db);
    return {};
}

Prompt::Mensagem mensagem(const QString& t, Prompt::Icone icone, const QString& titulo = {})
{
    Prompt::Mensagem m;
    m.texto = t;
    m.titulo = titulo;
    m.icone = icone;
    return m;
}

ResultadoProducao recusa(const Prompt::Mensagem& m)
{
    return Recusas::recusa<ResultadoProducao>(m);
}

// Shared by the refusal for a missing exit type and by mensagemFalha, so both read alike to the
// user.
QString textoErroCabecalho(const QString& descricao)
{
    return QStringLiteral("Erro a gravar o documento\r\n") + descricao;
}

} // namespace

void escritaCabecalho(const Pedido& p, const Origem& o, const QVariant& chave, int iTipo, const QString& numero,
                      const QDateTime& agora, QStringList& colunas, QVariantList& valores)
{
    // Assigning instead of appending drops whatever the caller's lists held. It has to come before
    // colunasComuns, which only appends.
    colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S")};
    valores = {chave, iTipo, numero};
    colunasComuns(p, o, colunas, valores);
    // No totals, discounts, transport or salesperson: the document only moves stock.
    for (const char* zero : {"ARMAZEM_2", "NRVEND_S", "COMV_S", "DESC1_S", "DESC2_S", "PORTES_S", "CONDPAG_S",
                             "MEIOEXP_S", "HORA_SAIDA_S", "HORA_CHEGADA_S", "MARCA_S", "MARCA_DESPEJOS_S", "ILIQ_TD",
                             "TOTINC_TD", "TOTIVA_TD", "DSCFIN_TD", "DSCLIN_TD", "LIQU_TD", "PerRet", "ValRet"}) {
        colunas << QString::fromLatin1(zero);
        valores << 0;
    }
    // Pass 1 adds TBINC_TD_1, TBTAX_TD_1 and TBIVA_TD_1, pass 9 the same with _9: 27 columns in
    // all, each group of three names matched by three zeros.
    for (int i = 1; i <= 9; ++i) {
        colunas << QStringLiteral("TBINC_TD_%1").arg(i) << QStringLiteral("TBTAX_TD_%1").arg(i)
                << QStringLiteral("TBIVA_TD_%1").arg(i);
        valores << 0 << 0 << 0;
    }
    for (const char* vazio : {"NENC_S", "LOCAL_CARGA_S", "LOCAL_DESCARGA_S", "Obs"}) {
        colunas << QString::fromLatin1(vazio);
        // escrito turns the null QString into an empty one, so these columns are written as empty
        // text.
        valores << escrito({});
    }
    // Only a new header gets datcria. It is kept out of colunasComuns so that a rewrite leaves the
    // first creation time alone.
    colunas << QStringLiteral("datcria");
    valores << agora;
}

// Maps a row to its stored form. dCustoTotal and bCabecalho are not carried over: a stored heading
// can be told only by its empty article code and zero figures beside a description.
Movimentos::LinhaGravada linhaGravada(const Pedido& p, const Origem& o, const QVariant& chave, int iTipo,
                                      const QString& numero, int linha, const Linha& l)
{
    // The document's own data (key, date, warehouse, type, number, third party) is repeated on the
    // line, so a rewrite that changes the date or warehouse has to write the lines anew as well.
    Movimentos::LinhaGravada g =
        Movimentos::LinhaGravada::doDocumento(chave, linha, p.dData, p.iArmazem, iTipo, numero, o.sTipoTer, o.lCodTer);
    g.artigo = escrito(l.sCodigo);
    g.designacao = escrito(l.sDescricao);
    g.quantidade = l.dQuantidade;
    g.medida1 = 0;
    g.medida2 = 0;
    // The unit cost goes in as the price; the quantity beside it is already scaled to the
    // composite line.
    g.preco = l.dCusto;
    g.iva = l.dIva;
    g.desc1 = 0;
    g.desc2 = 0;
    g.comissao = 0;
    g.encomenda = escrito({});
    g.serie = escrito({});
    g.retencao = 0;
    g.cor = escrito(l.sCor);
    g.tamanho = escrito(l.sTamanho);
    return g;
}

// Takes two reads: the header with its type, then the link. A key without a header is not a
// database failure: the result is ok and its mode stays Erro, so callers must test modo as well as
// the result.
ResultadoDe<Origem> leOrigem(QSqlDatabase db, const QVariant& vChaveOrigem)
{
    Origem o;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT c.TIPO_DOC_S, c.NRDOC_S, d.DOC_TIPO, c.DATA_DOC_S, c.TIPTER_S, c.NRCLI_S, "
                                     "c.NOME_CLIENTE_S, c.ARMAZEM_S, c.MORADA_CLIENTE_S, c.ENDERECO1_CLIENTE_S, "
                                     "c.ENDERECO2_CLIENTE_S, c.CONTRIBUINTE_S, c.MOEDA_S, c.CAMBIO_S, c.UTILIZADOR_S "
                                     "FROM vrelcabstk c LEFT JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S "
                                     "WHERE c.CHAVE_CABECALHO = ?"),
                      {vChaveOrigem}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return o;
    o.vChave = vChaveOrigem;
    o.iTipoDoc = q.value(0).toInt();
    o.sNumero = texto(q.value(1));
    // Trimmed and put in upper case so that a stored "s " still matches the one-letter comparisons
    // below.
    o.sTipoMov = texto(q.value(2)).trimmed().toUpper();
    o.dData = q.value(3).toDate();
    o.sTipoTer = texto(q.value(4));
    o.lCodTer = q.value(5).toInt();
    o.sNome = texto(q.value(6));
    o.iArmazem = q.value(7).toInt();
    o.sMorada = texto(q.value(8));
    o.sEndereco1 = texto(q.value(9));
    o.sEndereco2 = texto(q.value(10));
    o.sContribuinte = texto(q.value(11));
    o.vMoeda = q.value(12);
    o.vCambio = q.value(13);
    o.vUtilizador = q.value(14);
    // Releases the first result set before the same query object is used for the link.
    q.finish();
    if (o.sTipoMov == QLatin1String("N"))
        o.sEncomenda = o.sNumero;
    else if (o.sTipoMov == QLatin1String("E") || o.sTipoMov == QLatin1String("S") || o.sTipoMov == QLatin1String("O"))
        o.sGuia = o.sNumero;

    // The source exists, so the mode is at least Novo; only a link with a live header raises it to
    // Alteracao.
    o.modo = Modo::Novo;
    // The LEFT JOIN keeps a prod row whose header is missing, with a Null key. An inner join would
    // hide that row, and the launch would then try to insert a second link for the same source.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT p.tipodocp, p.nrdocp, c.CHAVE_CABECALHO FROM prod p LEFT JOIN vrelcabstk c "
                                     "ON c.TIPO_DOC_S = p.tipodocp AND c.NRDOC_S = p.nrdocp "
                                     "WHERE p.tipodoc = ? AND p.nrdoc = ?"),
                      {o.iTipoDoc, o.sNumero}))
        return ModBD::falhaDe(q, db);
    if (q.next()) {
        // Type and number are kept even when the header is gone: geraDoc takes a type other than 0
        // as the sign that a prod row exists and must be updated.
        o.iTipoProducao = q.value(0).toInt();
        o.sNumeroProducao = texto(q.value(1));
        o.vChaveProducao = q.value(2);
        // A link whose production header is gone is no link: the next launch writes a new one.
        if (!o.vChaveProducao.isNull())
            o.modo = Modo::Alteracao;
    }
    return o;
}

// Cost 1.23456 for quantity 3 is 3.70368, shown as 3.7037.
double custoTotal(double dQuantidade, double dCusto) { return ModMain::ArredondaValor(dCusto * dQuantidade, 4); }

ResultadoDe<std::vector<Linha>> leComponentes(QSqlDatabase db, const QVariant& vChaveOrigem)
{
    QSqlQuery q(db);
    // The inner join on vrelartc drops lines whose article has no composition. The LEFT JOIN on
    // vrelart keeps a component that has no article record, with an empty name.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT l.CAB_LINHA, l.DESIGNACAO_LS, l.QUANTIDADE_LS, l.Cor, l.Tamanho, c.codartc, "
                                     "c.quant, c.preco, a.ART_NOME, a.ART_IVA "
                                     "FROM vrellinstk l JOIN vrelartc c ON c.codart = l.CODART_LS "
                                     "LEFT JOIN vrelart a ON a.ART_COD = c.codartc "
                                     "WHERE l.CAB_NUMERO = ? ORDER BY l.CAB_LINHA, c.codart, c.codartc"),
                      {vChaveOrigem}))
        return ModBD::falhaDe(q, db);
    std::vector<Linha> r;
    // Optional rather than a number such as 0, so that the first line gets its heading whatever
    // its number is.
    std::optional<int> anterior;
    while (q.next()) {
        const int nLinha = q.value(0).toInt();
        if (!anterior || *anterior != nLinha) {
            Linha h;
            h.bCabecalho = true;
            h.sDescricao = texto(q.value(1));
            r.push_back(h);
            anterior = nLinha;
        }
        Linha c;
        const double qtdLinha = Dinheiro::valorGuardado(q.value(2));
        c.sCodigo = texto(q.value(5));
        // A composition of 2 per unit on a line of 3 units gives 6; at a unit cost of 1.5 the
        // total is 9.
        c.dQuantidade = Dinheiro::valorGuardado(q.value(6)) * qtdLinha;
        c.dCusto = Dinheiro::valorGuardado(q.value(7));
        c.dCustoTotal = custoTotal(c.dQuantidade, c.dCusto);
        c.sDescricao = texto(q.value(8));
        c.dIva = Dinheiro::valorGuardado(q.value(9));
        c.sCor = texto(q.value(3));
        c.sTamanho = texto(q.value(4));
        r.push_back(c);
    }
    return r;
}

// Padding lines up the names for abbreviations of up to three characters: "GT" becomes "(GT ) "
// and the name. A longer abbreviation is not cut.
ResultadoDe<Movimentos::Lista> leTiposSaida(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV FROM vreldocstk WHERE DOC_TIPO = ? ORDER BY DOC_COD"),
                      {QStringLiteral("S")}))
        return ModBD::falhaDe(q, db);
    Movimentos::Lista r;
    while (q.next())
        r << Movimentos::EntradaLista{QLatin1Char('(') + texto(q.value(2)).leftJustified(3) + QStringLiteral(") ")
                                          + texto(q.value(1)),
                                      q.value(0).toLongLong()};
    return r;
}

// Code 0 is left out because geraDoc reads warehouse 0 as none chosen.
ResultadoDe<Movimentos::Lista> leArmazens(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT ARZ_COD, ARZ_NOME FROM vrelarm WHERE ARZ_COD <> 0 ORDER BY ARZ_COD"), {}))
        return ModBD::falhaDe(q, db);
    Movimentos::Lista r;
    while (q.next())
        r << Movimentos::EntradaLista{texto(q.value(1)), q.value(0).toLongLong()};
    return r;
}

// Checks run from the source to the warehouse, the exit type and the permission, and the first to
// fail decides the message. They come before GravaDocumento, so none of these refusals opens a
// save.
ResultadoProducao geraDoc(QSqlDatabase db, const Pedido& p)
{
    ResultadoProducao r;
    // Read again here rather than taken from the window, so a link made or lost since it opened
    // decides the mode.
    const ResultadoDe<Origem> lida = leOrigem(db, p.vChaveOrigem);
    if (!lida) {
        static_cast<Resultado&>(r) = lida;
        return r;
    }
    const Origem& o = *lida;
    if (o.modo == Modo::Erro)
        return recusa({});
    if (p.iArmazem == 0)
        return recusa(mensagem(textoSemArmazem(), Prompt::Icone::Critico));

    const bool novo = o.modo == Modo::Novo;
    // A linked document keeps its type even if the request names another one; p.iTipoDoc counts
    // only for a new document.
    const int iTipo = novo ? p.iTipoDoc : o.iTipoProducao;
    if (iTipo == 0)
        return recusa(mensagem(textoErroCabecalho(QStringLiteral("Não há tipo de documento de saída.")), Prompt::Icone::Critico));
    Resultado falhaPermissao;
    // False has two meanings: the user lacks the permission, or it could not be read.
    // falhaPermissao tells them apart, so a database error is not shown as denied access.
    if (!Empresas::TemPermissao(db, p.iCodUtil, novo ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao) {
            static_cast<Resultado&>(r) = falhaPermissao;
            return r;
        }
        return recusa(mensagem(novo ? QStringLiteral("Você não tem permissão para fazer movimentos!")
                                    : QStringLiteral("Você não tem permissão para alterar movimentos!"),
                               Prompt::Icone::Exclamacao, QStringLiteral("Acesso negado")));
    }

    ModBD::DocumentoAGravar d;
    d.iTipoDoc = iTipo;
    d.dData = p.dData;
    d.sNumero = novo ? p.sNumero : o.sNumeroProducao;
    // A Null key stands for a document still to be created; a rewrite passes the linked header's
    // key.
    d.vChave = novo ? QVariant() : o.vChaveProducao;
    d.bLancaCco = false;
    d.bChavesGuid = p.bChavesGuid;
    // Fixed before the save starts, so the writer uses the same creation time however often it is
    // run.
    const QDateTime agora = p.dtAgora.isValid() ? p.dtAgora : QDateTime::currentDateTime();

    bool falhaCabecalho = false;
    const ModBD::EscritorDocumento escreve = [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) -> Resultado {
        // Cleared on entry so that a mark left by an earlier run of the writer cannot label a
        // later failure as a header failure.
        falhaCabecalho = false;
        // The closing date as it stands now: another desk may have set it since this one opened.
        if (Resultado f = Regras::recusaDataFechada(bd, p.dData); !f)
            return f;
        QSqlQuery q(bd);
        if (novo) {
            if (Resultado c = insereCabecalho(bd, p, o, chave, iTipo, numero, agora); !c) {
                falhaCabecalho = true;
                return c;
            }
            // A link to a header that is gone points at the new document; otherwise a new link
            // (a second desk that linked the source meanwhile makes this one fail on the key).
            const bool feito =
                o.iTipoProducao != 0
                    ? ModBD::corre(q,
                                   QStringLiteral("UPDATE prod SET tipodocp = ?, nrdocp = ? WHERE tipodoc = ? AND nrdoc = ? "
                                                  "AND tipodocp = ? AND nrdocp = ?"),
                                   {iTipo, numero, o.iTipoDoc, o.sNumero, o.iTipoProducao, o.sNumeroProducao})
                    : ModBD::corre(q,
                                   QStringLiteral("INSERT INTO prod (tipodoc, nrdoc, tipodocp, nrdocp) VALUES (?, ?, ?, ?)"),
                                   {o.iTipoDoc, o.sNumero, iTipo, numero});
            if (!feito)
                return ModBD::falhaDe(q, bd);
        } else {
            if (Resultado c = actualizaCabecalho(bd, p, o, chave); !c)
                return c;
            // The old lines go first because the new set may be shorter: 5 stored rows rewritten
            // as 3 would otherwise leave rows 4 and 5 behind.
            if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}))
                return ModBD::falhaDe(q, bd);
        }
        return escreveLinhas(bd, p, o, chave, iTipo, numero);
    };

    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(db, d, escreve, p.repete, p.opcoes);
    if (!g) {
        static_cast<Resultado&>(r) = g;
        // True when the insert of the new header failed or the save stopped at the key stage. A
        // closed date, a failed link or failed lines leave it false, and so does any failed
        // rewrite; mensagemFalha chooses its text by it.
        r.bFalhaCabecalho = novo && (falhaCabecalho || g.etapa == ModBD::EtapaGravacao::Chave);
        return r;
    }
    r.bNovo = novo;
    // Key and number are read back from d, not from the request: a new document went in with a
    // Null key.
    r.vChave = d.vChave;
    r.iTipoDoc = iTipo;
    r.sNumero = d.sNumero;
    return r;
}

QString textoOrigemInexistente() { return QStringLiteral("Erro Inesperado! O documento de origem não existe!"); }

QString textoSemArmazem() { return QStringLiteral("Tem que seleccionar um armazém!"); }

// The header form carries no title. The general form puts the failure's own text between a fixed
// opening and the advice to call the supplier.
Prompt::Mensagem mensagemFalha(const ResultadoProducao& r)
{
    if (r.bFalhaCabecalho)
        return mensagem(textoErroCabecalho(r.mensagem), Prompt::Icone::Critico);
    return mensagem(QStringLiteral("Ocorreu um erro durante o lançamento da Produção!\r\n") + r.mensagem
                        + QStringLiteral("\r\nSe o erro persistir contacte o seu fornecedor do programa."),
                    Prompt::Icone::Critico, QStringLiteral("Erro crítico"));
}

} // namespace Producao
