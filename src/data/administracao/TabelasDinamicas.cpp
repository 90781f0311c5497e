#include "data/administracao/TabelasDinamicas.h"

#include "base/Dinheiro.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace TabelasDinamicas {

namespace {

// Number columns pass "0" for a null because inteiroDe refuses an empty text: a row loaded with a
// null order can then be saved again unchanged.
QString textoDe(const QVariant& v, const QString& seNulo) { return v.isNull() ? seNulo : v.toString(); }

// Cells holding only spaces count as empty, and so does a row with no cells.
bool linhaVazia(const QStringList& l)
{
    for (const QString& s : l)
        if (!s.trimmed().isEmpty())
            return false;
    return true;
}

// linha is the index in the grid, from 0, with the blank rows counted: index 2 is shown as "Linha
// 3", the row the user sees.
Resultado recusaLinha(int linha, const QString& texto)
{
    return Resultado::recusada(QString::fromUtf8("Linha %1: %2").arg(linha + 1).arg(texto),
                               QStringLiteral("Protector da base de dados"));
}

// A whole number typed in a cell, within a small integer.
std::optional<qint64> inteiroDe(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // "32767" passes; "32768", "1,5" and the empty text give no value. Negative numbers pass, so a
    // caller that can't take them checks for itself.
    if (!ok || v < -32768 || v > 32767)
        return std::nullopt;
    return v;
}

// The size of a table's codes (0 when it has none or the table is not in the catalogue).
ResultadoDe<qint64> tamanhoDe(QSqlDatabase db, qint64 tabela)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT sizet FROM dynatoc WHERE codt = ?"), {tabela}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return qint64(0);
    // A null size is read as 0, which sets no minimum, since no code has fewer than 0 characters.
    return q.value(0).isNull() ? qint64(0) : q.value(0).toLongLong();
}

// Carries no row number, unlike recusaLinha, because verificaCodigo checks a single code outside a
// grid.
Resultado recusaCurto()
{
    return Resultado::recusada(QString::fromUtf8("Não introduziu um número de caracteres suficiente!"),
                               QStringLiteral("Protector da base de dados"));
}

} // namespace

// No value means the text is not a number, which gravaEntradas turns into a refused row; a blank
// cell is a valid price of 0.
std::optional<double> precoDeTexto(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return 0.0;
    return Dinheiro::numeroTecleado(texto);
}

// The cells come in the positions gravaCatalogo reads them from (0 code, 1 name, 2 order, 3 size),
// so the two must change together.
ResultadoDe<std::vector<QStringList>> catalogo(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT codt, nomet, ordemt, sizet FROM dynatoc ORDER BY nomet"), {}))
        return ModBD::falhaDe(q, db);
    std::vector<QStringList> r;
    const QString zero = QStringLiteral("0");
    while (q.next())
        r.push_back({textoDe(q.value(0), zero), textoDe(q.value(1), QString()), textoDe(q.value(2), zero),
                     textoDe(q.value(3), zero)});
    return r;
}

ResultadoDe<QList<Tabela>> tabelas(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT codt, nomet FROM dynatoc"), {}))
        return ModBD::falhaDe(q, db);
    QList<Tabela> r;
    while (q.next())
        r << Tabela{q.value(0).isNull() ? 0 : q.value(0).toLongLong(), textoDe(q.value(1), QString())};
    return r;
}

// The price stays a number here, while gravaEntradas takes it back as typed text.
ResultadoDe<std::vector<QVariantList>> entradas(QSqlDatabase db, qint64 tabela)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT cod, nome, preco FROM dynatab WHERE codtab = ? ORDER BY nome"), {tabela}))
        return ModBD::falhaDe(q, db);
    std::vector<QVariantList> r;
    while (q.next())
        r.push_back({textoDe(q.value(0), QStringLiteral("0")), textoDe(q.value(1), QString()),
                     q.value(2).isNull() ? 0.0 : q.value(2).toDouble()});
    return r;
}

// A grid with no rows, or only blank ones, passes the checks and empties the catalogue.
Resultado gravaCatalogo(QSqlDatabase db, const std::vector<QStringList>& linhas)
{
    // Every row is checked before anything is written.
    QList<QVariantList> valores;
    // Codes are compared as numbers: "7" and " 07 " are the same code, and the second is refused.
    QSet<qint64> codigos;
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        const QStringList& l = linhas[static_cast<size_t>(i)];
        if (linhaVazia(l))
            continue;
        const std::optional<qint64> codigo = inteiroDe(l.value(0));
        const std::optional<qint64> ordem = inteiroDe(l.value(2));
        const std::optional<qint64> tamanho = inteiroDe(l.value(3));
        if (!codigo)
            return recusaLinha(i, QString::fromUtf8("o código \"%1\" não é um número.").arg(l.value(0)));
        if (!ordem)
            return recusaLinha(i, QString::fromUtf8("a ordem \"%1\" não é um número.").arg(l.value(2)));
        // "-1" passes inteiroDe, so the sign is checked here.
        if (!tamanho || *tamanho < 0)
            return recusaLinha(i, QString::fromUtf8("o tamanho \"%1\" não é um número.").arg(l.value(3)));
        if (codigos.contains(*codigo))
            return recusaLinha(i, QString::fromUtf8("o código %1 está repetido.").arg(*codigo));
        codigos.insert(*codigo);
        if (Resultado r = Validacao::nome(QStringLiteral("dynatoc"), QStringLiteral("nomet"), QStringLiteral("Nome"), l.value(1)); !r)
            return recusaLinha(i, r.texto());
        // Same order as the columns of the INSERT below, which binds by position.
        valores << QVariantList{*codigo, l.value(1), *ordem, *tamanho};
    }
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    // Must run before the inserts: it has no condition and would take the new rows too.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM dynatoc"), {}))
        return ModBD::falhaDe(q, db);
    // Declared outside the loop so that it carries over from one row's call to the next.
    QString preparada;
    for (const QVariantList& v : valores)
        if (!ModBD::correRepetida(q, QStringLiteral("INSERT INTO dynatoc (codt, nomet, ordemt, sizet) VALUES (?, ?, ?, ?)"), v,
                                  preparada))
            return ModBD::falhaDe(q, db);
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

// The size comes from the stored catalogue, so a size changed in the catalogue window counts here
// only once gravaCatalogo has saved it.
Resultado gravaEntradas(QSqlDatabase db, qint64 tabela, const std::vector<QStringList>& linhas)
{
    const ResultadoDe<qint64> tamanho = tamanhoDe(db, tabela);
    if (!tamanho)
        return Resultado(tamanho);
    QList<QVariantList> valores;
    QSet<QString> codigos;
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        const QStringList& l = linhas[static_cast<size_t>(i)];
        if (linhaVazia(l))
            continue;
        // Kept as typed, not trimmed: spaces count towards the length, and "A" and "A " are two
        // codes.
        const QString codigo = l.value(0);
        if (codigo.isEmpty())
            return recusaLinha(i, QString::fromUtf8("falta o código."));
        // With a size of 3, "AB" is refused while "ABC" and "ABCD" pass: the size is a minimum,
        // not an exact length.
        if (codigo.size() < *tamanho)
            return recusaLinha(i, QString::fromUtf8("o código \"%1\" tem menos de %2 caracteres.").arg(codigo).arg(*tamanho));
        if (codigos.contains(codigo))
            return recusaLinha(i, QString::fromUtf8("o código \"%1\" está repetido.").arg(codigo));
        codigos.insert(codigo);
        if (Resultado r = Validacao::nome(QStringLiteral("dynatab"), QStringLiteral("cod"), QString::fromUtf8("Código"), codigo); !r)
            return recusaLinha(i, r.texto());
        if (Resultado r = Validacao::nome(QStringLiteral("dynatab"), QStringLiteral("nome"), QStringLiteral("Nome"), l.value(1)); !r)
            return recusaLinha(i, r.texto());
        const std::optional<double> preco = precoDeTexto(l.value(2));
        if (!preco)
            return recusaLinha(i, QString::fromUtf8("o preço \"%1\" não é um número.").arg(l.value(2)));
        valores << QVariantList{tabela, codigo, l.value(1), *preco};
    }
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    // Limited to this table's code, so the entries of the other tables stay.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM dynatab WHERE codtab = ?"), {tabela}))
        return ModBD::falhaDe(q, db);
    QString preparada;
    for (const QVariantList& v : valores)
        if (!ModBD::correRepetida(q, QStringLiteral("INSERT INTO dynatab (codtab, cod, nome, preco) VALUES (?, ?, ?, ?)"), v,
                                  preparada))
            return ModBD::falhaDe(q, db);
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

// Applies only the length rule of gravaEntradas: with a size of 0 an empty code passes here,
// though gravaEntradas refuses it in a row that has other cells filled.
Resultado verificaCodigo(QSqlDatabase db, qint64 tabela, const QString& codigo)
{
    const ResultadoDe<qint64> tamanho = tamanhoDe(db, tabela);
    if (!tamanho)
        return Resultado(tamanho);
    if (*tamanho > codigo.size())
        return recusaCurto();
    return {};
}

} // namespace TabelasDinamicas
