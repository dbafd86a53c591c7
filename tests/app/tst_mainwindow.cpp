/*
 * Runs the whole program through a Driver and checks how the main window reacts to menu items,
 * rights, keys, reminders and ways of leaving. A test prepares rows in the database, logs in, then
 * opens an item, presses a button or sends a key, and reads back the current window, the notices
 * and the message boxes. Windows opened from the menu are mostly plain dialogs built by
 * recordingWindow, whose properties show what the main window passed on. Whatever login has to
 * pick up must be written before d->login(); later changes need a call that makes the main window
 * read them again.
 */
#include "Billing.h"
#include "DesktopSettings.h"
#include "Driver.h"
#include "ExitDialog.h"
#include "Globals.h"
#include "HelpWindow.h"
#include "MainMenu.h"
#include "Passwords.h"
#include "RightCodes.h"
#include "Session.h"
#include "SingleInstance.h"
#include "SystemParameters.h"
#include "TForm_user.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "UserAccounts.h"
#include "Weekday.h"
#include "WindowTable.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// A stand-in for the window of every menu item: named after the item, it keeps what the main
// window handed over.
QDialog *recordingWindow(const WindowContext &context)
{
    // The context's parent takes the dialog into Qt's object tree, so the raw pointer returned
    // here is not a second owner.
    auto *w = new QDialog(context.parent);
    // Tests recognise the opened window by this name and also send keys to it by name, for example
    // to "KC_A" in forcedExit.
    w->setObjectName(context.item);
    // The fixed title is a marker. If a test still finds it, the main window left the title alone;
    // if it finds another, the title was set after this function returned. querySubmenus has rows
    // for both cases.
    w->setWindowTitle(QStringLiteral("own caption"));
    // These are dynamic properties, so a plain QDialog can carry them and no subclass is needed.
    // An argument that was never given reads back as an empty string, which
    // salesHistoryNeedsItsRight relies on.
    w->setProperty("argument", context.argument);
    w->setProperty("caption", context.caption);
    // The payload stays a QVariant because its type depends on how the window was opened: a
    // BillingClerk for XS_A in billingStep, the value true for KC_K and the text "1" for XS_K in
    // remindersPanel.
    w->setProperty("payload", context.payload);
    w->resize(300, 200);
    return w;
}

// Each Driver gets the address of this table from init(), so the table has to outlive them all. A
// function-local static does: it is filled on the first call and stays until the process ends.
const WindowTable &recordingTable()
{
    static const WindowTable table = [] {
        WindowTable t;
        // Going through the menu table itself means a new command gets its recorder without a
        // change here. Submenus, separators and hidden keys are not commands and get none.
        for (const MenuItem &item : main_menu_items())
            if (item.kind == MenuItem::Command)
                t.add(item.name, recordingWindow);
        return t;
    }();
    return table;
}

} // namespace

// The main window: menu, rights, navigation, shortcuts, billing step, exit and hotkeys.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase runs once, while init and cleanup run around
    // every test and around every row of a test that has a _data function.
    void initTestCase();
    void init();
    void cleanup();

    void menuItems();
    void menuBar();
    void menuTableIsWholeMenu();
    void rightsEnableItems_data();
    void rightsEnableItems();
    void noRightsDisableEveryGuardedItem();
    void salesHistoryNeedsItsRight();
    void querySubmenus_data();
    void querySubmenus();
    void dictionaryPages();
    void navigationPanel();
    void statusBarAfterLogin();
    void spaceAndEnter_data();
    void spaceAndEnter();
    void billingStep_data();
    void billingStep();
    void hotkeysBeforeLogin();
    void forcedExit();
    void lockKeyWorksOverModalWindows();
    void closingGoesThroughExitDialog();
    void helpAndWebAddresses();
    void desktopPrograms();
    void shellAfterUserChange();
    void remindersPanel();
    void minimisingMinimisesAll();
    void singleInstance();

private:
    void setRights(const QString &rights);
    bool setParameter(const QString &column, const QString &value);

    // Built in init() and destroyed in cleanup(), so a test or data row can change rights,
    // parameters and rows without undoing them.
    std::unique_ptr<Driver> d;
};

void TestMainWindow::initTestCase()
{
    // Desktop settings are read from a test folder, never from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestMainWindow::init()
{
    // The table is handed over by address, so the Driver uses the recorders instead of a table of
    // its own.
    d = std::make_unique<Driver>(&recordingTable());
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
}

void TestMainWindow::cleanup()
{
    // Destroying the Driver here matters because the assignment in init() builds the new one
    // before it drops the old one. Without this reset two Drivers would exist at the same time
    // between tests.
    d.reset();
}

// Replaces the user's whole rights text and lets the main window apply it. The row must be written
// first, because reapplyRights() takes the text from there. QVERIFY leaves only this helper when
// it fails: the test is marked as failed, but its caller runs on with the old rights.
void TestMainWindow::setRights(const QString &rights)
{
    QVERIFY(d->exec(QStringLiteral("UPDATE TableUsers SET QX = ? WHERE MC = ?"),
                    {rights, Driver::userName()}));
    d->mainWindow()->reapplyRights();
}

// A column name cannot be a bound value in SQL, so it is put into the statement as text, while the
// value is bound. The update has no WHERE and so reaches every row. Unlike setRights, this does
// not tell the main window, and the caller must check the result.
bool TestMainWindow::setParameter(const QString &column, const QString &value)
{
    // Column names come from the test itself.
    return d->exec(QStringLiteral("UPDATE ParameterPrice SET %1 = ?").arg(column), {value});
}

// An item carries its caption and right; it is enabled while the user holds the right (and the
// right of its submenu), and an item without a right always is.
void TestMainWindow::menuItems()
{
    struct Item
    {
        // Names and rights are plain ASCII and are read as Latin-1; captions hold Chinese text and
        // have to go through fromUtf8.
        const char *name;
        const char *caption;
        const char *right;
        bool rightAloneEnables; // false: its submenu needs a right too
    };
    const Item items[] = {
        {"XS_A", "&A.销售单", "zv90", true},        // a window item
        {"ZW_A_1", "1.收款", "zv151", false},       // an item of a guarded submenu
        {"TJ_J", "&J.图形统计分析", "zv193", true}, // a submenu
        {"XT_G", "&G.更换用户", "", true},          // an item without a right
        {"XS", "销售管理", "", true},               // a menu of the bar
    };
    QVERIFY(d->login());
    // The user holds every right.
    for (const Item &i : items) {
        QAction *a = d->action(QLatin1String(i.name));
        QVERIFY2(a, i.name);
        QCOMPARE(a->text(), QString::fromUtf8(i.caption));
        const MenuItem *item = main_menu_item(QLatin1String(i.name));
        QVERIFY2(item, i.name);
        QCOMPARE(item->right, QString::fromLatin1(i.right));
        QVERIFY2(a->isEnabled(), i.name);
    }
    // With no rights at all, only the two entries with an empty right, XT_G and XS, stay enabled.
    setRights(QString());
    for (const Item &i : items)
        QCOMPARE(d->action(QLatin1String(i.name))->isEnabled(), QByteArray(i.right).isEmpty());
    for (const Item &i : items) {
        if (QByteArray(i.right).isEmpty())
            continue;
        // Stars close off a code on both sides in the stored text, as in "*zv90*". Each pass
        // replaces the previous rights, so exactly one code is held at a time.
        setRights(QStringLiteral("*%1*").arg(QLatin1String(i.right)));
        // XS_A comes on with zv90 alone. ZW_A_1 stays off with zv151 alone, because its submenu
        // ZW_A is still disabled.
        QVERIFY2(d->action(QLatin1String(i.name))->isEnabled() == i.rightAloneEnables, i.name);
    }
}

// The bar in its order, the keys that are in no menu, and the submenus that are lists.
void TestMainWindow::menuBar()
{
    QVERIFY(d->login());
    QStringList bar;
    // actions() lists the menus in the order they are shown, so the comparison below checks the
    // order as well as the names.
    for (QAction *a : d->mainWindow()->findChild<QMenuBar *>()->actions())
        bar << a->objectName();
    QCOMPARE(bar, QStringList({"XT", "JH", "KC", "XS", "ZW", "TJ", "KH", "ZL", "FZ", "DX", "BZ"}));

    QCOMPARE(d->action(QStringLiteral("BZ_A"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // Qt::Key_Return is the main Enter key; the one on the number pad has its own code,
    // Qt::Key_Enter, and is not covered here.
    const QList<std::pair<const char *, QKeySequence>> hidden = {
        {"Esc", QKeySequence(Qt::Key_Escape)},
        {"Space", QKeySequence(Qt::Key_Space)},
        {"Enter", QKeySequence(Qt::Key_Return)}};
    for (const auto &[name, keys] : hidden) {
        QAction *a = d->action(QLatin1String(name));
        QVERIFY2(a, name);
        QCOMPARE(a->shortcut(), keys);
        // Hidden items are in no menu: the main window alone holds them.
        QCOMPARE(a->associatedObjects().size(), 1);
    }

    // The style and picture submenus.
    QStringList styles;
    // A separator is written as "-" so that its place, right after the default style, is part of
    // the comparison.
    for (QAction *a : d->action(QStringLiteral("FZ_B"))->menu()->actions())
        styles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(styles, QStringList({QStringLiteral("默认风络"), QStringLiteral("-"),
                                  QStringLiteral("1.风格一"), QStringLiteral("2.风格二"),
                                  QStringLiteral("3.风格三"), QStringLiteral("4.风格四"),
                                  QStringLiteral("5.风格五"), QStringLiteral("6.风格六"),
                                  QStringLiteral("7.风格七"), QStringLiteral("8.风格八"),
                                  QStringLiteral("9.风格九"), QStringLiteral("10.风格十"),
                                  QStringLiteral("11.风格十一")}));
    QStringList pictures;
    for (QAction *a : d->action(QStringLiteral("FZ_0"))->menu()->actions())
        pictures << a->text();
    QCOMPARE(pictures, QStringList({QStringLiteral("1.主窗体图片"), QStringLiteral("2.主窗体背景"),
                                    QStringLiteral("3.主窗体文字")}));
    QCOMPARE(d->mainWindow()->windowTitle(), QStringLiteral("Zorvane汽配管理软件V10.1(服务器)"));
    QCOMPARE(d->find<QLabel>(QStringLiteral("lbl_title"))->text(),
             QStringLiteral("汽配管理系统V10.1"));
}

void TestMainWindow::menuTableIsWholeMenu()
{
    // Every right code that enables a menu item belongs to one item, and every item's code is a
    // right code of the rights pages.
    QSet<QString> codes;
    for (const RightCode &r : right_codes())
        codes.insert(r.code);
    QSet<QString> used;
    for (const MenuItem &item : main_menu_items()) {
        // Items without a right share the empty text, which the check for duplicates below would
        // otherwise reject.
        if (item.right.isEmpty())
            continue;
        QVERIFY2(codes.contains(item.right), qPrintable(item.name));
        QVERIFY2(!used.contains(item.right), qPrintable(item.right));
        used.insert(item.right);
    }
    // The checks in the loop would still pass if a guarded item were lost from the table; this
    // total would not. Adding or removing a guarded item means changing the number.
    QCOMPARE(used.size(), 126);
}

void TestMainWindow::rightsEnableItems_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // "zv1" is also the beginning of "zv10", so a search without the closing star would wrongly
    // enable XT_A here.
    QTest::newRow("zv10 does not grant zv1")
        << "*zv10*" << QStringList{"XT", "XT_G", "XT_H", "XT_I"}
        << QStringList{"XT_A", "XT_B", "XT_C"};
    QTest::newRow("zv1 alone") << "*zv1*" << QStringList{"XT_A"} << QStringList{"XT_B", "XT_E"};
    QTest::newRow("case ignored") << "*ZV90*,*Zv20*" << QStringList{"XS_A", "JH_A"}
                                  << QStringList{"XS_C", "JH_C"};
    // ZW_A_1 and ZW_A_3 are on because both their own codes and the submenu's zv150 are held.
    // ZW_A_2 stays off although its submenu is open.
    QTest::newRow("submenu with its items")
        << "*zv150*,*zv151*,*zv153*" << QStringList{"ZW_A", "ZW_A_1", "ZW_A_3"}
        << QStringList{"ZW_A_2", "ZW_B"};
    // Here the codes of items are held but not those of the submenus above them. ZW_A_1 has its
    // zv151, yet without zv150 it must stay disabled.
    QTest::newRow("items of a disabled submenu")
        << "*zv151*,*zv7*,*zv22*" << QStringList{"XT", "ZW", "JH"}
        << QStringList{"XT_F", "XT_F_1", "ZW_A", "ZW_A_1", "JH_B", "JH_B_1"};
    // KH and FZ_B are enabled although zv221 is the only code held, so neither needs a right. The
    // ZL_A pages stay off together with ZL_A.
    QTest::newRow("dictionary pages follow their submenu")
        << "*zv221*" << QStringList{"ZL_B", "KH", "FZ_B"}
        << QStringList{"ZL_A", "ZL_A_1", "ZL_A_16", "KH_A"};
}

void TestMainWindow::rightsEnableItems()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QVERIFY(d->login());
    setRights(rights);
    // setRights writes only to the table, so finding the new text in the globals shows that
    // reapplyRights() read it back.
    QCOMPARE(d->globals().UserRights, rights);
    // std::as_const keeps the range-for from detaching the Qt list, which would copy it.
    for (const QString &name : std::as_const(enabled))
        QVERIFY2(d->action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : std::as_const(disabled))
        QVERIFY2(!d->action(name)->isEnabled(), qPrintable(name));
    // A disabled submenu cannot be opened from the menu bar either.
    if (!d->action(QStringLiteral("ZW_A"))->isEnabled())
        QVERIFY(!d->action(QStringLiteral("ZW_A"))->menu()->menuAction()->isEnabled());
    // The navigation button of a disabled item is disabled and does nothing.
    auto *collect = d->find<QToolButton>(QStringLiteral("nav_ZW_A_1"));
    QVERIFY(collect);
    // Only the row "submenu with its items" expects both to be enabled; in the other rows both are
    // disabled.
    QCOMPARE(collect->isEnabled(), d->action(QStringLiteral("ZW_A_1"))->isEnabled());
}

void TestMainWindow::noRightsDisableEveryGuardedItem()
{
    QVERIFY(d->login());
    setRights(QString());
    for (const MenuItem &item : main_menu_items()) {
        // Separators and hidden key actions are not entries a user can pick from a menu, so the
        // rule below is not applied to them.
        if (item.kind == MenuItem::Separator || item.kind == MenuItem::Hidden)
            continue;
        QAction *a = d->action(item.name);
        bool parentOn = true;
        // Climbs from the item to the bar and ends when no parent is found. One ancestor that
        // needs a right is enough to expect the item disabled, even if the item itself needs none.
        // For an item of the bar the loop does not run, and only its own right counts.
        for (const MenuItem *p = main_menu_item(item.parent); p; p = main_menu_item(p->parent))
            parentOn = parentOn && p->right.isEmpty();
        QCOMPARE(a->isEnabled(), item.right.isEmpty() && parentOn);
    }
    // A disabled item opens nothing, whatever reaches it.
    QVERIFY(d->open(QStringLiteral("XS_A")));
    // open() returns true even though the item is disabled, so the proof is that no other window
    // has become the current one.
    QCOMPARE(d->current(), d->mainWindow());
}

void TestMainWindow::salesHistoryNeedsItsRight()
{
    QVERIFY(d->login());
    // zv91 opens the submenu XS_B, but zv92, the right of XS_B_1 itself, is left out; its
    // neighbour zv93 must not make up for it.
    setRights(QStringLiteral("*zv91*,*zv93*,*zv20*,*zv21*"));
    QVERIFY(d->action(QStringLiteral("XS_B"))->isEnabled());
    QVERIFY(!d->action(QStringLiteral("XS_B_1"))->isEnabled());
    QVERIFY(d->open(QStringLiteral("XS_B_1")));
    QCOMPARE(d->current(), d->mainWindow());
    // Unlike open(), press() returns false when the button is disabled, hence the negated check.
    QVERIFY(!d->press(QStringLiteral("nav_XS_ls_dh")));
    QCOMPARE(d->current(), d->mainWindow());

    // With the right, both ways open the history by number: the menu with its kind, the
    // navigation panel with none.
    setRights(QStringLiteral("*zv91*,*zv92*,*zv21*,*zv22*"));
    QVERIFY(d->open(QStringLiteral("XS_B_1")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("XS_B_1"));
    QCOMPARE(d->current()->property("argument").toString(), QStringLiteral("XS"));
    // The window must be gone before the next way is tried, otherwise the checks on current()
    // could be met by the window that is still open.
    d->current()->close();
    d->settle();
    QVERIFY(d->press(QStringLiteral("nav_XS_ls_dh")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("XS_B_1"));
    QCOMPARE(d->current()->property("argument").toString(), QString());
    d->current()->close();
    d->settle();
    // The button nav_JH_ls_dh is on the purchase page, which has index 1, so that page is brought
    // to the front first.
    d->mainWindow()->showNavigationPage(1);
    QVERIFY(d->press(QStringLiteral("nav_JH_ls_dh")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("JH_B_1"));
    QCOMPARE(d->current()->property("argument").toString(), QString());
}

void TestMainWindow::querySubmenus_data()
{
    // menuCaption is the text in the menu with its number, windowCaption the title of the opened
    // window. Rows with "own caption" expect the main window to leave the title alone, which is
    // the case for the kinds RK and XS.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("windowCaption");
    QTest::newRow("RK 1") << "JH_B_1"
                          << "1.入库历史(单号)查询"
                          << "RK"
                          << "own caption";
    QTest::newRow("RK 4") << "JH_B_4"
                          << "4.未入库单据查询(保存)"
                          << "RK"
                          << "own caption";
    QTest::newRow("DH 1") << "JH_D_1"
                          << "1.订货历史(单号)查询"
                          << "DH"
                          << "订货历史(单号)查询";
    QTest::newRow("DH 2") << "JH_D_2"
                          << "2.订货历史(明细)查询"
                          << "DH"
                          << "订货历史(明细)查询";
    QTest::newRow("DH 3") << "JH_D_3"
                          << "3.订货单据查询(待审核)"
                          << "DH"
                          << "订货单据查询(待审核)";
    QTest::newRow("DH 4") << "JH_D_4"
                          << "4.未订货单据查询(保存)"
                          << "DH"
                          << "未订货单据查询(保存)";
    QTest::newRow("RD 2") << "JH_F_2"
                          << "2.调拨历史(明细)查询"
                          << "RD"
                          << "调拨历史(明细)查询";
    QTest::newRow("RT 3") << "JH_H_3"
                          << "3.退货单据查询(待审核)"
                          << "RT"
                          << "退货单据查询(待审核)";
    QTest::newRow("XS 1") << "XS_B_1"
                          << "1.销售历史(单号)查询"
                          << "XS"
                          << "own caption";
    QTest::newRow("XS 3") << "XS_B_3"
                          << "3.销售单据查询(待审核)"
                          << "XS"
                          << "own caption";
    QTest::newRow("YS 4") << "XS_D_4"
                          << "4.未预售单据查询(保存)"
                          << "YS"
                          << "未预售单据查询(保存)";
    QTest::newRow("BJ 1") << "XS_F_1"
                          << "1.报价历史(单号)查询"
                          << "BJ"
                          << "报价历史(单号)查询";
    // The menu text and the window title differ in wording here, not just by the leading number,
    // so the title cannot be made by cutting "3." off the caption. The row "BJ 4" is the same
    // case.
    QTest::newRow("BJ 3") << "XS_F_3"
                          << "3.待审核报价单据查询"
                          << "BJ"
                          << "报价单据查询(待审核)";
    QTest::newRow("BJ 4") << "XS_F_4"
                          << "4.保存未报价单据查询"
                          << "BJ"
                          << "未报价单据查询(保存)";
    QTest::newRow("DB 3") << "XS_H_3"
                          << "3.调拨单据查询(待审核)"
                          << "DB"
                          << "调拨单据查询(待审核)";
    QTest::newRow("XT 1") << "XS_J_1"
                          << "1.退货历史(单号)查询"
                          << "XT"
                          << "退货历史(单号)查询";
    QTest::newRow("XT 2") << "XS_J_2"
                          << "2.退货历史(明细)查询"
                          << "XT"
                          << "退货历史(明细)查询";
    // The window title is the same as in the row "RT 3", so only the kind, XT or RT, tells sales
    // returns from purchase returns.
    QTest::newRow("XT 3") << "XS_J_3"
                          << "3.退货单据查询(待审核)"
                          << "XT"
                          << "退货单据查询(待审核)";
    QTest::newRow("XT 4") << "XS_J_4"
                          << "4.未退货单据查询(保存)"
                          << "XT"
                          << "未退货单据查询(保存)";
}

void TestMainWindow::querySubmenus()
{
    QFETCH(QString, item);
    QFETCH(QString, menuCaption);
    QFETCH(QString, kind);
    QFETCH(QString, windowCaption);
    QVERIFY(d->login());
    QCOMPARE(d->action(item)->text(), menuCaption);
    QVERIFY(d->open(item));
    QWidget *w = d->current();
    QCOMPARE(w->objectName(), item);
    QCOMPARE(w->property("argument").toString(), kind);
    QCOMPARE(w->windowTitle(), windowCaption);
    // recordingWindow does not make its dialog modal, so the modality seen here comes from the way
    // the main window shows it.
    QVERIFY(w->isModal());
}

void TestMainWindow::dictionaryPages()
{
    QVERIFY(d->login());
    const QStringList pages = {"车型品牌", "车型",     "产地",     "单位",
                               "仓库",     "货位",     "配件分类", "付款方式",
                               "发票类型", "运输方式", "包装方式", "退货原因",
                               "客户分类", "客户区域", "收支帐户", "收支项目"};
    // Item names count from 1 and the arguments from 0. ZL_A_5 therefore carries the argument "4",
    // which is pages[4], the warehouse page.
    for (int i = 0; i < 16; ++i) {
        const QString item = QStringLiteral("ZL_A_%1").arg(i + 1);
        QCOMPARE(d->action(item)->text(), QStringLiteral("%1.%2").arg(i + 1).arg(pages[i]));
        QCOMPARE(main_menu_item(item)->argument, QString::number(i));
    }
    QVERIFY(d->open(QStringLiteral("ZL_A_5")));
    QCOMPARE(d->current()->property("argument").toString(), QStringLiteral("4"));
}

void TestMainWindow::navigationPanel()
{
    QVERIFY(d->login());
    TForm_zorvane *main = d->mainWindow();
    QCOMPARE(TForm_zorvane::navigationPages(),
             QStringList({"销售管理", "进货管理", "库存管理", "往来帐务", "统计分析", "客户管理"}));
    // The sales page is shown first.
    QCOMPARE(main->navigationPage(), 0);
    // One list for each page, holding the button names without "nav_". The same item may be on
    // several pages, as KC_A is on the first three. XS_ls_dh and JH_ls_dh are not menu items:
    // these buttons open XS_B_1 and JH_B_1.
    const QList<QStringList> pages = {
        {"XS_A", "XS_C", "XS_E", "XS_G", "XS_I", "KC_A", "ZW_A_1", "TJ_A_1", "TJ_E", "TJ_F",
         "XS_ls_dh"},
        {"JH_C", "JH_A", "JH_E", "KC_A", "ZW_B_1", "JH_G", "TJ_B_1", "JH_I", "KC_K", "JH_ls_dh"},
        {"KC_A", "KC_B", "KC_I", "KC_F", "KC_C", "KC_D", "KC_E"},
        {"ZW_A_1", "ZW_E", "ZW_B_1", "ZW_D_1", "ZW_A_2", "ZW_B_2", "ZW_C_1", "ZW_C_2"},
        {"TJ_A_1", "TJ_B_1", "TJ_F", "TJ_E", "TJ_C", "TJ_D", "TJ_H", "TJ_I"},
        {"KH_A", "KH_B", "ZL_A_1", "ZL_D", "XT_C", "FZ_C"},
    };
    // Runs parallel to the lists above: position p is the page number and also picks the expected
    // buttons, so both must keep the same order.
    const QStringList keys = {"XS", "JH", "KC", "ZW", "TJ", "KH"};
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY(d->press(QStringLiteral("nav_page_") + keys[p]));
        QCOMPARE(main->navigationPage(), p);
        // Buttons are searched inside their own page and not in the whole window, because an
        // item's button can occur on more than one page.
        QWidget *page = main->findChild<QWidget *>(QStringLiteral("nav_") + keys[p]);
        QVERIFY(page);
        QStringList buttons;
        // findChildren returns siblings in the order they were added to the page, so the order of
        // the buttons is checked too. mid(4) cuts off "nav_": "nav_XS_A" becomes "XS_A".
        for (QToolButton *b : page->findChildren<QToolButton *>())
            buttons << b->objectName().mid(4);
        QCOMPARE(buttons, pages[p]);
    }
    // A button opens its item's window.
    QVERIFY(d->press(QStringLiteral("nav_ZL_A_1")));
    // The loop ended on the customer page, the only one with a ZL_A_1 button, so that button was
    // there to be pressed.
    QCOMPARE(d->current()->objectName(), QStringLiteral("ZL_A_1"));
    QCOMPARE(d->current()->property("argument").toString(), QStringLiteral("0"));
}

void TestMainWindow::statusBarAfterLogin()
{
    QVERIFY(d->login());
    const Globals &g = d->globals();
    const QDate today = QDate::currentDate();
    QCOMPARE(d->find<QLabel>(QStringLiteral("status_date"))->text(),
             QStringLiteral("当前日期：") + today.toString(QStringLiteral("yyyy年MM月dd日")) +
                 QStringLiteral("   ") + weekday_name(today));
    QCOMPARE(d->find<QLabel>(QStringLiteral("status_computer"))->text(),
             QStringLiteral("计算机名：") + g.ComputerName + QStringLiteral("  IP：") +
                 g.ComputerIP);
    QCOMPARE(d->find<QLabel>(QStringLiteral("status_user"))->text(),
             QStringLiteral("当前帐套：zvqpdata    用户名：") + Driver::userName() +
                 QStringLiteral("  "));
    // MM and dd always give two digits, so the fifth of March ends in "0305". With this fixed
    // width, comparing the texts gives the same order as comparing the dates.
    QCOMPARE(g.TodayYMD, today.toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(g.TodayYM, today.toString(QStringLiteral("yyyyMM")));
    QCOMPARE(g.TodayY, today.toString(QStringLiteral("yyyy")));
    // The system parameters were loaded when the window was shown.
    QVERIFY(!g.parameters.isEmpty());
}

void TestMainWindow::spaceAndEnter_data()
{
    QTest::addColumn<QString>("xs_space");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opened");
    const QString all = all_rights_text();
    QTest::newRow("Space, pre-sale") << "YSD" << all << int(Qt::Key_Space) << "XS_C";
    QTest::newRow("Space, sales order") << "XSD" << all << int(Qt::Key_Space) << "XS_A";
    // An empty parameter falls back to the sales order, just like "XSD"; only "YSD" selects the
    // pre-sale window.
    QTest::newRow("Space, anything else") << "" << all << int(Qt::Key_Space) << "XS_A";
    // The user may open XS_A but not XS_C. The key must then do nothing and not fall back to the
    // sales order.
    QTest::newRow("Space, pre-sale not allowed") << "YSD"
                                                 << "*zv90*" << int(Qt::Key_Space) << "";
    // The parameter is "YSD" here as well, which shows that it steers Space and has no effect on
    // Enter.
    QTest::newRow("Enter, receipt") << "YSD" << all << int(Qt::Key_Return) << "JH_A";
    QTest::newRow("Enter, receipt not allowed") << "YSD"
                                                << "*zv90*,*zv96*" << int(Qt::Key_Return) << "";
}

void TestMainWindow::spaceAndEnter()
{
    QFETCH(QString, xs_space);
    QFETCH(QString, rights);
    QFETCH(int, key);
    QFETCH(QString, opened);
    QVERIFY(setParameter(QStringLiteral("xs_space"), xs_space));
    // The rights are written directly because setRights would also refresh the main window, and
    // nobody is logged in yet.
    QVERIFY(d->exec(QStringLiteral("UPDATE TableUsers SET QX = ? WHERE MC = ?"),
                    {rights, Driver::userName()}));
    QVERIFY(d->login());
    QVERIFY(d->key(QStringLiteral("TForm_zorvane"), key));
    if (opened.isEmpty())
        QCOMPARE(d->current(), d->mainWindow());
    else
        QCOMPARE(d->current()->objectName(), opened);
}

void TestMainWindow::billingStep_data()
{
    QTest::addColumn<QString>("ckmmkd");
    // An empty optional means that the password box is cancelled, which is different from
    // confirming it with some text.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("zdy"); // "" = no window
    // When no password is asked for, the logged-in user is expected as the biller.
    QTest::newRow("no billing password")
        << "0" << std::optional<QString>() << "" << Driver::userName();
    // Cancelling is silent: neither a notice nor a window may follow.
    QTest::newRow("cancelled") << "1" << std::optional<QString>() << ""
                               << "";
    QTest::newRow("wrong") << "1" << std::optional<QString>(QStringLiteral("nobody"))
                           << "您的开单【密码】不正确,请重新点击菜单进入！"
                           << "";
    // The password itself is correct in this row and the next. These people are refused because of
    // a flag in their staff row: yxx_bs is "0" here, kdy_bs is "0" for the clerk.
    QTest::newRow("not a valid biller") << "1" << std::optional<QString>(QStringLiteral("gone-1"))
                                        << "您的开单【密码】不正确,请重新点击菜单进入！"
                                        << "";
    QTest::newRow("not a biller") << "1" << std::optional<QString>(QStringLiteral("clerk-1"))
                                  << "您的开单【密码】不正确,请重新点击菜单进入！"
                                  << "";
    QTest::newRow("biller with limits")
        << "1" << std::optional<QString>(QStringLiteral("wang-1")) << ""
        << "王开单";
    QTest::newRow("biller who sees all")
        << "1" << std::optional<QString>(QStringLiteral("li-1")) << ""
        << "李开单";
}

void TestMainWindow::billingStep()
{
    QFETCH(QString, ckmmkd);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, notice);
    QFETCH(QString, zdy);
    const QString insert = QStringLiteral("INSERT INTO StaffInformation (ygbh, ygxm, kdmm, kdy_bs, "
                                          "yxx_bs, g_dj, g_fd, d_dj, d_fd, jgqx, oper_zv) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString shop = d->globals().ShopCode;
    // The values follow the column list above. g_dj and g_fd are expected back as high_col and
    // high_fd, d_dj and d_fd as low_col and low_fd. The list "xsdj,pfdj" names the price columns
    // this biller may see.
    QVERIFY(d->exec(insert, {"01", "王开单", password_hash("wang-1"), "1", "1", "pfdj", "0.5",
                             "xsdj", "0.1", "xsdj,pfdj", shop}));
    // Both limits are empty and all six price columns are listed, so nothing may be restricted or
    // hidden for this biller.
    QVERIFY(d->exec(insert, {"02", "李开单", password_hash("li-1"), "1", "1", "", "0", "", "0",
                             "xsdj,pfdj,dbdj,jhdj,ycdj,wbdj", shop}));
    QVERIFY(d->exec(insert, {"03", "赵离职", password_hash("gone-1"), "1", "0", "", "0", "", "0",
                             "xsdj", shop}));
    QVERIFY(d->exec(insert, {"04", "孙店员", password_hash("clerk-1"), "0", "1", "", "0", "", "0",
                             "xsdj", shop}));
    QVERIFY(setParameter(QStringLiteral("ckmmkd"), ckmmkd));
    QVERIFY(d->login());

    // The answer has to be waiting before XS_A is opened, because the password box appears while
    // open() is running.
    if (ckmmkd == u"1")
        d->input(QStringLiteral("请输入您的开单密码："), typed);
    QVERIFY(d->open(QStringLiteral("XS_A")));
    if (ckmmkd == u"1") {
        const auto &boxes = d->messages().boxes();
        QVERIFY(!boxes.isEmpty());
        // After a refused password the last box is the notice, and the password box is the one
        // before it. When the box was cancelled or the password accepted, the password box itself
        // is the last.
        QCOMPARE(boxes.last().type == RecordingMessageHook::Box::Input
                     ? boxes.last().caption
                     : boxes[boxes.size() - 2].caption,
                 QStringLiteral("密码验证"));
    }
    if (!notice.isEmpty())
        QVERIFY(d->expectNotice(notice));
    // Any notice beyond the expected one would still be unread here and fail the test.
    QCOMPARE(d->unreadNotices(), QStringList());
    if (zdy.isEmpty()) {
        QCOMPARE(d->current(), d->mainWindow());
        return;
    }
    QWidget *w = d->current();
    QCOMPARE(w->objectName(), QStringLiteral("XS_A"));
    // value() gives a default-made BillingClerk if the payload holds another type, so the check of
    // zdy on the next line also catches a wrong payload.
    const auto clerk = w->property("payload").value<BillingClerk>();
    QCOMPARE(clerk.zdy, zdy);
    if (zdy == u"王开单") {
        QCOMPARE(clerk.high_rule, QStringLiteral("G"));
        QCOMPARE(clerk.high_col, QStringLiteral("pfdj"));
        // The limit was stored as the text "0.5" and arrives as a number; QCOMPARE allows for
        // rounding when it compares doubles.
        QCOMPARE(clerk.high_fd, 0.5);
        QCOMPARE(clerk.low_rule, QStringLiteral("D"));
        QCOMPARE(clerk.low_col, QStringLiteral("xsdj"));
        QCOMPARE(clerk.low_fd, 0.1);
        QCOMPARE(clerk.cost_allowed, QStringLiteral("0"));
        // Of the six price columns this biller may see xsdj and pfdj, which leaves dbdj, jhdj,
        // ycdj and wbdj. Only three of these are in the hidden list: jhdj is reported through
        // cost_allowed, which is "0" above.
        QCOMPARE(clerk.hiddenPriceColumns, QStringList({"dbdj", "ycdj", "wbdj"}));
    } else {
        // Reached by the biller who sees everything and also by the logged-in user of the row
        // without a billing password; neither may get limits.
        QCOMPARE(clerk.high_rule, QString());
        QCOMPARE(clerk.low_rule, QString());
        QCOMPARE(clerk.cost_allowed, QString());
        QCOMPARE(clerk.hiddenPriceColumns, QStringList());
    }
}

void TestMainWindow::hotkeysBeforeLogin()
{
    // The answer is yes on purpose: if a hotkey did work before login, the program would end and
    // the checks below would notice it.
    d->answer(QStringLiteral("您是否确定强制退出［Zorvane汽配管理软件系统］？"), true);
    QVERIFY(d->key(QStringLiteral("zv_username"), Qt::Key_F4, Qt::MetaModifier));
    QVERIFY(d->key(QStringLiteral("zv_password"), Qt::Key_Delete, Qt::MetaModifier));
    QVERIFY(!d->ended());
    QCOMPARE(d->messages().boxes().size(), 0);
    QVERIFY(d->loginWindow()->isVisible());
}

void TestMainWindow::forcedExit()
{
    QVERIFY(d->login());
    // No keeps the program running.
    d->answer(QStringLiteral("您是否确定强制退出［Zorvane汽配管理软件系统］？"), false);
    QVERIFY(d->key(QStringLiteral("TForm_zorvane"), Qt::Key_F4, Qt::MetaModifier));
    QVERIFY(!d->ended());
    // Yes ends it at once, without the exit dialog, also over a modal window.
    QVERIFY(d->open(QStringLiteral("KC_A")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("KC_A"));
    d->answer(QStringLiteral("您是否确定强制退出［Zorvane汽配管理软件系统］？"), true);
    QVERIFY(d->key(QStringLiteral("KC_A"), Qt::Key_F4, Qt::MetaModifier));
    QVERIFY(d->ended());
    QVERIFY(!d->window(QStringLiteral("ExitDialog")));
    const auto &boxes = d->messages().boxes();
    // One box for the refusal and one for the consent, so nothing else was asked on the way out.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().type, RecordingMessageHook::Box::Confirm);
    QCOMPARE(boxes.last().icon, MessageIcon::Question);
}

void TestMainWindow::lockKeyWorksOverModalWindows()
{
    QVERIFY(d->login());
    QVERIFY(d->open(QStringLiteral("JH_A")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("JH_A"));
    // The key goes to the modal window, not to the main window. Qt does not fire the shortcuts of
    // a window blocked by a modal one, so an ordinary menu shortcut would not pass this test.
    QVERIFY(d->key(QStringLiteral("JH_A"), Qt::Key_Delete, Qt::MetaModifier));
    QCOMPARE(d->current()->objectName(), QStringLiteral("XT_H"));
}

void TestMainWindow::closingGoesThroughExitDialog()
{
    QVERIFY(d->login());
    // Esc in the exit dialog keeps the program running; each way of closing shows the dialog.
    const QList<std::function<void()>> ways = {
        [&] { d->open(QStringLiteral("XT_I")); },
        [&] { d->key(QStringLiteral("TForm_zorvane"), Qt::Key_Escape); },
        [&] { d->mainWindow()->close(); },
    };
    // Each pass must end with the program running and the main window current again, since the
    // next way of closing starts from there.
    for (const auto &close : ways) {
        close();
        d->settle();
        QWidget *dialog = d->current();
        QCOMPARE(dialog->objectName(), QStringLiteral("ExitDialog"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据备份"));
        QCOMPARE(d->find<QLabel>(QStringLiteral("lbl_database"))->text(),
                 QStringLiteral("当前数据库：zvqpdata"));
        // The expected path comes from backup_folder() for the same session, so the test does not
        // depend on where that folder is.
        QCOMPARE(d->find<QLabel>(QStringLiteral("lbl_backpath"))->text(),
                 QStringLiteral("备份路径【") + backup_folder(d->session()) + QStringLiteral("】"));
        QVERIFY(d->key(QStringLiteral("ExitDialog"), Qt::Key_Escape));
        QCOMPARE(d->current(), d->mainWindow());
        QVERIFY(d->mainWindow()->isVisible());
        QVERIFY(!d->ended());
    }
    // The choice that really ends the program comes last, because the ways above all need it
    // running.
    QVERIFY(d->open(QStringLiteral("XT_I")));
    QVERIFY(d->press(QStringLiteral("But_later")));
    QVERIFY(d->ended());
}

void TestMainWindow::helpAndWebAddresses()
{
    QVERIFY(d->login());
    QVERIFY(d->open(QStringLiteral("BZ_A")));
    // Although recordingTable has a recorder for every command, a real HelpWindow is expected
    // here, so the main window must not take this item from the table. The cast gives null for any
    // other window, which the next line catches.
    auto *help = qobject_cast<HelpWindow *>(d->current());
    QVERIFY(help);
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("登录")));
    help->close();
    d->settle();
    // No address configured: the user is told where to set one.
    QVERIFY(d->open(QStringLiteral("BZ_B")));
    QVERIFY(d->expectNotice(
        QStringLiteral("没有设置网址,请在 %1 中设置。").arg(DesktopSettings::defaultPath())));
    QVERIFY(d->open(QStringLiteral("BZ_C")));
    QVERIFY(d->expectNotice(
        QStringLiteral("没有设置网址,请在 %1 中设置。").arg(DesktopSettings::defaultPath())));
}

void TestMainWindow::desktopPrograms()
{
    const QString path = DesktopSettings::defaultPath();
    // The folder may not exist yet in the test location, so it is made before the settings file is
    // written into it.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // QSettings writes its values to disk at the latest when it is destroyed. The inner block
        // forces that before the program reads the file. The Driver already exists by now, so the
        // settings have to be read after its creation.
        QSettings ini(path, QSettings::IniFormat);
        // The entry has an argument, so it must be split into program and arguments; taken as one
        // file name it could not be started. The program ends at once and leaves nothing open.
        ini.setValue(QStringLiteral("programs/calculator"), QStringLiteral("/bin/true --calc"));
        ini.setValue(QStringLiteral("programs/editor"), QStringLiteral("/nonexistent/editor"));
    }
    QVERIFY(d->login());
    QVERIFY(d->open(QStringLiteral("FZ_E")));
    QCOMPARE(d->unreadNotices(), QStringList());
    QVERIFY(d->open(QStringLiteral("FZ_F")));
    QVERIFY(d->expectNotice(QStringLiteral("无法启动文本编辑器程序：/nonexistent/editor")));
    // The test folder outlives the process, so a file left there would be found by later runs, and
    // the load below needs it gone.
    QFile::remove(path);
    // A settings file with nothing: the usual programs on PATH, or the notice telling where to set
    // one.
    const DesktopSettings none = DesktopSettings::load(path);
    QCOMPARE(none.calculator, QString());
    const QStringList found = none.textEditorCommand();
    // Either result is accepted, because it depends on which editors the machine has. If a command
    // is found, it must be one that can run.
    QVERIFY(found.isEmpty() || QFileInfo(found.first()).isExecutable());
}

void TestMainWindow::shellAfterUserChange()
{
    QVERIFY(d->login());
    QVERIFY(d->exec(
        QStringLiteral(
            "INSERT INTO TableUsers (DM, MC, MM, SYXT_YESNO, GLY_YESNO, CJGLY_BS, QX, oper_zv) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {"05", "收银员", password_hash("c-1"), "√", "×", "*N*", "*zv150*,*zv151*",
         d->globals().ShopCode}));
    QVERIFY(d->exec(QStringLiteral("UPDATE ParameterPrice SET xs_space = ?"), {"YSD"}));
    // What the change-user window does on success, then tells the main window.
    Globals &g = d->globals();
    // The globals must hold the new user before userChanged() is called, since that call only
    // announces the change and is given no user.
    g.CurrentUserCode = QStringLiteral("05");
    g.CurrentUserName = QStringLiteral("收银员");
    g.UserRights = QStringLiteral("*zv150*,*zv151*");
    d->mainWindow()->userChanged();
    QVERIFY(d->action(QStringLiteral("ZW_A_1"))->isEnabled());
    QVERIFY(!d->action(QStringLiteral("XS_A"))->isEnabled());
    // The parameter was changed after login, so the new value can be here only because
    // userChanged() loaded the parameters again.
    QCOMPARE(g.param(QStringLiteral("xs_space")), QStringLiteral("YSD"));
    QCOMPARE(d->find<QLabel>(QStringLiteral("status_user"))->text(),
             QStringLiteral("当前帐套：zvqpdata    用户名：收银员  "));
    // Saving the parameters reloads them.
    QVERIFY(d->exec(QStringLiteral("UPDATE ParameterPrice SET xs_space = ?"), {"XSD"}));
    d->mainWindow()->parametersChanged();
    QCOMPARE(g.param(QStringLiteral("xs_space")), QStringLiteral("XSD"));
}

void TestMainWindow::remindersPanel()
{
    QVERIFY(d->login());
    const QString shop = d->globals().ShopCode;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // BJ-1 has the same kd_bs and hkrq_bs as XS-1. The counters tx_xszk and tx_xssh are both
    // expected to show 1, so this quotation must not be counted in either.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Sales (zvcode, kd_bs, C_xsje, hkrq_bs, oper_zv) "
                                   "VALUES ('XS-1', '4', 100, '1', ?), ('XS-2', '2', 50, '0', ?), "
                                   "('BJ-1', '4', 70, '1', ?)"),
                    {shop, shop, shop}));
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO Storage (zvcode, kd_bs, oper_zv) VALUES ('RK-1', '2', ?)"),
        {shop}));
    // sl is the quantity, kcxx the lower and kcsx the upper limit. A (1 below 5) and D (2 below 3)
    // are short, B (20 above 10) is over, and C (7 between 5 and 10) is fine. That gives 2 for
    // tx_kcqh and 1 for tx_kcjy.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO Stock (pjbm, sl, kcxx, kcsx, oper_zv) VALUES "
                                   "('A', 1, 5, 10, ?), ('B', 20, 5, 10, ?), ('C', 7, 5, 10, ?), "
                                   "('D', 2, 3, 4, ?)"),
                    {shop, shop, shop, shop}));
    // Only the first memo counts: the second is for tomorrow, and the third is for today but has
    // tx_bs "0".
    QVERIFY(
        d->exec(QStringLiteral("INSERT INTO Memorandum (tx, tx_bs, oper_zv) VALUES (?, '1', ?), "
                               "(?, '1', ?), (?, '0', ?)"),
                {today, shop, tomorrow, shop, today, shop}));
    // The rows were added after login, so the panel has to count again; pressing its title does
    // that.
    QVERIFY(d->press(QStringLiteral("tx_title")));
    const QList<QPair<const char *, const char *>> counts = {
        {"tx_xszk", "〔1〕"}, {"tx_xssh", "〔1〕"}, {"tx_jhsh", "〔1〕"},
        {"tx_kcqh", "〔2〕"}, {"tx_kcjy", "〔1〕"}, {"tx_jrsy", "〔1〕"}};
    for (const auto &[name, text] : counts)
        QCOMPARE(d->find<QToolButton>(QLatin1String(name))->text(), QString::fromUtf8(text));

    // A counter opens its window with the reminder flag, for a user who holds its right.
    QVERIFY(d->press(QStringLiteral("tx_kcqh")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("KC_K"));
    QCOMPARE(d->current()->property("payload"), QVariant(true));
    // The modal window is closed before the next counter is pressed, so that current() can only
    // show the window opened by that press.
    qobject_cast<QDialog *>(d->current())->reject();
    QVERIFY(d->press(QStringLiteral("tx_xszk")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("XS_K"));
    QCOMPARE(d->current()->property("payload").toString(), QStringLiteral("1"));
    qobject_cast<QDialog *>(d->current())->reject();
    setRights(QStringLiteral("*zv73*"));
    // The counter can still be pressed without the right, and the refusal comes as a notice. This
    // differs from the navigation buttons, which are disabled.
    QVERIFY(d->press(QStringLiteral("tx_kcqh")));
    QVERIFY(d->expectNotice(QStringLiteral("您没有使用【库存缺货查询】的权限！")));

    // The carry-forward: off, then due today, made once.
    auto *carry = d->find<QToolButton>(QStringLiteral("tx_kcjc"));
    QCOMPARE(carry->text(), QString());
    QVERIFY(
        setParameter(QStringLiteral("stock_yjcr"), QString::number(QDate::currentDate().day())));
    QVERIFY(setParameter(QStringLiteral("stock_yjcr_bs"), QStringLiteral("1")));
    QVERIFY(d->press(QStringLiteral("tx_title")));
    // On the seventh of a month the text would be "〔√〕7号": the day is shown without a leading
    // zero.
    QCOMPARE(carry->text(), QStringLiteral("〔√〕%1号").arg(QDate::currentDate().day()));
    d->answer(QStringLiteral("您是否确认要结存库存？"), true);
    QVERIFY(d->press(QStringLiteral("tx_kcjc")));
    QVERIFY(d->expectNotice(QStringLiteral("库存结存成功！")));
    QCOMPARE(carry->text(), QStringLiteral("〔OK〕"));
    // One row for each of the four stock items A to D, stored under today's date.
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockSurplus WHERE zvdate = ?"), {today})
                 .toInt(),
             4);
    // Clicked again the same day: nothing is asked and nothing copied.
    QVERIFY(d->press(QStringLiteral("tx_kcjc")));
    // This count has no date filter, so a second copy would show up as 8 rows whatever date it was
    // stored under.
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockSurplus")).toInt(), 4);
    QVERIFY(d->unreadNotices().isEmpty());
}

void TestMainWindow::minimisingMinimisesAll()
{
    QVERIFY(d->login());
    QVERIFY(d->open(QStringLiteral("KC_A")));
    // The pointer is kept because the current window may be a different one once everything is
    // minimised.
    QWidget *stock = d->current();
    d->mainWindow()->showMinimized();
    d->settle();
    QVERIFY(stock->isMinimized());
}

void TestMainWindow::singleInstance()
{
    // A fresh folder gives the socket a path that no other process uses, so a copy of the program
    // already running on the machine cannot answer.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("shopdesk.socket"));
    SingleInstance first(name);
    // Nobody runs yet: the first copy goes on and listens.
    QVERIFY(!first.askRunningCopy(200));
    QVERIFY(first.listen());
    // The spy has to be connected before the second copy asks, or the signal could pass
    // unrecorded.
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(name);
    QVERIFY(second.askRunningCopy(200));
    // Both copies live in the same thread, so the signal may already have arrived while
    // askRunningCopy() was running. wait() would then time out and return false, and the count
    // decides instead.
    QVERIFY(shown.wait(2000) || shown.count() == 1);
    QCOMPARE(shown.count(), 1);

    // A socket left by a copy that died does not keep the next start from running.
    QTemporaryDir other;
    const QString stale = other.filePath(QStringLiteral("stale.socket"));
    {
        // An ordinary file takes the place of the dead socket. Binding to a path that already
        // exists fails, so listen() must clear it away first to succeed below.
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    SingleInstance next(stale);
    // Asking comes before listening: a missing answer is what shows that the path belongs to
    // nobody and may be taken over.
    QVERIFY(!next.askRunningCopy(200));
    QVERIFY(next.listen());
}

SHOP_DB_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
