/*
 * Copies the first two prices of a family's articles from a second SQLite file into the company's
 * database, each raised by a margin. BaseExterna::abre checks the chosen file and hands back the
 * object whose connection importa reads. importa checks the permission and the margin, loads the
 * family's articles into memory, then looks each one up in the other file by its code and updates
 * the company's row. Unusable prices go to the log without stopping the run, whereas a failed
 * statement returns at once, before the commit.
 */
#include "data/artigos/ImportacaoPrecos.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoColacao.h"
#include "data/ResultadoBD.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/ValoresGravados.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace ImportacaoPrecos {

namespace {

const QString kTitulo = QStringLiteral("Importação preços");

Desfecho de(const OperacoesPrecos::Desfecho& base)
{
    return OperacoesPrecos::como<Desfecho>(base);
}

// A price of the other file as a number: a number stored as one, or a text that is a number
// written with a point; nothing for anything else (a text, a blob, "12,5").
std::optional<double> precoExterno(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        // The C locale reads the point as the decimal mark whatever the machine's settings, so
        // "12.5" is 12.5 everywhere.
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The value as the log names it: a blob by its size, a text quoted and cut short.
QString textoValor(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("um bloco de %1 bytes").arg(v.toByteArray().size());
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().left(40) + QLatin1Char('\'');
    return QString::number(v.toDouble(), 'g', 10);
}

} // namespace

QString textoFamilia(const QString& nome, int codigo)
{
    // Only the code goes through arg; the name is joined with +, so a name that holds "%1" comes
    // out as it stands.
    return nome + QStringLiteral(" (") + QStringLiteral("%1").arg(codigo, 6, 10, QLatin1Char('0')) + QLatin1Char(')');
}

ResultadoDe<QList<Familia>> familias(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA, COD_FAMILIA"), {}))
        return ModBD::falhaDe(q, db);
    QList<Familia> r;
    while (q.next()) {
        const int cod = int(Dinheiro::inteiroGuardado(q.value(0)).value_or(0));
        r << Familia{cod, textoFamilia(q.value(1).toString(), cod)};
    }
    return r;
}

// At 100 precoComMargem would divide by 0 and above it prices would turn negative. NaN fails both
// comparisons, so it is refused too.
bool margemValida(double margem)
{
    return margem >= 0 && margem < 100;
}

// The margin is a share of the selling price, not of the cost: 10 with a margin of 20 gives 10 /
// 0.8 = 12.5, not 12. The margin must have passed margemValida.
double precoComMargem(double preco, double margem)
{
    return ModMain::ArredondaValor(preco / ((100 - margem) / 100), 2);
}

// ---- The other file --------------------------------------------------------------------------

BaseExterna::BaseExterna() : m_ligacao(QStringLiteral("cnImportacaoPrecos")) {}

// The false stops database() from opening the connection by itself; abre has already done so.
QSqlDatabase BaseExterna::bd() const
{
    return QSqlDatabase::database(m_ligacao.nome(), false);
}

ResultadoDe<std::unique_ptr<BaseExterna>> BaseExterna::abre(const QString& caminho)
{
    const QFileInfo f(caminho.trimmed());
    if (caminho.trimmed().isEmpty() || !f.isFile())
        return Resultado::falha(QStringLiteral("O ficheiro '") + caminho.trimmed() + QStringLiteral("' não existe!"));
    // The constructor is private, out of reach for make_unique, hence the plain new.
    std::unique_ptr<BaseExterna> b(new BaseExterna());
    QSqlDatabase db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLite), b->m_ligacao.nome());
    db.setDatabaseName(f.absoluteFilePath());
    // Path and options take effect only when set before open(). Read-only also means that SQLite
    // creates no file here.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return Resultado::falha(QStringLiteral("Não foi possível abrir a base de dados escolhida.\n") + db.lastError().text());
    Dialecto::registaColacao(db);
    // A file that is no database opens all the same; its first read tells.
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {}))
        return Resultado::falha(QStringLiteral("O ficheiro escolhido não é uma base de dados válida.\n") + q.lastError().text());
    // q lives until the function returns, so its read is ended here, before the next check uses
    // the connection.
    q.finish();
    if (const Resultado r = Dialecto::existeTabela(db, QStringLiteral("vrelart")).comValor([](bool existe) {
            return existe ? Resultado()
                          : Resultado::falha(QStringLiteral("A base de dados escolhida não tem a tabela de artigos (vrelart)!"));
        });
        !r)
        return r;
    return ResultadoDe<std::unique_ptr<BaseExterna>>(std::move(b));
}

// ---- The import --------------------------------------------------------------------------

Desfecho importa(QSqlDatabase empresa, QSqlDatabase externa, int familia, double margem,
                 const OperacoesPrecos::Utilizador& utilizador, const OperacoesPrecos::Progresso& progresso)
{
    // Permission and margin are checked before the transaction begins, so a refusal has nothing to
    // undo.
    if (const OperacoesPrecos::Desfecho p = OperacoesPrecos::verificaPermissao(empresa, utilizador); !p)
        return de(p);
    if (!margemValida(margem))
        return de(OperacoesPrecos::recusa(QStringLiteral("A margem tem de ser maior ou igual a 0 e menor que 100!"), kTitulo));

    Dialecto::Transacao t(empresa);
    if (!t.activa())
        return de(OperacoesPrecos::falhaTransacao(t, empresa));
    QSqlQuery q(empresa);
    // The articles are read whole before the loop, because the loop reuses q for its updates and
    // that would end a read still in progress.
    std::vector<std::pair<QString, QString>> artigos;
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_COD, ART_NOME FROM vrelart WHERE ART_FAM = ? ORDER BY ART_COD"), {familia}))
        return de(OperacoesPrecos::falha(q, empresa));
    while (q.next())
        artigos.emplace_back(q.value(0).toString(), q.value(1).toString());
    const qint64 total = static_cast<qint64>(artigos.size());
    // An empty family reports 0 out of 1, so the total is never 0 in this first call.
    if (progresso)
        progresso(0, qMax<qint64>(total, 1));

    Desfecho r;
    QSqlQuery e(externa);
    e.setForwardOnly(true);
    qint64 feitas = 0;
    for (const auto& [codigo, nome] : artigos) {
        // An article that the other file does not hold still enters the result, with its three
        // prices empty.
        Linha l{codigo, nome, std::nullopt, std::nullopt, std::nullopt};
        if (!ModBD::corre(e, QStringLiteral("SELECT ART_PRC1, ART_PRC2 FROM vrelart WHERE ART_COD = ?"), {codigo}))
            return de(OperacoesPrecos::falha(e, externa));
        if (e.next()) {
            QStringList campos;
            QVariantList valores;
            // Each price: empty, not a finite number of 0 or more, or one whose new price the
            // column cannot hold keeps the company's price and is named in the log.
            for (int n = 1; n <= 2; ++n) {
                const QVariant v = e.value(n - 1);
                const QString artigo = QStringLiteral("O preço %1 do artigo ").arg(n) + codigo;
                // An empty price is logged but not counted in recusados, which is for values that
                // are present and unusable.
                if (v.isNull()) {
                    r.linhas << artigo + QStringLiteral(" está vazio na base de dados escolhida. O preço não foi alterado.");
                    continue;
                }
                const std::optional<double> preco = precoExterno(v);
                // Checked before rounding, which makes what it cannot round 0.
                const double subido = preco ? *preco / ((100 - margem) / 100) : 0;
                // NaN would pass the test below 0, so isfinite has to catch it. The raised price
                // is checked as well as the original, because it can be far larger: a margin of 99
                // multiplies the price by 100.
                if (!preco || !std::isfinite(*preco) || *preco < 0 || !ModBD::verificaValor(subido, {})) {
                    r.linhas << artigo + QStringLiteral(" na base de dados escolhida não é um preço válido (")
                                    + textoValor(v) + QStringLiteral("). O preço não foi alterado.");
                    ++r.recusados;
                    continue;
                }
                const double novo = precoComMargem(*preco, margem);
                // Only the first price keeps its original in the result, and the raise starts from
                // the unrounded value: 1.234 with a margin of 50 shows 1.23 and becomes 2.47,
                // where raising 1.23 would give 2.46.
                if (n == 1) {
                    l.precoCompra = ModMain::ArredondaValor(*preco, 2);
                    l.preco1 = novo;
                } else {
                    l.preco2 = novo;
                }
                // campos and valores grow together, so that each placeholder meets its value; the
                // code is added last, for the WHERE.
                campos << QStringLiteral("ART_PRC%1 = ?").arg(n);
                valores << novo;
            }
            // With neither price usable there would be no SET list, so no statement runs and the
            // article does not count as changed.
            if (!campos.isEmpty()) {
                valores << codigo;
                if (!ModBD::corre(q, QStringLiteral("UPDATE vrelart SET ") + campos.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE ART_COD = ?"),
                                  valores))
                    return de(OperacoesPrecos::falha(q, empresa));
                ++r.alterados;
            }
        }
        e.finish();
        r.artigos << l;
        // feitas advances only inside this call; nothing else reads it.
        if (progresso)
            progresso(++feitas, total);
    }
    // r is returned only after the commit, so alterados speaks of prices that were kept.
    if (!t.confirma())
        return de(OperacoesPrecos::falhaTransacao(t, empresa));
    return r;
}

} // namespace ImportacaoPrecos
