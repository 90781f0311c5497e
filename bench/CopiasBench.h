// What the backup and restore benchmarks share: the kind a run uses, the company on the main
// database's list (a backup is made only of a company its user may open), and document lines to
// fill it with.
#pragma once

#include "BasesBench.h"
#include "base/ModMain.h"
#include "data/Esquema.h"
#include "data/ModBD.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace benchcopias {

// The company the benchmarks back up and restore, its user, and the day of its archive.
inline constexpr int kCodigo = 9;
inline constexpr qint16 kUtilizador = 1;
inline const QDate kDia(2024, 3, 5);

// The document lines the environment variable asks for, or omissao.
inline int linhasPedidas(const char* variavel, int omissao)
{
    const int n = qEnvironmentVariableIntValue(variavel);
    return n > 0 ? n : omissao;
}

inline void usaTipo(const QString& tipo)
{
    ModMain::ctx().sConnect = tipo == QLatin1String("sqlite") ? QStringLiteral("ACCESS") : QStringLiteral("ODBC");
}

// The working context's folders under raiz: the main folder, the data and the layouts.
inline void preparaPastas(const QTemporaryDir& raiz)
{
    auto& c = ModMain::ctx();
    c.sMainDir = raiz.path();
    c.sDataDir = raiz.filePath(QStringLiteral("dados"));
    c.sErpsDir = raiz.filePath(QStringLiteral("formatos"));
    QDir().mkpath(c.sDataDir);
    QDir().mkpath(c.sErpsDir);
}

// The working context's server account: the one the OVINTRA_TEST_MYSQL_* variables name.
inline void usaServidorDoAmbiente()
{
    auto& c = ModMain::ctx();
    c.sODBCPCS = qEnvironmentVariable("OVINTRA_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    c.iPortaServidor = qEnvironmentVariableIntValue("OVINTRA_TEST_MYSQL_PORT");
    c.sUtilMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_USER");
    c.sPassMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_PASSWORD");
    // The archive's queries are checked behind the wall, under the layouts' account.
    c.sUtilFormatosMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_USER");
    c.sPassFormatosMySQL = qEnvironmentVariable("OVINTRA_TEST_MYSQL_LAYOUT_PASSWORD");
}

// The main database of the kind in use, with the company on its list.
inline bool registaEmpresa(const QString& tipo, int codigo)
{
    usaTipo(tipo);
    ModBD::LigacaoTemporaria l(QStringLiteral("bench_copias_principal"));
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDPrincipal());
    if (!db || !db->open() || !Esquema::criaEsquemaPrincipal(*db))
        return false;
    QSqlQuery q(*db);
    q.prepare(QStringLiteral("INSERT INTO mainempresas (empcod, EmpNome) VALUES (?, ?)"));
    q.addBindValue(codigo);
    q.addBindValue(QStringLiteral("Empresa de ensaio"));
    const bool ok = q.exec();
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return ok;
}

// That many document lines, ten to a document, in one transaction.
inline bool preencheLinhas(QSqlDatabase db, int linhas)
{
    if (!db.transaction())
        return false;
    const bool ok = benchbases::insereLotes(
        db, QStringLiteral("vrellinstk"),
        {QStringLiteral("CAB_NUMERO"), QStringLiteral("CAB_LINHA"), QStringLiteral("DATA_DOC_LS"), QStringLiteral("TIPO_DOC_LS"),
         QStringLiteral("NRDOC_LS"), QStringLiteral("TIPTER_LS"), QStringLiteral("NRCLI_LS"), QStringLiteral("CODART_LS"),
         QStringLiteral("DESIGNACAO_LS"), QStringLiteral("QUANTIDADE_LS"), QStringLiteral("PRECO_LS")},
        linhas, [](int i, QVariantList& v) {
            v << (i - 1) / 10 + 1 << (i - 1) % 10 + 1 << QDate(2024, 1, 1).addDays(i % 365) << 901 << QString::number((i - 1) / 10 + 1)
              << QStringLiteral("C") << i % 500 + 1 << QStringLiteral("ART%1").arg(i % 2000) << QStringLiteral("Artigo de teste %1").arg(i % 2000)
              << 1.0 + i % 7 << 12.5;
        });
    if (!ok) {
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace benchcopias
