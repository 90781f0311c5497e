/*
 * Builds the lists from which lines of stored documents are picked for another document, turns the
 * picked lines into rows for it, and marks their sources closed. The two list builders only
 * compose SQL, bound values and column descriptions; the functions given a connection run their
 * queries at once and hand back a database failure as their result. What the lists showed is not
 * relied on later: escolhe takes from them only the key, the line number and the check mark, and
 * reads the rest again. The keys it gathers in origensAFechar are what fechaOrigens works through
 * afterwards, the one step here that writes, which has to run inside the caller's transaction.
 * Nothing is kept between calls.
 */
#include "data/documentos/IntegracaoLinhas.h"

#include "base/Dinheiro.h"
#include "base/Campos.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/Preparadas.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/regras/EstadoDocumento.h"

#include <QHash>
#include <algorithm>
#include <QLocale>
#include <QVector>
#include <cmath>
#include <QSqlQuery>

namespace Integracao {

namespace {

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The caption is read as UTF-8 because captions carry accents ("Código Cliente"); the name is a
// plain column name.
Grelhas::Coluna coluna(const char* nome, const char* legenda, Grelhas::TipoColuna tipo = Grelhas::TipoColuna::Texto)
{
    Grelhas::Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.legenda = QString::fromUtf8(legenda);
    c.tipo = tipo;
    return c;
}

// A number the way the list shows what the database holds: its general form, decimal comma.
QVariant numeroOuNulo(const QVariant& v)
{
    // A NULL stays an empty value instead of becoming 0, so a missing price can be told from a
    // price of zero.
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that does not convert to a number is passed on as it came rather than dropped.
    return ok ? QVariant(d) : v;
}

} // namespace

// The code settles the order of types that share a name. The kind is trimmed and put in upper
// case, so a stored "v " comes back as "V".
ResultadoDe<QList<TipoOrigem>> tiposOrigem(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_NOME, DOC_COD, DOC_TIPO FROM vreldocstk "
                                     "WHERE DOC_TIPO IN (?, ?, ?, ?, ?, ?) ORDER BY DOC_NOME, DOC_COD"),
                      {QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("E"),
                       QStringLiteral("S"), QStringLiteral("T")}))
        return ModBD::falhaDe(q, db);
    QList<TipoOrigem> tipos;
    while (q.next())
        tipos << TipoOrigem{q.value(1).toInt(), texto(q.value(0)), texto(q.value(2)).trimmed().toUpper()};
    return tipos;
}

QString chaveNo(int iCodigo)
{
    // Three digits is a minimum, not a limit: 7 gives "DOC=007" and 1234 gives "DOC=1234".
    return QStringLiteral("DOC=%1").arg(iCodigo, 3, 10, QLatin1Char('0'));
}

std::optional<int> tipoDaChaveNo(const QString& chave)
{
    if (!chave.startsWith(QLatin1String("DOC=")))
        return std::nullopt;
    // The conversion is in base 10, so the padding does no harm: "DOC=007" gives 7. "DOC=" alone,
    // or letters after it, fails the conversion and gives nothing.
    bool ok = false;
    const int n = chave.mid(4).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

Lista documentos(const FiltroDocumentos& filtro)
{
    Lista l;
    // The columns come in the order of ColunaDocumento and of the descriptions in l.colunas; the
    // three have to change together, since the format and the sort order below pick columns by
    // position.
    QString sql = QStringLiteral("SELECT NRDOC_S, DATA_DOC_S, TIPTER_S, NRCLI_S, NOME_CLIENTE_S, LIQU_TD, "
                                 "CHAVE_CABECALHO FROM vrelcabstk WHERE TIPO_DOC_S = ?");
    l.comando.valores << filtro.iTipoDoc;
    // Each value is appended in the same step as its placeholder, code before type, because the
    // values are bound by position.
    if (filtro.bSoTerceiro) {
        sql += QStringLiteral(" AND NRCLI_S = ? AND TIPTER_S = ?");
        l.comando.valores << filtro.lCodTer << filtro.sTipoTer;
    }
    if (filtro.bSoAbertos)
        sql += QStringLiteral(" AND ") + Regras::sqlNormal();
    l.comando.sql = sql;
    l.colunas = {coluna("NRDOC_S", "N.º Documento"),
                 coluna("DATA_DOC_S", "Data", Grelhas::TipoColuna::Data),
                 coluna("TIPTER_S", "Tipo Cliente"),
                 coluna("NRCLI_S", "Código Cliente", Grelhas::TipoColuna::Numero),
                 coluna("NOME_CLIENTE_S", "Nome Cliente"),
                 coluna("LIQU_TD", "Valor", Grelhas::TipoColuna::Numero),
                 coluna("CHAVE_CABECALHO", "Chave")};
    l.colunas[DocCodTer].formato = QStringLiteral("0");
    l.larguras = {1200, 1200, 300, 800, 3000, 1500, 0};
    // The document key comes last so that two documents with the same date and number still have a
    // fixed order.
    l.chave = {DocData, DocNumero, DocChave};
    return l;
}

Lista detalhe(const QVariant& chaveCabecalho)
{
    Lista l;
    // VALOR_LS is quantity times price before the line's discounts, unrounded, and it is NULL when
    // either factor is NULL.
    l.comando.sql = QStringLiteral("SELECT TIPO_DOC_LS, NRDOC_LS, CAB_LINHA, CODART_LS, DESIGNACAO_LS, QUANTIDADE_LS, "
                                   "PRECO_LS, QUANTIDADE_LS * PRECO_LS AS VALOR_LS FROM vrellinstk WHERE CAB_NUMERO = ?");
    l.comando.valores << chaveCabecalho;
    l.colunas = {coluna("TIPO_DOC_LS", "Tipo Documento"),
                 coluna("NRDOC_LS", "N.º Documento"),
                 coluna("CAB_LINHA", "Linha", Grelhas::TipoColuna::Numero),
                 coluna("CODART_LS", "Código Artigo"),
                 coluna("DESIGNACAO_LS", "Descriçao"),
                 coluna("QUANTIDADE_LS", "Quantidade", Grelhas::TipoColuna::Numero),
                 coluna("PRECO_LS", "Preço", Grelhas::TipoColuna::Numero),
                 coluna("VALOR_LS", "Valor", Grelhas::TipoColuna::Numero)};
    l.colunas[2].formato = QStringLiteral("0");
    l.larguras = {0, 1200, 200, 1500, 3000, 1000, 1000, 1000};
    // Position 2 is CAB_LINHA, so the lines are listed by line number.
    l.chave = {2};
    return l;
}

// Only a NULL second discount is left out, a zero is not: 10 and NULL give "10", 10 and 0 give
// "10+0", NULL and 5 give "+5".
QString textoDesconto(const QVariant& desc1, const QVariant& desc2)
{
    const QLocale pt(QLocale::Portuguese, QLocale::Portugal);
    const auto numero = [&](const QVariant& v) {
        if (v.isNull() || !v.isValid())
            return QString();
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Up to 15 significant digits in the general form write 12.5 as "12,5" without trailing
        // zeros; the thousands separator is taken out.
        return ok ? pt.toString(d, 'g', 15).remove(pt.groupSeparator()) : v.toString();
    };
    const QString um = numero(desc1);
    if (desc2.isNull() || !desc2.isValid())
        return um;
    return um + QLatin1Char('+') + numero(desc2);
}

ResultadoDe<QList<LinhaOrigem>> linhasDocumento(QSqlDatabase db, const QVariant& chaveCabecalho, bool semCodigo)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT CAB_NUMERO, CAB_LINHA, NRCLI_LS, CODART_LS, DESIGNACAO_LS, PRECO_LS, "
                                     "QUANTIDADE_LS, DESC1_LS, DESC2_LS FROM vrellinstk WHERE CAB_NUMERO = ? "
                                     "ORDER BY NRDOC_LS, LINHA_DOC_LS, CAB_LINHA"),
                      {chaveCabecalho}))
        return ModBD::falhaDe(q, db);
    QList<LinhaOrigem> linhas;
    while (q.next()) {
        LinhaOrigem l;
        l.chave = q.value(0);
        l.iLinha = q.value(1).toInt();
        l.codTer = q.value(2);
        // The code is blanked only in the answer; the query reads it either way.
        l.codArt = semCodigo ? QString() : texto(q.value(3));
        l.designacao = texto(q.value(4));
        l.preco = numeroOuNulo(q.value(5));
        l.quantidade = numeroOuNulo(q.value(6));
        l.desconto = textoDesconto(q.value(7), q.value(8));
        linhas << l;
    }
    return linhas;
}

QString textoReferencia(const QString& nomeTipo, const QString& numero, const QString& encomenda, bool comEncomenda,
                        const QDate& data)
{
    // The order number is trimmed only to see whether there is one, so a number made of blanks
    // adds nothing; otherwise it goes in as given.
    QString encom;
    if (comEncomenda && !encomenda.trimmed().isEmpty())
        encom = QStringLiteral(" (V/Encomenda nº") + encomenda + QStringLiteral(") ");
    return nomeTipo + QStringLiteral(" N.º ") + numero + encom + QStringLiteral(" de ") + ModMain::TextoData(data);
}

// Walks the listed lines in the order given and starts a new source whenever the header key
// changes. The lines of one document must therefore stand together: a document met again after
// another one gets a second reference row, though its key is added only once to those to close.
ResultadoDe<Movimentos::EscolhaLinhas> escolhe(QSqlDatabase db, const QList<LinhaListada>& linhas,
                                               const OpcoesInsercao& opcoes)
{
    Movimentos::EscolhaLinhas e;
    // The lines are read again, each source document's lines at once (one statement per
    // document, not per line); a line deleted since it was listed is left out.
    QHash<QString, QHash<int, QVector<QVariant>>> lidas;   // header key -> line -> columns
    QString ultima;          // the header key met last, as text
    bool primeira = true;
    QString numeroOrigem, tipoOrigem;
    for (const LinhaListada& l : linhas) {
        const QString chaveTexto = l.chave.toString();
        auto doc = lidas.find(chaveTexto);
        if (doc == lidas.end()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The outer joins keep a line whose header or type row is missing. The exemption
            // column is put into the text because a column name cannot be a bound value.
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT c.TIPO_DOC_S, c.NRDOC_S, l.DATA_DOC_LS, c.NENC_S, l.CAB_NUMERO, "
                                             "l.CAB_LINHA, l.CODART_LS, l.DESIGNACAO_LS, l.QUANTIDADE_LS, l.PRECO_LS, "
                                             "l.DESC1_LS, l.DESC2_LS, l.IVA_LS, l.COMV_LS, d.DOC_NOME, c.MARCA_S, l.%1 "
                                             "FROM vrellinstk l LEFT JOIN vrelcabstk c ON l.CAB_NUMERO = c.CHAVE_CABECALHO "
                                             "LEFT JOIN vreldocstk d ON c.TIPO_DOC_S = d.DOC_COD "
                                             "WHERE l.CAB_NUMERO = ?")
                                  .arg(QLatin1String(Esquema::kMotivoIsencaoLinha)),
                              {l.chave}))
                return ModBD::falhaDe(q, db);
            QHash<int, QVector<QVariant>> linhasDoc;
            while (q.next()) {
                // The positions follow the SELECT, from 0 (type code) to 16 (exemption reason),
                // and the code below reads by them. A column added to the query needs both 17s
                // raised, and is best put last.
                QVector<QVariant> v(17);
                for (int i = 0; i < 17; ++i)
                    v[i] = q.value(i);
                // A line number that yields no integer is filed under 0, and of two rows with the
                // same number the later one replaces the earlier.
                linhasDoc.insert(int(Dinheiro::inteiroGuardado(v.at(5)).value_or(0)), v);
            }
            // Stored even when no line was found, so a document that has vanished is queried once
            // and not again for each of its listed lines.
            doc = lidas.insert(chaveTexto, linhasDoc);
        }
        const auto linha = doc->constFind(l.iLinha);
        if (linha == doc->cend())
            continue;   // deleted since it was listed
        const QVector<QVariant>& v = *linha;
        const auto valor = [&v](int i) { return v.at(i); };
        const QVariant chave = valor(4);
        // The flag makes the first line start a source even if its key reads as empty text, which
        // would equal the initial value of ultima.
        if (primeira || chave.toString() != ultima) {
            primeira = false;
            ultima = chave.toString();
            numeroOrigem = texto(valor(1));
            tipoOrigem = texto(valor(0));
            if (opcoes.bReferencia) {
                Movimentos::LinhaEscolhida r;
                r.designacao = textoReferencia(texto(valor(14)), numeroOrigem, texto(valor(3)),
                                               opcoes.bEncomendaFornecedor, valor(2).toDate());
                e.linhas << r;
            }
            // Only a source open now is to be closed: the save checks that it is still open
            // (one already closed or cancelled stays as it is).
            if (opcoes.bFecha && Campos::codigoDeCampo(valor(15)) == 0 && !e.origensAFechar.contains(chave))
                e.origensAFechar << chave;
        }
        // Tested only after the source has been dealt with, so a document whose listed lines are
        // all unchecked still gives its reference row and can still be named for closing.
        if (!l.bEscolhida)
            continue;
        Movimentos::LinhaEscolhida r;
        r.codArt = opcoes.bSemCodigo ? QString() : texto(valor(6));
        r.designacao = texto(valor(7));
        r.quantidade = valor(8);
        r.preco = valor(9);
        // Price times quantity with no discount taken off: 2.50 and 3 give 7.50. When either is
        // NULL the value is left as LinhaEscolhida starts it.
        if (!valor(8).isNull() && !valor(9).isNull())
            r.valor = Dinheiro::valorGuardado(valor(9)) * Dinheiro::valorGuardado(valor(8));
        r.desc1 = valor(10);
        r.desc2 = valor(11);
        r.iva = valor(12);
        r.comissao = valor(13);
        // A NULL read from a column still carries that column's type; a plain empty QVariant takes
        // its place.
        r.motivoIsencao = valor(16).isNull() ? QVariant() : valor(16);
        r.referencia = numeroOrigem;
        r.tipoOrigem = tipoOrigem;
        e.linhas << r;
    }
    return e;
}

QString textoOrigemFechada(const QString& nomeTipo, const QString& numero)
{
    // Both texts go in through one arg call, so a "%2" inside a type name is not taken for a
    // placeholder.
    return QString::fromUtf8("O documento %1 N.º %2, de onde vieram linhas deste documento, foi fechado noutro posto "
                             "entretanto.\nRetire as suas linhas e volte a integrá-las. O documento não foi gravado.")
        .arg(nomeTipo.trimmed(), numero);
}

// The keys must not repeat: a second pass over the same key would find the document closed by the
// first and refuse the save. escolhe keeps them distinct. An empty list runs no statement and
// succeeds.
Resultado fechaOrigens(QSqlDatabase db, const QVariantList& chaves)
{
    // In the order of their keys, so that two desks closing the same sources take their locks
    // in one order.
    QVariantList ordem = chaves;
    // Keys that are not text compare as numbers, so 9 comes before 10; as text "10" would come
    // first.
    std::sort(ordem.begin(), ordem.end(), [](const QVariant& a, const QVariant& b) {
        if (a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
            return a.toLongLong() < b.toLongLong();
        return a.toString() < b.toString();
    });
    const TipoBD tipo = Dialecto::tipoDe(db);
    // The same two statements for every source: prepared once.
    const QString le = QStringLiteral("SELECT c.MARCA_S, c.NRDOC_S, d.DOC_NOME FROM vrelcabstk c%1 "
                                      "LEFT JOIN vreldocstk d ON c.TIPO_DOC_S = d.DOC_COD WHERE c.CHAVE_CABECALHO = ?%2")
                           .arg(Dialecto::dicaBloqueio(tipo), Dialecto::paraActualizar(tipo));
    const QString fecha = QStringLiteral("UPDATE vrelcabstk SET %2, %1 = %1 + 1 WHERE CHAVE_CABECALHO = ?")
                              .arg(QLatin1String(Esquema::kContadorCabecalho),
                                   Regras::sqlMarca(Regras::EstadoDocumento::Fechado));
    for (const QVariant& chave : ordem) {
        // These outlive the inner block, which ends the locked read before the update is prepared;
        // the values are copied out because the query goes with it.
        bool aberta = false;
        QString numero, nome;
        {
            ModBD::Preparada p(db, le, {chave});
            if (!p.ok())
                return ModBD::falhaDe(p.q(), db);
            QSqlQuery& q = p.q();
            const bool existe = q.next();
            aberta = existe && Regras::estadoDe(q.value(0)) == Regras::EstadoDocumento::Normal;
            // A document that no longer exists has no number to show, so its key stands in for it
            // in the refusal and the type name stays empty.
            numero = existe ? q.value(1).toString() : chave.toString();
            nome = existe ? q.value(2).toString() : QString();
        }
        if (!aberta)
            return Resultado::recusada(textoOrigemFechada(nome, numero));
        ModBD::Preparada p(db, fecha, {chave});
        if (!p.ok())
            return ModBD::falhaDe(p.q(), db);
    }
    return {};
}

} // namespace Integracao
