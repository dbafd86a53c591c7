/*
 * Runs the database procedures against test databases and checks both what they return and what
 * they leave in the tables. Most tests build a fresh database, put rows in with small helpers,
 * call a procedure and then read the tables back with plain SQL. Where several computers matter,
 * twoClients gives two connections to one database, and runTogether starts threads that call the
 * same procedure at once. The look-up tests at the end share one database that is built on first
 * use, so they must not write to it. A helper that can fail passes its error text up, so that a
 * failing test prints the reason.
 */
#include "Connection.h"
#include "Procedures.h"
#include "SchemaDef.h"
#include "Sql.h"
#include "TestDb.h"
#include "Transaction.h"

#include <QSqlRecord>

#include <functional>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

using namespace procedures;

// The database procedures: document lock, money postings, damage and transfer moves, customers
// and suppliers met on documents, and the sales-price look-ups.
class TestProcedures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lockKeepsOneEditorPerDocument();
    // Qt Test calls a slot ending in _data to build the table for the slot of the same name
    // without the ending, then runs that slot once for each row. The two names must stay in step.
    void staleLockIsTakenOver_data();
    void staleLockIsTakenOver();
    void renewedLockIsKept();
    void lockRaceHasOneWinner_data();
    void lockRaceHasOneWinner();
    void lockClaimInsideCallerTransaction();

    void moneyPosting_data();
    void moneyPosting();
    void moneyJournalMatchesBalance();
    void moneyPostingUndoneWithCaller();

    void stockMoves_data();
    void stockMoves();
    void stockMovesAreRelative();

    void partyRecordedOnce_data();
    void partyRecordedOnce();
    void partyRaceLeavesOneRow_data();
    void partyRaceLeavesOneRow();

    void lastSalePrice_data();
    void lastSalePrice();
    void priceHistory();
    void customerHistory_data();
    void customerHistory();
};

namespace {

// Defined before writer because writer copies it during start-up, and objects at namespace scope
// in one file are built in the order they are written.
const QString shop = schema::shopCode();
const QString otherShop = QStringLiteral("@OTHER@");
const Writer writer{shop, QStringLiteral("001"), QStringLiteral("张三")};
// The two claimants differ in every field, so a check on the holder's address or name cannot pass
// with the wrong program's data.
const LockClaimant clientA{QStringLiteral("token-a"), QStringLiteral("192.168.1.10"),
                           QStringLiteral("001"), QStringLiteral("张三")};
const LockClaimant clientB{QStringLiteral("token-b"), QStringLiteral("192.168.1.11"),
                           QStringLiteral("002"), QStringLiteral("李四")};
// The installation's lock expiry of a new database, in minutes.
constexpr int expiryMinutes = 720;

// Inserts a row and returns its id. Column names are test constants.
Result<qint64> insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    // QVariantMap keeps its keys sorted, and keys() and values() come out in the same order, so
    // each column name meets its own value whatever order the caller wrote them in.
    const QStringList columns = values.keys();
    // One question mark for each column: three columns give "?,?,?" after the join. Values are
    // bound, while the table and column names go into the text as they are.
    const QStringList marks(columns.size(), QStringLiteral("?"));
    auto q =
        sql::exec(db,
                  QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      columns.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')',
                  values.values());
    if (!q)
        return Result<qint64>::failure(q.error());
    // The highest id is taken to be that of the row just added. This holds while no other
    // connection inserts into the same table in between, so call it for preparation and not from
    // threads that race.
    auto id = sql::scalar(db, QStringLiteral("SELECT max(id) FROM ") + table);
    if (!id)
        return Result<qint64>::failure(id.error());
    return id->toLongLong();
}

// A failed statement comes back as text starting with "error: ", so that a comparison of strings
// prints the cause. Converted to a number, that text reads as 0.
QVariant valueOf(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    auto v = sql::scalar(db, statement, values);
    return v ? *v : QVariant(QStringLiteral("error: ") + v.error());
}

// Claims a lock; -1 when the claim failed (the message is printed).
int claimLock(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
              const LockClaimant &who)
{
    auto claim = PR_TempTable_Zvne(db, zvcode, oper_zv, who);
    if (!claim) {
        qWarning("%s", qPrintable(claim.error()));
        return -1;
    }
    // 0 means the lock was granted and 1 that another program holds it; -1 stays free for a claim
    // that failed.
    return claim->i_out;
}

// Makes every lock `minutes` older, as if its program had not renewed it for that long.
Status ageLocks(const QSqlDatabase &db, qint64 minutes)
{
    // The claimed column counts seconds, so 719 minutes take 43140 off it. There is no WHERE: the
    // locks of all documents and shops age together.
    return Status::from(sql::exec(db, QStringLiteral("UPDATE TempTable SET claimed = claimed - ?"),
                                  {minutes * 60}));
}

// Counts the locks on a document number across all shops, so a number locked in two shops gives 2.
int lockRows(const QSqlDatabase &db, const QString &zvcode)
{
    return valueOf(db, QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {zvcode})
        .toInt();
}

// Opens a fresh database by two clients, as two computers would; false (with the message
// printed) when that fails.
bool twoClients(QSqlDatabase &a, QSqlDatabase &b)
{
    auto first = testdb::fresh(QStringLiteral("a"));
    // The second client joins the database that fresh() has just made, so the order matters. If
    // the first step failed, its result is passed on, and the single check below covers both
    // steps.
    auto second = first ? testdb::connect(testdb::lastDatabaseName(), QStringLiteral("b")) : first;
    if (!second) {
        qWarning("%s", qPrintable(second.error()));
        return false;
    }
    a = *first;
    b = *second;
    return true;
}

// Runs `work` at the same moment in `clients` threads, each with its own connection to the
// test's database, as several computers would. Returns what each reported (empty: success).
std::vector<QString> runTogether(int clients,
                                 const std::function<QString(int, const QSqlDatabase &)> &work)
{
    // Read once before the threads start, so that each thread connects to the same database.
    const QString database = testdb::lastDatabaseName();
    // Sized in advance: each thread writes only its own element and the vector never grows, so no
    // lock is needed.
    std::vector<QString> outcome(clients);
    // Holds every thread back until all of them have tried to connect. Without it the first thread
    // could finish its work before the last one had started, and there would be no race to test.
    std::latch ready(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference, which is sound only because the threads are joined before
        // this function returns.
        threads.emplace_back([&, i] {
            const QString name = QStringLiteral("client%1").arg(i);
            {
                // Opened inside the thread, because Qt allows a connection to be used only by the
                // thread that created it. The inner block ends the life of this handle before the
                // connection is closed by name below.
                auto db = testdb::connect(database, name);
                // Reached even when connecting failed; otherwise the other threads would wait at
                // the latch for ever.
                ready.arrive_and_wait();
                outcome[i] = db ? work(i, *db) : db.error();
            }
            connection::close(name);
        });
    }
    // All threads must end before the results are read and before the local variables they refer
    // to go away.
    for (auto &t : threads)
        t.join();
    return outcome;
}

} // namespace

// --- document lock --------------------------------------------------------------------------

void TestProcedures::lockKeepsOneEditorPerDocument()
{
    QSqlDatabase a, b;
    QVERIFY(twoClients(a, b));
    const QString doc = QStringLiteral("XS-20240301-001");

    auto first = PR_TempTable_Zvne(a, doc, shop, clientA);
    SHOP_VERIFY_OK(first);
    QCOMPARE(first->i_out, 0);

    // Another program is refused and told who holds the document.
    auto refused = PR_TempTable_Zvne(b, doc, shop, clientB);
    // A refusal is a successful call with its own outcome, not an error: the result is ok and
    // i_out tells the two cases apart.
    SHOP_VERIFY_OK(refused);
    QCOMPARE(refused->i_out, 1);
    QCOMPARE(refused->holderIp, clientA.myip);
    QCOMPARE(refused->holderUserName, clientA.oper_name);

    // The holder may claim again; other documents and other shops are free.
    QCOMPARE(claimLock(a, doc, shop, clientA), 0);
    QCOMPARE(claimLock(b, QStringLiteral("XS-20240301-002"), shop, clientB), 0);
    QCOMPARE(claimLock(b, doc, otherShop, clientB), 0);

    // Releasing someone else's lock leaves it held.
    SHOP_VERIFY_OK(PR_TempTable_Delete(b, doc, shop, clientB.token));
    // The release with the wrong token reported success, so only this second attempt shows that
    // the lock is still in place.
    QCOMPARE(claimLock(b, doc, shop, clientB), 1);

    // Released by its holder, the document can be claimed by the other program.
    SHOP_VERIFY_OK(PR_TempTable_Delete(a, doc, shop, clientA.token));
    QCOMPARE(claimLock(b, doc, shop, clientB), 0);
    QCOMPARE(claimLock(a, doc, shop, clientA), 1);
    QCOMPARE(lockRows(a, doc), 2); // this shop's and the other shop's

    // A claim without a number is refused with a message.
    QVERIFY(!PR_TempTable_Zvne(a, QString(), shop, clientA).ok());
}

// Ages lie on both sides of the limit, with a minute to spare for 720, so the moments that pass
// between claim and check cannot tip a row over.
void TestProcedures::staleLockIsTakenOver_data()
{
    QTest::addColumn<QVariant>("parameter"); // lock_expiry_minutes; null: not set
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("younger than the expiry") << QVariant(720) << 719 << true;
    QTest::newRow("older than the expiry") << QVariant(720) << 721 << false;
    QTest::newRow("short expiry") << QVariant(30) << 31 << false;
    // An expiry of 1 minute is not taken literally: a lock 4 minutes old still holds and one 6
    // minutes old does not, so the least expiry in force lies between them.
    QTest::newRow("below the least expiry") << QVariant(1) << 4 << true;
    QTest::newRow("past the least expiry") << QVariant(1) << 6 << false;
    // A null variant that still has the type int, which is bound as SQL NULL. The two rows expect
    // the same limit as a setting of 720.
    QTest::newRow("not set") << QVariant(QMetaType::fromType<int>()) << 719 << true;
    QTest::newRow("not set, older") << QVariant(QMetaType::fromType<int>()) << 721 << false;
}

// The expiry is the installation's, from the database: both programs judge a lock alike.
void TestProcedures::staleLockIsTakenOver()
{
    QFETCH(QVariant, parameter);
    QFETCH(int, ageMinutes);
    QFETCH(bool, refused);
    QSqlDatabase a, b;
    QVERIFY(twoClients(a, b));
    const QString doc = QStringLiteral("RK-20240301-001");
    // Set before the first claim, and through one client only: the other must find it in the
    // database.
    SHOP_VERIFY_OK(sql::exec(a, QStringLiteral("UPDATE ParameterPrice SET lock_expiry_minutes = ?"),
                             {parameter}));

    SHOP_VERIFY_OK(PR_TempTable_Zvne(a, doc, shop, clientA));
    // The lock has to exist before it can be aged, so the claim above comes first.
    SHOP_VERIFY_OK(ageLocks(a, ageMinutes));

    auto claim = PR_TempTable_Zvne(b, doc, shop, clientB);
    SHOP_VERIFY_OK(claim);
    QCOMPARE(claim->refused(), refused);
    // Taking over replaces the old lock. One row remains in either case, and the token read next
    // tells whose it is.
    QCOMPARE(lockRows(a, doc), 1);
    const QString holder =
        valueOf(a, QStringLiteral("SELECT token FROM TempTable WHERE zvcode = ?"), {doc})
            .toString();
    QCOMPARE(holder, refused ? clientA.token : clientB.token);
    // After a refusal the first client still holds the document, so the checks below apply only to
    // a lock that was taken over.
    if (refused)
        return;
    // The program that left the lock behind cannot release, renew or reclaim it any more.
    SHOP_VERIFY_OK(PR_TempTable_Delete(a, doc, shop, clientA.token));
    // The late release by the former holder succeeds as a call but must not remove the new
    // holder's row.
    QCOMPARE(lockRows(a, doc), 1);
    auto renewed = renewLock(a, doc, shop, clientA.token);
    SHOP_VERIFY_OK(renewed);
    QVERIFY(renewed->refused());
    QCOMPARE(renewed->holderUserName, clientB.oper_name);
    QCOMPARE(renewed->holderIp, clientB.myip);
    QCOMPARE(claimLock(a, doc, shop, clientA), 1);
}

// A program that renews its claim keeps its lock however long the document stays open; one that
// stops renewing loses it after the expiry and learns who holds it now.
void TestProcedures::renewedLockIsKept()
{
    QSqlDatabase a, b;
    QVERIFY(twoClients(a, b));
    const QString doc = QStringLiteral("XS-20240305-001");
    QCOMPARE(claimLock(a, doc, shop, clientA), 0);
    auto expiry = lockExpiryMinutes(a);
    SHOP_VERIFY_OK(expiry);
    // The ages used below are built on this value. If the default of a new database changes, this
    // line fails first and shows why.
    QCOMPARE(*expiry, expiryMinutes);

    // In the first round the lock reaches 719 minutes, the renewal sets it back to 0 and 2 more
    // are added, so the other client is refused. Without the renewal it would be 721 minutes old
    // and be taken. From the second round on it is already 721 minutes old when renewed, which
    // still works because nobody has claimed it meanwhile.
    for (int beat = 0; beat < 3; ++beat) {
        SHOP_VERIFY_OK(ageLocks(a, expiryMinutes - 1));
        auto renewed = renewLock(a, doc, shop, clientA.token);
        SHOP_VERIFY_OK(renewed);
        QVERIFY(!renewed->refused());
        SHOP_VERIFY_OK(ageLocks(a, 2)); // past the expiry since the claim, not since the renewal
        QCOMPARE(claimLock(b, doc, shop, clientB), 1);
    }

    // The lock was 2 minutes old after the last round, so it is now 723 minutes old and past the
    // limit of 720.
    SHOP_VERIFY_OK(ageLocks(a, expiryMinutes + 1));
    QCOMPARE(claimLock(b, doc, shop, clientB), 0);
    auto lost = renewLock(a, doc, shop, clientA.token);
    SHOP_VERIFY_OK(lost);
    QVERIFY(lost->refused());
    QCOMPARE(lost->holderUserName, clientB.oper_name);

    // Nobody holds a released document: the renewal says so without naming anyone.
    SHOP_VERIFY_OK(PR_TempTable_Delete(b, doc, shop, clientB.token));
    auto none = renewLock(a, doc, shop, clientA.token);
    SHOP_VERIFY_OK(none);
    QVERIFY(none->refused());
    QVERIFY(none->holderUserName.isEmpty() && none->holderIp.isEmpty());
    // A renewal must not create a lock: after the release the table stays empty for this document.
    QCOMPARE(lockRows(a, doc), 0);
}

// The two starting points differ in what the clients compete for: adding the first lock row, or
// replacing one that has expired.
void TestProcedures::lockRaceHasOneWinner_data()
{
    QTest::addColumn<bool>("staleLockFirst");
    QTest::newRow("free document") << false;
    QTest::newRow("stale lock") << true;
}

void TestProcedures::lockRaceHasOneWinner()
{
    QFETCH(bool, staleLockFirst);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    const QString doc = QStringLiteral("XS-20240302-007");
    if (staleLockFirst) {
        // A claimant without a user number or name is accepted as well; what tells the programs
        // apart in this test is the token.
        const LockClaimant dead{
            QStringLiteral("token-dead"), QStringLiteral("192.168.1.99"), {}, {}};
        SHOP_VERIFY_OK(PR_TempTable_Zvne(*db, doc, shop, dead));
        SHOP_VERIFY_OK(ageLocks(*db, expiryMinutes + 1));
    }

    const int clients = 4;
    // Each thread claims once and does not release, so the lock of the winner is still there to be
    // counted. An empty text marks the winner, "refused" a loser, and other text is a real error.
    const auto outcome = runTogether(clients, [&](int i, const QSqlDatabase &conn) -> QString {
        const LockClaimant me{
            QStringLiteral("token-%1").arg(i), QStringLiteral("10.0.0.%1").arg(i), {}, {}};
        auto claim = PR_TempTable_Zvne(conn, doc, shop, me);
        if (!claim)
            return claim.error();
        return claim->refused() ? QStringLiteral("refused") : QString();
    });
    int winners = 0;
    for (const QString &o : outcome) {
        // Losing must show as a plain refusal. An error from the database, such as a clash of two
        // inserts, would land here as its message and fail the test.
        QVERIFY2(o.isEmpty() || o == u"refused", qPrintable(o));
        winners += o.isEmpty() ? 1 : 0;
    }
    QCOMPARE(winners, 1);
    QCOMPARE(lockRows(*db, doc), 1);
    QVERIFY(valueOf(*db, QStringLiteral("SELECT token FROM TempTable"))
                .toString()
                .startsWith(u"token-"));
    // The check before this one would also accept "token-dead", so the expired holder is ruled out
    // separately.
    QVERIFY(valueOf(*db, QStringLiteral("SELECT token FROM TempTable")).toString() !=
            u"token-dead");
}

void TestProcedures::lockClaimInsideCallerTransaction()
{
    QSqlDatabase a, b;
    // The first client holds one document outside any transaction, while the second works inside
    // one. Reading through the first client afterwards shows only what was committed.
    QVERIFY(twoClients(a, b));
    const QString held = QStringLiteral("XS-20240303-001");
    const QString fresh = QStringLiteral("XS-20240303-002");
    SHOP_VERIFY_OK(PR_TempTable_Zvne(a, held, shop, clientA));

    // A refused claim inside a transaction leaves the transaction usable.
    {
        Transaction tx(b);
        SHOP_VERIFY_OK(tx.started());
        // The order matters: the refusal comes first, and the claim, the insert and the commit
        // after it would fail if the refusal had spoiled the transaction.
        QCOMPARE(claimLock(b, held, shop, clientB), 1);
        QCOMPARE(claimLock(b, fresh, shop, clientB), 0);
        SHOP_VERIFY_OK(insertRow(b, QStringLiteral("DataDictionary"),
                                 {{QStringLiteral("lb"), QStringLiteral("仓库")},
                                  {QStringLiteral("mc"), QStringLiteral("二号库")},
                                  {QStringLiteral("oper_zv"), shop}}));
        SHOP_VERIFY_OK(tx.commit());
    }
    QCOMPARE(lockRows(a, fresh), 1);
    QCOMPARE(valueOf(a, QStringLiteral("SELECT count(*) FROM DataDictionary WHERE mc = ?"),
                     {QStringLiteral("二号库")})
                 .toInt(),
             1);

    // A claim inside a transaction that is undone leaves no lock.
    {
        Transaction tx(b);
        // The claim reports success here although its row depends on the caller: the lock lasts
        // only if the surrounding transaction is committed.
        QCOMPARE(claimLock(b, QStringLiteral("XS-20240303-003"), shop, clientB), 0);
        tx.rollback();
    }
    QCOMPARE(lockRows(a, QStringLiteral("XS-20240303-003")), 0);
}

// --- money accounts ---------------------------------------------------------------------------

namespace {

// Ids of the accounts that addAccounts creates, filled in one by one as the rows are written. They
// let a test read each balance by id, since names repeat across kinds and shops.
struct Accounts
{
    qint64 cash = 0;         // 现金 of the shop, opening 100
    qint64 bank = 0;         // 工商银行 of the shop, opening 0
    qint64 sameNameKind = 0; // a payment method also called 工商银行
    qint64 otherShopCash = 0;
};

// Writes the opening amount both as qcje and as the current balance zmje, so opening plus journal
// equals the balance before anything is posted. On failure id keeps its old value.
Status addAccount(const QSqlDatabase &db, qint64 &id, const QString &kind, const QString &name,
                  const QString &oper_zv, double opening)
{
    auto r = insertRow(db, QStringLiteral("DataDictionary"),
                       {{QStringLiteral("lb"), kind},
                        {QStringLiteral("mc"), name},
                        {QStringLiteral("oper_zv"), oper_zv},
                        {QStringLiteral("qcje"), opening},
                        {QStringLiteral("zmje"), opening}});
    if (r)
        id = *r;
    return Status::from(r);
}

// Besides the two accounts that get posted to, this adds rows that must stay untouched: the same
// name under another kind, the same name in another shop, and one name given to two accounts.
Status addAccounts(const QSqlDatabase &db, Accounts &a)
{
    const QString account = QStringLiteral("收支帐户");
    // The two accounts that share a name are only there to make the name ambiguous, so their ids
    // are not kept.
    qint64 ignored = 0;
    // The list is built before the loop starts, so all six inserts run in the order written even
    // if an early one fails. The loop then returns the first failure.
    for (Status s :
         {addAccount(db, a.cash, account, QStringLiteral("现金"), shop, 100),
          addAccount(db, a.bank, account, QStringLiteral("工商银行"), shop, 0),
          addAccount(db, a.sameNameKind, QStringLiteral("付款方式"), QStringLiteral("工商银行"),
                     shop, 0),
          addAccount(db, a.otherShopCash, account, QStringLiteral("现金"), otherShop, 50),
          addAccount(db, ignored, account, QStringLiteral("重复帐户"), shop, 0),
          addAccount(db, ignored, account, QStringLiteral("重复帐户"), shop, 0)})
        if (!s)
            return s;
    return {};
}

double balance(const QSqlDatabase &db, qint64 id)
{
    return valueOf(db, QStringLiteral("SELECT zmje FROM DataDictionary WHERE id = ?"), {id})
        .toDouble();
}

int journalRows(const QSqlDatabase &db)
{
    return valueOf(db, QStringLiteral("SELECT count(*) FROM MoneyJournal")).toInt();
}

} // namespace

// The expected balances start from 100 in cash and 0 in the bank: a receipt of 25.5 gives 125.5, a
// payment of 30 gives 70. The last column is the number of journal rows.
void TestProcedures::moneyPosting_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("bank");
    QTest::addColumn<int>("journal");
    QTest::newRow("receipt into cash") << "现金" << 25.5 << true << 125.5 << 0.0 << 1;
    QTest::newRow("payment out of cash") << "现金" << -30.0 << true << 70.0 << 0.0 << 1;
    // Half a cent is rounded up, so 10.005 is booked as 10.01.
    QTest::newRow("rounded to cents") << "工商银行" << 10.005 << true << 100.0 << 10.01 << 1;
    // 0.004 rounds to 0.00. The call succeeds, but neither the balance nor the journal changes.
    QTest::newRow("less than a cent books nothing") << "现金" << 0.004 << true << 100.0 << 0.0 << 0;
    QTest::newRow("blank account books nothing") << "" << 10.0 << true << 100.0 << 0.0 << 0;
    QTest::newRow("unknown account") << "农业银行" << 10.0 << false << 100.0 << 0.0 << 0;
    // A name that fits two accounts is an error; the posting must not pick one of them.
    QTest::newRow("name of two accounts") << "重复帐户" << 10.0 << false << 100.0 << 0.0 << 0;
}

void TestProcedures::moneyPosting()
{
    QFETCH(QString, account);
    QFETCH(double, amount);
    QFETCH(bool, ok);
    QFETCH(double, cash);
    QFETCH(double, bank);
    QFETCH(int, journal);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    Accounts acc;
    SHOP_VERIFY_OK(addAccounts(*db, acc));

    const Status s = PR_Money_ZMJE(*db, amount, account, writer, QStringLiteral("XS-20240301-001"));
    QCOMPARE(s.ok(), ok);
    // The message has to name the account, so that the user can see which entry on the document
    // was not accepted.
    if (!ok)
        QVERIFY2(s.error().contains(account), qPrintable(s.error()));
    QCOMPARE(balance(*db, acc.cash), cash);
    QCOMPARE(balance(*db, acc.bank), bank);
    // These two accounts share a name with one that is posted to. They would change if the kind or
    // the shop were left out when the account is looked up.
    QCOMPARE(balance(*db, acc.sameNameKind), 0.0);
    QCOMPARE(balance(*db, acc.otherShopCash), 50.0);
    QCOMPARE(journalRows(*db), journal);
}

void TestProcedures::moneyJournalMatchesBalance()
{
    QSqlDatabase a, b;
    QVERIFY(twoClients(a, b));
    Accounts acc;
    SHOP_VERIFY_OK(addAccounts(a, acc));

    // Two computers post to the same accounts; amounts that do not add up exactly in binary
    // still leave whole cents.
    const Writer other{shop, QStringLiteral("002"), QStringLiteral("李四")};
    SHOP_VERIFY_OK(PR_Money_ZMJE(a, 0.1, QStringLiteral("现金"), writer, QStringLiteral("XS-1")));
    SHOP_VERIFY_OK(PR_Money_ZMJE(b, 0.2, QStringLiteral("现金"), other, QStringLiteral("XS-2")));
    // A posting without a remark is allowed. The sign carries the direction: negative amounts are
    // paid out.
    SHOP_VERIFY_OK(PR_Money_ZMJE(a, -50.05, QStringLiteral("现金"), writer, QString()));
    SHOP_VERIFY_OK(
        PR_Money_ZMJE(b, 1000, QStringLiteral("工商银行"), other, QStringLiteral("转帐")));
    SHOP_VERIFY_OK(
        PR_Money_ZMJE(a, -999.99, QStringLiteral("工商银行"), writer, QStringLiteral("RK-3")));
    // Cash: 100 + 0.1 + 0.2 - 50.05 = 50.25. Bank: 0 + 1000 - 999.99 = 0.01.
    QCOMPARE(balance(a, acc.cash), 50.25);
    QCOMPARE(balance(a, acc.bank), 0.01);

    // Two rules are checked for each account: the opening amount plus all journal amounts gives
    // the balance, and the newest journal row carries the balance as it stood after that posting.
    for (qint64 id : {acc.cash, acc.bank}) {
        const double opening =
            valueOf(a, QStringLiteral("SELECT qcje FROM DataDictionary WHERE id = ?"), {id})
                .toDouble();
        const double booked =
            valueOf(a, QStringLiteral("SELECT sum(je) FROM MoneyJournal WHERE zh_id = ?"), {id})
                .toDouble();
        // The sum is formed here in binary floating point and can differ in the last digits, so it
        // is compared as money and not bit by bit.
        QVERIFY(dialect::sameMoney(opening + booked, balance(a, id)));
        const double last =
            valueOf(a,
                    QStringLiteral(
                        "SELECT zmje FROM MoneyJournal WHERE zh_id = ? ORDER BY id DESC LIMIT 1"),
                    {id})
                .toDouble();
        QCOMPARE(last, balance(a, id));
    }
    // The remark given to the posting is stored in bz, which makes it possible to find this one
    // row. The values below are read by position, so a change to the column list moves their
    // numbers.
    auto row =
        sql::exec(a,
                  QStringLiteral(
                      "SELECT mc, je, bz, oper_zv, oper_no, oper_name, oper_time FROM MoneyJournal "
                      "WHERE bz = ?"),
                  {QStringLiteral("XS-2")});
    SHOP_VERIFY_OK(row);
    QVERIFY(row->next());
    QCOMPARE(row->value(0).toString(), QStringLiteral("现金"));
    QCOMPARE(row->value(1).toDouble(), 0.2);
    QCOMPARE(row->value(3).toString(), shop);
    // The row carries the user number and name of the writer who posted, not those of the first
    // client.
    QCOMPARE(row->value(4).toString(), other.oper_no);
    QCOMPARE(row->value(5).toString(), other.oper_name);
    QVERIFY(!row->value(6).isNull());
}

void TestProcedures::moneyPostingUndoneWithCaller()
{
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    Accounts acc;
    SHOP_VERIFY_OK(addAccounts(*db, acc));

    // The caller's later step fails: the posting goes with it.
    {
        Transaction tx(*db);
        SHOP_VERIFY_OK(PR_Money_ZMJE(*db, 40, QStringLiteral("现金"), writer));
        // Read on the same connection, which sees its own uncommitted change: 100 + 40. After the
        // rollback the balance is back at 100.
        QCOMPARE(balance(*db, acc.cash), 140.0);
        tx.rollback();
    }
    QCOMPARE(balance(*db, acc.cash), 100.0);
    QCOMPARE(journalRows(*db), 0);

    // A failing posting inside the caller's transaction undoes the caller's earlier postings.
    {
        Transaction tx(*db);
        SHOP_VERIFY_OK(PR_Money_ZMJE(*db, 40, QStringLiteral("现金"), writer));
        QVERIFY(!PR_Money_ZMJE(*db, -40, QStringLiteral("已删除的帐户"), writer).ok());
        // The first posting had succeeded, but the failed one dooms the whole transaction. The
        // commit reports failure and the 40 is not kept, so a document cannot be saved with half
        // of its postings.
        QVERIFY(!tx.commit().ok());
    }
    QCOMPARE(balance(*db, acc.cash), 100.0);
    QCOMPARE(journalRows(*db), 0);
}

// --- damage and warehouse transfer ------------------------------------------------------------

namespace {

// The rows share one part code and name, so only the id tells them apart. The counts for damage
// and transfer start at 0 unless given.
Result<qint64> addStockRow(const QSqlDatabase &db, double sl, double damaged = 0, double moved = 0)
{
    return insertRow(db, QStringLiteral("Stock"),
                     {{QStringLiteral("pjbm"), QStringLiteral("A-100")},
                      {QStringLiteral("pjmc"), QStringLiteral("刹车片")},
                      {QStringLiteral("sl"), sl},
                      {QStringLiteral("sl_hjs"), damaged},
                      {QStringLiteral("sl_tcs"), moved},
                      {QStringLiteral("jhdj"), 10.0},
                      {QStringLiteral("oper_zv"), shop}});
}

// Returns sl, sl_hjs and sl_tcs in that order. When the row cannot be read the list is empty,
// which never equals an expected list of three counts.
QList<double> stockCounts(const QSqlDatabase &db, qint64 id)
{
    auto q =
        sql::exec(db, QStringLiteral("SELECT sl, sl_hjs, sl_tcs FROM Stock WHERE id = ?"), {id});
    if (!q || !q->next())
        return {};
    return {q->value(0).toDouble(), q->value(1).toDouble(), q->value(2).toDouble()};
}

} // namespace

// A move takes the quantity from sl and adds it to one other count: sl_hjs for damage, sl_tcs for
// transfer. The sum of the three stays the same, for example 5 + 1 + 0 before and 0 + 6 + 0 after.
void TestProcedures::stockMoves_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QList<double>>("before"); // sl, sl_hjs, sl_tcs
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QList<double>>("after");
    using L = QList<double>;
    QTest::newRow("damage 2 of 5") << "damage" << L{5, 0, 0} << 2.0 << L{3, 2, 0};
    QTest::newRow("damage the whole row") << "damage" << L{5, 1, 0} << 5.0 << L{0, 6, 0};
    // Undoing is the same call with a negative quantity: 3 + 2 = 5 on hand and 2 - 2 = 0 damaged.
    QTest::newRow("damage undone") << "damage" << L{3, 2, 0} << -2.0 << L{5, 0, 0};
    QTest::newRow("transfer 3 of 5") << "transfer" << L{5, 0, 0} << 3.0 << L{2, 0, 3};
    QTest::newRow("transfer undone") << "transfer" << L{2, 0, 3} << -3.0 << L{5, 0, 0};
}

void TestProcedures::stockMoves()
{
    QFETCH(QString, move);
    QFETCH(QList<double>, before);
    QFETCH(double, quantity);
    QFETCH(QList<double>, after);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    auto id = addStockRow(*db, before[0], before[1], before[2]);
    SHOP_VERIFY_OK(id);
    // A second row with the same part code. It would change too if the move looked for the code
    // instead of the id.
    auto untouched = addStockRow(*db, 7);
    SHOP_VERIFY_OK(untouched);

    // Both procedures take the same arguments, so one pointer can stand for either and the checks
    // are written once.
    const auto run = move == u"damage" ? PR_Stock_Pjbs : PR_Stock_Pjtc;
    SHOP_VERIFY_OK(run(*db, quantity, *id));
    QCOMPARE(stockCounts(*db, *id), after);
    QCOMPARE(stockCounts(*db, *untouched), (QList<double>{7, 0, 0}));

    // A row that is gone is reported, not silently skipped.
    const Status missing = run(*db, quantity, *untouched + 100);
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().contains(QString::number(*untouched + 100)),
             qPrintable(missing.error()));
}

void TestProcedures::stockMovesAreRelative()
{
    QSqlDatabase a, b;
    QVERIFY(twoClients(a, b));
    auto id = addStockRow(a, 100);
    SHOP_VERIFY_OK(id);

    // One computer shows 100 while another takes 2 away; its own move of 1 keeps both.
    const double shown = stockCounts(a, *id).value(0);
    QCOMPARE(shown, 100.0);
    SHOP_VERIFY_OK(PR_Stock_Pjbs(b, 2, *id));
    // This client read 100 before the other took 2. If it wrote back a count worked out from what
    // it had read, the row would hold 99; taking 1 from the stored value gives 100 - 2 - 1 = 97.
    SHOP_VERIFY_OK(PR_Stock_Pjtc(a, 1, *id));
    QCOMPARE(stockCounts(a, *id), (QList<double>{97, 2, 1}));

    // Several computers at once lose nothing.
    const int computers = 4;
    const int movesEach = 10;
    const auto outcome = runTogether(computers, [&](int i, const QSqlDatabase &conn) -> QString {
        for (int n = 0; n < movesEach; ++n) {
            // Odd clients book damage and even ones transfers, so both procedures compete for the
            // same row and the same sl.
            const Status s = i % 2 ? PR_Stock_Pjbs(conn, 1, *id) : PR_Stock_Pjtc(conn, 1, *id);
            if (!s)
                return s.error();
        }
        return {};
    });
    for (const QString &o : outcome)
        QVERIFY2(o.isEmpty(), qPrintable(o));
    // Four clients with 10 moves each take 40 from 97, leaving 57. Two of them book damage, 2 + 20
    // = 22, and two transfers, 1 + 20 = 21. One lost update would change these numbers.
    QCOMPARE(stockCounts(a, *id), (QList<double>{97 - computers * movesEach, 2 + 20, 1 + 20}));
}

// --- customers and suppliers ----------------------------------------------------------------

namespace {

// Filled by position, so the order must follow the fields of Party. The two short codes are the
// same for every name given here; the tests do not derive them from the name.
Party partyNamed(const QString &name, const QString &contact, const QString &phone)
{
    return {shop,    name,  QStringLiteral("DFQX"), QStringLiteral("AETI"),
            contact, phone, QStringLiteral("001"),  QStringLiteral("张三")};
}

// Any table name other than "Customer" leads to the supplier procedure. Both take the same Party,
// which lets each test run unchanged for the two tables.
Status recordParty(const QString &table, const QSqlDatabase &db, const Party &p)
{
    return table == u"Customer" ? PR_Customer(db, p) : PR_Supplier(db, p);
}

} // namespace

void TestProcedures::partyRecordedOnce_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("customer") << "Customer";
    QTest::newRow("supplier") << "Supplier";
}

void TestProcedures::partyRecordedOnce()
{
    QFETCH(QString, table);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    const QString name = QStringLiteral("东风汽修");
    // Reads one column of this shop's record only, while rows below counts the name in all shops.
    // That is why the expected count is 2: this shop's record and the other shop's.
    const auto row = [&](const QString &column) {
        return valueOf(*db,
                       QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" WHERE khmc = ? AND oper_zv = ?"),
                       {name, shop})
            .toString();
    };
    const auto rows = [&] {
        return valueOf(*db,
                       QStringLiteral("SELECT count(*) FROM ") + table +
                           QStringLiteral(" WHERE khmc = ?"),
                       {name})
            .toInt();
    };
    // The same name in another shop is another record.
    SHOP_VERIFY_OK(insertRow(
        *db, table, {{QStringLiteral("khmc"), name}, {QStringLiteral("oper_zv"), otherShop}}));

    // New: added with what the document knows.
    SHOP_VERIFY_OK(
        recordParty(table, *db, partyNamed(name, QString(), QStringLiteral("0731-1234567"))));
    QCOMPARE(rows(), 2);
    QCOMPARE(row(QStringLiteral("lxdh")), QStringLiteral("0731-1234567"));
    QCOMPARE(row(QStringLiteral("khmc_jm")), QStringLiteral("DFQX"));
    QCOMPARE(row(QStringLiteral("oper_no")), QStringLiteral("001"));

    // Known: no second record, the phone on record stays, a missing contact is filled in.
    Party again = partyNamed(name, QStringLiteral("王经理"), QStringLiteral("13800000000"));
    // A different user records the party the second time, and the check on oper_no below shows
    // that the latest user is the one kept.
    again.P_oper_no = QStringLiteral("002");
    SHOP_VERIFY_OK(recordParty(table, *db, again));
    QCOMPARE(rows(), 2);
    QCOMPARE(row(QStringLiteral("lxdh")), QStringLiteral("0731-1234567"));
    QCOMPARE(row(QStringLiteral("lxr")), QStringLiteral("王经理"));
    QCOMPARE(row(QStringLiteral("oper_no")), QStringLiteral("002"));

    // Recording a known name inside a caller's transaction leaves the transaction usable.
    {
        Transaction tx(*db);
        // The name is already on record here. If adding it again failed inside the database and
        // broke the transaction, the commit on the next line would fail.
        SHOP_VERIFY_OK(recordParty(table, *db, again));
        SHOP_VERIFY_OK(tx.commit());
    }
    QCOMPARE(rows(), 2);

    // A blank name is refused.
    const Status blank = recordParty(table, *db, partyNamed(QStringLiteral("  "), {}, {}));
    QVERIFY(!blank.ok());
    QVERIFY2(blank.error().contains(QStringLiteral("不能为空")), qPrintable(blank.error()));
}

void TestProcedures::partyRaceLeavesOneRow_data()
{
    partyRecordedOnce_data();
}

void TestProcedures::partyRaceLeavesOneRow()
{
    QFETCH(QString, table);
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    // Every client records the same new names in the same order, so that they meet often.
    const int names = 30;
    // Four clients record 30 names each, 120 calls in all, of which 30 may add a row. The contact
    // differs by client, so the calls for one name do not carry the same data.
    const auto outcome = runTogether(4, [&](int i, const QSqlDatabase &conn) -> QString {
        for (int n = 0; n < names; ++n) {
            const Party p = partyNamed(QStringLiteral("西城车行%1").arg(n),
                                       QStringLiteral("联系人%1").arg(i), QString());
            if (const Status s = recordParty(table, conn, p); !s)
                return s.error();
        }
        return {};
    });
    for (const QString &o : outcome)
        QVERIFY2(o.isEmpty(), qPrintable(o));
    // Both counts are needed: 30 rows in total and 30 different names together mean that each name
    // is there exactly once. The total alone could hide one missing and one doubled name.
    QCOMPARE(valueOf(*db, QStringLiteral("SELECT count(*) FROM ") + table).toInt(), names);
    QCOMPARE(valueOf(*db, QStringLiteral("SELECT count(DISTINCT khmc) FROM ") + table).toInt(),
             names);
}

// --- sales-price look-ups ---------------------------------------------------------------------

namespace {

const QString dongfeng = QStringLiteral("东风汽修");
const QString xicheng = QStringLiteral("西城车行");

struct SalesFixture
{
    qint64 brakes = 0; // 刹车片 A-100
    qint64 filter = 0; // 机油滤清器 B-200
};

// The part is named by a pointer to a member of SalesFixture, because the documents are listed as
// data and the id is looked up only when the line is written.
struct Line
{
    qint64 SalesFixture::*stock;
    double sl;
    double xsdj;
};

struct Document
{
    QString zvcode;
    QString khmc;
    QString kd_bs;
    QString zvdate;
    QString oper_zv;
    QList<Line> lines;
};

// The two short codes are stored beside the name so that the history search can be tested with
// initials. Part codes and short codes must match the texts that addSales repeats on each sales
// line.
Result<qint64> addPart(const QSqlDatabase &db, const QString &code, const QString &name,
                       const QString &jm, const QString &wbjm)
{
    return insertRow(db, QStringLiteral("Stock"),
                     {{QStringLiteral("pjbm"), code},
                      {QStringLiteral("pjmc"), name},
                      {QStringLiteral("pjmc_jm"), jm},
                      {QStringLiteral("pjmc_wbjm"), wbjm},
                      {QStringLiteral("sl"), 50.0},
                      {QStringLiteral("jhdj"), 6.0},
                      {QStringLiteral("oper_zv"), shop}});
}

// Documents of two customers in every kind and state; lines are written in this order, so a
// later line has a higher id. DB-9 is dated before the others although written last.
Status addSales(const QSqlDatabase &db, SalesFixture &f)
{
    auto brakes = addPart(db, QStringLiteral("A-100"), QStringLiteral("刹车片"),
                          QStringLiteral("SCP"), QStringLiteral("RAT"));
    auto filter = addPart(db, QStringLiteral("B-200"), QStringLiteral("机油滤清器"),
                          QStringLiteral("JYLQQ"), QStringLiteral("SIIK"));
    // Both inserts have already run at this point; the message passed on is that of the first one
    // that failed.
    if (!brakes || !filter)
        return Status::failure(brakes.ok() ? filter.error() : brakes.error());
    f.brakes = *brakes;
    f.filter = *filter;
    // Each document is there for one rule: the shared date of XS-2 and YS-3 for ties, the early
    // date of DB-9 for sorting, the negative quantity of XT-5 for returns, kd_bs 1 of XS-6 and the
    // other shop of XS-8 for exclusion. Changing a date, price or position changes the expected
    // results below.
    const QList<Document> docs = {
        {QStringLiteral("XS-1"),
         dongfeng,
         QStringLiteral("4"),
         QStringLiteral("2024-01-05"),
         shop,
         {{&SalesFixture::brakes, 2, 10}}},
        {QStringLiteral("XS-2"),
         dongfeng,
         QStringLiteral("3"),
         QStringLiteral("2024-02-01"),
         shop,
         {{&SalesFixture::brakes, 1, 12}, {&SalesFixture::filter, 1, 30}}},
        {QStringLiteral("YS-3"),
         dongfeng,
         QStringLiteral("2"),
         QStringLiteral("2024-02-01"),
         shop,
         {{&SalesFixture::brakes, 1, 11}}},
        {QStringLiteral("BJ-4"),
         dongfeng,
         QStringLiteral("4"),
         QStringLiteral("2024-03-01"),
         shop,
         {{&SalesFixture::brakes, 5, 9}}},
        {QStringLiteral("XT-5"),
         dongfeng,
         QStringLiteral("4"),
         QStringLiteral("2024-03-02"),
         shop,
         {{&SalesFixture::brakes, -1, 12}}},
        {QStringLiteral("XS-6"),
         dongfeng,
         QStringLiteral("1"),
         QStringLiteral("2024-04-01"),
         shop,
         {{&SalesFixture::brakes, 1, 7}}},
        {QStringLiteral("XS-7"),
         xicheng,
         QStringLiteral("4"),
         QStringLiteral("2024-05-01"),
         shop,
         {{&SalesFixture::brakes, 1, 20}}},
        {QStringLiteral("XS-8"),
         dongfeng,
         QStringLiteral("4"),
         QStringLiteral("2024-06-01"),
         otherShop,
         {{&SalesFixture::brakes, 1, 99}}},
        {QStringLiteral("DB-9"),
         dongfeng,
         QStringLiteral("4"),
         QStringLiteral("2023-12-01"),
         shop,
         {{&SalesFixture::filter, 1, 28}}},
    };
    for (const Document &d : docs) {
        auto header = insertRow(db, QStringLiteral("Sales"),
                                {{QStringLiteral("zvcode"), d.zvcode},
                                 {QStringLiteral("bs"), QStringLiteral("0")},
                                 {QStringLiteral("kd_bs"), d.kd_bs},
                                 {QStringLiteral("zvdate"), d.zvdate},
                                 {QStringLiteral("khmc"), d.khmc},
                                 {QStringLiteral("lxdh"), QStringLiteral("0731-1234567")},
                                 {QStringLiteral("oper_zv"), d.oper_zv}});
        if (!header)
            return Status::failure(header.error());
        // Lines are tied to their header by document number and shop, so both are repeated on each
        // line.
        for (const Line &l : d.lines) {
            // Comparing the member pointers tells which part the line sells; the part's texts are
            // then copied onto the line, as the search reads them there by name and code.
            const bool isBrakes = l.stock == &SalesFixture::brakes;
            auto line =
                insertRow(db, QStringLiteral("SalesList"),
                          {{QStringLiteral("zvcode"), d.zvcode},
                           {QStringLiteral("glid_kc"), f.*l.stock},
                           {QStringLiteral("pjbm"),
                            isBrakes ? QStringLiteral("A-100") : QStringLiteral("B-200")},
                           {QStringLiteral("pjmc"),
                            isBrakes ? QStringLiteral("刹车片") : QStringLiteral("机油滤清器")},
                           {QStringLiteral("pjmc_jm"),
                            isBrakes ? QStringLiteral("SCP") : QStringLiteral("JYLQQ")},
                           {QStringLiteral("pjmc_wbjm"),
                            isBrakes ? QStringLiteral("RAT") : QStringLiteral("SIIK")},
                           {QStringLiteral("sl"), l.sl},
                           {QStringLiteral("jhdj"), 6.0},
                           {QStringLiteral("xsdj"), l.xsdj},
                           {QStringLiteral("kddj"), l.xsdj},
                           {QStringLiteral("oper_zv"), d.oper_zv}});
            if (!line)
                return Status::failure(line.error());
        }
    }
    return {};
}

// The sales documents are only read, so every look-up test uses one database, made on first
// use; false (with the message printed) when it cannot be made.
bool openSales(QSqlDatabase &db, SalesFixture &f)
{
    static const QString connectionName = QStringLiteral("sales");
    // These three live as long as the program: the result is kept after the first call, and so is
    // an error. The later look-up tests then fail at once with the same message and do not try to
    // build the database again.
    static std::optional<SalesFixture> made;
    static QString error;
    if (!made && error.isEmpty()) {
        auto fresh = testdb::fresh(connectionName);
        // Filled as a local first and stored only after everything succeeded, so a half-written
        // set of documents is never handed to a test.
        SalesFixture built;
        const Status s = fresh ? addSales(*fresh, built) : Status::failure(fresh.error());
        if (s)
            made = built;
        else
            error = s.error();
    }
    if (!made) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // Later calls get the same connection by its name, so the caller's handle may go out of scope
    // without ending the shared database.
    db = QSqlDatabase::database(connectionName);
    f = *made;
    return true;
}

// Turns one column into text in the order of the rows, so a single comparison checks order and
// content. A price of 9 is therefore expected as "9".
QStringList columnOf(const Rows &rows, const QString &column)
{
    QStringList out;
    for (const QSqlRecord &r : rows)
        out << r.value(column).toString();
    return out;
}

} // namespace

// For the brakes 11 wins: XS-2 at 12 and YS-3 at 11 share the latest date that counts, and the
// line with the higher id decides.
void TestProcedures::lastSalePrice_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("brakes");
    QTest::addColumn<double>("price");
    // Pre-sale YS-3 has the date of XS-2 and was written later; the quotation, the return, the
    // unsettled order and the other shop's sale do not count.
    QTest::newRow("latest of several sales") << dongfeng << true << 11.0;
    // DB-9 was written last but is dated earliest.
    QTest::newRow("latest by date, not by entry") << dongfeng << false << 30.0;
    QTest::newRow("another customer") << xicheng << true << 20.0;
    // No earlier sale is a normal answer: the call succeeds and the price is 0.
    QTest::newRow("never sold to the customer") << xicheng << false << 0.0;
    QTest::newRow("unknown customer") << "无名车行" << true << 0.0;
}

void TestProcedures::lastSalePrice()
{
    QFETCH(QString, customer);
    QFETCH(bool, brakes);
    QFETCH(double, price);
    QSqlDatabase db;
    SalesFixture f;
    QVERIFY(openSales(db, f));
    auto last = PR_SalesList_XSDJ(db, shop, customer, brakes ? f.brakes : f.filter);
    SHOP_VERIFY_OK(last);
    QCOMPARE(*last, price);
}

void TestProcedures::priceHistory()
{
    QSqlDatabase db;
    SalesFixture f;
    QVERIFY(openSales(db, f));

    // Sorted by date with the newest first, and by later entry where dates are equal, so YS-3
    // comes before XS-2. Unlike the last price, this list includes the quotation BJ-4; the return
    // XT-5 and the document XS-6 are left out.
    auto rows = PR_SalesList_CJG(db, shop, dongfeng, f.brakes);
    SHOP_VERIFY_OK(rows);
    QCOMPARE(columnOf(*rows, QStringLiteral("zvcode")),
             (QStringList{QStringLiteral("BJ-4"), QStringLiteral("YS-3"), QStringLiteral("XS-2"),
                          QStringLiteral("XS-1")}));
    // jgms tells the kind of document for each row, in the same order as the numbers above.
    QCOMPARE(columnOf(*rows, QStringLiteral("jgms")),
             (QStringList{QStringLiteral("报价单"), QStringLiteral("预售单"),
                          QStringLiteral("销售单"), QStringLiteral("销售单")}));
    QCOMPARE(columnOf(*rows, QStringLiteral("xsdj")),
             (QStringList{QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("12"),
                          QStringLiteral("10")}));
    QCOMPARE(columnOf(*rows, QStringLiteral("zvdate")).first(), QStringLiteral("2024-03-01"));

    // This customer never bought the filter: the call succeeds with an empty list.
    auto none = PR_SalesList_CJG(db, shop, xicheng, f.filter);
    SHOP_VERIFY_OK(none);
    QVERIFY(none->isEmpty());
}

void TestProcedures::customerHistory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("lines"); // zvcode:pjbm, newest line first
    // Each entry joins document number and part code, because XS-2 has two lines. The order is
    // that of entry, not of date: DB-9 comes first although it has the earliest date.
    const QString db9 = QStringLiteral("DB-9:B-200");
    const QString xt5 = QStringLiteral("XT-5:A-100");
    const QString xs2b = QStringLiteral("XS-2:B-200");
    const QString xs2a = QStringLiteral("XS-2:A-100");
    const QString xs1 = QStringLiteral("XS-1:A-100");
    // Settled sales, pre-sales, transfers out and returns of the customer in this shop.
    QTest::newRow("no part filter") << ""
                                    << "" << false << QStringList{db9, xt5, xs2b, xs2a, xs1};
    QTest::newRow("name contains") << "刹车"
                                   << "" << false << QStringList{xt5, xs2a, xs1};
    // "ylq" is found inside JYLQQ, so initials match in part and regardless of case.
    QTest::newRow("pinyin initials in small letters") << "ylq"
                                                      << "" << false << QStringList{db9, xs2b};
    // With exact set, a short code must match as a whole: "siik" equals SIIK apart from case.
    QTest::newRow("wubi initials") << "siik"
                                   << "" << true << QStringList{db9, xs2b};
    // The same text finds three lines when exact is off; here it must equal the whole name 刹车片 and
    // finds none.
    QTest::newRow("exact name, partial text") << "刹车"
                                              << "" << true << QStringList{};
    QTest::newRow("exact name") << "刹车片"
                                << "" << true << QStringList{xt5, xs2a, xs1};
    QTest::newRow("code contains") << ""
                                   << "200" << false << QStringList{db9, xs2b};
    // Both conditions must hold on one line. The brakes have code A-100 and the filter's name does
    // not contain 刹车, so nothing is left.
    QTest::newRow("name and code") << "刹车"
                                   << "200" << false << QStringList{};
    // No part code contains a percent sign. Taken as a wildcard it would match all five lines.
    QTest::newRow("wildcard typed is literal") << ""
                                               << "%" << false << QStringList{};
    // The quotes belong to the text searched for. Pasted into the statement they would end the
    // string and turn the rest into a condition that is true for every row.
    QTest::newRow("quote typed is literal") << "刹车' OR '1'='1"
                                            << "" << false << QStringList{};
}

void TestProcedures::customerHistory()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, exact);
    QFETCH(QStringList, lines);
    QSqlDatabase db;
    SalesFixture f;
    QVERIFY(openSales(db, f));

    auto rows = PR_SalesList_LSCX(db, shop, dongfeng, {name, code, exact});
    SHOP_VERIFY_OK(rows);
    QStringList got;
    for (const QSqlRecord &r : *rows)
        got << r.value(QStringLiteral("zvcode")).toString() + u':' +
                   r.value(QStringLiteral("pjbm")).toString();
    QCOMPARE(got, lines);
    // An empty result has no first record, so the column checks below are left to the data rows
    // that find something.
    if (rows->isEmpty())
        return;
    const QSqlRecord first = rows->first();
    // The columns are looked up by name, so their order may change, but a renamed or dropped one
    // fails here and the message gives its name.
    for (const char *column :
         {"zvdate", "zvcode", "khmc", "lxdh", "pjbm", "pjmc", "cx", "cd", "sl",   "jhdj",
          "jhje",   "xsdj",   "xsje", "kddj", "kdje", "dw",   "ck", "hw", "pjgg", "pjbz"})
        QVERIFY2(first.contains(QString::fromLatin1(column)), column);
    // Customer and phone were written only on the document header, so finding them here shows that
    // each line is joined with its document.
    QCOMPARE(first.value(QStringLiteral("khmc")).toString(), dongfeng);
    QCOMPARE(first.value(QStringLiteral("lxdh")).toString(), QStringLiteral("0731-1234567"));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class. Without it the program would not link.
SHOP_DB_TEST_MAIN(TestProcedures)
#include "tst_procedures.moc"
