/*
 * Drives the template chooser and the report designer through a full program session, so that one
 * edit is followed from typed text to template file to printed PDF. Each test gets a fresh driver,
 * logs in and starts from the shipped templates in the Print folder. Tests open a designer through
 * the chooser, through design_report or from a list window, select a tree node, change it through
 * named controls, then compare the in-memory template, the saved JSON and the preview. A node must
 * be selected before its text or format is typed, and an expected answer must be queued before the
 * action that raises the question.
 */
#include "Designer.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "ListWindow.h"
#include "Modal.h"
#include "Printing.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "TForm_greport_select.h"
#include "TForm_zorvane.h"
#include "TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The template chooser and the designer: choosing a template, editing it through the designer's
// controls, saving to the same file, and the next print using the saved layout.
class TestDesigner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void chooserFromTheToolsMenu();
    void chooserOpensTheChosenTemplate();
    void editSaveAndPrintTheChange();
    void previewFollowsTheLayout();
    void closingWithChangesAsks();
    void missingTemplateStartsEmpty();
    void damagedTemplateIsNotOpened();
    void listWindowDesignItem();

private:
    // The folder the designer reads and saves templates in; init() creates it and fills it with
    // the shipped files.
    QString printFolder() const { return m_driver->session().workPath(QStringLiteral("Print")); }
    // Looks the window up by class name through the driver and gives null when none is open, so
    // tests use it both to wait for a designer and to prove that none appeared.
    TForm_report_design *designer() const
    {
        return qobject_cast<TForm_report_design *>(
            m_driver->window(QStringLiteral("TForm_report_design")));
    }
    // Selects a node of the designer's tree: a band, or an item of it.
    static void select(TForm_report_design *w, int band, int item = -1);
    // A local variant of the PDF reader that uses raw drawing order, so a cell's text stays
    // together instead of being spaced out to match the page.
    static QString pdfText(const QString &pdf);

    // Rebuilt by init() and dropped by cleanup(), so templates changed or damaged by one test are
    // put in place anew for the next.
    std::unique_ptr<Driver> m_driver;
};

// A failed check here makes Qt Test skip the test function, so the tests can rely on a logged-in
// session. The company name goes straight into the globals, where the print variables take it
// from.
void TestDesigner::init()
{
    m_driver = std::make_unique<Driver>();
    QVERIFY2(m_driver->ready(), qPrintable(m_driver->setupError()));
    QVERIFY(m_driver->login());
    m_driver->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("宏达汽配商行"));
    // The folder has to exist before the templates are copied into it; mkpath also succeeds when
    // it is already there.
    QDir().mkpath(printFolder());
    const auto copied = report::install_shipped_templates(printFolder());
    QVERIFY2(copied.ok(), qPrintable(copied.error()));
}

void TestDesigner::cleanup()
{
    m_driver.reset();
}

// Relies on the tree mirroring the template: top-level node n is band n, and its child m is item
// m. With the default item of -1 the band itself becomes current. The item editors act on the
// current node, so this comes before typing into them.
void TestDesigner::select(TForm_report_design *w, int band, int item)
{
    auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("bandTree"));
    QTreeWidgetItem *node = tree->topLevelItem(band);
    if (item >= 0)
        node = node->child(item);
    tree->setCurrentItem(node);
}

// On failure it returns a marker instead of an empty string, so a check for expected text fails
// and shows the marker in its message. A check that text is absent would still pass, so it needs a
// positive check beside it.
QString TestDesigner::pdfText(const QString &pdf)
{
    QProcess p;
    // Raw order: text in the order it was drawn, one cell after another.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestDesigner::chooserFromTheToolsMenu()
{
    Driver &d = *m_driver;
    QVERIFY(d.open(QStringLiteral("FZ_A")));
    QWidget *w = d.current();
    QCOMPARE(w->objectName(), QStringLiteral("TForm_greport_select"));
    QCOMPARE(w->windowTitle(), QStringLiteral("选择打印报表"));
    // The label is searched for by its text among all labels of the window, so the test doesn't
    // depend on an object name or on the label's position.
    bool labelFound = false;
    for (const QLabel *l : w->findChildren<QLabel *>())
        labelFound = labelFound || l->text() == QStringLiteral("选择要编辑的打印报表:");
    QVERIFY(labelFound);
    QCOMPARE(d.find<QPushButton>(QStringLiteral("editButton"))->text(), QStringLiteral("编辑(&B)"));
    QCOMPARE(d.find<QPushButton>(QStringLiteral("closeButton"))->text(),
             QStringLiteral("关闭(Esc)"));

    // The comparison below covers order and count as well as names, so a report added, removed or
    // moved in the chooser has to be changed here too. There are 30 titles.
    const QStringList expected = {
        "销售单",       "入库单",       "库存",         "库存盘点",       "库存盘点明细",
        "库存退货跟踪", "库存修改跟踪", "销售清单",     "销售明细",       "急件清单",
        "销售欠款清单", "进货清单",     "进货明细",     "进货欠款清单",   "客户档案",
        "供应商档案",   "预订配件",     "配件报损",     "配件调仓",       "配件排行",
        "客户排行",     "配件属性",     "收款历史",     "付款历史",       "收支登记",
        "员工档案",     "现金银行",     "出入库对帐单", "配件销售月汇表", "帐面库存汇总表"};
    auto *tree = d.find<QTreeWidget>(QStringLiteral("reportTree"));
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    QCOMPARE(titles, expected);

    // Nothing chosen: the notice, and no designer.
    QVERIFY(d.press(QStringLiteral("editButton")));
    QVERIFY(d.expectNotice(QStringLiteral("请选择您需要设计的打印单据!")));
    QVERIFY(!designer());

    // Escape closes the chooser; the events are settled before the lookup so that a close still in
    // progress isn't taken for an open window.
    QVERIFY(d.key(QStringLiteral("TForm_greport_select"), Qt::Key_Escape));
    d.settle();
    QVERIFY(!d.window(QStringLiteral("TForm_greport_select")));
}

void TestDesigner::chooserOpensTheChosenTemplate()
{
    Driver &d = *m_driver;
    QVERIFY(d.open(QStringLiteral("FZ_A")));
    auto *tree = d.find<QTreeWidget>(QStringLiteral("reportTree"));
    const QList<QTreeWidgetItem *> found =
        tree->findItems(QStringLiteral("销售欠款清单"), Qt::MatchExactly);
    // Checked before first() is called, because first() on an empty list is undefined. One exact
    // match also means the title identifies a single template.
    QCOMPARE(found.size(), 1);
    tree->setCurrentItem(found.first());
    QVERIFY(d.press(QStringLiteral("editButton")));
    // Waits instead of checking at once, because the designer may appear after the button press
    // has returned.
    QVERIFY(d.waitFor([&] { return designer() != nullptr; }));
    TForm_report_design *w = designer();
    QCOMPARE(w->windowTitle(), QStringLiteral("报表设计"));
    // Canonical paths are compared so that two spellings of one file, for instance through a
    // symbolic link, count as equal.
    QCOMPARE(QFileInfo(w->path()).canonicalFilePath(),
             QFileInfo(QDir(printFolder()).filePath(QStringLiteral("xsqd_qk.json")))
                 .canonicalFilePath());
    QCOMPARE(w->currentTemplate().title, QStringLiteral("销售欠款清单"));
    // An empty report: the preview runs on sample rows of the fields the template names.
    const report::Dataset *rows = w->previewInput().dataset(QStringLiteral("FR_DataSet_qd"));
    QVERIFY(rows);
    QVERIFY(rows->fieldIndex(QStringLiteral("C_sq")) >= 0);
    // The sample data has three rows. listWindowDesignItem() relies on this difference when it
    // expects exactly one real row.
    QCOMPARE(rows->rows.size(), 3);
    QVERIFY(!w->previewImage().isNull());
    // The tree shows the bands and their items.
    auto *bands = w->findChild<QTreeWidget *>(QStringLiteral("bandTree"));
    // This one-node-per-band match is what select() depends on when it turns band and item indexes
    // into tree nodes.
    QCOMPARE(bands->topLevelItemCount(), w->currentTemplate().bands.size());
    QCOMPARE(bands->topLevelItem(0)->child(0)->text(0), QStringLiteral("{{zv_title}}"));
}

// Follows two edits, a literal text and a number format, from the controls to the template, the
// file and the PDF. The inserted sale leaves out C_sq, which the database derives: 880 - 80 = 800.
void TestDesigner::editSaveAndPrintTheChange()
{
    Driver &d = *m_driver;
    // A receivable to print.
    QVERIFY(d.exec(
        QStringLiteral(
            "INSERT INTO Sales (zvcode, kd_bs, zvdate, khmc, fkfs, fplx, C_xsje, C_ysje, oper_zv) "
            "VALUES ('XS-0001', '4', '2026-03-01', '顺风汽修', '现金', '普通发票', 880, 80, ?)"),
        {d.globals().ShopCode}));

    TForm_report_design *w =
        design_report(d.session(), QStringLiteral("xsqd_qk"), {}, d.mainWindow());
    QVERIFY(w);
    // Typing and shortcuts go to the active window, so the test waits for activation before using
    // the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The title band's second line, then the outstanding amount cell of the detail band.
    select(w, 0, 1);
    QVERIFY(d.type(QStringLiteral("itemText"), QStringLiteral("本月欠款对帐")));
    // The whole text is compared, which shows that typing replaced the old content and didn't
    // append to it, and that the template changed before any save.
    QCOMPARE(w->currentTemplate().bands.at(0).items.at(1).text, QStringLiteral("本月欠款对帐"));
    QVERIFY(w->isModified());
    // The detail band is found by its kind because its index depends on the shipped layout.
    int detail = -1;
    for (int b = 0; b < w->currentTemplate().bands.size(); ++b)
        if (w->currentTemplate().bands.at(b).kind == report::Band::Kind::Detail)
            detail = b;
    QVERIFY(detail >= 0);
    // The amount is taken to be the last cell of the band. The check that follows confirms it, so
    // a rearranged template stops the test here and the format isn't applied to some other cell.
    const int last = int(w->currentTemplate().bands.at(detail).items.size()) - 1;
    QCOMPARE(w->currentTemplate().bands.at(detail).items.at(last).text,
             QStringLiteral("{{FR_DataSet_qd.C_sq}}"));
    select(w, detail, last);
    QVERIFY(d.type(QStringLiteral("itemFormat"), QStringLiteral(",0.00")));
    QVERIFY(d.key(QStringLiteral("TForm_report_design"), Qt::Key_S, Qt::ControlModifier));
    QVERIFY(!w->isModified());

    // The file holds the change, and the next print uses it.
    const auto saved = report::load_print_template(d.session(), QStringLiteral("xsqd_qk"));
    QVERIFY(saved.ok());
    QCOMPARE(saved->bands.at(0).items.at(1).text, QStringLiteral("本月欠款对帐"));
    QCOMPARE(saved->bands.at(detail).items.at(last).format, QStringLiteral(",0.00"));

    // Takes this shop's rows with an outstanding amount, under the dataset name that the
    // template's cells refer to. With another name the cells would find no data.
    auto rows = report::Dataset::fromQuery(
        QStringLiteral("FR_DataSet_qd"), d.db(),
        QStringLiteral("SELECT zvdate, zvcode, khmc, fkfs, fplx, C_sq FROM Sales "
                       "WHERE oper_zv = ? AND C_sq <> 0"),
        {d.globals().ShopCode});
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    // The title passed here would normally be printed on the line that was replaced by fixed text,
    // which is why it must be missing from the PDF below.
    const report::Input input =
        report::list_print_input(d.session(), *rows, QStringLiteral("应收款(欠款)清单"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    const Status printed = report::render_pdf(*saved, input, pdf);
    QVERIFY2(printed.ok(), qPrintable(printed.error()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("本月欠款对帐")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("应收款(欠款)清单")), qPrintable(text));
    // With the format ",0.00" the outstanding 800 prints as 800.00; it is below a thousand, so no
    // separator appears.
    QVERIFY2(text.contains(QStringLiteral("800.00")), qPrintable(text));

    // Saving writes the layout the program itself would write: the shipped file differs only
    // where it was changed.
    QFile file(w->path());
    // Compares the raw bytes with the loaded template written out again, so loading and saving
    // must round-trip without reordering or reformatting anything.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved->toJson());
}

void TestDesigner::previewFollowsTheLayout()
{
    Driver &d = *m_driver;
    TForm_report_design *w = design_report(d.session(), QStringLiteral("xsd"), {}, d.mainWindow());
    QVERIFY(w);
    const QImage portrait = w->previewImage();
    QVERIFY(!portrait.isNull());
    QVERIFY(portrait.height() > portrait.width());
    // The check box changes the template at once, and the next previewImage() is expected to show
    // it without events being settled in between.
    d.find<QCheckBox>(QStringLiteral("landscape"))->setChecked(true);
    QVERIFY(w->currentTemplate().landscape);
    const QImage landscape = w->previewImage();
    QVERIFY(landscape.width() > landscape.height());
    // The window's own data is what the preview shows when it gives some.
    report::Input given;
    given.setVariable(QStringLiteral("zv_khmc"), QStringLiteral("顺风汽修"));
    // Built directly instead of through design_report, to pass an input that holds a single
    // variable. It is a child of the first designer and is deleted explicitly at the end of the
    // test.
    auto *second = new TForm_report_design(w->path(), w->currentTemplate(), given, w);
    QCOMPARE(second->previewInput().variable(QStringLiteral("zv_khmc")).toString(),
             QStringLiteral("顺风汽修"));
    // The given input is completed, not replaced: zv_khmc keeps the given value while zv_code and
    // the dataset, which weren't given, come from the samples.
    QVERIFY(second->previewInput().hasVariable(QStringLiteral("zv_code")));
    QVERIFY(second->previewInput().dataset(QStringLiteral("FR_DataSet")));
    const report::ReportLayout layout(second->currentTemplate(), second->previewInput());
    QVERIFY(layout.pageTexts(0).join(u'|').contains(QStringLiteral("顺风汽修")));
    delete second;
}

void TestDesigner::closingWithChangesAsks()
{
    Driver &d = *m_driver;
    const QString path = QDir(printFolder()).filePath(QStringLiteral("bank.json"));
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The bytes are kept for the comparison after the No answer. The file is closed again so that
    // the designer can write to the path and a later open reads from the start.
    const QByteArray before = original.readAll();
    original.close();

    // Answered No: closed, the file as it was.
    TForm_report_design *w = design_report(d.session(), QStringLiteral("bank"), {}, d.mainWindow());
    QVERIFY(w);
    // Becomes null when the window is destroyed, so the test can tell destruction from mere hiding
    // without touching a dangling pointer.
    QPointer<TForm_report_design> guard(w);
    select(w, 0, 0);
    QVERIFY(d.type(QStringLiteral("itemText"), QStringLiteral("改过的标题")));
    // Queued before the button is pressed, because the question is raised while the press is being
    // handled. False stands for No.
    d.answer(QStringLiteral("报表已修改,是否保存？"), false);
    QVERIFY(d.press(QStringLiteral("closeButton")));
    d.settle();
    QVERIFY(guard.isNull());
    QVERIFY(d.messages().texts().contains(QStringLiteral("报表已修改,是否保存？")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    original.close();

    // Answered Yes: saved on the way out.
    w = design_report(d.session(), QStringLiteral("bank"), {}, d.mainWindow());
    select(w, 0, 0);
    QVERIFY(d.type(QStringLiteral("itemText"), QStringLiteral("改过的标题")));
    d.answer(QStringLiteral("报表已修改,是否保存？"), true);
    // Escape is used here instead of the button, so both ways of closing are shown to ask the
    // question.
    QVERIFY(d.key(QStringLiteral("TForm_report_design"), Qt::Key_Escape));
    d.settle();
    const auto saved = report::Template::load(path);
    QVERIFY(saved.ok());
    QCOMPARE(saved->bands.at(0).items.at(0).text, QStringLiteral("改过的标题"));

    // Unchanged: closes without asking.
    d.messages().clear();
    w = design_report(d.session(), QStringLiteral("bank"), {}, d.mainWindow());
    QVERIFY(d.press(QStringLiteral("closeButton")));
    d.settle();
    // The log was cleared before this designer opened, since it still held the two earlier
    // questions. An empty log now means that closing an unmodified template asks nothing.
    QVERIFY(d.messages().texts().isEmpty());
}

// A missing file is a valid start for a new layout, unlike a damaged one. The new template takes
// its name from the argument and has no bands.
void TestDesigner::missingTemplateStartsEmpty()
{
    Driver &d = *m_driver;
    const QString path = QDir(printFolder()).filePath(QStringLiteral("newlist.json"));
    QVERIFY(!QFile::exists(path));
    TForm_report_design *w =
        design_report(d.session(), QStringLiteral("newlist"), {}, d.mainWindow());
    QVERIFY(w);
    QCOMPARE(w->currentTemplate().name, QStringLiteral("newlist"));
    QVERIFY(w->currentTemplate().bands.isEmpty());
    // A detail band with one text item, then remove a band again.
    QVERIFY(d.press(QStringLiteral("addBandButton")));
    // Nothing was chosen before these presses, so they show the defaults: the saved file later
    // proves a Detail band bound to FR_DataSet, with the item inside it.
    QVERIFY(d.press(QStringLiteral("addItemButton")));
    QVERIFY(d.type(QStringLiteral("itemText"), QStringLiteral("{{FR_DataSet.pjbm}}")));
    d.find<QComboBox>(QStringLiteral("newBandKind"))->setCurrentIndex(0);
    QVERIFY(d.press(QStringLiteral("addBandButton")));
    QCOMPARE(w->currentTemplate().bands.size(), 2);
    // The title band was added second but sits at index 0, ahead of the detail band. It is also
    // the current one, so the remove button takes it away and the detail band stays.
    QCOMPARE(w->currentTemplate().bands.at(0).kind, report::Band::Kind::Title);
    QVERIFY(d.press(QStringLiteral("removeBandButton")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    const auto saved = report::Template::load(path);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(saved->name, QStringLiteral("newlist"));
    QCOMPARE(saved->bands.size(), 1);
    QCOMPARE(saved->bands.at(0).kind, report::Band::Kind::Detail);
    QCOMPARE(saved->bands.at(0).dataset, QStringLiteral("FR_DataSet"));
    QCOMPARE(saved->bands.at(0).items.at(0).text, QStringLiteral("{{FR_DataSet.pjbm}}"));
    // The preview shows sample rows of the field the text names.
    const report::ReportLayout layout(w->currentTemplate(), w->previewInput());
    // Sample values are built from the field name and the row number, so pjbm-2 is the second
    // sample row of the field typed above.
    QVERIFY(layout.pageTexts(0).contains(QStringLiteral("pjbm-2")));
    // Removing the item.
    select(w, 0, 0);
    QVERIFY(d.press(QStringLiteral("removeItemButton")));
    QVERIFY(w->currentTemplate().bands.at(0).items.isEmpty());
}

// A file that exists but can't be parsed yields no designer and a single message box naming the
// file. Opening it as an empty layout would let a save overwrite what the user had.
void TestDesigner::damagedTemplateIsNotOpened()
{
    Driver &d = *m_driver;
    QFile file(QDir(printFolder()).filePath(QStringLiteral("kc.json")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ \"bands\": [ ");
    file.close();
    QVERIFY(!design_report(d.session(), QStringLiteral("kc"), {}, d.mainWindow()));
    QVERIFY(!designer());
    QCOMPARE(d.messages().boxes().size(), 1);
    QVERIFY(d.messages().boxes().at(0).text.contains(QStringLiteral("kc.json")));
}

void TestDesigner::listWindowDesignItem()
{
    Driver &d = *m_driver;
    ListWindowSetup setup;
    setup.className = QStringLiteral("TForm_test_list");
    setup.caption = QStringLiteral("客户档案");
    setup.templateName = QStringLiteral("khda");
    setup.columns = {GridColumn("khmc", "客户名称")};
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Customer (khmc, oper_zv) VALUES ('顺风汽修', ?)"),
                   {d.globals().ShopCode}));
    auto *list = new ListWindow(d.session(), setup, d.mainWindow());
    // The lambda captures the local driver reference, so it may run only while this test function
    // is active.
    list->setQueryBuilder([&] {
        return std::optional<ListQuery>(ListQuery{
            QStringLiteral("SELECT khmc FROM Customer WHERE oper_zv = ?"), {d.globals().ShopCode}});
    });
    list->addStandardMenu();
    openModal(list);
    // Fills the grid before the design action runs; the designer's preview is built from the rows
    // loaded here.
    QVERIFY(list->search());
    QAction *design = list->findChild<QAction *>(QStringLiteral("designAction"));
    QVERIFY(design);
    design->trigger();
    QVERIFY(d.waitFor([&] { return designer() != nullptr; }));
    TForm_report_design *w = designer();
    QCOMPARE(w->currentTemplate().name, QStringLiteral("khda"));
    // The preview shows the window's rows.
    const report::Dataset *rows = w->previewInput().dataset(QStringLiteral("FR_DataSet_qd"));
    QVERIFY(rows);
    // One row, not three, proves that the preview uses the window's rows and not the generated
    // samples.
    QCOMPARE(rows->rows.size(), 1);
    QCOMPARE(rows->value(0, QStringLiteral("khmc")).toString(), QStringLiteral("顺风汽修"));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
SHOP_DB_TEST_MAIN(TestDesigner)
#include "tst_designer.moc"
