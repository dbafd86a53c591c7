/*
 * Plays a user's whole stocktake in the real window and checks the database after each step. Two
 * stages matter throughout: typed counts and removed lines live in the window first, and reach the
 * table when a later action such as taking the whole list, saving or opening the posting dialog
 * writes them. Answers to questions are registered before the key or button that raises them, and
 * expected notices are collected afterwards. Each test logs in with a new Driver and puts in its
 * own stock.
 */
#include "../reports/PdfText.h"
#include "Documents.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "Stocktake.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The stocktake window driven by its names: stock rows taken as lines one by one and all at
// once, counts typed into the lines and kept until they are written, a line removed, posting
// through the dialog with the stock update (and the question about rows moved meanwhile) and
// the print, opening the posted stocktake again, and the void of one never saved.
class TestStocktakeWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void countAndPost();
    void saveKeepsCountsAndVoidDropsUnsaved();

private:
    qint64 stock(const QString &pjbm, const QString &pjmc, double sl, double jhdj);
    FooterGrid *lines() const;
    // Types `text` into a cell of the line grid as the user would.
    bool typeCell(int row, const QString &field, const QString &text);
    QString number() const;

    // Looks up controls by object name. The posting dialog and the stocktake window share names
    // such as zvcode, so what a name finds depends on the window that is current.
    std::unique_ptr<Driver> d;
    QTemporaryDir m_dir;
};

void TestStocktakeWindow::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
}

void TestStocktakeWindow::cleanup()
{
    // Takes away the factory set by countAndPost(), which writes into a file of this test object's
    // directory.
    report::setPrinterFactory({});
    d.reset();
}

// Inserts a row for the shop of the logged-in user, so it can be used after init() has logged in.
// The fields other than part, quantity and cost are the same for every row. Returns the new id, or
// 0 when the insert gave nothing back.
qint64 TestStocktakeWindow::stock(const QString &pjbm, const QString &pjmc, double sl, double jhdj)
{
    const auto found = d->rows(
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, sl, jhdj, "
                       "oper_zv) VALUES ('0', ?, ?, 'X', '桑塔纳', '上海', '个', '总仓', ?, ?, ?) "
                       "RETURNING id"),
        {pjbm, pjmc, sl, jhdj, d->globals().ShopCode});
    return found.isEmpty() ? 0 : found.first().value(0).toLongLong();
}

// Looked up on each call and not kept, as the tests go to other windows and back.
FooterGrid *TestStocktakeWindow::lines() const
{
    return d->find<FooterGrid>(QStringLiteral("GridEh_pdd"));
}

bool TestStocktakeWindow::typeCell(int row, const QString &field, const QString &text)
{
    FooterGrid *grid = lines();
    const int column = column_index(*grid, field);
    if (!grid || column < 0)
        return false;
    // Goes through the view's model with the edit role, the way a cell editor hands in its text.
    // The result says that the model took the call, not that it liked the value: a refused word
    // also returns true, so a test has to look at the notice and the cell.
    QAbstractItemModel *model = grid->view()->model();
    return model->setData(model->index(row, column), text, Qt::EditRole);
}

// The number shown in the current window; it changes when a stocktake is posted, voided or
// followed by a new one.
QString TestStocktakeWindow::number() const
{
    return d->find<QLineEdit>(QStringLiteral("zvcode"))->text();
}

void TestStocktakeWindow::countAndPost()
{
    // A is worth 10 × 5 and B 3 × 2; the sums further down come from these.
    const qint64 a = stock(QStringLiteral("A-1"), QStringLiteral("刹车片"), 10, 5);
    const qint64 b = stock(QStringLiteral("B-1"), QStringLiteral("机油滤"), 3, 2);
    d->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("华北汽配商行"));
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d->globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("pdd.pdf"));
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });

    QVERIFY(d->open(QStringLiteral("KC_I")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("盘点单"));
    // Kept because the window moves on to another number after posting, while the checks and the
    // reopening still need this one.
    const QString first = number();
    QVERIFY(first.startsWith(QStringLiteral("PD")));
    QVERIFY(d->press(QStringLiteral("But_search")));
    auto *stockGrid = d->find<FooterGrid>(QStringLiteral("GridEh_kc"));
    QCOMPARE(stockGrid->rowCount(), 2);

    // "全盘" with nothing confirmed adds nothing; one row is taken with Enter.
    QVERIFY(d->press(QStringLiteral("But_qp")));
    QVERIFY(!lines()->isOpen() || lines()->rowCount() == 0);
    // Chosen by id, so the test does not depend on how the stock list is sorted.
    QVERIFY(stockGrid->moveToKey(a));
    d->answer(stocktakenotice::confirmAdd(), true);
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Return));
    QCOMPARE(lines()->rowCount(), 1);
    QCOMPARE(d->cell(QStringLiteral("GridEh_pdd"), 0, QStringLiteral("zms")).toDouble(), 10.0);

    // Counting: the value follows; a word is refused and changes nothing.
    QVERIFY(typeCell(0, QStringLiteral("pds"), QStringLiteral("8")));
    // 8 × 5, worked out in the window as soon as the count is typed.
    QCOMPARE(d->cell(QStringLiteral("GridEh_pdd"), 0, QStringLiteral("pdje")).toDouble(), 40.0);
    QVERIFY(typeCell(0, QStringLiteral("pddj"), QStringLiteral("五")));
    QVERIFY(d->expectNotice(QStringLiteral("输入格式不正确，只能输入数字！")));
    QCOMPARE(d->cell(QStringLiteral("GridEh_pdd"), 0, QStringLiteral("pddj")).toDouble(), 5.0);
    // The table still has the starting count: the typed 8 has not been written yet.
    QCOMPARE(d->query(QStringLiteral("SELECT pds FROM StocktakingList")).toDouble(), 10.0);

    // "全盘" writes the count typed first, then takes every row of the list.
    d->answer(stocktakenotice::confirmAddAll(), true);
    QVERIFY(d->press(QStringLiteral("But_qp")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("盘点单"));
    // The line taken by Enter plus both rows of the stock list. A is now on two lines, as taking
    // the list does not skip rows that are already there.
    QCOMPARE(lines()->rowCount(), 3);
    // query() gives the first row's value, which is the line counted as 8. Had the count not been
    // written before the lines were reloaded, it would be lost here.
    QCOMPARE(d->query(QStringLiteral("SELECT pds FROM StocktakingList ORDER BY id")).toDouble(),
             8.0);

    // The second line (A again) leaves the window now and the database at posting.
    lines()->setCurrentRow(1);
    QCOMPARE(d->cell(QStringLiteral("GridEh_pdd"), 1, QStringLiteral("pjbm")).toString(),
             QStringLiteral("A-1"));
    d->answer(stocktakenotice::confirmRemove(), true);
    QVERIFY(d->press(QStringLiteral("But_4")));
    QCOMPARE(lines()->rowCount(), 2);
    // Two lines in the window, three in the table: the removal is still pending.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StocktakingList")).toInt(), 3);
    // Row 1 is B now that A's second line is gone; its count goes from 3 to 4.
    QVERIFY(typeCell(1, QStringLiteral("pds"), QStringLiteral("4")));

    // No counter: refused before anything is written.
    QVERIFY(d->press(QStringLiteral("But_js")));
    QVERIFY(d->expectNotice(stocktakenotice::noCounter()));
    // Still three, so the refusal came before the pending removal was carried out.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StocktakingList")).toInt(), 3);
    d->find<PinyinComboBox>(QStringLiteral("pdy"))->setText(QStringLiteral("张三"));
    QVERIFY(d->type(QStringLiteral("bz"), QStringLiteral("年底盘点")));
    QVERIFY(d->press(QStringLiteral("But_js")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd_js"));
    // Opening the dialog already writes counts and removals, before anything is posted. That is
    // why the table drops to two lines here.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StocktakingList")).toInt(), 2);
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("zvcode"))->text(), first);
    // Book 10 + 3 = 13, counted 8 + 4 = 12, value 8 × 5 + 4 × 2 = 48.
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("zms"))->text(), QStringLiteral("13.00"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pds"))->text(), QStringLiteral("12.00"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pdje"))->text(), QStringLiteral("48.00"));
    // The dialog starts with the stock update off and the print on, so updating stock takes a
    // deliberate click.
    QVERIFY(!d->find<QCheckBox>(QStringLiteral("gxkc"))->isChecked());
    QVERIFY(d->find<QCheckBox>(QStringLiteral("dydj"))->isChecked());

    // A sale moves B meanwhile: the user is asked; No writes nothing.
    QVERIFY(d->exec(QStringLiteral("UPDATE Stock SET sl = 1 WHERE id = ?"), {b}));
    d->find<QCheckBox>(QStringLiteral("gxkc"))->setChecked(true);
    const QString question = stocktakenotice::confirmOverwrite(1);
    d->answer(question, false);
    QVERIFY(d->press(QStringLiteral("But_pd")));
    // A No leaves the dialog open and the stocktake at state 0, so the user can post again without
    // entering anything anew.
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd_js"));
    QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM Stocktaking WHERE zvcode = ?"), {first})
                 .toString(),
             QStringLiteral("0"));
    d->answer(question, true);
    QVERIFY(d->press(QStringLiteral("But_pd")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd"));
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {a}).toDouble(), 8.0);
    // The count replaces the sold-down 1; the sale in between is overwritten, which is what the
    // question warned of.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {b}).toDouble(), 4.0);
    const auto header = d->rows(
        QStringLiteral("SELECT kd_bs, gxkc_bs, pdy, bz, pdje FROM Stocktaking WHERE zvcode = ?"),
        {first});
    QCOMPARE(header.size(), 1);
    // State 4 is a posted stocktake, and the 1 that follows records that stock was updated.
    QCOMPARE(header.first().value(0).toString(), QStringLiteral("4"));
    QCOMPARE(header.first().value(1).toString(), QStringLiteral("1"));
    QCOMPARE(header.first().value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(header.first().value(3).toString(), QStringLiteral("年底盘点"));
    QCOMPARE(header.first().value(4).toDouble(), 48.0);
    // Printed by the posting itself, because the print box was left checked.
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(first), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("华北汽配商行")));
    // A new stocktake, empty.
    QVERIFY(number() != first);
    QVERIFY(!lines()->isOpen() || lines()->rowCount() == 0);
    QVERIFY(!stockGrid->isOpen());

    // The posted stocktake opens again from "己结算".
    QVERIFY(d->press(QStringLiteral("But_1")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd_open"));
    QVERIFY(d->press(QStringLiteral("R_3")));
    // Part of the note is enough to find the stocktake noted as 年底盘点.
    QVERIFY(d->type(QStringLiteral("bz"), QStringLiteral("年底")));
    QVERIFY(d->press(QStringLiteral("Btn_search")));
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh_open"))->rowCount(), 1);
    d->answer(docnotice::confirmOpen(first), true);
    QVERIFY(d->press(QStringLiteral("Btn_select")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd"));
    QCOMPARE(number(), first);
    // The removed line does not come back: what opens is what was posted.
    QCOMPARE(lines()->rowCount(), 2);
    QCOMPARE(d->find<PinyinComboBox>(QStringLiteral("pdy"))->currentText(), QStringLiteral("张三"));
    // The button that opened the search now reads cancel, since the window shows a posted
    // stocktake.
    QCOMPARE(d->find<QPushButton>(QStringLiteral("But_1"))->text(), QStringLiteral("取消(&O)"));
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestStocktakeWindow::saveKeepsCountsAndVoidDropsUnsaved()
{
    const qint64 a = stock(QStringLiteral("A-1"), QStringLiteral("刹车片"), 10, 5);
    QVERIFY(d->open(QStringLiteral("KC_I")));
    QVERIFY(d->press(QStringLiteral("But_search")));
    d->answer(stocktakenotice::confirmAdd(), true);
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Return));
    // Typed but not written; the save below has to pick it up.
    QVERIFY(typeCell(0, QStringLiteral("pds"), QStringLiteral("9")));
    const QString first = number();
    // Saving writes the counts with the header.
    QVERIFY(d->press(QStringLiteral("saveAction")));
    QVERIFY(d->expectNotice(QStringLiteral("单据【%1】保存成功！").arg(first)));
    QCOMPARE(d->query(QStringLiteral("SELECT pds FROM StocktakingList")).toDouble(), 9.0);
    // Saving moves the state from 0 to 1. This is what decides whether a later void keeps the
    // lines.
    QCOMPARE(d->query(QStringLiteral("SELECT kd_bs FROM Stocktaking WHERE zvcode = ?"), {first})
                 .toString(),
             QStringLiteral("1"));

    // A new stocktake that is voided before it was saved takes its lines along.
    QVERIFY(d->press(QStringLiteral("newAction")));
    // Leaving the first stocktake for a new one announces that it will be saved, even though it
    // was saved just before.
    QVERIFY(d->expectNotice(docnotice::willBeSaved(first)));
    const QString second = number();
    QVERIFY(second != first);
    QVERIFY(d->press(QStringLiteral("But_search")));
    d->answer(stocktakenotice::confirmAdd(), true);
    QVERIFY(d->key(QStringLiteral("GridEh_kc"), Qt::Key_Return));
    // The line is in the table as soon as it is taken, before any save, so the void has something
    // to delete.
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM StocktakingList WHERE zvcode = ?"), {second})
            .toInt(),
        1);
    d->answer(docnotice::confirmVoid(second), true);
    QVERIFY(d->press(QStringLiteral("But_2")));
    QCOMPARE(
        d->query(QStringLiteral("SELECT count(*) FROM StocktakingList WHERE zvcode = ?"), {second})
            .toInt(),
        0);
    // What is left is the saved stocktake's line.
    QCOMPARE(d->query(QStringLiteral("SELECT count(*) FROM StocktakingList")).toInt(), 1);
    // Neither saving nor voiding changes the stock row, although the first stocktake counted 9.
    QCOMPARE(d->query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {a}).toDouble(), 10.0);
    QVERIFY(d->unreadNotices().isEmpty());
}

// The class is declared in this .cpp, so its generated code has to be pulled in by the include
// below.
SHOP_DB_TEST_MAIN(TestStocktakeWindow)
#include "tst_stocktakewindow.moc"
