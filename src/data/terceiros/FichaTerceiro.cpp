/*
 * Reads, numbers, saves and deletes the record of a third party (vrelter), found by its type and
 * code, along with its avença row (vrelave). colunas() fixes one column order that the read in
 * carrega, the values in valores and both save statements follow. grava and elimina expect a
 * caller that has loaded a code first: they compare the code typed with the code loaded and refuse
 * when the two differ. Both ask their questions before opening the transaction, then look the
 * existing row up again under a lock before changing it. Refusals and database failures come back
 * as results, and an early return leaves the transaction unconfirmed.
 */
#include "data/terceiros/FichaTerceiro.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/LinhaPostal.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace Terceiros {

namespace {

const QString kProtector = QStringLiteral("Protector da base de dados");
const QString kAcessoNegado = QStringLiteral("Acesso negado");

// Bounds the search for a free code in proximoCodigo: codes in use above it are not read. The path
// that takes the highest code plus one does not apply it.
constexpr qint32 kCodigoMaximo = 99999999;

using Recusas::mensagem;

using Campos::textoDeCampo;
using Campos::valorNumerico;

int inteiro(const QVariant& v)
{
    return int(std::llround(valorNumerico(v)));
}

// Accepts a column that arrives as a date or as text. Of a text only the first ten characters are
// parsed, so a time part after an ISO date is dropped. Null and anything that is not a real date
// both give nothing.
std::optional<QDate> data(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    const QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString().left(10), Qt::ISODate)
                                                      : v.toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The inverse of data(). No date is bound as a Null that still carries the date type, so that the
// parameter is not an untyped value.
QVariant valorData(const std::optional<QDate>& d)
{
    return d && d->isValid() ? QVariant(*d) : QVariant(QMetaType(QMetaType::QDate));
}

// The columns a save writes besides the key, in the order the record lists them.
const QStringList& colunas()
{
    // The order is a contract with two other places: valores lists its values in it and carrega
    // reads the result by position. A column added, removed or moved here must change in both, or
    // values land in the wrong columns without an error from the code.
    static const QStringList c = {
        QStringLiteral("NOMETER"),    QStringLiteral("CODPAISTER"),  QStringLiteral("CODZONATER"),
        QStringLiteral("VENDTER"),    QStringLiteral("CONTACTOTER"), QStringLiteral("TerEmail"),
        QStringLiteral("MORADA1TER"), QStringLiteral("MORADA2TER"),  QStringLiteral("MORADA3TER"),
        QStringLiteral("TELEF1TER"),  QStringLiteral("TELEF2TER"),   QStringLiteral("FAXTER"),
        QStringLiteral("TELEXTER"),   QStringLiteral("CONTATER"),    QStringLiteral("segcre"),
        QStringLiteral("CONTRTER"),   QStringLiteral("EXPDTER"),     QStringLiteral("BANCOTER"),
        QStringLiteral("CODMOEDATER"), QStringLiteral("PLAFONTER"),  QStringLiteral("PRECOTER"),
        QStringLiteral("DESC1TER"),   QStringLiteral("DESC2TER"),    QStringLiteral("IVATER"),
        QStringLiteral("CONDTER"),    QStringLiteral("COBRTER"),     QStringLiteral("OBS1TER"),
        QStringLiteral("OBS2TER"),    QStringLiteral("OBS3TER"),     QStringLiteral("ckobs"),
        QStringLiteral("PRet"),       QStringLiteral("desactivado"), QStringLiteral("AUTOFAC")};
    return c;
}

// Their values, in the same order.
QVariantList valores(const Ficha& f, const std::optional<QDate>& desactivado)
{
    // One value per column of colunas(). The two postal parts and the town share a single column
    // (MORADA3TER), which carrega splits again. Amounts and percentages are rounded to 2 decimals
    // here. The deactivation date is a parameter because grava may store another date than the one
    // in the record.
    return {f.nome,
            f.pais,
            f.zona,
            f.vendedor,
            f.contacto,
            f.email,
            f.morada1,
            f.morada2,
            LinhaPostal::codifica(f.postal1, f.postal2, f.localidade),
            f.telefone1,
            f.telefone2,
            f.fax,
            f.telemovel,
            f.conta,
            f.seguro,
            f.contribuinte,
            f.expedicao,
            f.banco,
            f.moeda.value_or(0),
            ModMain::ArredondaValor(f.plafond, 2),
            f.nivelPreco,
            ModMain::ArredondaValor(f.desconto1, 2),
            ModMain::ArredondaValor(f.desconto2, 2),
            f.isencao,
            f.condicoes,
            f.cobrador,
            f.obs1,
            f.obs2,
            f.obs3,
            f.mostraObs ? 1 : 0,
            ModMain::ArredondaValor(f.retencao, 2),
            valorData(desactivado),
            f.autoFacturacao ? 1 : 0};
}

// Tells whether the third party has a row. With bloqueia the row found is also locked, which is of
// use only inside a transaction that the caller has already opened.
ResultadoDe<bool> existe(QSqlDatabase db, const QString& tipo, qint32 codigo, bool bloqueia)
{
    const Dialecto::TipoBD t = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The lock has two possible places in the statement, a hint after the table name and a clause
    // at the end. Both helpers are given the database type, so the text suits the database in use.
    const QString sql = QStringLiteral("SELECT CODTER FROM vrelter") + (bloqueia ? Dialecto::dicaBloqueio(t) : QString())
        + QStringLiteral(" WHERE TIPOTER = ? AND CODTER = ?") + (bloqueia ? Dialecto::paraActualizar(t) : QString());
    if (!ModBD::corre(q, sql, {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    return q.next();
}

// Movements and documents of a third party, cancelled documents included.
ResultadoDe<qint64> contaUsos(QSqlDatabase db, const QString& tipo, qint32 codigo)
{
    const ResultadoDe<qint64> mov = contaMovimentos(db, tipo, codigo);
    if (!mov)
        return mov;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk WHERE TIPTER_S = ? AND NRCLI_S = ?"),
                      {tipo, codigo})
        || !q.next())
        return ModBD::falhaDe(q, db);
    // Either kind of use is enough to stop a deletion: 0 movements and 2 documents give 2, which
    // elimina refuses.
    return *mov + q.value(0).toLongLong();
}

// Runs one writing statement with its values in the order of the placeholders. The number of rows
// touched is not looked at, so a DELETE that finds no row still succeeds.
Resultado corre(QSqlDatabase db, const QString& sql, const QVariantList& v)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, v))
        return ModBD::falhaDe(q, db);
    return Resultado::sucesso();
}

// Replaces the avença by deleting its row and inserting a new one, which leaves no need to know
// whether a row existed. It opens no transaction of its own: the caller must hold one, or a failed
// INSERT would lose the old row.
Resultado gravaAvenca(QSqlDatabase db, const QString& tipo, qint32 codigo, const Avenca& a)
{
    if (Resultado r = corre(db, QStringLiteral("DELETE FROM vrelave WHERE Ave_Tipoter = ? AND Ave_Codter = ?"),
                            {tipo, codigo});
        !r)
        return r;
    // Only periods 1 to 4 are stored. With any other, the DELETE above is the whole work, and that
    // is how an avença is removed. grava uses the same range to decide whether to check the
    // article, so the two tests must change together.
    if (a.periodo < 1 || a.periodo > 4)
        return Resultado::sucesso();
    return corre(db,
                 QStringLiteral("INSERT INTO vrelave (Ave_Tipoter, Ave_Codter, Ave_Tipo, Ave_Dia, Ave_Valor, Ave_Codart, "
                                "Ave_DataExtra1, Ave_DataExtra2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {tipo, codigo, a.periodo, a.dia, ModMain::ArredondaValor(a.valor, 2), a.artigo, valorData(a.extra1),
                  valorData(a.extra2)});
}

} // namespace

// Turns the text of the code box into a code, with 0 standing for "no usable code"; grava and
// elimina both refuse 0.
qint32 codigoDoTexto(const QString& textoCodigo)
{
    const double v = std::nearbyint(Campos::valorNumerico(QVariant(textoCodigo)));
    // The range is tested while the value is still a double, because converting one that does not
    // fit in qint32 is undefined. A value of 3000000000 is above 2147483647 and gives 0.
    if (!std::isfinite(v) || v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return 0;
    return qint32(v);
}

// Reads the record and then its avença in two queries. An empty optional means that no such third
// party exists, which is a success and not a failure.
ResultadoDe<std::optional<Ficha>> carrega(QSqlDatabase db, const QString& tipo, qint32 codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT ") + colunas().join(QStringLiteral(", "))
                          + QStringLiteral(" FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                      {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<Ficha>();
    Ficha f;
    f.tipo = tipo;
    f.codigo = codigo;
    int i = 0;
    // Each call takes the next column, so the assignments below must stay in the order of
    // colunas(). Removing or swapping one shifts the fields after it.
    const auto v = [&] { return q.value(i++); };
    f.nome = textoDeCampo(v());
    f.pais = inteiro(v());
    f.zona = inteiro(v());
    f.vendedor = inteiro(v());
    f.contacto = textoDeCampo(v());
    f.email = textoDeCampo(v());
    f.morada1 = textoDeCampo(v());
    f.morada2 = textoDeCampo(v());
    // One stored text gives three fields of the record, the reverse of the coding done in valores.
    const LinhaPostal::Partes p = LinhaPostal::descodifica(textoDeCampo(v()));
    f.postal1 = p.primeira;
    f.postal2 = p.segunda;
    f.localidade = p.localidade;
    f.telefone1 = textoDeCampo(v()).trimmed();
    f.telefone2 = textoDeCampo(v()).trimmed();
    f.fax = textoDeCampo(v()).trimmed();
    f.telemovel = textoDeCampo(v()).trimmed();
    f.conta = textoDeCampo(v());
    f.seguro = textoDeCampo(v());
    f.contribuinte = textoDeCampo(v()).trimmed();
    f.expedicao = inteiro(v());
    f.banco = inteiro(v());
    // A Null currency stays unset instead of becoming 0, since grava refuses a record whose
    // currency is unset.
    const QVariant moeda = v();
    if (!moeda.isNull())
        f.moeda = inteiro(moeda);
    f.plafond = valorNumerico(v());
    f.nivelPreco = inteiro(v());
    f.desconto1 = valorNumerico(v());
    f.desconto2 = valorNumerico(v());
    f.isencao = inteiro(v());
    f.condicoes = inteiro(v());
    f.cobrador = inteiro(v());
    f.obs1 = textoDeCampo(v());
    f.obs2 = textoDeCampo(v());
    f.obs3 = textoDeCampo(v());
    f.mostraObs = inteiro(v()) != 0;
    f.retencao = valorNumerico(v());
    f.desactivado = data(v());
    f.autoFacturacao = inteiro(v()) != 0;
    // Releases the first result before the same query object runs the next statement.
    q.finish();

    // The LEFT JOIN keeps the avença row when its article no longer exists; the article's name is
    // then Null.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT a.Ave_Tipo, a.Ave_Valor, a.Ave_Dia, a.Ave_Codart, a.Ave_DataExtra1, "
                                     "a.Ave_DataExtra2, r.ART_NOME FROM vrelave a LEFT JOIN vrelart r ON r.ART_COD = "
                                     "a.Ave_Codart WHERE a.Ave_Tipoter = ? AND a.Ave_Codter = ?"),
                      {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    // linha tells a stored avença from the default values that stay in the record when there is no
    // row.
    if (q.next()) {
        f.avenca.linha = true;
        f.avenca.periodo = inteiro(q.value(0));
        f.avenca.valor = valorNumerico(q.value(1));
        f.avenca.dia = inteiro(q.value(2));
        f.avenca.artigo = textoDeCampo(q.value(3));
        f.avenca.extra1 = data(q.value(4));
        f.avenca.extra2 = data(q.value(5));
        f.avenca.nomeArtigo = textoDeCampo(q.value(6));
    }
    return std::optional<Ficha>(f);
}

// Proposes a code for a new third party of the type: the highest in use plus one, or with livre
// the lowest unused one from 1 up. It only reads, so the code is not reserved.
ResultadoDe<qint32> proximoCodigo(QSqlDatabase db, const QString& tipo, bool livre)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!livre) {
        if (!ModBD::corre(q, QStringLiteral("SELECT MAX(CODTER) FROM vrelter WHERE TIPOTER = ?"), {tipo}))
            return ModBD::falhaDe(q, db);
        // MAX over no rows returns one row holding Null, which reads as 0 and gives code 1. A
        // highest code below zero is raised to 0 and also gives 1.
        const qint64 maior = q.next() ? q.value(0).toLongLong() : 0;
        return qint32(std::max<qint64>(maior, 0) + 1);
    }
    // The codes in use, in order: the first gap from 1 up.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT CODTER FROM vrelter WHERE TIPOTER = ? AND CODTER >= 1 AND CODTER <= ? "
                                     "ORDER BY CODTER"),
                      {tipo, kCodigoMaximo}))
        return ModBD::falhaDe(q, db);
    qint32 proximo = 1;
    // With codes 1, 2 and 4 in use, proximo goes from 1 to 2 to 3; then 4 is greater than 3, the
    // loop stops and 3 is the answer. With no gap the loop runs out and the answer is the code
    // after the last. This relies on the ORDER BY.
    while (q.next()) {
        const qint32 c = q.value(0).toInt();
        if (c > proximo)
            break;
        if (c == proximo)
            ++proximo;
    }
    return proximo;
}

// COUNT yields a row even when nothing matches, so a missing row is treated as a database failure
// and not as zero movements.
ResultadoDe<qint64> contaMovimentos(QSqlDatabase db, const QString& tipo, qint32 codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ?"),
                      {tipo, codigo})
        || !q.next())
        return ModBD::falhaDe(q, db);
    return q.value(0).toLongLong();
}

Prompt::Mensagem mensagemMoedaComMovimentos()
{
    return mensagem(QString::fromUtf8("Não pode alterar a moeda do cliente! Já existem documentos neste cliente! \r"
                                      "Utilize a opção de conversão nos utilitários!"),
                    Prompt::Icone::Nenhum);
}

Prompt::Mensagem mensagemEliminado()
{
    return mensagem(QStringLiteral("Terceiro eliminado com sucesso."), Prompt::Icone::Informacao,
                    QStringLiteral("Informação"));
}

Prompt::Mensagem perguntaEliminar()
{
    return mensagem(QStringLiteral("Deseja realmente eliminar este terceiro?"), Prompt::Icone::Pergunta, kProtector,
                    Prompt::Botoes::SimNao, 1);
}

// Deletes a third party that has no movements or documents, together with its conditions and
// avença. The checks go from permission to code to the user's answer, and only then is the
// database locked and the row looked up.
Resultado elimina(QSqlDatabase db, const PedidoEliminacao& pedido, const std::function<bool()>& confirma)
{
    const auto recusa = [](Prompt::Mensagem m) { return Resultado::recusada(std::move(m)); };
    // Lets the typed results of the helpers leave as a plain Resultado.
    const auto falha = [](const Resultado& f) { return f; };
    Resultado falhaPermissao;
    // A false answer has two meanings: the permission could not be read, in which case
    // falhaPermissao holds the failure, or it was read and is missing. The two must stay apart so
    // that a database error is not shown as a denied access.
    if (!Empresas::TemPermissao(db, pedido.utilizador, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Terceiros, &falhaPermissao)) {
        if (!falhaPermissao)
            return falha(falhaPermissao);
        return recusa(mensagem(QStringLiteral("Você não tem permissão para eliminar terceiros!"),
                               Prompt::Icone::Exclamacao, kAcessoNegado));
    }
    const qint32 codigo = codigoDoTexto(pedido.textoCodigo);
    // Guards against deleting a record other than the one on screen: with 12 loaded and 15 typed,
    // nothing is deleted. The test for 0 also stops a text that gives no usable code.
    if (codigo != pedido.codigoCarregado || codigo == 0)
        return recusa(mensagem(QStringLiteral("O código de cliente foi alterado mas o cliente não foi carregado.\r"
                                              "Eliminação abortada."),
                               Prompt::Icone::Informacao, kProtector));
    // Asked before the transaction opens, so no lock is held while the user decides. Having no
    // callback counts as a no.
    if (!confirma || !confirma())
        return Resultado::desistencia();

    Dialecto::Transacao t(db);
    if (!t.activa())
        return falha(ModBD::falhaTransacao(db, t));
    // The row is looked up here for the first time and locked, so it cannot be deleted by another
    // session between this test and the statements below.
    const ResultadoDe<bool> ha = existe(db, pedido.tipo, codigo, true);
    if (!ha)
        return falha(ha);
    if (!*ha)
        return recusa(mensagem(QStringLiteral("Este terceiro não se encontra na base de dados!"),
                               Prompt::Icone::Exclamacao, QStringLiteral("Desconhecido")));
    const ResultadoDe<qint64> usos = contaUsos(db, pedido.tipo, codigo);
    if (!usos)
        return falha(usos);
    if (*usos > 0)
        return recusa(mensagem(QString::fromUtf8("Terceiro com movimentos! Não é possivel eliminá-lo !"),
                               Prompt::Icone::Nenhum));
    // The rows of vreldte and vrelave carry only the type and code, and proximoCodigo can hand a
    // freed code out again. Rows left behind would then belong to the next third party with that
    // code.
    for (const QString& sql : {QStringLiteral("DELETE FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                               QStringLiteral("DELETE FROM vreldte WHERE DTE_TIPO = ? AND DTE_COD = ?"),
                               QStringLiteral("DELETE FROM vrelave WHERE Ave_Tipoter = ? AND Ave_Codter = ?")})
        if (Resultado e = corre(db, sql, {pedido.tipo, codigo}); !e)
            return falha(e);
    if (!t.confirma())
        return falha(ModBD::falhaTransacao(db, t));
    return {};
}

// Inserts or updates the record. Ranges, code, avença, permission, question and currency are
// settled in that order before the transaction; the existing row and its currency are then checked
// again inside it. Only a bad tax number lets the save go on after a warning.
ResultadoGravacao grava(QSqlDatabase db, const PedidoGravacao& pedido, const ChamadasGravacao& chamadas)
{
    ResultadoGravacao r;
    const auto recusa = [&r](Prompt::Mensagem m) {
        r.recusar(std::move(m));
        return r;
    };
    // Copies the failure into the Resultado part of r and clears what describes a save, so a
    // failed result cannot claim that something was stored.
    const auto falha = [&r](const Resultado& f) {
        static_cast<Resultado&>(r) = f;
        r.gravado = Gravado::Nada;
        r.desactivado.reset();
        return r;
    };
    const Ficha& f = pedido.ficha;
    // A figure beyond its range is refused, unless the record loaded holds it already (to the
    // cent, as its box shows it): the boxes of an earlier version, and a company restored from
    // one, stored such figures, and a save of another change keeps them.
    std::optional<std::optional<Ficha>> guardada;
    // membro points to the same field in the stored record. It is null for the avença's value,
    // which sits in a nested structure that a pointer to a member of Ficha cannot reach; the loop
    // then reads it directly.
    const struct {
        const char* campo;
        double valor, minimo, maximo;
        double Ficha::* membro;
    } intervalos[] = {{"Descontos", f.desconto1, 0, kMaiorPercentagem, &Ficha::desconto1},
                      {"Descontos", f.desconto2, 0, kMaiorPercentagem, &Ficha::desconto2},
                      {"Plafond", f.plafond, -kMaiorPlafond, kMaiorPlafond, &Ficha::plafond},
                      {"Tx.Ret.IRS", f.retencao, 0, kMaiorPercentagem, &Ficha::retencao},
                      {"Valor da avença", f.avenca.valor, 0, kMaiorAvenca, nullptr}};
    for (const auto& i : intervalos) {
        // The comparisons alone would let no NaN through, but the finite test is repeated below
        // because only a finite figure may be excused by the stored one.
        if (std::isfinite(i.valor) && i.valor >= i.minimo && i.valor <= i.maximo)
            continue;
        if (std::isfinite(i.valor) && pedido.codigoCarregado > 0) {
            // The outer optional says whether the record was read, the inner one whether it
            // exists. It is read at most once, and only when a figure is out of range.
            if (!guardada) {
                const ResultadoDe<std::optional<Ficha>> lida = carrega(db, f.tipo, pedido.codigoCarregado);
                if (!lida)
                    return falha(lida);
                guardada = *lida;
            }
            if (*guardada) {
                const Ficha& g = **guardada;
                const double antes = i.membro ? g.*i.membro : g.avenca.valor;
                // Both sides are rounded first because the box shows fewer decimals than the
                // column may hold: a stored 1234.504 and a typed 1234.50 count as the same figure.
                if (Dinheiro::ArredondaValor(antes, Dinheiro::kCasasValor) == Dinheiro::ArredondaValor(i.valor, Dinheiro::kCasasValor))
                    continue;
            }
        }
        return recusa(mensagem(QString::fromUtf8("%1: o valor tem de estar entre %2 e %3.")
                                   .arg(QString::fromUtf8(i.campo), Dinheiro::texto(i.minimo), Dinheiro::texto(i.maximo)),
                               Prompt::Icone::Exclamacao));
    }
    const qint32 codigo = codigoDoTexto(pedido.textoCodigo);
    if (codigo <= 0)
        return recusa(mensagem(QStringLiteral("Não é permitido criar códigos 0!"), Prompt::Icone::Critico));
    // Holds for new third parties too: the caller must have set codigoCarregado to the new code
    // before saving.
    if (codigo != pedido.codigoCarregado)
        return recusa(mensagem(QStringLiteral("O código de cliente foi alterado mas o cliente não foi carregado.\r"
                                              "Gravação abortada."),
                               Prompt::Icone::Informacao, kProtector));
    if (!ModMain::ContribuinteValido(f.contribuinte) && chamadas.avisa)
        chamadas.avisa(mensagem(ModMain::textoContribuinteInvalido(), Prompt::Icone::Informacao, kProtector));

    const bool comAvenca = f.avenca.periodo >= 1 && f.avenca.periodo <= 4;
    if (comAvenca) {
        if (f.avenca.artigo.isEmpty())
            return recusa(mensagem(QString::fromUtf8("ATENÇÃO !!! Cliente c/ avença sem código de artigo avença "
                                                     "definido! Defina código de avença!"),
                                   Prompt::Icone::Critico));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT ART_COD FROM vrelart WHERE ART_COD = ?"), {f.avenca.artigo}))
            return falha(ModBD::falhaDe(q, db));
        if (!q.next())
            return recusa(mensagem(QString::fromUtf8("ATENÇÃO !!! Código de avença não existe! Confirme o código "
                                                     "de avença!"),
                                   Prompt::Icone::Critico));
    }

    // Read without a lock, as no transaction is open yet. The answer chooses between creating and
    // altering, and so decides the permission tested and whether the user is asked.
    const ResultadoDe<bool> havia = existe(db, f.tipo, codigo, false);
    if (!havia)
        return falha(havia);
    Resultado falhaPermissao;
    const bool novo = !*havia;
    if (!Empresas::TemPermissao(db, pedido.utilizador, novo ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Terceiros, &falhaPermissao)) {
        if (!falhaPermissao)
            return falha(falhaPermissao);
        return recusa(mensagem(novo ? QString::fromUtf8("Você não tem permissão para criar terceiros!")
                                    : QString::fromUtf8("Você não tem permissão para alterar terceiros!"),
                               Prompt::Icone::Exclamacao, kAcessoNegado));
    }
    // A new third party marked as deactivated gets today's date whatever date the record carries.
    // An existing one keeps its own date if valid, and gets today's otherwise.
    std::optional<QDate> desactivado;
    if (novo) {
        if (f.desactivado)
            desactivado = pedido.hoje;
    } else {
        const Prompt::Mensagem pergunta = mensagem(QString::fromUtf8("Este terceiro já existe!\rDeseja alterá-lo?"),
                                                   Prompt::Icone::Pergunta, kProtector, Prompt::Botoes::SimNao);
        // A no is returned as a refusal with an empty message, since the user has just answered
        // and there is nothing more to tell. Without a callback the answer is no.
        if (!chamadas.confirmaAlteracao || !chamadas.confirmaAlteracao(pergunta))
            return recusa({});
        if (f.desactivado)
            desactivado = f.desactivado->isValid() ? *f.desactivado : pedido.hoje;
    }
    if (!f.moeda) {
        // Set before recusa is called, because recusa returns a copy of r.
        r.focoMoeda = true;
        return recusa(mensagem(QString::fromUtf8("Não seleccionou a moeda do terceiro!\rNenhuma alteração será feita."),
                               Prompt::Icone::Exclamacao, QStringLiteral("Protector da software")));
    }

    // A new third party with no country chosen is in Portugal (the countries' "PT"), not in a
    // country 0 that no list, report or tax audit file knows.
    Ficha comPais = f;
    // The change goes to a copy, as the request is read-only here. When the countries have no "PT"
    // the value stays as it came.
    if (novo && comPais.pais <= 0) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT PAISES_COD FROM vrelpai WHERE PAISES_ABR = ? ORDER BY PAISES_COD"),
                          {QStringLiteral("PT")}))
            return falha(ModBD::falhaDe(q, db));
        if (q.next())
            comPais.pais = int(q.value(0).toLongLong());
    }

    Dialecto::Transacao t(db);
    if (!t.activa())
        return falha(ModBD::falhaTransacao(db, t));
    QVariantList v = valores(comPais, desactivado);
    if (novo) {
        QStringList marcas;
        // Two placeholders more than the columns, for the type and the code: 33 columns give 35.
        for (qsizetype i = 0; i < colunas().size() + 2; ++i)
            marcas << QStringLiteral("?");
        // The code goes in first and the type in front of it, which leaves type, code and then the
        // columns, as the INSERT names them.
        v.prepend(codigo);
        v.prepend(f.tipo);
        if (Resultado e = corre(db,
                                QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, ") + colunas().join(QStringLiteral(", "))
                                    + QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", "))
                                    + QStringLiteral(")"),
                                v);
            !e)
            return falha(e);
    } else {
        // Another desk may have deleted it while the question was up.
        const ResultadoDe<bool> ainda = existe(db, f.tipo, codigo, true);
        if (!ainda)
            return falha(ainda);
        if (!*ainda)
            return falha(Resultado::falha(QStringLiteral("Este terceiro não se encontra na base de dados!")));
        // A third party with movements keeps its currency: its amounts are in it.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT CODMOEDATER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                          {f.tipo, codigo})
            || !q.next())
            return falha(ModBD::falhaDe(q, db));
        // A stored Null does not count as a currency, so one can still be given to a third party
        // with movements.
        if (!q.value(0).isNull() && inteiro(q.value(0)) != *f.moeda) {
            // Only movements matter here; the documents that also block a deletion are not
            // counted.
            const ResultadoDe<qint64> mov = contaMovimentos(db, f.tipo, codigo);
            if (!mov)
                return falha(mov);
            if (*mov > 0) {
                r.focoMoeda = true;
                return recusa(mensagemMoedaComMovimentos());
            }
        }
        // The key goes last because its placeholders follow those of the SET list.
        v << f.tipo << codigo;
        // join puts " = ?, " between the names only, so the last column gets its " = ?" from the
        // text that follows.
        if (Resultado e = corre(db,
                                QStringLiteral("UPDATE vrelter SET ") + colunas().join(QStringLiteral(" = ?, "))
                                    + QStringLiteral(" = ? WHERE TIPOTER = ? AND CODTER = ?"),
                                v);
            !e)
            return falha(e);
    }
    // In the same transaction as the record, so that the two are stored together or not at all.
    if (Resultado e = gravaAvenca(db, f.tipo, codigo, f.avenca); !e)
        return falha(e);
    if (!t.confirma())
        return falha(ModBD::falhaTransacao(db, t));
    // Filled in only once the commit has succeeded. The date returned is the one stored, which may
    // differ from the one in the request.
    r.gravado = novo ? Gravado::Inserido : Gravado::Alterado;
    r.desactivado = desactivado;
    // The file reflects what was committed; its failure does not undo the save.
    if (pedido.exporta)
        if (Resultado e = pedido.exporta(db, f.tipo, codigo, codigo); !e)
            r.avisoExportacao = e.mensagem;
    return r;
}

} // namespace Terceiros
