#include "data/documentos/CamposUtilizador.h"

#include "data/DialectoDdl.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"

#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

const QString kTabela = QStringLiteral("vrelcabstk");

bool colunaDoUtilizador(const QString& nome)
{
    return nome.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
}

TipoCampoUtilizador tipoDe(const std::optional<Dialecto::TipoCampo>& tipo)
{
    using Dialecto::TipoCampo;
    if (!tipo)
        return TipoCampoUtilizador::Outro;
    switch (*tipo) {
    case TipoCampo::Pequeno: return TipoCampoUtilizador::Pequeno;
    case TipoCampo::Inteiro:
    case TipoCampo::Longo: return TipoCampoUtilizador::Inteiro;
    case TipoCampo::Numero:
    case TipoCampo::Duplo: return TipoCampoUtilizador::Decimal;
    case TipoCampo::Data: return TipoCampoUtilizador::Data;
    case TipoCampo::DataHora: return TipoCampoUtilizador::DataHora;
    case TipoCampo::Texto: return TipoCampoUtilizador::Texto;
    case TipoCampo::Memo: return TipoCampoUtilizador::TextoLongo;
    case TipoCampo::Chave:
    case TipoCampo::AutoNumero: break;
    }
    return TipoCampoUtilizador::Outro;
}

} // namespace

ResultadoDe<QList<CampoUtilizador>> leCamposUtilizador(QSqlDatabase db)
{
    const ResultadoDe<QList<Dialecto::ColunaTabela>> colunas = Dialecto::colunasTabela(db, kTabela);
    if (!colunas)
        return Resultado(colunas);
    QList<CampoUtilizador> campos;
    for (const Dialecto::ColunaTabela& c : *colunas) {
        if (!colunaDoUtilizador(c.nome))
            continue;
        CampoUtilizador f;
        f.sColuna = c.nome;
        f.tipo = tipoDe(c.tipo);
        f.iTamanho = f.tipo == TipoCampoUtilizador::Texto ? c.tamanho : 0;
        campos << f;
    }
    return campos;
}

QVariant valorInicial(const CampoUtilizador& campo, const QDate& hoje)
{
    return valorDeCampo(campo, QVariant(), hoje);
}

QVariant valorDeCampo(const CampoUtilizador& campo, const QVariant& guardado, const QDate& hoje)
{
    switch (campo.tipo) {
    case TipoCampoUtilizador::Pequeno:
    case TipoCampoUtilizador::Inteiro: return qint64(std::llround(valorNumerico(guardado)));
    case TipoCampoUtilizador::Decimal: return valorNumerico(guardado);
    case TipoCampoUtilizador::Data: {
        const QDate d = dataDeCampo(guardado);
        return d.isValid() ? d : hoje;
    }
    case TipoCampoUtilizador::DataHora: {
        const QDateTime d = dataHoraDeCampo(guardado);
        return d.isValid() ? d : QDateTime(hoje, QTime(0, 0));
    }
    case TipoCampoUtilizador::Texto:
    case TipoCampoUtilizador::TextoLongo: return guardado.isNull() ? QString() : guardado.toString();
    case TipoCampoUtilizador::Outro: break;
    }
    return {};
}

ResultadoDe<std::optional<QVariantList>> leValoresUtilizador(QSqlDatabase db, const QVariant& vChave,
                                                             const QList<CampoUtilizador>& campos,
                                                             const QDate& hoje)
{
    std::optional<QVariantList> r;
    if (vChave.isNull() || !vChave.isValid())
        return r;
    // The names come from the table's own description: quoted as read.
    const TipoBD tipo = Dialecto::tipoDe(db);
    QStringList colunas{QStringLiteral("CHAVE_CABECALHO")};
    for (const CampoUtilizador& c : campos)
        if (c.tipo != TipoCampoUtilizador::Outro)
            colunas << Dialecto::citaNomeLido(tipo, c.sColuna);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT %1 FROM vrelcabstk WHERE CHAVE_CABECALHO = ?").arg(colunas.join(QStringLiteral(", "))),
                      {vChave}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return r;
    QVariantList valores;
    int i = 1;
    for (const CampoUtilizador& c : campos)
        valores << (c.tipo == TipoCampoUtilizador::Outro ? QVariant() : valorDeCampo(c, q.value(i++), hoje));
    r = valores;
    return r;
}

Resultado gravaValoresUtilizador(QSqlDatabase db, const QVariant& vChave, const ValoresUtilizador& valores)
{
    if (valores.isEmpty())
        return {};
    const ResultadoDe<QList<CampoUtilizador>> campos = leCamposUtilizador(db);
    if (!campos)
        return campos;
    QStringList atribuicoes;
    QVariantList ligados;
    for (const ValorUtilizador& v : valores) {
        const CampoUtilizador* campo = nullptr;
        for (const CampoUtilizador& c : *campos)
            if (c.sColuna.compare(v.sColuna, Qt::CaseInsensitive) == 0)
                campo = &c;
        // A real column of the table: its name as the table has it, quoted as read.
        const QString citado = campo ? Dialecto::citaNomeLido(Dialecto::tipoDe(db), campo->sColuna) : QString();
        if (!campo)
            return Resultado::falha(
                QStringLiteral("A coluna \"%1\" não é um campo específico do cabeçalho dos documentos.").arg(v.sColuna));
        atribuicoes << citado + QStringLiteral(" = ?");
        ligados << v.valor;
    }
    ligados << vChave;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?").arg(atribuicoes.join(QStringLiteral(", "))),
                      ligados))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace Movimentos
