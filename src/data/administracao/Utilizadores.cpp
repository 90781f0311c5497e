/*
 * Reads, checks and writes the rows of mainutilizadores. Loading turns a stored password into a
 * plain yes or no; saving takes the whole list back, checks it in memory, hashes the new passwords
 * and then brings the table into line with the list in one transaction. The administrator's
 * password is checked by one query with three outcomes, and a second function turns these into
 * messages for the user. The reserved account is left out of both the listing and the saving, so a
 * save does not touch its row.
 */
#include "data/administracao/Utilizadores.h"

#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "base/Senhas.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace Tivorn {

QStringList perfis()
{
    // These are the stored values, and gravaUtilizadores also accepts a profile by looking it up
    // here. A profile added to this list can therefore be saved at once.
    return {QStringLiteral("OPERA0"), QStringLiteral("OPERA1"), QStringLiteral("OPERA2"), QStringLiteral("OPERA3"),
            QStringLiteral("OPERA4"), QStringLiteral("OPERA5"), QStringLiteral("ADMIN")};
}

QString nomePerfil(const QString& perfil)
{
    // "opera3 " becomes "NIVEL 3". The length of 6 leaves exactly one character after OPERA, which
    // is the level; a longer or shorter text is shown as it is, in capitals, and an empty one as
    // ADMIN.
    const QString p = perfil.trimmed().toUpper();
    if (p.startsWith(QLatin1String("OPERA")) && p.size() == 6)
        return QStringLiteral("NIVEL ") + p.right(1);
    return p.isEmpty() ? QStringLiteral("ADMIN") : p;
}

ResultadoDe<QList<Utilizador>> listaUtilizadores(QSqlDatabase db)
{
    QList<Utilizador> lista;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT UTILCOD, UTILNOME, UTILPASSW, UTILPERM FROM mainutilizadores "
                                     "WHERE UTILCOD <> ? ORDER BY UTILCOD"),
                      {kUtilReservado}))
        return ModBD::falhaCompletaDe(q, db);
    while (q.next()) {
        Utilizador u;
        u.codigo = q.value(0).toInt();
        u.nome = q.value(1).toString();
        u.temSenha = !q.value(2).toString().isEmpty();
        u.perfil = q.value(3).toString().trimmed();
        lista.append(u);
    }
    return lista;
}

Resultado verificaAdministrador(QSqlDatabase db, const QString& senha)
{
    // A failed read is passed on as it came; the other two bad outcomes get their own message, so
    // a missing administrator is not reported as a wrong password.
    const ResultadoDe<SenhaAdministrador> r = confereAdministrador(db, senha);
    if (!r)
        return r;
    if (*r == SenhaAdministrador::SemAdministrador)
        return Resultado::falha(QString::fromUtf8("O administrador (utilizador 1) não existe na base de dados."));
    if (*r == SenhaAdministrador::Errada)
        return Resultado::falha(QString::fromUtf8("Login inválido! Tente novamente."));
    return {};
}

ResultadoDe<SenhaAdministrador> confereAdministrador(QSqlDatabase db, const QString& senha)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = ?"), {kUtilAdministrador}))
        return Resultado(ModBD::falhaCompletaDe(q, db));
    if (!q.next())
        return SenhaAdministrador::SemAdministrador;
    const auto v = Senhas::verifica(q.value(0).toString(), senha);
    if (v == Senhas::Verificacao::Errada)
        return SenhaAdministrador::Errada;
    if (v == Senhas::Verificacao::CertaEmClaro) {
        // The select is ended before the update runs on the same connection and the same row.
        q.finish();
        QSqlQuery u(db);
        // The password stands; the hash is written at the next check otherwise.
        ModBD::corre(u, QStringLiteral("UPDATE mainutilizadores SET UTILPASSW = ? WHERE UTILCOD = ?"),
                     {Senhas::cria(senha), kUtilAdministrador});
    }
    return SenhaAdministrador::Certa;
}

namespace {

// A name as the login's lookup compares it: case and accents ignored.
QString chaveNome(const QString& nome)
{
    QString r;
    // Form D splits an accented letter into the letter and its mark, and the mark is then dropped:
    // "José" and " JOSE" both give "jose", so they count as the same name.
    for (const QChar c : nome.trimmed().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            r += c.toCaseFolded();
    return r;
}

} // namespace

Resultado gravaUtilizadores(QSqlDatabase db, const QList<Utilizador>& utilizadores)
{
    // The checks need no database access and stop at the first user that breaks a rule, so a
    // refused list never opens a transaction.
    QSet<int> codigos;
    QSet<QString> nomes;
    bool temAdministrador = false;
    for (const Utilizador& u : utilizadores) {
        if (u.codigo < 1 || u.codigo > 32767 || u.codigo == kUtilReservado)
            return Resultado::falha(
                QString::fromUtf8("O código %1 não pode ser usado (de 1 a 32767, excepto 100).").arg(u.codigo));
        if (codigos.contains(u.codigo))
            return Resultado::falha(QString::fromUtf8("O código %1 está repetido.").arg(u.codigo));
        codigos.insert(u.codigo);
        const QString nome = u.nome.trimmed();
        if (nome.isEmpty())
            return Resultado::falha(QString::fromUtf8("O utilizador %1 não tem nome.").arg(u.codigo));
        if (Resultado r = Validacao::nome(QStringLiteral("mainutilizadores"), QStringLiteral("UTILNOME"),
                                          QString::fromUtf8("Nome do utilizador %1").arg(u.codigo), nome);
            !r)
            return r;
        if (nomes.contains(chaveNome(nome)))
            return Resultado::falha(QString::fromUtf8("O nome %1 está repetido.").arg(nome));
        nomes.insert(chaveNome(nome));
        if (!perfis().contains(u.perfil.trimmed().toUpper()))
            return Resultado::falha(QString::fromUtf8("O grupo do utilizador %1 não é válido.").arg(nome));
        if (u.codigo == kUtilAdministrador)
            temAdministrador = true;
    }
    // The save deletes the stored codes that the list lacks, so a list without user 1 would remove
    // the administrator.
    if (!temAdministrador)
        return Resultado::falha(QString::fromUtf8("O administrador (utilizador 1) não pode ser apagado."));

    // Hashing is slow: done before the transaction opens.
    QHash<int, QString> hashes;
    // A code without an entry here means that no new password was given, and the save then leaves
    // the stored one alone. A new password that is given but empty still gets an entry.
    for (const Utilizador& u : utilizadores)
        if (u.novaSenha)
            hashes.insert(u.codigo, Senhas::cria(*u.novaSenha));

    Dialecto::Transacao t(db);
    if (!t.activa())
        return ModBD::falhaTransacao(db, t);
    QSqlQuery q(db);
    auto falha = [&](const QSqlQuery& qq) { return ModBD::falhaCompletaDe(qq, db); };

    QSet<int> existentes;
    // The reserved code is refused in the list above; if it were read here, the loop below would
    // take it for a removed user and delete it.
    if (!ModBD::corre(q, QStringLiteral("SELECT UTILCOD FROM mainutilizadores WHERE UTILCOD <> ?"), {kUtilReservado}))
        return falha(q);
    // The codes are read to the end into a set because the same query object runs the deletes
    // next.
    while (q.next())
        existentes.insert(q.value(0).toInt());

    // Deletes come before the writes, so a removed user's name is free again before another row
    // takes it. With 1, 2 and 5 stored and 1, 2 and 7 in the list, 5 is deleted, 1 and 2 are
    // updated and 7 is inserted.
    for (int codigo : std::as_const(existentes)) {
        if (codigos.contains(codigo))
            continue;
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM mainutilizadores WHERE UTILCOD = ?"), {codigo}))
            return falha(q);
    }
    for (const Utilizador& u : utilizadores) {
        const QString perfil = u.perfil.trimmed().toUpper();
        bool feito = false;
        // There are three cases: a stored user with a new password, a stored user whose password
        // column must stay out of the statement, and a new user, who gets the hash of an empty
        // text when no password was given.
        if (existentes.contains(u.codigo) && hashes.contains(u.codigo))
            feito = ModBD::corre(q,
                                 QStringLiteral("UPDATE mainutilizadores SET UTILNOME = ?, UTILPERM = ?, UTILPASSW = ? "
                                                "WHERE UTILCOD = ?"),
                                 {u.nome.trimmed(), perfil, hashes.value(u.codigo), u.codigo});
        else if (existentes.contains(u.codigo))
            feito = ModBD::corre(q, QStringLiteral("UPDATE mainutilizadores SET UTILNOME = ?, UTILPERM = ? WHERE UTILCOD = ?"),
                                 {u.nome.trimmed(), perfil, u.codigo});
        else
            feito = ModBD::corre(q,
                                 QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                                "VALUES (?, ?, ?, ?)"),
                                 {u.codigo, u.nome.trimmed(),
                                  hashes.contains(u.codigo) ? hashes.value(u.codigo) : Senhas::cria(QString()), perfil});
        if (!feito)
            return falha(q);
    }
    if (!t.confirma())
        return ModBD::falhaTransacao(db, t);
    return {};
}

} // namespace Tivorn
