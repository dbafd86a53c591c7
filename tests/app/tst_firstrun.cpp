#include "ConnectionSettings.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Sql.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "WindowTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

// What a new user meets: a clean first start through to a settled cash sale, without visiting the
// data dictionary; and the main window on a small screen.
class TestFirstRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartToSettledCashSale();
    void emptyPickListSaysWhereToFillIt();
    void unbuiltWindowsAreDisabled();
    void mainWindowFitsSmallScreen();
    void stockQueryRangeOnOneRow();
};

namespace {

// Room kept for a task bar below the windows.
constexpr int kTaskBar = 48;

QString toText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Puts a part in stock and sells two of it in the sales window, up to its settlement dialog; the
// document's number ("" when a step failed).
QString saleUpToSettlement(Driver &d)
{
    if (!d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, sl, "
                               "jhdj, xsdj, oper_zv) VALUES ('0', 'BRK-1', '刹车片', 'SCP', "
                               "'桑塔纳', '上海', '个', '主仓库', 10, 60, 100, ?)"),
                {d.globals().ShopCode}) ||
        !d.open(QStringLiteral("XS_A")) || !d.window(QStringLiteral("TForm_xs_xsd")))
        return {};
    const QString zvcode = d.find<QLineEdit>(QStringLiteral("zvcode"))->text();
    if (!d.type(QStringLiteral("khmc"), QStringLiteral("散客")) ||
        !d.type(QStringLiteral("pjmc"), QStringLiteral("SCP")) ||
        !d.key(QStringLiteral("pjmc"), Qt::Key_Return) ||
        !d.window(QStringLiteral("TForm_xs_xsd_add")) ||
        !d.type(QStringLiteral("sl"), QStringLiteral("2")) ||
        !d.press(QStringLiteral("saveButton")) ||
        !d.waitFor([&] { return !d.window(QStringLiteral("TForm_xs_xsd_add")); }))
        return {};
    QWidget *window = d.current();
    window->activateWindow();
    if (!d.waitFor([window] { return QApplication::activeWindow() == window; }) ||
        !d.press(QStringLiteral("But_js")) || !d.window(QStringLiteral("TForm_xs_xsd_js")))
        return {};
    return zvcode;
}

} // namespace

void TestFirstRun::firstStartToSettledCashSale()
{
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(
        testdb::installationSettings(dir.filePath(QStringLiteral("work")), QStringLiteral("first_"))
            .save(path));

    // The first start: the first user and the maintenance password, then the login window.
    d.startProgram(path);
    QVERIFY(d.firstStart(QStringLiteral("老板"), QStringLiteral("boss-1"), QStringLiteral("m-1")));
    QVERIFY(d.loginAs(QStringLiteral("老板"), QStringLiteral("boss-1")));

    // A part in stock (received before the sale; the dictionary is not touched), two sold.
    const QString zvcode = saleUpToSettlement(d);
    QVERIFY(!zvcode.isEmpty());

    // The settlement proposes the starting entries: paid on the spot in cash, no invoice.
    QCOMPARE(d.find<QComboBox>(QStringLiteral("fkfs"))->currentText(), QStringLiteral("现金"));
    QCOMPARE(d.find<QComboBox>(QStringLiteral("fplx"))->currentText(), QStringLiteral("不开发票"));
    QCOMPARE(d.find<QComboBox>(QStringLiteral("szzh"))->currentText(), QStringLiteral("现金"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("bcfk"))->text(), QStringLiteral("200.00"));
    QVERIFY(d.press(QStringLiteral("But_js")));
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_xs_xsd_js")); }));
    QVERIFY2(d.unreadNotices().isEmpty(), qPrintable(d.unreadNotices().join(u'|')));

    const auto header = d.rows(QStringLiteral("SELECT kd_bs, fkfs, fkfs_bs, fplx, szzh, C_ysje, "
                                              "C_sq FROM Sales WHERE zvcode = ?"),
                               {zvcode});
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0][0].toString(), QStringLiteral("4"));
    QCOMPARE(header[0][1].toString(), QStringLiteral("现金"));
    QCOMPARE(header[0][2].toString(), QStringLiteral("1"));
    QCOMPARE(header[0][3].toString(), QStringLiteral("不开发票"));
    QCOMPARE(header[0][4].toString(), QStringLiteral("现金"));
    QCOMPARE(header[0][5].toDouble(), 200.0);
    QCOMPARE(header[0][6].toDouble(), 0.0);
    QCOMPARE(d.query(QStringLiteral("SELECT zmje FROM DataDictionary WHERE lb = '收支帐户' AND "
                                    "mc = '现金'"))
                 .toDouble(),
             200.0);
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE pjbm = 'BRK-1'")).toDouble(), 8.0);

    // The starting entries are ordinary entries: one default warehouse, units to choose from.
    QCOMPARE(d.query(QStringLiteral("SELECT count(*) FROM DataDictionary WHERE lb = '仓库' AND "
                                    "mr = '1'"))
                 .toInt(),
             1);
    QVERIFY(
        d.query(QStringLiteral("SELECT count(*) FROM DataDictionary WHERE lb = '单位'")).toInt() >=
        5);
    d.key(QStringLiteral("TForm_xs_xsd"), Qt::Key_Escape);
    d.settle();
}

void TestFirstRun::emptyPickListSaysWhereToFillIt()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    // The user deleted every payment method.
    QVERIFY(d.exec(QStringLiteral("DELETE FROM DataDictionary WHERE lb = '付款方式'")));
    QVERIFY(!saleUpToSettlement(d).isEmpty());
    const QString hint = QStringLiteral(
        "付款方式列表是空的,请先在菜单【基础资料】→【数据字典】→【8.付款方式】中添加。");
    auto *fkfs = d.find<QComboBox>(QStringLiteral("fkfs"));
    QCOMPARE(fkfs->placeholderText(), hint);
    // The invoice types are there: no hint on their box.
    QCOMPARE(d.find<QComboBox>(QStringLiteral("fplx"))->placeholderText(), QString());
    QVERIFY(d.press(QStringLiteral("But_js")));
    QVERIFY(d.expectNotice(QStringLiteral("【付款方式】不能为空！\n") + hint));
    QVERIFY(d.window(QStringLiteral("TForm_xs_xsd_js")));
    QCOMPARE(d.query(QStringLiteral("SELECT count(*) FROM Sales WHERE kd_bs = '4'")).toInt(), 0);
}

void TestFirstRun::unbuiltWindowsAreDisabled()
{
    // A table with one window: its item is enabled, items without a window are not, and a
    // submenu with nothing to open is disabled too.
    WindowTable table;
    table.add(QStringLiteral("KC_A"), [](const WindowContext &c) { return new QDialog(c.parent); });
    Driver d(&table);
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.action(QStringLiteral("KC_A"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("KC"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("KC_B"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XS_A"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("XS"))->isEnabled());
    QVERIFY(!d.action(QStringLiteral("ZW_A_1"))->isEnabled());
    // The main window's own commands stay.
    QVERIFY(d.action(QStringLiteral("XT_I"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("BZ_A"))->isEnabled());
    QVERIFY(d.action(QStringLiteral("FZ_E"))->isEnabled());
    // The navigation buttons follow their items.
    QVERIFY(d.find<QWidget>(QStringLiteral("nav_KC_A"))->isEnabled());
    QVERIFY(!d.find<QWidget>(QStringLiteral("nav_XS_A"))->isEnabled());
    QVERIFY(!d.find<QWidget>(QStringLiteral("nav_XS_ls_dh"))->isEnabled());
}

void TestFirstRun::mainWindowFitsSmallScreen()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    TForm_zorvane *main = d.mainWindow();
    const QScreen *screen = main->screen();
    if (screen->size() != QSize(1366, 768))
        QSKIP("needs the offscreen platform's 1366×768 screen");
    // Frame and all on the screen, with room left for a task bar.
    const QRect whole = main->frameGeometry();
    QVERIFY2(screen->availableGeometry().contains(whole), qPrintable(toText(whole)));
    QVERIFY2(whole.height() <= 768 - kTaskBar, qPrintable(toText(whole)));
    // A screen with less room can make it smaller still.
    const QSize least =
        main->minimumSizeHint().expandedTo(main->minimumSize()) + (whole.size() - main->size());
    QVERIFY2(least.width() <= 1366 && least.height() <= 768 - kTaskBar,
             qPrintable(toText(QRect(QPoint(), least))));
}

void TestFirstRun::stockQueryRangeOnOneRow()
{
    Driver d;
    QVERIFY2(d.ready(), qPrintable(d.setupError()));
    QVERIFY(d.login());
    QVERIFY(d.open(QStringLiteral("KC_A")));
    QWidget *window = d.current();
    const QRect whole = window->frameGeometry();
    QVERIFY2(window->screen()->availableGeometry().contains(whole), qPrintable(toText(whole)));
    // The caption, both boxes and the word between them share one row of the filter bar.
    auto *range = d.find<QWidget>(QStringLiteral("sl_range"));
    QList<QWidget *> parts = {d.find<QWidget>(QStringLiteral("sl_from")),
                              d.find<QWidget>(QStringLiteral("sl_to"))};
    QWidget *to = parts.last();
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == range || label->buddy() == to)
            parts << label;
    QCOMPARE(parts.size(), 4);
    const int row = parts.first()->mapTo(window, parts.first()->rect().center()).y();
    for (QWidget *part : std::as_const(parts)) {
        QVERIFY(part->isVisible());
        QCOMPARE(part->mapTo(window, part->rect().center()).y(), row);
    }
}

SHOP_DB_TEST_MAIN_ON_SCREEN(TestFirstRun, 1366, 768)
#include "tst_firstrun.moc"
