/*
 * Drives DocumentModel, the sales line functions and sales_settle against a real database and then
 * reads the tables back with plain SQL. Two connections to one database, each paired with its own
 * Globals, play two clients that compete for the lock rows in TempTable. A typical test reserves a
 * number, adds lines through the fixture, posts or saves, and then compares header state, lock
 * rows and stock with expected values. The database is reset before each test, so a test builds
 * the stock, headers and locks it needs itself. Messages shown to the user are captured by a
 * RecordingMessageHook, which has to exist before the call whose messages are checked.
 */
#include "Dialect.h"
#include "Documents.h"
#include "Posting.h"
#include "RecordingMessageHook.h"
#include "SalesFixture.h"
#include "SalesLines.h"
#include "Settlement.h"
#include "Transaction.h"

#include <QTest>

using namespace salesfixture;

// The document model: kinds and states, reserve and release, save header, new, save, open old
// with the lock between two clients, void, line changes on a posted document, a lock taken over
// past its expiry, the heartbeat, and documents left unsaved by a program that ended.
class TestDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void kindsByPrefix();
    void stateAfterSave_data();
    void stateAfterSave();

    void everyKindSavesAndOpensAgain_data();
    void everyKindSavesAndOpensAgain();
    void untouchedDocumentLeavesNoTrace();
    void emptyDocumentIgnoresNewAndSave();
    void newDocumentSavesTheOldOne();
    void saveReleasesAndKeepsNumber();
    void resavingSettledKeepsStateAndRedates();
    void secondOpenerGetsLockNotice();
    void openOldRemembersEarlierSettlement();

    void voidPutsBackPostedQuantities_data();
    void voidPutsBackPostedQuantities();

    void failedVoidKeepsDocumentAndLock();
    void lineChangesOnPostedDocument_data();
    void lineChangesOnPostedDocument();

    void takenOverClientWritesNothing_data();
    void takenOverClientWritesNothing();
    void heartbeatKeepsTheLock();
    void unsavedDocumentsAfterACrash_data();
    void unsavedDocumentsAfterACrash();
    void linesBeyondTheBoundsAreRefused_data();
    void linesBeyondTheBoundsAreRefused();

private:
    // Opened once in initTestCase() and kept for the whole run. Most checks read through this
    // connection, including those on work done by the client on m_other.
    QSqlDatabase m_db;
    QSqlDatabase m_other; // a second client on the same database
    // InstanceToken identifies the client in TempTable.token. Work done with m_g against a lock
    // row that carries another client's token is what the takeover tests expect to be refused.
    Globals m_g = client(QStringLiteral("token-a"));
    // Differs from m_g in its token and its user, so a test can tell whose claim a lock row holds
    // and which user a lock notice names.
    Globals m_g2 =
        client(QStringLiteral("token-bb"), QStringLiteral("B02"), QStringLiteral("李强"));
};

namespace {

// Handed to the model whenever it may have to save a document. The round-trip test compares the
// reopened name, phone and clerk with these values, and the seeded headers of other tests use the
// same customer name.
const DocumentParty party{QStringLiteral("宏达汽修"), QStringLiteral("13800000000"),
                          QStringLiteral("张经理"), QStringLiteral("王芳")};

int count(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return value(db, statement, values).toInt();
}

// Looks in Sales alone, so it suits the kinds whose headerTable is Sales. The test that runs
// through the other kinds queries info.headerTable itself.
int headers(const QSqlDatabase &db, const QString &number)
{
    return count(db, QStringLiteral("SELECT count(*) FROM Sales WHERE zvcode = ?"), {number});
}

// Counts lock rows whoever holds them: 1 tells that the document is claimed, not by whom. Tests
// that care about the holder read the token column as well.
int locks(const QSqlDatabase &db, const QString &number)
{
    return count(db, QStringLiteral("SELECT count(*) FROM TempTable WHERE zvcode = ?"), {number});
}

// Makes every lock older by the installation's expiry and a minute, as if its program had been
// cut off that long.
bool ageLocksPastExpiry(const QSqlDatabase &db)
{
    // Claims are moved back by 60 times the minutes, so an expiry of 10 minutes would shift them
    // by 60 * 11 = 660. There is no WHERE clause: the locks of both clients age together, and a
    // client that is to keep its document must renew after this call. Repeated calls add up.
    return sql::exec(db, QStringLiteral("UPDATE TempTable SET claimed = claimed - 60 * "
                                        "(SELECT lock_expiry_minutes + 1 FROM ParameterPrice)"))
        .ok();
}

// Everything a document change can touch, for comparing before and after.
QStringList everything(const QSqlDatabase &db)
{
    // The rows are flattened into one list so that a single QCOMPARE covers them. The claimed
    // column of TempTable is left out on purpose of the comparison: a renewed claim does not count
    // as a change, while a different token does. MoneyJournal is compared by its number of rows
    // only.
    QStringList rows;
    for (const char *statement :
         {"SELECT * FROM Sales ORDER BY id", "SELECT * FROM SalesList ORDER BY id",
          "SELECT id, sl FROM Stock ORDER BY id", "SELECT zvcode, token, myip FROM TempTable",
          "SELECT mc, zmje FROM DataDictionary ORDER BY id", "SELECT count(*) FROM MoneyJournal"})
        rows += rowsOf(db, QString::fromLatin1(statement));
    return rows;
}

// Reads Sales, like headers(). The tests pass m_db even where the client on m_other did the
// writing, so the state is then read through a different connection from the one that wrote it.
QString stateOf(const QSqlDatabase &db, const QString &number)
{
    return value(db, QStringLiteral("SELECT kd_bs FROM Sales WHERE zvcode = ?"), {number})
        .toString();
}

} // namespace

// Qt Test runs this once before the first test. The members are assigned only after each
// connection has been verified, because dereferencing a failed result would have no database to
// give.
void TestDocuments::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("documents"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    // lastDatabaseName() has to be read after fresh(), which created the database; that is how
    // both connections reach the same one. The second connection needs a name of its own, since Qt
    // keeps connections by name.
    auto other = testdb::connect(testdb::lastDatabaseName(), QStringLiteral("documents2"));
    SHOP_VERIFY_OK(other);
    m_other = *other;
}

// Qt Test calls this before each test function and, for data-driven tests, before each data row,
// so a row starts from the reset database and not from what the previous row left.
void TestDocuments::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

// Checks the table of kinds against itself: each prefix must lead back to its own kind, and the
// sales side must be exactly the kinds kept in Sales. A new kind added to document_kinds() is
// covered without a change here.
void TestDocuments::kindsByPrefix()
{
    for (const DocumentKindInfo &k : document_kinds()) {
        const auto found = document_kind_of_number(k.prefix + QStringLiteral("-20261215-001"));
        QVERIFY(found.has_value());
        QCOMPARE(int(*found), int(k.kind));
        QCOMPARE(k.salesSide(), k.headerTable == u"Sales");
        // Both branches follow one naming rule, header table plus "List"; the sales side is
        // spelled out, so a renamed Sales table would show up here.
        QCOMPARE(k.lineTable, k.salesSide() ? QStringLiteral("SalesList")
                                            : k.headerTable + QStringLiteral("List"));
    }
    QCOMPARE(document_kind(DocumentKind::Quotation).effect, StockEffect::None);
    // A prefix that belongs to no kind gives an empty optional and no default kind, so callers
    // must check before they dereference it.
    QVERIFY(!document_kind_of_number(QStringLiteral("ZZ-20261215-001")).has_value());
}

// States "1" to "4" survive a save unchanged; "0" becomes "1". The label column belongs to the
// state before the save, which is why "being written" has an empty label although it ends as "1".
void TestDocuments::stateAfterSave_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("label");
    QTest::newRow("being written") << "0"
                                   << "1"
                                   << "";
    QTest::newRow("saved") << "1"
                           << "1"
                           << "未结算";
    QTest::newRow("awaiting audit") << "2"
                                    << "2"
                                    << "未审核";
    QTest::newRow("audited") << "3"
                             << "3"
                             << "己结算";
    QTest::newRow("posted") << "4"
                            << "4"
                            << "己结算";
    // A state outside the known range is handled like a document still being written: it gets no
    // label and a save turns it into "1".
    QTest::newRow("unknown") << "9"
                             << "1"
                             << "";
}

// Tests the rule twice for each row, first through docstate::afterSave() and then through the
// header that saveHeader() really writes, so that the function and the statement cannot drift
// apart.
void TestDocuments::stateAfterSave()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, label);
    QCOMPARE(docstate::afterSave(before), after);
    QCOMPARE(docstate::label(before), label);

    // The header statement follows the same rule.
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(model.reserve());
    const qint64 stock = addStock(m_db, QStringLiteral("刹车片"), 10);
    QVERIFY(addLine(m_db, m_g, model.number(), stock, 1, 50) > 0);
    // The state is written behind the model's back, after reserve() has put "0" there. This lets
    // each starting state be tried, even "9", without going through audit or settlement.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Sales SET kd_bs = ? WHERE zvcode = ?"),
                             {before, model.number()}));
    auto saved = model.saveHeader(party);
    SHOP_VERIFY_OK(saved);
    QVERIFY(*saved);
    QCOMPARE(stateOf(m_db, model.number()), after);
}

// Rows come from document_kinds() and are named by prefix, so a failure names the kind. The kind
// travels as an int, a type Qt Test columns take without registration.
void TestDocuments::everyKindSavesAndOpensAgain_data()
{
    QTest::addColumn<int>("kind");
    for (const DocumentKindInfo &k : document_kinds())
        QTest::newRow(qPrintable(k.prefix)) << int(k.kind);
}

// Takes each kind through reserve, close and reopening by the other client. Since the kinds use
// different tables, the SQL here is built from info.headerTable and info.lineTable and does not
// use the Sales helpers.
void TestDocuments::everyKindSavesAndOpensAgain()
{
    QFETCH(int, kind);
    const DocumentKindInfo &info = document_kind(DocumentKind(kind));
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind(kind));
    SHOP_VERIFY_OK(model.reserve());
    const QString number = model.number();
    QVERIFY(number.startsWith(info.prefix + QStringLiteral("-20261215-")));
    // A bare line, just number and shop code, is enough to make the document count as not empty.
    // Without it close() would drop the document, as untouchedDocumentLeavesNoTrace() shows, and
    // there would be nothing to reopen.
    SHOP_VERIFY_OK(sql::exec(m_db,
                             QStringLiteral("INSERT INTO ") + info.lineTable +
                                 QStringLiteral(" (zvcode, oper_zv) VALUES (?, ?)"),
                             {number, m_g.ShopCode}));
    SHOP_VERIFY_OK(model.close(party));
    QCOMPARE(value(m_db,
                   QStringLiteral("SELECT kd_bs FROM ") + info.headerTable +
                       QStringLiteral(" WHERE zvcode = ?"),
                   {number})
                 .toString(),
             QStringLiteral("1"));
    QCOMPARE(locks(m_db, number), 0);

    // This model has reserved nothing, so openOld() has no earlier document to save and an empty
    // party will do.
    DocumentModel again(m_other, m_g2, DocumentKind(kind));
    auto opened = again.openOld(number, {});
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    QCOMPARE((*opened)->party.clerk, party.clerk);
    // A kind with an empty partyColumn has nowhere to keep the customer, so name and phone come
    // back empty. The clerk is expected back for each kind.
    QCOMPARE((*opened)->party.name, info.partyColumn.isEmpty() ? QString() : party.name);
    QCOMPARE((*opened)->party.phone, info.partyColumn.isEmpty() ? QString() : party.phone);
    QCOMPARE(again.memory().old_kd_bs, QStringLiteral("1"));
    SHOP_VERIFY_OK(again.release());
    // Neither saving through close() nor a successful openOld() shows a message; compare save()
    // and newDocument(), which do.
    QVERIFY(hook.texts().isEmpty());
}

// reserve() already writes to the database: a header in state "0" and a lock row. close() has to
// take both away again when no line was added, even though it is given a filled-in party.
void TestDocuments::untouchedDocumentLeavesNoTrace()
{
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    auto r = model.reserve();
    SHOP_VERIFY_OK(r);
    QCOMPARE(*r, DocumentModel::Reserved::Ready);
    const QString number = model.number();
    QVERIFY(number.startsWith(QStringLiteral("XS-20261215-")));
    QCOMPARE(stateOf(m_db, number), QStringLiteral("0"));
    QCOMPARE(locks(m_db, number), 1);

    SHOP_VERIFY_OK(model.close(party));
    QCOMPARE(headers(m_db, number), 0);
    QCOMPARE(locks(m_db, number), 0);
    QVERIFY(hook.texts().isEmpty());
}

// An empty document is not an error. Both calls succeed, but newDocument() returns an empty
// optional and save() returns false, and the model stays on the same number with its lock.
void TestDocuments::emptyDocumentIgnoresNewAndSave()
{
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(model.reserve());
    const QString number = model.number();

    auto made = model.newDocument(party);
    SHOP_VERIFY_OK(made);
    // There are two layers to check: the outer result tells whether the database work succeeded,
    // the inner optional whether a new document was started at all.
    QVERIFY(!made->has_value());
    auto saved = model.save(party);
    SHOP_VERIFY_OK(saved);
    QVERIFY(!*saved);

    QCOMPARE(model.number(), number);
    QCOMPARE(stateOf(m_db, number), QStringLiteral("0"));
    QCOMPARE(locks(m_db, number), 1);
    QVERIFY(hook.texts().isEmpty());
}

// With one line present, newDocument() announces the save, writes header and party, releases the
// old lock and reserves the next number. The checks follow that path: first the old document, then
// the new one.
void TestDocuments::newDocumentSavesTheOldOne()
{
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(model.reserve());
    const QString first = model.number();
    QVERIFY(addLine(m_db, m_g, first, addStock(m_db, QStringLiteral("火花塞"), 8), 2, 35) > 0);

    auto made = model.newDocument(party);
    SHOP_VERIFY_OK(made);
    QCOMPARE(made->value(), DocumentModel::Reserved::Ready);
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("单据【%1】将被保存！").arg(first)});

    QCOMPARE(stateOf(m_db, first), QStringLiteral("1"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT khmc FROM Sales WHERE zvcode = ?"), {first}),
             QVariant(party.name));
    QCOMPARE(value(m_db, QStringLiteral("SELECT zdy FROM Sales WHERE zvcode = ?"), {first}),
             QVariant(party.clerk));
    // The old lock must be gone at this point, or the saved document would stay closed to other
    // clients until its claim expired.
    QCOMPARE(locks(m_db, first), 0);

    QVERIFY(model.number() != first);
    QCOMPARE(stateOf(m_db, model.number()), QStringLiteral("0"));
    QCOMPARE(locks(m_db, model.number()), 1);
    QVERIFY(!model.memory().isOld());
}

// save() differs from newDocument() in staying on the document: the number remains, but the lock
// is given up. From then on another client may open it, so holding the number does not mean
// holding the claim.
void TestDocuments::saveReleasesAndKeepsNumber()
{
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind::PreSale);
    SHOP_VERIFY_OK(model.reserve());
    const QString number = model.number();
    QVERIFY(number.startsWith(QStringLiteral("YS-")));
    QVERIFY(addLine(m_db, m_g, number, addStock(m_db, QStringLiteral("雨刮片"), 3), 1, 20) > 0);

    auto saved = model.save(party);
    SHOP_VERIFY_OK(saved);
    QVERIFY(*saved);
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("单据【%1】保存成功！").arg(number)});
    QCOMPARE(model.number(), number);
    QVERIFY(!model.holdsLock());
    QCOMPARE(locks(m_db, number), 0);
    QCOMPARE(stateOf(m_db, number), QStringLiteral("1"));
}

// The header is seeded in state "3" and saved again: the state must not fall back to "1", while
// zvdate moves to 2026-12-15, the current day the tests count on.
void TestDocuments::resavingSettledKeepsStateAndRedates()
{
    QVERIFY(addHeader(m_db, QStringLiteral("XS-20261201-001"), QStringLiteral("3"),
                      QStringLiteral("宏达汽修")));
    // The claim carries m_g's own token, so openOld() below lets the same client in and does not
    // treat the row as somebody else's lock.
    QVERIFY(holdLock(m_db, m_g, QStringLiteral("XS-20261201-001")));
    QVERIFY(addLine(m_db, m_g, QStringLiteral("XS-20261201-001"),
                    addStock(m_db, QStringLiteral("机油滤清器"), 4), 1, 30) > 0);
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    auto opened = model.openOld(QStringLiteral("XS-20261201-001"), party);
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    auto saved = model.saveHeader(party);
    SHOP_VERIFY_OK(saved);
    QCOMPARE(stateOf(m_db, model.number()), QStringLiteral("3"));
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT zvdate FROM Sales WHERE zvcode = ?"), {model.number()}),
        QVariant(QStringLiteral("2026-12-15")));
}

void TestDocuments::secondOpenerGetsLockNotice()
{
    // Client A works on a saved document; client B, with its own new document, tries to open it.
    DocumentModel a(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(a.reserve());
    const QString doc = a.number();
    QVERIFY(addLine(m_db, m_g, doc, addStock(m_db, QStringLiteral("刹车盘"), 6), 1, 120) > 0);
    // saveHeader() writes the header but keeps the lock, unlike save(). That leaves a document in
    // state "1" that is still claimed by A, the case in which B must be refused.
    SHOP_VERIFY_OK(a.saveHeader(party));

    RecordingMessageHook hook;
    DocumentModel b(m_other, m_g2, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(b.reserve());
    const QString own = b.number();
    QVERIFY(own != doc);

    // A lock held by someone else is an ordinary outcome: the call succeeds, the optional is
    // empty, and the reason reaches the user as a message.
    auto refused = b.openOld(doc, {});
    SHOP_VERIFY_OK(refused);
    QVERIFY(!refused->has_value());
    QCOMPARE(hook.texts(), QStringList{QStringLiteral("客户名称:宏达汽修\r\r业务单号为:%1\r\r"
                                                      "的单据己经被用户打开,您不能再打开此单据!")
                                           .arg(doc)});
    // B keeps its own document and lock; A's lock and document are untouched.
    QCOMPARE(b.number(), own);
    QVERIFY(b.holdsLock());
    QCOMPARE(locks(m_db, own), 1);
    QCOMPARE(stateOf(m_db, own), QStringLiteral("0"));
    QCOMPARE(value(m_db, QStringLiteral("SELECT token FROM TempTable WHERE zvcode = ?"), {doc}),
             QVariant(m_g.InstanceToken));
    QCOMPARE(stateOf(m_db, doc), QStringLiteral("1"));

    // Once A has closed it, B opens it, and B's untouched placeholder goes away.
    SHOP_VERIFY_OK(a.close(party));
    auto opened = b.openOld(doc, {});
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    QCOMPARE((*opened)->party.name, party.name);
    QCOMPARE(b.number(), doc);
    QCOMPARE(headers(m_db, own), 0);
    QCOMPARE(locks(m_db, own), 0);
    QCOMPARE(value(m_db, QStringLiteral("SELECT token FROM TempTable WHERE zvcode = ?"), {doc}),
             QVariant(m_g2.InstanceToken));

    // Leaving it saves it and starts a new document.
    auto left = b.leaveOld(party);
    SHOP_VERIFY_OK(left);
    QCOMPARE(*left, DocumentModel::Reserved::Ready);
    QVERIFY(b.number() != doc);
    QCOMPARE(locks(m_db, doc), 0);
    QVERIFY(!b.memory().isOld());
    SHOP_VERIFY_OK(b.close(party));
}

void TestDocuments::openOldRemembersEarlierSettlement()
{
    const QString number = QStringLiteral("XS-20261201-007");
    QVERIFY(addHeader(m_db, number, QStringLiteral("4"), QStringLiteral("宏达汽修")));
    // Settled with 300 received on 现金, then 200 collected later.
    SHOP_VERIFY_OK(sql::exec(m_db,
                             QStringLiteral("UPDATE Sales SET szzh = '现金', C_jkje = 300, "
                                            "C_ysje = 500 WHERE zvcode = ?"),
                             {number}));
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    // The model starts on a placeholder with a line, so openOld() has a document to leave behind.
    // It must save that one with the given party before it moves on, or the line would be lost.
    SHOP_VERIFY_OK(model.reserve());
    const QString placeholder = model.number();
    QVERIFY(addLine(m_db, m_g, placeholder, addStock(m_db, QStringLiteral("轴承"), 2), 1, 10) > 0);

    auto opened = model.openOld(number, party);
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    QCOMPARE(model.memory().old_kd_bs, QStringLiteral("4"));
    QCOMPARE(model.memory().old_szzh, QStringLiteral("现金"));
    // The remembered amount is C_jkje, the 300 received at settlement, and not C_ysje, which has
    // grown to 300 + 200 = 500 with the later collection.
    QCOMPARE(model.memory().old_ysje, 300.0);
    // The document left behind had a line: it was saved, not dropped.
    QCOMPARE(stateOf(m_db, placeholder), QStringLiteral("1"));
    QCOMPARE(locks(m_db, placeholder), 0);
    SHOP_VERIFY_OK(model.close(party));
}

// Traced for the posted order: posting takes row 0 from 10 to 10 - 3 - 2 = 5 and row 1 from 5 to
// 1, and the void brings back 10 and 5. The unposted order moved nothing, so putting its
// quantities back would wrongly give 15 and 9. A return has negative quantities and goes the other
// way. The quotation is settled but moves no stock.
void TestDocuments::voidPutsBackPostedQuantities_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QList<double>>("quantities"); // lines on rows 0, 0, 1
    QTest::addColumn<QStringList>("disposals");
    QTest::addColumn<QList<double>>("afterVoid"); // rows 0 and 1, starting at 10 and 5

    QTest::newRow("posted order") << "XS" << true << QList<double>{3, 2, 4}
                                  << QStringList{"", "", ""} << QList<double>{10, 5};
    QTest::newRow("order awaiting audit") << "XS" << false << QList<double>{3, 2, 4}
                                          << QStringList{"", "", ""} << QList<double>{10, 5};
    QTest::newRow("posted return") << "XT" << true << QList<double>{-2, -1, -1}
                                   << QStringList{"0", "2", "0"} << QList<double>{10, 5};
    QTest::newRow("settled quotation") << "BJ" << true << QList<double>{3, 2, 4}
                                       << QStringList{"", "", ""} << QList<double>{10, 5};
}

// Builds a document with three lines, posts it if the row asks for it, voids it and compares
// stock, lines and account with the start. Two lines share stock row 0, so their quantities have
// to add up on the way back.
void TestDocuments::voidPutsBackPostedQuantities()
{
    QFETCH(QString, prefix);
    QFETCH(bool, posted);
    QFETCH(QList<double>, quantities);
    QFETCH(QStringList, disposals);
    QFETCH(QList<double>, afterVoid);

    const qint64 rows[] = {addStock(m_db, QStringLiteral("刹车片"), 10),
                           addStock(m_db, QStringLiteral("刹车盘"), 5)};
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 100));
    // The prefix and its hyphen are enough to find the kind; the date and serial parts are not
    // needed. The dereference relies on the data rows using known prefixes.
    const auto kind = *document_kind_of_number(prefix + u'-');
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, kind);
    SHOP_VERIFY_OK(model.reserve());
    const QString number = model.number();
    for (int i = 0; i < 3; ++i)
        QVERIFY(addLine(m_db, m_g, number, rows[i == 2 ? 1 : 0], quantities[i], 10, disposals[i]) >
                0);
    if (posted) {
        // Issue kinds move stock through postLines(). The others only have their lines marked as
        // posted, which gives the void posted lines whose quantities must not go back to stock.
        // Either call runs inside a transaction.
        SHOP_VERIFY_OK(inTransaction(m_db, [&] {
            if (document_kind(kind).effect == StockEffect::Issue)
                return sales_posting::postLines(m_db, m_g.ShopCode, number, party.name,
                                                QStringLiteral("2026-12-15"));
            return sales_posting::markLinesPosted(m_db, m_g.ShopCode, number, party.name,
                                                  QStringLiteral("2026-12-15"));
        }));
        // 10 plus the 2 returned with disposal "0" makes 12. The third piece, with disposal "2",
        // would have made it 13.
        if (prefix == u"XT")
            QCOMPARE(stockOf(m_db, rows[0]), 12.0); // the damaged line stays out of stock
    }
    SHOP_VERIFY_OK(model.saveHeader(party));

    auto next = model.voidDocument();
    SHOP_VERIFY_OK(next);
    QCOMPARE(stockOf(m_db, rows[0]), afterVoid[0]);
    QCOMPARE(stockOf(m_db, rows[1]), afterVoid[1]);
    QCOMPARE(
        count(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE zvcode = ?"), {number}),
        0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 100.0);
    // The freed number is the next one again: only the new placeholder carries it.
    QCOMPARE(model.number(), number);
    QCOMPARE(stateOf(m_db, number), QStringLiteral("0"));
    // Old and new header carry the same number, so the number alone proves nothing. The old one
    // was saved with a customer name; an empty khmc shows that this is the new placeholder.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT khmc FROM Sales WHERE zvcode = ?"), {number}).toString(),
        QString());
    SHOP_VERIFY_OK(model.close(party));
    QCOMPARE(headers(m_db, number), 0);
    QCOMPARE(locks(m_db, number), 0);
}

// A void that fails half-way changes nothing: stock, lines, header and the document's lock stay.
void TestDocuments::failedVoidKeepsDocumentAndLock()
{
    // The stock starts at 10 and posting the line of 3 leaves 7. That is the figure to find again
    // after the failed void; 10 would mean that the stock went back while the document stayed.
    const qint64 row = addStock(m_db, QStringLiteral("刹车片"), 10);
    RecordingMessageHook hook;
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(model.reserve());
    const QString number = model.number();
    QVERIFY(addLine(m_db, m_g, number, row, 3, 10) > 0);
    SHOP_VERIFY_OK(inTransaction(m_db, [&] {
        return sales_posting::postLines(m_db, m_g.ShopCode, number, party.name,
                                        QStringLiteral("2026-12-15"));
    }));
    SHOP_VERIFY_OK(model.saveHeader(party));
    QCOMPARE(stockOf(m_db, row), 7.0);

    // The lines cannot be deleted: the void fails after the stock went back.
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("ALTER TABLE SalesList RENAME TO SalesList_gone")));
    QVERIFY(!model.voidDocument().ok());
    // The table gets its name back before the checks, which read SalesList themselves.
    SHOP_VERIFY_OK(
        sql::exec(m_db, QStringLiteral("ALTER TABLE SalesList_gone RENAME TO SalesList")));

    QCOMPARE(stockOf(m_db, row), 7.0);
    QCOMPARE(headers(m_db, number), 1);
    QCOMPARE(locks(m_db, number), 1);
    // The model's own idea of the lock has to survive as well as the row in TempTable, so that the
    // user can go on with the document or try the void again.
    QVERIFY(model.holdsLock());
    QCOMPARE(
        count(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE zvcode = ?"), {number}),
        1);
    // Another client still gets the lock notice.
    DocumentModel other(m_other, m_g2, DocumentKind::SalesOrder);
    auto opened = other.openOld(number, {});
    SHOP_VERIFY_OK(opened);
    QVERIFY(!opened->has_value());
}

// stockAfter describes the tested line alone. Changing a posted 3 to 5 leaves 10 - 5 = 5, and
// changing a return of -2 to -3 gives 10 + 3 = 13. The damaged return never entered the stock, so
// deleting it leaves 10. Unposted lines leave the stock at 10 whatever happens to them.
void TestDocuments::lineChangesOnPostedDocument_data()
{
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("disposal");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("changedTo");  // NaN: the line is deleted
    QTest::addColumn<double>("stockAfter"); // the row starts at 10

    // NaN marks a deletion because no real quantity can be mistaken for it. It has to be tested
    // with qIsNaN(), since NaN does not compare equal even to itself.
    const double deleted = qQNaN();
    QTest::newRow("unposted edit") << false << "" << 3.0 << 5.0 << 10.0;
    QTest::newRow("unposted delete") << false << "" << 3.0 << deleted << 10.0;
    QTest::newRow("posted edit up") << true << "" << 3.0 << 5.0 << 5.0;
    QTest::newRow("posted edit down") << true << "" << 3.0 << 1.0 << 9.0;
    QTest::newRow("posted delete") << true << "" << 3.0 << deleted << 10.0;
    QTest::newRow("posted return edit") << true << "0" << -2.0 << -3.0 << 13.0;
    QTest::newRow("posted return delete") << true << "0" << -2.0 << deleted << 10.0;
    QTest::newRow("posted damaged return delete") << true << "2" << -2.0 << deleted << 10.0;
}

void TestDocuments::lineChangesOnPostedDocument()
{
    QFETCH(bool, posted);
    QFETCH(QString, disposal);
    QFETCH(double, quantity);
    QFETCH(double, changedTo);
    QFETCH(double, stockAfter);

    const qint64 row = addStock(m_db, QStringLiteral("减震器"), 10);
    const QString number = QStringLiteral("XS-20261201-003");
    QVERIFY(addHeader(m_db, number, posted ? QStringLiteral("4") : QStringLiteral("1")));
    // The line functions refuse a client without the document's claim, so the lock is put in place
    // before lines are added or changed.
    QVERIFY(holdLock(m_db, m_g, number));
    const qint64 line = addLine(m_db, m_g, number, row, quantity, 80, disposal);
    QVERIFY(line > 0);
    // A second line on the same stock row, which the changes must not disturb.
    QVERIFY(addLine(m_db, m_g, number, row, 1, 80) > 0);
    if (posted) {
        SHOP_VERIFY_OK(inTransaction(m_db, [&] {
            return sales_posting::postLines(m_db, m_g.ShopCode, number, party.name,
                                            QStringLiteral("2026-12-15"));
        }));
    }
    // The second line takes 1 from the same row once posted. For "posted edit up" the stock goes
    // 10, then 6 after posting 3 + 1, then 4 after the edit to 5, which is stockAfter 5 less this
    // 1.
    const double otherLine = posted ? 1.0 : 0.0;

    if (qIsNaN(changedTo)) {
        SHOP_VERIFY_OK(sales_line_delete(m_db, m_g, number, line));
        QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE id = ?"), {line}),
                 0);
    } else {
        // The edit passes a whole line, not a difference. Stock row, disposal and price repeat the
        // stored line, so the quantity is the one thing that affects stock.
        SalesLine edited;
        edited.id = line;
        edited.glid_kc = row;
        edited.th_bs = disposal;
        edited.pjmc = QStringLiteral("减震器");
        edited.sl = changedTo;
        edited.xsdj = 80;
        edited.kddj = 80;
        SHOP_VERIFY_OK(sales_line_edit(m_db, m_g, number, edited));
        QCOMPARE(
            value(m_db, QStringLiteral("SELECT sl FROM SalesList WHERE id = ?"), {line}).toDouble(),
            changedTo);
        // Nothing is left for a later posting to move twice.
        if (posted)
            QCOMPARE(value(m_db, QStringLiteral("SELECT sl_x FROM SalesList WHERE id = ?"), {line})
                         .toDouble(),
                     0.0);
    }
    QCOMPARE(stockOf(m_db, row), stockAfter - otherLine);

    // A line of another document cannot be changed through this number.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Stock")));
    // line + 1 is the second line added above, as the count after this call confirms. It belongs
    // to the other number and must still be there after the refusal.
    QVERIFY(!sales_line_delete(m_db, m_g, QStringLiteral("XS-20261201-999"), line + 1).ok());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE id = ?"), {line + 1}),
             1);
}

// Each name selects a branch in the test. "heartbeat" has none of its own and falls into the last
// else, so a name added here without a branch would silently run refreshLock().
void TestDocuments::takenOverClientWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op : {"save", "close", "new document", "settle", "void", "add line",
                           "edit line", "delete line", "heartbeat"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// Client A is cut off longer than the lock expiry while its document is open; client B takes
// the document over and settles it. Whatever A does next writes nothing and names B.
void TestDocuments::takenOverClientWritesNothing()
{
    // Three steps lead up to the operation: A saves its header but keeps the lock, the claim is
    // aged past its expiry, and B opens and settles. A's model is told nothing of this and must
    // find out from the database when it acts next.
    QFETCH(QString, operation);
    const qint64 row = addStock(m_db, QStringLiteral("刹车片"), 10);
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 100));
    RecordingMessageHook hook;
    DocumentModel a(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(a.reserve());
    const QString number = a.number();
    const qint64 line = addLine(m_db, m_g, number, row, 3, 50);
    QVERIFY(line > 0);
    SHOP_VERIFY_OK(a.saveHeader(party));

    QVERIFY(ageLocksPastExpiry(m_db));
    DocumentModel b(m_other, m_g2, DocumentKind::SalesOrder);
    auto opened = b.openOld(number, {});
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    // 150 is the line's 3 at 50. Settling posts the lines, which is why the stock is expected at
    // 10 - 3 = 7 and the state at "4".
    SettlementInput settle;
    settle.zvcode = number;
    settle.zvdate = QStringLiteral("2026-12-15");
    settle.money.pjje = 150;
    settle.money.paymentFlag = QStringLiteral("1");
    settle.money.recompute();
    settle.fkfs = QStringLiteral("现金");
    settle.fplx = QStringLiteral("普通发票");
    settle.szzh = QStringLiteral("现金");
    settle.party = party;
    SHOP_VERIFY_OK(sales_settle(m_other, m_g2, settle));
    QCOMPARE(stockOf(m_db, row), 7.0);
    // Taken after B has settled, so it holds B's work. Anything A still managed to write would
    // differ from it.
    const QStringList before = everything(m_db);

    Status done;
    if (operation == u"save") {
        done = Status::from(a.save(party));
    } else if (operation == u"close") {
        done = a.close(party);
    } else if (operation == u"new document") {
        done = Status::from(a.newDocument(party));
    } else if (operation == u"settle") {
        // A different payment from B's, so that a settlement by A would be a real change and not a
        // repetition of the same figures.
        settle.money.bcfk = 50;
        done = Status::from(sales_settle(m_db, m_g, settle));
    } else if (operation == u"void") {
        done = Status::from(a.voidDocument());
    } else if (operation == u"add line") {
        SalesLine more;
        more.glid_kc = row;
        more.pjmc = QStringLiteral("刹车片");
        more.sl = 1;
        done = Status::from(sales_line_add(m_db, m_g, number, more));
    } else if (operation == u"edit line") {
        SalesLine edited;
        edited.id = line;
        edited.glid_kc = row;
        edited.pjmc = QStringLiteral("刹车片");
        edited.sl = 5;
        done = sales_line_edit(m_db, m_g, number, edited);
    } else if (operation == u"delete line") {
        done = sales_line_delete(m_db, m_g, number, line);
    } else {
        done = a.refreshLock();
    }
    QVERIFY(!done.ok());
    // The notice must name B as user and computer, which means the refusal is worked out from the
    // lock row as it stands now and not from what A remembers.
    QCOMPARE(done.error(), docnotice::lockLost(number, m_g2.CurrentUserName, m_g2.ComputerIP));
    QCOMPARE(everything(m_db), before);
    QCOMPARE(stateOf(m_db, number), QStringLiteral("4"));
    QCOMPARE(a.number(), number);
    // The model's own operations notice the loss and drop the claim. sales_settle() and the line
    // functions work on the database without the model, so after them A's model still believes it
    // holds the lock until its next own operation.
    if (operation != u"settle" && operation.contains(u"line") == false)
        QVERIFY(!a.holdsLock());
    // B goes on working on its document.
    QVERIFY(b.holdsLock());
    // A's failed attempts must not have harmed B's claim: B can still save and release the
    // document.
    SHOP_VERIFY_OK(b.save(party));
}

// The window renews its claim while the document stays open, so that another client never takes
// over a live document, however long it stays open; a client that stops renewing loses it.
void TestDocuments::heartbeatKeepsTheLock()
{
    RecordingMessageHook hook;
    DocumentModel a(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(a.reserve());
    const QString number = a.number();
    QVERIFY(addLine(m_db, m_g, number, addStock(m_db, QStringLiteral("轴承"), 5), 1, 10) > 0);
    SHOP_VERIFY_OK(a.saveHeader(party));
    DocumentModel b(m_other, m_g2, DocumentKind::SalesOrder);
    // Each round ages the claim past its expiry and then renews it. Without refreshLock() B would
    // get in on the first round; with it the claim is fresh whenever B tries, so the age of the
    // document itself does not matter.
    for (int day = 0; day < 3; ++day) {
        QVERIFY(ageLocksPastExpiry(m_db));
        SHOP_VERIFY_OK(a.refreshLock());
        auto refused = b.openOld(number, {});
        SHOP_VERIFY_OK(refused);
        QVERIFY(!refused->has_value());
    }
    // One notice for each of the three refusals. The count is taken before a.save(), which adds a
    // message of its own.
    QCOMPARE(hook.texts().size(), 3); // B's lock notices
    SHOP_VERIFY_OK(a.save(party));    // a save renews the claim too, then releases it

    // Without heartbeats the expiry lets B in; A's next heartbeat tells A who has it, once.
    SHOP_VERIFY_OK(a.openOld(number, party));
    QVERIFY(ageLocksPastExpiry(m_db));
    auto taken = b.openOld(number, {});
    SHOP_VERIFY_OK(taken);
    QVERIFY(taken->has_value());
    const Status lost = a.refreshLock();
    QVERIFY(!lost.ok());
    QVERIFY2(lost.error().contains(m_g2.CurrentUserName), qPrintable(lost.error()));
    QVERIFY(!a.holdsLock());
    // After the loss was reported the model has no claim left to renew, so a further heartbeat
    // succeeds without doing anything. A timer can therefore keep calling it without repeating the
    // notice.
    SHOP_VERIFY_OK(a.refreshLock());
    QVERIFY(b.holdsLock());
}

void TestDocuments::unsavedDocumentsAfterACrash_data()
{
    // The crashed program's document: its lock row (none, the same program token as the
    // restarted one, another program's fresh or stale claim), its lines, its user, and the
    // answer to the offer. What becomes of it: "offered" (opened), "saved" ("1"), "removed",
    // "kept" (still "0", untouched).
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("ownUser");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("outcome");

    // An offer needs lines, the same user and no live claim by another program. Answering no still
    // saves the document, so its lines are kept. An empty document under the program's own token
    // or a stale claim is removed, even when another user wrote it. With no lock row an empty one
    // is left alone.
    QTest::newRow("own token, lines, yes") << "own" << 2 << true << true << "offered";
    QTest::newRow("own token, lines, no") << "own" << 2 << true << false << "saved";
    QTest::newRow("stale claim, lines, yes") << "stale" << 1 << true << true << "offered";
    QTest::newRow("no lock row, lines, yes") << "none" << 1 << true << true << "offered";
    QTest::newRow("another user's") << "own" << 2 << false << true << "kept";
    QTest::newRow("held by a live program") << "live" << 2 << true << true << "kept";
    QTest::newRow("own token, no lines") << "own" << 0 << true << true << "removed";
    QTest::newRow("stale claim, no lines") << "stale" << 0 << false << true << "removed";
    QTest::newRow("live program, no lines") << "live" << 0 << true << true << "kept";
    QTest::newRow("no lock row, no lines") << "none" << 0 << true << true << "kept";
}

void TestDocuments::unsavedDocumentsAfterACrash()
{
    QFETCH(QString, lock);
    QFETCH(int, lines);
    QFETCH(bool, ownUser);
    QFETCH(bool, answer);
    QFETCH(QString, outcome);

    // The document as the program left it when it ended in the middle of writing it.
    const QString left = QStringLiteral("XS-20261214-001");
    QVERIFY(addHeader(m_db, left, QStringLiteral("0"), party.name));
    // oper_no tells whose document it is. Giving it the other user's code must suppress the offer
    // although the lock carries this program's own token.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Sales SET oper_no = ? WHERE zvcode = ?"),
                             {ownUser ? m_g.CurrentUserCode : m_g2.CurrentUserCode, left}));
    // Only "live" belongs to the other client. The remaining cases start as m_g's claim and are
    // turned into a stale or absent one further down.
    const Globals &holder = lock == u"live" ? m_g2 : m_g;
    QVERIFY(holdLock(m_db, holder, left));
    const qint64 row = addStock(m_db, QStringLiteral("火花塞"), 8);
    for (int i = 0; i < lines; ++i)
        QVERIFY(addLine(m_db, holder, left, row, 1, 20) > 0);
    if (lock == u"stale") {
        // Neither this update nor the delete below names a document. They must run before the
        // model reserves its own, while the seeded lock is the only row; later they would also hit
        // the placeholder's claim.
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE TempTable SET token = 'crashed'")));
        QVERIFY(ageLocksPastExpiry(m_db));
    } else if (lock == u"none") {
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM TempTable")));
    }

    // The same user starts the program again (with the token it keeps) and opens the window.
    RecordingMessageHook hook;
    // The offer's text depends on number, customer and line count, so the same call that builds it
    // here serves to register the answer and to look for it afterwards. The answer has to be set
    // before recoverUnsaved() asks.
    const QString offer = docnotice::offerUnsaved(left, party.name, lines);
    hook.answer(offer, answer);
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    // Reserving comes first, as when the window opens. The placeholder then is itself a "0"
    // document with this program's token, and recovery has to leave it out.
    SHOP_VERIFY_OK(model.reserve());
    const QString placeholder = model.number();
    auto recovered = model.recoverUnsaved(DocumentParty{});
    SHOP_VERIFY_OK(recovered);

    QCOMPARE(hook.texts().contains(offer), outcome == u"offered" || outcome == u"saved");
    QCOMPARE(recovered->has_value(), outcome == u"offered");
    if (outcome == u"offered") {
        QCOMPARE((*recovered)->zvcode, left);
        QCOMPARE(model.number(), left);
        QVERIFY(model.holdsLock());
        QCOMPARE(headers(m_db, placeholder), 0); // the new, empty document gave way
        QCOMPARE(
            value(m_db, QStringLiteral("SELECT token FROM TempTable WHERE zvcode = ?"), {left}),
            QVariant(m_g.InstanceToken));
        // Saving it makes it an ordinary saved document.
        SHOP_VERIFY_OK(model.save(party));
        QCOMPARE(stateOf(m_db, left), QStringLiteral("1"));
        // The checks below expect the model to be still on its placeholder, which no longer exists
        // once the old document was opened.
        return;
    }
    QCOMPARE(model.number(), placeholder);
    if (outcome == u"removed") {
        QCOMPARE(headers(m_db, left), 0);
        QCOMPARE(locks(m_db, left), 0);
    } else {
        QCOMPARE(stateOf(m_db, left),
                 outcome == u"saved" ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(
            count(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE zvcode = ?"), {left}),
            lines);
        if (outcome == u"saved")
            QCOMPARE(locks(m_db, left), 0);
    }
    // The program's own new document is never taken for a left one.
    QCOMPARE(stateOf(m_db, placeholder), QStringLiteral("0"));
    QVERIFY(model.holdsLock());
    // A second run finds nothing to open: a document saved or removed by the first is no longer
    // unsaved, and one that was kept is still not this user's to take.
    auto again = model.recoverUnsaved(DocumentParty{});
    SHOP_VERIFY_OK(again);
    QVERIFY(!again->has_value());
    QCOMPARE(headers(m_db, placeholder), 1);
}

// The limit applies to quantity times price as well as to the price: 1000000 * 100000 =
// 100000000000 is refused although the largest accepted amount is 9999999999.99. For returns the
// size counts and not the sign. NaN needs care, since a plain "greater than the limit" comparison
// is false for it.
void TestDocuments::linesBeyondTheBoundsAreRefused_data()
{
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("xsdj");
    QTest::addColumn<bool>("taken");
    QTest::newRow("largest amount") << 1.0 << 9999999999.99 << true;
    QTest::newRow("price hidden by the grid") << 1.0 << 999999999999.99 << false;
    QTest::newRow("amount beyond") << 1000000.0 << 100000.0 << false;
    QTest::newRow("return beyond") << -1000000.0 << 100000.0 << false;
    QTest::newRow("infinite price") << 1.0 << qInf() << false;
    QTest::newRow("quantity not a number") << qQNaN() << 10.0 << false;
}

// A line whose quantity, price or amount the columns and the amount in capitals cannot hold is
// refused before anything is written, on adding and on changing it.
void TestDocuments::linesBeyondTheBoundsAreRefused()
{
    // An ordinary line is added first so that there is something to edit; the same out-of-range
    // values are then tried as an edit and as a new line.
    QFETCH(double, sl);
    QFETCH(double, xsdj);
    QFETCH(bool, taken);
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    SHOP_VERIFY_OK(model.reserve());
    const qint64 row = addStock(m_db, QStringLiteral("刹车片"), 10);
    const qint64 line = addLine(m_db, m_g, model.number(), row, 1, 10);
    QVERIFY(line > 0);
    SalesLine changed;
    changed.id = line;
    changed.glid_kc = row;
    changed.pjmc = QStringLiteral("刹车片");
    changed.sl = sl;
    changed.xsdj = changed.kddj = xsdj;
    const QStringList before = everything(m_db);
    const Status edited = sales_line_edit(m_db, m_g, model.number(), changed);
    // The edited line is reused for the add; clearing the id keeps it from pointing at the
    // existing line.
    changed.id = 0;
    const Status added = Status::from(sales_line_add(m_db, m_g, model.number(), changed));
    QCOMPARE(edited.ok(), taken);
    QCOMPARE(added.ok(), taken);
    // The accepted row ends here, because both calls have changed the database and the comparison
    // with before no longer applies.
    if (taken)
        return;
    QCOMPARE(edited.error(), dialect::amountsOutOfBoundsMessage());
    QCOMPARE(added.error(), dialect::amountsOutOfBoundsMessage());
    QCOMPARE(everything(m_db), before);
}

SHOP_DB_TEST_MAIN(TestDocuments)

#include "tst_documents.moc"
