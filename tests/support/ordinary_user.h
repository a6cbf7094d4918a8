#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

// Root may write any file, so what a user who may not write a file sees can only be shown by someone else: while
// one of these lives, a test run by root acts as "nobody" (real and effective ids both, as access() asks about the
// real one) and takes root back when it goes; a test run by anyone else stays who it is, as does any test where
// `acting` is false.
class OrdinaryUser {
public:
    explicit OrdinaryUser(bool acting = true) {
        if (!acting || ::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_failed = true;
            return;
        }
        m_groups.resize(::getgroups(0, nullptr));
        if (::getgroups(int(m_groups.size()), m_groups.data()) < 0 ||
            ::getresgid(&m_gid[0], &m_gid[1], &m_gid[2]) != 0) {
            m_failed = true;
            return;
        }
        // The saved user id stays root's, so that root can be taken back.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            ::setresuid(nobody->pw_uid, nobody->pw_uid, 0) != 0) {
            restoreGroups();
            m_failed = true;
            return;
        }
        m_switched = true;
    }
    ~OrdinaryUser() {
        if (!m_switched)
            return;
        if (::setresuid(0, 0, 0) != 0)
            qFatal("could not take root back");
        restoreGroups();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // False where root could not become "nobody" (no such user, or no right to change ids).
    bool ok() const { return !m_failed; }

    // Gives a file or folder to the user a test acts as, so that he owns it as a test run by him would.
    static bool handOver(const QString& path) {
        if (::geteuid() != 0)
            return true;
        const passwd* nobody = ::getpwnam("nobody");
        return nobody && ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    }

private:
    void restoreGroups() {
        if (::setresgid(m_gid[0], m_gid[1], m_gid[2]) != 0 || ::setgroups(m_groups.size(), m_groups.data()) != 0)
            qFatal("could not take root's groups back");
    }
    QVector<gid_t> m_groups;
    gid_t m_gid[3] = {};
    bool m_switched = false;
    bool m_failed = false;
};
