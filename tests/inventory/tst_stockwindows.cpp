/*
 * Works the stock query and stock editing windows the way a user would, through a Driver that
 * opens them by menu item and finds their controls by object name. Around every test function,
 * init supplies a logged-in Driver and cleanup destroys it, so window and session state do not
 * pass from one test to the next. Tests put their stock rows in with SQL, press buttons and keys,
 * then compare what the grid, the database, the recorded message boxes and the notices hold.
 * Answers to prompts and save dialogs must be queued on the Driver before the key or button that
 * raises them.
 */
#include "../reports/PdfText.h"
#include "Designer.h"
#include "Driver.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Passwords.h"
#include "ReportRenderer.h"
#include "Session.h"
#include "StockEditHost.h"
#include "TForm_kc_kccx.h"
#include "TForm_kc_kcxg.h"
#include "TForm_kc_pjtp.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "WindowTable.h"
#include "Windows.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// The stock query and stock editing windows, opened from their menu items and worked by their
// control names: the search panel, the cost columns behind the cost-price password, rights,
// delete with a reason, pictures, layouts, export and the stock list print.
class TestStockWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void searchPanel();
    void costColumns_data();
    void costColumns();
    void rightsAndWindowsNotThereYet();
    void buttonsOpenRegisteredWindows();
    void deleteWithReason();
    void editThroughTheDialogs();
    void picturesAndPreview();
    void printAndExport();
    void layoutFiles();

private:
    int stock(const QString &bs, const QString &code, const QString &name, const QString &initials,
              double sl, double jhdj, const QString &ck = QString(),
              const QString &shop = QString());
    QStringList codes();
    void setRights(const QString &rights);
    QString writeBmp(const QString &name);

    // Owned by the fixture and rebuilt for each test function or data row. The helpers below use
    // it without a check, so they may run only between init and cleanup.
    std::unique_ptr<Driver> d;
    // Lives as long as the test object, not one test: files written here stay for later tests, and
    // a second file of the same name replaces the first.
    QTemporaryDir m_dir;
};

void TestStockWindows::init()
{
    d = std::make_unique<Driver>();
    // The setup is checked before the login so that a database which could not be prepared is
    // reported with its own error text. When a check in init fails, Qt Test skips the test
    // function that would follow.
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
}

void TestStockWindows::cleanup()
{
    // The factory installed by printAndExport refers to a local variable of that function. It has
    // to go here, since cleanup also runs after a check has failed and left the test early.
    report::setPrinterFactory({});
    d.reset();
}

// Inserts one stock row with a fixed car model, origin and unit, and returns its id, or 0 when the
// insert gives no row back. The selling price is derived as 1.5 times the cost: a jhdj of 30 gives
// an xsdj of 45, which several tests rely on. An empty shop means the shop of the logged-in user.
int TestStockWindows::stock(const QString &bs, const QString &code, const QString &name,
                            const QString &initials, double sl, double jhdj, const QString &ck,
                            const QString &shop)
{
    // RETURNING makes the insert yield a row, so the new id is read like a query result. The
    // values are bound in column order, which is not the parameter order: ck comes before sl and
    // jhdj.
    const auto rows = d->rows(
        QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, sl, jhdj, "
                       "xsdj, oper_zv) VALUES (?, ?, ?, ?, '桑塔纳', '上海', '个', ?, ?, ?, ?, ?) "
                       "RETURNING id"),
        {bs, code, name, initials, ck, sl, jhdj, jhdj * 1.5,
         shop.isEmpty() ? d->globals().ShopCode : shop});
    return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
}

// The part codes the grid of the current window lists, first to last.
QStringList TestStockWindows::codes()
{
    QStringList list;
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    // A grid that cannot be found ends the loop at once and gives an empty list, the same answer
    // as a grid without rows.
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        list << grid->value(r, QStringLiteral("pjbm")).toString();
    return list;
}

// Replaces the whole rights string of the test user and then has the main window apply it. The
// order matters, because the new string must be in the table before the rights are applied again.
// The tests open the window under test only after this call, or close and reopen it.
void TestStockWindows::setRights(const QString &rights)
{
    QVERIFY(d->exec(QStringLiteral("UPDATE TableUsers SET QX = ? WHERE MC = ?"),
                    {rights, Driver::userName()}));
    d->mainWindow()->reapplyRights();
}

QString TestStockWindows::writeBmp(const QString &name)
{
    // The content is irrelevant; a tiny filled image is enough for a picture that can be stored
    // and loaded. The returned path lies in the shared temporary folder.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = m_dir.filePath(name);
    image.save(path, "BMP");
    return path;
}

// Runs one window through its search criteria, first with none set and then case by case. The
// three listable rows have the quantities 5, 0 and -2, so that zero and negative stock are told
// apart from a bound left empty.
void TestStockWindows::searchPanel()
{
    stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 5, 10, QStringLiteral("总库"));
    stock(QStringLiteral("0"), QStringLiteral("BRK-10"), QStringLiteral("刹车盘"),
          QStringLiteral("SCP"), 0, 20);
    stock(QStringLiteral("0"), QStringLiteral("OIL-1"), QStringLiteral("机油"),
          QStringLiteral("JY"), -2, 30);
    // Opening stock and another shop's rows are never listed.
    stock(QStringLiteral("1"), QStringLiteral("BRK-OPEN"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 3, 10);
    // The empty warehouse is spelled out only to reach the last parameter, the shop.
    stock(QStringLiteral("0"), QStringLiteral("BRK-OTHER"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 3, 10, QString(), QStringLiteral("OTHER"));

    // The entries go in before the window opens, as its boxes are examined straight after opening.
    // Two kinds are used so that a box filled with the wrong kind shows up.
    QVERIFY(d->exec(
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES ('仓库', '总库', ?), "
                       "('仓库', '二号库', ?), ('车型', '桑塔纳', ?)"),
        {d->globals().ShopCode, d->globals().ShopCode, d->globals().ShopCode}));

    QVERIFY(d->open(QStringLiteral("KC_A")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kccx"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存配件查询"));
    // The pinyin boxes hold their kind of the dictionary.
    auto *warehouses = d->find<QComboBox>(QStringLiteral("ck"));
    QVERIFY(warehouses && warehouses->findText(QStringLiteral("总库")) >= 0);
    QVERIFY(warehouses->findText(QStringLiteral("桑塔纳")) < 0);
    QVERIFY(d->find<QComboBox>(QStringLiteral("cx"))->findText(QStringLiteral("桑塔纳")) >= 0);
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QVERIFY(grid);
    // No search has run yet, and the footer appears only together with listed rows.
    QVERIFY(!grid->isFooterVisible());

    QVERIFY(d->press(QStringLiteral("searchButton")));
    // Rows come in the reverse of the order they were inserted in. The two rows that must stay out
    // would otherwise match the empty criteria as well.
    QCOMPARE(codes(), (QStringList{"OIL-1", "BRK-10", "BRK-1"}));
    QVERIFY(grid->isFooterVisible());
    QCOMPARE(grid->footerText(QStringLiteral("pjbm")), QStringLiteral("合计"));
    // The two values of 3 differ in origin: under pjmc it is the number of rows, under sl it is
    // the sum 5 + 0 - 2.
    QCOMPARE(grid->footerText(QStringLiteral("pjmc")), QStringLiteral("3"));
    QCOMPARE(grid->footerText(QStringLiteral("sl")), QStringLiteral("3"));
    QCOMPARE(grid->footerText(QStringLiteral("jhje")), QStringLiteral("-10.00")); // 50 + 0 - 60
    // Row 0 is OIL-1 with a cost of 30, so its selling price is 30 * 1.5, shown with two decimals.
    QCOMPARE(grid->displayText(0, QStringLiteral("xsdj")), QStringLiteral("45.00"));

    struct Case
    {
        // Names the case in the failure message, since all cases run in one loop.
        const char *what;
        // Kept as text because they are typed into the boxes; an empty string leaves that
        // criterion unset.
        QString name, code, warehouse, from, to;
        bool exact;
        QStringList expected;
    };
    // Without exact matching, code BRK-1 also finds BRK-10, and lower-case scp finds the stored
    // initials SCP. With it, BRK-1 finds only itself and 刹车 finds nothing, as the names are 刹车片
    // and 刹车盘. Both bounds are inclusive: -2 to 0 keeps OIL-1 at -2 and BRK-10 at 0. An upper
    // bound of 0 on its own still lists the negative row, so 0 counts as a real bound and an empty
    // lower bound does not stand for 0.
    const QList<Case> cases = {
        {"name contains", QStringLiteral("刹车"), {}, {}, {}, {}, false, {"BRK-10", "BRK-1"}},
        {"name initials", QStringLiteral("scp"), {}, {}, {}, {}, false, {"BRK-10", "BRK-1"}},
        {"code contains", {}, QStringLiteral("BRK-1"), {}, {}, {}, false, {"BRK-10", "BRK-1"}},
        {"code exact", {}, QStringLiteral("BRK-1"), {}, {}, {}, true, {"BRK-1"}},
        {"name exact", QStringLiteral("刹车"), {}, {}, {}, {}, true, {}},
        {"warehouse", {}, {}, QStringLiteral("总库"), {}, {}, false, {"BRK-1"}},
        {"only the upper bound 0", {}, {}, {}, {}, QStringLiteral("0"), false, {"OIL-1", "BRK-10"}},
        {"only the lower bound", {}, {}, {}, QStringLiteral("5"), {}, false, {"BRK-1"}},
        {"both bounds",
         {},
         {},
         {},
         QStringLiteral("-2"),
         QStringLiteral("0"),
         false,
         {"OIL-1", "BRK-10"}},
        {"nothing found", QStringLiteral("轮胎"), {}, {}, {}, {}, false, {}},
    };
    auto *exact = d->find<QAction>(QStringLiteral("exactMatchAction"));
    QVERIFY(exact && exact->isCheckable() && !exact->isChecked());
    for (const Case &c : cases) {
        QVERIFY(d->press(QStringLiteral("clearButton")));
        // Set in every round, so a case never inherits the setting of the one before it.
        exact->setChecked(c.exact);
        QVERIFY(d->type(QStringLiteral("pjmc"), c.name));
        QVERIFY(d->type(QStringLiteral("pjbm"), c.code));
        QVERIFY(d->type(QStringLiteral("ck"), c.warehouse));
        QVERIFY(d->type(QStringLiteral("sl_from"), c.from));
        QVERIFY(d->type(QStringLiteral("sl_to"), c.to));
        // F1 is sent to the window itself and has to do the same as the search button.
        QVERIFY(d->key(QStringLiteral("TForm_kc_kccx"), Qt::Key_F1));
        QVERIFY2(codes() == c.expected, c.what);
        // Checks the footer in both directions: a case with no hits must hide the footer that an
        // earlier case had shown.
        QCOMPARE(grid->isFooterVisible(), !c.expected.isEmpty());
    }
    exact->setChecked(false);
    QVERIFY(d->press(QStringLiteral("clearButton")));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("sl_to"))->text(), QString());
    // A bound that is not a number is refused and the list stays as it was.
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // A lone minus sign can be typed on the way to a negative number but is not a number by
    // itself. The three rows compared below come from the unrestricted search just before.
    QVERIFY(d->type(QStringLiteral("sl_to"), QStringLiteral("-")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->expectNotice(QStringLiteral("无效的库存数量,请重新输入！")));
    QCOMPARE(codes().size(), 3);
    // Removes the refused bound so that it cannot disturb the steps that follow.
    QVERIFY(d->press(QStringLiteral("clearButton")));

    // The name box's drop-down lists the matching part names.
    QVERIFY(d->type(QStringLiteral("pjmc"), QStringLiteral("刹车")));
    QVERIFY(d->key(QStringLiteral("pjmc"), Qt::Key_Return));
    // Sorting takes the order of the drop-down out of the comparison. 刹车片 is expected once,
    // although three of the inserted rows carry that name.
    QStringList names = d->find<DropDownSearch>(QStringLiteral("pjmc"))->results();
    names.sort();
    QCOMPARE(names, (QStringList{"刹车片", "刹车盘"}));

    QVERIFY(d->press(QStringLiteral("shortcutAction")));
    QVERIFY(d->expectNotice(QStringLiteral(" 1. 查询                  F1                  \n\n"
                                           " 2. 清除                  Alt+C\n\n"
                                           " 3. 关闭窗口              Esc\n\n"
                                           " 4. 锁定系统              Win+Del\n\n"
                                           " 5. 强制退出              Win+F4")));
    // "2.设计报表" designs the stock list template.
    QVERIFY(d->press(QStringLiteral("designAction")));
    auto *designer = qobject_cast<TForm_report_design *>(d->current());
    QVERIFY(designer);
    QCOMPARE(designer->currentTemplate().name, QStringLiteral("kc"));
    // The designer is closed by a direct call instead of through a Driver key press, so the Driver
    // has to settle before the current window is read again.
    designer->reject();
    d->settle();
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kccx"));
    QVERIFY(d->press(QStringLiteral("closeAction")));
    // The window may go away some time after the action returns, hence the wait for a condition in
    // place of an immediate check.
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_kc_kccx")); }));
}

// The field lists differ because the query grid has a cost price and a cost amount, while the
// editing grid has only the price. The test also uses the presence of jhje to tell which of the
// two windows it is working on.
void TestStockWindows::costColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("costFields");
    QTest::newRow("query") << "KC_A" << QStringList{"jhdj", "jhje"};
    QTest::newRow("editing") << "KC_B" << QStringList{"jhdj"};
}

// Space in the grid toggles the cost columns. The first half runs with the password switched off
// and the second with it switched on, in the same open window.
void TestStockWindows::costColumns()
{
    QFETCH(QString, item);
    QFETCH(QStringList, costFields);
    stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 5, 10);
    const QString prompt = QStringLiteral("请输入查看成本价密码：");
    // Holds only when every cost field agrees with the wanted state. With one column shown and
    // another hidden, both costShown(true) and costShown(false) are false, so a half-done toggle
    // fails either way.
    auto costShown = [this, &costFields](bool shown) {
        auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
        for (const QString &f : costFields)
            if (grid->isColumnHidden(f) == shown)
                return false;
        return true;
    };

    // Without the cost-price password the columns show at once.
    d->globals().parameters.insert(QStringLiteral("cbjbs"), QStringLiteral("0"));
    QVERIFY(d->open(item));
    QVERIFY(costShown(false));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The editing window sums the cost amounts under the origin only while the cost shows.
    const bool editing = !costFields.contains(QStringLiteral("jhje"));
    auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
    // The editing grid has no amount column, so the sum appears under cd, here 5 pieces at 10
    // making 50.00. It must be blank while the cost is hidden, or the total would give the cost
    // away.
    if (editing)
        QCOMPARE(grid->footerText(QStringLiteral("cd")), QString());
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(true));
    if (editing)
        QCOMPARE(grid->footerText(QStringLiteral("cd")), QStringLiteral("50.00"));
    // Showing the columns must not have asked for anything while the password is off.
    QVERIFY(d->messages().boxes().isEmpty());
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(false));
    if (editing)
        QCOMPARE(grid->footerText(QStringLiteral("cd")), QString());
    // The editing window never shows the cost amount.
    if (!costFields.contains(QStringLiteral("jhje")))
        QCOMPARE(
            column_index(*d->find<FooterGrid>(QStringLiteral("GridEh")), QStringLiteral("jhje")),
            -1);

    // With it: a wrong password or Cancel keeps them hidden, the right one shows them.
    d->globals().parameters.insert(QStringLiteral("cbjbs"), QStringLiteral("1"));
    // The stored parameter is the hash, never the plain password. Both parameters change while the
    // window stays open, so the window has to look at them on each Space and may not keep what it
    // read when it opened.
    d->globals().parameters.insert(QStringLiteral("cbjmm"),
                                   password_hash(QStringLiteral("cost-7")));
    // The answer is queued first because the prompt comes up while the key press is still being
    // handled.
    d->input(prompt, QStringLiteral("cost-8"));
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(false));
    // An answer of nullopt stands for Cancel.
    d->input(prompt, std::nullopt);
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(false));
    d->input(prompt, QStringLiteral("cost-7"));
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(true));
    const auto &boxes = d->messages().boxes();
    // One box for each of the three attempts. The toggles made before the password was switched on
    // added none, so the total is exact.
    QCOMPARE(boxes.size(), 3);
    for (const auto &box : boxes) {
        QCOMPARE(box.type, RecordingMessageHook::Box::Input);
        QCOMPARE(box.caption, QStringLiteral("密码验证"));
        QCOMPARE(box.text, prompt);
        // The typed password must not be readable on the screen.
        QVERIFY(box.masked);
    }
    // Hiding asks nothing.
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Space));
    QVERIFY(costShown(false));
    QCOMPARE(d->messages().boxes().size(), 3);
}

// Covers two separate reasons for a disabled button: the window it leads to is not registered, or
// the user lacks the right. The first part runs with the rights the user logs in with, the later
// parts with a reduced string.
void TestStockWindows::rightsAndWindowsNotThereYet()
{
    stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 5, 10);
    // With every right, a button leading to another window is enabled exactly when the program
    // has that window.
    const QList<QPair<QString, QList<QPair<const char *, const char *>>>> targets = {
        {QStringLiteral("KC_A"),
         {{"purchaseHistoryButton", "TForm_jh_lscx_mx"},
          {"salesHistoryButton", "TForm_xs_lscx_mx"},
          {"shortageButton", "KC_K"},
          {"overstockButton", "KC_L"},
          {"reserveButton", "TForm_xs_xsd_ydpj"}}},
        {QStringLiteral("KC_B"),
         {{"damageButton", "TForm_kc_pjbs"}, {"transferButton", "TForm_kc_pjtc"}}},
    };
    // The comparison with the window table works both ways: an enabled button without a window
    // fails, and so does a disabled button whose window exists. Adding a window to the program
    // therefore needs no change here.
    for (const auto &[item, buttons] : targets) {
        QVERIFY(d->open(item));
        for (const auto &[button, window] : buttons)
            QVERIFY2(d->find<QPushButton>(QString::fromLatin1(button))->isEnabled() ==
                         WindowTable::all().has(QString::fromLatin1(window)),
                     button);
        // Closes the window before the next one is opened, addressing it by whatever name it has.
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));
    }
    // Runs only when the program has the reservation window, as the button is otherwise disabled.
    if (WindowTable::all().has(QStringLiteral("TForm_xs_xsd_ydpj"))) {
        // The reservation starts from the current stock row.
        QVERIFY(d->open(QStringLiteral("KC_A")));
        QVERIFY(d->press(QStringLiteral("searchButton")));
        QVERIFY(d->press(QStringLiteral("reserveButton")));
        QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_xs_xsd_ydpj"));
        QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
        // The windows are closed from the top down, the reservation before the query window it was
        // opened from.
        QVERIFY(d->key(QStringLiteral("TForm_xs_xsd_ydpj"), Qt::Key_Escape));
        QVERIFY(d->key(QStringLiteral("TForm_kc_kccx"), Qt::Key_Escape));
    }

    setRights(QStringLiteral("*zv60*,*zv61*,*zv74*,*zv79*"));
    QVERIFY(d->open(QStringLiteral("KC_B")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存配件修改"));
    // Under the four rights given above, exactly four buttons stay enabled: edit all, delete,
    // export and print. The list names the disabled ones too, so a button that ignores its right
    // is caught.
    const QList<QPair<const char *, bool>> buttons = {
        {"editAllButton", true},       {"editModelButton", false}, {"editOriginButton", false},
        {"editQuantityButton", false}, {"editPriceButton", false}, {"deleteButton", true},
        {"batchPriceButton", false},   {"trackingButton", false},  {"damageButton", false},
        {"transferButton", false},     {"exportButton", true},     {"printButton", true},
    };
    for (const auto &[name, enabled] : buttons) {
        auto *b = d->find<QPushButton>(QString::fromLatin1(name));
        // Tests for the control first, so that a wrong name is reported by name and does not end
        // in a null pointer.
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled() == enabled, name);
    }
    // Without "修改全部" Enter on a row edits nothing.
    setRights(QStringLiteral("*zv60*,*zv61*"));
    // The window was opened under the earlier rights, so it is closed and opened anew before the
    // check.
    QVERIFY(d->key(QStringLiteral("TForm_kc_kcxg"), Qt::Key_Escape));
    QVERIFY(d->open(QStringLiteral("KC_B")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Return));
    // The search has listed BRK-1, so Enter had a row to act on; the list still being the current
    // window shows that no dialog came up.
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
}

namespace {

// A window standing in for one of another subsystem, recording what it was opened with.
struct Opened
{
    QString item;
    QVariant payload;
    QWidget *parent = nullptr;
};

// Builds a factory that notes the context of each opening and returns an empty dialog. The list is
// captured by reference and has to outlive every opening made through the factory. The dialog
// takes the item as its object name so that the Driver can send it Esc, which closes a QDialog.
WindowFactory recorder(QList<Opened> &opened)
{
    return [&opened](const WindowContext &c) {
        opened.append({c.item, c.payload, c.parent});
        auto *w = new QDialog(c.parent);
        w->setObjectName(c.item);
        return w;
    };
}

} // namespace

// Replaces the program's window table with one that holds the two real stock windows and a
// recorder for each window they lead to. What is checked is the payload and the parent handed
// over, not the target windows themselves.
void TestStockWindows::buttonsOpenRegisteredWindows()
{
    QList<Opened> opened;
    WindowTable table;
    // The stock window receives this same table, so its buttons look up their targets here and
    // reach the recorders.
    table.add(QStringLiteral("KC_A"), [&table](const WindowContext &c) {
        return new TForm_kc_kccx(c.session, c.shell, table, c.parent);
    });
    table.add(QStringLiteral("KC_B"), [&table](const WindowContext &c) {
        return new TForm_kc_kcxg(c.session, c.shell, table, c.parent);
    });
    for (const char *item : {"TForm_jh_lscx_mx", "TForm_xs_lscx_mx", "KC_K", "KC_L",
                             "TForm_xs_xsd_ydpj", "TForm_kc_pjbs", "TForm_kc_pjtc"})
        table.add(QString::fromLatin1(item), recorder(opened));
    // Destroys the Driver made by init before the next one is built. A plain assignment would
    // construct the second while the first is still alive.
    d.reset();
    d = std::make_unique<Driver>(&table);
    QVERIFY(d->login());
    // Inserted only after the new Driver has logged in, because the helper writes through the
    // current Driver and takes the shop from its session.
    const int id = stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                         QStringLiteral("SCP"), 5, 10);

    QVERIFY(d->open(QStringLiteral("KC_A")));
    // Without a row the reservation opens nothing; the histories open empty.
    QVERIFY(d->press(QStringLiteral("reserveButton")));
    QVERIFY(opened.isEmpty());
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // The order of the buttons fixes the indexes used below: 0 and 1 are the purchase and sales
    // histories, 2 is the shortage, 3 the overstock and 4 the reservation.
    for (const char *button : {"purchaseHistoryButton", "salesHistoryButton", "shortageButton",
                               "overstockButton", "reserveButton"}) {
        QVERIFY2(d->press(QString::fromLatin1(button)), button);
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));
    }
    QCOMPARE(opened.size(), 5);
    const QVariantMap history = opened.at(1).payload.toMap();
    QCOMPARE(opened.at(1).item, QStringLiteral("TForm_xs_lscx_mx"));
    QCOMPARE(history.value(QStringLiteral("pjbm")).toString(), QStringLiteral("BRK-1"));
    QCOMPARE(history.value(QStringLiteral("pjmc")).toString(), QStringLiteral("刹车片"));
    // Both histories get the same map: the code and name of the current row, plus a flag that is
    // set when there is a row to search for.
    QVERIFY(history.value(QStringLiteral("search")).toBool());
    QCOMPARE(opened.at(0).payload.toMap(), history);
    QCOMPARE(opened.at(2).item, QStringLiteral("KC_K"));
    const QVariantMap reservation = opened.at(4).payload.toMap();
    // A reservation starts with a quantity of 1, not with the 5 in stock. The prices come from the
    // row: cost 10 and selling price 10 * 1.5 = 15.
    QCOMPARE(reservation.value(QStringLiteral("sl")).toInt(), 1);
    QCOMPARE(reservation.value(QStringLiteral("jhdj")).toDouble(), 10.0);
    QCOMPARE(reservation.value(QStringLiteral("xsdj")).toDouble(), 15.0);
    QCOMPARE(reservation.value(QStringLiteral("pjmc_jm")).toString(), QStringLiteral("SCP"));
    QCOMPARE(reservation.value(QStringLiteral("cx")).toString(), QStringLiteral("桑塔纳"));
    QVERIFY(d->key(QStringLiteral("TForm_kc_kccx"), Qt::Key_Escape));

    // Damage and transfer get the row's id; their parent is the editing window they reload.
    opened.clear();
    QVERIFY(d->open(QStringLiteral("KC_B")));
    QVERIFY(d->press(QStringLiteral("damageButton")));
    QVERIFY(opened.isEmpty()); // no result yet
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->press(QStringLiteral("damageButton")));
    QVERIFY(d->key(QStringLiteral("TForm_kc_pjbs"), Qt::Key_Escape));
    QVERIFY(d->press(QStringLiteral("transferButton")));
    QVERIFY(d->key(QStringLiteral("TForm_kc_pjtc"), Qt::Key_Escape));
    QCOMPARE(opened.size(), 2);
    for (const Opened &o : opened) {
        // Here the payload is the bare id, unlike the maps passed by the query window.
        QCOMPARE(o.payload.toInt(), id);
        // The recorded parent is a plain QWidget pointer, so dynamic_cast is used to reach the
        // StockEditHost side of the actual window object. Its current row must still be the one
        // whose id was passed.
        auto *host = dynamic_cast<StockEditHost *>(o.parent);
        QVERIFY(host);
        QCOMPARE(host->currentRow()->id, id);
    }
}

// Goes through the delete button in three states: no row, prompt cancelled, reason given. Only the
// last may change the database, and it must leave both a journal entry and the picture behind.
void TestStockWindows::deleteWithReason()
{
    const int keep = stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                           QStringLiteral("SCP"), 5, 10);
    const int gone = stock(QStringLiteral("0"), QStringLiteral("OIL-1"), QStringLiteral("机油"),
                           QStringLiteral("JY"), 2, 30);
    // Gives the row to be deleted a picture, so that the final check has something that could have
    // been lost.
    SHOP_VERIFY_OK(
        stock_picture_store(d->db(), d->globals(), gone, writeBmp(QStringLiteral("oil.bmp"))));
    const QString prompt = QStringLiteral("请输入删除配件原因：");

    QVERIFY(d->open(QStringLiteral("KC_B")));
    // Nothing listed yet: the button does nothing.
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QVERIFY(d->messages().boxes().isEmpty());

    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(codes(), (QStringList{"OIL-1", "BRK-1"}));
    d->input(prompt, std::nullopt);
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(d->messages().boxes().size(), 1);
    // The cancelled prompt is still recorded as a box; the list, and the journal count of 0 below,
    // show that nothing else happened.
    QCOMPARE(d->messages().boxes().at(0).caption, QStringLiteral("删除配件"));
    QCOMPARE(codes(), (QStringList{"OIL-1", "BRK-1"}));
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt(), 0);

    d->input(prompt, QStringLiteral("库位错误"));
    QVERIFY(d->press(QStringLiteral("deleteButton")));
    QCOMPARE(codes(), QStringList{"BRK-1"});
    // Looks in the table as well as the grid, so a row that only vanished from the display would
    // be noticed. The second count shows that the neighbouring row was left alone.
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ?"), {gone}).toInt(),
             0);
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ?"), {keep}).toInt(),
             1);
    const auto journal =
        d->rows(QStringLiteral("SELECT edit_del, glkc_id, pjbm, xgkcyy, czy FROM StockModRecord"));
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal.at(0).at(0).toString(), QStringLiteral("0"));
    // The journal keeps the id and the part code of a row that no longer exists in Stock, which is
    // how the entry can still be traced to the part.
    QCOMPARE(journal.at(0).at(1).toInt(), gone);
    QCOMPARE(journal.at(0).at(2).toString(), QStringLiteral("OIL-1"));
    QCOMPARE(journal.at(0).at(3).toString(), QStringLiteral("库位错误"));
    QCOMPARE(journal.at(0).at(4).toString(), d->globals().CurrentUserName);
    // The picture stays.
    QCOMPARE(
        d->query(QStringLiteral("SELECT COUNT(*) FROM StockImage WHERE kcid = ?"), {gone}).toInt(),
        1);
}

// Follows one edit from the list through the dialog to the database and the journal, then opens
// the remaining dialogs. The order counts: the journal window further down shows one entry because
// exactly one save has gone before.
void TestStockWindows::editThroughTheDialogs()
{
    // Opening stock, which the search leaves out but the reloaded list after a save contains.
    stock(QStringLiteral("1"), QStringLiteral("OPEN-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 3, 10);
    stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 5, 10);
    const int oil = stock(QStringLiteral("0"), QStringLiteral("OIL-1"), QStringLiteral("机油"),
                          QStringLiteral("JY"), 2, 30);
    // Opened from the main window's navigation panel this time.
    QVERIFY(d->press(QStringLiteral("nav_page_KC")));
    QVERIFY(d->press(QStringLiteral("nav_KC_B")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    // Nothing listed: the row buttons open nothing.
    for (const char *button :
         {"editAllButton", "editPriceButton", "batchPriceButton", "trackingButton"}) {
        QVERIFY(d->press(QString::fromLatin1(button)));
        QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    }
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QCOMPARE(codes(), (QStringList{"OIL-1", "BRK-1"}));
    // Moves from row 0, OIL-1, to row 1, BRK-1, the last one. This lets the dialog be tried at the
    // end of the list and then one step back.
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Down));

    // Enter edits the current row; the dialog steps through the list.
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Return));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg_ae"));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存配件(修改)"));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
    QVERIFY(d->press(QStringLiteral("nextButton"))); // the last row: stays
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("BRK-1"));
    QVERIFY(d->press(QStringLiteral("prevButton")));
    QCOMPARE(d->find<QLineEdit>(QStringLiteral("pjbm"))->text(), QStringLiteral("OIL-1"));
    // The price typed here belongs to OIL-1, the row stepped to inside the dialog, and not to
    // BRK-1, with which the dialog was opened.
    QVERIFY(d->type(QStringLiteral("xsdj"), QStringLiteral("50")));
    QVERIFY(d->press(QStringLiteral("saveButton")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
    // The list now holds every stock row of the shop in id order, on the edited row.
    QCOMPARE(codes(), (QStringList{"OPEN-1", "BRK-1", "OIL-1"}));
    // OIL-1 was at index 0 in the search result and has the highest of the three ids, so it is at
    // index 2 after the reload. The selection has to follow the row and not its old position.
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->currentRow(), 2);
    QCOMPARE(d->query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {oil}).toDouble(),
             50.0);
    // The journal stores the change as old and new value with two decimals. The old one is the
    // helper's 30 * 1.5 = 45.00.
    QCOMPARE(d->query(QStringLiteral("SELECT xsdj FROM StockModRecord WHERE glkc_id = ?"), {oil})
                 .toString(),
             QStringLiteral("［45.00］→［50.00］"));

    // The other edit buttons and the picture item open the same dialog.
    QVERIFY(d->press(QStringLiteral("editPriceButton")));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg_ae"));
    QVERIFY(d->key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));
    // Same dialog, but with a title of its own for entering a picture.
    QVERIFY(d->press(QStringLiteral("pictureStoreAction")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存配件[录入图片]"));
    QVERIFY(d->key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));

    // The journal of the row, and the batch price change.
    QVERIFY(d->press(QStringLiteral("trackingButton")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("库存修改跟踪"));
    // The current row is still OIL-1, edited once, so there is one entry.
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
    QVERIFY(d->key(QStringLiteral("TForm_kc_xggz"), Qt::Key_Escape));
    QVERIFY(d->press(QStringLiteral("batchPriceButton")));
    QCOMPARE(d->current()->windowTitle(), QStringLiteral("整批调价"));
    QVERIFY(d->key(QStringLiteral("TForm_kc_zptj"), Qt::Key_Escape));
    QCOMPARE(d->current()->objectName(), QStringLiteral("TForm_kc_kcxg"));
}

// Both rows get a picture, so that a preview of the wrong row, or a deletion that reaches too far,
// can be told from the right result.
void TestStockWindows::picturesAndPreview()
{
    const int first = stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
                            QStringLiteral("SCP"), 5, 10);
    const int second = stock(QStringLiteral("0"), QStringLiteral("OIL-1"), QStringLiteral("机油"),
                             QStringLiteral("JY"), 2, 30);
    SHOP_VERIFY_OK(
        stock_picture_store(d->db(), d->globals(), first, writeBmp(QStringLiteral("brk.bmp"))));
    SHOP_VERIFY_OK(
        stock_picture_store(d->db(), d->globals(), second, writeBmp(QStringLiteral("oil.bmp"))));

    QVERIFY(d->open(QStringLiteral("KC_B")));
    auto *window = qobject_cast<TForm_kc_kcxg *>(d->current());
    QVERIFY(window);
    TForm_kc_pjtp_yl *preview = window->preview();
    // The preview object exists as soon as the editing window is open, but stays hidden until the
    // menu item asks for it.
    QVERIFY(preview && !preview->isVisible());
    QVERIFY(d->press(QStringLiteral("searchButton")));
    QVERIFY(d->press(QStringLiteral("pictureShowAction")));
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("配件图片[预览]"));
    // The row inserted last is listed first, so the preview starts with OIL-1, and Down then moves
    // it to BRK-1.
    QCOMPARE(preview->stockId(), second);
    QVERIFY(!preview->picture().isNull());

    // The preview follows the list.
    QVERIFY(d->key(QStringLiteral("GridEh"), Qt::Key_Down));
    QCOMPARE(preview->stockId(), first);
    // "2.删除配件图片" asks nothing and empties the preview.
    QVERIFY(d->press(QStringLiteral("pictureDeleteAction")));
    QVERIFY(d->messages().boxes().isEmpty());
    QCOMPARE(
        d->query(QStringLiteral("SELECT COUNT(*) FROM StockImage WHERE kcid = ?"), {first}).toInt(),
        0);
    QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM StockImage WHERE kcid = ?"), {second})
                 .toInt(),
             1);
    QVERIFY(preview->picture().isNull());

    // Esc closes the preview first, then the window.
    QVERIFY(d->key(QStringLiteral("TForm_kc_kcxg"), Qt::Key_Escape));
    QVERIFY(!preview->isVisible());
    QVERIFY(d->window(QStringLiteral("TForm_kc_kcxg")));
    QVERIFY(d->press(QStringLiteral("pictureShowAction")));
    QVERIFY(preview->isVisible());
    // A QPointer turns null by itself when the preview is deleted along with its window. The wait
    // below accepts either a deleted or a hidden preview, and a raw pointer could not be asked
    // after a deletion.
    QPointer<TForm_kc_pjtp_yl> watched(preview);
    QVERIFY(d->press(QStringLiteral("closeAction")));
    QVERIFY(d->waitFor([&] { return watched.isNull() || !watched->isVisible(); }));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_kc_kcxg")); }));
}

// Takes both windows through the same round: print nothing, print a list, print without a printer,
// export. The printer factory directs the output into a PDF whose text can be read back.
void TestStockWindows::printAndExport()
{
    QVERIFY(d->exec(QStringLiteral("INSERT INTO CompanyInfo (gsmc, oper_zv) VALUES (?, ?)"),
                    {QStringLiteral("华北汽配商行"), d->globals().ShopCode}));
    // The company name goes into the table and also into the globals of the running session, as
    // the login has already taken place in init.
    d->globals().company.insert(QStringLiteral("gsmc"), QStringLiteral("华北汽配商行"));
    stock(QStringLiteral("0"), QStringLiteral("BRK-1"), QStringLiteral("刹车片"),
          QStringLiteral("SCP"), 5, 10);
    stock(QStringLiteral("0"), QStringLiteral("OIL-1"), QStringLiteral("机油"),
          QStringLiteral("JY"), 2, 30);
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("1"));
    d->globals().parameters.insert(QStringLiteral("print_dybgyl"), QStringLiteral("0"));
    const QString pdf = m_dir.filePath(QStringLiteral("kc.pdf"));
    // Later checks treat the existence of the PDF as proof of printing, so none may be left over.
    QFile::remove(pdf);
    // Captured by reference, so the loop can take the printer away and give it back without
    // installing another factory.
    bool printerInstalled = true;
    report::setPrinterFactory([pdf, &printerInstalled]() -> std::unique_ptr<QPrinter> {
        // A null printer plays the part of a computer without one, and the window has to answer
        // with a notice.
        if (!printerInstalled)
            return nullptr;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });

    for (const QString &item : {QStringLiteral("KC_A"), QStringLiteral("KC_B")}) {
        QVERIFY(d->open(item));
        // An empty result prints nothing.
        QVERIFY(d->press(QStringLiteral("printButton")));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(d->press(QStringLiteral("searchButton")));
        QVERIFY(d->press(QStringLiteral("printButton")));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("库存清单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("华北汽配商行")));
        QVERIFY(text.contains(QStringLiteral("刹车片")) && text.contains(QStringLiteral("OIL-1")));
        QVERIFY(!text.contains(QStringLiteral("进货单价"))); // the hidden cost price is not printed
        QVERIFY(d->unreadNotices().isEmpty());
        // Deleted after each round, because the next window first checks that an empty result
        // produces no PDF, as does the check after the loop.
        QFile::remove(pdf);

        printerInstalled = false;
        QVERIFY(d->press(QStringLiteral("printButton")));
        QVERIFY(d->expectNotice(QStringLiteral("没有安装打印机或安装打印机驱动错误！")));
        printerInstalled = true;

        const QString exported = m_dir.filePath(item + QStringLiteral("-list"));
        // The path is given without an extension and the export is expected under the same name
        // with .txt, for example KC_A-list.txt.
        d->prepareSaveFile(exported, 2);
        QVERIFY(d->press(QStringLiteral("exportButton")));
        QVERIFY(d->expectNotice(QStringLiteral("数据导出成功！")));
        QFile file(exported + QStringLiteral(".txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.contains(QStringLiteral("机油")));
        // The hidden cost price must stay out of the export just as it stays out of the print.
        QVERIFY(!content.contains(QStringLiteral("进货单价")));
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));
    }

    // Printing switched off: nothing happens.
    d->globals().parameters.insert(QStringLiteral("print_dyys"), QStringLiteral("0"));
    QVERIFY(d->open(QStringLiteral("KC_A")));
    QVERIFY(d->press(QStringLiteral("searchButton")));
    // A row is listed and the printer factory works, so only the switched-off parameter can keep
    // the PDF from being written.
    QVERIFY(d->press(QStringLiteral("printButton")));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(d->unreadNotices().isEmpty());
}

// Saves, restores and resets the column layout of each window. The two windows use different ini
// files, so a layout saved in one cannot change the other.
void TestStockWindows::layoutFiles()
{
    const QList<QPair<QString, QString>> windows = {
        {QStringLiteral("KC_A"), QStringLiteral("GridColumnsKCCX.ini")},
        {QStringLiteral("KC_B"), QStringLiteral("GridColumnsKCXG.ini")}};
    for (const auto &[item, ini] : windows) {
        const QString file = d->session().tempIni(ini);
        // The later checks for the file prove something only if it does not exist at the start.
        QVERIFY(!QFile::exists(file));
        QVERIFY(d->open(item));
        // The wording is the same in both windows, but the item has a different number in each
        // menu.
        const QString save =
            item == u"KC_A" ? QStringLiteral("1.保存个性设置") : QStringLiteral("4.保存个性设置");
        QCOMPARE(d->find<QAction>(QStringLiteral("saveLayoutAction"))->text(), save);
        auto *grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
        // Hidden directly on the grid, so that the layout to be saved differs from the default.
        grid->setColumnHidden(QStringLiteral("pjbz"), true);
        QVERIFY(d->press(QStringLiteral("saveLayoutAction")));
        QVERIFY(QFile::exists(file));
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));

        // The saved layout comes back; the cost columns stay hidden all the same.
        QVERIFY(d->open(item));
        // Fetched again because the window was closed and opened anew; the earlier pointer belongs
        // to the closed window's grid.
        grid = d->find<FooterGrid>(QStringLiteral("GridEh"));
        QVERIFY(grid->isColumnHidden(QStringLiteral("pjbz")));
        QVERIFY(grid->isColumnHidden(QStringLiteral("jhdj")));
        QVERIFY(d->press(QStringLiteral("resetLayoutAction")));
        // Resetting is expected to delete the ini file itself, not to write the default layout
        // into it.
        QVERIFY(!QFile::exists(file));
        QVERIFY(d->key(d->current()->objectName(), Qt::Key_Escape));
    }
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included at the end, after
// the class definition.
SHOP_DB_TEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
