// Fixtures of the backup and restore suites: company 7 on the main database's list (where its
// user may open it and back it up), a family row to recognise the live company by, and the rows
// of vrelfam read through a connection of their own (the shared ones are closed while a restore
// runs).
#pragma once

#include "base/ModMain.h"
#include "data/Actualizacao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>

namespace copiasteste {

inline const QDate kDia(2024, 3, 5);
inline const QString kAdmin = QStringLiteral("ADMIN");
inline constexpr qint16 kUtil = 1;

// The folders and server account of the installation the suite opened.
inline Copias::Ambiente ambiente()
{
    return Copias::ambienteDe(ModMain::ctx());
}

inline int familias(int codigo, const QString& onde = {})
{
    ModBD::LigacaoTemporaria l(QStringLiteral("contafam"));
    auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
    if (!db || !db->open())
        return -1;
    Dialecto::preparaSessao(*db);
    QSqlQuery q(*db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vrelfam") + (onde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + onde))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

inline bool registaEmpresa(QSqlDatabase principal)
{
    return testsupport::executa(principal, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (7, 'Loja Sete')"));
}

inline bool insereFamilia(QSqlDatabase db, int cod)
{
    return testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                                {cod, QStringLiteral("marca")});
}

// The live company the forged and refused archives are tried on: company 7 on the list, with
// family 9001 and a layout of its own ("<vivo/>"), backed up into the folder given.
inline ResultadoDe<Copias::Copia> copiaEmpresaViva(testsupport::EmpresaTeste& empresa, const QString& pasta)
{
    if (!registaEmpresa(empresa.principal()) || !insereFamilia(empresa.bd(), 9001)
        || !testsupport::escreveFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx"), "<vivo/>")
        || !QDir().mkpath(pasta))
        return Resultado::falha(QStringLiteral("A empresa viva não ficou preparada."));
    return Copias::fazCopia(ambiente(), 7, kUtil, pasta, kDia);
}

// The program's account with exactly the grants the README gives it (all on tivorn and on
// vrel%, nothing else), made on the test server; nothing when the suite's own account may not
// make accounts.
struct ContaRestrita {
    QString utilizador = QStringLiteral("ovrestrita");
    QString senha = QStringLiteral("Restrita-7-restauro");
};
inline std::optional<ContaRestrita> contaRestrita()
{
    ModBD::LigacaoTemporaria l(QStringLiteral("contarestrita"));
    auto srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv || !srv->open())
        return std::nullopt;
    const ContaRestrita c;
    QSqlQuery q(*srv);
    for (const QString& sql : {QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'%' IDENTIFIED BY '%2'").arg(c.utilizador, c.senha),
                               QStringLiteral("GRANT ALL PRIVILEGES ON `tivorn`.* TO '%1'@'%'").arg(c.utilizador),
                               QStringLiteral("GRANT ALL PRIVILEGES ON `vrel%`.* TO '%1'@'%'").arg(c.utilizador)})
        if (!q.exec(sql))
            return std::nullopt;
    return c;
}

// An account of the test server with the grants given (each "<privileges> ON <what>"), made
// afresh; nothing when the suite's own account may not make accounts.
inline std::optional<ContaRestrita> contaComPermissoes(const QString& utilizador, const QStringList& permissoes)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("contapermissoes"));
    auto srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv || !srv->open())
        return std::nullopt;
    const ContaRestrita c{utilizador, QStringLiteral("Conta-7-") + utilizador};
    QSqlQuery q(*srv);
    QStringList sql{QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(c.utilizador),
                    QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(c.utilizador, c.senha)};
    for (const QString& p : permissoes)
        sql << QStringLiteral("GRANT %1 TO '%2'@'%'").arg(p, c.utilizador);
    for (const QString& i : std::as_const(sql))
        if (!q.exec(i))
            return std::nullopt;
    return c;
}

// Runs f with the working context's server account swapped for the one given.
inline void comConta(const std::optional<ContaRestrita>& conta, const std::function<void()>& f)
{
    if (!conta) {
        f();
        return;
    }
    ModMain::Contexto& c = ModMain::ctx();
    const QString u = c.sUtilMySQL, s = c.sPassMySQL;
    c.sUtilMySQL = conta->utilizador;
    c.sPassMySQL = conta->senha;
    f();
    c.sUtilMySQL = u;
    c.sPassMySQL = s;
}

// The company's database as an older program left it: every table made again as the schema
// stood at that version (before the first upgrade step, then the steps up to it), with a third
// party, a family, an article and two document types, and the version stated.
inline bool refazAnterior(QSqlDatabase db, int versao, bool guid = false)
{
    std::optional<Dialecto::Transacao> tr;
    if (Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite)
        tr.emplace(db);
    for (const QString& t : db.tables(QSql::Tables))
        if (!t.startsWith(QLatin1String("sqlite_")) && !testsupport::executa(db, QStringLiteral("DROP TABLE ") + Dialecto::citaIdentificador(db, t)))
            return false;
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    for (const QString& s : ModBD::ddlAnterior(tipo, guid))
        if (!testsupport::executa(db, s))
            return false;
    for (const ModBD::Passo& p : ModBD::passosActualizacao())
        if (p.versao <= versao)
            for (const ModBD::Instrucao& i : ModBD::instrucoesPasso(tipo, p, guid))
                if (!testsupport::executa(db, i.sql, i.valores))
                    return false;
    const QList<std::pair<QString, QVariantList>> linhas{
        {QStringLiteral("INSERT INTO vrelter (TIPOTER, CODTER, NOMETER) VALUES (?, ?, ?)"), {QStringLiteral("CLI"), 1, QString::fromUtf8("Álvaro d'Ávila")}},
        {QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), {30000, QStringLiteral("Diversos")}},
        {QStringLiteral("INSERT INTO vrelart (ART_COD, ART_NOME, ART_FAM, ART_PRC1) VALUES (?, ?, ?, ?)"), {QStringLiteral("A1"), QStringLiteral("Artigo"), 30000, 12.5}},
        {QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_QTDSTK, DOC_VALSTK) VALUES (?, ?, ?, ?, ?)"),
         {2, QStringLiteral("C"), QStringLiteral("Compra"), QStringLiteral("A"), QStringLiteral("A")}},
        {QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_QTDSTK, DOC_VALSTK) VALUES (?, ?, ?, ?, ?)"),
         {4, QStringLiteral("E"), QStringLiteral("Entrada"), QStringLiteral("S"), QStringLiteral("A")}},
        {QStringLiteral("INSERT INTO versao (numero) VALUES (?)"), {versao}},
    };
    for (const auto& [sql, valores] : linhas)
        if (!testsupport::executa(db, sql, valores))
            return false;
    return !tr || tr->confirma();
}

// Adds the columns "tipo" and "guid" and one row per kind and key form (numbers, GUID texts) to
// the current data table.
inline void linhasTiposChaves()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    for (const QString& t : testsupport::tiposBD()) {
        QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow(qPrintable(t + QStringLiteral("/guid"))) << t << true;
    }
}

// Adds the columns "tipo", "guid" and "caso" and one row per kind, key form and case given.
inline void linhasTiposChavesCasos(const QStringList& casos)
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("guid");
    QTest::addColumn<QString>("caso");
    for (const QString& t : testsupport::tiposBD())
        for (bool guid : {false, true})
            for (const QString& c : casos)
                QTest::newRow(qPrintable(QStringLiteral("%1%2/%3").arg(t, guid ? QStringLiteral("/guid") : QString(), c))) << t << guid << c;
}

// The key form a company's database states (true: GUID texts), read through the one routine
// that tells it from its tables; nothing when its header table cannot be read.
inline std::optional<bool> formaChaves(QSqlDatabase db)
{
    const auto colunas = Dialecto::colunasTabela(db, QStringLiteral("vrelcabstk"));
    return colunas ? Esquema::chavesGuid(*colunas) : std::nullopt;
}

// The ways a company's database is lost or damaged after its backup: its file removed, cut
// short or overwritten (SQLite), its database dropped (MariaDB), every table of it dropped, or
// it made again in the other key form. The shared connections must be closed.
inline QStringList perdasEmpresa(const QString& tipo)
{
    if (tipo == QLatin1String("sqlite"))
        return {QStringLiteral("ficheiro apagado"), QStringLiteral("ficheiro truncado"), QStringLiteral("ficheiro sobrescrito"),
                QStringLiteral("sem tabelas"), QStringLiteral("outra forma de chave")};
    return {QStringLiteral("base apagada"), QStringLiteral("sem tabelas"), QStringLiteral("outra forma de chave")};
}
inline bool perdeEmpresa(int codigo, const QString& caso, bool guid)
{
    const QString ficheiro = ModBD::ficheiroBDEmpresa(codigo);
    const bool sqlite = Dialecto::tipoBDActual() == Dialecto::TipoBD::SQLite;
    auto apaga = [&] {
        if (sqlite) {
            for (const char* s : {"", "-wal", "-shm"})
                QFile::remove(ficheiro + QLatin1String(s));
            return !QFileInfo::exists(ficheiro);
        }
        ModBD::LigacaoTemporaria l(QStringLiteral("perdeservidor"));
        auto srv = ModBD::preparaLigacao(l.nome(), QString());
        return srv && srv->open()
            && testsupport::executa(*srv, Dialecto::sqlApagaBase(Dialecto::TipoBD::MySQL, ModBD::nomeBDEmpresa(codigo)));
    };
    if (caso == QLatin1String("ficheiro apagado") || caso == QLatin1String("base apagada"))
        return apaga();
    if (caso == QLatin1String("ficheiro truncado") || caso == QLatin1String("ficheiro sobrescrito")) {
        QFile f(ficheiro);
        const qint64 tamanho = f.size();
        if (tamanho < 8192 || !f.open(QIODevice::ReadWrite))
            return false;
        if (caso == QLatin1String("ficheiro truncado"))
            return f.resize(tamanho / 3);
        QByteArray lixo(static_cast<int>(tamanho), '\0');
        for (qsizetype i = 0; i < lixo.size(); ++i)
            lixo[i] = static_cast<char>((i * 7919) % 251);
        return f.write(lixo) == lixo.size();
    }
    if (caso == QLatin1String("sem tabelas")) {
        ModBD::LigacaoTemporaria l(QStringLiteral("perdetabelas"));
        auto db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
        if (!db || !db->open())
            return false;
        for (const QString& t : db->tables(QSql::Tables))
            if (!t.startsWith(QLatin1String("sqlite_")) && !testsupport::executa(*db, QStringLiteral("DROP TABLE ") + Dialecto::citaIdentificador(*db, t)))
                return false;
        return db->tables(QSql::Tables).isEmpty() || sqlite;
    }
    if (caso == QLatin1String("outra forma de chave"))
        return apaga() && ModBD::criaBDEmpresa(codigo, !guid).ok;
    return false;
}

// ---- A company read back value by value ------------------------------------------------------

// A table read back: its columns (by name, in lower case, sorted), each row as the SQL literals
// of its values (quote(): NULL, '' and 'text' told apart, numbers and bytes in their exact
// form), the rows sorted, and its counter (the next number of its auto-numbered column; -1 for
// none).
struct TabelaLida {
    QStringList colunas;
    QStringList linhas;
    qint64 contador = -1;
};
using EmpresaLida = QMap<QString, TabelaLida>;

// Every table of the company's database, read through the connection given.
inline ResultadoDe<EmpresaLida> leEmpresa(QSqlDatabase db)
{
    const bool sqlite = Dialecto::tipoDe(db) == Dialecto::TipoBD::SQLite;
    EmpresaLida r;
    for (const QString& t : db.tables(QSql::Tables)) {
        if (t.startsWith(QLatin1String("sqlite_")))
            continue;
        TabelaLida l;
        const QSqlRecord registo = db.record(t);
        QStringList nomes;
        for (int i = 0; i < registo.count(); ++i)
            nomes << registo.fieldName(i);
        std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QStringList citadas;
        for (const QString& n : std::as_const(nomes)) {
            l.colunas << n.toLower();
            citadas << QStringLiteral("QUOTE(%1)").arg(Dialecto::citaIdentificador(db, n));
        }
        auto q = testsupport::consulta(db, QStringLiteral("SELECT %1 FROM %2").arg(citadas.join(QStringLiteral(", ")), Dialecto::citaIdentificador(db, t)));
        if (!q)
            return static_cast<const Resultado&>(q);
        while (q->next()) {
            QStringList valores;
            for (int i = 0; i < nomes.size(); ++i)
                valores << (q->isNull(i) ? QStringLiteral("<quote null>") : q->value(i).toString());
            l.linhas << valores.join(QStringLiteral(" | "));
        }
        std::sort(l.linhas.begin(), l.linhas.end());
        auto c = sqlite ? testsupport::consulta(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {t})
                        : testsupport::consulta(db, QStringLiteral("SELECT AUTO_INCREMENT FROM information_schema.TABLES "
                                                                   "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"),
                                                {t});
        if (!c)
            return static_cast<const Resultado&>(c);
        // SQLite keeps the last number given, the servers the next.
        if (c->next() && !c->isNull(0))
            l.contador = c->value(0).toLongLong() + (sqlite ? 1 : 0);
        r.insert(t.toLower(), l);
    }
    return r;
}

// Compares two readings table by table, naming the first table, column list, row or counter
// that differs.
inline void comparaEmpresas(const EmpresaLida& esperada, const EmpresaLida& lida)
{
    QCOMPARE(lida.keys(), esperada.keys());
    for (auto it = esperada.cbegin(); it != esperada.cend(); ++it) {
        const TabelaLida& e = it.value();
        const TabelaLida& l = lida.value(it.key());
        QVERIFY2(l.colunas == e.colunas, qPrintable(it.key() + QStringLiteral(": ") + l.colunas.join(QLatin1Char(',')) + QStringLiteral(" / ")
                                                    + e.colunas.join(QLatin1Char(','))));
        for (qsizetype i = 0; i < std::max(e.linhas.size(), l.linhas.size()); ++i)
            QVERIFY2(l.linhas.value(i) == e.linhas.value(i),
                     qPrintable(QStringLiteral("%1, row %2:\n  restored: %3\n  saved:    %4").arg(it.key()).arg(i).arg(l.linhas.value(i), e.linhas.value(i))));
        QVERIFY2(l.contador == e.contador, qPrintable(QStringLiteral("%1: counter %2, saved %3").arg(it.key()).arg(l.contador).arg(e.contador)));
    }
}

// ---- A company holding every form of value -----------------------------------------------------

// The text of every hard case: quotes, backslashes, accents, an emoji, a tab, line breaks and
// the control characters the dump escapes, cut to n characters (never inside a character).
inline QString textoDificil(int n)
{
    const QString t = QString::fromUtf8("Ávila d'Ó \"aspas\" \\barra\\ %\\_ \t tab\nlinha\r\nfim \x1a\x08 😀 ção ñ € ");
    const QList<uint> pontos = t.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), std::min<qsizetype>(n, pontos.size()));
}

// Four rows in every table of the company but versao (whose one row is the version), in place
// of the rows it had: one of
// empty texts and zeros, one of NULLs (its required columns as the first), one of the hard texts
// and the largest numbers, one of the smallest numbers and the longest texts (on SQLite a blob in
// each long text); each row's key its own. Then the last row of every table with an
// auto-numbered column is deleted, so that its counter is past the highest key.
inline bool preencheTudo(QSqlDatabase db)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    const bool sqlite = tipo == Dialecto::TipoBD::SQLite;
    using Dialecto::TipoCampo;
    for (const QString& t : db.tables(QSql::Tables)) {
        if (t.startsWith(QLatin1String("sqlite_")) || t.compare(QLatin1String("versao"), Qt::CaseInsensitive) == 0)
            continue;
        const auto colunas = Dialecto::colunasTabela(db, t);
        if (!colunas) {
            QTest::qFail(qPrintable(colunas.mensagem), __FILE__, __LINE__);
            return false;
        }
        const QSqlRecord registo = db.record(t);
        const QSqlIndex chave = db.primaryIndex(t);
        const Esquema::Tabela* modelo = Esquema::tabela(t);
        if (!testsupport::executa(db, QStringLiteral("DELETE FROM ") + Dialecto::citaIdentificador(db, t)))
            return false;
        QString autoNumero;
        for (int linha = 0; linha < 4; ++linha) {
            QStringList nomes, marcas;
            QVariantList valores;
            for (const Dialecto::ColunaTabela& c : *colunas) {
                const Esquema::Campo* m = modelo ? modelo->campo(c.nome) : nullptr;
                if (m && m->tipo == TipoCampo::AutoNumero) {
                    autoNumero = c.nome;
                    continue;
                }
                if (!c.tipo)
                    continue;
                const bool naChave = chave.contains(c.nome);
                const bool requerida = naChave || registo.field(c.nome).requiredStatus() == QSqlField::Required;
                const int l = (linha == 1 && requerida) ? (naChave ? 4 : 0) : linha;
                QVariant v;
                const int n = c.tamanho > 0 ? c.tamanho : 1000;
                switch (*c.tipo) {
                case TipoCampo::Texto:
                case TipoCampo::Memo:
                    v = l == 0 ? QStringLiteral("") : l == 2 ? textoDificil(n) : l == 4 ? QStringLiteral("k") : QVariant();
                    if (l == 3)
                        v = (sqlite && *c.tipo == TipoCampo::Memo && !naChave)
                                ? QVariant([] { QByteArray b; for (int i = 0; i < 256; ++i) b.append(char(i)); return b; }())
                                : QVariant(QString(std::min(n, 3000), QChar(0xe9)));
                    break;
                case TipoCampo::Pequeno: v = QVariantList{0, QVariant(), 32767, -32768, 1}.at(l); break;
                case TipoCampo::Inteiro:
                    v = sqlite ? QVariantList{0, QVariant(), Q_INT64_C(9007199254740993), Q_INT64_C(-9223372036854775807), 1}.at(l)
                               : QVariantList{0, QVariant(), 2147483647, -2147483647 - 1, 1}.at(l);
                    break;
                case TipoCampo::Longo:
                case TipoCampo::Chave:
                case TipoCampo::AutoNumero:
                    v = QVariantList{0, QVariant(), Q_INT64_C(9007199254740993), Q_INT64_C(-9223372036854775807), 1}.at(l);
                    break;
                case TipoCampo::Numero:
                    v = sqlite ? QVariantList{0.0, QVariant(), 123456789012.125, -0.0000001, 1.0}.at(l)
                               : QVariantList{QStringLiteral("0"), QVariant(), QStringLiteral("123456789012.1234567"), QStringLiteral("-0.0000001"),
                                              QStringLiteral("1")}.at(l);
                    break;
                case TipoCampo::Duplo: v = QVariantList{0.0, QVariant(), 0.1 + 0.2, -1e-300, 1.0}.at(l); break;
                case TipoCampo::Data:
                    v = QVariantList{QDate(2024, 1, 1), QVariant(), QDate(2024, 2, 29), QDate(1900, 1, 1), QDate(2000, 6, 15)}.at(l);
                    break;
                case TipoCampo::DataHora:
                    v = QVariantList{QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QVariant(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)),
                                     QDateTime(QDate(1900, 1, 1), QTime(12, 0, 1)), QDateTime(QDate(2000, 6, 15), QTime(6, 30))}.at(l);
                    break;
                }
                // A creation order is the program's own number, whole, positive and one to a row,
                // which a restore checks: each row keeps its own.
                if (c.nome.compare(Esquema::colunaOrdemCriacao(t), Qt::CaseInsensitive) == 0)
                    v = linha + 1;
                nomes << Dialecto::citaIdentificador(db, c.nome);
                marcas << QStringLiteral("?");
                valores << v;
            }
            if (nomes.isEmpty())
                break;
            if (!testsupport::executa(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(Dialecto::citaIdentificador(db, t), nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                      valores))
                return false;
        }
        if (!autoNumero.isEmpty()) {
            const QString a = Dialecto::citaIdentificador(db, autoNumero);
            const QVariant maior = testsupport::valor(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(a, Dialecto::citaIdentificador(db, t)));
            if (!testsupport::executa(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Dialecto::citaIdentificador(db, t), a), {maior}))
                return false;
        }
    }
    return true;
}

} // namespace copiasteste
