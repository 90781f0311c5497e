#include "data/ResultadoBD.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoErros.h"
#include "data/RepeticaoConflitos.h"
#include "data/Esquema.h"
#include "data/SaudeLigacao.h"
#include "data/empresa/AberturaEmpresa.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDebug>
#include <algorithm>
#include <optional>

namespace ModBD {

QString textoTabelaEmFalta(const QString& tabela)
{
    const auto& empresa = Esquema::tabelasEmpresa();
    if (!tabela.isEmpty() && std::any_of(empresa.cbegin(), empresa.cend(), [&](const Esquema::Tabela& t) {
            return t.nome.compare(tabela, Qt::CaseInsensitive) == 0;
        }))
        return Empresas::textoTabelasEmFalta({tabela});
    return tabela.isEmpty() ? QString::fromUtf8("A instrução nomeia uma tabela que a base de dados não tem.")
                            : QString::fromUtf8("A base de dados não tem a tabela %1.").arg(tabela);
}

QString textoSoLeitura(Dialecto::SoLeitura causa, const QString& ficheiro)
{
    const QFileInfo f(ficheiro);
    switch (causa) {
    case Dialecto::SoLeitura::Pasta:
        return QString::fromUtf8("A pasta \"%1\", onde está o ficheiro %2 da base de dados, só permite leitura: o programa "
                                 "não pode gravar nela. Peça ao responsável pelo computador que dê a quem usa o programa "
                                 "permissão para escrever nessa pasta.")
            .arg(QDir::toNativeSeparators(f.absolutePath()), f.fileName());
    case Dialecto::SoLeitura::Ficheiro:
        return QString::fromUtf8("O ficheiro \"%1\" da base de dados só permite leitura: o programa não pode gravar nele. "
                                 "Retire-lhe o atributo só de leitura, ou peça ao responsável pelo computador que dê a quem "
                                 "usa o programa permissão para escrever nele.")
            .arg(QDir::toNativeSeparators(f.absoluteFilePath()));
    case Dialecto::SoLeitura::Nenhum: break;
    }
    return {};
}

QString textoSoLeitura(const QSqlError& erro, const QString& ficheiro)
{
    return textoSoLeitura(Dialecto::soLeituraSqlite(erro, ficheiro), ficheiro);
}

QString textoSoLeitura(const QSqlDatabase& db)
{
    return textoSoLeitura(Dialecto::soLeituraSqlite(db), db.databaseName());
}

namespace {
// A table the database lacks, in the program's words, the engine's to the log.
std::optional<Resultado> falhaTabela(const QSqlError& e, const QSqlDatabase& db)
{
    QString tabela;
    if (!Dialecto::erroTabelaEmFalta(e, Dialecto::tipoDe(db), &tabela))
        return std::nullopt;
    qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2): %3").arg(db.driverName(), e.nativeErrorCode(), e.text());
    return Resultado::falha(textoTabelaEmFalta(tabela), db.driverName(), e.nativeErrorCode().trimmed());
}
} // namespace

Resultado falhaDe(const QSqlError& e, const QSqlDatabase& db, const QString& mensagem)
{
    const Resultado::Tipo tipo = Dialecto::tipoFalha(e, Dialecto::tipoDe(db));
    if (tipo == Resultado::Tipo::LigacaoPerdida)
        marcaLigacaoPerdida(db.driver());
    Resultado r = Resultado::falha(mensagem, db.driverName(), e.nativeErrorCode().trimmed(), tipo);
    // A lock, a deadlock or a cluster node not yet ready, a privilege refused, a full disk or a
    // value too long for its column is told the same way wherever it is met (a save's checks, a
    // report, a list, an import), never in the engine's words.
    if (tipo == Resultado::Tipo::Conflito
        || (tipo == Resultado::Tipo::Geral
            && Dialecto::causaEscrita(e, Dialecto::tipoDe(db)) != Dialecto::CausaEscrita::Nenhuma))
        r.mensagem = textoFalhaBD(r, db);
    return r;
}

namespace {
// A connection lost, or a server that cannot be reached (the statement then fails on a closed
// connection with no text at all): the connection is marked, so that the next statement opens
// it again, and the failure says which server in Portuguese, never the driver's raw text.
std::optional<Resultado> falhaLigacao(const QSqlError& e, const QSqlDatabase& db)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    if (tipo == Dialecto::TipoBD::SQLite)
        return std::nullopt;
    const bool perdida = Dialecto::erroLigacaoPerdida(e, tipo);
    const bool semTexto = e.text().trimmed().isEmpty() && ligacaoMarcadaPerdida(db.driver());
    if (!perdida && !semTexto)
        return std::nullopt;
    marcaLigacaoPerdida(db.driver());
    return Resultado::falha(textoServidorInacessivel(db), db.driverName(), e.nativeErrorCode().trimmed(),
                            Resultado::Tipo::LigacaoPerdida);
}

// A query's failure: a write it sent alone whose answer was lost is not known yet.
Resultado comDesfechoDaEscrita(Resultado r, const QSqlQuery& q, const QSqlDatabase& db)
{
    if (tomaEscritaPorConfirmar(db.driver(), q.lastQuery()) && r.ligacaoPerdida()) {
        r.mensagem = textoOperacaoPorConfirmar(db);
        r.desfecho = Resultado::Desfecho::PorConfirmar;
    }
    return r;
}
} // namespace

Resultado falhaDe(const QSqlError& e, const QSqlDatabase& db)
{
    if (std::optional<Resultado> l = falhaLigacao(e, db))
        return *l;
    if (std::optional<Resultado> t = falhaTabela(e, db))
        return *t;
    const QString t = e.databaseText().trimmed();
    return falhaDe(e, db, t.isEmpty() ? e.text().trimmed() : t);
}

Resultado falhaDe(const QSqlQuery& q, const QSqlDatabase& db)
{
    return comDesfechoDaEscrita(falhaDe(q.lastError(), db), q, db);
}

Resultado falhaCompletaDe(const QSqlQuery& q, const QSqlDatabase& db)
{
    if (std::optional<Resultado> l = falhaLigacao(q.lastError(), db))
        return comDesfechoDaEscrita(*l, q, db);
    if (std::optional<Resultado> t = falhaTabela(q.lastError(), db))
        return *t;
    return falhaDe(q.lastError(), db, q.lastError().text());
}

Resultado falhaDaTransacao(const QSqlDatabase& db, const Dialecto::Transacao& t)
{
    const QSqlError& e = t.erroBD();
    // A COMMIT answered with anything but OK or a certain rollback is in doubt
    // (respostaConfirmacao): a lost connection's failure, which every writer looks up; the
    // engine's words go to the log.
    if (t.falhouConfirmacao() && Dialecto::tipoDe(db) != Dialecto::TipoBD::SQLite
        && confirmacaoEmDuvida(e, Dialecto::tipoDe(db))) {
        marcaConfirmacaoEmDuvida(db.driver(), causaDuvida(e, Dialecto::tipoDe(db)));
        if (!Dialecto::erroLigacaoPerdida(e, Dialecto::tipoDe(db)))
            qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2) na confirmação: %3")
                                        .arg(db.driverName(), e.nativeErrorCode().trimmed(), t.erro());
        return Resultado::falha(textoServidorInacessivel(db), db.driverName(), e.nativeErrorCode().trimmed(),
                                Resultado::Tipo::LigacaoPerdida);
    }
    if (e.isValid())
        return falhaDe(e, db, t.erro());
    return falhaDe(QSqlError(QString(), t.erro(), QSqlError::TransactionError), db);
}

Resultado falhaTransacao(const QSqlDatabase& db, const Dialecto::Transacao& t)
{
    Resultado r = falhaDaTransacao(db, t);
    if (!r.ligacaoPerdida() || !t.falhouConfirmacao())
        return comTextoUtilizador(r, db);
    qWarning().noquote() << QStringLiteral("Base de dados (%1, erro %2): %3").arg(r.origem, r.codigo, r.mensagem);
    r.mensagem = textoOperacaoPorConfirmar(db, causaConfirmacaoEmDuvida(db.driver()));
    r.desfecho = Resultado::Desfecho::PorConfirmar;
    return r;
}

QString textoErroBD(const Resultado& r)
{
    bool ok = false;
    qint64 n = r.codigo.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    // "Error # " and the number as the program has always formatted it: a non-negative number
    // with a leading blank where the sign would stand.
    const QString numero = n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
    return QStringLiteral("Error # ") + numero + QStringLiteral(" was generated by ") + r.origem + QLatin1Char('\r')
         + r.mensagem;
}

bool corre(QSqlQuery& q, const QString& sql, const QVariantList& valores)
{
    return correComLigacao(q, sql, valores, &Dialecto::corre);
}

bool correNomeado(QSqlQuery& q, const QString& sql, const QVariantMap& valores)
{
    const Dialecto::Posicional p = Dialecto::posicional(sql, valores);
    return corre(q, p.sql, p.valores);
}

bool correRepetida(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString& preparada)
{
    if (!Dialecto::reutilizaPreparadas(q.driver())) {
        preparada.clear();
        return corre(q, sql, valores);
    }
    return Dialecto::correRepetida(q, sql, valores, preparada);
}

} // namespace ModBD
