/*
 * Runs a private PostgreSQL cluster by calling the server's own command-line programs. start()
 * finds the programs, creates the cluster with initdb under a random password, picks a port and
 * hands over to startAgain(); stop() and restart() then work on that same cluster. The pg_ctl
 * calls go through pgCtl(), which switches to the postgres user when the test runs as root.
 * start() must succeed before the other calls mean anything, since it sets the paths, port and
 * password they use.
 */
#include "ThrowawayServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace {

// Tries the newest version first and wants both programs in the same folder, so an installation
// with client tools only is passed over. Empty when none fits.
QString serverPrograms()
{
    for (const char *version : {"17", "16", "15", "14", "13"}) {
        const QString bin =
            QStringLiteral("/usr/lib/postgresql/%1/bin").arg(QLatin1String(version));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

// Listening on port 0 makes the system pick an unused port. The probe closes on return, which
// frees the port for the server; 0 means none was found.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool giveTo(const QString &path, const passwd *user)
{
    return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace

ThrowawayServer::ThrowawayServer() = default;

ThrowawayServer::~ThrowawayServer()
{
    // An immediate stop skips the orderly shutdown, which does not matter for data about to be
    // deleted. It has to happen here, as the folder member is destroyed after this body.
    if (m_running)
        pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate"),
               QStringLiteral("-w")});
}

QStringList ThrowawayServer::asServerUser(const QString &program, const QStringList &args) const
{
    QStringList command;
    // The double dash ends runuser's own options, so that the "-D" which follows reaches the
    // program.
    if (m_asPostgres)
        command << QStringLiteral("runuser") << QStringLiteral("-u") << QStringLiteral("postgres")
                << QStringLiteral("--");
    command << program;
    command += args;
    return command;
}

bool ThrowawayServer::pgCtl(const QStringList &args, QString *output) const
{
    const QStringList command = asServerUser(m_bin + QStringLiteral("/pg_ctl"),
                                             QStringList{QStringLiteral("-D"), m_data} + args);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    // Longer than the 60 seconds pg_ctl itself is given in startAgain(), so that pg_ctl normally
    // gives up first and can report why.
    const bool done = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ThrowawayServer::start(QString *why)
{
    m_bin = serverPrograms();
    if (m_bin.isEmpty()) {
        *why = QStringLiteral("no PostgreSQL server programs in /usr/lib/postgresql");
        return false;
    }
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // The server refuses to run as root: then it runs as the postgres user.
    const passwd *postgres = nullptr;
    if (::geteuid() == 0) {
        postgres = ::getpwnam("postgres");
        if (!postgres) {
            *why = QStringLiteral("running as root without a postgres user");
            return false;
        }
        // Set before any program is run: asServerUser() looks at it for initdb as well as for
        // pg_ctl.
        m_asPostgres = true;
    }
    const QString home = m_dir.filePath(QStringLiteral("pg"));
    m_data = home + QStringLiteral("/data");
    QDir().mkpath(home);
    // A temporary folder is open to its owner only. Execute permission for others lets the
    // postgres user pass through to the cluster folder without being able to list this one.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeOther);
    // initdb creates the data folder inside this one as the postgres user, so it must own it by
    // then.
    if (postgres && !giveTo(home, postgres)) {
        *why = QStringLiteral("cannot hand the cluster folder to the postgres user");
        return false;
    }
    m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString pwfile = home + QStringLiteral("/pw");
    {
        // The block closes the file, so its content is on disk before initdb reads it. It is
        // created readable by its owner alone.
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *why = QStringLiteral("cannot write the password file");
            return false;
        }
        f.write(m_password.toUtf8() + '\n');
    }
    // Only the owner may read the file, and initdb runs as postgres here.
    if (postgres)
        giveTo(pwfile, postgres);
    // Makes "shop" the superuser, with the password from the file; params() gives out the same
    // pair. Skipping the sync saves time on data that need not survive a crash.
    const QStringList init =
        asServerUser(m_bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QStringLiteral("shop"),
                      QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"),
                      QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                      QStringLiteral("--no-sync")});
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(init.first(), init.mid(1));
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *why = QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    // The cluster now holds the password itself, and params() takes it from memory.
    QFile::remove(pwfile);
    // Kept for the life of the object, so the parameters a test already holds still fit after a
    // restart.
    m_port = freePort();
    if (m_port == 0) {
        *why = QStringLiteral("no free port");
        return false;
    }
    // pg_ctl itself says little about a failed start; the reason is in the server's log, so that
    // is what gets reported.
    if (!startAgain()) {
        QString log;
        QFile f(home + QStringLiteral("/server.log"));
        if (f.open(QIODevice::ReadOnly))
            log = QString::fromLocal8Bit(f.readAll());
        *why = QStringLiteral("the server did not start: ") + log;
        return false;
    }
    return true;
}

bool ThrowawayServer::startAgain()
{
    // The socket goes into the data folder, which the server's user can write to whoever that is.
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 "
                                           "-c unix_socket_directories=%2 -c fsync=off")
                                .arg(m_port)
                                .arg(m_data);
    // "-w" waits until the server accepts connections. The log lies beside the data folder, where
    // start() looks for it, and keeps the server's output out of the pipe pgCtl() reads.
    m_running = pgCtl({QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"),
                       QStringLiteral("60"), QStringLiteral("-l"),
                       QFileInfo(m_data).path() + QStringLiteral("/server.log"),
                       QStringLiteral("-o"), options});
    return m_running;
}

// A fast stop disconnects clients but shuts down in order. If it fails the server still counts as
// running, so the destructor tries again.
bool ThrowawayServer::stop()
{
    const bool stopped = pgCtl({QStringLiteral("stop"), QStringLiteral("-m"),
                                QStringLiteral("fast"), QStringLiteral("-w")});
    if (stopped)
        m_running = false;
    return stopped;
}

bool ThrowawayServer::restart()
{
    // When the stop fails, no start is attempted.
    return stop() && startAgain();
}

ServerParams ThrowawayServer::params() const
{
    ServerParams p;
    p.engine = Engine::Postgres;
    p.host = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.user = QStringLiteral("shop");
    p.password = m_password;
    return p;
}
