// Private folders for files handed to the mail client: one fresh folder per send under the
// user's cache, so nothing of an earlier send (or of another user) is ever attached. The mail
// client reads its attachments after the hand-over, at a time the program cannot know, so a
// run keeps every folder it made while it runs. Each run records the folders it makes, beside
// a lock that it holds while it runs; a later send removes the folders of the runs that have
// ended (their lock free), and nothing else: not another running desk's folders, nor anything
// it did not record. No clock decides it.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace PastaEnvio {

// A new empty folder (owner-only) under the cache's area folder ("relatorios", "documentos"),
// recorded as this run's; empty, with the reason in *erro, when it cannot be made. It first
// removes the folders of the runs that have ended.
QString nova(const QString& area, QString* erro = nullptr);

// One run's record under an area's folder: the lock held while it lives and the list of the
// folders it made. nova() keeps one per area for the process; a test plays another run with one
// of its own.
class Registo {
public:
    explicit Registo(const QString& pastaArea);
    ~Registo();
    Registo(const Registo&) = delete;
    Registo& operator=(const Registo&) = delete;

    // As nova() above, under this record.
    QString nova(QString* erro = nullptr);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// The area folder under the user's cache (made when missing, owner-only); empty, with the
// reason in *erro, when it cannot be made.
QString pastaArea(const QString& area, QString* erro = nullptr);

// Removes the folders recorded by runs under pastaArea that have ended, and their records;
// returns the folders removed.
QStringList limpa(const QString& pastaArea);

} // namespace PastaEnvio
