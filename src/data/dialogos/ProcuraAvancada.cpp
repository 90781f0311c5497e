/*
 * Searches one of three tables by a single condition on a field the user picks. catalogo() reads
 * the table's columns and gives each a kind; that list is then handed back to instrucao() or
 * instrucaoLegivel(), which look the requested field up in it, so only a name found there enters
 * the statement. instrucao() gives the bound statement that procura() runs, with the user's barred
 * document types left out, while instrucaoLegivel() gives a text with the value written in.
 * procura() tests the statement on one row before it builds the grid's row source.
 */
#include "data/dialogos/ProcuraAvancada.h"

#include "data/ConsultaGrelha.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/dialogos/Pesquisa.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ProcuraAvancada {

namespace {

// The kind of a column the data model does not know (user-defined header columns), from the
// type the driver reports.
TipoCampo tipoDoRegisto(const QSqlField& f, int* decimais)
{
    // decimais is written only for numbers; for the other kinds the caller's value stays. Types
    // not listed, such as a boolean or a time of day, count as text.
    switch (f.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *decimais = 0;
        return TipoCampo::Numero;
    case QMetaType::Float:
    case QMetaType::Double:
        *decimais = 4;
        return TipoCampo::Numero;
    case QMetaType::QDate:
        return TipoCampo::Data;
    case QMetaType::QDateTime:
        return TipoCampo::DataHora;
    default:
        return TipoCampo::Texto;
    }
}

// Gives nothing when the table or the column is not in the data model, and camposDe then falls
// back on the driver's type. The name is kept as the database spells it, not as the model does.
std::optional<Campo> tipoDoModelo(const Esquema::Tabela* t, const QString& nome, const QSqlField& f)
{
    const Esquema::Campo* c = t ? t->campo(nome) : nullptr;
    if (!c)
        return std::nullopt;
    Campo r;
    r.nome = nome;
    switch (c->tipo) {
    case Dialecto::TipoCampo::Pequeno:
    case Dialecto::TipoCampo::Inteiro:
    case Dialecto::TipoCampo::Longo:
    case Dialecto::TipoCampo::AutoNumero:
        r.tipo = TipoCampo::Numero;
        break;
    case Dialecto::TipoCampo::Numero:
    case Dialecto::TipoCampo::Duplo:
        r.tipo = TipoCampo::Numero;
        // Four places at most when the value is written as text; the whole-number kinds above keep
        // the decimais that Campo starts with.
        r.decimais = 4;
        break;
    case Dialecto::TipoCampo::Data:
        r.tipo = TipoCampo::Data;
        break;
    case Dialecto::TipoCampo::DataHora:
        r.tipo = TipoCampo::DataHora;
        break;
    case Dialecto::TipoCampo::Texto:
    case Dialecto::TipoCampo::Memo:
        r.tipo = TipoCampo::Texto;
        break;
    case Dialecto::TipoCampo::Chave: {
        // A number, or the GUID text of a company that keys by GUID: as the database holds it.
        int decimais = 0;
        // Only the kind matters here; the count of decimals that tipoDoRegisto writes is dropped.
        r.tipo = tipoDoRegisto(f, &decimais) == TipoCampo::Numero ? TipoCampo::Numero : TipoCampo::Texto;
        break;
    }
    }
    return r;
}

// Gives the first field of that name, case ignored, or nullptr. The pointer leads into the
// caller's list and is good only while that list lives unchanged.
const Campo* campoDe(const QList<Campo>& catalogo, const QString& nome)
{
    for (const Campo& c : catalogo)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The columns of the table's key, by table.
QStringList colunasChave(Tabela tabela)
{
    // A line needs both columns, as CAB_NUMERO is shared by the lines of one document; procura
    // keeps the order given here.
    switch (tabela) {
    case Tabela::Cabecalhos: return {QStringLiteral("CHAVE_CABECALHO")};
    case Tabela::Linhas: return {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA")};
    case Tabela::Movimentos: return {QStringLiteral("MV_NR")};
    }
    return {};
}

QString textoNumero(double v, int decimais)
{
    // QString::number writes "." in any locale, which the trimming below counts on. With 4
    // decimals, 12.5 becomes "12.5000" and then "12.5", 3 becomes "3", and 1.23456 is rounded to
    // "1.2346".
    QString t = QString::number(v, 'f', std::max(0, decimais));
    // Without this test, a whole number such as 100 would lose its own zeros.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

// The value as the field's kind takes it; nothing when it is not of that kind.
std::optional<QVariant> valorDoTipo(const Campo& c, const QVariant& v)
{
    switch (c.tipo) {
    case TipoCampo::Numero: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A null value that carries a numeric type converts to 0 with ok set, so it has to be
        // refused separately.
        if (!ok || v.isNull())
            return std::nullopt;
        // A whole value for a field without decimals is bound as an integer: 42.0 goes as 42. A
        // value of 42.5 stays a double instead of being cut to 42.
        if (c.decimais == 0 && d == static_cast<double>(static_cast<qint64>(d)))
            return QVariant(static_cast<qint64>(d));
        return QVariant(d);
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
        // Only the day is kept: 5 March 14:30 becomes 5 March for a Data field and 5 March 00:00
        // for a DataHora field.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid())
            return std::nullopt;
        return c.tipo == TipoCampo::Data ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0)));
    }
    case TipoCampo::Texto:
        // Text is not refused: a null value becomes an empty text.
        return QVariant(v.toString());
    }
    return std::nullopt;
}

// The fields of a table as its record describes them.
ResultadoDe<QList<Campo>> camposDe(QSqlDatabase db, const QString& nome, const QSqlRecord& r)
{
    // A record without columns counts as a failure, told by the connection's last error when it
    // holds one and by a general message otherwise.
    if (r.isEmpty()) {
        const QSqlError e = db.lastError();
        return e.isValid() ? ModBD::falhaDe(e, db)
                           : Resultado::falha(QStringLiteral("Não foi possível ler os campos de %1.").arg(nome));
    }
    const Esquema::Tabela* modelo = Esquema::tabela(nome);
    QList<Campo> campos;
    for (int i = 0; i < r.count(); ++i) {
        const QSqlField f = r.field(i);
        // A column whose name is not a valid identifier is left out of the catalogue, so no
        // request can name it.
        if (!Dialecto::identificadorValido(f.name()))
            continue;
        // The data model's kind takes precedence; the driver's type decides only for columns the
        // model lacks.
        if (auto c = tipoDoModelo(modelo, f.name(), f)) {
            campos << *c;
            continue;
        }
        Campo c;
        c.nome = f.name();
        c.tipo = tipoDoRegisto(f, &c.decimais);
        campos << c;
    }
    return campos;
}

} // namespace

// The table part of each statement comes from these fixed names, not from text the user gives.
QString nomeTabela(Tabela tabela)
{
    switch (tabela) {
    case Tabela::Cabecalhos: return QStringLiteral("vrelcabstk");
    case Tabela::Linhas: return QStringLiteral("vrellinstk");
    case Tabela::Movimentos: return QStringLiteral("vrelmov");
    }
    return {};
}

// The blanks around each operator are part of the text, as callers join it directly to the column
// and the value. " LIKE " serves only instrucaoLegivel; instrucao builds its Contenha condition
// through Dialecto::condicaoTexto.
QString operador(Condicao condicao)
{
    switch (condicao) {
    case Condicao::Igual: return QStringLiteral(" = ");
    case Condicao::MaiorOuIgual: return QStringLiteral(" >= ");
    case Condicao::MenorOuIgual: return QStringLiteral(" <= ");
    case Condicao::Contenha: return QStringLiteral(" LIKE ");
    }
    return QStringLiteral(" = ");
}

// Movements have no such pair of columns here, so callers must be ready for an empty answer.
std::optional<ColunasDocumento> colunasDocumento(Tabela tabela)
{
    switch (tabela) {
    case Tabela::Cabecalhos: return ColunasDocumento{QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S")};
    case Tabela::Linhas: return ColunasDocumento{QStringLiteral("TIPO_DOC_LS"), QStringLiteral("NRDOC_LS")};
    case Tabela::Movimentos: return std::nullopt;
    }
    return std::nullopt;
}

// The fields keep the order of the table's record. Their kinds later decide how instrucao converts
// and binds a value, so the list passed there must be the one read for the same table.
ResultadoDe<QList<Campo>> catalogo(QSqlDatabase db, Tabela tabela)
{
    const QString nome = nomeTabela(tabela);
    return ModBD::registo(db, nome).comValor([&](const QSqlRecord& r) { return camposDe(db, nome, r); });
}


// Unlike instrucao, this never fails and leaves out the condition on barred document types: an
// unknown field merely leaves the column and the value blank. A Contenha search for O'Neil in a
// text field ends in LIKE '%O''Neil%'.
QString instrucaoLegivel(const Pedido& pedido, const QList<Campo>& catalogo,
                         const std::function<QString(const QDate&)>& literalData)
{
    const Campo* c = campoDe(catalogo, pedido.campo);
    QString valor;
    if (c) {
        switch (c->tipo) {
        case TipoCampo::Numero:
            valor = textoNumero(pedido.valor.toDouble(), c->decimais);
            break;
        case TipoCampo::Data:
        case TipoCampo::DataHora: {
            const QDate d = pedido.valor.typeId() == QMetaType::QDateTime ? pedido.valor.toDateTime().date()
                                                                          : pedido.valor.toDate();
            // literalData may be empty; the day is then written in ISO form, without quotes.
            valor = literalData ? literalData(d) : d.toString(Qt::ISODate);
            break;
        }
        case TipoCampo::Texto: {
            QString t = pedido.valor.toString();
            t.replace(QLatin1Char('\''), QStringLiteral("''"));
            valor = pedido.condicao == Condicao::Contenha ? QStringLiteral("'%") + t + QStringLiteral("%'")
                                                          : QLatin1Char('\'') + t + QLatin1Char('\'');
            break;
        }
        }
    }
    return QStringLiteral("SELECT * FROM ") + nomeTabela(pedido.tabela) + QStringLiteral(" WHERE ")
         + (c ? c->nome : QString()) + operador(pedido.condicao) + valor;
}

// Checks come first: an unknown field, a name that cannot be quoted or a value of the wrong kind
// each give a failure before any SQL is built. From then on text and r.valores grow together. For
// a numeric header field equal to 15 and user 3, the marks are filled by 15 and then 3.
ResultadoDe<Dialecto::Comando> instrucao(TipoBD tipo, const Pedido& pedido, const QList<Campo>& catalogo,
                                         qint16 codUtil)
{
    const Campo* c = campoDe(catalogo, pedido.campo);
    if (!c)
        return Resultado::falha(QStringLiteral("O campo \"%1\" não existe em %2.")
                                    .arg(pedido.campo, nomeTabela(pedido.tabela)));
    // An empty result means the name cannot be quoted for this kind of database.
    const QString coluna = Dialecto::citaIdentificador(tipo, c->nome);
    if (coluna.isEmpty())
        return Resultado::falha(QStringLiteral("Nome de campo inválido: %1").arg(c->nome));
    const auto valor = valorDoTipo(*c, pedido.valor);
    if (!valor)
        return Resultado::falha(QStringLiteral("O valor não serve para o campo %1.").arg(c->nome));

    Dialecto::Comando r;
    r.sql = QStringLiteral("SELECT * FROM ") + nomeTabela(pedido.tabela) + QStringLiteral(" WHERE ");
    if (pedido.condicao == Condicao::Contenha) {
        // The value's text anywhere in the field's text: a number by its digits, a date by its
        // day (so that a date and time holds its date).
        QString texto;
        switch (c->tipo) {
        case TipoCampo::Numero:
            texto = textoNumero(valor->toDouble(), c->decimais);
            break;
        case TipoCampo::Data:
        case TipoCampo::DataHora:
            // valorDoTipo hands back a QDate for Data and a QDateTime for DataHora, so the day is
            // taken out according to the type held.
            texto = (valor->typeId() == QMetaType::QDate ? valor->toDate() : valor->toDateTime().date())
                        .toString(Qt::ISODate);
            break;
        case TipoCampo::Texto:
            texto = valor->toString();
            break;
        }
        r.sql += Dialecto::condicaoTexto(tipo, coluna, texto, false, r.valores);
    } else {
        r.sql += coluna + operador(pedido.condicao) + QLatin1Char('?');
        r.valores << *valor;
    }
    // Runs after the user's condition, since condicaoTiposPermitidos appends codUtil behind the
    // value already bound. The tables differ in the column that holds the type; a new table needs
    // its own case, or its statement would go out without this condition.
    switch (pedido.tabela) {
    case Tabela::Cabecalhos:
        r.sql += QStringLiteral(" AND ") + Pesquisa::condicaoTiposPermitidos(QStringLiteral("TIPO_DOC_S"), codUtil, r.valores);
        break;
    case Tabela::Linhas:
        r.sql += QStringLiteral(" AND ") + Pesquisa::condicaoTiposPermitidos(QStringLiteral("TIPO_DOC_LS"), codUtil, r.valores);
        break;
    case Tabela::Movimentos:
        // A movement posted by a document carries the document's type plus 1000.
        r.sql += QStringLiteral(" AND ")
               + Pesquisa::condicaoTiposPermitidos(QStringLiteral("MV_CDL"), codUtil, r.valores, 1000);
        break;
    }
    return r;
}

ResultadoDe<std::unique_ptr<ModBD::FonteConsulta>> procura(QSqlDatabase db, const Pedido& pedido,
                                                           const QList<Campo>& catalogo, qint16 codUtil)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    // The tests that need no database, on the field and the value, end here; the failure is passed
    // on as a plain Resultado because the two ResultadoDe types differ.
    const auto comando = instrucao(tipo, pedido, catalogo, codUtil);
    if (!comando)
        return static_cast<const Resultado&>(comando);
    {
        // The statement once, for its first row: a failure here keeps the database's code.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Limited to one row, as only success or failure matters here and the rows themselves are
        // not read. The block ends the query before the row source is built on the same
        // connection.
        if (!ModBD::corre(q, Dialecto::primeiras(tipo, comando->sql, 1), comando->valores)) {
            Resultado r = ModBD::falhaDe(q, db);
            // Only a missing message is filled in; whatever else falhaDe reported stays in r.
            if (r.mensagem.isEmpty())
                r.mensagem = db.isOpen() ? QStringLiteral("A procura falhou.")
                                         : QStringLiteral("A base de dados não está aberta.");
            return r;
        }
    }
    // Takes the full statement, not the one limited to a row, and can still report an error of its
    // own.
    auto fonte = std::make_unique<ModBD::FonteConsulta>(db, comando->sql, comando->valores);
    if (!fonte->erro().isEmpty())
        return Resultado::falha(fonte->erro());
    QList<int> chave;
    const QList<Grelhas::Coluna> colunas = fonte->colunas();
    // SELECT * leaves the positions to the database, so the key columns are found by name, case
    // ignored. Looping over the names outside keeps the key's order, CAB_NUMERO before CAB_LINHA,
    // wherever they stand in the table; a name not found adds nothing.
    for (const QString& nome : colunasChave(pedido.tabela))
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas.at(i).nome.compare(nome, Qt::CaseInsensitive) == 0)
                chave << i;
    fonte->defineChave(chave);
    return fonte;
}

} // namespace ProcuraAvancada
