// The statements of a MariaDB company backup (the dump that mariadb-dump writes for the
// company's tables), read one at a time and checked before a restore runs any of them. A
// restore runs only what the program's own backup writes: table definitions, their rows, the
// key and lock statements around them and the session settings that the dump saves and puts
// back, all naming unqualified tables of the database the restore loads into. Anything else (a
// command of the mariadb client, another database, USE, files, users and grants, routines,
// triggers, events, views, any other statement) refuses the whole dump, saying what was found.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Copias {

// Splits a dump into statements at the semicolons outside quotes and comments. Plain comments
// are dropped from the statements' checks; the executable comments "/*!nnnnn ... */" and
// "/*M!nnnnnn ... */" count as code (the server runs them), except the dump's first line, which
// only turns the mariadb client's sandbox on.
class LeitorInstrucoes {
public:
    explicit LeitorInstrucoes(QIODevice* origem);

    // The next statement as written (without its ";"); false at the end of the dump or when the
    // dump is refused (erro() then says why). A statement left without its ";" at the end is
    // returned too.
    bool proxima(QByteArray* instrucao);
    // What was found that refused the dump, ready for the user; empty when nothing was.
    QString erro() const { return m_erro; }
    // The line (1-based) where the last statement returned began.
    qint64 linha() const { return m_linhaInicio; }

private:
    bool leByte(char* c);
    bool espreita(char* c);

    QIODevice* m_origem;
    QByteArray m_bloco;
    qsizetype m_pos = 0;
    qint64 m_linha = 1, m_linhaInicio = 1;
    bool m_primeira = true;
    QString m_erro;
};

// Whether a statement of the dump may run: empty text when it may; otherwise what it is, for
// the user ("um gatilho (CREATE TRIGGER)", "uma referência a outra base de dados (`a`.`b`)"...).
QString recusaInstrucao(const QByteArray& instrucao);

// Whether a statement holds nothing the server would run (comments alone): such a statement is
// not sent.
bool soComentarios(const QByteArray& instrucao);

// The refusal of a whole archive for what its database holds (at a line of the dump, when
// linha is above 0), as the user reads it.
QString mensagemRecusa(const QString& oQue, qint64 linha);

} // namespace Copias
