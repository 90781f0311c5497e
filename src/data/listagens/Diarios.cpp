/*
 * Supplies the pieces that the document journals share: the currency a run converts to, the
 * conversion itself, the lists and conditions of their filter windows, the default dates and the
 * page header with column headings. A caller first gets a MoedaListagem from moedaListagem or
 * moedaActivaContexto, then hands it to converte for each amount together with the document's
 * rate. The two movement tables feed both the texts of a list and the SQL conditions, so a
 * position in the list is also an index into its table. Database functions return the failure
 * instead of a partial result, and an empty list counts as success.
 */
#include "data/listagens/Diarios.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "platform/relatorios/Construtores.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

using namespace Relatorios;

namespace {

// A movement type: its text and what it asks of the type's movement (DOC_TIPO) and kind
// (DOC_TIPO2); an empty letter asks nothing.
struct Movimento {
    // Stored as UTF-8 and read with fromUtf8, because several texts carry accents; the letters
    // below are plain Latin-1.
    const char* texto;
    const char* tipo;
    const char* tipoDiferente;
    const char* tipo2;
    const char* tipo2Diferente;
};

// The order is part of the contract: the texts go out in this order and the chosen index comes
// back to pick the row. Inserting a row in the middle changes the meaning of every index after it.
// The eight kinds from "Compra" to "Produção" exclude DOC_TIPO2 "R", which "Recibos" asks for
// instead.
const Movimento kMovimentosDocumentos[] = {
    {"Todos", "", "", "", ""},
    {"Compra", "C", "", "", "R"},
    {"Venda", "V", "", "", "R"},
    {"Entrada", "E", "", "", "R"},
    {"Saída", "S", "", "", "R"},
    {"Encomenda", "N", "", "", "R"},
    {"Transferência", "T", "", "", "R"},
    {"Abertura", "A", "", "", "R"},
    {"Produção", "P", "", "", "R"},
    {"Recibos", "", "B", "R", ""},
    {"Contabilisticos", "B", "", "", ""},
};

// Same order rule as the table above, but with other indexes: "Compra" is 1 there and 6 here, so
// an index has meaning only together with its ListaMovimentos.
const Movimento kMovimentosArtigos[] = {
    {"Todos", "", "", "", ""},
    {"Abertura", "A", "", "", ""},
    {"Entrada", "E", "", "", ""},
    {"Saída", "S", "", "", ""},
    {"Transferência", "T", "", "", ""},
    {"Produção", "P", "", "", ""},
    {"Compra", "C", "", "", ""},
    {"Venda", "V", "", "", ""},
    {"Encomenda", "N", "", "", ""},
};

template <size_t N>
const Movimento* movimentoDe(const Movimento (&tabela)[N], int indice)
{
    return indice > 0 && indice < int(N) ? &tabela[indice] : nullptr;
}

const Movimento* movimento(ListaMovimentos lista, int indice)
{
    return lista == ListaMovimentos::Documentos ? movimentoDe(kMovimentosDocumentos, indice)
                                                : movimentoDe(kMovimentosArtigos, indice);
}

// Common reader behind the three leTiposDocumento overloads. The condition is appended as SQL text
// after "WHERE 1 = 1", so it must be empty or begin with " AND ", and its values must travel in
// parametros under the names it uses.
ResultadoDe<ModBD::Lista> leTiposDiario(QSqlDatabase db, const QString& condicao, const QVariantMap& parametros)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q,
                                QStringLiteral("SELECT vreldocstk.DOC_COD, vreldocstk.DOC_ABRV, vreldocstk.DOC_NOME "
                                               "FROM vreldocstk WHERE 1 = 1")
                                    + condicao + QStringLiteral(" ORDER BY vreldocstk.DOC_COD"),
                                parametros))
        return ModBD::falhaDe(q, db);
    ModBD::Lista l;
    while (q.next())
        l.append({textoTipoDocumento(q.value(1).toString(), q.value(2).toString()), q.value(0).toLongLong()});
    // next() returns false both at the end and on a read error; without this test a list cut short
    // would pass as complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return l;
}

} // namespace

// Takes the rate and decimal places from the currency's row, and the name from the list's text
// when a currency was chosen. The two fallbacks use different decimal places, semMoeda for a
// chosen currency and semActiva for the active one, which the caller can set through casas.
ResultadoDe<MoedaListagem> moedaListagem(QSqlDatabase db, const EscolhaMoeda& escolha, CasasEmFalta casas)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    MoedaListagem m;
    if (escolha.escolhida) {
        m.codigo = escolha.codigo;
        m.nome = escolha.texto;
        if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_CAMB, MOEDAS_ARRD FROM vrelmoe WHERE MOEDAS_COD = ?"),
                             {escolha.codigo}))
            return ModBD::falhaDe(q, db);
        if (q.next()) {
            m.cambio = ModMain::ArredondaValor(q.value(0), 9);
            m.casas = q.value(1).toInt();
        } else {
            // No row is an accepted case with its own defaults, so a real read error has to be
            // told apart first.
            if (q.lastError().isValid())
                return ModBD::falhaDe(q, db);
            m.cambio = 1;
            m.casas = casas.semMoeda;
        }
        return m;
    }
    if (!ModBD::corre(q,
                         QStringLiteral("SELECT vrelmda.EURO_ACT, vrelmoe.MOEDAS_CAMB, vrelmoe.MOEDAS_ARRD, "
                                        "vrelmoe.MOEDAS_TER FROM vrelmda LEFT OUTER JOIN vrelmoe "
                                        "ON vrelmda.EURO_ACT = vrelmoe.MOEDAS_COD"),
                         {}))
        return ModBD::falhaDe(q, db);
    if (q.next()) {
        m.codigo = q.value(0).toLongLong();
        m.nome = q.value(3).toString();
        m.cambio = ModMain::ArredondaValor(q.value(1), 9);
        m.casas = q.value(2).toInt();
        return m;
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    m.codigo = 2;
    m.nome = QStringLiteral("???");
    m.cambio = 1;
    m.casas = casas.semActiva;
    return m;
}

// Unlike moedaListagem, this keeps the stored rate unrounded and takes the active code and rate
// from the caller, reading only name and places from the table. Without a currency row the places
// are 0 in both cases.
ResultadoDe<MoedaListagem> moedaActivaContexto(QSqlDatabase db, const EscolhaMoeda& escolha, qint64 codigoActivo,
                                               double cambioActivo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    MoedaListagem m;
    const qint64 codigo = escolha.escolhida ? escolha.codigo : codigoActivo;
    if (!ModBD::corre(q,
                         QStringLiteral("SELECT MOEDAS_CAMB, MOEDAS_ARRD, MOEDAS_TER FROM vrelmoe WHERE MOEDAS_COD = ?"),
                         {codigo}))
        return ModBD::falhaDe(q, db);
    const bool linha = q.next();
    if (!linha && q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    m.codigo = codigo;
    m.casas = linha ? q.value(1).toInt() : 0;
    if (escolha.escolhida) {
        m.nome = escolha.texto;
        m.cambio = linha ? q.value(0).toDouble() : 1;
        return m;
    }
    m.nome = linha ? q.value(2).toString() : QStringLiteral("???");
    m.cambio = cambioActivo;
    // Written as a negated comparison so that NaN also takes this branch, as 0 and negative rates
    // do.
    if (!(cambioActivo > 0)) {
        // A company without a currency setting has no active rate: amounts keep their value
        // and the currency shows as unknown, rather than every amount turning into 0.
        m.cambio = 1;
        m.nome = QStringLiteral("???");
    }
    return m;
}

// The 0 for a missing rate is a marker, not a rate to multiply by: converte passes it on with
// ContaUm, which counts it as 1.
double cambioDocumento(const QVariant& cambio)
{
    return Dinheiro::cambio(cambio).value_or(0);
}

// Only a receipt with a net amount is recalculated; a receipt whose net amount is NULL keeps the
// stored gross. With 80.00 received, 5.00 discount and 15.00 withheld, it prints 100.00 whatever
// ILIQ_TD holds.
QVariant iliquidoDiario(const QVariant& tipo2, const QVariant& iliquido, const QVariant& liquido,
                        const QVariant& desconto, const QVariant& retencao)
{
    if (tipo2.toString().trimmed().toUpper() != QLatin1String("R") || liquido.isNull())
        return iliquido;
    return Dinheiro::soma({Dinheiro::valorGuardado(liquido), Dinheiro::valorGuardado(desconto),
                           Dinheiro::valorGuardado(retencao)});
}

// The result is dereferenced without a test, so this relies on ContaUm giving a value even when
// the document has no rate.
double converte(const MoedaListagem& m, const QVariant& valor, double cambioDoc)
{
    return *Dinheiro::converte(Dinheiro::valorGuardado(valor), cambioDoc, Dinheiro::SemCambio::ContaUm, m.casas, m.cambio);
}

ResultadoDe<ModBD::Lista> leMoedas(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER FROM vrelmoe"), {}))
        return ModBD::falhaDe(q, db);
    ModBD::Lista l;
    while (q.next())
        l.append({q.value(1).isNull() ? QString() : q.value(1).toString(), q.value(0).toLongLong()});
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return l;
}

QStringList textosMovimentos(ListaMovimentos lista)
{
    QStringList r;
    if (lista == ListaMovimentos::Documentos)
        for (const Movimento& m : kMovimentosDocumentos)
            r << QString::fromUtf8(m.texto);
    else
        for (const Movimento& m : kMovimentosArtigos)
            r << QString::fromUtf8(m.texto);
    return r;
}

// Adds to parametros without clearing it, so the caller's other values stay. The parameter names
// are fixed, so a second, different condition in the same statement would overwrite the values of
// the first. Index 9 of the documents list gives "DOC_TIPO <> :movTipoDif" with "B" and "DOC_TIPO2
// = :movTipo2" with "R".
QString condicaoMovimento(ListaMovimentos lista, int indice, const QString& tabela, QVariantMap& parametros)
{
    const Movimento* m = movimento(lista, indice);
    if (!m)
        return {};
    QString s;
    // Writes the condition and binds its value in one step, so that no placeholder is left without
    // a value and no value without a placeholder.
    const auto exige = [&](const char* letra, const char* coluna, const char* op, const char* nome) {
        if (!*letra)
            return;
        s += QStringLiteral(" AND %1.%2 %3 :%4").arg(tabela, QLatin1String(coluna), QLatin1String(op), QLatin1String(nome));
        parametros.insert(QLatin1String(nome), QString::fromLatin1(letra));
    };
    exige(m->tipo, "DOC_TIPO", "=", "movTipo");
    exige(m->tipoDiferente, "DOC_TIPO", "<>", "movTipoDif");
    exige(m->tipo2, "DOC_TIPO2", "=", "movTipo2");
    exige(m->tipo2Diferente, "DOC_TIPO2", "<>", "movTipo2Dif");
    return s;
}

QString textoTipoDocumento(const QString& abreviatura, const QString& nome)
{
    // "FT" gives "(FT ) " before the name. The padding never cuts, so an abbreviation longer than
    // three characters is kept whole.
    return QLatin1Char('(') + abreviatura.leftJustified(3, QLatin1Char(' ')) + QStringLiteral(") ") + nome;
}

ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db)
{
    return leTiposDiario(db, {}, {});
}

ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db, const QString& condicao, const QVariantMap& parametros)
{
    return leTiposDiario(db, condicao, parametros);
}

ResultadoDe<ModBD::Lista> leTiposDocumento(QSqlDatabase db, ListaMovimentos lista, int indice)
{
    QVariantMap p;
    const QString c = condicaoMovimento(lista, indice, QStringLiteral("vreldocstk"), p);
    return leTiposDiario(db, c, p);
}

// A working date of 17 May gives 1 May, 1 January or 17 May itself. An invalid working date gives
// an invalid result in all three cases.
QDate primeiraData(PrimeiraData p, const QDate& trabalho)
{
    switch (p) {
    case PrimeiraData::InicioMes: return QDate(trabalho.year(), trabalho.month(), 1);
    case PrimeiraData::InicioAno: return QDate(trabalho.year(), 1, 1);
    case PrimeiraData::DataTrabalho: break;
    }
    return trabalho;
}

QString textoDatas(const QString& prefixo, const QDate& de, const QString& juncao, const QDate& ate)
{
    const QString f = QStringLiteral("dd-MM-yyyy");
    // An invalid date formats as empty text, leaving just the prefix and the joining text around
    // it.
    return prefixo + de.toString(f) + juncao + ate.toString(f);
}

void cabecalhoDiario(Relatorio& r, const Cabecalho& c, double largura, const std::vector<TituloColuna>& colunas)
{
    // Must come first: it builds the standard header and sets the section's height, from which the
    // column headings are placed below.
    cabecalhoPadrao(r, c, largura);
    Seccao& s = r.cabecalhoPagina;
    if (!c.hoje.isValid())
        if (Controlo* d = s.controlo(QStringLiteral("LData")))
            d->texto.clear();
    const double y = s.altura;
    int n = 0;
    for (const TituloColuna& t : colunas) {
        Controlo& k = s.adiciona(texto(QStringLiteral("LCol%1").arg(++n), t.x, y, t.largura, 255, t.texto));
        k.negrito = true;
        k.tamanho = 8;
        if (t.direita)
            k.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    }
    s.adiciona(linhaHorizontal(QStringLiteral("LinhaColunas"), 0, y + 270, largura));
    // The headings are 255 high, the rule lies 270 below their top, and 60 more are left under it.
    // A standard header of 1500 puts the rule at 1770 and ends the section at 1830.
    s.altura = y + 330;
}

} // namespace Listagens
