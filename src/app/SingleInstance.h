#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One copy of the program per user session. The first copy listens on a local socket private
// to the user; a later copy finds it there, asks it to show itself and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` is the socket: a path, or a plain name placed in the system's socket folder.
    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's own socket, in the user's runtime folder.
    static QString defaultName();

    // Asks a running copy to show itself. True when one answered: this copy should end.
    bool askRunningCopy(int timeoutMs = 1000) const;
    // Starts listening for later copies (a socket left by a copy that died is replaced).
    bool listen();

Q_SIGNALS:
    // A later copy asked this one to show itself.
    void showRequested();

private:
    void onConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
