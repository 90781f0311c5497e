/*
 * Moves the whole process from root to an unprivileged account while one object lives, and moves
 * it back when that object is destroyed.
 */
#include "support/ContaComum.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace testsupport {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
} // namespace

// While an object holds the switch, geteuid() already gives 65534, so the second branch answers
// the same id as before it.
unsigned ContaComum::utilizador() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
unsigned ContaComum::grupo() { return ::geteuid() == 0 ? kNogroup : ::getegid(); }

ContaComum::ContaComum()
{
    if (::geteuid() != 0)
        return;
    // The group first: once the user is no longer root, the group can no longer change.
    if (::setresgid(kNogroup, kNogroup, 0) != 0) {
        m_motivo = QStringLiteral("setresgid: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::setresuid(kNobody, kNobody, 0) != 0) {
        m_motivo = QStringLiteral("setresuid: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::setresgid(0, 0, 0);
        return;
    }
    m_mudou = true;
}

ContaComum::~ContaComum()
{
    if (!m_mudou)
        return;
    // Aborts, since later tests would otherwise run under the wrong account.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
        qFatal("the test could not take the root account back");
}

} // namespace testsupport
