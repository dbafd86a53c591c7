/*
 * Checks the two stocktake history windows through their controls, one listing stocktakes with the
 * lines of the current one and the other listing lines directly. Before each test a new Driver
 * logs in and the same small set of stocktakes is inserted by SQL, so the expected rows and sums
 * can be worked out from those inserts. A test opens a window by its menu code, sets filters,
 * presses the search button and reads the grids back column by column. The print test also sends
 * the printer to a PDF file and searches its text.
 */
#include "../reports/PdfText.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "ReportRenderer.h"
#include "TestDb.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// The stocktake histories: posted stocktakes with the current one's lines, and the posted lines
// filtered also by the maker and counter of their stocktake; sums, and the two prints.
class TestStocktakeHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void byNumberFollowsTheCurrentStocktake();
    void byLineListsPostedLines();
    void byLineStaffGoThroughTheStocktake_data();
    void byLineStaffGoThroughTheStocktake();
    void prints();

private:
    QStringList column(const QString &gridName, const QString &field) const;

    // The running program with its database. Controls are looked up by object name through it, so
    // pointers taken from it end with the test.
    std::unique_ptr<Driver> d;
    // Holds the printed PDF and is deleted with the test object.
    QTemporaryDir m_dir;
};

// Two posted stocktakes of the shop (PD-1 made by 王五, PD-2 by 赵六, both counted by 李四), a
// saved one (PD-3) still being counted, and another shop's posted PD-2 made by 王五 and counted by
// 钱七.
void TestStocktakeHistory::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    const QString shop = d->globals().ShopCode;
    // Dates are counted back from the program's own today(), so PD-2 stays three days newer than
    // PD-1 whatever day the test runs.
    const QDate today = d->globals().today();
    const QString d1 = today.addDays(-5).toString(Qt::ISODate);
    const QString d2 = today.addDays(-2).toString(Qt::ISODate);
    // The last counter is on this shop's staff although the stocktake he counted belongs to
    // another shop, so an empty result for him comes from the stocktakes and not from an unknown
    // name.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO StaffInformation (ygxm, kdy_bs, ywy_bs, oper_zv) "
                                   "VALUES ('王五', '1', '0', ?), ('赵六', '1', '0', ?), "
                                   "('李四', '0', '1', ?), ('钱七', '0', '1', ?)"),
                    {shop, shop, shop, shop}));
    // State 4 marks a posted stocktake and 1 a saved one. PD-2 exists in two shops on purpose: a
    // query that joins lines to headers by number alone would mix them. The last row has its shop
    // written in the text, so it binds a date and nothing else.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO Stocktaking (zvcode, kd_bs, zvdate, zvtime, zms, zmje, pds, "
                       "pdje, pdy, zdy, zg, bz, oper_zv) VALUES "
                       "('PD-1', '4', ?, '10:15:00', 10, 50, 8, 40, '李四', '王五', '张主管', "
                       "'月底盘点', ?), "
                       "('PD-2', '4', ?, '11:00:00', 4, 32, 5, 42, '李四', '赵六', '', '', ?), "
                       "('PD-3', '1', ?, '12:00:00', 0, 0, 0, 0, '李四', '王五', '', '', ?), "
                       "('PD-2', '4', ?, '11:00:00', 1, 1, 1, 1, '钱七', '王五', '', '', 'OTHER')"),
        {d1, shop, d2, shop, d2, shop, d2}));
    // Lines add up to their headers, which lets both windows expect the same sums: PD-2 has 3 × 10
    // + 1 × 2 = 32 on the books and 40 + 2 = 42 counted. Here kd_bs is 1 for a line of a posted
    // stocktake and 0 for PD-3's. Change a line and its header must change with it.
    QVERIFY(d->exec(
        QStringLiteral(
            "INSERT INTO StocktakingList (zvcode, zvdate, pjbm, pjmc, pjmc_jm, cx, ck, "
            "zms, zmdj, pds, pddj, pdje, kd_bs, oper_zv) VALUES "
            "('PD-1', ?, 'P1', '刹车片', 'SCP', '桑塔纳', '总仓', 10, 5, 8, 5, 40, '1', ?), "
            "('PD-2', ?, 'P2', '机油', 'JY', '捷达', '分仓', 3, 10, 4, 10, 40, '1', ?), "
            "('PD-2', ?, 'P3', '滤芯', 'LX', '捷达', '总仓', 1, 2, 1, 2, 2, '1', ?), "
            "('PD-3', ?, 'P4', '雨刷', 'YS', '', '总仓', 6, 1, 6, 1, 6, '0', ?), "
            "('PD-2', ?, 'P9', '别家', '', '', '', 1, 1, 1, 1, 1, '1', 'OTHER')"),
        {d1, shop, d2, shop, d2, shop, d2, shop, d2}));
}

void TestStocktakeHistory::cleanup()
{
    // The factory is set outside the Driver and would outlive it, so it is cleared here to keep a
    // later test from printing into this one's PDF.
    report::setPrinterFactory({});
    d.reset();
}

// One field of each row, top to bottom as the grid holds them, so comparisons check the sort order
// along with the contents. A grid that is not found gives an empty list.
QStringList TestStocktakeHistory::column(const QString &gridName, const QString &field) const
{
    QStringList list;
    auto *grid = d->find<FooterGrid>(gridName);
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        list << grid->value(r, field).toString();
    return list;
}

void TestStocktakeHistory::byNumberFollowsTheCurrentStocktake()
{
    QVERIFY(d->open(QStringLiteral("KC_J_1")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd_ls_dh"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("盘点历史(单号)查询"));
    auto *headers = d->find<FooterGrid>(QStringLiteral("GridEh"));
    auto *lines = d->find<FooterGrid>(QStringLiteral("GridEh_mx"));
    // Before the first search there is no current stocktake, so the line grid has no data set at
    // all, not just zero rows.
    QVERIFY(!lines->isOpen());

    // Posted stocktakes only, newest first; the saved PD-3 is not one of them.
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(column(QStringLiteral("GridEh"), QStringLiteral("zvcode")),
             (QStringList{QStringLiteral("PD-2"), QStringLiteral("PD-1")}));
    // Sums over PD-2 and PD-1: book 4 + 10 = 14 worth 32 + 50 = 82, counted 5 + 8 = 13 worth 42 +
    // 40 = 82. The differences are counted minus book, so -1 in quantity and 0.00 in value, PD-2's
    // gain of 10 cancelling PD-1's loss of 10. Under zvcode stands the number of stocktakes.
    const QList<QPair<const char *, const char *>> footers = {
        {"zvdate", "合计"}, {"zvcode", "2"},   {"zms", "14"}, {"zmje", "82.00"},
        {"pds", "13"},      {"pdje", "82.00"}, {"yks", "-1"}, {"ykje", "0.00"}};
    for (const auto &[field, text] : footers)
        QVERIFY2(headers->footerText(QString::fromLatin1(field)) == QString::fromUtf8(text), field);

    // The lines follow the current stocktake (of this shop: the other shop's PD-2 line stays out).
    QCOMPARE(column(QStringLiteral("GridEh_mx"), QStringLiteral("pjbm")),
             (QStringList{QStringLiteral("P2"), QStringLiteral("P3")}));
    QCOMPARE(lines->footerText(QStringLiteral("pjbm")), QStringLiteral("合计"));
    QCOMPARE(lines->footerText(QStringLiteral("pjmc")), QStringLiteral("2"));
    QCOMPARE(lines->footerText(QStringLiteral("pdje")), QStringLiteral("42.00"));
    // Counted 42 less book 32.
    QCOMPARE(lines->footerText(QStringLiteral("ykje")), QStringLiteral("10.00"));
    // Row 1 is PD-1. Moving the current row is enough to reload the lines and their sums, here 8 -
    // 10 = -2.
    headers->setCurrentRow(1);
    QCOMPARE(column(QStringLiteral("GridEh_mx"), QStringLiteral("pjbm")),
             QStringList{QStringLiteral("P1")});
    QCOMPARE(lines->footerText(QStringLiteral("yks")), QStringLiteral("-2"));

    // The header filters: maker, then a number nobody has (no stocktakes: no lines either).
    d->find<PinyinComboBox>(QStringLiteral("zdy"))->setText(QStringLiteral("王五"));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The same maker also has PD-3 and the other shop's PD-2; neither may come in with the filter.
    QCOMPARE(column(QStringLiteral("GridEh"), QStringLiteral("zvcode")),
             QStringList{QStringLiteral("PD-1")});
    QCOMPARE(column(QStringLiteral("GridEh_mx"), QStringLiteral("pjbm")),
             QStringList{QStringLiteral("P1")});
    QVERIFY(d->type(QStringLiteral("zvcode"), QStringLiteral("PD-9")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(headers->rowCount(), 0);
    // With no header left the line grid closes again, as it was before the first search, instead
    // of keeping PD-1's line.
    QVERIFY(!lines->isOpen());
}

void TestStocktakeHistory::byLineListsPostedLines()
{
    QVERIFY(d->open(QStringLiteral("KC_J_2")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_pdd_ls_mx"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("盘点历史(明细)查询"));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The lines of posted stocktakes, newest first: not the saved PD-3's, not another shop's.
    QCOMPARE(column(QStringLiteral("GridEh"), QStringLiteral("pjbm")),
             (QStringList{QStringLiteral("P3"), QStringLiteral("P2"), QStringLiteral("P1")}));
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    // The same totals as in the by-number window, reached from the lines: book 10 + 3 + 1 = 14
    // worth 50 + 30 + 2 = 82, counted 8 + 4 + 1 = 13 worth 40 + 40 + 2 = 82. Here pjmc holds the
    // number of lines.
    const QList<QPair<const char *, const char *>> footers = {
        {"pjbm", "合计"}, {"pjmc", "3"},     {"zms", "14"}, {"zmje", "82.00"},
        {"pds", "13"},    {"pdje", "82.00"}, {"yks", "-1"}, {"ykje", "0.00"}};
    for (const auto &[field, text] : footers)
        QVERIFY2(grid->footerText(QString::fromLatin1(field)) == QString::fromUtf8(text), field);

    // A line filter of its own: the warehouse.
    d->find<PinyinComboBox>(QStringLiteral("ck"))->setText(QStringLiteral("分仓"));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(column(QStringLiteral("GridEh"), QStringLiteral("pjbm")),
             QStringList{QStringLiteral("P2")});
}

void TestStocktakeHistory::byLineStaffGoThroughTheStocktake_data()
{
    // Maker and counter are stored on the stocktake and the inserted lines carry neither, so these
    // filters have to reach the header by number and shop together. An empty text means no filter
    // on that person.
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("parts");
    // 王五 made the other shop's PD-2 too: its number does not bring this shop's PD-2 lines.
    QTest::newRow("maker") << "王五"
                           << "" << true << QStringList{"P1"};
    // This maker has one stocktake with two lines, and both come.
    QTest::newRow("other maker") << "赵六"
                                 << "" << true << QStringList{"P3", "P2"};
    // The counter did PD-3 as well, but its P4 is missing because that stocktake is not posted.
    QTest::newRow("counter") << ""
                             << "李四" << true << QStringList{"P3", "P2", "P1"};
    QTest::newRow("maker and counter") << "赵六"
                                       << "李四" << true << QStringList{"P3", "P2"};
    // He counted PD-2 in the other shop; this shop's PD-2 must not answer for it.
    QTest::newRow("counter of another shop only") << ""
                                                  << "钱七" << true << QStringList{};
    // Without exact matching, part of the name is enough; the other maker's name does not contain
    // it.
    QTest::newRow("contains") << "王"
                              << "" << false << QStringList{"P1"};
    QTest::newRow("exact needs the whole name") << "王"
                                                << "" << true << QStringList{};
}

void TestStocktakeHistory::byLineStaffGoThroughTheStocktake()
{
    QFETCH(QString, maker);
    QFETCH(QString, counter);
    QFETCH(bool, exact);
    QFETCH(QStringList, parts);
    QVERIFY(d->open(QStringLiteral("KC_J_2")));
    // Set for both values, so a row does not depend on how the action stands when the window
    // opens.
    d->find<QAction>(QStringLiteral("exactMatchAction"))->setChecked(exact);
    d->find<PinyinComboBox>(QStringLiteral("zdy"))->setText(maker);
    d->find<PinyinComboBox>(QStringLiteral("pdy"))->setText(counter);
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // Finding nothing is no reason for a message: two of the data rows end with an empty grid.
    QVERIFY(d->unreadNotices().isEmpty());
    QCOMPARE(column(QStringLiteral("GridEh"), QStringLiteral("pjbm")), parts);
}

void TestStocktakeHistory::prints()
{
    d->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("华北汽配商行"));
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d->globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("pdd.pdf"));
    QFile::remove(pdf);
    // The path is captured by value because the factory is called later, at each print. Both
    // prints below go to this same file.
    report::setPrinterFactory([pdf]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });

    // "打印单据": the current stocktake's lines and its header's values.
    QVERIFY(d->open(QStringLiteral("KC_J_1")));
    QVERIFY(d->press(QStringLiteral("But_dy"))); // nothing listed: nothing printed
    // The file was removed above, so its absence shows that the button sent nothing to the
    // printer.
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // PD-1 is not the row the search makes current, so the print has to follow the selection.
    d->find<FooterGrid>(QStringLiteral("GridEh"))->setCurrentRow(1);
    QVERIFY(d->press(QStringLiteral("But_dy")));
    QString text = pdfText(pdf);
    // The print writes the date with dots, unlike the ISO text stored in the table.
    const QString date = d->globals().today().addDays(-5).toString(QStringLiteral("yyyy.MM.dd"));
    for (const QString &expected :
         {QStringLiteral("华北汽配商行"), QStringLiteral("PD-1"), date, QStringLiteral("10:15:00"),
          QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张主管"),
          QStringLiteral("月底盘点"), QStringLiteral("刹车片")})
        QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    // This part belongs to PD-2, the stocktake that is not selected.
    QVERIFY(!text.contains(QStringLiteral("机油")));
    QVERIFY(d->key(QStringLiteral("TForm_kc_pdd_ls_dh"), Qt::Key_Escape));
    // Removed so that the text read next can only come from the second print.
    QFile::remove(pdf);

    // "打印清单": the listed lines.
    QVERIFY(d->open(QStringLiteral("KC_J_2")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->press(QStringLiteral("printButton")));
    text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("库存盘点明细")), qPrintable(text));
    // Both parts belong to PD-2, so the list print is not tied to one current line or to PD-1.
    QVERIFY(text.contains(QStringLiteral("机油")) && text.contains(QStringLiteral("滤芯")));
    QVERIFY(d->unreadNotices().isEmpty());
}

// Besides starting the test this file needs the .moc include below, as its Q_OBJECT class has no
// header of its own.
SHOP_DB_TEST_MAIN(TestStocktakeHistory)
#include "tst_stocktakehistory.moc"
