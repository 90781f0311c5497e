#include "data/administracao/Empresas.h"

#include "base/ModMain.h"
#include "data/Chaves.h"
#include "data/ModBD.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Tivorn {

QStringList colunasEmpresa()
{
    QStringList r;
    if (const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa")))
        for (const Esquema::Campo& c : t->campos)
            if (c.nome.compare(QLatin1String("EMPCOD"), Qt::CaseInsensitive) != 0)
                r << c.nome;
    return r;
}

bool colunaTexto(const QString& coluna)
{
    const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("mainempresa"));
    const Esquema::Campo* c = t ? t->campo(coluna) : nullptr;
    return c && (c->tipo == Dialecto::TipoCampo::Texto || c->tipo == Dialecto::TipoCampo::Memo);
}

QString textoGuardadoParaMostrar(const QString& texto)
{
    QString t = texto;
    t.replace(QChar(0x00DE), QLatin1Char('\''));
    return t;
}

ResultadoDe<QList<EmpresaLista>> listaEmpresas(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT l.EMPCOD, l.EMPNOME, d.EMPCOD FROM mainempresas l "
                               "LEFT JOIN mainempresa d ON d.EMPCOD = l.EMPCOD ORDER BY l.EMPCOD"), {}))
        return ModBD::falhaCompletaDe(q, db);
    QList<EmpresaLista> lista;
    while (q.next()) {
        EmpresaLista e;
        e.codigo = q.value(0).toInt();
        e.nome = textoGuardadoParaMostrar(q.value(1).toString());
        e.temDetalhes = !q.value(2).isNull();
        lista.append(e);
    }
    return lista;
}

int proximoCodigoEmpresa(QSqlDatabase db)
{
    const ResultadoDe<QVariant> k = Chaves::nova(db, QStringLiteral("mainempresa"), QStringLiteral("EMPCOD"), false);
    return k ? k->toInt() : 1;
}

ResultadoDe<QVariantMap> leEmpresa(QSqlDatabase db, int codigo)
{
    const QStringList colunas = colunasEmpresa();
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM mainempresa WHERE EMPCOD = ?").arg(colunas.join(QStringLiteral(", "))),
                      {codigo}))
        return ModBD::falhaCompletaDe(q, db);
    if (!q.next())
        return Resultado::falha(QString::fromUtf8("Esta empresa não se encontra na base de dados!"));
    QVariantMap dados;
    for (int i = 0; i < colunas.size(); ++i) {
        QVariant v = q.value(i);
        if (colunaTexto(colunas.at(i)) && !v.isNull())
            v = textoGuardadoParaMostrar(v.toString());
        dados.insert(colunas.at(i), v);
    }
    return dados;
}

Resultado gravaEmpresa(QSqlDatabase db, int codigo, const QVariantMap& dados, bool nova)
{
    if (codigo < 0 || codigo > 999)
        return Resultado::falha(QString::fromUtf8("O código da empresa tem de estar entre 0 e 999."));
    const QString nome = dados.value(QStringLiteral("EMPNOME")).toString().trimmed();
    if (nome.isEmpty())
        return Resultado::falha(QString::fromUtf8("Indique o nome da empresa."));
    if (Resultado r = Validacao::nome(QStringLiteral("mainempresa"), QStringLiteral("EMPNOME"),
                                      QString::fromUtf8("Nome da empresa"), nome);
        !r)
        return r;
    const QStringList colunas = colunasEmpresa();
    for (const QString& c : colunas) {
        const QVariant v = dados.value(c);
        if (c == QLatin1String("EMPNOME") || !colunaTexto(c) || !v.isValid() || v.isNull())
            continue;
        if (Resultado r = Validacao::tamanho(QStringLiteral("mainempresa"), c, QString(), v.toString()); !r)
            return r;
    }
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);

    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    if (nova) {
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = ?"), {codigo}) || !q.next())
            return ModBD::falhaCompletaDe(q, db);
        const int naLista = q.value(0).toInt();
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = ?"), {codigo}) || !q.next())
            return ModBD::falhaCompletaDe(q, db);
        if (naLista + q.value(0).toInt() > 0)
            return Resultado::falha(QString::fromUtf8("Já existe uma empresa com o código %1.").arg(codigo));
    }

    QStringList todas{QStringLiteral("EMPCOD")};
    todas << colunas;
    QVariantList valores{codigo};
    for (const QString& c : colunas)
        valores << (c == QLatin1String("EMPNOME") ? QVariant(nome) : dados.value(c));
    if (!ModBD::corre(q, Dialecto::upsert(tipo, QStringLiteral("mainempresa"), todas, {QStringLiteral("EMPCOD")}), valores))
        return ModBD::falhaCompletaDe(q, db);
    if (!ModBD::corre(q,
                      Dialecto::upsert(tipo, QStringLiteral("mainempresas"),
                                       {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")}, {QStringLiteral("EMPCOD")}),
                      {codigo, nome}))
        return ModBD::falhaCompletaDe(q, db);

    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);

    // On a server the company's database is made with it, so that it opens from the start (on
    // the file kind its file is offered for creation at its first opening). Saving the company
    // again makes the database that could not be made then.
    if (const Resultado r = ModBD::garanteBDEmpresaServidor(codigo, ModMain::ctx().bUseGUIDConfiguracao); !r)
        return Resultado::falha(QString::fromUtf8("A empresa foi gravada, mas não foi possível criar a sua base de dados no "
                                                  "servidor:\n%1\nGrave a empresa de novo para a criar.")
                                    .arg(r.mensagem),
                                r.origem, r.codigo, r.tipo);
    return {};
}

namespace {

Resultado apaga(QSqlDatabase db, int codigo, const QStringList& tabelas)
{
    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    for (const QString& tabela : tabelas) {
        QSqlQuery q(db);
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM %1 WHERE EMPCOD = ?").arg(tabela), {codigo}))
            return ModBD::falhaCompletaDe(q, db);
    }
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

} // namespace

Resultado eliminaEmpresa(QSqlDatabase db, int codigo)
{
    return apaga(db, codigo, {QStringLiteral("mainempresa"), QStringLiteral("mainempresas")});
}

Resultado eliminaReferenciaEmpresa(QSqlDatabase db, int codigo)
{
    return apaga(db, codigo, {QStringLiteral("mainempresas")});
}

} // namespace Tivorn
