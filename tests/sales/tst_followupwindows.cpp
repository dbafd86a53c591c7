/*
 * Drives two list windows and their dialogs through a Driver and checks the result in the grids,
 * the notices and the database tables. Each test inserts its own rows through document() and
 * urgent(), opens a window by its menu item, works the controls by object name and then reads back
 * what the list shows and what was stored. The Driver in m_d is shared by the tests and helpers
 * but lives for one run only, so a test finds no rows but those it made. Rows must be inserted
 * before the search that should find them, and an answer to a question is given before the button
 * that raises it is pressed.
 */
#include "DateRange.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "ReportPreview.h"
#include "TForm_xs_xszkcx.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "UrgentStockIn.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The debt chase list, its chase date dialog and the urgent part list with its stock-in dialog,
// driven as a person would: which documents the chase list shows by its dates, the reminder
// flag and the customer; setting and cancelling chase dates from the list and from the
// settlement's entry; the urgent list by state and filters; stock-in, a refused second stock-in
// and deleting.
class TestFollowUpWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row, not just around every test
    // function, so each row of the two tables gets its own Driver.
    void init();
    void cleanup();

    // Qt Test pairs a data slot with its test by the _data suffix, so the two must be renamed
    // together. The data slot runs before init(), when m_d is still null; a row can therefore hold
    // only constants and day offsets, which the test body turns into dates.
    void chaseList_data();
    void chaseList();
    void chaseDateFromTheList();
    void chaseDateCancelledFromTheReminder();
    void chaseDateByItsRegisteredName();
    void chaseRights();

    void urgentList_data();
    void urgentList();
    void urgentStockIn();
    void urgentStockInLostToAnotherComputer();
    void urgentDelete();
    void listsPrintWithTheirTemplates();

private:
    // A sales-side header owing `owed`, with chase date `hkrq` (null: never written).
    void document(const QString &number, const QString &kd_bs, const QString &khmc, double owed,
                  const QVariant &hkrq);
    // An urgent part fetched `daysAgo` before today.
    qint64 urgent(const QString &pjmc, const QString &gysmc, const QString &nhr, const QString &cx,
                  int daysAgo, const QString &rk_bs);
    QString day(int offset) const;
    QStringList numbers() const;
    QStringList names() const;
    // Owns the Driver from init() to cleanup(). Pointers the tests get from find(), and references
    // taken from *m_d, must not be kept beyond the test that took them.
    std::unique_ptr<Driver> m_d;
};

void TestFollowUpWindows::init()
{
    m_d = std::make_unique<Driver>();
    // A failed check here makes Qt Test skip the test body, so the tests can use m_d and the login
    // without checking them again.
    QVERIFY2(m_d->ready(), qPrintable(m_d->setupError()));
    QVERIFY(m_d->login());
}

void TestFollowUpWindows::cleanup()
{
    // cleanup() also runs after a failed test, so windows or dialogs a test left open do not reach
    // the next one.
    m_d.reset();
}

// Counts from globals().today(), the same day the tests use for the date ranges, so expected and
// stored dates agree. The yyyy-MM-dd text also sorts in date order.
QString TestFollowUpWindows::day(int offset) const
{
    return m_d->globals().today().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// The balance comes from two amounts: C_xsje is owed + 100 and C_ysje is 100, with C_ysf and C_yh
// at 0. An owed of -20 is stored as 80 against 100, and 0.004 as 100.004 against 100. zvdate is
// twenty days back for every document, so a test that lists by the last three days can only be
// matching hkrq.
void TestFollowUpWindows::document(const QString &number, const QString &kd_bs, const QString &khmc,
                                   double owed, const QVariant &hkrq)
{
    // hkrq_bs has to agree with hkrq: "0" for both a null and an empty date, "1" for a real one.
    // The date itself is still bound as given, so null and empty stay two different cases in the
    // table.
    const QString bs =
        hkrq.isNull() || hkrq.toString().isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    // A QVERIFY that fails in a helper returns from the helper only. The test is marked as failed,
    // but its body goes on without the row.
    QVERIFY(m_d->exec(
        QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, khmc_jm, lxdh, lxr, "
                       "C_xsje, C_ysf, C_yh, C_ysje, hkrq, hkrq_bs, djbz, oper_zv) VALUES (?, "
                       "'0', ?, ?, ?, ?, '0756-1234', '陈生', ?, 0, 0, 100, ?, ?, '月底结', ?)"),
        {number, kd_bs, day(-20), khmc, pinyin_initials(khmc), owed + 100, hkrq, bs,
         m_d->globals().ShopCode}));
}

// Every part has sl 2 and rksl 5 at a jhdj of 6, which leaves a surplus of 3 worth 18.00; the
// footer and stock checks rest on these numbers. The document number is fixed too, so all parts of
// a test share it. rk_bs fills both rk_bs and kd_bs.
qint64 TestFollowUpWindows::urgent(const QString &pjmc, const QString &gysmc, const QString &nhr,
                                   const QString &cx, int daysAgo, const QString &rk_bs)
{
    const auto rows =
        m_d->rows(QStringLiteral(
                      "INSERT INTO UrgentFiles (zvcode, pjbm, pjmc, pjmc_jm, cx, cd, dw, sl, "
                      "rksl, xsdj, jhdj, fkfs, szzh, nhrq, nhr, gysmc, rk_bs, kd_bs, oper_zv, "
                      "oper_no, oper_name) VALUES ('XS-20261215-001', ?, ?, ?, ?, '上海', '套', "
                      "2, 5, 15, 6, '现金', '现金', ?, ?, ?, ?, ?, ?, 'B02', '李强') RETURNING id"),
                  {QString(QStringLiteral("P-") + pjmc), pjmc, pinyin_initials(pjmc), cx,
                   day(-daysAgo), nhr, gysmc, rk_bs, rk_bs, m_d->globals().ShopCode});
    // 0 stands for a failed insert, which is why callers wrap the call in QVERIFY or check that
    // the id is above 0.
    return rows.isEmpty() ? 0 : rows.front().value(0).toLongLong();
}

// Sorts the numbers, so the tests do not depend on the grid's row order, and expected lists must
// be written in sorted order. A closed grid gives an empty list just like an open one without
// rows; where the difference matters, the test checks isOpen() itself.
QStringList TestFollowUpWindows::numbers() const
{
    QStringList out;
    auto *g = m_d->find<FooterGrid>(QStringLiteral("GridEh"));
    if (!g || !g->isOpen())
        return out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QStringLiteral("zvcode")).toString();
    out.sort();
    return out;
}

// Works like numbers() for the part names. The sort goes by character code, not by pinyin, so
// expected names stand in the order 刹车片, 机油滤清器, 火花塞.
QStringList TestFollowUpWindows::names() const
{
    QStringList out;
    auto *g = m_d->find<FooterGrid>(QStringLiteral("GridEh"));
    if (!g || !g->isOpen())
        return out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QStringLiteral("pjmc")).toString();
    out.sort();
    return out;
}

// --- debt chase -------------------------------------------------------------------------------

namespace {

// The documents of the chase tables.
const QString dated = QStringLiteral("XS-20261201-001");      // chase date yesterday
const QString datedOld = QStringLiteral("XS-20261201-002");   // chase date ten days ago
const QString undated = QStringLiteral("XS-20261201-003");    // chase date empty
// Stored with kd_bs 4, a balance of 30 and a chase date of today, so only the prefix of its number
// sets it apart from documents that are listed.
const QString quotation = QStringLiteral("BJ-20261201-001");  // dated today, never chased
const QString refund = QStringLiteral("XT-20261201-001");     // owes -20, dated two days ago
// Has a balance of 60 and a date inside the start range; its kd_bs of 1 is what must keep it out,
// where the listed documents have 3 or 4.
const QString unsettled = QStringLiteral("XS-20261201-004");  // saved only, dated today
// Owes 0.004, so a test for a balance other than exactly zero would wrongly list it.
const QString paid = QStringLiteral("XS-20261201-005");       // balance below a cent
const QString neverDated = QStringLiteral("YS-20261201-001"); // hkrq never written

} // namespace

// The rows share the eight documents that chaseList() inserts. The quotation, the unsettled and
// the paid document appear in no expected list, so each row also checks that they stay out.
void TestFollowUpWindows::chaseList_data()
{
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<QString>("dates"); // "start", "none", "first:N", "second:N" (days from today)
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("listed");

    // With the range from today - 3 to today, the dates at -1 and -2 fall inside and the one at
    // -10 outside. The empty and the null date must not match either.
    QTest::newRow("from the menu: chase dates of the last three days")
        << false << "start"
        << "" << false << QStringList{dated, refund};
    QTest::newRow("no date: every settled document with a balance")
        << false << "none"
        << "" << false << QStringList{dated, datedOld, undated, refund, neverDated};
    QTest::newRow("first date only: that day") << false << "first:-10"
                                               << "" << false << QStringList{datedOld};
    // An empty string sorts before any date text, so a plain "not later than" comparison would let
    // the undated document in. This row fails if the empty date is not excluded separately.
    QTest::newRow("second date only: up to it, never an empty date")
        << false << "second:-3"
        << "" << false << QStringList{datedOld};
    // Neither date is ticked here, yet the undated and the never dated document are missing,
    // unlike in the "no date" row: the reminder adds the condition that a chase date is set.
    QTest::newRow("from the reminder: every dated document")
        << true << "start"
        << "" << false << QStringList{dated, datedOld, refund};
    QTest::newRow("from the reminder, a date ticked again") << true << "second:-3"
                                                            << "" << false << QStringList{datedOld};
    QTest::newRow("customer contains") << false << "none"
                                       << "宏达" << false << QStringList{dated, datedOld};
    // An exact match also accepts the full initials: hdqx is what 宏达汽修 gives.
    QTest::newRow("customer by its initials, exact")
        << false << "none"
        << "hdqx" << true << QStringList{dated, datedOld};
    QTest::newRow("part of the name, exact: nothing") << false << "none"
                                                      << "宏达" << true << QStringList{};
}

// Checks the window as it opens, then sets the filters of the row and searches again. The
// documents go in first because opening from the reminder searches at once.
void TestFollowUpWindows::chaseList()
{
    QFETCH(bool, reminder);
    QFETCH(QString, dates);
    QFETCH(QString, customer);
    QFETCH(bool, exact);
    QFETCH(QStringList, listed);
    Driver &d = *m_d;
    document(dated, QStringLiteral("4"), QStringLiteral("宏达汽修"), 100, day(-1));
    document(datedOld, QStringLiteral("3"), QStringLiteral("宏达汽修"), 50, day(-10));
    document(undated, QStringLiteral("4"), QStringLiteral("李记车行"), 80, QStringLiteral(""));
    document(quotation, QStringLiteral("4"), QStringLiteral("李记车行"), 30, day(0));
    document(refund, QStringLiteral("4"), QStringLiteral("李记车行"), -20, day(-2));
    document(unsettled, QStringLiteral("1"), QStringLiteral("李记车行"), 60, day(0));
    document(paid, QStringLiteral("4"), QStringLiteral("李记车行"), 0.004, day(0));
    document(neverDated, QStringLiteral("3"), QStringLiteral("李记车行"), 10, QVariant());

    // The fourth argument of openWindow() is the payload; "1" opens the list the way the reminder
    // does, while the menu item opens it without a search.
    if (reminder)
        d.mainWindow()->openWindow(QStringLiteral("XS_K"), {}, {}, QStringLiteral("1"));
    else
        QVERIFY(d.open(QStringLiteral("XS_K")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_xszkcx")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("销售追款查询"));
    auto *range = d.find<DateRange>(QStringLiteral("dateRange"));
    QVERIFY(range);
    // The start: three days ago to today, both ticked; from the reminder neither, searched.
    QCOMPARE(range->fromEdit()->date(), d.globals().today().addDays(-3));
    QCOMPARE(range->fromTick()->isChecked(), !reminder);
    QCOMPARE(range->toTick()->isChecked(), !reminder);
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->isOpen(), reminder);

    const QDate today = d.globals().today();
    // "start" matches no branch and leaves the range as the window set it. The offset follows the
    // colon, at position 6 after "first:" and 7 after "second:", so "first:-10" gives -10 and
    // "second:-3" gives -3. An unticked side is passed today's date, which must have no effect.
    if (dates == u"none") {
        range->set(today, false, today, false);
    } else if (dates.startsWith(u"first:")) {
        range->set(today.addDays(dates.mid(6).toInt()), true, today, false);
    } else if (dates.startsWith(u"second:")) {
        range->set(today, false, today.addDays(dates.mid(7).toInt()), true);
    }
    QVERIFY(d.type(QStringLiteral("khmc"), customer));
    d.find<QAction>(QStringLiteral("exactMatchAction"))->setChecked(exact);
    // In the reminder rows this is a second search, and it must keep the reminder's condition:
    // with no date ticked it still lists three documents, not the five of the menu.
    QVERIFY(d.key(QStringLiteral("TForm_xs_xszkcx"), Qt::Key_F1));
    QCOMPARE(numbers(), listed);
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    // The footer is hidden for an empty list, so its count under zvcode is read only when rows are
    // expected.
    QCOMPARE(grid->isFooterVisible(), !listed.isEmpty());
    if (!listed.isEmpty())
        QCOMPARE(grid->footerText(QStringLiteral("zvcode")), QString::number(listed.size()));
}

void TestFollowUpWindows::chaseDateFromTheList()
{
    Driver &d = *m_d;
    document(dated, QStringLiteral("4"), QStringLiteral("宏达汽修"), 100, day(-1));
    document(undated, QStringLiteral("4"), QStringLiteral("李记车行"), 80, QStringLiteral(""));
    document(refund, QStringLiteral("4"), QStringLiteral("李记车行"), -20, day(-2));
    QVERIFY(d.open(QStringLiteral("XS_K")));
    auto *w = qobject_cast<TForm_xs_xszkcx *>(d.current());
    QVERIFY(w);
    // Nothing listed yet: the buttons do nothing.
    QVERIFY(d.press(QStringLiteral("But_zksz")));
    // Without a current row both buttons must stay silent: no dialog opens and no notice is left
    // unread.
    QVERIFY(d.press(QStringLiteral("But_qxzk")));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_hkrq")));
    QVERIFY(d.unreadNotices().isEmpty());

    // Both dates unticked: a document set or cleared stays, showing its new date.
    w->dates()->set(d.globals().today(), false, d.globals().today(), false);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    auto *grid = w->grid();
    QCOMPARE(grid->rowCount(), 3);
    // The footer adds up the balances with their signs: 100 + 80 - 20 = 160.00.
    QCOMPARE(grid->footerText(QStringLiteral("C_sq")), QStringLiteral("160.00"));
    QVERIFY(grid->moveToKey(
        d.query(QStringLiteral("SELECT id FROM Sales WHERE zvcode = ?"), {undated})));
    // Remembered to show that the list keeps its place on the same document after the date is
    // changed.
    const int row = grid->currentRow();
    QVERIFY(d.press(QStringLiteral("But_zksz")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_hkrq")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("还款日期"));
    auto *picker = d.find<QDateEdit>(QStringLiteral("hkrq"));
    // The document has no chase date yet, so the dialog offers today.
    QCOMPARE(picker->date(), d.globals().today());
    picker->setDate(d.globals().today().addDays(5));
    QVERIFY(d.press(QStringLiteral("But_sdrq")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】设置成功！")));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_hkrq")));
    // The database is checked as well as the grid, and both columns together: a date without its
    // flag set to 1 would be missing from the reminder.
    QCOMPARE(d.rows(QStringLiteral("SELECT hkrq, hkrq_bs FROM Sales WHERE zvcode = ?"), {undated}),
             (QList<QVariantList>{{day(5), QStringLiteral("1")}}));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->currentRow(), row);
    QCOMPARE(grid->currentValue(QStringLiteral("hkrq")).toString(), day(5));

    // Cancelling from the list works on the current row directly, with no dialog and no question.
    QVERIFY(d.press(QStringLiteral("But_qxzk")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】取消成功！")));
    // A cancelled date is stored as an empty string, not as null, and the flag goes back to 0.
    QCOMPARE(d.rows(QStringLiteral("SELECT hkrq, hkrq_bs FROM Sales WHERE zvcode = ?"), {undated}),
             (QList<QVariantList>{{QStringLiteral(""), QStringLiteral("0")}}));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->currentValue(QStringLiteral("hkrq")).toString(), QString());

    // The start dates ticked: a chase date moved beyond today drops out.
    w->dates()->reset();
    // After reset() the range is again today - 3 to today. The document cancelled above has no
    // date now and is left out, while the dates at -1 and -2 are listed.
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(numbers(), (QStringList{dated, refund}));
    QVERIFY(
        grid->moveToKey(d.query(QStringLiteral("SELECT id FROM Sales WHERE zvcode = ?"), {dated})));
    QVERIFY(d.press(QStringLiteral("But_zksz")));
    d.find<QDateEdit>(QStringLiteral("hkrq"))->setDate(d.globals().today().addDays(5));
    QVERIFY(d.press(QStringLiteral("But_sdrq")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】设置成功！")));
    // The date moved from -1 to +5, past the end of the range, so the refreshed list drops the
    // document. The refund is the only row left and thus the current one for the title check
    // below.
    QCOMPARE(numbers(), QStringList{refund});
    // The list title of the print by the current document.
    QCOMPARE(w->listTitle(), QStringLiteral("销售退货清单(欠款)"));
}

void TestFollowUpWindows::chaseDateCancelledFromTheReminder()
{
    Driver &d = *m_d;
    document(dated, QStringLiteral("4"), QStringLiteral("宏达汽修"), 100, day(-1));
    document(datedOld, QStringLiteral("3"), QStringLiteral("宏达汽修"), 50, day(-10));
    d.mainWindow()->openWindow(QStringLiteral("XS_K"), {}, {}, QStringLiteral("1"));
    // No search is pressed here, since opening from the reminder has already filled the list.
    QCOMPARE(numbers(), (QStringList{dated, datedOld}));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QVERIFY(grid->moveToKey(
        d.query(QStringLiteral("SELECT id FROM Sales WHERE zvcode = ?"), {datedOld})));
    QVERIFY(d.press(QStringLiteral("But_qxzk")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】取消成功！")));
    // The list refreshes itself after the cancel, and without a chase date the document no longer
    // belongs to the reminder. The one row left is then the one the dialog works on.
    QCOMPARE(numbers(), QStringList{dated});
    // The dialog's "取消日期(&Q)" drops the last one too; the empty list stays open.
    QVERIFY(d.press(QStringLiteral("But_zksz")));
    QVERIFY(d.press(QStringLiteral("But_qxrq")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】取消成功！")));
    // An open grid with no rows is not the same as a closed one: the search has run and found
    // nothing more.
    QVERIFY(grid->isOpen());
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(!grid->isFooterVisible());
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Sales WHERE hkrq_bs = '1'")).toInt(), 0);
}

// How the settlement dialogs open it: by name, with the document number as the payload.
void TestFollowUpWindows::chaseDateByItsRegisteredName()
{
    Driver &d = *m_d;
    const QString number = QStringLiteral("XS-20261215-009");
    // This document owes nothing and has a kd_bs of 0, so the chase list would not show it. The
    // dialog must set its date all the same, as it goes by the number alone.
    document(number, QStringLiteral("0"), QStringLiteral("宏达汽修"), 0, QVariant());
    QVERIFY(d.mainWindow()->openWindow(QStringLiteral("TForm_xs_hkrq"), {}, {}, number));
    QVERIFY(d.window(QStringLiteral("TForm_xs_hkrq")));
    // The picker is left alone, so the date stored is the one the dialog starts with, today.
    QVERIFY(d.press(QStringLiteral("But_sdrq")));
    QVERIFY(d.expectNotice(QStringLiteral("【还款日期】设置成功！")));
    QCOMPARE(d.rows(QStringLiteral("SELECT hkrq, hkrq_bs FROM Sales WHERE zvcode = ?"), {number}),
             (QList<QVariantList>{{day(0), QStringLiteral("1")}}));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_hkrq")));
    // A document that is gone: told, nothing written, the dialog stays.
    const QString gone = QStringLiteral("XS-20261215-010");
    // The dialog opens even for a number with no document; the missing row is reported only when
    // the date is to be written.
    QVERIFY(d.mainWindow()->openWindow(QStringLiteral("TForm_xs_hkrq"), {}, {}, gone));
    QVERIFY(d.press(QStringLiteral("But_sdrq")));
    QVERIFY(d.expectNotice(QStringLiteral("单据【XS-20261215-010】不存在,可能已被作废！")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_hkrq")));
    QVERIFY(d.key(QStringLiteral("TForm_xs_hkrq"), Qt::Key_Escape));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_hkrq")));
}

void TestFollowUpWindows::chaseRights()
{
    Driver &d = *m_d;
    // Must be set before the windows are opened, as the test checks the buttons right after
    // opening. The list is chosen so that each window has one button enabled and one disabled,
    // which shows that the two buttons depend on separate rights.
    d.globals().UserRights = QStringLiteral("*zv120*,*zv121*,*zv301*,*zv302*");
    QVERIFY(d.open(QStringLiteral("XS_K")));
    QVERIFY(!d.find<QPushButton>(QStringLiteral("But_zksz"))->isEnabled());
    QVERIFY(d.find<QPushButton>(QStringLiteral("But_qxzk"))->isEnabled());
    QVERIFY(d.key(QStringLiteral("TForm_xs_xszkcx"), Qt::Key_Escape));
    QVERIFY(d.open(QStringLiteral("XS_L")));
    QVERIFY(d.find<QPushButton>(QStringLiteral("But_jjrk"))->isEnabled());
    QVERIFY(!d.find<QPushButton>(QStringLiteral("But_scjj"))->isEnabled());
}

// --- urgent parts -----------------------------------------------------------------------------

void TestFollowUpWindows::urgentList_data()
{
    // The state and control columns hold object names, which the test passes straight to find()
    // and type().
    QTest::addColumn<QString>("state");   // radio button
    QTest::addColumn<QString>("control"); // a filter box, typed into ("" none)
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dates"); // the last ten days ticked
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("waiting, at start") << "state_open"
                                       << ""
                                       << "" << false << QStringList{"机油滤清器", "火花塞"};
    QTest::newRow("stocked in") << "state_in"
                                << ""
                                << "" << false << QStringList{"刹车片"};
    QTest::newRow("all") << "state_all"
                         << ""
                         << "" << false << QStringList{"刹车片", "机油滤清器", "火花塞"};
    QTest::newRow("part name by its initials") << "state_all"
                                               << "pjmc"
                                               << "jy" << false << QStringList{"机油滤清器"};
    QTest::newRow("supplier contains") << "state_all"
                                       << "gysmc"
                                       << "华北" << false << QStringList{"火花塞"};
    QTest::newRow("code contains") << "state_all"
                                   << "pjbm"
                                   << "P-刹" << false << QStringList{"刹车片"};
    // The range runs from today - 10 to today, so the parts fetched one and two days ago are
    // listed and the one from 40 days ago is not.
    QTest::newRow("fetch dates") << "state_all"
                                 << ""
                                 << "" << true << QStringList{"刹车片", "机油滤清器"};
}

// Inserts two waiting parts and one already stocked in, differing in supplier and fetch day, so
// that each filter of the table separates at least one part from the others.
void TestFollowUpWindows::urgentList()
{
    QFETCH(QString, state);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(bool, dates);
    QFETCH(QStringList, listed);
    Driver &d = *m_d;
    QVERIFY(urgent(QStringLiteral("机油滤清器"), QStringLiteral("华南配件"), QStringLiteral("张三"),
                   QStringLiteral("桑塔纳"), 1, QStringLiteral("0")));
    QVERIFY(urgent(QStringLiteral("火花塞"), QStringLiteral("华北配件"), QStringLiteral("李四"),
                   QStringLiteral("捷达"), 40, QStringLiteral("0")));
    QVERIFY(urgent(QStringLiteral("刹车片"), QStringLiteral("华南配件"), QStringLiteral("张三"),
                   QStringLiteral("桑塔纳"), 2, QStringLiteral("1")));
    QVERIFY(d.open(QStringLiteral("XS_L")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_jjcx")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("急件查询"));
    // No search until asked; "未入库" chosen, the dates unticked.
    QVERIFY(!d.find<FooterGrid>(QStringLiteral("GridEh"))->isOpen());
    QVERIFY(d.find<QRadioButton>(QStringLiteral("state_open"))->isChecked());
    auto *range = d.find<DateRange>(QStringLiteral("dateRange"));
    QVERIFY(!range->fromTick()->isChecked() && !range->toTick()->isChecked());
    // The edits already hold a range starting one month back, but it has no effect while the ticks
    // are off: the part from 40 days ago is listed in the first row of the table.
    QCOMPARE(range->fromEdit()->date(), d.globals().today().addMonths(-1));

    d.find<QRadioButton>(state)->setChecked(true);
    if (!control.isEmpty())
        QVERIFY(d.type(control, text));
    if (dates)
        range->set(d.globals().today().addDays(-10), true, d.globals().today(), true);
    QVERIFY(d.key(QStringLiteral("TForm_xs_jjcx"), Qt::Key_F1));
    QCOMPARE(names(), listed);
    if (!listed.isEmpty()) {
        auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
        // Each part adds its surplus at cost, (5 - 2) × 6 = 18.00, so two listed parts give 36.00.
        QCOMPARE(grid->footerText(QStringLiteral("jhje")),
                 QString::number(18.0 * listed.size(), 'f', 2));
    }
    // "清除(&C)" empties the boxes and dates; the state stays.
    QVERIFY(d.press(QStringLiteral("clearButton")));
    if (!control.isEmpty())
        QCOMPARE(d.find<QLineEdit>(control)->text(), QString());
    // The reset matters most for the "fetch dates" row, the one that ticked both sides before the
    // search.
    QVERIFY(!range->fromTick()->isChecked());
    QVERIFY(d.find<QRadioButton>(state)->isChecked());
}

// Takes one part through the whole stock-in: no warehouse chosen, the question refused, then
// accepted, and at last a second attempt on the stocked row.
void TestFollowUpWindows::urgentStockIn()
{
    Driver &d = *m_d;
    const qint64 id =
        urgent(QStringLiteral("机油滤清器"), QStringLiteral("华南配件"), QStringLiteral("张三"),
               QStringLiteral("桑塔纳"), 1, QStringLiteral("0"));
    QVERIFY(id > 0);
    // The averaged cost price checked at the end is expected with this setting in place, so it has
    // to be set before the stock-in.
    d.globals().parameters.insert(QStringLiteral("rkjg"), QStringLiteral("JJ"));
    // The stock row has the same code, name, cx, cd, shop and warehouse as the urgent part, so the
    // stock-in must add to it and not create a second row. The price checked below is (3 × 4 + 3 ×
    // 6) / 6 = 5.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, cd, ck, sl, jhdj, "
                                  "oper_zv) VALUES ('0', 'P-机油滤清器', '机油滤清器', '桑塔纳', "
                                  "'上海', '主仓库', 3, 4, ?)"),
                   {d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("XS_L")));
    // Nothing listed: the buttons do nothing.
    QVERIFY(d.press(QStringLiteral("But_jjrk")));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QVERIFY(d.press(QStringLiteral("But_jjrk")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("急件入库"));
    auto *ck = d.find<PinyinComboBox>(QStringLiteral("ck"));
    QVERIFY(ck->isPickOnly());
    QVERIFY(ck->matchItems().contains(QStringLiteral("主仓库")));
    QVERIFY(ck->text().isEmpty());
    // Pressed with the box still empty: the notice comes before any question, and the dialog stays
    // open so that a warehouse can be chosen.
    QVERIFY(d.press(QStringLiteral("But_rk")));
    QVERIFY(d.expectNotice(urgentnotice::noWarehouse()));
    ck->setText(QStringLiteral("主仓库"));
    d.answer(urgentnotice::confirm(QStringLiteral("主仓库")), false);
    QVERIFY(d.press(QStringLiteral("But_rk")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    // A refused question leaves the dialog open and the part still waiting.
    QCOMPARE(d.query(QStringLiteral("SELECT rk_bs FROM UrgentFiles WHERE id = ?"), {id}).toString(),
             QStringLiteral("0"));
    d.answer(urgentnotice::confirm(QStringLiteral("主仓库")), true);
    QVERIFY(d.press(QStringLiteral("But_rk")));
    QVERIFY(d.expectNotice(urgentnotice::done()));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    // 3 at 4.00 and the surplus of 3 at 6.00: 6 at 5.00.
    QCOMPARE(d.rows(QStringLiteral("SELECT sl, jhdj FROM Stock")).size(), 1);
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock")).toDouble(), 6.0);
    QCOMPARE(d.query(QStringLiteral("SELECT jhdj FROM Stock")).toDouble(), 5.0);
    // The waiting list, read again, no longer has it.
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
    // The part has moved to the other state, where its row now carries the warehouse it went to.
    d.find<QRadioButton>(QStringLiteral("state_in"))->setChecked(true);
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("ck")).toString(),
             QStringLiteral("主仓库"));
    // Asked again for a row already in stock: told, no dialog.
    QVERIFY(d.press(QStringLiteral("But_jjrk")));
    QVERIFY(d.expectNotice(urgentnotice::alreadyIn()));
    QVERIFY(!d.window(QStringLiteral("TForm_xs_jjcx_rk")));
}

// Two stock-ins compete for one part: the dialog opens while the part is waiting, and the part is
// stocked in behind its back before the button is pressed.
void TestFollowUpWindows::urgentStockInLostToAnotherComputer()
{
    Driver &d = *m_d;
    const qint64 id =
        urgent(QStringLiteral("火花塞"), QStringLiteral("华北配件"), QStringLiteral("李四"),
               QStringLiteral("捷达"), 1, QStringLiteral("0"));
    QVERIFY(d.open(QStringLiteral("XS_L")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    QVERIFY(d.press(QStringLiteral("But_jjrk")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    // Meanwhile another computer puts it into another warehouse.
    auto other = urgent_stock_in(d.db(), d.globals(), id, QStringLiteral("B仓"));
    // The first stock-in has to succeed, or the refusal expected below would prove nothing.
    SHOP_VERIFY_OK(other);
    d.find<PinyinComboBox>(QStringLiteral("ck"))->setText(QStringLiteral("主仓库"));
    d.answer(urgentnotice::confirm(QStringLiteral("主仓库")), true);
    // The check made when the dialog opened is out of date by now. The button must look at the
    // stored state again, or the surplus would be booked twice.
    QVERIFY(d.press(QStringLiteral("But_rk")));
    QVERIFY(d.expectNotice(urgentnotice::alreadyIn()));
    // Unlike a missing warehouse, this refusal closes the dialog, since no other choice could make
    // it succeed.
    QVERIFY(!d.window(QStringLiteral("TForm_xs_jjcx_rk")));
    // Refreshed: it left the waiting list; stock got the surplus once, where it was put first.
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
    // No stock was there before, so the single row with 3 pieces is the first stock-in alone. A
    // row for 主仓库 or a quantity of 6 would mean the second one was booked as well.
    QCOMPARE(d.rows(QStringLiteral("SELECT ck, sl FROM Stock")),
             (QList<QVariantList>{{QStringLiteral("B仓"), 3.0}}));
    QCOMPARE(d.query(QStringLiteral("SELECT ck FROM UrgentFiles WHERE id = ?"), {id}).toString(),
             QStringLiteral("B仓"));
}

void TestFollowUpWindows::urgentDelete()
{
    Driver &d = *m_d;
    const qint64 id =
        urgent(QStringLiteral("火花塞"), QStringLiteral("华北配件"), QStringLiteral("李四"),
               QStringLiteral("捷达"), 1, QStringLiteral("0"));
    // The second part has the same document number, supplier and fetch day, so the delete must go
    // by id; going by document number would remove both.
    QVERIFY(urgent(QStringLiteral("刹车片"), QStringLiteral("华北配件"), QStringLiteral("李四"),
                   QStringLiteral("捷达"), 1, QStringLiteral("0")));
    // A sales line with the urgent parts' document number. Deleting an urgent part must leave the
    // sale as it is, which the count at the end checks.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO SalesList (zvcode, glid_kc, pjmc, sl, oper_zv) "
                                  "VALUES ('XS-20261215-001', 0, '火花塞', 2, ?)"),
                   {d.globals().ShopCode}));
    QVERIFY(d.open(QStringLiteral("XS_L")));
    QVERIFY(d.press(QStringLiteral("searchButton")));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QVERIFY(grid->moveToKey(id));
    d.answer(urgentnotice::confirmDelete(), false);
    QVERIFY(d.press(QStringLiteral("But_scjj")));
    QCOMPARE(grid->rowCount(), 2);
    d.answer(urgentnotice::confirmDelete(), true);
    QVERIFY(d.press(QStringLiteral("But_scjj")));
    QCOMPARE(names(), QStringList{QStringLiteral("刹车片")});
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM UrgentFiles WHERE id = ?"), {id}).toInt(),
             0);
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM SalesList")).toInt(), 1);
    // The part was never stocked in, and deleting it must not create stock either.
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM Stock")).toInt(), 0);
}

// "打印" and "打印清单" with the preview on: the shipped templates with the list's rows, the
// chase list titled by the current document's kind.
void TestFollowUpWindows::listsPrintWithTheirTemplates()
{
    Driver &d = *m_d;
    d.globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d.globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("1"));
    // A refund is used because it gives the chase list its own title, 销售退货清单(欠款), which the
    // printed page must show.
    document(refund, QStringLiteral("4"), QStringLiteral("李记车行"), -20, day(-2));
    QVERIFY(urgent(QStringLiteral("火花塞"), QStringLiteral("华北配件"), QStringLiteral("李四"),
                   QStringLiteral("捷达"), 1, QStringLiteral("0")));
    // One list to print: the menu item that opens it, the window to close afterwards, its print
    // button and the texts its first page must contain.
    struct Case
    {
        QString item, window, button;
        QStringList texts;
    };
    const QList<Case> cases{
        {QStringLiteral("XS_K"),
         QStringLiteral("TForm_xs_xszkcx"),
         QStringLiteral("printButton"),
         {QStringLiteral("销售退货清单(欠款)"), refund, QStringLiteral("李记车行")}},
        {QStringLiteral("XS_L"),
         QStringLiteral("TForm_xs_jjcx"),
         QStringLiteral("printButton"),
         {QStringLiteral("急件清单"), QStringLiteral("火花塞"), QStringLiteral("华北配件")}},
    };
    // Both windows use the object names dateRange, searchButton and printButton, so each is closed
    // at the end of its round before the next one opens. A failed check leaves the whole function,
    // and the second list is then not tried.
    for (const Case &c : cases) {
        QVERIFY(d.open(c.item));
        // Nothing listed: nothing printed.
        QVERIFY(d.press(c.button));
        QVERIFY(!qobject_cast<ReportPreview *>(d.current()));
        // Both sides are unticked so that the rows are found whatever range the window starts
        // with.
        if (auto *range = d.find<DateRange>(QStringLiteral("dateRange")))
            range->set(d.globals().today(), false, d.globals().today(), false);
        QVERIFY(d.press(QStringLiteral("searchButton")));
        QVERIFY(d.press(c.button));
        auto *preview = qobject_cast<ReportPreview *>(d.current());
        QVERIFY(preview);
        const QStringList page = preview->layout().pageTexts(0);
        // The texts of the page are joined with "|" so that one search covers them all, and a
        // failure prints the whole page for comparison.
        for (const QString &text : c.texts)
            QVERIFY2(page.join(u'|').contains(text), qPrintable(page.join(u'|')));
        // The preview is closed and pending events are handled first, so that Escape then reaches
        // the list window.
        preview->reject();
        d.settle();
        QVERIFY(d.key(c.window, Qt::Key_Escape));
    }
}

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output is included here, after
// the class definition it needs.
SHOP_DB_TEST_MAIN(TestFollowUpWindows)
#include "tst_followupwindows.moc"
