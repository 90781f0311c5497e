#include "data/documentos/Manutencao.h"

#include "data/regras/DataFecho.h"
#include "data/ConsultaGrelha.h"

#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Alteracoes.h"
#include "data/contascorrentes/Lancamentos.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/dialogos/Pesquisa.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Manutencao {

namespace {

using Dialecto::TipoBD;
using Grelhas::Coluna;
using Grelhas::TipoColuna;

// The link rows of the header in the outer query: the transformations whose origin it is.
const QString kLigacao = QStringLiteral("t.TIPODOC_ORG1 = c.TIPO_DOC_S AND t.NRDOC_ORG1 = c.NRDOC_S");

// The condition on vreldocstk of a tab, with its bound values.
QString condicaoAba(int aba, QVariantList& valores)
{
    switch (aba) {
    case 1:
        valores << QStringLiteral("V") << QStringLiteral("R");
        return QStringLiteral("DOC_TIPO = ? AND DOC_TIPO2 <> ?");
    case 2:
        valores << QStringLiteral("C") << QStringLiteral("R");
        return QStringLiteral("DOC_TIPO = ? AND DOC_TIPO2 <> ?");
    case 3:
        for (const char* t : {"E", "S", "T", "A", "N", "AV"})
            valores << QString::fromLatin1(t);
        return QStringLiteral("DOC_TIPO IN (?, ?, ?, ?, ?, ?)");
    case 4:
        valores << QStringLiteral("B");
        return QStringLiteral("DOC_TIPO = ?");
    case 5:
        valores << QStringLiteral("R") << QStringLiteral("B");
        return QStringLiteral("DOC_TIPO2 = ? AND DOC_TIPO <> ?");
    default:
        return QStringLiteral("1 = 0");
    }
}

// A column of the header's first transformation link (by destination type and number), so
// that a document transformed into several others is still one row and its columns name the
// same link.
QString primeiraLigacao(TipoBD tipo, const QString& campo)
{
    return QLatin1Char('(')
         + Dialecto::primeiras(tipo,
                               QStringLiteral("SELECT t.%1 FROM vreltrf t WHERE %2 ORDER BY t.TIPODOC_DES2, t.NRDOC_DES2")
                                   .arg(Dialecto::citaIdentificador(tipo, campo), kLigacao),
                               1)
         + QLatin1Char(')');
}

// The select expression of one user column (translations included), with its bound values.
QString expressao(TipoBD tipo, const ColunasLista::ColunaLista& col, const QHash<int, QString>& utilizadores,
                  QVariantList& valores, bool& traduzida)
{
    const QString campo = Dialecto::citaIdentificador(tipo, col.campo);
    traduzida = false;
    if (col.tabela.compare(QLatin1String("vreltrf"), Qt::CaseInsensitive) == 0) {
        if (col.campo.compare(QLatin1String("TIPODOC_DES2"), Qt::CaseInsensitive) == 0) {
            traduzida = true;
            return QStringLiteral("(SELECT d.DOC_ABRV FROM vreldocstk d WHERE d.DOC_COD = %1)")
                .arg(primeiraLigacao(tipo, col.campo));
        }
        return primeiraLigacao(tipo, col.campo);
    }
    if (col.campo.compare(QLatin1String("MARCA_S"), Qt::CaseInsensitive) == 0) {
        traduzida = true;
        valores << 0 << QStringLiteral(" ") << 1 << QStringLiteral("Eliminado") << 2 << QStringLiteral("Entregue");
        return QStringLiteral("CASE c.%1 WHEN ? THEN ? WHEN ? THEN ? WHEN ? THEN ? ELSE %2 END")
            .arg(campo, Dialecto::comoTexto(tipo, QStringLiteral("c.") + campo));
    }
    if (col.campo.compare(QLatin1String("UTILIZADOR_S"), Qt::CaseInsensitive) == 0) {
        traduzida = true;
        QList<int> codigos = utilizadores.keys();
        std::sort(codigos.begin(), codigos.end());
        QString r = QStringLiteral("CASE c.%1").arg(campo);
        for (int cod : codigos) {
            r += QStringLiteral(" WHEN ? THEN ?");
            valores << cod << utilizadores.value(cod);
        }
        if (codigos.isEmpty()) {
            // CASE needs one WHEN: one that never holds.
            r += QStringLiteral(" WHEN NULL THEN ?");
            valores << QString();
        }
        r += QStringLiteral(" ELSE ? END");
        valores << QString();
        return r;
    }
    return QStringLiteral("c.") + campo;
}

} // namespace

const QStringList& legendasAbas()
{
    static const QStringList l = {QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Docs internos"),
                                  QStringLiteral("Contabilisticos"), QStringLiteral("Recibos/Liquidações")};
    return l;
}

Editor editorDaAba(int aba)
{
    if (aba >= 1 && aba <= 3)
        return Editor::Movimentos;
    if (aba == 4)
        return Editor::Contabilisticos;
    if (aba == 5)
        return Editor::Recibos;
    return Editor::Nenhum;
}

QString textoTipo(const QString& abrv, const QString& nome)
{
    return QLatin1Char('(') + abrv.leftJustified(3, QLatin1Char(' ')) + QStringLiteral(") ") + nome;
}

ResultadoDe<QList<TipoDocumento>> tiposDaAba(QSqlDatabase db, int aba, qint16 codUtil)
{
    QVariantList valores;
    QString sql = QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV FROM vreldocstk WHERE ") + condicaoAba(aba, valores);
    sql += QStringLiteral(" AND DOC_COD <> ? AND ");
    valores << kTipoFechoStock;
    sql += Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), codUtil, valores);
    sql += QStringLiteral(" ORDER BY DOC_COD");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    QList<TipoDocumento> r;
    while (q.next()) {
        TipoDocumento t;
        t.codigo = q.value(0).toInt();
        t.nome = q.value(1).toString();
        t.abrv = q.value(2).toString();
        t.texto = textoTipo(t.abrv, t.nome);
        r << t;
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

const QStringList& textosSituacao()
{
    static const QStringList l = {QStringLiteral("Todos"),     QStringLiteral("Normal"),
                                  QStringLiteral("Eliminados"), QStringLiteral("Fechados"),
                                  QStringLiteral("Transformados"), QStringLiteral("Não transformados")};
    return l;
}

int diasDiferenca(const std::optional<QString>& guardado)
{
    // The number the text begins with, as the setting has always been read.
    const qint32 d = guardado ? ModMain::valorInicial(*guardado) : 0;
    return d == 0 || d > 730 ? 7 : d;
}

ResultadoDe<QHash<int, QString>> nomesUtilizadores(QSqlDatabase principal)
{
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT UTILCOD, UTILNOME FROM mainutilizadores"), {}))
        return ModBD::falhaDe(q, principal);
    QHash<int, QString> r;
    while (q.next())
        r.insert(q.value(0).toInt(), q.value(1).isNull() ? QString() : q.value(1).toString());
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, principal);
    return r;
}

// ---- The list ------------------------------------------------------------------------------

Lista lista(TipoBD tipo, const PedidoLista& pedido)
{
    Lista l;
    QVariantList& v = l.comando.valores;
    QStringList seleccao;

    Coluna chave;
    chave.nome = QStringLiteral("CHAVE_CABECALHO");
    chave.legenda = chave.nome;
    l.colunas << chave;
    l.modos << Grelhas::ModoFiltro::Contem;
    l.larguras << 0;
    seleccao << QStringLiteral("c.CHAVE_CABECALHO AS CHAVE_CABECALHO");

    for (const ColunasLista::ColunaLista& col : pedido.colunas) {
        bool traduzida = false;
        const QString expr = expressao(tipo, col, pedido.utilizadores, v, traduzida);
        seleccao << expr + QStringLiteral(" AS ") + Dialecto::citaIdentificador(tipo, col.campo);
        Coluna c;
        c.nome = col.campo;
        c.legenda = col.legenda;
        if (!traduzida && !ColunasLista::tipoDoEsquema(col.tabela, col.campo, c))
            l.tiposDaFonte << static_cast<int>(l.colunas.size());
        l.colunas << c;
        l.modos << (c.tipo == TipoColuna::Texto ? Grelhas::ModoFiltro::Contem : Grelhas::ModoFiltro::Prefixo);
        l.larguras << col.larguraTwips;
    }

    l.primeiraOculta = static_cast<int>(l.colunas.size());
    const struct {
        const char* nome;
        const char* campo;
        TipoColuna tipo;
    } ordem[] = {{"ORDEM_DATA", "DATA_DOC_S", TipoColuna::Data},
                 {"ORDEM_NUMERO", "NRDOC_S", TipoColuna::Texto},
                 {"ORDEM_TERCEIRO", "TIPTER_S", TipoColuna::Texto}};
    for (const auto& o : ordem) {
        Coluna c;
        c.nome = QString::fromLatin1(o.nome);
        c.legenda = c.nome;
        c.tipo = o.tipo;
        l.colunas << c;
        l.modos << Grelhas::ModoFiltro::Prefixo;
        l.larguras << 0;
        seleccao << QStringLiteral("c.%1 AS %2").arg(QString::fromLatin1(o.campo), c.nome);
    }
    l.colunaNumero = l.primeiraOculta + 1;
    l.chave = {l.primeiraOculta, l.primeiraOculta + 1, l.primeiraOculta + 2, 0};

    QString sql = QStringLiteral("SELECT ") + seleccao.join(QStringLiteral(", ")) + QStringLiteral(" FROM vrelcabstk c");
    if (!pedido.tipoDoc) {
        sql += QStringLiteral(" WHERE 1 = 0");
        l.comando.sql = sql;
        return l;
    }
    // The whole last day, whatever time a date carries.
    sql += QStringLiteral(" WHERE c.TIPO_DOC_S = ? AND c.DATA_DOC_S >= ? AND c.DATA_DOC_S < ? AND ");
    v << *pedido.tipoDoc << pedido.de << pedido.ate.addDays(1);
    sql += Pesquisa::condicaoTiposPermitidos(QStringLiteral("c.TIPO_DOC_S"), pedido.codUtil, v);
    // A document transformed into several others is one row: the links are asked with EXISTS.
    const QString transformado = QStringLiteral("EXISTS (SELECT 1 FROM vreltrf t WHERE %1 AND t.TIPODOC_DES2 IS NOT "
                                                "NULL AND t.NRDOC_DES2 IS NOT NULL)")
                                     .arg(kLigacao);
    switch (pedido.situacao) {
    case Situacao::Todos:
        break;
    case Situacao::Normal:
        sql += QStringLiteral(" AND ") + Regras::sqlNormal(u"c");
        break;
    case Situacao::Eliminados:
        sql += QStringLiteral(" AND ") + Regras::sqlAnulado(u"c");
        break;
    case Situacao::Fechados:
        sql += QStringLiteral(" AND ") + Regras::sqlFechado(u"c");
        break;
    case Situacao::Transformados:
        sql += QStringLiteral(" AND ") + transformado;
        break;
    case Situacao::NaoTransformados:
        sql += QStringLiteral(" AND NOT ") + transformado;
        break;
    }
    l.comando.sql = sql;
    return l;
}

QString textoErroGrelha(const QString& erro)
{
    return QStringLiteral("Ocorreu o seguinte erro na grelha de documentos. \n\n") + erro
         + QStringLiteral("\n\nPor favor verifique os campos!");
}

// ---- The mark tools ------------------------------------------------------------------------

QString textoPergunta(const QString& legenda)
{
    return QStringLiteral("Tem a certeza que pretende mudar a situação desta encomenda para ") + legenda
         + QLatin1Char('?');
}

QString textoSemPermissaoAlterar()
{
    return QStringLiteral("Você não tem permissão para alterar movimentos!");
}

namespace {

struct Cabecalho {
    int iTipoDoc = 0;
    QDate dData;
    int iMarca = 0;
    QString sDocTipo;   // its type's movement kind (DOC_TIPO)
    QString sNumero;    // NRDOC_S
};

ResultadoDe<std::optional<Cabecalho>> leCabecalho(QSqlDatabase db, const QVariant& chave)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT h.TIPO_DOC_S, h.DATA_DOC_S, h.MARCA_S, t.DOC_TIPO, h.NRDOC_S FROM vrelcabstk h "
                                        "LEFT JOIN vreldocstk t ON t.DOC_COD = h.TIPO_DOC_S WHERE h.CHAVE_CABECALHO = ?"),
                      {chave}))
        return ModBD::falhaDe(q, db);
    if (!q.next()) {
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return std::optional<Cabecalho>();
    }
    Cabecalho c;
    c.iTipoDoc = q.value(0).toInt();
    c.dData = q.value(1).toDate();
    c.iMarca = q.value(2).toInt();
    c.sDocTipo = q.value(3).toString();
    c.sNumero = q.value(4).toString().trimmed();
    return std::optional<Cabecalho>(c);
}

ResultadoSituacao recusa(const QString& texto, const QString& titulo)
{
    return Recusas::recusa<ResultadoSituacao>(texto, titulo, Prompt::Icone::Exclamacao);
}

ResultadoSituacao falha(const Resultado& r)
{
    return Recusas::falha<ResultadoSituacao>(ModBD::comTextoUtilizador(r));   // never the engine's words
}

// A refusal of the editor's cancellation as the register shows it: a document transformed or
// paid as critical, every other one with the exclamation icon.
Prompt::Mensagem recusaDaAnulacao(Prompt::Mensagem m)
{
    if (m.texto.isEmpty())
        return m;
    const bool critica = m.texto == Movimentos::textoTransformado() || m.texto == Movimentos::textoPagoNaoAnula();
    m.icone = critica ? Prompt::Icone::Critico : Prompt::Icone::Exclamacao;
    return m;
}

const QString kTituloDesconhecido = QStringLiteral("Desconhecido");
QString textoNaoExiste() { return QStringLiteral("Este movimento não se encontra na base de dados."); }

} // namespace

ResultadoSituacao mudaSituacao(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoSituacao& pedido,
                               const std::function<bool()>& confirma)
{
    // The key leads to the document the row shows.
    const auto outro = [&](QSqlDatabase bd) -> std::optional<Resultado> {
        if (!pedido.mostrado)
            return std::nullopt;
        if (const Resultado r = Regras::confirmaDocumento(bd, *pedido.mostrado); !r)
            return r;
        return std::nullopt;
    };
    if (const std::optional<Resultado> f = outro(empresa))
        return f->recusado() ? Recusas::falha<ResultadoSituacao>(*f) : falha(*f);
    const ResultadoDe<std::optional<Cabecalho>> lido = leCabecalho(empresa, pedido.vChave);
    if (!lido)
        return falha(lido);
    if (!*lido)
        return recusa(textoNaoExiste(), kTituloDesconhecido);

    if (pedido.marca == Regras::valorMarca(Regras::EstadoDocumento::Anulado)) {
        // Cancelling is the editor's: its refusals, its question, and what it removes.
        Movimentos::PedidoAnulacao p;
        p.vChave = pedido.vChave;
        p.iTipoDoc = (*lido)->iTipoDoc;
        p.iCodUtil = pedido.codUtil;
        if (pedido.mostrado) {
            p.sNumero = pedido.mostrado->sNumero;
            p.iCodEmpresa = pedido.mostrado->iCodEmpresa;
        }
        const Movimentos::ResultadoAnulacao a = Movimentos::anulaMovimento(empresa, tesouraria, p, confirma);
        ResultadoSituacao r;
        if (a.recusado()) {
            r.recusar(recusaDaAnulacao(*a.recusa));
            return r;
        }
        if (!a)
            return falha(a);
        r.bMudado = a.bAnulado;
        r.sAvisoTesouraria = a.sAvisoTesouraria;
        return r;
    }
    if (pedido.marca != Regras::valorMarca(Regras::EstadoDocumento::Normal)
        && pedido.marca != Regras::valorMarca(Regras::EstadoDocumento::Fechado))
        return falha(Resultado::falha(QStringLiteral("Situação desconhecida: %1").arg(pedido.marca)));

    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(empresa, pedido.codUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falha(falhaPermissao);
        return recusa(textoSemPermissaoAlterar(), QStringLiteral("Acesso negado"));
    }
    // The closing date as stored now: before the question, and again inside the transaction.
    const auto fechado = [&](QSqlDatabase bd, const Cabecalho& c) -> std::optional<Resultado> {
        const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(bd, c.dData);
        if (!fecho)
            return fecho;
        if (*fecho)
            return recusa(Movimentos::textoFechoExistente(**fecho), QStringLiteral("Fecho existente"));
        return std::nullopt;
    };
    if (const std::optional<Resultado> f = fechado(empresa, **lido))
        return f->recusado() ? Recusas::falha<ResultadoSituacao>(*f) : falha(*f);
    if (confirma && !confirma())
        return recusa({}, {});

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything checked read
    // again in each run; the question above is not asked again.
    QString aviso;   // a movement for the user to check, from the run that was committed
    bool escritaPendente = false;   // a treasury write made pending again, completed after the commit
    // The document's lock in the treasury, taken by the set-back, held to this commit.
    Movimentos::BloqueioTesouraria bloqueio;
    const Resultado feito = ModBD::emTransacao(empresa, [&](QSqlDatabase bd) -> Resultado {
        bloqueio.liberta();
        // Read again under the write transaction, the header locked and its change counter raised
        // first: what is checked is what is changed. (On a server a plain read taken before the
        // lock would answer the document as it was before a cancellation committed meanwhile.)
        if (const ResultadoDe<ModBD::ConfirmacaoAlteracoes> c =
                ModBD::confirmaAlteracoes(bd, ModBD::kCabecalhos, pedido.vChave, std::nullopt);
            !c)
            return c;
        if (const std::optional<Resultado> f = outro(bd))
            return *f;
        const ResultadoDe<std::optional<Cabecalho>> agora = leCabecalho(bd, pedido.vChave);
        if (!agora)
            return agora;
        if (!*agora)
            return recusa(textoNaoExiste(), kTituloDesconhecido);
        if (const std::optional<Resultado> f = fechado(bd, **agora))
            return *f;
        const bool estavaAnulado = Regras::anulado((*agora)->iMarca);
        // Only the kinds the editor posts (sales and purchases) are posted again.
        const std::optional<int> tipoMov = Movimentos::tipoMovimentoDe((*agora)->sDocTipo);
        const bool lanca = tipoMov == Movimentos::MovVendas || tipoMov == Movimentos::MovCompras;
        QSqlQuery q(bd);
        if (!ModBD::corre(q, QStringLiteral("UPDATE vrelcabstk SET MARCA_S = ? WHERE CHAVE_CABECALHO = ?"), {pedido.marca, pedido.vChave}))
            return ModBD::falhaDe(q, bd);
        aviso.clear();
        escritaPendente = false;
        if (estavaAnulado) {
            const ResultadoDe<QString> r =
                Movimentos::retomaTesourariaPendente(bd, tesouraria, pedido.vChave, bloqueio, &escritaPendente);
            if (!r)
                return r;
            aviso = *r;
        }
        if (estavaAnulado && lanca) {
            // Cancelling removed the document's posting: a document that counts again has it again.
            ContasCorrentes::OpcoesLancamento o;
            o.bChavesGuid = pedido.bChavesGuid;
            return ContasCorrentes::LancaCcoDocumento(bd, pedido.vChave, nullptr, o);
        }
        return {};
    });
    if (feito)
        bloqueio.confirma();
    else
        bloqueio.liberta();
    if (!feito)
        return Recusas::falha<ResultadoSituacao>(feito);   // already in the program's words
    ResultadoSituacao r;
    r.bMudado = true;
    r.sAvisoTesouraria = aviso;
    if (escritaPendente) {
        // The save the cancellation had overtaken, pending again: its movement written now, or
        // at the next opening (told).
        bool gravado = false;
        const ResultadoDe<std::optional<qint64>> n =
            Movimentos::completaTesourariaPendente(empresa, tesouraria, pedido.vChave, &gravado);
        if (!n)
            r.sAvisoTesouraria = Movimentos::textoFalhaTesouraria((*lido)->sNumero, n, QStringLiteral("documento"), gravado);
    }
    return r;
}

} // namespace Manutencao
