/*
 * Lets a second start hand over to the running copy through a local socket, and supplies a token
 * that survives restarts. Call askRunningCopy() first and listen() only when it returns false,
 * because listen() removes a socket that is in its way. Call token() after listen(): the first
 * value is cached, and the token file is used only while listening.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <unistd.h>

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(QString name, QString tokenFile, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_tokenFile(std::move(tokenFile))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the name carries the user id, so different users get different
    // sockets.
    if (folder.isEmpty())
        return QStringLiteral("shopdesk-%1").arg(::getuid());
    return folder + QStringLiteral("/shopdesk.socket");
}

QString SingleInstance::defaultTokenFile()
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // The host name becomes part of a file name, so "my pc" turns into "my_pc". Machines sharing a
    // home folder keep separate tokens.
    const QString host = QSysInfo::machineHostName().replace(unsafe, QStringLiteral("_"));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/shopdesk/instance-") + host + QStringLiteral(".token");
}

QString SingleInstance::token()
{
    if (!m_token.isEmpty())
        return m_token;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A copy that does not hold the socket leaves the file alone and gets a token for its own
    // lifetime.
    if (!m_server || !m_server->isListening() || m_tokenFile.isEmpty()) {
        m_token = fresh;
        return m_token;
    }
    static const QRegularExpression wellFormed(QStringLiteral("^[0-9a-f-]{36}$"));
    QFile kept(m_tokenFile);
    if (kept.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(kept.read(64)).trimmed();
        if (wellFormed.match(text).hasMatch()) {
            m_token = text;
            return m_token;
        }
    }
    // No token yet, or a damaged one: a new one, kept for the next run. When it cannot be kept
    // the program still runs with it; only a restart will not recognise its locks.
    m_token = fresh;
    QDir().mkpath(QFileInfo(m_tokenFile).absolutePath());
    // QSaveFile replaces the target only on commit, so an interrupted write leaves no half token.
    QSaveFile out(m_tokenFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(m_token.toLatin1() + '\n');
        out.commit();
    }
    return m_token;
}

bool SingleInstance::askRunningCopy(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(timeoutMs);
    // The first copy answers once it has taken the request.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    }
    if (m_server->listen(m_name))
        return true;
    // Nobody answered on the socket (askRunningCopy came first): it was left by a copy that died.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Frees the socket once the other side hangs up, instead of keeping it until the server is
        // destroyed.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces; an incomplete line stays buffered until the next
            // readyRead.
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == kShowRequest) {
                socket->write("ok\n");
                socket->flush();
                Q_EMIT showRequested();
            }
        });
    }
}
