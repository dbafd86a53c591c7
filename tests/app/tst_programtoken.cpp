#include "SingleInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The program token that document locks name their holder by: kept with the single-instance
// lock, so that the program started again after a crash recognises the locks it left.
class TestProgramToken : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokenSurvivesRestart();
    void copyThatDoesNotListenGetsItsOwn();
    void damagedTokenFileIsReplaced();
};

void TestProgramToken::tokenSurvivesRestart()
{
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("shopdesk.socket"));
    const QString file = dir.filePath(QStringLiteral("config/instance-host.token"));
    QString first;
    {
        SingleInstance running(socket, file);
        QVERIFY(running.listen());
        first = running.token();
        QVERIFY(!first.isEmpty());
        QCOMPARE(running.token(), first);
    }
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFile::permissions(file) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFileDevice::Permissions());

    // The program ended (or crashed) and starts again: the same token.
    SingleInstance restarted(socket, file);
    QVERIFY(!restarted.askRunningCopy(200));
    QVERIFY(restarted.listen());
    QCOMPARE(restarted.token(), first);

    // Another computer sharing the home folder keeps its own file, so its own token.
    SingleInstance elsewhere(dir.filePath(QStringLiteral("other.socket")),
                             dir.filePath(QStringLiteral("config/instance-other.token")));
    QVERIFY(elsewhere.listen());
    QVERIFY(elsewhere.token() != first);
}

void TestProgramToken::copyThatDoesNotListenGetsItsOwn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("instance.token"));
    SingleInstance running(dir.filePath(QStringLiteral("s.socket")), file);
    QVERIFY(running.listen());
    const QString kept = running.token();

    // A copy that could not take the single-instance lock never shares the running one's token.
    SingleInstance stray(dir.filePath(QStringLiteral("s.socket")), file);
    const QString own = stray.token();
    QVERIFY(!own.isEmpty());
    QVERIFY(own != kept);
    QCOMPARE(stray.token(), own);
}

void TestProgramToken::damagedTokenFileIsReplaced()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("instance.token"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02 not a token");
    }
    QString token;
    {
        SingleInstance running(dir.filePath(QStringLiteral("s.socket")), file);
        QVERIFY(running.listen());
        token = running.token();
        QCOMPARE(token.size(), 36);
    }
    SingleInstance again(dir.filePath(QStringLiteral("s.socket")), file);
    QVERIFY(again.listen());
    QCOMPARE(again.token(), token);
}

QTEST_GUILESS_MAIN(TestProgramToken)
#include "tst_programtoken.moc"
