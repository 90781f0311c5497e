/*
 * Loads, saves and deletes articles, which are spread over vrelart, one barcode row in vrelcodbar
 * and the component rows in vrelartc. A save checks the texts first, then locks the article's row
 * inside a transaction; whether that row exists decides both the permission to ask for and the
 * choice between insert and update. Both ways of saving a composition go through the same clean-up
 * and the same delete and insert, and rely on the caller's transaction. The rest fills the choice
 * lists, builds the query on serial numbers, works out prices with and without VAT and brings
 * pictures into the program's folder.
 */
#include "data/artigos/Artigos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/artigos/PosicaoStock.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Permissao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace Artigos {

namespace {

QString textoDe(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Rounds to the nearest whole number instead of cutting, so a code that comes back as 41.9999 is
// still 42.
qint64 codigoDe(const QVariant& v) { return qint64(std::llround(Dinheiro::valorGuardado(v))); }

std::optional<QDate> dataDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // A date may arrive as text; its first ten characters are read as an ISO date, which drops a
    // time that follows. Text that is no date gives no date, not a failure.
    const QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate) : v.toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QVariant valorData(const std::optional<QDate>& d)
{
    // A missing date is bound as a null that still carries the date type, not as a variant without
    // a type.
    return d ? QVariant(*d) : QVariant(QMetaType::fromType<QDate>());
}

// Reads a list: a blank entry first when asked, then (text, code) rows.
Resultado leLista(QSqlDatabase db, const QString& sql, const QVariantList& valores, Lista& l, bool branco)
{
    // Emptied first, so a list that is filled twice does not hold its entries twice. The blank
    // entry has code 0 and comes before the rows, whatever order the query gives them.
    l.clear();
    if (branco)
        l << EntradaLista{QString(), 0};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    while (q.next())
        l << EntradaLista{textoDe(q.value(0)), codigoDe(q.value(1))};
    return {};
}

Resultado falhaDe(QSqlQuery& q, QSqlDatabase db) { return ModBD::falhaDe(q, db); }

bool corre(QSqlQuery& q, const QString& sql, const QVariantList& v) { return ModBD::corre(q, sql, v); }

Resultado validaTextos(const Gravacao& g)
{
    // Each text is paired with the column that limits its length and the label the user knows it
    // by. The rows hold references into g, not copies, so the table must not outlive the call.
    const Artigo& a = g.artigo;
    const struct {
        const char* tabela;
        const char* coluna;
        const char* rotulo;
        const QString& texto;
    } textos[] = {
        {"vrelart", "ART_COD", "Código", a.codigo},
        {"vrelart", "ART_NOME", "Descrição", a.nome},
        {"vrelart", "art_abrev", "Abreviatura", a.abrev},
        {"vrelart", "pic", "Imagem", a.pic},
        {"vrelart", "ART_CODFOR", "Cod. Produto", a.codFornecedor},
        {"vrelart", "ART_LOCAL", "Localização", a.local},
        {"vrelart", "ART_EQUIV1", "Equivalente", a.equivalente},
        {"vrelart", "ART_IVA_ISENCAO", "Isenção de I.V.A.", a.isencao},
        {"vrelcodbar", "BAR_COD", "Código barras", g.codBarras},
    };
    for (const auto& t : textos)
        if (Resultado r = Validacao::tamanho(QString::fromLatin1(t.tabela), QString::fromLatin1(t.coluna),
                                             QString::fromUtf8(t.rotulo), t.texto);
            !r)
            return r;
    for (const Componente& c : g.composicao)
        if (Resultado r = Validacao::tamanho(QStringLiteral("vrelartc"), QStringLiteral("codartc"),
                                             QStringLiteral("Composição"), c.codigo);
            !r)
            return r;
    return {};
}

Resultado escreveComposicao(QSqlQuery& q, QSqlDatabase db, const QString& codigo, const QList<Componente>& composicao)
{
    // The composition is replaced as a whole: the old rows go, then the cleaned lines are
    // inserted. There is no transaction here; the caller must hold one, or a failed insert would
    // leave the article with part of its composition.
    if (!corre(q, QStringLiteral("DELETE FROM vrelartc WHERE codart = ?"), {codigo}))
        return falhaDe(q, db);
    for (const Componente& c : linhasComposicao(composicao))
        if (!corre(q, QStringLiteral("INSERT INTO vrelartc (codart, codartc, quant, preco) VALUES (?, ?, ?, ?)"),
                   {codigo, c.codigo, c.quantidade, c.preco}))
            return falhaDe(q, db);
    return {};
}

} // namespace

// ---- Lists --------------------------------------------------------------------------------

ResultadoDe<Listas> leListas(QSqlDatabase db)
{
    Listas l;
    if (Resultado r = leLista(db, QStringLiteral("SELECT ART_UNIDADE, COD_UNIDADE FROM vreluni"), {}, l.unidades, true); !r)
        return r;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT ART_FAMILIA, COD_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA, COD_FAMILIA"), {}))
            return falhaDe(q, db);
        l.familias << EntradaLista{QString(), 0};
        while (q.next()) {
            const qint64 c = codigoDe(q.value(1));
            // The code follows the name, padded to six digits: code 42 named "Vidros" shows as
            // "Vidros (000042)". Families with the same name can thus be told apart.
            l.familias << EntradaLista{textoDe(q.value(0)) + QStringLiteral(" (") + QStringLiteral("%1").arg(c, 6, 10, QLatin1Char('0'))
                                           + QStringLiteral(")"),
                                       c};
        }
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Read before the suppliers because it is the type that the next query filters the third
        // parties by.
        if (!corre(q, QStringLiteral("SELECT CODFOR FROM vrelprmstk"), {}))
            return falhaDe(q, db);
        if (q.next())
            l.sTipoFornecedor = textoDe(q.value(0));
    }
    if (Resultado r = leLista(db, QStringLiteral("SELECT NOMETER, CODTER FROM vrelter WHERE TIPOTER = ? ORDER BY CODTER"),
                              {l.sTipoFornecedor}, l.fornecedores, true);
        !r)
        return r;
    if (Resultado r = leLista(db, QStringLiteral("SELECT ISIVA_TER, ISIVA_COD FROM vrelisiva"), {}, l.isencoes, true); !r)
        return r;
    if (Resultado r = leLista(db, QStringLiteral("SELECT ARZ_NOME, ARZ_COD FROM vrelarm ORDER BY ARZ_COD"), {}, l.armazens, false);
        !r)
        return r;
    // Added after the read so that it stands first; its code is the value that stands for all
    // warehouses, not a row of vrelarm. This list has no blank entry.
    l.armazens.prepend(EntradaLista{QStringLiteral("Todos"), PosicaoStock::kTodosArmazens});
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT TAX_IVA FROM vreliva ORDER BY TAX_IVA"), {}))
            return falhaDe(q, db);
        l.taxasIva << QStringLiteral("0");
        while (q.next()) {
            // Twelve significant digits in the shortest form turn 23.00 into "23" and 6.50 into
            // "6.5". Rates are compared as this text, so equal ones are listed once and a stored 0
            // does not repeat the "0" put in first.
            const QString t = QString::number(Dinheiro::valorGuardado(q.value(0)), 'g', 12);
            if (!l.taxasIva.contains(t))
                l.taxasIva << t;
        }
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip ORDER BY TIPOS_ABRV"), {}))
            return falhaDe(q, db);
        while (q.next())
            l.tiposTerceiro << textoDe(q.value(0));
    }
    return l;
}

// ---- Loading ------------------------------------------------------------------------------

double Componente::valor() const { return ModMain::ArredondaValor(quantidade * preco, 2); }

QList<Componente> linhasComposicao(const QList<Componente>& linhas)
{
    // Codes are trimmed and put in capitals, and lines without a code are dropped. Comparing the
    // cleaned code with the lines already kept leaves one line per component.
    QList<Componente> r;
    for (const Componente& c : linhas) {
        const QString cod = c.codigo.trimmed().toUpper();
        if (cod.isEmpty())
            continue;
        Componente n = c;
        n.codigo = cod;
        bool substituido = false;
        for (Componente& j : r)
            if (j.codigo == cod) {
                // The later line wins but keeps the earlier one's place: "ab1" with 2, "C3" with 1
                // and "AB1" with 5 give AB1 with 5, then C3 with 1.
                j = n;
                substituido = true;
            }
        if (!substituido)
            r << n;
    }
    return r;
}

double custoComposicao(const QList<Componente>& linhas)
{
    double t = 0;
    // Each line is rounded to cents before it is added, so the total matches the line values:
    // three lines worth 0.333 give 0.99, where rounding only the sum would give 1.00.
    for (const Componente& c : linhas)
        if (!c.codigo.isEmpty())
            t += c.valor();
    return ModMain::ArredondaValor(t, 2);
}

double taxaIva(double iva, double ivaIncluido)
{
    // A rate in the first field wins; otherwise the second one counts, so 0 and 23 give 23. A save
    // writes 0 to ART_IVA_INC and the rate to ART_IVA, so for an article saved here the first
    // field decides.
    return iva > 0 ? iva : ivaIncluido;
}

ResultadoDe<Ficha> le(QSqlDatabase db, const QString& codigoDado)
{
    // The code is put in capitals before the search. An unknown code is not a failure: the record
    // comes back with that code and existe still unset, ready for a new article.
    const QString codigo = codigoDado.toUpper();
    Ficha f;
    f.artigo.codigo = codigo;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!corre(q,
               QStringLiteral("SELECT ART_NOME, art_abrev, pic, ART_FAM, ART_FORN, ART_CODFOR, ART_UNI, ART_STKMIN, "
                              "ART_STKREP, ART_LOCAL, ART_EQUIV1, ART_IVA, ART_IVA_INC, ART_IVA_ISENCAO, ART_DES_ALTERA, "
                              "ART_PRC1, ART_PRC2, ART_PRC3, ART_COMIS, ART_DESC1, ART_DESC2, ART_PRCF, ART_DESA, TipoA, "
                              "dtconf, Vidragem, UniEmbala, Larg, Compr FROM vrelart WHERE ART_COD = ?"),
               {codigo}))
        return falhaDe(q, db);
    if (q.next()) {
        Artigo& a = f.artigo;
        f.existe = true;
        a.nome = textoDe(q.value(0));
        a.abrev = textoDe(q.value(1));
        a.pic = textoDe(q.value(2));
        a.familia = codigoDe(q.value(3));
        a.fornecedor = codigoDe(q.value(4));
        a.codFornecedor = textoDe(q.value(5));
        a.unidade = codigoDe(q.value(6));
        a.stockMinimo = ModMain::ArredondaValor(Dinheiro::valorGuardado(q.value(7)), 2);
        a.stockReposicao = ModMain::ArredondaValor(Dinheiro::valorGuardado(q.value(8)), 2);
        a.local = textoDe(q.value(9));
        a.equivalente = textoDe(q.value(10));
        a.iva = int(codigoDe(q.value(11)));
        a.ivaIncluido = Dinheiro::valorGuardado(q.value(12));
        // A null exemption reads as "0", while a stored empty text stays empty.
        a.isencao = q.value(13).isNull() ? QStringLiteral("0") : textoDe(q.value(13)).trimmed();
        a.alteraDescricao = textoDe(q.value(14)) == QLatin1String("S");
        for (int i = 0; i < 3; ++i)
            a.precos[size_t(i)] = Dinheiro::valorGuardado(q.value(15 + i));
        a.comissao = Dinheiro::valorGuardado(q.value(18));
        a.desconto1 = Dinheiro::valorGuardado(q.value(19));
        a.desconto2 = Dinheiro::valorGuardado(q.value(20));
        a.custoFixo = Dinheiro::valorGuardado(q.value(21));
        a.desactivado = dataDe(q.value(22));
        const double tipo = Dinheiro::valorGuardado(q.value(23));
        // The range is tested on the stored number before it is made an int, so a huge value never
        // reaches the conversion and becomes type 0.
        a.tipo = tipo > -1 && tipo < 4 ? int(std::lround(tipo)) : 0;
        // Rounding can still leave the range: 3.6 passes the test above and becomes 4, and -0.7
        // becomes -1. Both end as type 0.
        if (a.tipo < 0 || a.tipo > 3)
            a.tipo = 0;
        a.conferido = dataDe(q.value(24));
        a.vidragem = Dinheiro::valorGuardado(q.value(25));
        a.unidadesEmbalagem = Dinheiro::valorGuardado(q.value(26));
        a.largura = Dinheiro::valorGuardado(q.value(27));
        a.comprimento = Dinheiro::valorGuardado(q.value(28));
        // VAT counts as missing when ART_IVA is null, or when it is 0 and ART_IVA_INC is null. Two
        // stored zeros are a real rate of 0, so such an article is complete if it also has a name.
        const bool semIva = q.value(11).isNull() || (a.iva == 0 && q.value(12).isNull());
        f.completo = !q.value(0).isNull() && !semIva;
    }
    q.finish();

    // Asked even when the article was not found, so a barcode row left under this code still
    // shows. If there are several rows, the first one returned is taken.
    if (!corre(q, QStringLiteral("SELECT BAR_COD FROM vrelcodbar WHERE BAR_CODART = ?"), {codigo}))
        return falhaDe(q, db);
    if (q.next())
        f.codBarras = textoDe(q.value(0));
    q.finish();

    if (f.existe) {
        // The left join keeps a component whose own article no longer exists; it comes back with
        // an empty name instead of vanishing from the composition.
        if (!corre(q,
                   QStringLiteral("SELECT c.codartc, a.ART_NOME, c.quant, c.preco FROM vrelartc c "
                                  "LEFT JOIN vrelart a ON a.ART_COD = c.codartc WHERE c.codart = ? ORDER BY c.codartc"),
                   {codigo}))
            return falhaDe(q, db);
        while (q.next())
            f.composicao << Componente{textoDe(q.value(0)), textoDe(q.value(1)), Dinheiro::valorGuardado(q.value(2)), Dinheiro::valorGuardado(q.value(3))};
    }
    return f;
}

ResultadoDe<std::optional<QString>> nomeArtigo(QSqlDatabase db, const QString& codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!corre(q, QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_COD = ?"), {codigo}))
        return falhaDe(q, db);
    // No such article gives an empty optional, while an article whose name is null gives an empty
    // text. Callers can tell the two apart, and both from a failed read.
    if (!q.next())
        return std::optional<QString>();
    return std::optional<QString>(textoDe(q.value(0)));
}

// ---- Saving -------------------------------------------------------------------------------

Resultado verificaCodigo(const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return Resultado::recusada(QStringLiteral("Não é permitido criar artigos sem código!"), QString(),
                                   Prompt::Icone::Critico);
    return {};
}

ResultadoDe<Gravado> grava(QSqlDatabase db, const Gravacao& g)
{
    const Artigo& a = g.artigo;
    if (Resultado r = verificaCodigo(a.codigo); !r)
        return r;
    if (Resultado r = validaTextos(g); !r)
        return r;
    const QString codBarras = g.codBarras.trimmed();
    // The same range as when loading: a type outside 0 to 3 is stored as 0.
    const int tipo = a.tipo >= 0 && a.tipo <= 3 ? a.tipo : 0;

    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Reads the row and locks it until the transaction ends, so two desks that save the same
    // stored article take turns. The lock is asked for either after the table name or at the end
    // of the statement, as the engine's dialect needs.
    if (!corre(q, QStringLiteral("SELECT ART_DESA FROM vrelart") + Dialecto::dicaBloqueio(Dialecto::tipoDe(db))
                          + QStringLiteral(" WHERE ART_COD = ?") + Dialecto::paraActualizar(Dialecto::tipoDe(db)),
               {a.codigo}))
        return falhaDe(q, db);
    const bool existe = q.next();
    const std::optional<QDate> desaGuardada = existe ? dataDe(q.value(0)) : std::nullopt;
    q.finish();

    Resultado semPermissao;
    // Asked after the read because a new article needs the right to create and a stored one the
    // right to alter. A false answer means either a refusal or a check that failed; the failure is
    // returned first, so it is not shown as a lack of permission.
    if (!Empresas::TemPermissao(db, g.codUtil, existe ? Regras::OperacaoPermissao::Alterar : Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Artigos, &semPermissao)) {
        if (!semPermissao)
            return semPermissao;
        return Resultado::recusada(existe ? QStringLiteral("Você não tem permissão para alterar artigos!")
                                          : QStringLiteral("Você não tem permissão para criar artigos!"),
                                   QStringLiteral("Acesso negado"));
    }

    // A deactivated article keeps the day it was deactivated on.
    std::optional<QDate> desactivado;
    // Only whether a.desactivado is set matters, not the day it holds: a day already stored is
    // kept, otherwise g.hoje is used. When it is not set, the column is written as null and the
    // article is active again.
    if (a.desactivado)
        desactivado = desaGuardada ? desaGuardada : std::optional<QDate>(g.hoje);

    // The values must stand in the same order as the names in colunas, since both statements pair
    // them by position. A new column needs its entry at the same place in both lists.
    const QVariantList valores = {a.pic, a.abrev, a.nome, a.familia, a.fornecedor, a.codFornecedor, a.unidade,
                                  a.stockMinimo, a.stockReposicao, a.local, a.equivalente, 0, a.isencao,
                                  a.alteraDescricao ? QStringLiteral("S") : QStringLiteral("N"), a.precos[0],
                                  a.precos[1], a.precos[2], a.comissao, a.desconto1, a.desconto2, a.iva,
                                  QStringLiteral("N"), a.custoFixo, tipo, valorData(desactivado), valorData(a.conferido),
                                  a.vidragem, a.unidadesEmbalagem, a.largura, a.comprimento};
    // The names are separated by exactly a comma and one space, because the update splits the text
    // on that to build its assignments.
    const QString colunas = QStringLiteral(
        "pic, art_abrev, ART_NOME, ART_FAM, ART_FORN, ART_CODFOR, ART_UNI, ART_STKMIN, ART_STKREP, ART_LOCAL, ART_EQUIV1, "
        "ART_IVA_INC, ART_IVA_ISENCAO, ART_DES_ALTERA, ART_PRC1, ART_PRC2, ART_PRC3, ART_COMIS, ART_DESC1, ART_DESC2, "
        "ART_IVA, ART_PROD, ART_PRCF, TipoA, ART_DESA, dtconf, Vidragem, UniEmbala, Larg, Compr");
    if (existe) {
        QStringList sets;
        for (const QString& c : colunas.split(QStringLiteral(", ")))
            sets << c + QStringLiteral(" = ?");
        // The code comes last in the values here, for the WHERE, but first in the insert below.
        if (!corre(q, QStringLiteral("UPDATE vrelart SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ART_COD = ?"),
                   valores + QVariantList{a.codigo}))
            return falhaDe(q, db);
    } else {
        QStringList marcas;
        // Runs one past the size because ART_COD has its own mark: 30 values need 31 marks.
        for (qsizetype i = 0; i <= valores.size(); ++i)
            marcas << QStringLiteral("?");
        if (!corre(q, QStringLiteral("INSERT INTO vrelart (ART_COD, ") + colunas + QStringLiteral(") VALUES (")
                          + marcas.join(QStringLiteral(", ")) + QStringLiteral(")"),
                   QVariantList{a.codigo} + valores))
            return falhaDe(q, db);
    }

    // The barcode: one row per article.
    if (!corre(q, QStringLiteral("DELETE FROM vrelcodbar WHERE BAR_CODART = ?"), {a.codigo}))
        return falhaDe(q, db);
    // The old barcode is already deleted, so an empty one leaves the article without a row in
    // vrelcodbar.
    if (!codBarras.isEmpty()
        && !corre(q, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES (?, ?)"), {a.codigo, codBarras}))
        return falhaDe(q, db);

    // The composition of this article, one row per component.
    if (Resultado r = escreveComposicao(q, db, a.codigo, g.composicao); !r)
        return r;

    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    // The caller learns which of the two happened from the locked read, not from a second query.
    return existe ? Gravado::Alterado : Gravado::Criado;
}

Resultado gravaComposicao(QSqlDatabase db, const QString& codigo, const QList<Componente>& linhas, qint16 codUtil)
{
    // The code is cleaned the same way as the component codes, so the article is looked up in
    // capitals.
    const QString cod = codigo.trimmed().toUpper();
    for (const Componente& c : linhas)
        if (Resultado r = Validacao::tamanho(QStringLiteral("vrelartc"), QStringLiteral("codartc"),
                                             QStringLiteral("Composição"), c.codigo.trimmed());
            !r)
            return r;
    Resultado falha;
    // The right to alter is all that is needed here, whether or not the article exists, so it can
    // be asked before the transaction opens.
    if (!Empresas::TemPermissao(db, codUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Artigos, &falha)) {
        if (!falha)
            return falha;
        return Resultado::recusada(QStringLiteral("Você não tem permissão para alterar artigos!"),
                                   Prompt::tituloPrograma());
    }
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Locks the article's row as a full save does, so the two cannot replace the same composition
    // at the same time. It also proves that the article exists; otherwise component rows would be
    // written for a code without an article.
    if (!corre(q, QStringLiteral("SELECT ART_COD FROM vrelart") + Dialecto::dicaBloqueio(Dialecto::tipoDe(db))
                          + QStringLiteral(" WHERE ART_COD = ?") + Dialecto::paraActualizar(Dialecto::tipoDe(db)),
               {cod}))
        return falhaDe(q, db);
    const bool existe = q.next();
    q.finish();
    if (!existe)
        return Resultado::recusada(QStringLiteral("Código de produto não existe!"), Prompt::tituloPrograma());
    if (Resultado r = escreveComposicao(q, db, cod, linhas); !r)
        return r;
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

Resultado elimina(QSqlDatabase db, const QString& codigo, qint16 codUtil, const std::function<bool()>& confirma)
{
    Resultado falha;
    // When the answer is no, a falha that still reads as success means the right was refused;
    // otherwise it holds the error of the check itself.
    if (!Empresas::TemPermissao(db, codUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Artigos, &falha))
        return falha ? Resultado::recusada(QStringLiteral("Você não tem permissão para eliminar artigos!"),
                                           QStringLiteral("Acesso negado"))
                     : falha;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = ?"), {codigo}))
            return falhaDe(q, db);
        if (!q.next() || q.value(0).toLongLong() == 0)
            return Resultado::recusada(QStringLiteral("Este artigo não se encontra na base de dados!"),
                                       QStringLiteral("Desconhecido"));
    }
    // The question is put before the transaction opens, so no lock is held while the user decides.
    // Without a function to ask, the deletion goes ahead.
    if (confirma && !confirma())
        return Resultado::desistencia();

    // The document lines are counted after the question and inside the transaction, so a line
    // saved while the user was deciding still stops the deletion.
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Any line, also of a cancelled document, keeps the article.
    if (!corre(q, QStringLiteral("SELECT COUNT(*) FROM vrellinstk WHERE CODART_LS = ?"), {codigo}))
        return falhaDe(q, db);
    if (q.next() && q.value(0).toLongLong() > 0)
        return Resultado::recusada(QStringLiteral("Artigo com movimentos! Não é possivel eliminar este artigo !"),
                                   QString(), Prompt::Icone::Nenhum);
    q.finish();
    // The article's own composition and barcode go before its row. Rows where it is a component of
    // another article stay, and le then shows them without a name.
    for (const QString& sql : {QStringLiteral("DELETE FROM vrelartc WHERE codart = ?"),
                               QStringLiteral("DELETE FROM vrelcodbar WHERE BAR_CODART = ?"),
                               QStringLiteral("DELETE FROM vrelart WHERE ART_COD = ?")})
        if (!corre(q, sql, {codigo}))
            return falhaDe(q, db);
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

// ---- Serial numbers -----------------------------------------------------------------------

Instrucao consultaSeries(const FiltroSeries& f)
{
    // Each condition with a mark adds its value in the same step, which keeps the values in the
    // order of the marks. An empty text or a third party of 0 adds no condition.
    Instrucao i;
    QStringList c{Regras::sqlNaoAnulado(u"c")};
    if (!f.artigo.isEmpty()) {
        c << QStringLiteral("l.CODART_LS = ?");
        i.valores << f.artigo.toUpper();
    }
    if (!f.serie.isEmpty()) {
        c << QStringLiteral("l.nserie LIKE ?") + Dialecto::clausulaEscape();
        i.valores << Dialecto::padraoLike(f.serie, false, true);
    } else {
        // Without a serial number to look for, lines that have none are left out; a null one drops
        // out too, since comparing null with a text is never true in SQL.
        c << QStringLiteral("l.nserie <> ''");
    }
    if (f.terceiro != 0) {
        c << QStringLiteral("l.NRCLI_LS = ?");
        i.valores << f.terceiro;
    }
    if (!f.tipoTerceiro.isEmpty()) {
        c << QStringLiteral("l.TIPTER_LS = ?");
        i.valores << f.tipoTerceiro;
    }
    i.sql = QStringLiteral("SELECT l.nserie AS serie, l.CODART_LS AS artigo, l.TIPTER_LS AS tipoter, l.NRCLI_LS AS codter, "
                           "t.NOMETER AS nometer, l.DATA_DOC_LS AS data, d.DOC_ABRV AS doc, l.NRDOC_LS AS numero, "
                           "l.TIPO_DOC_LS AS tipodoc "
                           "FROM vrellinstk l LEFT JOIN vreldocstk d ON l.TIPO_DOC_LS = d.DOC_COD "
                           "LEFT JOIN vrelcabstk c ON l.CAB_NUMERO = c.CHAVE_CABECALHO "
                           "LEFT JOIN vrelter t ON l.TIPTER_LS = t.TIPOTER AND l.NRCLI_LS = t.CODTER WHERE ")
          + c.join(QStringLiteral(" AND "));
    i.ordem = QStringLiteral(" ORDER BY l.CODART_LS, l.nserie, l.DATA_DOC_LS, l.TIPTER_LS, l.NRCLI_LS, l.TIPO_DOC_LS, l.NRDOC_LS");
    // Positions in the select list, counted from 0, in the order of the ORDER BY: article 1,
    // serial 0, date 5, type 2, third party 3, document type 8, number 7. A change to the columns
    // or to the order must be made here as well.
    i.chave = {1, 0, 5, 2, 3, 8, 7};
    return i;
}

// ---- Prices and VAT -----------------------------------------------------------------------

double precoComIva(double preco, double taxa) { return ModMain::ArredondaValor(preco * (1 + taxa / 100), 4); }

// Rounded to four places, so going there and back may differ in the last one: 9.99 at 23 % gives
// 8.1220, which gives 9.9901 with VAT again.
double precoSemIva(double precoComIva, double taxa) { return ModMain::ArredondaValor(precoComIva / (1 + taxa / 100), 4); }

std::optional<int> taxaIvaDeTexto(const QString& texto)
{
    // An empty field means a rate of 0, while text that is no number gives no value, so the caller
    // can refuse it.
    if (texto.trimmed().isEmpty())
        return 0;
    const std::optional<double> d = Dinheiro::numeroTecleado(texto);
    // The limit keeps the conversion to int below within range.
    if (!d || std::abs(*d) > 1e6)
        return std::nullopt;
    return int(std::nearbyint(*d));   // the default rounding mode: an exact half to the even neighbour
}

// ---- Pictures -----------------------------------------------------------------------------

QString pastaImagens(const QString& pastaPrograma)
{
    // The folder is a sibling of the program's: a program in /opt/loja/bin has its pictures in
    // /opt/loja/gfx. The path is only worked out here, not created.
    return QDir::cleanPath(pastaPrograma + QStringLiteral("/../gfx"));
}

QString caminhoImagem(const QString& pasta, const QString& nome)
{
    // Only a bare file name is accepted. One with a separator, or "." or "..", gives an empty
    // path, so the result always names an entry directly inside the folder.
    const QString n = nome.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n == QLatin1String(".")
        || n == QLatin1String(".."))
        return {};
    return QDir(pasta).filePath(n);
}

ResultadoDe<QString> importaImagem(const QString& pasta, const QString& ficheiro)
{
    const QFileInfo origem(ficheiro);
    if (!origem.isFile())
        return Resultado::falha(QStringLiteral("O ficheiro de imagem não existe: ") + ficheiro);
    const QDir dir(pasta);
    // A picture that already lies in the folder is used where it is, without a second copy.
    // Canonical paths are compared so that links and ".." do not hide that the folders are the
    // same; a folder that does not exist yet has an empty one and cannot match.
    if (QFileInfo(origem.absolutePath()).canonicalFilePath() == QFileInfo(pasta).canonicalFilePath())
        return origem.fileName();
    if (!dir.exists() && !QDir().mkpath(pasta))
        return Resultado::falha(QStringLiteral("Não foi possível criar a pasta de imagens: ") + pasta);
    QString nome = origem.fileName();
    // A taken name gets a number from 2 on, until one is free: "foto.png" becomes "foto (2).png",
    // then "foto (3).png". Other articles may use the existing picture, so it is not replaced.
    for (int n = 2; QFileInfo::exists(dir.filePath(nome)); ++n)
        nome = origem.completeBaseName() + QStringLiteral(" (%1)").arg(n)
             + (origem.suffix().isEmpty() ? QString() : QStringLiteral(".") + origem.suffix());
    // QFile::copy does not overwrite, so if the name is taken after the search above, the import
    // fails and that file stays as it was.
    if (!QFile::copy(origem.absoluteFilePath(), dir.filePath(nome)))
        return Resultado::falha(QStringLiteral("Não foi possível copiar a imagem para a pasta de imagens: ") + nome);
    // The bare name is returned, not the path; caminhoImagem joins it to the folder again.
    return nome;
}

} // namespace Artigos
