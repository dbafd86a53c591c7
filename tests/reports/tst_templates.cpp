/*
 * Copies the print templates into a session's Print directory, seeds that session's database with
 * one shop's rows, and then sends each template through loading, input building and PDF rendering.
 * The PDF is turned back into text by pdftotext and searched for expected strings with the blanks
 * removed on both sides. QtTest runs initTestCase first, and the later functions rely on the
 * directory and rows it leaves behind. The expected figures follow from the seeded numbers, so
 * changing an inserted quantity or price means changing the rows of everyTemplatePrints_data too.
 * Templates whose data is not seeded get a dataset derived from their own field names.
 */
#include "KitSession.h"
#include "Printing.h"
#include "ReportRenderer.h"
#include "TForm_greport_select.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The shipped print templates: all 31 are installed, read and written back unchanged, and each
// prints to PDF from a database holding a few documents, parts and records, with its title, its
// column captions, the rows' values and its sums.
class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shippedFiles();
    void everyTemplatePrints_data();
    void everyTemplatePrints();
    void longListRepeatsCaptionsAndSums();

private:
    bool exec(const QString &statement, const QVariantList &values = {});
    // A list dataset from a statement over the shop's rows, with the grid titles a window gives.
    report::Dataset query(const QString &statement, const QStringList &titles = {},
                          const QString &name = QStringLiteral("FR_DataSet_qd"));
    // A dataset with the fields the template names, three rows: text fields "<field>-<row>",
    // numbers 10.5, 20.5, 30.5 for fields the template sums or formats.
    static report::Dataset byHand(const report::Template &tpl);
    static QString pdfText(const QString &pdf);
    // Without blanks.
    static QString squeeze(QString s);

    // Created in initTestCase, not in the constructor, so exec and query may only be called once
    // that has run; the static helpers do not need it.
    std::unique_ptr<KitSession> m_kit;
    // Receives one PDF per template and is deleted with its contents when the test object goes.
    QTemporaryDir m_out;
};

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, which is why the function
// type of the "input" column is declared to it.
Q_DECLARE_METATYPE(std::function<report::Input(const report::Template &)>)
using InputMaker = std::function<report::Input(const report::Template &)>;

// UTF-8 bytes, decoded explicitly where the company name is set and implicitly where a QStringList
// is built. It is the first expected text of every row in the print table.
static const char *kShop = "宏达汽配商行";

// Binds the values to the placeholders in order. A failure is logged with its statement and
// returned as false, so that the QVERIFY around the call ends the calling test function.
bool TestTemplates::exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery q(m_kit->db());
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << statement << q.lastError().text();
        return false;
    }
    return true;
}

// Binds exactly one value, the shop code, so a statement must hold exactly one placeholder. A
// failed statement is logged and gives an empty, unnamed dataset; the row using it then shows up
// through its missing texts.
report::Dataset TestTemplates::query(const QString &statement, const QStringList &titles,
                                     const QString &name)
{
    auto ds = report::Dataset::fromQuery(name, m_kit->db(), statement, {m_kit->globals().ShopCode});
    if (!ds) {
        qWarning() << statement << ds.error();
        return {};
    }
    report::Dataset out = *ds;
    // Replaces the titles even when the argument is left out, in which case the list is empty.
    out.titles = titles;
    return out;
}

// Collects the fields in the order in which the template first mentions them, and builds each row
// in that same order so that values and fields stay aligned.
report::Dataset TestTemplates::byHand(const report::Template &tpl)
{
    // The dot must follow the dataset name directly, so a reference to FR_DataSet_qd_2 is not
    // taken for a field of this dataset.
    static const QRegularExpression field(QStringLiteral("FR_DataSet_qd\\.([A-Za-z0-9_]+)"));
    report::Dataset ds;
    ds.name = QStringLiteral("FR_DataSet_qd");
    QSet<QString> numeric;
    for (const report::Band &b : tpl.bands)
        for (const report::Item &i : b.items)
            for (auto it = field.globalMatch(i.text); it.hasNext();) {
                const QString f = it.next().captured(1);
                if (!ds.fields.contains(f))
                    ds.fields.append(f);
                // One formatted or summed mention is enough to make a field numeric for good; a
                // plain mention elsewhere does not undo it. All fields named in the same text are
                // marked together.
                if (!i.format.isEmpty() || i.text.contains(QStringLiteral("{{#SUM}}")))
                    numeric.insert(f);
            }
    // Rows are built only after all bands have been scanned, since the last item may still turn a
    // field numeric. The three numbers add up to 10.5 + 20.5 + 30.5 = 61.5, the sum expected of
    // the hand-made rows.
    for (int r = 1; r <= 3; ++r) {
        QVariantList row;
        for (const QString &f : std::as_const(ds.fields))
            row.append(numeric.contains(f) ? QVariant(r * 10 + 0.5)
                                           : QVariant(QStringLiteral("%1-%2").arg(f).arg(r)));
        ds.rows.append(row);
    }
    return ds;
}

// The final "-" makes pdftotext write to standard output, which is read as UTF-8. If the program
// does not start, takes over 30 seconds or exits with an error, the marker text returned matches
// none of the expected strings and the calling test fails.
QString TestTemplates::pdfText(const QString &pdf)
{
    QProcess p;
    // Raw order: text in the order it was drawn, one cell after another.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Works on its own copy of the string. Line breaks go as well as spaces, so a text that was
// wrapped in its cell or split by the extraction still matches: "记录数: 2" and "记录数:2" become equal.
QString TestTemplates::squeeze(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The order matters: the session must be up before its company values and work path are used, and
// the templates must be in place before any test function loads one.
void TestTemplates::initTestCase()
{
    m_kit = std::make_unique<KitSession>();
    QVERIFY2(m_kit->status().ok(), qPrintable(m_kit->status().error()));
    // The name is looked for on every printed template, the address on the sales slip as
    // "地址:解放路18号".
    m_kit->globals().company.insert(QStringLiteral("gsmc"), QString::fromUtf8(kShop));
    m_kit->globals().company.insert(QStringLiteral("gsdz"), QStringLiteral("解放路18号"));
    const QString print = m_kit->session().workPath(QStringLiteral("Print"));
    // mkpath also succeeds when the directory already exists.
    QDir().mkpath(print);
    const auto copied = report::install_shipped_templates(print);
    QVERIFY2(copied.ok(), qPrintable(copied.error()));

    // Written to oper_zv in every row below; the statements of the print table filter on the same
    // code, so a row without it would not be listed.
    const QVariant shop = m_kit->globals().ShopCode;
    // A settled sale that still owes 800.00, with two lines.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO Sales (zvcode, kd_bs, zvdate, zvtime, khmc, lxdh, fkfs, fplx, zdy, "
            "C_xsje, C_kdje, C_ysf, C_ysf_kd, C_yh, C_yh_kd, C_ysje, oper_zv) "
            "VALUES ('XS2603010001', '4', '2026-03-01', '09:30:00', '顺风汽修', '13800001111', "
            "'现金', '普通发票', '王芳', 880, 900, 0, 0, 0, 0, 80, ?)"),
        {shop}));
    // No amounts are given here, yet the print rows expect them: 2 x 400 = 800.00 at the sales
    // price and 2 x 410 = 820.00 at the billing price. The th_bs value '1' is what the kcth row
    // selects by.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO SalesList (zvcode, pjbm, pjmc, cx, cd, dw, sl, jhdj, xsdj, kddj, hw, ck, "
            "th_bs, zvdate, kd_bs, oper_zv) VALUES "
            "('XS2603010001', 'BM-001', '刹车片', '捷达', '长春', '套', 2, 300, 400, 410, 'A-01', "
            "'总仓', '1', '2026-03-01', '1', ?)"),
        {shop}));
    // With 4 x 20 = 80 this line brings the totals to 800 + 80 = 880 and 820 + 80 = 900, matching
    // the header above. The cost is 2 x 300 + 4 x 15 = 660, which leaves the 220.00 expected by
    // pjphb. It leaves th_bs unset and so stays out of kcth.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO SalesList (zvcode, pjbm, pjmc, cx, cd, dw, sl, jhdj, xsdj, kddj, hw, ck, "
            "zvdate, kd_bs, oper_zv) VALUES "
            "('XS2603010001', 'BM-002', '机油滤清器', '桑塔纳', '上海', '个', 4, 15, 20, 20, "
            "'B-02', "
            "'总仓', '2026-03-01', '1', ?)"),
        {shop}));
    // A receipt that still owes 400.00, one line, and a reservation.
    QVERIFY(
        exec(QStringLiteral(
                 "INSERT INTO Storage (zvcode, kd_bs, zvdate, zvtime, gysmc, dh, fkfs, fplx, zdy, "
                 "pjje, yf_je, yh_je, yifuje, oper_zv) VALUES ('RK2603020001', '4', '2026-03-02', "
                 "'10:00:00', '广州配件厂', '020-1234', '转帐', '增值税发票', '王芳', 500, 0, 0, "
                 "100, ?)"),
             {shop}));
    // 5 x 100 = 500 agrees with the receipt's pjje; less the 100 in yifuje, 400 stays owed.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO StorageList (zvcode, pjbm, pjmc, cx, cd, dw, sl, jhdj, xsdj, hw, ck, "
            "zvdate, kd_bs, oper_zv) VALUES ('RK2603020001', 'BM-001', '刹车片', '捷达', '长春', "
            "'套', 5, 100, 400, 'A-01', '总仓', '2026-03-02', '1', ?)"),
        {shop}));
    // The reservation has no zvcode but a yd_rq date, which is how jhqd_yd finds it and jhqd_mx
    // leaves it out. Its amount is 3 x 25 = 75.00.
    QVERIFY(exec(QStringLiteral("INSERT INTO StorageList (pjbm, pjmc, cx, cd, dw, sl, jhdj, yd_rq, "
                                "yd_bs, pjbz, oper_zv) "
                                "VALUES ('BM-009', '雨刮片', '捷达', '长春', '副', 3, 25, "
                                "'2026-03-05', '1', '周五到货', ?)"),
                 {shop}));
    // Stock.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO Stock (bs, pjbm, pjmc, cx, cd, dw, sl, jhdj, xsdj, ck, hw, cxpp, pjfl, "
            "oper_zv) "
            "VALUES ('1', 'BM-001', '刹车片', '捷达', '长春', '套', 7, 100, 400, '总仓', 'A-01', "
            "'大众', '制动', ?)"),
        {shop}));
    // Together with the 7 pieces above, these 3 make the total of 10 and the two records that the
    // kc row expects.
    QVERIFY(exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, cx, cd, dw, sl, jhdj, xsdj, "
                                "ck, hw, cxpp, pjfl, oper_zv) "
                                "VALUES ('1', 'BM-002', '机油滤清器', '桑塔纳', '上海', '个', 3, "
                                "15, 20, '总仓', 'B-02', "
                                "'大众', '滤清', ?)"),
                 {shop}));
    // A posted stocktake.
    QVERIFY(exec(QStringLiteral("INSERT INTO Stocktaking (zvcode, kd_bs, zvdate, zvtime, zms, "
                                "zmje, pds, pdje, pdy, zdy, zg, bz, oper_zv) "
                                "VALUES ('PD2603030001', '4', '2026-03-03', '16:00:00', 7, 700, 6, "
                                "600, '李明', '王芳', "
                                "'赵强', '月底盘点', ?)"),
                 {shop}));
    // One piece fewer is counted than is on the books: 6 x 100 = 600 against 7 x 100 = 700, hence
    // the difference of -100.00 in pdd_mx.
    QVERIFY(exec(
        QStringLiteral(
            "INSERT INTO StocktakingList (zvcode, zvdate, pjbm, pjmc, cx, cd, dw, ck, zms, zmdj, "
            "pds, "
            "pddj, pdje, kd_bs, oper_zv) VALUES ('PD2603030001', '2026-03-03', 'BM-001', '刹车片', "
            "'捷达', '长春', '套', '总仓', 7, 100, 6, 100, 600, '1', ?)"),
        {shop}));
    // Records.
    QVERIFY(
        exec(QStringLiteral(
                 "INSERT INTO Customer (khdm, khmc, lxr, sj, lxdh, gsdz, oper_zv) "
                 "VALUES ('K001', '顺风汽修', '陈东', '13800001111', '0571-8888', '城东路2号', ?)"),
             {shop}));
    QVERIFY(exec(QStringLiteral("INSERT INTO Supplier (khdm, khmc, lxr, lxdh, oper_zv) "
                                "VALUES ('G001', '广州配件厂', '黄伟', '020-1234', ?)"),
                 {shop}));
    QVERIFY(
        exec(QStringLiteral(
                 "INSERT INTO StaffInformation (ygbh, ygxm, xb, zw, sj, ssbm, rzsj, oper_zv) "
                 "VALUES ('Y01', '李明', '男', '库管', '13900002222', '仓库', '2024-05-01', ?)"),
             {shop}));
}

// Compares three things that must change together: the files on disk, the chooser's list of names
// and titles, and what the JSON writer produces. Adding a template means updating the counts here
// and giving it a row in the print table.
void TestTemplates::shippedFiles()
{
    const QString print = m_kit->session().workPath(QStringLiteral("Print"));
    QStringList names = QDir(print).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 31);
    // The chooser offers every template but the cash journal, under the title the file carries.
    QStringList chooserNames;
    // The file name without its extension must equal the name stored inside the file, and the
    // stored title must equal the one the chooser shows.
    for (const auto &[name, title] : TForm_greport_select::templates()) {
        chooserNames << name;
        const auto t = report::Template::load(QDir(print).filePath(name + QStringLiteral(".json")));
        QVERIFY2(t.ok(), qPrintable(t.error()));
        QCOMPARE(t->title, title);
        QCOMPARE(t->name, name);
    }
    QCOMPARE(chooserNames.size(), 30);
    const auto journal = report::Template::load(QDir(print).filePath(QStringLiteral("zjlsz.json")));
    QVERIFY(journal.ok());
    QCOMPARE(journal->title, QStringLiteral("资金流水帐"));
    // Added by hand because the chooser does not list it; 30 + 1 gives the 31 files.
    chooserNames << QStringLiteral("zjlsz");
    // The directory listing comes sorted by name while the chooser has its own order, and QCOMPARE
    // compares the lists position by position.
    chooserNames.sort();
    // Cuts ".json", which the name filter guarantees is there. The order survives, because "."
    // sorts before "_" and letters: pdd.json precedes pdd_mx.json just as pdd precedes pdd_mx.
    for (QString &n : names)
        n.chop(5);
    QCOMPARE(names, chooserNames);

    // Every file is exactly what the program writes for it, and every text parses.
    for (const QString &name : std::as_const(names)) {
        // Opened without text mode, so line endings are not translated and the comparison below
        // covers the exact bytes, including layout and key order.
        QFile f(QDir(print).filePath(name + QStringLiteral(".json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto t = report::Template::fromJson(bytes);
        QVERIFY2(t.ok(), qPrintable(name + t.error()));
        QVERIFY2(t->toJson() == bytes, qPrintable(name));
        // The detail band must be present in every template, whatever other bands it has.
        QVERIFY(t->band(report::Band::Kind::Detail));
        for (const report::Band &b : t->bands)
            for (const report::Item &i : b.items) {
                // Parsing each text on its own lets a failure name the file and the very item at
                // fault, without printing anything.
                const Status parsed = report::checkText(i.text);
                QVERIFY2(parsed.ok(),
                         qPrintable(name + QStringLiteral(": ") + i.text + parsed.error()));
            }
    }
}

// QtTest calls this once and then runs everyTemplatePrints for each row. A row holds the
// template's name, a function that makes its input, and texts that must appear in the PDF. The
// functions are called later, after this one has returned.
void TestTemplates::everyTemplatePrints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<InputMaker>("input");
    QTest::addColumn<QStringList>("expected");

    // The makers keep a reference to this session, which m_kit owns for the whole run, and hold
    // copies of the datasets, titles and numbers they use.
    Session &s = m_kit->session();
    // The statement has already run when the table is built; the maker carries the finished
    // dataset and ignores the template.
    const auto list = [this, &s](report::Dataset rows, const QString &title = QString()) {
        return InputMaker([&s, rows, title](const report::Template &) {
            return report::list_print_input(s, rows, title);
        });
    };
    // Here the dataset can only be made when the maker runs, because its fields are read from the
    // loaded template.
    const auto handMade = [&s](const QString &title = QString()) {
        return InputMaker([&s, title](const report::Template &t) {
            return report::list_print_input(s, byHand(t), title);
        });
    };
    // A document that cannot be read gives an empty input, so the row fails on its missing texts
    // instead of dereferencing an error.
    const auto document = [&s](report::DocumentSide side, const QString &number) {
        return InputMaker([&s, side, number](const report::Template &) {
            auto in = report::document_print_input(s, side, number, false);
            return in.ok() ? *in : report::Input();
        });
    };
    // Ends in the single placeholder that query fills. Statements with a further condition or a
    // GROUP BY spell out their own WHERE.
    const QString w = QStringLiteral(" WHERE oper_zv = ?");
    const QString lines = QStringLiteral("SELECT pjbm, pjmc, sl, xsdj, xsje FROM SalesList") + w;

    // The slip shows billing prices, not sales prices: 410.00 and 2 x 410 = 820.00, in total 820 +
    // 80 = 900.00, which is also written out as 玖佰. The count is 2 + 4 = 6 pieces.
    QTest::newRow("xsd") << "xsd"
                         << document(report::DocumentSide::Sales, QStringLiteral("XS2603010001"))
                         << QStringList{kShop,
                                        "销售单",
                                        "客户名称:顺风汽修",
                                        "业务单号:XS2603010001",
                                        "序号",
                                        "配件编码",
                                        "单价",
                                        "货位",
                                        "刹车片",
                                        "机油滤清器",
                                        "410.00",
                                        "820.00",
                                        "总数:6",
                                        "合计:",
                                        "900.00",
                                        "玖佰",
                                        "地址:解放路18号",
                                        "客户签字:"};
    // 5 pieces at the purchase price of 100.00 make 500.00, in words 伍佰.
    QTest::newRow("rkd") << "rkd"
                         << document(report::DocumentSide::Purchase, QStringLiteral("RK2603020001"))
                         << QStringList{kShop,    "入库单", "供应商:广州配件厂",
                                        "刹车片", "100.00", "500.00",
                                        "总数:5", "伍佰"};
    // The captions come from the titles passed with the dataset, in the order of the selected
    // columns, and the heading from the title given to list.
    QTest::newRow("kc") << "kc"
                        << list(query(QStringLiteral("SELECT pjbm, pjmc, sl, xsdj FROM Stock") + w,
                                      {"配件编码", "配件名称", "数量", "销售单价"}),
                                QStringLiteral("库存清单"))
                        << QStringList{
                               kShop,        "库存清单", "打印日期:", "配件编码", "销售单价",
                               "机油滤清器", "总数量:",  "10",        "记录数:2"};
    QTest::newRow("pdd") << "pdd" << InputMaker([&s](const report::Template &) {
        auto in = report::stocktake_print_input(s, QStringLiteral("PD2603030001"));
        return in.ok() ? *in : report::Input();
    }) << QStringList{kShop,    "库存盘点单", "PD2603030001", "帐面数",    "实盘金额",     "刹车片",
                      "600.00", "700.00",     "盘点员:李明",  "主管:赵强", "备注:月底盘点"};
    QTest::newRow("pdd_mx")
        << "pdd_mx"
        << list(query(QStringLiteral("SELECT pjbm, pjmc, cx, zms, zmje, pds, pdje, yks, ykje, ck "
                                     "FROM StocktakingList") +
                      w))
        << QStringList{kShop, "库存盘点明细", "盈亏数", "刹车片", "-100.00", "600.00", "记录数:1"};
    QTest::newRow("kcth") << "kcth"
                          << list(query(QStringLiteral(
                                 "SELECT zvdate, zvcode, pjbm, pjmc, cx, cd, sl, xsdj, xsje, kddj, "
                                 "kdje, ck FROM SalesList WHERE th_bs = '1' AND oper_zv = ?")))
                          << QStringList{kShop,    "库存退货跟踪", "退货金额", "刹车片",
                                         "800.00", "820.00",       "记录数:1"};
    // Hand-made text values are the field name and the row number, so "xgkcyy-2" shows that the
    // second row was printed with that field.
    QTest::newRow("kcxggz") << "kcxggz" << handMade()
                            << QStringList{kShop, "库存修改跟踪", "修改库存原因", "xgkcyy-2",
                                           "记录数:3"};
    QTest::newRow("xsqd")
        << "xsqd"
        << list(query(QStringLiteral("SELECT zvdate, zvcode, khmc, C_sfje FROM Sales") + w,
                      {"业务日期", "业务单号", "客户名称", "实收金额"}),
                QStringLiteral("销售清单"))
        << QStringList{kShop, "销售清单", "实收金额", "顺风汽修", "880", "记录数:1"};
    QTest::newRow("xsqd_mx") << "xsqd_mx"
                             << list(query(lines, {"配件编码", "配件名称", "数量", "销售单价",
                                                   "销售金额"}),
                                     QStringLiteral("销售清单(明细)"))
                             << QStringList{kShop,       "销售清单(明细)", "销售单价",
                                            "刹车片",    "总数量:",        "6",
                                            "销售金额:", "880.00"};
    // 61.50 is the sum over the three hand-made rows, so it checks the summing as well as the
    // format.
    QTest::newRow("xsqd_jj") << "xsqd_jj" << handMade()
                             << QStringList{kShop, "急件清单", "拿货数", "gysmc-1", "61.50"};
    // The amount owed is 880 - 80 = 800.00; the condition on C_sq keeps settled sales out.
    QTest::newRow("xsqd_qk")
        << "xsqd_qk"
        << list(query(QStringLiteral("SELECT zvdate, zvcode, khmc, fkfs, fplx, C_sq FROM Sales "
                                     "WHERE oper_zv = ? AND C_sq <> 0")),
                QStringLiteral("应收款(欠款)清单"))
        << QStringList{kShop,      "应收款(欠款)清单", "打印日期:",  "序号",
                       "业务日期", "业务单号",         "客户名称",   "付款方式",
                       "发票类型", "尚欠金额",         "2026-03-01", "顺风汽修",
                       "现金",     "普通发票",         "800.00",     "记录数:1"};
    QTest::newRow("jhqd")
        << "jhqd"
        << list(query(QStringLiteral("SELECT zvdate, zvcode, gysmc, yfje FROM Storage") + w,
                      {"业务日期", "业务单号", "供应商名称", "进货金额"}),
                QStringLiteral("进货(清单)"))
        << QStringList{kShop, "进货(清单)", "供应商名称", "广州配件厂", "500", "记录数:1"};
    // The document number keeps the reservation out; with it the totals would be 5 + 3 = 8 pieces
    // and 575.00.
    QTest::newRow("jhqd_mx")
        << "jhqd_mx"
        << list(query(QStringLiteral("SELECT pjbm, pjmc, sl, jhdj, jhje FROM StorageList "
                                     "WHERE oper_zv = ? AND zvcode = 'RK2603020001'"),
                      {"配件编码", "配件名称", "数量", "进货单价", "进货金额"}),
                QStringLiteral("进货清单(明细)"))
        << QStringList{kShop, "进货清单(明细)", "进货单价", "刹车片", "总数量:",
                       "5",   "进货金额:",      "500.00"};
    QTest::newRow("jhqd_qk")
        << "jhqd_qk"
        << list(query(QStringLiteral("SELECT zvdate, zvcode, gysmc, fkfs, fplx, yfje, yifuje, sqje "
                                     "FROM Storage WHERE oper_zv = ? AND sqje <> 0")),
                QStringLiteral("应付款(欠款)清单"))
        << QStringList{kShop,    "应付款(欠款)清单", "己付金额", "广州配件厂",
                       "400.00", "100.00",           "记录数:1"};
    QTest::newRow("khda")
        << "khda"
        << list(query(
               QStringLiteral("SELECT khdm, khmc, lxr, sj, lxdh, gscz, gsdz, bz FROM Customer") +
               w))
        << QStringList{kShop,    "客户档案", "客户代码",  "客户名称",
                       "联系人", "顺风汽修", "城东路2号", "记录数:1"};
    QTest::newRow("gysda")
        << "gysda"
        << list(query(
               QStringLiteral("SELECT khdm, khmc, lxr, sj, lxdh, gscz, gsdz, bz FROM Supplier") +
               w))
        << QStringList{kShop, "供应商档案", "供应商名称", "广州配件厂", "黄伟", "记录数:1"};
    QTest::newRow("jhqd_yd")
        << "jhqd_yd"
        << list(query(QStringLiteral("SELECT yd_rq, pjbm, pjmc, cx, cd, dw, sl, jhdj, jhje, pjbz "
                                     "FROM StorageList WHERE oper_zv = ? AND yd_rq IS NOT NULL "
                                     "AND yd_rq <> ''")),
                QStringLiteral("预订配件(明细)"))
        << QStringList{kShop,      "预订配件(明细)", "预订数量", "雨刮片",
                       "周五到货", "75.00",          "记录数:1"};
    QTest::newRow("pjbs") << "pjbs" << handMade()
                          << QStringList{kShop, "配件报损", "报损原因", "bz-3", "61.50"};
    QTest::newRow("pjtc") << "pjtc" << handMade()
                          << QStringList{kShop, "配件调仓", "调入仓库", "trck-1", "61.5"};
    // The computed columns need these aliases, as the template finds its values by field name.
    // Grouping gives one row per part: 880.00 sold, 660.00 cost, 220.00 between them.
    QTest::newRow("pjphb") << "pjphb"
                           << list(query(QStringLiteral(
                                  "SELECT pjbm, pjmc, SUM(sl) AS sl, AVG(xsdj) AS xsdj, "
                                  "SUM(xsje) AS xsje, AVG(jhdj) AS jhdj, SUM(jhje) AS jhje, "
                                  "SUM(xsje) - SUM(jhje) AS lr FROM SalesList WHERE oper_zv = ? "
                                  "GROUP BY pjbm, pjmc ORDER BY pjbm")))
                           << QStringList{kShop,    "配件排行榜", "平均售价", "机油滤清器",
                                          "880.00", "660.00",     "220.00",   "记录数:2"};
    QTest::newRow("khphb")
        << "khphb"
        << list(query(QStringLiteral("SELECT khmc, SUM(C_sfje) AS je FROM Sales WHERE oper_zv = ? "
                                     "GROUP BY khmc")))
        << QStringList{kShop, "客户排行榜", "总金额", "顺风汽修", "880.00", "记录数:1"};
    QTest::newRow("pjsx")
        << "pjsx"
        << list(query(
               QStringLiteral("SELECT pjbm, pjmc, cx, cd, dw, jhdj, xsdj, cxpp, pjfl, pjgg, pjbz "
                              "FROM Stock") +
               w))
        << QStringList{kShop,    "配件属性", "参考售价", "车型品牌",
                       "刹车片", "制动",     "400.00",   "记录数:2"};
    QTest::newRow("skls") << "skls" << handMade()
                          << QStringList{kShop, "收款历史", "结款金额", "khmc-1", "61.50"};
    QTest::newRow("fkls") << "fkls" << handMade()
                          << QStringList{kShop, "付款历史", "支出帐户", "gysmc-2", "61.50"};
    QTest::newRow("szdj") << "szdj" << handMade()
                          << QStringList{kShop, "收支登记", "收入金额", "xmmc-3", "61.50"};
    QTest::newRow("ygda")
        << "ygda"
        << list(query(QStringLiteral("SELECT ygbh, ygxm, xb, zw, sj, lxdh, ssbm, rzsj, bz "
                                     "FROM StaffInformation") +
                      w))
        << QStringList{kShop, "员工档案", "员工姓名", "所属部门", "李明", "2024-05-01", "记录数:1"};
    QTest::newRow("bank") << "bank" << handMade()
                          << QStringList{kShop, "现金银行", "帐面余额", "mc-1", "61.50"};
    // The one row with two datasets: sales under the default name, receipts under FR_DataSet_qd_2.
    // Each has its own totals, 800.00 owed on the sale and 400.00 on the receipt.
    QTest::newRow("crkdzd") << "crkdzd" << InputMaker([this, &s](const report::Template &) {
        report::Input in = report::list_print_input(
            s,
            query(
                QStringLiteral("SELECT zvdate, zvcode, khmc, fkfs, fplx, C_xsje, C_sq FROM Sales") +
                QStringLiteral(" WHERE oper_zv = ?")),
            QString());
        // The empty titles are passed only to reach the name argument, which must differ from the
        // first dataset's for the template to tell them apart.
        in.addDataset(query(
            QStringLiteral("SELECT zvdate, zvcode, gysmc, fkfs, fplx, pjje, sqje FROM Storage "
                           "WHERE oper_zv = ?"),
            {}, QStringLiteral("FR_DataSet_qd_2")));
        return in;
    }) << QStringList{kShop,          "出入库对帐单", "客户/供应商", "顺风汽修",
                      "广州配件厂",   "RK2603020001", "销售欠款:",   "800.00",
                      "进货单据:1张", "进货欠款:",    "400.00"};
    QTest::newRow("pjxsyhb") << "pjxsyhb" << handMade()
                             << QStringList{kShop, "配件销售月汇表", "12月", "pjmc-2", "61.5"};
    QTest::newRow("zmkchzb") << "zmkchzb" << handMade()
                             << QStringList{kShop, "帐面库存汇总表", "本月结存金额", "pjbm-1",
                                            "61.50"};
    // The template the chooser does not offer is printed all the same. Its 30.50 is the value of
    // the third row (3 x 10 + 0.5), not a sum.
    QTest::newRow("zjlsz") << "zjlsz" << handMade()
                           << QStringList{kShop,  "资金流水帐", "项目/名称",
                                          "mc-3", "30.50",      "记录数:3"};
}

// Runs once per row: load the template, let the row's maker build the input from it, render,
// extract the text and look for each expected string.
void TestTemplates::everyTemplatePrints()
{
    QFETCH(QString, name);
    QFETCH(InputMaker, input);
    QFETCH(QStringList, expected);

    const auto tpl = report::load_print_template(m_kit->session(), name);
    QVERIFY2(tpl.ok(), qPrintable(tpl.error()));
    QVERIFY(!tpl->bands.isEmpty());
    // The maker is called only now because the hand-made datasets need the loaded template.
    const report::Input in = input(*tpl);
    const QString pdf = m_out.filePath(name + QStringLiteral(".pdf"));
    const Status printed = report::render_pdf(*tpl, in, pdf);
    QVERIFY2(printed.ok(), qPrintable(printed.error()));
    const QString text = pdfText(pdf);
    const QString flat = squeeze(text);
    // Both sides lose their blanks for the comparison, while the failure message shows the text as
    // extracted, which is easier to read.
    for (const QString &e : expected)
        QVERIFY2(flat.contains(squeeze(e)),
                 qPrintable(QStringLiteral("%1 missing in:\n%2").arg(e, text)));
    // No text of a template is left unfilled.
    QVERIFY2(!text.contains(QStringLiteral("{{")), qPrintable(text));
}

// Checks the layout page by page without going through a PDF, since the extracted text would not
// tell which page a caption or a sum stands on.
void TestTemplates::longListRepeatsCaptionsAndSums()
{
    // 120 receivables: the caption row on every page, the sum and the count of all of them.
    report::Dataset rows;
    // The name and the fields must be those the xsqd_qk template refers to; the values appended
    // below follow the same field order.
    rows.name = QStringLiteral("FR_DataSet_qd");
    rows.fields = {"zvdate", "zvcode", "khmc", "fkfs", "fplx", "C_sq"};
    // Numbers run from XS0001 to XS0120 and amounts from 1.25 to 150.00. Multiples of 1.25 are
    // exact in binary, so the sum carries no rounding error.
    for (int i = 1; i <= 120; ++i)
        rows.rows.append({QStringLiteral("2026-03-01"),
                          QStringLiteral("XS%1").arg(i, 4, 10, QChar(u'0')),
                          QStringLiteral("客户%1").arg(i), QStringLiteral("现金"),
                          QStringLiteral("普通发票"), i * 1.25});
    const auto tpl = report::load_print_template(m_kit->session(), QStringLiteral("xsqd_qk"));
    QVERIFY(tpl.ok());
    const report::ReportLayout layout(
        *tpl, report::list_print_input(m_kit->session(), rows, QStringLiteral("应收款(欠款)清单")));
    // Three pages or more means that the loop also sees a page that is neither the first nor the
    // last.
    QVERIFY(layout.pageCount() >= 3);
    for (int p = 0; p < layout.pageCount(); ++p)
        QVERIFY(layout.pageTexts(p).contains(QStringLiteral("尚欠金额")));
    // contains on a list compares whole texts, so the sum must stand as an item of its own, and
    // the count below keeps its blank, unlike in the PDF comparison.
    const QStringList last = layout.pageTexts(layout.pageCount() - 1);
    QVERIFY2(last.contains(QStringLiteral("9075.00")),
             qPrintable(last.join(u'|'))); // 1.25 * (1 + ... + 120)
    QVERIFY(last.contains(QStringLiteral("记录数: 120")));
    // The count belongs after the last row and must not be repeated like the captions.
    QVERIFY(!layout.pageTexts(0).contains(QStringLiteral("记录数: 120")));
}

SHOP_DB_TEST_MAIN(TestTemplates)
#include "tst_templates.moc"
