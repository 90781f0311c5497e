// A stretch of a test run under an ordinary account, where a folder's or a file's permissions
// bind as they do for a user: the suites run as root in CI, whom no mode stops.
#pragma once

#include <QString>

namespace testsupport {

class ContaComum {
public:
    // Run as root, the whole process takes the account "nobody" (its saved id stays root's, so
    // the destructor can give it back); under any other account nothing changes.
    ContaComum();
    ~ContaComum();
    ContaComum(const ContaComum&) = delete;
    ContaComum& operator=(const ContaComum&) = delete;

    // Whether the process runs under an ordinary account now; why not otherwise.
    bool ok() const { return m_motivo.isEmpty(); }
    QString motivo() const { return m_motivo; }

    // The account's user and group ids (for files it must own).
    static unsigned utilizador();
    static unsigned grupo();

private:
    bool m_mudou = false;
    QString m_motivo;
};

} // namespace testsupport
