/*
 * Tests part attributes and standard part names at two levels. Four slots call the save, load,
 * update, delete and prefix functions directly and then read the tables with plain SQL; the last
 * two work the real windows through Driver and check widgets, notices and stored rows. The direct
 * tests share one connection and one Globals, set up once, while the database is reset before
 * every slot, so each slot inserts the rows it needs and can count from zero. Within a slot the
 * steps build on each other: ids, selected rows and open dialogs carry over from one step to the
 * next.
 */
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PartRecords.h"
#include "Sql.h"
#include "TestDb.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

// Part attributes and the standard part names: blank names refused, initials computed at every
// save, the picker's prefix lookup.
class TestParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void blankNamesRefused();
    void attributesSaveAndInitials();
    void partNamesAddUpdateDelete();
    void pickerListsByInitialsPrefix();
    void attributeWindowWithPicker();
    void partNameWindow();

private:
    // Runs a statement that yields one value, with the values bound to its placeholders in order.
    // A failure comes back as the text "<error ...>", so a string comparison that fails shows the
    // database message in the test log.
    QVariant value(const QString &statement, const QVariantList &values = {});

    // Assigned once in initTestCase and passed to the direct calls; the window tests use the
    // globals and queries of their own Driver instead.
    QSqlDatabase m_db;
    Globals m_g;
};

void TestParts::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("parts"));
    // The result has to be checked before it is dereferenced on the next line.
    SHOP_VERIFY_OK(db);
    m_db = *db;
    m_g.CurrentUserCode = QStringLiteral("A01");
    m_g.CurrentUserName = QStringLiteral("管理员");
}

void TestParts::init()
{
    // Qt Test calls init before each test function, so no slot depends on rows left by an earlier
    // one.
    SHOP_VERIFY_OK(testdb::reset(m_db));
}

QVariant TestParts::value(const QString &statement, const QVariantList &values)
{
    auto v = sql::scalar(m_db, statement, values);
    return v ? *v : QVariant(QStringLiteral("<error %1>").arg(v.error()));
}

void TestParts::blankNamesRefused()
{
    const QString message = QStringLiteral("【配件名称】不能为空！");
    PartAttributes a;
    a.pjbm = QStringLiteral("BRK-1");
    // Three spaces: a name made of whitespace counts as blank, just like the null string passed to
    // part_name_add below.
    a.pjmc = QStringLiteral("   ");
    auto saved = part_attributes_save(m_db, m_g, a);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), message);
    auto added = part_name_add(m_db, m_g, QString(), QStringLiteral("X"));
    QVERIFY(!added.ok());
    QCOMPARE(added.error(), message);
    // The table holds no row 1, yet the answer is the blank-name message, so the name is checked
    // before the row is looked at.
    QCOMPARE(part_name_update(m_db, m_g, 1, QStringLiteral(" "), QString()).error(), message);
    // A name but no row chosen by double-click.
    QCOMPARE(
        part_name_update(m_db, m_g, 0, QStringLiteral("刹车片"), QStringLiteral("SCP")).error(),
        QStringLiteral("请双击网格中你要修改的记录！"));
    // The refused calls must not leave a row behind in either table.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Attributes")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM AccessoriesName")).toInt(), 0);
}

void TestParts::attributesSaveAndInitials()
{
    PartAttributes a;
    a.pjbm = QStringLiteral("BRK-04512-A");
    a.pjmc = QStringLiteral("刹车片");
    a.pjmc_jm = QStringLiteral("SCP");
    // Only the model text is set here. Its initials, cx_jm, are left to the save, which takes one
    // letter per character: 桑塔纳 is sang-ta-na, hence STN.
    a.cx = QStringLiteral("桑塔纳");
    a.dw = QStringLiteral("套");
    a.jhdj = 12.5;
    a.xsdj1 = 18;
    auto id = part_attributes_save(m_db, m_g, a);
    SHOP_VERIFY_OK(id);
    QCOMPARE(value(QStringLiteral("SELECT cx_jm FROM Attributes WHERE id = ?"), {*id}).toString(),
             QStringLiteral("STN"));
    // The test does not spell out the expected code; it requires a non-empty value now and a
    // different one after the name changes.
    const QString wubi =
        value(QStringLiteral("SELECT pjmc_wbjm FROM Attributes WHERE id = ?"), {*id}).toString();
    QVERIFY(!wubi.isEmpty());
    // The owning shop comes from the Globals passed in, not from the record.
    QCOMPARE(value(QStringLiteral("SELECT oper_zv FROM Attributes WHERE id = ?"), {*id}).toString(),
             m_g.ShopCode);

    // A second row with the same name is allowed (no duplicate check).
    SHOP_VERIFY_OK(part_attributes_save(m_db, m_g, a));

    // Unlike a, the loaded record stands for an existing row, so saving it below updates that row
    // instead of inserting another.
    auto loaded = part_attributes_load(m_db, m_g, *id);
    SHOP_VERIFY_OK(loaded);
    QCOMPARE(loaded->jhdj, 12.5);
    QCOMPARE(loaded->xsdj1, 18.0);
    loaded->pjmc = QStringLiteral("机油滤清器");
    loaded->cx = QStringLiteral("捷达");
    SHOP_VERIFY_OK(part_attributes_save(m_db, m_g, *loaded));
    // The initials must follow the new model, so STN becomes JD for 捷达 (jie-da). Initials computed
    // just once, at insert, would fail here.
    QCOMPARE(value(QStringLiteral("SELECT cx_jm FROM Attributes WHERE id = ?"), {*id}).toString(),
             QStringLiteral("JD"));
    QVERIFY(
        value(QStringLiteral("SELECT pjmc_wbjm FROM Attributes WHERE id = ?"), {*id}).toString() !=
        wubi);
    // Three saves but two rows: the two saves of a inserted, the save of the loaded record
    // updated.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Attributes")).toInt(), 2);

    SHOP_VERIFY_OK(part_attributes_delete(m_db, m_g, *id));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Attributes")).toInt(), 1);
    // Loading an id that no longer exists is reported as a failure, not as an empty record.
    QVERIFY(!part_attributes_load(m_db, m_g, *id).ok());
}

void TestParts::partNamesAddUpdateDelete()
{
    // The pinyin initials are supplied by the caller here, while pjmc_wbjm is filled in by the
    // function itself.
    auto id = part_name_add(m_db, m_g, QStringLiteral("刹车片"), QStringLiteral("SCP"));
    SHOP_VERIFY_OK(id);
    const QString wubi =
        value(QStringLiteral("SELECT pjmc_wbjm FROM AccessoriesName WHERE id = ?"), {*id})
            .toString();
    QVERIFY(!wubi.isEmpty());
    SHOP_VERIFY_OK(
        part_name_update(m_db, m_g, *id, QStringLiteral("火花塞"), QStringLiteral("HHS")));
    auto all = part_names_all(m_db);
    SHOP_VERIFY_OK(all);
    QCOMPARE(all->size(), 1);
    QCOMPARE(all->first().pjmc, QStringLiteral("火花塞"));
    QCOMPARE(all->first().pjmc_jm, QStringLiteral("HHS"));
    // An update has to recompute this code as well; keeping the one made for 刹车片 would leave the
    // row with a code for its old name.
    QVERIFY(value(QStringLiteral("SELECT pjmc_wbjm FROM AccessoriesName WHERE id = ?"), {*id})
                .toString() != wubi);
    SHOP_VERIFY_OK(part_name_delete(m_db, m_g, *id));
    QCOMPARE(part_names_all(m_db)->size(), 0);
}

void TestParts::pickerListsByInitialsPrefix()
{
    // Four of the five initials begin with S, two of them are the same, and one contains a percent
    // sign, which is a wildcard in an SQL LIKE pattern.
    for (const auto &[name, jm] :
         {std::pair{"刹车片", "SCP"}, std::pair{"刹车盘", "SCP"}, std::pair{"水箱", "SX"},
          std::pair{"百分号", "S%"}, std::pair{"机油", "JY"}})
        SHOP_VERIFY_OK(part_name_add(m_db, m_g, QString::fromUtf8(name), QString::fromLatin1(jm)));
    // Returns the matching names in the order delivered. On failure the error text becomes the
    // single element, so the comparison fails and shows the reason.
    auto names = [&](const QString &prefix) {
        QStringList out;
        auto r = part_names_starting(m_db, m_g, prefix);
        if (!r)
            return QStringList{r.error()};
        for (const PartName &n : *r)
            out << n.pjmc;
        return out;
    };
    QCOMPARE(names(QStringLiteral("SC")),
             (QStringList{QStringLiteral("刹车片"), QStringLiteral("刹车盘")}));
    QCOMPARE(names(QStringLiteral("S")).size(), 4);
    // The percent sign must be matched literally. Taken as a wildcard, S% would return the same
    // four names as S.
    QCOMPARE(names(QStringLiteral("S%")), QStringList{QStringLiteral("百分号")});
    QCOMPARE(names(QStringLiteral("sc")), QStringList()); // case as typed
    // The stored initials must begin with the typed text, not the reverse: JY does not match the
    // longer JYX.
    QCOMPARE(names(QStringLiteral("JYX")), QStringList());
}

void TestParts::attributeWindowWithPicker()
{
    Driver d;
    // Checked first so that a failed setup is reported with its own text instead of as a failed
    // login.
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    // The rows carry the ShopCode of the driver's globals, since the windows run with those and
    // not with m_g.
    for (const auto &[name, jm] : {std::pair{"刹车片", "SCP"}, std::pair{"水箱", "SX"}})
        QVERIFY(d.exec(
            QStringLiteral("INSERT INTO AccessoriesName (pjmc, pjmc_jm, oper_zv) VALUES (?, ?, ?)"),
            {QString::fromUtf8(name), QString::fromLatin1(jm), d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("ZL_B")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjsx"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("配件属性"));
    QVERIFY(d.press(QStringLiteral("addButton")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("配件属性(新增)"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【配件名称】不能为空！")));

    // Enter in the empty name opens the picker; initials and Enter fill the name.
    QVERIFY(d.key(QStringLiteral("pjmc"), Qt::Key_Return));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjmc_xz"));
    // Letters typed in the grid go to the initials; Backspace takes the last one away.
    QVERIFY(d.type(QStringLiteral("pjmc_jm"), QStringLiteral("S")));
    QTableView *pickerView = d.find<FooterGrid>(QStringLiteral("GridEh"))->view();
    // Focus moves to the grid first because the letters are sent to the view itself, not to the
    // initials field.
    pickerView->setFocus();
    QTest::keyClick(pickerView, 'X');
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("SX"));
    // S alone fits both SCP and SX; the added X leaves one row.
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
    // SX becomes S, and the C that follows makes SC, which fits 刹车片 and no longer 水箱.
    QVERIFY(d.key(QStringLiteral("GridEh"), Qt::Key_Backspace));
    QTest::keyClick(pickerView, 'C');
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("SC"));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("pjmc")).toString(),
             QStringLiteral("刹车片"));
    QVERIFY(d.key(QStringLiteral("pjmc_jm"), Qt::Key_Return));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjsx_ae"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    // The picker hands back the full stored initials, SCP, rather than the SC that was typed to
    // find the row.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("SCP"));
    QVERIFY(d.type(QStringLiteral("pjbm"), QStringLiteral("BRK-1")));
    QVERIFY(d.type(QStringLiteral("jhdj"), QStringLiteral("12.5")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QCOMPARE(d.current()->objectName(),
             QStringLiteral("TForm_zl_pjsx_ae")); // stays open to add more
    // The second part is entered in the same dialog without pressing the add button again.
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("水箱")));
    QVERIFY(d.type(QStringLiteral("pjbm"), QStringLiteral("RAD-2")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.key(QStringLiteral("TForm_zl_pjsx_ae"), Qt::Key_Escape));
    QCOMPARE(d.query(QStringLiteral("SELECT jhdj FROM Attributes WHERE pjbm = 'BRK-1'")).toDouble(),
             12.5);

    // Ordered newest first: row 0 is 水箱, the last row 刹车片.
    QVERIFY(d.press(QStringLiteral("searchButton")));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(grid->rowCount(), 2);
    // Row 1 is the last row, which gives the next button nothing to move to and the previous
    // button exactly one row.
    grid->setCurrentRow(1);
    QVERIFY(d.key(QStringLiteral("GridEh"), Qt::Key_Return));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("配件属性(修改)"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    QVERIFY(d.press(QStringLiteral("nextButton"))); // the last row: nothing changes
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("刹车片"));
    QVERIFY(d.press(QStringLiteral("prevButton")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("水箱"));
    // After stepping back the dialog edits 水箱, no longer the row it was opened on, and the save
    // has to go to that record.
    QVERIFY(d.type(QStringLiteral("cx"), QStringLiteral("捷达")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // Saving a modification closes the dialog, whereas saving a new part kept it open.
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjsx"));
    QCOMPARE(
        d.query(QStringLiteral("SELECT cx_jm FROM Attributes WHERE pjbm = 'RAD-2'")).toString(),
        QStringLiteral("JD"));
    // The record the dialog was first opened on must stay untouched, so its model is still empty.
    QCOMPARE(d.query(QStringLiteral("SELECT cx FROM Attributes WHERE pjbm = 'BRK-1'")).toString(),
             QString());

    // The reply is set up before the press so that it is ready when the deletion asks for
    // confirmation.
    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("deleteButton")));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Attributes")).toInt(), 1);
}

void TestParts::partNameWindow()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("ZL_C")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_zl_pjmc"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【配件名称】不能为空！")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("火花塞")));
    // Typing the name fills the initials at once, before any save: huo-hua-sai gives HHS.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("HHS"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("机油")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    // A successful save empties the name field, ready for the next entry.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QString());
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(grid->rowCount(), 2);
    // The name just added becomes the current row. It is the last one here, while the attribute
    // window lists the newest first.
    QCOMPARE(grid->currentRow(), 1);

    // A name is typed and the grid has a current row, but that is not enough: a record must have
    // been explicitly chosen before it can be modified.
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("火花塞二")));
    QVERIFY(d.press(QStringLiteral("editButton")));
    QVERIFY(d.expectNotice(QStringLiteral("请双击网格中你要修改的记录！")));

    // Initials matching nothing leave the list where it was; matching ones move it.
    d.input(QStringLiteral("请输入配件简码："), QStringLiteral("ZZ"));
    QVERIFY(d.press(QStringLiteral("findButton")));
    QCOMPARE(grid->currentRow(), 1);
    d.input(QStringLiteral("请输入配件简码："), QStringLiteral("HH"));
    QVERIFY(d.press(QStringLiteral("findButton")));
    QCOMPARE(grid->currentRow(), 0);

    // Enter on the grid chooses the current row, which satisfies the condition that stopped the
    // edit above.
    QVERIFY(d.key(QStringLiteral("GridEh"), Qt::Key_Return));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("火花塞"));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("火花塞组")));
    QVERIFY(d.press(QStringLiteral("editButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    // The rename recomputes the initials too: the added 组 (zu) turns HHS into HHSZ.
    QCOMPARE(d.query(QStringLiteral("SELECT pjmc_jm FROM AccessoriesName WHERE pjmc = ?"),
                     {QStringLiteral("火花塞组")})
                 .toString(),
             QStringLiteral("HHSZ"));

    d.answer(QStringLiteral("您确定要删除此条记录吗？"), true);
    QVERIFY(d.press(QStringLiteral("deleteButton")));
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM AccessoriesName")).toInt(), 1);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
SHOP_DB_TEST_MAIN(TestParts)
#include "tst_parts.moc"
