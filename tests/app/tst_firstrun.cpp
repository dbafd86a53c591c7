#include "ConnectionSettings.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Session.h"
#include "Sql.h"
#include "Startup.h"
#include "TForm_user.h"
#include "TForm_zorvane.h"
#include "TestDb.h"
#include "WindowTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

// What a new user meets: a clean first start through to a settled cash sale, without visiting the
// data dictionary; and the main window on a small screen.
class TestFirstRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartToSettledCashSale();
    void unbuiltWindowsAreDisabled();
    void mainWindowFitsSmallScreen();
};

void TestFirstRun::firstStartToSettledCashSale()
{
    Driver d{Driver::WithoutInstallation{}};
    QTemporaryDir dir;
    ConnectionSettings settings =
        testdb::installationSettings(dir.filePath(QStringLiteral("work")));
    settings.databasePrefix += QStringLiteral("first_");
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    SHOP_VERIFY_OK(settings.save(path));

    // The first start: the first user and the maintenance password, then the login window.
    Startup startup(path, WindowTable::all());
    QSignalSpy loginShown(&startup, &Startup::loginShown);
    startup.start();
    QVERIFY(d.waitFor([&] { return d.window(QStringLiteral("FirstStartDialog")); }));
    QVERIFY(d.type(QStringLiteral("first_username"), QStringLiteral("老板")));
    QVERIFY(d.type(QStringLiteral("first_password"), QStringLiteral("boss-1")));
    QVERIFY(d.type(QStringLiteral("first_password_qr"), QStringLiteral("boss-1")));
    QVERIFY(d.type(QStringLiteral("maint_password"), QStringLiteral("m-1")));
    QVERIFY(d.type(QStringLiteral("maint_password_qr"), QStringLiteral("m-1")));
    QVERIFY(d.press(QStringLiteral("But_ok")));
    QVERIFY(d.waitFor([&] { return loginShown.count() == 1; }));
    d.attach(startup.loginWindow(), *startup.session());
    QVERIFY(d.loginAs(QStringLiteral("老板"), QStringLiteral("boss-1")));

    // A part in stock (received before the sale; the dictionary is not touched).
    QVERIFY(d.exec(QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, ck, sl, "
                                  "jhdj, xsdj, oper_zv) VALUES ('0', 'BRK-1', '刹车片', 'SCP', "
                                  "'桑塔纳', '上海', '个', '主仓库', 10, 60, 100, ?)"),
                   {d.globals().ShopCode}));

    QVERIFY(d.open(QStringLiteral("XS_A")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_xsd")));
    const QString zvcode = d.find<QLineEdit>(QStringLiteral("zvcode"))->text();
    QVERIFY(d.type(QStringLiteral("khmc"), QStringLiteral("散客")));
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("SCP")));
    QCOMPARE(d.find<FooterGrid>(QStringLiteral("GridEh_kc"))->rowCount(), 1);
    QVERIFY(d.key(QStringLiteral("pjmc"), Qt::Key_Return));
    QVERIFY(d.window(QStringLiteral("TForm_xs_xsd_add")));
    QVERIFY(d.type(QStringLiteral("sl"), QStringLiteral("2")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.waitFor([&] { return !d.window(QStringLiteral("TForm_xs_xsd_add")); }));
    QWidget *window = d.current();
    window->activateWindow();
    QVERIFY(d.waitFor([window] { return QApplication::activeWindow() == window; }));

    // The settlement proposes the starting entries: paid on the spot in cash, no invoice.
    QVERIFY(d.press(QStringLiteral("But_js")));
    QVERIFY(d.window(QStringLiteral("TForm_xs_xsd_js")));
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
    // 1366×768 less a task bar and the window frame.
    const QSize room(1366, 768 - 40 - 30);
    TForm_zorvane *main = d.mainWindow();
    const QSize least = main->minimumSizeHint().expandedTo(main->minimumSize());
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    QVERIFY2(main->width() <= room.width() && main->height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(main->width()).arg(main->height())));
}

SHOP_DB_TEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
