/*
 * Lists the columns of the document header table and adds or drops those that belong to the user.
 * Each operation checks the profile first, then its arguments, and only then asks the dialect for
 * a statement and runs it. Types travel as numeric codes: listing turns the dialect's kinds into
 * codes, and adding accepts just the codes in the offered list. That list, the conversion and the
 * tests for 202 and 203 have to agree.
 */
#include "data/administracao/ColunasDocumento.h"

#include "data/Dialecto.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"

#include <QSqlQuery>

#include <algorithm>
#include <QSqlRecord>

namespace Administracao {

namespace {

// The query in colunasDocumento writes this table name out again, so a change here must be made
// there too.
const QString kTabelaCabecalhos = QStringLiteral("vrelcabstk");

// Several kinds share a code, so it cannot be turned back into the exact kind: an AutoNumero and a
// Longo both give 3. A column without a known kind gives 0, which is not in the offered list.
int codigoDoTipo(const std::optional<Dialecto::TipoCampo>& tipo)
{
    using Dialecto::TipoCampo;
    if (!tipo)
        return 0;
    switch (*tipo) {
    case TipoCampo::Pequeno: return 2;
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::Chave:
    case TipoCampo::AutoNumero: return 3;
    case TipoCampo::Numero:
    case TipoCampo::Duplo: return 5;
    case TipoCampo::Data: return 7;
    case TipoCampo::DataHora: return 135;
    case TipoCampo::Texto: return 202;
    case TipoCampo::Memo: return 203;
    }
    return 0;
}

Resultado recusaProtectorBD(const QString& texto)
{
    return Resultado::recusada(texto, kTituloProtectorBD, Prompt::Icone::Exclamacao);
}

} // namespace

const QList<TipoColunaDocumento>& tiposColunaDocumento()
{
    static const QList<TipoColunaDocumento> tipos = {
        {2, QString::fromUtf8("Número Inteiro"), 2},
        {3, QString::fromUtf8("Número Longo"), 4},
        {5, QString::fromUtf8("Número Duplo"), 8},
        {7, QStringLiteral("Data/Hora"), 8},
        {135, QStringLiteral("Data/Hora (SQL)"), 16},
        {202, QStringLiteral("Texto"), 255},
        {203, QStringLiteral("Memo"), 536870910},
    };
    return tipos;
}

QString nomeTipoColuna(int codigo)
{
    for (const TipoColunaDocumento& t : tiposColunaDocumento())
        if (t.codigo == codigo)
            return t.nome;
    return QString::number(codigo);
}

// The empty answer also serves adicionaColuna as its test for an unknown type.
std::optional<qint64> tamanhoTipoColuna(int codigo)
{
    for (const TipoColunaDocumento& t : tiposColunaDocumento())
        if (t.codigo == codigo)
            return t.tamanho;
    return std::nullopt;
}

// Looks at the first letter alone. Whether the rest of the name is acceptable is decided by
// nomeColunaUtilizadorValido, which adding and dropping both call before building a statement.
bool colunaDoUtilizador(const QString& nome)
{
    return nome.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
}

QString textoCampoSistema()
{
    return QString::fromUtf8("Este é um campo de sistema e não pode ser eliminado!");
}

QString textoCampoSistemaAlterar()
{
    return QString::fromUtf8("Este é um campo de sistema e não pode ser alterado!");
}

QString textoNomeInvalido()
{
    return QString::fromUtf8("Não introduziu um nome de campo válido!");
}

QString textoPerguntaEliminar()
{
    return QStringLiteral("Deseja realmente eliminar este campo?");
}

ResultadoDe<QList<ColunaDocumento>> colunasDocumento(QSqlDatabase db, const QString& perfil)
{
    if (Resultado r = exigeAdministrador(perfil); !r)
        return r;
    const ResultadoDe<QList<Dialecto::ColunaTabela>> colunas = Dialecto::colunasTabela(db, kTabelaCabecalhos);
    if (!colunas)
        return Resultado(colunas);
    QList<ColunaDocumento> r;
    for (const Dialecto::ColunaTabela& c : *colunas) {
        ColunaDocumento d;
        d.nome = c.nome;
        d.tipo = codigoDoTipo(c.tipo);
        // A text shows the size of its own column, for example 50; a code 3 column shows 4 from
        // the list, and code 0 shows 0.
        d.tamanho = d.tipo == 202 ? c.tamanho : tamanhoTipoColuna(d.tipo).value_or(0);
        r << d;
    }

    // The size of each value of one stored header: the characters of a text, the size of its
    // type for any other value; nothing for a Null or when the table holds no header.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The statement gives no order, so which header supplies the example values is up to the
    // database.
    if (!ModBD::corre(q, Dialecto::primeiras(Dialecto::tipoDe(db), QStringLiteral("SELECT * FROM vrelcabstk"), 1), {}))
        return ModBD::falhaDe(q, db);
    if (q.next()) {
        const QSqlRecord registo = q.record();
        for (ColunaDocumento& d : r) {
            // Matched by name, so the two column lists need not be in the same order. A column
            // missing from the record keeps an empty description.
            const int i = registo.indexOf(d.nome);
            if (i < 0)
                continue;
            const QVariant v = q.value(i);
            if (v.isNull())
                continue;
            // A text holding "Lisboa" gives "6", whatever the size of its column; a code 5 value
            // gives "8".
            const bool texto = d.tipo == 202 || d.tipo == 203;
            d.descricao = QString::number(texto ? qint64(v.toString().size()) : d.tamanho);
        }
    }
    return r;
}

Resultado adicionaColuna(QSqlDatabase db, const QString& perfil, const QString& nome, int tipo, qint64 tamanho)
{
    if (Resultado r = exigeAdministrador(perfil); !r)
        return r;
    if (!Dialecto::nomeColunaUtilizadorValido(nome))
        return recusaProtectorBD(textoNomeInvalido());
    if (!tamanhoTipoColuna(tipo))
        return recusaProtectorBD(QString::fromUtf8("Escolha o tipo do campo."));
    // Applies to code 202 only. For the other types the size given is ignored, even when it is
    // negative.
    if (tipo == 202 && (tamanho < 1 || tamanho > 4000))
        return recusaProtectorBD(QString::fromUtf8("O tamanho de um campo de texto vai de 1 a 4000 caracteres."));
    const ResultadoDe<QList<Dialecto::ColunaTabela>> existentes = Dialecto::colunasTabela(db, kTabelaCabecalhos);
    if (!existentes)
        return Resultado(existentes);
    // Counts with the same prefix rule as the rest of the file. With 499 user columns one more is
    // accepted; with 500 it is refused.
    if (std::count_if(existentes->cbegin(), existentes->cend(), [](const Dialecto::ColunaTabela& c) { return colunaDoUtilizador(c.nome); })
        >= kMaximoColunasUtilizador)
        return recusaProtectorBD(QString::fromUtf8("Os documentos já têm %1 campos próprios, o máximo que o programa aceita.")
                                     .arg(kMaximoColunasUtilizador));
    // The cast to int loses nothing, as a text size is already known to lie between 1 and 4000.
    // Types without a chosen size pass 0.
    const ResultadoDe<QString> sql =
        Dialecto::sqlAdicionaColunaUtilizador(db, kTabelaCabecalhos, nome, tipo, tipo == 202 ? int(tamanho) : 0);
    if (!sql)
        return sql;
    QSqlQuery q(db);
    // The columns read above were only counted, not compared with the new name, so a duplicate
    // comes back from the database as a failure of this statement.
    if (!ModBD::corre(q, *sql, {}))
        return ModBD::falhaDe(q, db);
    return {};
}

Resultado eliminaColuna(QSqlDatabase db, const QString& perfil, const QString& nome, const ConfirmaColuna& confirma)
{
    if (Resultado r = exigeAdministrador(perfil); !r)
        return r;
    // The prefix is tested before the full name rule, so a program column gets the system-field
    // message, and only a name starting with "x" can be told it is invalid.
    if (!colunaDoUtilizador(nome))
        return recusaProtectorBD(textoCampoSistema());
    if (!Dialecto::nomeColunaUtilizadorValido(nome))
        return recusaProtectorBD(textoNomeInvalido());
    const Prompt::Mensagem pergunta{textoPerguntaEliminar(), kTituloProtectorBD, Prompt::Botoes::SimNao,
                                    Prompt::Icone::Pergunta, 1};
    // An empty function counts as a "no": calling it would throw, and a column must not be dropped
    // without an answer. The statement is built only after the "yes".
    if (!confirma || !confirma(pergunta))
        return Resultado::desistencia();
    const ResultadoDe<QString> sql = Dialecto::sqlRemoveColunaUtilizador(db, kTabelaCabecalhos, nome);
    if (!sql)
        return sql;
    QSqlQuery q(db);
    if (!ModBD::corre(q, *sql, {}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace Administracao
