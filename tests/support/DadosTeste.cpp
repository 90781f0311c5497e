/*
 * Builds test records and stores them through the program's own save services, answering their
 * prompts from lambdas so that nobody has to be there; the closing date and the administrator are
 * written by direct SQL instead. The helpers that answer a bool fail the current test at the
 * location they are handed. tentaGravarDocumento returns a failed save to its caller, so a test
 * can look at a refusal, and gravaDocumento turns that same result into a test failure. A
 * document's type must be in the database before the document is saved.
 */
#include "support/DadosTeste.h"
#include "base/Senhas.h"

#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/GravacaoMovimento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace testsupport {

namespace {

// qFail records the failure but does not leave the calling function, so false goes back up for
// each caller to stop on.
bool falha(const QString& texto, const std::source_location& onde)
{
    QTest::qFail(qPrintable(texto), onde.file_name(), int(onde.line()));
    return false;
}

} // namespace

Terceiros::Ficha terceiro(const QString& tipo, qint32 codigo, const QString& nome)
{
    Terceiros::Ficha f;
    f.tipo = tipo;
    f.codigo = codigo;
    f.nome = nome;
    // Currency 1 is the one value set beyond the arguments; callers change other fields on the
    // returned record before handing it to gravaTerceiro.
    f.moeda = 1;
    return f;
}

bool gravaTerceiro(QSqlDatabase db, const Terceiros::Ficha& ficha, const QDate& hoje, std::source_location onde)
{
    Terceiros::PedidoGravacao p;
    p.ficha = ficha;
    p.textoCodigo = QString::number(ficha.codigo);
    p.codigoCarregado = ficha.codigo;
    p.hoje = hoje;
    Terceiros::ChamadasGravacao c;
    // Notices are dropped, so one raised during a save that succeeds does not fail the test, and a
    // change to an existing record is confirmed.
    c.avisa = [](const Prompt::Mensagem&) {};
    c.confirmaAlteracao = [](const Prompt::Mensagem&) { return true; };
    const Terceiros::ResultadoGravacao r = Terceiros::grava(db, p, c);
    const QString qual = QStringLiteral("third party %1 %2: ").arg(ficha.tipo).arg(ficha.codigo);
    if (!r)
        return falha(qual + (r.recusado() ? QStringLiteral("refused: ") : QString()) + r.mensagem, onde);
    return true;
}

Artigos::Artigo artigo(const QString& codigo, const QString& nome)
{
    Artigos::Artigo a;
    a.codigo = codigo;
    a.nome = nome;
    return a;
}

bool gravaArtigo(QSqlDatabase db, const Artigos::Artigo& artigo, const QList<Artigos::Componente>& composicao,
                 const QDate& hoje, std::source_location onde)
{
    Artigos::Gravacao g;
    g.artigo = artigo;
    g.composicao = composicao;
    g.hoje = hoje;
    const ResultadoDe<Artigos::Gravado> r = Artigos::grava(db, g);
    const QString qual = QStringLiteral("article %1: ").arg(artigo.codigo);
    if (!r)
        return falha(qual + r.mensagem, onde);
    return true;
}

Resultado tentaGravarDocumento(QSqlDatabase db, DocumentoTeste& documento, qint16 utilizador, std::optional<QDate> fecho)
{
    const ResultadoDe<std::optional<Movimentos::TipoAbertura>> tipo = Movimentos::leTipoAbertura(db, documento.tipo);
    if (!tipo)
        return tipo;
    // Two cases end here after a successful read: no type under that code, and a type without a
    // movement kind. Both must be ruled out before the double dereference below.
    if (!*tipo || !(*tipo)->tipoMov)
        return Resultado::falha(QStringLiteral("no such type of a kind the editor opens"));

    Movimentos::DocumentoMovimento d;
    d.iTipoDoc = documento.tipo;
    d.iTipoMov = *(*tipo)->tipoMov;
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = documento.numero;
    c.dData = documento.data;
    c.sTipoTer = documento.tipoTer;
    c.lCodTer = documento.terceiro;
    c.iMoeda = documento.moeda;
    c.vCambio = documento.cambio;
    c.iArmazem = documento.armazem;
    c.iArmazemDestino = documento.armazemDestino;
    // One fixture value fills two fields: 0 leaves immediate settlement off, while 7002 would
    // switch it on and also be the settlement type.
    c.bAutoLiquida = documento.liquidacaoImediata != 0;
    c.iCdlLiquidacao = documento.liquidacaoImediata;
    std::vector<Movimentos::LinhaMovimento> linhas;
    for (const LinhaDocumentoTeste& l : std::as_const(documento.linhas)) {
        Movimentos::LinhaMovimento m;
        m.celulas[Movimentos::ColCodigo] = l.artigo;
        m.celulas[Movimentos::ColDescricao] = l.descricao;
        m.celulas[Movimentos::ColQuantidade] = l.quantidade;
        m.celulas[Movimentos::ColPreco] = l.preco;
        m.celulas[Movimentos::ColIva] = l.iva;
        m.motivoIsencao = l.motivo;
        linhas.push_back(std::move(m));
    }
    linhas.emplace_back();   // the editor's empty last row
    d.linhas().defineLinhas(std::move(linhas));

    Movimentos::ContextoGravacao ctx;
    ctx.bChavesGuid = documento.chavesGuid;
    ctx.iCodUtil = utilizador;
    // The date is written before the save so that the save meets it, and it stays in the database
    // afterwards. Without a date the stored one is left alone.
    if (fecho && !defineDataFecho(db, fecho))
        return Resultado::falha(QStringLiteral("the closing date cannot be set"));
    ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, ctx);
    if (!r)
        return r;
    // Copied back only after a successful save; otherwise the caller's key and saved number stay
    // as they were.
    documento.chave = d.vChave;
    documento.numeroGuardado = d.cabecalho.sNumero;
    return {};
}

bool defineDataFecho(QSqlDatabase db, std::optional<QDate> fecho, std::source_location onde)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")) || !q.next())
        return falha(QStringLiteral("closing date: ") + q.lastError().text(), onde);
    // The count picks the statement: with 0 rows the date is inserted, with 1 or more an UPDATE
    // without WHERE sets it on every row.
    const bool temLinha = q.value(0).toLongLong() > 0;
    // Ends the SELECT before the same query object is prepared for the write.
    q.finish();
    q.prepare(temLinha ? QStringLiteral("UPDATE vrelprmstk SET fecho = ?")
                       : QStringLiteral("INSERT INTO vrelprmstk (fecho) VALUES (?)"));
    // No date binds a NULL of date type, which clears a closing date set earlier.
    q.addBindValue(fecho ? QVariant(*fecho) : QVariant(QMetaType(QMetaType::QDate)));
    if (!q.exec())
        return falha(QStringLiteral("closing date: ") + q.lastError().text(), onde);
    return true;
}

bool defineAdministrador(QSqlDatabase principal, const QString& senha, std::source_location onde)
{
    QSqlQuery q(principal);
    // Removing user 1 first lets a test call this again with another password without meeting a
    // second row of that code.
    if (!q.exec(QStringLiteral("DELETE FROM mainutilizadores WHERE UTILCOD = 1")))
        return falha(QStringLiteral("administrator: ") + q.lastError().text(), onde);
    q.prepare(QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                             "VALUES (1, 'Administrador', ?, 'ADMIN')"));
    q.addBindValue(Senhas::cria(senha));
    if (!q.exec())
        return falha(QStringLiteral("administrator: ") + q.lastError().text(), onde);
    return true;
}

bool gravaDocumento(QSqlDatabase db, DocumentoTeste& documento, std::source_location onde)
{
    // The lower-level messages need not say which document failed, so the type goes in front: an
    // unknown type 911 gives a text that starts "document of type 911: " and ends "no such type of
    // a kind the editor opens".
    const QString qual = QStringLiteral("document of type %1: ").arg(documento.tipo);
    const Resultado r = tentaGravarDocumento(db, documento);
    if (!r)
        return falha(qual + (r.recusado() ? QStringLiteral("refused: ") : QString()) + r.mensagem, onde);
    return true;
}

} // namespace testsupport
