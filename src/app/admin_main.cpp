// velmora-admin: sets up the demo database and the settings the program reads.
#include "app/demo_dates.h"
#include "db/clock.h"
#include "db/connection.h"
#include "db/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed for any argument list that matches no command, including a known command with the wrong
// number of arguments; status 2 sets usage errors apart from the status 1 of failed commands.
int usage() {
    std::fputs("usage: velmora-admin init-db DBFILE SQLDIR\n"
               "       velmora-admin set-server SVR\n"
               "       velmora-admin set-login UID          (password read twice from the terminal)\n"
               "       velmora-admin set-superuser NAME   (password read twice from the terminal)\n",
               stderr);
    return 2;
}

// Builds the database beside its final name and moves it there only when every script ran, so a failed run
// leaves nothing that a later run would take for a finished database.
int initDb(const QString& dbFile, const QString& sqlDir) {
    // An existing file is never overwritten, so init-db only ever creates a new database.
    if (QFileInfo::exists(dbFile)) {
        std::fprintf(stderr, "%s exists already; nothing done\n", qPrintable(dbFile));
        return 1;
    }
    const QString schema = QDir(sqlDir).filePath(QStringLiteral("schema.sql"));
    const QString demo = QDir(sqlDir).filePath(QStringLiteral("demo.sql"));
    // schema.sql must be present; demo.sql is optional and is checked only after the schema has
    // run.
    if (!QFileInfo::exists(schema)) {
        std::fprintf(stderr, "%s not found\n", qPrintable(schema));
        return 1;
    }
    const QString building = dbFile + QStringLiteral(".building");
    // A .building file left by an interrupted run is removed first, so the new database starts
    // empty.
    QFile::remove(building);
    {
        // Creating the empty file here turns a bad path or missing permission into a clear message
        // before the database layer opens it.
        QFile f(building);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(building));
            return 1;
        }
    }
    try {
        // The returned error text is raised as a DbError, so an open failure gets the same cleanup
        // as a failing script.
        if (auto err = db::openSqliteFile(building))
            throw db::DbError(-1, *err);
        db::runScript(schema);
        if (QFileInfo::exists(demo)) {
            db::runScript(demo);
            // Dates are moved right after the demo rows load, measured from today, so a fresh demo
            // database reads as current.
            app::moveDemoDates(db::today());
        } else
            std::fprintf(stderr, "%s not found; the database holds no demo data\n", qPrintable(demo));
        db::closeConnection();
    } catch (const db::DbError& e) {
        db::closeConnection();
        // The partial database is deleted, so dbFile never appears and the next run starts clean.
        QFile::remove(building);
        std::fprintf(stderr, "init-db failed: %s\n", qPrintable(e.description()));
        return 1;
    }
    // QFile::rename returns false rather than overwrite when dbFile has appeared in the meantime.
    if (!QFile::rename(building, dbFile)) {
        QFile::remove(building);
        std::fprintf(stderr, "cannot move the new database to %s\n", qPrintable(dbFile));
        return 1;
    }
    return 0;
}

// A value the SQL Server driver could not carry is refused here rather than failing at every start.
bool refused(const QString& label, const QString& value) {
    const std::optional<QString> refusal = db::odbcRefusal(label, value);
    if (refusal)
        std::fprintf(stderr, "%s\n", qPrintable(*refusal));
    return refusal.has_value();
}

int setServer(const QString& server) {
    if (refused(QStringLiteral("服务器名"), server))
        return 1;
    // Reading, changing one field and writing back keeps the other stored connection settings.
    db::DbSettings s = db::readDbSettings();
    s.server = server;
    db::writeDbSettings(s);
    return 0;
}

// Reads one line; from a terminal the typed characters are not echoed.
bool readSecret(const char* prompt, QString& out) {
    // Echo is switched off only on a terminal; piped input is read as it stands, with no prompt.
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH drops input typed before the change, so earlier keystrokes do not end up in
        // the secret.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (tty) {
        // The saved settings come back whether or not a line was read, so a failed read does not
        // leave the terminal silent.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    out = QString::fromStdString(line);
    // The std::string buffer is overwritten after conversion so the plain text does not stay in
    // it.
    std::fill(line.begin(), line.end(), '\0');
    return ok;
}

// Reads a password twice; false (with a message) when none was read or the two differ.
bool readNewPassword(QString& out) {
    QString second;
    // The second prompt appears only after the first read succeeds; end of input counts as no
    // password.
    if (!readSecret("Password: ", out) || !readSecret("Repeat password: ", second)) {
        std::fputs("no password read; nothing changed\n", stderr);
        return false;
    }
    if (out != second) {
        std::fputs("the two passwords differ; nothing changed\n", stderr);
        return false;
    }
    return true;
}

int setLogin(const QString& user) {
    if (refused(QStringLiteral("用户名"), user))
        return 1;
    QString first;
    if (!readNewPassword(first))
        return 1;
    // The password is checked only once both entries agree, so a refusal is reported a single time
    // for the agreed text.
    if (refused(QStringLiteral("密码"), first))
        return 1;
    db::DbSettings s = db::readDbSettings();
    s.user = user;
    s.password = first;
    db::writeDbSettings(s);
    return 0;
}

int setSuperUser(const QString& name) {
    QString first;
    if (!readNewPassword(first))
        return 1;
    if (!db::writeSuperUser(name, first)) {
        std::fputs("not enough memory to hash the password; nothing changed\n", stderr);
        return 1;
    }
    // Empty values are still written; this only warns that such a super-user matches no login.
    if (name.isEmpty() || first.isEmpty())
        std::fputs("name or password empty: no login is taken as the super-user\n", stderr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so args[0] is the command word, and each command is matched
    // together with its exact argument count.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("init-db"))
        return initDb(args[1], args[2]);
    if (args.size() == 2 && args[0] == QStringLiteral("set-server"))
        return setServer(args[1]);
    if (args.size() == 2 && args[0] == QStringLiteral("set-login"))
        return setLogin(args[1]);
    if (args.size() == 2 && args[0] == QStringLiteral("set-superuser"))
        return setSuperUser(args[1]);
    return usage();
}
