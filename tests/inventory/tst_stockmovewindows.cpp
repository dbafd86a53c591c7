/*
 * Drives the stock damage and transfer windows through a Driver, which opens them, types into
 * named fields, presses named buttons and gives prepared answers to questions, and then compares
 * grid, notices and database rows. init() gives each test a new Driver, a login and three
 * warehouses, and stock() adds the one row the test works on. The dialog test saves through the
 * windows, while the query tests write their records with moved(), past the dialogs. An answer has
 * to be prepared before the press that raises its question, and each test ends by checking that no
 * notice was left unread.
 */
#include "../reports/PdfText.h"
#include "DateRange.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "StockMoves.h"
#include "TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The damage and transfer dialogs opened from the stock editing window, and the two query
// windows with their filters, undo, delete, export and print, driven by their names.
class TestStockMoveWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void damageAndTransferDialogs();
    void damageQuery();
    void transferQuery();

private:
    qint64 stock(const QString &ck, double sl, double jhdj);
    qint64 moved(StockMoveKind kind, qint64 id, const QString &quantity, const QDate &date);
    int rows();
    int count(const QString &statement);

    // Made in init() and released in cleanup(), so no test inherits another's windows or changed
    // globals.
    std::unique_ptr<Driver> d;
    // Holds the printed PDF and the exported list; QTemporaryDir removes them with the directory
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

// ready() is checked first so that a failed setup reports its own error text instead of showing up
// as a failing login or statement.
void TestStockMoveWindows::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Warehouses are DataDictionary rows with lb '仓库' under the current shop's code. Three are
    // needed: A库 holds the stock, and B库 and C库 are the targets the transfer dialog must offer.
    for (const char *ck : {"A库", "B库", "C库"})
        QVERIFY(d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES "
                                       "('仓库', ?, ?)"),
                        {QString::fromUtf8(ck), d->globals().ShopCode}));
}

void TestStockMoveWindows::cleanup()
{
    // The factory installed by transferQuery() outlives that test inside report, so an empty one
    // is put back here, also when the test stopped half way.
    report::setPrinterFactory({});
    // Released here and not left to init(): make_unique would build the next Driver before the
    // assignment destroyed the old one, and two would be alive at once.
    d.reset();
}

// Inserts one stock row of the current shop and hands back the id delivered by RETURNING, or 0
// when no row came back. Only warehouse, quantity and cost vary; the code is BRK-1 and bs is '0'
// each time, which the filter checks rely on.
qint64 TestStockMoveWindows::stock(const QString &ck, double sl, double jhdj)
{
    const auto found = d->rows(
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, sl, jhdj, "
                       "oper_zv) VALUES ('0', 'BRK-1', '刹车片', 'SCP', '桑塔纳', '上海', '个', ?, "
                       "?, ?, ?) RETURNING id"),
        {ck, sl, jhdj, d->globals().ShopCode});
    return found.isEmpty() ? 0 : found.first().value(0).toLongLong();
}

// Books a damage or a transfer directly, without a dialog, so the query windows have records to
// list and the date can lie in the past. Transfers go to B库. A failed call and a call that was not
// done both give 0, so QVERIFY on the result catches either; otherwise it is the id of the new
// record.
qint64 TestStockMoveWindows::moved(StockMoveKind kind, qint64 id, const QString &quantity,
                                   const QDate &date)
{
    StockMoveInput in;
    in.stockId = id;
    in.quantity = quantity;
    in.date = date;
    in.approver = QStringLiteral("李经理");
    in.target = QStringLiteral("B库");
    auto r = kind == StockMoveKind::Damage ? stock_damage(d->db(), d->globals(), in)
                                           : stock_transfer(d->db(), d->globals(), in);
    return r && r->done ? r->recordId : 0;
}

// Counts the rows of the current window's grid. A grid that is missing or not open gives -1, so a
// check for 0 rows passes only on a list that was really loaded and is empty.
int TestStockMoveWindows::rows()
{
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    return grid && grid->isOpen() ? grid->rowCount() : -1;
}

int TestStockMoveWindows::count(const QString &statement)
{
    return d->query(statement).toInt();
}

void TestStockMoveWindows::damageAndTransferDialogs()
{
    // The third decimal matters: the transfer at the end must carry 12.345 over, and a cost
    // rounded to two places would fail there.
    const qint64 id = stock(QStringLiteral("A库"), 5, 12.345);
    QVERIFY(d->open(QStringLiteral("KC_B")));
    QVERIFY(d->press(QStringLiteral("searchButton")));

    QVERIFY(d->press(QStringLiteral("damageButton")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjbs"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("配件报损"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("ck"))->text(), QStringLiteral("A库"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("5.00"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("czy"))->text(), d->globals().CurrentUserName);
    // 6 is more than the 5 in stock, so the save ends in a notice and the dialog stays open for a
    // corrected quantity.
    QVERIFY(d->type(QStringLiteral("bssl"), QStringLiteral("6")));
    QVERIFY(d->type(QStringLiteral("pzr"), QStringLiteral("李经理")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("【报损数量】不能大于库存数量！")));
    QVERIFY(d->type(QStringLiteral("bssl"), QStringLiteral("2")));
    QVERIFY(d->type(QStringLiteral("bz"), QStringLiteral("运输压坏")));
    // No at the question writes nothing.
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjbs")), 0);
    // The reply is prepared before the press because the question comes up while the save runs.
    // The press above had none prepared and counted as No. The text has to match the question,
    // including the quantity 2 in it.
    d->answer(QStringLiteral("您确定要将此配件报损【2】个吗？"), true);
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("配件报损成功，请注意库存变化！")));
    // The editing window shows the row as it is now.
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    // 5 - 2 = 3, read without pressing search again, so the window has to refresh the row itself
    // once the dialog is done.
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("sl")).toDouble(), 3.0);
    QCOMPARE(d->query(QStringLiteral("SELECT bz FROM Stock_pjbs")).toString(),
             QStringLiteral("运输压坏"));

    // Another computer sells 2 of the 3 shown: the transfer is refused, writes nothing and the
    // dialog shows the quantity as it is now.
    QVERIFY(d->press(QStringLiteral("transferButton")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjtc"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("3.00"));
    // The sale happens behind the open dialog, which still shows 3.00. A check against the shown
    // number would let 3 through; the save has to look at the stored quantity, now 3 - 2 = 1, to
    // refuse it.
    QVERIFY(d->exec(QStringLiteral("UPDATE Stock SET sl = sl - 2 WHERE id = ?"), {id}));
    QVERIFY(d->type(QStringLiteral("trsl"), QStringLiteral("3")));
    QVERIFY(d->type(QStringLiteral("pzr"), QStringLiteral("李经理")));
    d->find<PinyinComboBox>(QStringLiteral("trck"))->setText(QStringLiteral("C库"));
    d->answer(QStringLiteral("您确定要将此配件调入【3】到【C库】仓库中吗？"), true);
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("【调入数量】不能大于库存数量！")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjtc"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("1.00"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), 1);
    QVERIFY(d->key(QStringLiteral("TForm_kc_pjtc"), Qt::Key_Escape));
    // Puts the 2 sold pieces back, 1 + 2 = 3, so the next dialog can move the whole quantity. The
    // refused dialog is closed first, and the transfer starts over in a new one.
    QVERIFY(d->exec(QStringLiteral("UPDATE Stock SET sl = sl + 2 WHERE id = ?"), {id}));

    QVERIFY(d->press(QStringLiteral("transferButton")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjtc"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("配件调仓"));
    auto *target = d->find<PinyinComboBox>(QStringLiteral("trck"));
    QVERIFY(target);
    // Every warehouse of the dictionary but the row's own.
    const QStringList offered = target->matchItems();
    QVERIFY(offered.contains(QStringLiteral("B库")) && offered.contains(QStringLiteral("C库")));
    QVERIFY(!offered.contains(QStringLiteral("A库")));
    // No warehouse is preselected, which is why the first save below stops at the empty target
    // although quantity and approver are filled in.
    QCOMPARE(target->currentIndex(), -1);
    QVERIFY(d->type(QStringLiteral("trsl"), QStringLiteral("3")));
    QVERIFY(d->type(QStringLiteral("pzr"), QStringLiteral("李经理")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("【调入仓库】不能为空！")));
    target->setText(QStringLiteral("B库"));
    d->answer(QStringLiteral("您确定要将此配件调入【3】到【B库】仓库中吗？"), true);
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QVERIFY(d->expectNotice(QStringLiteral("配件调仓成功，请注意库存变化！")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    // The emptied A库 row stays in the list with quantity 0 beside the new B库 row; a transfer of
    // everything does not remove its source.
    QCOMPARE(rows(), 2);
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 0.0);
    // The new row carries the cost as stored.
    const QList<QVariantList> made =
        d->rows(QStringLiteral("SELECT sl, jhdj FROM Stock WHERE ck = 'B库'"));
    QCOMPARE(made.size(), 1);
    QCOMPARE(made.first().value(0).toDouble(), 3.0);
    QCOMPARE(made.first().value(1).toDouble(), 12.345);
    // The expected notices were taken one by one by expectNotice(), so whatever is left here is a
    // message that no step accounted for.
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestStockMoveWindows::damageQuery()
{
    const qint64 id = stock(QStringLiteral("A库"), 5, 10);
    const QDate today = d->globals().today();
    QVERIFY(moved(StockMoveKind::Damage, id, QStringLiteral("2"), today));
    // Two months back lies outside the query window's starting date range, so this record appears
    // only once the lower date is switched off. Together the two damages take 3 of the 5 pieces.
    QVERIFY(moved(StockMoveKind::Damage, id, QStringLiteral("1"), today.addMonths(-2)));
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 2.0);

    QVERIFY(d->open(QStringLiteral("KC_G")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjbscx"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("配件报损查询"));
    // An empty list undoes nothing.
    QVERIFY(d->press(QStringLiteral("undoButton")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The dates start a month back.
    QCOMPARE(rows(), 1);
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("bssl")).toDouble(), 2.0);
    // The amount is quantity times cost, 2 x 10 = 20.
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("jhje")).toDouble(), 20.0);
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(grid->footerText(QStringLiteral("bsrq")), QStringLiteral("合计"));

    // Text filters contain, or equal with "1.精确查询"; "清除(&C)" brings the filters back.
    QVERIFY(d->type(QStringLiteral("pjbm"), QStringLiteral("BRK")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 1);
    // The filter text is still BRK. Compared for equality it no longer finds BRK-1, so the list
    // becomes empty.
    QVERIFY(d->press(QStringLiteral("exactMatchAction")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 0);
    QVERIFY(d->press(QStringLiteral("clearButton")));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QString());
    // Without the lower date the record from two months ago joins today's, giving 2 rows. Clearing
    // ticks the date again and brings the list back to 1.
    d->find<DateRange>(QStringLiteral("dateRange"))->fromTick()->setChecked(false);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 2);
    QVERIFY(d->press(QStringLiteral("clearButton")));
    QVERIFY(d->find<DateRange>(QStringLiteral("dateRange"))->fromTick()->isChecked());
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 1);

    d->answer(QStringLiteral("您确定要将此配件还原回原库存吗？"), true);
    QVERIFY(d->press(QStringLiteral("undoButton")));
    QVERIFY(d->expectNotice(QStringLiteral("配件归库成功，请注意库存变化！")));
    // The undone record leaves the list without a new search. Its 2 pieces return to the stock, 2
    // + 2 = 4, while the 1 piece of the older record stays written off.
    QCOMPARE(rows(), 0);
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 4.0);

    // The row of the older record is gone: its undo says so and keeps the record.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM Stock WHERE id = ?"), {id}));
    // The remaining record is the one from two months ago, so the lower date has to be off again
    // for the list to show it.
    d->find<DateRange>(QStringLiteral("dateRange"))->fromTick()->setChecked(false);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 1);
    d->answer(QStringLiteral("您确定要将此配件还原回原库存吗？"), true);
    QVERIFY(d->press(QStringLiteral("undoButton")));
    QVERIFY(
        d->expectNotice(QStringLiteral("原库存配件已不存在，无法还原归库！报损记录未作改动。")));
    QCOMPARE(rows(), 1);
    // Deleting needs no stock row: the record whose undo was refused can still be removed, and the
    // table is empty afterwards.
    d->answer(QStringLiteral("您是否确认删除所选中的报损配件！"), true);
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(rows(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjbs")), 0);
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestStockMoveWindows::transferQuery()
{
    const qint64 id = stock(QStringLiteral("A库"), 5, 10);
    QVERIFY(moved(StockMoveKind::Transfer, id, QStringLiteral("3"), d->globals().today()));
    d->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("华北汽配商行"));
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d->globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("pjtc.pdf"));
    // Sends the print button's output to a PDF whose text can be read back. The path is captured
    // by value because report keeps the function after this statement.
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });

    QVERIFY(d->open(QStringLiteral("KC_H")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pjtccx"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("配件调仓查询"));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(rows(), 1);
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("trck")).toString(),
             QStringLiteral("B库"));
    QCOMPARE(d->cell(QStringLiteral("GridEh"), 0, QStringLiteral("ck")).toString(),
             QStringLiteral("A库"));

    QVERIFY(d->press(QStringLiteral("printButton")));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("配件调仓")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("华北汽配商行")));
    QVERIFY(text.contains(QStringLiteral("B库")));

    const QString exported = m_dir.filePath(QStringLiteral("pjtc-list"));
    // The name is given without an extension; with this choice of file type the export adds .txt
    // itself, which is the file read below.
    d->prepareSaveFile(exported, 2);
    QVERIFY(d->press(QStringLiteral("exportButton")));
    QVERIFY(d->expectNotice(QStringLiteral("数据导出成功！")));
    QFile file(exported + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("B库")));

    // The rights are checked when the command runs: without them nothing is asked or changed.
    const QString rights = d->globals().UserRights;
    // No answer is prepared for the two presses, and a question would show up as a second message
    // box. The record count below shows that neither command touched the table.
    d->globals().UserRights = QStringLiteral("*zv61*,*zv67*");
    QVERIFY(d->press(QStringLiteral("undoButton")));
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(d->messages().boxes().size(), 1); // the export notice only
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")), 1);
    // The rights have to come back before the next press, or the undo would be turned down in the
    // same silent way.
    d->globals().UserRights = rights;

    d->answer(QStringLiteral("您确定要将此配件还原回原库存吗？"), true);
    QVERIFY(d->press(QStringLiteral("undoButton")));
    QVERIFY(d->expectNotice(QStringLiteral("还原仓库成功，请注意库存变化！")));
    QCOMPARE(rows(), 0);
    // The transfer left 2 in A库 and 3 in B库. Undoing it gives 2 + 3 = 5, and the B库 row it had
    // made is gone, so one stock row remains.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 5.0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock")), 1);

    // Deleting keeps the stock as it is.
    QVERIFY(moved(StockMoveKind::Transfer, id, QStringLiteral("1"), d->globals().today()));
    // moved() writes past the open window, so only a new search brings the record into the grid
    // for the delete button.
    QVERIFY(d->press(QStringLiteral("searchButton")));
    d->answer(QStringLiteral("您是否确认删除所选中的报损配件！"), true);
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(rows(), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Stock_pjtc")), 0);
    // After the second transfer A库 holds 4 and B库 holds 1. Removing the record moves nothing back:
    // the sum stays 5 and B库 keeps its 1, unlike after an undo.
    QCOMPARE(d->query(QStringLiteral("SELECT SUM(sl) FROM Stock")).toDouble(), 5.0);
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE ck = 'B库'")).toDouble(), 1.0);
    QVERIFY(d->unreadNotices().isEmpty());
}

// The moc include below has to stay: a Q_OBJECT class defined in a .cpp needs its generated code
// compiled into the same file.
SHOP_DB_TEST_MAIN(TestStockMoveWindows)
#include "tst_stockmovewindows.moc"
