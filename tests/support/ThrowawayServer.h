#pragma once

#include "Connection.h"

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL cluster of the test's own in a temporary folder, which the test may stop, start and
// restart (the shared server is never touched). It needs the server's programs
// (/usr/lib/postgresql/<version>/bin); run as root, the cluster runs as the "postgres" user. It
// listens on 127.0.0.1 alone, on a free port, with a password login of its own, and is stopped
// and removed with the object.
class ThrowawayServer
{
public:
    ThrowawayServer();
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer &) = delete;
    ThrowawayServer &operator=(const ThrowawayServer &) = delete;

    // Sets up the cluster and starts it; false with the reason (a missing program is a reason to
    // skip the test, not a failure).
    bool start(QString *why);
    bool stop();
    bool startAgain();
    // Stops the server the quick way (clients are cut off) and starts it again.
    bool restart();

    // How to reach it: the embedded engine's folder is left empty.
    ServerParams params() const;

private:
    bool pgCtl(const QStringList &args, QString *output = nullptr) const;
    QStringList asServerUser(const QString &program, const QStringList &args) const;

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_data;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgres = false;
};
