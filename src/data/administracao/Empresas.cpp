#include "data/administracao/Empresas.h"

#include "data/Dialecto.h"
#include "data/Esquema.h"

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

bool listaEmpresas(QSqlDatabase db, QList<EmpresaLista>* lista, QString* erro)
{
    lista->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT l.EMPCOD, l.EMPNOME, d.EMPCOD FROM mainempresas l "
                               "LEFT JOIN mainempresa d ON d.EMPCOD = l.EMPCOD ORDER BY l.EMPCOD"))) {
        *erro = q.lastError().text();
        return false;
    }
    while (q.next()) {
        EmpresaLista e;
        e.codigo = q.value(0).toInt();
        e.nome = textoGuardadoParaMostrar(q.value(1).toString());
        e.temDetalhes = !q.value(2).isNull();
        lista->append(e);
    }
    return true;
}

int proximoCodigoEmpresa(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT MAX(EMPCOD) FROM mainempresa")) && q.next() && !q.value(0).isNull())
        return q.value(0).toInt() + 1;
    return 1;
}

bool leEmpresa(QSqlDatabase db, int codigo, QVariantMap* dados, QString* erro)
{
    dados->clear();
    const QStringList colunas = colunasEmpresa();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM mainempresa WHERE EMPCOD = ?").arg(colunas.join(QStringLiteral(", "))));
    q.addBindValue(codigo);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        *erro = QString::fromUtf8("Esta empresa não se encontra na base de dados!");
        return false;
    }
    for (int i = 0; i < colunas.size(); ++i) {
        QVariant v = q.value(i);
        if (colunaTexto(colunas.at(i)) && !v.isNull())
            v = textoGuardadoParaMostrar(v.toString());
        dados->insert(colunas.at(i), v);
    }
    return true;
}

bool gravaEmpresa(QSqlDatabase db, int codigo, const QVariantMap& dados, bool nova, QString* erro)
{
    if (codigo < 0 || codigo > 999) {
        *erro = QString::fromUtf8("O código da empresa tem de estar entre 0 e 999.");
        return false;
    }
    const QString nome = dados.value(QStringLiteral("EMPNOME")).toString().trimmed();
    if (nome.isEmpty()) {
        *erro = QString::fromUtf8("Indique o nome da empresa.");
        return false;
    }
    const QStringList colunas = colunasEmpresa();
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);

    Dialecto::Transacao t(db);
    if (!t.activa()) {
        *erro = t.erro();
        return false;
    }
    QSqlQuery q(db);
    auto falha = [&] {
        *erro = q.lastError().text();
        return false;
    };
    if (nova) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM mainempresas WHERE EMPCOD = ?"));
        q.addBindValue(codigo);
        if (!q.exec() || !q.next())
            return falha();
        const int naLista = q.value(0).toInt();
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM mainempresa WHERE EMPCOD = ?"));
        q.addBindValue(codigo);
        if (!q.exec() || !q.next())
            return falha();
        if (naLista + q.value(0).toInt() > 0) {
            *erro = QString::fromUtf8("Já existe uma empresa com o código %1.").arg(codigo);
            return false;
        }
    }

    QStringList todas{QStringLiteral("EMPCOD")};
    todas << colunas;
    q.prepare(Dialecto::upsert(tipo, QStringLiteral("mainempresa"), todas, {QStringLiteral("EMPCOD")}));
    q.addBindValue(codigo);
    for (const QString& c : colunas) {
        QVariant v = dados.value(c);
        if (c == QLatin1String("EMPNOME"))
            v = nome;
        q.addBindValue(v);
    }
    if (!q.exec())
        return falha();

    q.prepare(Dialecto::upsert(tipo, QStringLiteral("mainempresas"), {QStringLiteral("EMPCOD"), QStringLiteral("EMPNOME")},
                               {QStringLiteral("EMPCOD")}));
    q.addBindValue(codigo);
    q.addBindValue(nome);
    if (!q.exec())
        return falha();

    if (!t.confirma()) {
        *erro = t.erro();
        return false;
    }
    return true;
}

namespace {

bool apaga(QSqlDatabase db, int codigo, const QStringList& tabelas, QString* erro)
{
    Dialecto::Transacao t(db);
    if (!t.activa()) {
        *erro = t.erro();
        return false;
    }
    for (const QString& tabela : tabelas) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE EMPCOD = ?").arg(tabela));
        q.addBindValue(codigo);
        if (!q.exec()) {
            *erro = q.lastError().text();
            return false;
        }
    }
    if (!t.confirma()) {
        *erro = t.erro();
        return false;
    }
    return true;
}

} // namespace

bool eliminaEmpresa(QSqlDatabase db, int codigo, QString* erro)
{
    return apaga(db, codigo, {QStringLiteral("mainempresa"), QStringLiteral("mainempresas")}, erro);
}

bool eliminaReferenciaEmpresa(QSqlDatabase db, int codigo, QString* erro)
{
    return apaga(db, codigo, {QStringLiteral("mainempresas")}, erro);
}

} // namespace Tivorn
