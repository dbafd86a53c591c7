#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One copy of the program per user session. The first copy listens on a local socket private
// to the user; a later copy finds it there, asks it to show itself and ends.
// The copy that listens also owns the program token of this user on this computer, which the
// document locks name their holder by. The token is kept in a file, so that the program started
// again after a crash holds the locks its previous run left, instead of waiting for them to
// expire.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` is the socket: a path, or a plain name placed in the system's socket folder.
    // `tokenFile` is where the program token is kept.
    explicit SingleInstance(QString name = defaultName(), QString tokenFile = defaultTokenFile(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's own socket, in the user's runtime folder.
    static QString defaultName();
    // The token file of this computer, beside the user's connection settings (a home folder
    // shared by several computers holds one file per computer).
    static QString defaultTokenFile();

    // The program token: while this copy listens, the one kept in the token file (made on first
    // use, readable by the user alone); otherwise a new token for this run only, so that two
    // copies never share one.
    QString token();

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
    QString m_tokenFile;
    QString m_token;
    QLocalServer *m_server = nullptr;
};
