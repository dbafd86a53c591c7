/*
 * Tests the stock editing dialogs against a real database, with TestHost in the place of the list
 * window they work from. One driver, session and host serve the whole run, while the database is
 * reset before each test. A test adds stock rows, loads them into the host, opens a dialog and
 * drives it by object name. It then checks the dialog, the host's reload count and current row,
 * and the Stock, StockModRecord and StockImage tables. Notices and questions go through the
 * driver, so an answer or a file choice is prepared before the press that needs it.
 */
#include "Dialect.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "Sql.h"
#include "StockEditHost.h"
#include "StockEditing.h"
#include "TForm_kc_kcxg_ae.h"
#include "TForm_kc_pjtp.h"
#include "TForm_kc_xggz.h"
#include "TForm_kc_zptj.h"
#include "TestDb.h"
#include "Wubi.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The editing list as its dialogs see it: a result of stock rows as loaded, a current row, and
// a reload of every row of the shop.
class TestHost : public StockEditHost
{
public:
    // Keeps only a reference, so the session has to outlive the host.
    explicit TestHost(Session &session) : m_session(session) {}

    // Loads the rows as the result; the first is current.
    bool load(const QList<int> &ids)
    {
        // Starts from nothing, so a second load replaces the first. If an id cannot be read, the
        // rows before it stay loaded and the current index is left as it was.
        m_rows.clear();
        for (int id : ids) {
            auto row = stock_row_load(m_session.db(), m_session.globals(), id);
            if (!row)
                return false;
            m_rows.append(*row);
        }
        // -1 stands for no current row and is used when the list of ids is empty.
        m_current = m_rows.isEmpty() ? -1 : 0;
        return true;
    }

    std::optional<StockRow> currentRow() const override
    {
        // Covers both an empty result and an index left beyond the end by a shorter one.
        if (m_current < 0 || m_current >= m_rows.size())
            return std::nullopt;
        return m_rows[m_current];
    }
    // Moves by delta only if the target exists. On the first row a delta of -1 gives row -1, so it
    // returns false and the current row stays, which the dialog's previous and next buttons rely
    // on at either end.
    bool moveCurrent(int delta) override
    {
        const int row = m_current + delta;
        if (m_current < 0 || row < 0 || row >= m_rows.size())
            return false;
        m_current = row;
        return true;
    }
    // What the batch price change works on: the ids now loaded, not the whole shop.
    StockSelection resultSelection() const override { return StockSelection::ofIds(resultIds()); }
    QList<int> resultIds() const
    {
        QList<int> ids;
        for (const StockRow &r : m_rows)
            ids << r.id;
        return ids;
    }
    // Widens the result to every row of the shop in id order, whatever was loaded before. A result
    // of {b, a} comes back as {a, b, outside}, with the current row found again by its id.
    void reloadAll(int currentId) override
    {
        // Counted before the query, so it records that a dialog asked for a reload, not that rows
        // came back.
        ++reloads;
        QList<int> ids;
        auto q = sql::exec(m_session.db(),
                           QStringLiteral("SELECT id FROM Stock WHERE oper_zv = ? ORDER BY id"),
                           {m_session.globals().ShopCode});
        while (q && q->next())
            ids << q->value(0).toInt();
        load(ids);
        // Has to follow load(), which makes the first row current. An id that is gone gives
        // indexOf -1, which qMax turns into row 0; if there are no rows at all, currentRow() still
        // returns nothing because of its bounds check.
        m_current = qMax(0, static_cast<int>(ids.indexOf(currentId)));
    }
    QWidget *hostWidget() override { return nullptr; }

    // Set to zero before each test, so the expected counts are those of one test only.
    int reloads = 0;

private:
    Session &m_session;
    QList<StockRow> m_rows;
    // Index into m_rows, -1 until a load finds a row.
    int m_current = -1;
};

// A 1×1 GIF (Qt reads GIF but does not write it).
const QByteArray kGif =
    QByteArray::fromHex("4749463839610100010080000000ff00ffffff21f90400000000002c"
                        "00000000010001000002024401003b");

} // namespace

// The stock editing dialogs: the edit dialog with its journal, its refusal over another
// client's change and its pictures; the batch price change; the journal list; the picture
// windows.
class TestStockDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void editDialogSavesAndJournals();
    void editDialogFieldsAndMoves();
    void editAfterAnotherClientsChange();
    void batchPriceOverResultOnly();
    void batchPriceRefusals();
    void batchValueKeys_data();
    void batchValueKeys();
    void trackingListsNewestFirst();
    void picturesStoredAndShown_data();
    void picturesStoredAndShown();
    void badPicturesStoreNothing_data();
    void badPicturesStoreNothing();
    void largePictureScrolls();

private:
    int addRow(const QString &name, double sl, double jhdj, double xsdj);
    TForm_kc_kcxg_ae *openEdit(bool pictureMode = false);
    TForm_kc_zptj *openBatch();
    QString writeFile(const QString &name, const QByteArray &bytes);
    int journalRows();

    // Declared before m_host because members are destroyed in reverse order, and the host refers
    // to the session this driver holds.
    std::unique_ptr<Driver> m_d;
    std::unique_ptr<TestHost> m_host;
    // Holds the picture files the tests write; Qt removes the directory when the object goes.
    QTemporaryDir m_dir;
};

// Runs once for the class, so the login happens once; what differs between tests is put back in
// init().
void TestStockDialogs::initTestCase()
{
    m_d = std::make_unique<Driver>();
    QVERIFY2(m_d->ready(), qPrintable(m_d->setupError()));
    QVERIFY(m_d->login());
    m_host = std::make_unique<TestHost>(m_d->session());
    QVERIFY(m_dir.isValid());
}

// Runs before each test and before each data row of one. The rows held by the host are not
// cleared, so a test that needs a certain row loads it itself.
void TestStockDialogs::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_d->db()));
    m_host->reloads = 0;
}

// QVERIFY and QCOMPARE return from the test at the failing line, before the Escape that would
// close its dialog. As the driver is shared, that dialog would otherwise still be open in the next
// test.
void TestStockDialogs::cleanup()
{
    // Close whatever dialog a failed test left open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("TForm_kc_")))
            w->close();
    m_d->settle();
}

void TestStockDialogs::cleanupTestCase()
{
    // The host goes first, because it refers to the driver's session.
    m_host.reset();
    m_d.reset();
}

// Returns the new id, or 0 if the insert fails. Each row gets the same code, warehouse, wholesale
// price 16 and limits 20 and 2, figures that the journal and batch tests expect. The initials are
// left empty so that the dialog has to fill them.
int TestStockDialogs::addRow(const QString &name, double sl, double jhdj, double xsdj)
{
    auto q =
        sql::exec(m_d->db(),
                  QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, ck, sl, jhdj, "
                                 "xsdj, pfdj, kcsx, kcxx, oper_zv) VALUES ('0', 'BRK-04512-A', "
                                 "?, '', '桑塔纳', '总库', ?, ?, ?, 16, 20, 2, ?) RETURNING id"),
                  {name, sl, jhdj, xsdj, m_d->globals().ShopCode});
    return q && q->next() ? q->value(0).toInt() : 0;
}

// Returns the dialog only if it is the current window once pending events have run, otherwise
// null, so a QVERIFY around the call also proves that it opened.
TForm_kc_kcxg_ae *TestStockDialogs::openEdit(bool pictureMode)
{
    auto *dialog = new TForm_kc_kcxg_ae(m_d->session(), *m_host, pictureMode, nullptr);
    openModal(dialog);
    m_d->settle();
    return m_d->current() == dialog ? dialog : nullptr;
}

// Same contract as openEdit(), for the batch price dialog.
TForm_kc_zptj *TestStockDialogs::openBatch()
{
    auto *dialog = new TForm_kc_zptj(m_d->session(), *m_host, nullptr);
    openModal(dialog);
    m_d->settle();
    return m_d->current() == dialog ? dialog : nullptr;
}

// Returns an empty path if the file cannot be opened. The QFile closes on leaving the function, so
// the bytes are on disk before a dialog reads them.
QString TestStockDialogs::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// Counts the journal of every shop and row; that works because each test starts from a reset
// database.
int TestStockDialogs::journalRows()
{
    return m_d->query(QStringLiteral("SELECT COUNT(*) FROM StockModRecord")).toInt();
}

// Takes one row through four openings: an unchanged save, a price change, a price out of bounds
// and a blank name. The reload and journal counts run on through all four, so a refusal shows as a
// count that stands still.
void TestStockDialogs::editDialogSavesAndJournals()
{
    Driver &d = *m_d;
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    QVERIFY(m_host->load({id}));

    // Saving without a change writes the row but no journal, reloads the list and closes.
    QVERIFY(openEdit());
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("库存配件(修改)"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("12"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.window(QStringLiteral("TForm_kc_kcxg_ae")) == nullptr);
    QCOMPARE(m_host->reloads, 1);
    QCOMPARE(journalRows(), 0);
    // The row was inserted without cx_jm, so STN, the initials of 桑塔纳, can only have come from
    // this save. It proves the row was written although nothing was edited.
    QCOMPARE(d.query(QStringLiteral("SELECT cx_jm FROM Stock WHERE id = ?"), {id}).toString(),
             QStringLiteral("STN"));

    // A changed selling price is journalled old → new; every other column as its value.
    QVERIFY(openEdit());
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("13.5")));
    auto *reason = d.find<QPlainTextEdit>(QStringLiteral("xgkcyy"));
    QVERIFY(reason);
    reason->setPlainText(QStringLiteral("供应商调价"));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QCOMPARE(m_host->reloads, 2);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {id}).toDouble(), 13.5);
    const auto rows = d.rows(QStringLiteral("SELECT edit_del, xsdj, jhdj, pfdj, sl, pjmc, kcsx, "
                                            "xgkcyy, glkc_id FROM StockModRecord"));
    // Checked before rows[0] is read below.
    QCOMPARE(rows.size(), 1);
    // In the order of the SELECT above. Prices appear with two decimals (10 as 10.00), quantities
    // and limits without (4, 20), and only the changed column has the bracketed pair.
    const QStringList expected{QStringLiteral("1"),     QStringLiteral("［12.00］→［13.50］"),
                               QStringLiteral("10.00"), QStringLiteral("16.00"),
                               QStringLiteral("4"),     QStringLiteral("刹车片"),
                               QStringLiteral("20"),    QStringLiteral("供应商调价"),
                               QString::number(id)};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rows[0][i].toString(), expected[i]);

    // A price of 999,999,999,999.99 cannot be typed (the box stops at the bounds of every
    // number), and a price whose stock value (4 pieces) leaves the bounds is refused; nothing
    // is written.
    QVERIFY(openEdit());
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("999999999999.99")));
    // Twelve nines were typed before the dot; ten of them and the two decimals remain.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("9999999999.99"));
    // The price itself now fits, but 4 × 9,999,999,999.99 is 39,999,999,999.96, so the row's stock
    // value is what gets refused.
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(dialect::amountsOutOfBoundsMessage()));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kc_kcxg_ae"));
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {id}).toDouble(), 13.5);
    // Still the one row from the price change.
    QCOMPARE(journalRows(), 1);
    // Leaves without saving, so the next opening starts again from the stored 13.5.
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));

    // A blank name is refused with the focus on the name; nothing is written.
    QVERIFY(openEdit());
    QVERIFY(d.type(QStringLiteral("pjmc"), QString()));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(QStringLiteral("【配件名称】不能为空！")));
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kc_kcxg_ae"));
    QCOMPARE(d.current()->focusWidget(), d.find<QWidget>(QStringLiteral("pjmc")));
    // Neither the refusals nor the Escape reloaded the list: both reloads belong to the two saves.
    QCOMPARE(m_host->reloads, 2);
    QCOMPARE(journalRows(), 1);
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));
}

// Covers what happens before any save: the derived initials, the input filter, moving between
// fields and stepping through the host's rows. Two rows are loaded so that both ends can be
// reached with a single step.
void TestStockDialogs::editDialogFieldsAndMoves()
{
    Driver &d = *m_d;
    const int first = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    const int second = addRow(QStringLiteral("机油滤清器"), 2, 8, 11);
    QVERIFY(m_host->load({first, second}));
    auto *dialog = openEdit(true);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("库存配件[录入图片]"));

    // The name's pinyin and Wubi initials follow the name as it is typed.
    QVERIFY(d.type(QStringLiteral("pjmc"), QStringLiteral("机油")));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_jm"))->text(), QStringLiteral("JY"));
    auto wubi = wubi_initials(d.db(), QStringLiteral("机油"));
    SHOP_VERIFY_OK(wubi);
    // Without this, two empty strings would pass the comparison below.
    QVERIFY(!wubi->isEmpty());
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc_wbjm"))->text(), *wubi);

    // The limits take digits only.
    QVERIFY(d.type(QStringLiteral("kcsx"), QStringLiteral("1a.-5")));
    // The letter, the dot and the minus are dropped one by one and the digits on either side close
    // up to 15.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("kcsx"))->text(), QStringLiteral("15"));

    // Enter moves to the next field, Left to the one before.
    QVERIFY(d.key(QStringLiteral("pjbm"), Qt::Key_Return));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjmc")));
    // Puts the cursor at the start so that Left has no character to step over and can leave the
    // field.
    d.find<QLineEdit>(QStringLiteral("pjmc"))->setCursorPosition(0);
    QVERIFY(d.key(QStringLiteral("pjmc"), Qt::Key_Left));
    QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("pjbm")));

    // Previous and next move the list's current row and refill; neither passes an end.
    QVERIFY(d.press(QStringLiteral("prevButton")));
    QCOMPARE(dialog->rowId(), first);
    // The host was already on its first row, so nothing was refilled and the name typed above is
    // still there.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("机油"));
    QVERIFY(d.press(QStringLiteral("nextButton")));
    QCOMPARE(dialog->rowId(), second);
    // A real move refills the fields from the host's row, which replaces the typed text.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("pjmc"))->text(), QStringLiteral("机油滤清器"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("2"));
    QVERIFY(d.press(QStringLiteral("nextButton")));
    // A second step finds no third row, so the dialog stays where it is.
    QCOMPARE(dialog->rowId(), second);
    QCOMPARE(d.find<PinyinComboBox>(QStringLiteral("ck"))->text(), QStringLiteral("总库"));
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));
    // Stepping away from the edited row and leaving with Escape wrote no journal.
    QCOMPARE(journalRows(), 0);
}

// Plays two clients on one row. The dialog holds the row as loaded, with 5 pieces, while the table
// goes to 3 behind its back; saving must refuse, show the present row and accept the edit only
// when it is made again.
void TestStockDialogs::editAfterAnotherClientsChange()
{
    Driver &d = *m_d;
    const int id = addRow(QStringLiteral("机油滤清器"), 5, 8, 11);
    QVERIFY(m_host->load({id}));
    auto *dialog = openEdit();
    QVERIFY(dialog);
    // Typed before the other client's update, so the dialog's copy of the row is out of date when
    // it is saved.
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("12")));
    // Meanwhile a sale elsewhere takes two.
    QVERIFY(d.exec(QStringLiteral("UPDATE Stock SET sl = sl - 2 WHERE id = ?"), {id}));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.expectNotice(stock_changed_elsewhere_message()));
    // Nothing written; the list reloaded and the dialog shows the row as it is now.
    QCOMPARE(d.current(), dialog);
    // The refusal itself reloads the list, which is where the dialog gets the fresh row.
    QCOMPARE(m_host->reloads, 1);
    QCOMPARE(journalRows(), 0);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {id}).toDouble(), 11.0);
    // 5 − 2 leaves 3. The price is back at the stored 11, so the 12 typed before the refusal is
    // gone and has to be entered again.
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("sl"))->text(), QStringLiteral("3"));
    QCOMPARE(d.find<QLineEdit>(QStringLiteral("xsdj"))->text(), QStringLiteral("11"));

    // Edited again over the fresh row, the save goes through and keeps the sale.
    QVERIFY(d.type(QStringLiteral("xsdj"), QStringLiteral("12")));
    QVERIFY(d.press(QStringLiteral("saveButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QVERIFY(d.current() != dialog);
    QCOMPARE(m_host->reloads, 2);
    // Stays at 3: writing back the 5 first loaded would have undone the sale.
    QCOMPARE(d.query(QStringLiteral("SELECT sl FROM Stock WHERE id = ?"), {id}).toDouble(), 3.0);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {id}).toDouble(), 12.0);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM StockModRecord")).toString(),
             QStringLiteral("［11.00］→［12.00］"));
}

// The result holds two of the shop's three rows, so the third shows whether the change keeps to
// the list. Both ways of starting it are used: the button, which is declined, and F1, which is
// confirmed.
void TestStockDialogs::batchPriceOverResultOnly()
{
    Driver &d = *m_d;
    const int a = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    const int b = addRow(QStringLiteral("机油"), 1, 7.33, 9);
    const int outside = addRow(QStringLiteral("火花塞"), 3, 20, 25);
    // Given in reverse order so that b is current, which shows after the reload whether the
    // current row was kept by id or fell back to the first.
    QVERIFY(m_host->load({b, a}));
    QVERIFY(openBatch());
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("整批调价"));
    auto *prices = d.find<PinyinComboBox>(QStringLiteral("priceList"));
    QVERIFY(prices->shownItems().contains(QStringLiteral("销售单价")));
    prices->setCurrentIndex(prices->findText(QStringLiteral("批发单价")));
    auto *ops = d.find<PinyinComboBox>(QStringLiteral("operatorList"));
    // Exactly these four, in this order.
    QCOMPARE(ops->shownItems(), QStringList({QStringLiteral("+"), QStringLiteral("-"),
                                             QStringLiteral("*"), QStringLiteral("/")}));
    ops->setCurrentIndex(ops->findText(QStringLiteral("*")));
    // The lists take no typed characters and ignore Delete.
    QVERIFY(d.key(QStringLiteral("operatorList"), Qt::Key_Delete));
    QVERIFY(d.key(QStringLiteral("operatorList"), Qt::Key_Plus));
    QVERIFY(d.key(QStringLiteral("priceList"), Qt::Key_Delete));
    // Unchanged by the three keys, although + is itself one of the listed operators.
    QCOMPARE(ops->text(), QStringLiteral("*"));
    QCOMPARE(prices->text(), QStringLiteral("批发单价"));
    QVERIFY(d.type(QStringLiteral("valueBox"), QStringLiteral("1.5")));

    // Declining the question changes nothing.
    d.answer(QStringLiteral("您确认要整批调整库存中的 批发单价 吗？"), false);
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QCOMPARE(d.query(QStringLiteral("SELECT pfdj FROM Stock WHERE id = ?"), {a}).toDouble(), 16.0);
    QCOMPARE(m_host->reloads, 0);

    d.answer(QStringLiteral("您确认要整批调整库存中的 批发单价 吗？"), true);
    QVERIFY(d.key(QStringLiteral("TForm_kc_zptj"), Qt::Key_F1));
    QVERIFY(d.window(QStringLiteral("TForm_kc_zptj")) == nullptr);
    QCOMPARE(m_host->reloads, 1);
    // The new wholesale price is worked out from the cost price, not from the old wholesale price:
    // 10 × 1.5 = 15, where 16 × 1.5 would be 24. For b, 7.33 × 1.5 = 10.995 is stored as 11.
    QCOMPARE(d.query(QStringLiteral("SELECT pfdj FROM Stock WHERE id = ?"), {a}).toDouble(), 15.0);
    QCOMPARE(d.query(QStringLiteral("SELECT pfdj FROM Stock WHERE id = ?"), {b}).toDouble(), 11.0);
    QCOMPARE(d.query(QStringLiteral("SELECT pfdj FROM Stock WHERE id = ?"), {outside}).toDouble(),
             16.0);
    // The list was reopened with every row of the shop; the one it was on stays current.
    QCOMPARE(m_host->resultIds(), QList<int>({a, b, outside}));
    // a now comes first, so finding b here means its id was passed to the reload.
    QCOMPARE(m_host->currentRow()->id, b);
    // Unlike a save in the edit dialog, the batch change writes no journal.
    QCOMPARE(journalRows(), 0);
}

// Checks the refusals in the order the dialog makes them: price, operator, value, then the
// calculation. Each gap is filled before the next press, so every notice can have one cause only.
void TestStockDialogs::batchPriceRefusals()
{
    Driver &d = *m_d;
    const int a = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    QVERIFY(m_host->load({a}));
    auto *dialog = openBatch();
    QVERIFY(dialog);
    auto *prices = d.find<PinyinComboBox>(QStringLiteral("priceList"));
    auto *ops = d.find<PinyinComboBox>(QStringLiteral("operatorList"));

    // Pressed with nothing chosen yet; the missing price is reported before the missing operator.
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QVERIFY(d.expectNotice(QStringLiteral("无效的价格,请重新选择！")));
    QCOMPARE(dialog->focusWidget(), prices);
    prices->setCurrentIndex(prices->findText(QStringLiteral("销售单价")));
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QVERIFY(d.expectNotice(QStringLiteral("无效的运算符,请重新选择！")));
    ops->setCurrentIndex(ops->findText(QStringLiteral("/")));
    // Empty, a lone dot and a lone minus can all stand in the box without being a number.
    for (const QString &value : {QString(), QStringLiteral("."), QStringLiteral("-")}) {
        QVERIFY(d.type(QStringLiteral("valueBox"), value));
        QVERIFY(d.press(QStringLiteral("adjustButton")));
        QVERIFY(d.expectNotice(QStringLiteral("无效的运算值,请重新输入！")));
        QCOMPARE(dialog->focusWidget(), d.find<QWidget>(QStringLiteral("valueBox")));
    }

    // Dividing by zero changes no row; the dialog stays for another try.
    QVERIFY(d.type(QStringLiteral("valueBox"), QStringLiteral("0")));
    // Zero is a valid number, so the question still comes; the division is refused only after it
    // is confirmed.
    d.answer(QStringLiteral("您确认要整批调整库存中的 销售单价 吗？"), true);
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QVERIFY(d.expectNotice(QStringLiteral("运算值不能为零：除数为零，未调整任何配件的价格！")));
    QCOMPARE(d.current(), dialog);
    QCOMPARE(m_host->reloads, 0);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 12.0);

    // A value beyond the bounds of every number, or one that takes a listed row's price or stock
    // value beyond them, changes nothing and is refused before the question (a 1 followed by 308
    // zeros once wrote an infinite retail price into every listed row).
    ops->setCurrentIndex(ops->findText(QStringLiteral("*")));
    // 10^308 still fits a double, but multiplied by the cost price of 10 it would pass the largest
    // one, about 1.8 × 10^308. Here the value is refused on its own, before any row is looked at.
    QVERIFY(d.type(QStringLiteral("valueBox"), QStringLiteral("1") + QString(308, u'0')));
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QVERIFY(d.expectNotice(QStringLiteral("无效的运算值：") + dialect::outOfBoundsMessage()));
    QVERIFY(d.type(QStringLiteral("valueBox"), QStringLiteral("1000000000")));
    // This value is accepted by itself, but 10 × 1,000,000,000 is 10,000,000,000, just past the
    // 9,999,999,999.99 at which the price box stops. The notice therefore names the row. No answer
    // was prepared, as no question is expected.
    QVERIFY(d.press(QStringLiteral("adjustButton")));
    QVERIFY(d.expectNotice(QStringLiteral("配件【BRK-04512-A 刹车片】调价后的价格或金额超出范围,"
                                          "未调整任何配件的价格！\r\r") +
                           dialect::amountsOutOfBoundsMessage()));
    QCOMPARE(d.current(), dialog);
    QCOMPARE(d.query(QStringLiteral("SELECT xsdj FROM Stock WHERE id = ?"), {a}).toDouble(), 12.0);

    QVERIFY(d.press(QStringLiteral("closeButton")));
    QVERIFY(d.window(QStringLiteral("TForm_kc_zptj")) == nullptr);
}

// Pairs of keys typed and text left in the box. Characters are judged one at a time as they
// arrive, so a refused one vanishes and the rest still go in.
void TestStockDialogs::batchValueKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits") << "125"
                            << "125";
    QTest::newRow("one dot") << "1.5"
                             << "1.5";
    // Only the second dot is lost; the 2 after it joins the decimals.
    QTest::newRow("second dot refused") << "1.5.2"
                                        << "1.52";
    QTest::newRow("minus before the dot") << "-2.5"
                                          << "-2.5";
    // The minus is dropped because it is not at the front; the 5 after it is kept.
    QTest::newRow("minus after the dot refused") << "2.-5"
                                                 << "2.5";
    QTest::newRow("letters refused") << "a1b+2"
                                     << "12";
}

// Needs neither rows nor a chosen price or operator, since only the box's own filter is tested and
// the dialog is left with Escape.
void TestStockDialogs::batchValueKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QVERIFY(openBatch());
    QVERIFY(m_d->type(QStringLiteral("valueBox"), typed));
    QCOMPARE(m_d->find<QLineEdit>(QStringLiteral("valueBox"))->text(), shown);
    QVERIFY(m_d->key(QStringLiteral("TForm_kc_zptj"), Qt::Key_Escape));
    QVERIFY(m_d->window(QStringLiteral("TForm_kc_zptj")) == nullptr);
}

// Mixes journal rows inserted by hand with two written by the real save and delete, then opens the
// list for one stock id. Three of the five rows belong to that id and shop.
void TestStockDialogs::trackingListsNewestFirst()
{
    Driver &d = *m_d;
    Session &s = d.session();
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    const int other = addRow(QStringLiteral("机油"), 1, 5, 6);
    // An older edit of the row, an edit of another row and one of another shop.
    const QString insert = QStringLiteral(
        "INSERT INTO StockModRecord (glkc_id, zvdate, zvtime, czy, pjbm, xgkcyy, oper_zv) "
        "VALUES (?, ?, '09:00:00', '甲', 'BRK-04512-A', ?, ?)");
    QVERIFY(d.exec(insert, {QString::number(id), QStringLiteral("2020-01-02"),
                            QStringLiteral("最早"), s.globals().ShopCode}));
    // Same shop but another stock row, so the id has to keep it out.
    QVERIFY(d.exec(insert, {QString::number(other), QStringLiteral("2020-01-03"),
                            QStringLiteral("别的配件"), s.globals().ShopCode}));
    // The right id but another shop, so the shop code has to keep it out.
    QVERIFY(d.exec(insert, {QString::number(id), QStringLiteral("2020-01-04"),
                            QStringLiteral("别的店"), QStringLiteral("OTHER")}));
    auto loaded = stock_row_load(s.db(), s.globals(), id);
    SHOP_VERIFY_OK(loaded);
    // A copy, so that *loaded stays as read: the save takes both, the one as the old state and the
    // other as the new.
    StockRow edited = *loaded;
    edited.xsdj = 13;
    SHOP_VERIFY_OK(stock_edit_save(s.db(), s.globals(), *loaded, edited, QStringLiteral("调价")));
    // Deleting writes a journal row too. The stock row is gone by the time the list opens, and its
    // history must still be found by id.
    SHOP_VERIFY_OK(stock_delete(s.db(), s.globals(), id, QStringLiteral("报废")));

    openModal(new TForm_kc_xggz(s, id, nullptr));
    d.settle();
    QCOMPARE(d.current()->objectName(), QStringLiteral("TForm_kc_xggz"));
    QCOMPARE(d.current()->windowTitle(), QStringLiteral("库存修改跟踪"));
    auto *grid = d.find<FooterGrid>(QStringLiteral("GridEh"));
    QVERIFY(grid);
    // The delete, the price change and the hand-made entry of 2020-01-02.
    QCOMPARE(grid->rowCount(), 3);
    const QStringList reasons{QStringLiteral("报废"), QStringLiteral("调价"),
                              QStringLiteral("最早")};
    for (int row = 0; row < reasons.size(); ++row)
        QCOMPARE(d.cell(QStringLiteral("GridEh"), row, QStringLiteral("xgkcyy")).toString(),
                 reasons[row]);
    // Row 1 is the price change, since the later delete stands above it.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 1, QStringLiteral("xsdj")).toString(),
             QStringLiteral("［12.00］→［13.00］"));
    // Row 0 was written by stock_delete(), which records the user who is logged in.
    QCOMPARE(d.cell(QStringLiteral("GridEh"), 0, QStringLiteral("czy")).toString(),
             s.globals().CurrentUserName);
    QCOMPARE(grid->footerText(QStringLiteral("pjbm")), QStringLiteral("合计"));
    const QStringList titles{QStringLiteral("修改日期"), QStringLiteral("修改时间"),
                             QStringLiteral("操作员"), QStringLiteral("配件编码")};
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(grid->columns().at(i).title, titles[i]);
    QCOMPARE(grid->columns().last().title, QStringLiteral("修改库存原因"));
    QVERIFY(d.key(QStringLiteral("TForm_kc_xggz"), Qt::Key_Escape));
}

// Covers the four accepted endings, one in capitals. The sizes all differ, so a picture left over
// from another case would not match.
void TestStockDialogs::picturesStoredAndShown_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format"); // empty: the hand-made GIF
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp") << "part.bmp" << QByteArray("BMP") << QSize(7, 5);
    QTest::newRow("jpg") << "part.jpg" << QByteArray("JPEG") << QSize(9, 6);
    QTest::newRow("jpeg") << "PART.JPEG" << QByteArray("JPEG") << QSize(12, 4);
    QTest::newRow("gif") << "part.gif" << QByteArray() << QSize(1, 1);
}

// Follows one picture through its whole life: loaded from a file, stored, shown again by a new
// dialog, by the actual-size window and by the preview, then deleted.
void TestStockDialogs::picturesStoredAndShown()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    Driver &d = *m_d;
    QString path;
    if (format.isEmpty()) {
        path = writeFile(fileName, kGif);
    } else {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        path = m_dir.filePath(fileName);
        // Fails if this Qt build cannot write the format, before the dialog is involved.
        QVERIFY(image.save(path, format.constData()));
    }
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    QVERIFY(m_host->load({id}));

    auto *dialog = openEdit(true);
    QVERIFY(dialog);
    QVERIFY(dialog->picture().isNull());
    // A press that returns false is what the test expects of a button with nothing to act on.
    QVERIFY(!d.press(QStringLiteral("deletePictureButton"))); // nothing to delete yet
    // Hands over the path beforehand, because the file is asked for while the press is being
    // handled.
    d.prepareOpenFile(path);
    QVERIFY(d.press(QStringLiteral("loadPictureButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QCOMPARE(dialog->picture().size(), size);
    const auto stored =
        d.rows(QStringLiteral("SELECT FileName, FileKind, FileSize FROM StockImage WHERE kcid = ?"),
               {QString::number(id)});
    QCOMPARE(stored.size(), 1);
    // The name is kept without its directory and in its own case, while the kind is the lowercase
    // ending with its dot: PART.JPEG gives .jpeg.
    QCOMPARE(stored[0][0].toString(), fileName);
    QCOMPARE(stored[0][1].toString(), QLatin1Char('.') + QFileInfo(fileName).suffix().toLower());
    // The size of the file in bytes, not of the decoded picture.
    QCOMPARE(stored[0][2].toLongLong(), QFileInfo(path).size());
    // Left without saving: the picture was stored as soon as it was loaded, and the next opening
    // must show it.
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));

    // Shown again when the dialog opens, at actual size, and in the preview.
    dialog = openEdit();
    QVERIFY(dialog);
    QCOMPARE(dialog->picture().size(), size);
    QVERIFY(d.press(QStringLiteral("actualSizeButton")));
    auto *actual = qobject_cast<TForm_kc_pjtp *>(d.current());
    // The cast gives null if some other window is current, so this also checks which one opened.
    QVERIFY(actual);
    QCOMPARE(actual->windowTitle(), QStringLiteral("配件图片"));
    QCOMPARE(actual->picture().size(), size);
    QVERIFY(d.key(QStringLiteral("TForm_kc_pjtp"), Qt::Key_Escape));
    QCOMPARE(d.current(), dialog);

    // Lives on the stack to the end of the test and is used twice, so the second call shows that
    // it reads the picture again.
    TForm_kc_pjtp_yl preview(d.session());
    QCOMPARE(preview.windowTitle(), QStringLiteral("配件图片[预览]"));
    QVERIFY(preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    preview.showPicture(id);
    QCOMPARE(preview.picture().size(), size);

    // Deleting asks nothing and clears the picture.
    QVERIFY(d.press(QStringLiteral("deletePictureButton")));
    QVERIFY(d.unreadNotices().isEmpty());
    QVERIFY(dialog->picture().isNull());
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM StockImage")).toInt(), 0);
    QVERIFY(!d.press(QStringLiteral("actualSizeButton")));
    preview.showPicture(id);
    // Asked for a row whose picture is gone, the preview clears the one it was showing.
    QVERIFY(preview.picture().isNull());
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));
}

// Each case gives a file and the notice it must cause. The contents are chosen to fail at
// different points: no file, no bytes, the wrong contents, a file cut short and a kind that is not
// accepted.
void TestStockDialogs::badPicturesStoreNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes"); // written unless the case is a missing file
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    // The message is left empty because part of it is the system's own error text, which the test
    // fills in.
    QTest::newRow("missing file") << "gone.jpg" << QByteArray() << false << QString();
    QTest::newRow("empty jpg") << "empty.jpg" << QByteArray() << true
                               << "图片文件已损坏或不是有效的图片：empty.jpg";
    QTest::newRow("text named bmp") << "notes.bmp" << QByteArray("just some notes") << true
                                    << "图片文件已损坏或不是有效的图片：notes.bmp";
    // The length is given explicitly: 4 marker bytes and the 7 letters of "garbage".
    QTest::newRow("damaged jpeg") << "cut.jpeg" << QByteArray("\xFF\xD8\xFF\xE0garbage", 11) << true
                                  << "图片文件已损坏或不是有效的图片：cut.jpeg";
    // Only the first 12 bytes of the valid GIF used above.
    QTest::newRow("damaged gif") << "cut.gif" << kGif.left(12) << true
                                 << "图片文件已损坏或不是有效的图片：cut.gif";
    QTest::newRow("other kind")
        << "part.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << true
        << "不支持的图片文件：part.png（只能录入 bmp、jpg、jpeg、gif 图片）";
}

void TestStockDialogs::badPicturesStoreNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    Driver &d = *m_d;
    const QString path = exists ? writeFile(fileName, bytes) : m_dir.filePath(fileName);
    if (!exists) {
        QFile missing(path);
        // Opened here only to fail, so that errorString() holds the text the dialog should report
        // for the same path.
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        message = QStringLiteral("无法读取图片文件：%1（%2）").arg(fileName, missing.errorString());
    }
    const int id = addRow(QStringLiteral("刹车片"), 4, 10, 12);
    QVERIFY(m_host->load({id}));
    auto *dialog = openEdit();
    QVERIFY(dialog);
    d.prepareOpenFile(path);
    QVERIFY(d.press(QStringLiteral("loadPictureButton")));
    QVERIFY(d.expectNotice(message));
    // A refused file leaves neither a picture in the dialog nor a row in the table.
    QVERIFY(dialog->picture().isNull());
    QCOMPARE(d.query(QStringLiteral("SELECT COUNT(*) FROM StockImage")).toInt(), 0);
    QVERIFY(d.key(QStringLiteral("TForm_kc_kcxg_ae"), Qt::Key_Escape));
}

// Needs no stock row: the window takes the image directly, and its measurements are read without
// showing it.
void TestStockDialogs::largePictureScrolls()
{
    QImage big(5000, 4000, QImage::Format_RGB32);
    big.fill(Qt::gray);
    TForm_kc_pjtp window(big);
    auto *area = window.findChild<QScrollArea *>(QStringLiteral("pictureArea"));
    QVERIFY(area);
    // The picture keeps its size inside a window no larger than the screen.
    QCOMPARE(area->widget()->size(), big.size());
    // The available geometry leaves out areas the desktop keeps for itself, such as a task bar.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(window.width() <= screen.width() && window.height() <= screen.height());
}

// As the Q_OBJECT class is declared in this .cpp, its moc code is included with it.
SHOP_DB_TEST_MAIN(TestStockDialogs)
#include "tst_stockdialogs.moc"
