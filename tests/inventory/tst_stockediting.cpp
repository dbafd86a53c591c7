/*
 * Runs the stock editing functions against a test database and checks them by reading the tables
 * back with plain SQL. One database and one connection serve the whole run; each test adds the
 * rows it needs with addRow(). An edit follows a fixed path: load a row, change a copy, then pass
 * both the loaded and the changed version to stock_edit_save(). The picture tests write small
 * files into a temporary directory and hand over the path.
 */
#include "Globals.h"
#include "Sql.h"
#include "StockEditing.h"
#include "TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Stock editing: the journal of hand edits, refusal of edits over another client's change,
// deletion with its journal row, the batch price change and pictures.
class TestStockEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void unchangedSaveWritesNoJournal();
    void changedPriceJournalled();
    void editRefusedAfterAnotherClientsSale();
    void deleteKeepsPictureAndJournal();
    void batchMultipliesOnlyGivenRows();
    void batchOverTheListCondition();
    void batchRefusals_data();
    void batchRefusals();
    void picturesStoredAndLoaded_data();
    void picturesStoredAndLoaded();
    void badPictureStoresNothing_data();
    void badPictureStoresNothing();

private:
    // A failed query comes back as a text holding the error, so a string comparison prints it when
    // the test fails.
    QVariant value(const QString &statement, const QVariantList &values = {});
    int addRow(const QString &name, double sl, double jhdj, double xsdj);
    QString writeFile(const QString &name, const QByteArray &bytes);

    QSqlDatabase m_db;
    QString m_dbName;
    // Its user code, user name and ShopCode are expected in the journal. ShopCode is not assigned
    // here, so it keeps the value Globals starts with.
    Globals m_g;
    QTemporaryDir m_dir;
};

void TestStockEditing::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("stockedit"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
    m_dbName = testdb::lastDatabaseName();
    m_g.CurrentUserCode = QStringLiteral("A01");
    m_g.CurrentUserName = QStringLiteral("管理员");
    QVERIFY(m_dir.isValid());
}

// Runs before each test and each data row. Several tests count all of StockModRecord or StockImage
// without a condition, which needs those tables empty at the start.
void TestStockEditing::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

QVariant TestStockEditing::value(const QString &statement, const QVariantList &values)
{
    auto v = sql::scalar(m_db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

// Inserts by plain SQL, past the functions under test, and returns the new id, or 0 if the insert
// fails. Tests rely on the fixed values: changedPriceJournalled() expects pfdj 15 and kcsx 20 in
// the journal.
int TestStockEditing::addRow(const QString &name, double sl, double jhdj, double xsdj)
{
    auto q =
        sql::exec(m_db,
                  QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, sl, jhdj, xsdj, pfdj, "
                                 "kcsx, kcxx, oper_zv) "
                                 "VALUES ('0', 'BRK-04512-A', ?, '桑塔纳', ?, ?, ?, 15, 20, 2, ?) "
                                 "RETURNING id"),
                  {name, sl, jhdj, xsdj, m_g.ShopCode});
    return q && q->next() ? q->value(0).toInt() : 0;
}

// Returns an empty path if the file can't be opened. QFile flushes and closes when f goes out of
// scope, so the bytes are written before the caller uses the path.
QString TestStockEditing::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

void TestStockEditing::unchangedSaveWritesNoJournal()
{
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    auto loaded = stock_row_load(m_db, m_g, id);
    SHOP_VERIFY_OK(loaded);
    // The same row goes in as loaded and as edited: no column differs, and the reason text alone
    // must not cause a journal row.
    auto saved = stock_edit_save(m_db, m_g, *loaded, *loaded, QStringLiteral("核对"));
    SHOP_VERIFY_OK(saved);
    QCOMPARE(*saved, StockEditOutcome::Saved);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 0);
    // The row is still written: the model's initials are filled in.
    QCOMPARE(value(QStringLiteral("SELECT cx_jm FROM Stock WHERE id = ?"), {id}).toString(),
             QStringLiteral("STN"));
}

void TestStockEditing::changedPriceJournalled()
{
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    auto loaded = stock_row_load(m_db, m_g, id);
    SHOP_VERIFY_OK(loaded);
    StockRow edited = *loaded;
    edited.xsdj = 13.5;
    auto saved = stock_edit_save(m_db, m_g, *loaded, edited, QStringLiteral("调价"));
    SHOP_VERIFY_OK(saved);
    QCOMPARE(*saved, StockEditOutcome::Saved);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {id}).toDouble(), 13.5);
    auto q = sql::exec(m_db, QStringLiteral("SELECT edit_del, glkc_id, xsdj, jhdj, pfdj, sl, pjmc, "
                                            "kcsx, xgkcyy, czy, oper_zv, oper_no, zvdate, zvtime "
                                            "FROM StockModRecord"));
    SHOP_VERIFY_OK(q);
    QVERIFY(q->next());
    // edit_del is '1' for a modification and '0' for a deletion; both kinds share StockModRecord.
    QCOMPARE(q->value(0).toString(), QStringLiteral("1"));
    QCOMPARE(q->value(1).toString(), QString::number(id));
    // A changed column holds the old and new values in full-width brackets, prices with two
    // decimals: 12 and 13.5 give ［12.00］→［13.50］. Unchanged columns hold the plain value.
    QCOMPARE(q->value(2).toString(), QStringLiteral("［12.00］→［13.50］"));
    QCOMPARE(q->value(3).toString(), QStringLiteral("10.00"));
    QCOMPARE(q->value(4).toString(), QStringLiteral("15.00"));
    QCOMPARE(q->value(5).toString(), QStringLiteral("4"));
    QCOMPARE(q->value(6).toString(), QStringLiteral("刹车片"));
    QCOMPARE(q->value(7).toString(), QStringLiteral("20"));
    QCOMPARE(q->value(8).toString(), QStringLiteral("调价"));
    QCOMPARE(q->value(9).toString(), m_g.CurrentUserName);
    QCOMPARE(q->value(10).toString(), m_g.ShopCode);
    QCOMPARE(q->value(11).toString(), m_g.CurrentUserCode);
    QVERIFY(!q->value(12).toString().isEmpty());
    QVERIFY(!q->value(13).toString().isEmpty());
    QVERIFY(!q->next());
}

// This client loads sl 5, another takes 2 away, leaving 3, and only then does this one save. Its
// copy still says 5, so writing it would undo the sale; the save must notice the difference and
// write neither the row nor a journal entry.
void TestStockEditing::editRefusedAfterAnotherClientsSale()
{
    const int id = addRow(QStringLiteral("机油滤清器"), 5, 8, 11);
    auto loaded = stock_row_load(m_db, m_g, id);
    SHOP_VERIFY_OK(loaded);
    {
        // The inner block destroys the handle and the query result before removeDatabase(); Qt
        // warns if a connection is removed while still in use.
        auto other = testdb::connect(m_dbName, QStringLiteral("stockedit-other"));
        SHOP_VERIFY_OK(other);
        SHOP_VERIFY_OK(
            sql::exec(*other, QStringLiteral("UPDATE Stock SET sl = sl - 2 WHERE id = ?"), {id}));
        other->close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stockedit-other"));
    StockRow edited = *loaded;
    edited.pjmc = QStringLiteral("机滤");
    edited.xsdj = 12;
    auto saved = stock_edit_save(m_db, m_g, *loaded, edited, QString());
    SHOP_VERIFY_OK(saved);
    QCOMPARE(*saved, StockEditOutcome::ChangedElsewhere);
    QCOMPARE(value(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 3.0);
    QCOMPARE(value(QStringLiteral("SELECT pjmc FROM Stock WHERE id = ?"), {id}).toString(),
             QStringLiteral("机油滤清器"));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 0);

    // Reloaded, the same edit goes through.
    auto again = stock_row_load(m_db, m_g, id);
    SHOP_VERIFY_OK(again);
    // The change is made again on the new copy, because the earlier one still carries sl 5 from
    // before the sale.
    edited = *again;
    edited.pjmc = QStringLiteral("机滤");
    auto second = stock_edit_save(m_db, m_g, *again, edited, QString());
    SHOP_VERIFY_OK(second);
    QCOMPARE(*second, StockEditOutcome::Saved);
    QCOMPARE(value(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 3.0);
    QCOMPARE(value(QStringLiteral("SELECT pjmc FROM StockModRecord")).toString(),
             QStringLiteral("［机油滤清器］→［机滤］"));
}

void TestStockEditing::deleteKeepsPictureAndJournal()
{
    const int id = addRow(QStringLiteral("火花塞"), 6, 3.5, 5);
    auto loaded = stock_row_load(m_db, m_g, id);
    SHOP_VERIFY_OK(loaded);
    StockRow edited = *loaded;
    edited.hw = QStringLiteral("A-01");
    SHOP_VERIFY_OK(stock_edit_save(m_db, m_g, *loaded, edited, QString()));
    // The length is given because the bytes contain zeros: 6 characters and 4 bytes make 10, while
    // a plain literal would end at the first zero.
    const QString gif =
        writeFile(QStringLiteral("p.gif"), QByteArray("GIF89a\x01\x00\x01\x00", 10));
    SHOP_VERIFY_OK(stock_picture_store(m_db, m_g, id, gif));

    SHOP_VERIFY_OK(stock_delete(m_db, m_g, id, QStringLiteral("录错")));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ?"), {id}).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockImage")).toInt(), 1);
    QCOMPARE(
        value(QStringLiteral("SELECT COUNT(*) FROM StockModRecord WHERE edit_del = '1'")).toInt(),
        1);
    // The deletion row must carry the values itself, since the Stock row is gone. A-01 shows that
    // they are the edited ones, not those first inserted.
    auto q = sql::exec(m_db, QStringLiteral("SELECT glkc_id, pjmc, hw, sl, jhdj, xgkcyy FROM "
                                            "StockModRecord WHERE edit_del = '0'"));
    SHOP_VERIFY_OK(q);
    QVERIFY(q->next());
    QCOMPARE(q->value(0).toString(), QString::number(id));
    QCOMPARE(q->value(1).toString(), QStringLiteral("火花塞"));
    QCOMPARE(q->value(2).toString(), QStringLiteral("A-01"));
    QCOMPARE(q->value(3).toString(), QStringLiteral("6"));
    // Not padded to two decimals, unlike the prices in a modification row: 3.5, not 3.50.
    QCOMPARE(q->value(4).toString(), QStringLiteral("3.5"));
    QCOMPARE(q->value(5).toString(), QStringLiteral("录错"));

    // A row that no longer exists cannot be deleted again, and nothing is journalled.
    QVERIFY(!stock_delete(m_db, m_g, id, QString()).ok());
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 2);
}

// The new price is worked out from jhdj, not from the price being set: a has xsdj 0 and still gets
// 10 * 1.5 = 15. The row left out of the ids would have become 30, so its 7 shows it was not
// touched.
void TestStockEditing::batchMultipliesOnlyGivenRows()
{
    const int a = addRow(QStringLiteral("甲"), 1, 10, 0);
    const int b = addRow(QStringLiteral("乙"), 1, 3.33, 0);
    const int outside = addRow(QStringLiteral("丙"), 1, 20, 7);
    auto n = stock_batch_price(m_db, m_g, QStringLiteral("xsdj"), QStringLiteral("*"), 1.5, {a, b});
    SHOP_VERIFY_OK(n);
    QCOMPARE(*n, 2);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 15.0);
    // 3.33 * 1.5 = 4.995 is kept in cents.
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {b}).toDouble(), 5.0);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {outside}).toDouble(),
             7.0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 0);

    // Division starts from jhdj too: 10 / 4 = 2.5, while the pfdj of 15 from addRow() would give
    // 3.75.
    SHOP_VERIFY_OK(
        stock_batch_price(m_db, m_g, QStringLiteral("pfdj"), QStringLiteral("/"), 4, {a}));
    QCOMPARE(value(QStringLiteral("SELECT pfdj FROM Stock WHERE id = ?"), {a}).toDouble(), 2.5);
}

// Here a condition with bound values stands in for the ids. Two of the names contain 刹车 and match;
// 火花塞 does not.
void TestStockEditing::batchOverTheListCondition()
{
    const int a = addRow(QStringLiteral("前刹车片"), 1, 10, 0);
    const int b = addRow(QStringLiteral("后刹车片"), 1, 2.5, 0);
    const int other = addRow(QStringLiteral("火花塞"), 1, 20, 7);
    // A row of another shop that the condition alone would take.
    auto foreign =
        sql::exec(m_db, QStringLiteral("INSERT INTO Stock (bs, pjmc, jhdj, xsdj, oper_zv) "
                                       "VALUES ('0', '刹车片', 10, 3, 'other') RETURNING id"));
    SHOP_VERIFY_OK(foreign);
    QVERIFY(foreign->next());
    const int foreignId = foreign->value(0).toInt();
    // The query object lives to the end of the test, so its statement is ended here, before the
    // batch writes on the same connection.
    foreign->finish();
    // The list's condition with its bound value, as the search built it.
    const StockSelection listed{QStringLiteral("pjmc LIKE ? AND bs = '0'"),
                                {QStringLiteral("%刹车%")}};
    // Half a cent puts both results midway between two cents: 10.005 goes to 10.01 and 2.505 to
    // 2.51.
    auto n =
        stock_batch_price(m_db, m_g, QStringLiteral("xsdj"), QStringLiteral("+"), 0.005, listed);
    SHOP_VERIFY_OK(n);
    QCOMPARE(*n, 2);
    // Rounded to cents as the database rounds them on either engine.
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 10.01);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {b}).toDouble(), 2.51);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {other}).toDouble(), 7.0);
    // This row fits the condition and would also have become 10.01, so the batch must limit itself
    // to the shop in m_g as well.
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {foreignId}).toDouble(),
             3.0);
    // A condition the database refuses changes nothing.
    QVERIFY(!stock_batch_price(m_db, m_g, QStringLiteral("xsdj"), QStringLiteral("*"), 2,
                               StockSelection{QStringLiteral("no_such_column = 1"), {}})
                 .ok());
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 10.01);
}

void TestStockEditing::batchRefusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("operand");
    QTest::addColumn<QString>("message");
    QTest::newRow("division by zero") << "xsdj"
                                      << "/" << 0.0 << "除数为零";
    // Contains real column names but is not one. Placed in an UPDATE it would set xsdj to 0 and
    // then change sl, so the name must match as a whole.
    QTest::newRow("unknown column") << "xsdj = 0, sl"
                                    << "*" << 1.5 << "无效的价格,请重新选择！";
    // jhdj is a real column, but the batch calculates from it and refuses it as a target.
    QTest::newRow("cost column") << "jhdj"
                                 << "*" << 1.5 << "无效的价格,请重新选择！";
    QTest::newRow("unknown operator") << "xsdj"
                                      << "%" << 2.0 << "无效的运算符,请重新选择！";
}

void TestStockEditing::batchRefusals()
{
    QFETCH(QString, column);
    QFETCH(QString, op);
    QFETCH(double, operand);
    QFETCH(QString, message);
    // The values make an unwanted write visible: 1.5 times jhdj is 15 for a and 0 for b, against
    // prices of 12 and 9.
    const int a = addRow(QStringLiteral("甲"), 1, 10, 12);
    const int b = addRow(QStringLiteral("乙"), 1, 0, 9);
    auto n = stock_batch_price(m_db, m_g, column, op, operand, {a, b});
    QVERIFY(!n.ok());
    QVERIFY2(n.error().contains(message), qPrintable(n.error()));
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 12.0);
    QCOMPARE(value(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {b}).toDouble(), 9.0);
    QCOMPARE(value(QStringLiteral("SELECT jhdj FROM Stock WHERE id = ?"), {a}).toDouble(), 10.0);
    QCOMPARE(value(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {a}).toDouble(), 1.0);
}

void TestStockEditing::picturesStoredAndLoaded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("bmp") << "part.BMP" << QByteArray("BM\x36\x00\x00\x00pixels", 12);
    // The two JPEG rows differ in their fourth byte, so the content check can't insist on one
    // value there.
    QTest::newRow("jpg") << "part.jpg" << QByteArray("\xFF\xD8\xFF\xE0jfif\x00\xFF\xD9", 11);
    QTest::newRow("jpeg") << "part.jpeg" << QByteArray("\xFF\xD8\xFF\xDB\x00\x43", 6);
    QTest::newRow("gif") << "part.gif" << QByteArray("GIF87a\x02\x00\x02\x00\x00", 11);
}

void TestStockEditing::picturesStoredAndLoaded()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const int id = addRow(QStringLiteral("大灯"), 1, 10, 12);
    // A first picture is replaced by the second.
    SHOP_VERIFY_OK(stock_picture_store(
        m_db, m_g, id, writeFile(QStringLiteral("old.gif"), QByteArray("GIF89a-old"))));
    const QString path = writeFile(name, bytes);
    SHOP_VERIFY_OK(stock_picture_store(m_db, m_g, id, path));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockImage")).toInt(), 1);
    auto pic = stock_picture_load(m_db, id);
    SHOP_VERIFY_OK(pic);
    QVERIFY(pic->has_value());
    // Two layers are opened, the call's result and the optional inside it: a failed load and a
    // part without a picture are different answers.
    const StockPicture &p = **pic;
    QCOMPARE(p.fileName, name);
    // The kind is the suffix with its dot, in lower case: part.BMP gives .bmp, while fileName
    // keeps its capitals.
    QCOMPARE(p.fileKind, QLatin1Char('.') + QFileInfo(name).suffix().toLower());
    QCOMPARE(p.fileSize, qint64(bytes.size()));
    QCOMPARE(p.content, bytes);
    QVERIFY(!p.fileTime.isEmpty());

    SHOP_VERIFY_OK(stock_picture_delete(m_db, id));
    auto none = stock_picture_load(m_db, id);
    SHOP_VERIFY_OK(none);
    QVERIFY(!none->has_value());
}

void TestStockEditing::badPictureStoresNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "" << QByteArray() << "无法读取图片文件";
    // The suffix is a supported one, so the refusal has to come from the content.
    QTest::newRow("text as jpg") << "notes.jpg" << QByteArray("hello") << "不是有效的图片";
    QTest::newRow("empty gif") << "empty.gif" << QByteArray() << "不是有效的图片";
    QTest::newRow("png") << "part.png" << QByteArray("\x89PNG\r\n\x1a\n") << "不支持的图片文件";
}

void TestStockEditing::badPictureStoresNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const int id = addRow(QStringLiteral("大灯"), 1, 10, 12);
    // absent.bmp is never created. Its suffix is supported, so the expected message is about
    // reading the file, not about its kind.
    const QString path =
        name.isEmpty() ? m_dir.filePath(QStringLiteral("absent.bmp")) : writeFile(name, bytes);
    Status s = stock_picture_store(m_db, m_g, id, path);
    QVERIFY(!s.ok());
    QVERIFY2(s.error().contains(message), qPrintable(s.error()));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM StockImage")).toInt(), 0);
}

SHOP_DB_TEST_MAIN(TestStockEditing)
#include "tst_stockediting.moc"
