/*
 * Drives the kit's input controls, dialog base and SQL condition builders through Qt Test, mostly
 * with simulated keys, and compares the state they end in. A test with a partner slot ending in
 * _data runs once for each row that partner adds. Tests that depend on focus show a window and
 * wait until it is active before sending keys, because only an active window gives its widgets
 * keyboard focus. The money box tests keep a recording hook on the stack, so a message is noted
 * instead of stopping the run. Each test builds its own widgets; the Qt translations loaded by the
 * last one stay in the application.
 */
#include "DateRange.h"
#include "FocusChain.h"
#include "MoneyEdit.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "QtMessageHook.h"
#include "QtTranslations.h"
#include "RecordingMessageHook.h"
#include "ShopDialog.h"
#include "SpinEdit.h"
#include "SqlFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The kit's controls without a database: the pinyin combo box, the money box, the focus chain,
// the dialog base and the condition builders.
class TestKitWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data, and runs the slots in the
    // order they are declared here. Renaming one of a pair breaks the link, and QFETCH then finds
    // no row to read.
    void pinyinMatches_data();
    void pinyinMatches();
    void pinyinBoxFiltersWhileTyping();
    void pinyinBoxResetAndItemData();
    void pinyinBoxPickOnly();
    void moneyEditAcceptsNumbers_data();
    void moneyEditAcceptsNumbers();
    void moneyEditRefusesBadInput_data();
    void moneyEditRefusesBadInput();
    void spinEditWholeNumbers();
    void focusChainEnterAndLeft();
    void shopDialogEnterPressesOnlyChosenButtons();
    void shopDialogEscClosesUnlessRefused();
    void dateRangeConditions_data();
    void dateRangeConditions();
    void dateRangeResetsToDefaults();
    void textFilterExactOrContains_data();
    void textFilterExactOrContains();
    void fileDialogFilters_data();
    void fileDialogFilters();
    // Last: it loads Qt's Chinese texts into the application.
    void messageBoxesInChineseWithDetail();
};

// Each row gives an item, the typed text and whether they match. A match may come from the item's
// own text or from its pinyin initials, may start anywhere and ignores case: 桑塔纳 has the initials
// stn, so "STN" and the inner "tn" both find it.
void TestKitWidgets::pinyinMatches_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("match");
    QTest::newRow("initials") << "桑塔纳"
                              << "stn" << true;
    QTest::newRow("initials upper") << "桑塔纳"
                                    << "STN" << true;
    QTest::newRow("initials inside") << "桑塔纳"
                                     << "tn" << true;
    QTest::newRow("text") << "桑塔纳"
                          << "塔" << true;
    QTest::newRow("latin case") << "Passat"
                                << "pASS" << true;
    // Characters that are not Chinese stay in the initials, so 奥迪A6 becomes "ada6" and one typed
    // text can run across both kinds.
    QTest::newRow("mixed") << "奥迪A6"
                           << "ada6" << true;
    QTest::newRow("no match") << "桑塔纳"
                              << "jd" << false;
    // An empty text has to match, or a box with nothing typed would offer an empty list.
    QTest::newRow("empty matches all") << "捷达"
                                       << "" << true;
}

// The initials are passed in beside the item, so matches() itself does not have to work them out
// for each key typed.
void TestKitWidgets::pinyinMatches()
{
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(bool, match);
    QCOMPARE(PinyinComboBox::matches(item, pinyin_initials(item), typed), match);
}

// Follows the shown list as text is typed and erased, then checks that a choice made from the
// shortened list reports the right item.
void TestKitWidgets::pinyinBoxFiltersWhileTyping()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new PinyinComboBox(&window);
    layout->addWidget(box);
    box->setMatchItems({QStringLiteral("桑塔纳"), QStringLiteral("捷达"), QStringLiteral("奥迪A6"),
                        QStringLiteral("Passat"), QStringLiteral("全顺")});
    window.show();
    // Focus and key events depend on the window being active, so the test stops here if it never
    // becomes so.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    // Filling the list must not choose its first item, as a plain QComboBox does when items are
    // added to an empty one.
    QCOMPARE(box->currentText(), QString());
    QTest::keyClicks(box, QStringLiteral("jd"));
    QCOMPARE(box->shownItems(), QStringList{QStringLiteral("捷达")});
    QCOMPARE(box->currentText(), QStringLiteral("jd"));
    // Two Backspaces remove "jd" again, and the empty text brings all five items back.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->shownItems().size(), 5);
    // "A" is found in 奥迪A6 and, ignoring case, in Passat. Adding "S" makes "AS", which only Passat
    // contains, while the typed capitals stay in the box as they were.
    QTest::keyClicks(box, QStringLiteral("A"));
    QCOMPARE(box->shownItems(), (QStringList{QStringLiteral("奥迪A6"), QStringLiteral("Passat")}));
    QTest::keyClicks(box, QStringLiteral("S"));
    QCOMPARE(box->shownItems(), QStringList{QStringLiteral("Passat")});
    QCOMPARE(box->currentText(), QStringLiteral("AS"));
    // The full list stays the match list.
    QCOMPARE(box->matchItems().size(), 5);
    // Choosing from the filtered list.
    QSignalSpy chosen(box, &PinyinComboBox::itemChosen);
    box->setText(QStringLiteral("Passat"));
    // The index counts rows of the filtered list: Passat was added fourth but is now the only row,
    // so it is 0.
    QCOMPARE(box->currentIndex(), 0);
    // Stands in for the user picking a row. The spy was already listening during setText(), so the
    // count of one also shows that setting the text from code reports no choice.
    Q_EMIT box->activated(0);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("Passat"));
}

// Item data has to stay with its item while rows come and go, and combobox_reset() has to undo
// filter, text and drop-down height together. The box is never shown, as no keys are sent.
void TestKitWidgets::pinyinBoxResetAndItemData()
{
    PinyinComboBox box;
    box.addMatchItem(QStringLiteral("现金"), QStringLiteral("1"));
    box.addMatchItem(QStringLiteral("银行存款"), QStringLiteral("0"));
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QString());
    // The initials of 银行存款 are yhck, which contain "ck"; 现金 gives xj and drops out.
    box.filterItems(QStringLiteral("ck")); // 存款
    QCOMPARE(box.shownItems(), QStringList{QStringLiteral("银行存款")});
    // Row 0 now holds the second item, so its data must be "0" and not the "1" of the item that
    // stood in this row before.
    QCOMPARE(box.itemData(0).toString(), QStringLiteral("0"));
    box.setText(QStringLiteral("银行存款"));
    QCOMPARE(box.currentData().toString(), QStringLiteral("0"));
    // Set to a value other than 8, so that the later check proves the reset restores the height.
    box.setMaxVisibleItems(3);
    combobox_reset(&box);
    QCOMPARE(box.currentText(), QString());
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.shownItems(), (QStringList{QStringLiteral("现金"), QStringLiteral("银行存款")}));
    QCOMPARE(box.maxVisibleItems(), 8);
    // matchData() looks up by text in the full list, which the reset must leave filled.
    QCOMPARE(box.matchData(QStringLiteral("现金")).toString(), QStringLiteral("1"));
}

// In pick-only mode the box takes no text: letters, Delete and Backspace leave the choice alone,
// while arrow keys and setText() can still change it. The second half switches back to typing on
// the same box.
void TestKitWidgets::pinyinBoxPickOnly()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new PinyinComboBox(&window);
    layout->addWidget(box);
    box->setPickOnly(true);
    box->setMatchItems({QStringLiteral("一号库"), QStringLiteral("二号库")});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QVERIFY(!box->isEditable());
    QCOMPARE(box->currentIndex(), -1);
    // These keys are tried first with nothing chosen and again below with 二号库 chosen, since they
    // must neither make a choice nor clear one.
    QTest::keyClicks(box, QStringLiteral("e"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->currentIndex(), -1);
    box->setText(QStringLiteral("二号库"));
    QCOMPARE(box->currentText(), QStringLiteral("二号库"));
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(box->currentText(), QStringLiteral("二号库"));
    // Arrow keys still choose.
    QTest::keyClick(box, Qt::Key_Up);
    // Up goes from row 1 to row 0, which also shows that the ignored keys did not shorten the
    // list.
    QCOMPARE(box->currentText(), QStringLiteral("一号库"));
    // A text that is no item leaves nothing chosen.
    box->setText(QStringLiteral("三号库"));
    QCOMPARE(box->currentIndex(), -1);
    // Back to typing.
    box->setPickOnly(false);
    QVERIFY(box->isEditable());
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("ehk"));
    // The initials of 二号库 are ehk and those of 一号库 are yhk, so one row remains. Filtering works
    // again although the items were set while the box was pick-only.
    QCOMPARE(box->shownItems(), QStringList{QStringLiteral("二号库")});
}

// Each row gives the typed text, the number it stands for and the text shown after the box is
// committed. Thousands separators and outer blanks are accepted but not shown again: "1,234.5"
// ends as "1234.50".
void TestKitWidgets::moneyEditAcceptsNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "12.5" << 12.5 << "12.50";
    QTest::newRow("thousands") << "1,234.5" << 1234.5 << "1234.50";
    QTest::newRow("negative") << "-3" << -3.0 << "-3.00";
    // As a double, 1.005 lies slightly below its decimal value, so rounding the binary number to
    // two places would give 1.00. This row holds the box to rounding the decimal digits.
    QTest::newRow("rounds half up") << "1.005" << 1.01 << "1.01";
    QTest::newRow("blank is zero") << "" << 0.0 << "0.00";
    QTest::newRow("blanks around") << " 7 " << 7.0 << "7.00";
}

void TestKitWidgets::moneyEditAcceptsNumbers()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    RecordingMessageHook hook;
    MoneyEdit edit;
    // Starts from a value that no row uses, so each row is a real change, even the blank one that
    // ends at zero. It comes before the spy so that it is not counted.
    edit.setValue(99);
    QSignalSpy changed(&edit, &MoneyEdit::valueChanged);
    edit.setText(typed);
    QCOMPARE(edit.value(), value); // readable before the box is left
    QTest::keyClick(&edit, Qt::Key_Return);
    // Return commits the text. The value was right already, so here only the display changes, for
    // example from "12.5" to "12.50".
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.text(), shown);
    // Setting the text and committing it count as one change together, so a listener is not called
    // twice for the same amount.
    QCOMPARE(changed.size(), 1);
    QVERIFY(hook.boxes().isEmpty());
    QCOMPARE(edit.alignment() & Qt::AlignRight, Qt::AlignRight);
}

// The rows fall into two groups: text that is no number, and numbers outside the range 0 to 1000
// that the test sets. Each group has its own message.
void TestKitWidgets::moneyEditRefusesBadInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "12a" << MoneyEdit::invalidMessage();
    QTest::newRow("two dots") << "1.2.3" << MoneyEdit::invalidMessage();
    QTest::newRow("quote") << "5'" << MoneyEdit::invalidMessage();
    QTest::newRow("infinity") << "inf" << MoneyEdit::invalidMessage();
    // One cent above the limit of 1000, so the check is held to the exact bound.
    QTest::newRow("above range") << "1000.01" << MoneyEdit::rangeMessage();
    QTest::newRow("below range") << "-1" << MoneyEdit::rangeMessage();
}

void TestKitWidgets::moneyEditRefusesBadInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    RecordingMessageHook hook;
    MoneyEdit edit;
    edit.setRange(0, 1000);
    edit.setValue(12.5);
    edit.setText(typed);
    // While the text is bad, value() still gives the last good amount, so a caller reading early
    // gets 12.5 and not zero or a part of the text.
    QCOMPARE(edit.value(), 12.5);
    // commit() returns false, reports once through the hook and puts the last good amount back
    // into the box as "12.50". The exact list comparison also fails if a second message appears.
    QVERIFY(!edit.commit());
    QCOMPARE(hook.texts(), QStringList{message});
    QCOMPARE(edit.value(), 12.5);
    QCOMPARE(edit.text(), QStringLiteral("12.50"));
}

// A new box works in whole numbers and accepts values below zero; decimals have to be switched on.
// The value is a double either way, hence the comparison with 4.0.
void TestKitWidgets::spinEditWholeNumbers()
{
    SpinEdit spin;
    QCOMPARE(spin.decimals(), 0);
    spin.setValue(3);
    spin.stepUp();
    QCOMPARE(spin.value(), 4.0);
    spin.setValue(-5);
    QCOMPARE(spin.value(), -5.0);
    // The decimals are raised before the fraction is set, and the text must then show both places
    // of 1.25.
    spin.setDecimals(2);
    spin.setValue(1.25);
    QCOMPARE(spin.text(), QStringLiteral("1.25"));
}

// Walks one dialog with a mix of controls, a to f in layout order. The steps build on each other:
// focus, texts, carets and the later disabling and hiding carry over, so moving a block changes
// what the next one starts from.
void TestKitWidgets::focusChainEnterAndLeft()
{
    ShopDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *a = new QLineEdit(&dialog);
    auto *b = new PinyinComboBox(&dialog);
    auto *c = new QCheckBox(QStringLiteral("勾选"), &dialog);
    auto *d = new QLineEdit(&dialog);
    auto *e = new QPushButton(QStringLiteral("确定"), &dialog);
    auto *f = new QTableView(&dialog);
    // The list type is written out because the pointers have different classes, and a bare braced
    // list would give the loop no common type to deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{a, b, c, d, e, f})
        layout->addWidget(w);
    FocusChain *chain = dialog.enableFocusChain();
    QSignalSpy clicked(e, &QPushButton::clicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), b);
    // Enter on the number pad arrives with KeypadModifier set. The chain must count that as a
    // plain Enter, not as a modified key that it lets pass.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), c);
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d);

    // Left inside a text moves the caret; at the start it moves to the previous control.
    QTest::keyClicks(d, QStringLiteral("xy"));
    // After "xy" the caret is at 2. The first Left takes it to 1 and the second to 0; only the
    // third finds it at the start already and moves the focus to c.
    QTest::keyClick(d, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), d);
    QCOMPARE(d->cursorPosition(), 1);
    QTest::keyClick(d, Qt::Key_Left);
    QCOMPARE(d->cursorPosition(), 0);
    QTest::keyClick(d, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), c);
    // Not a text box: at once.
    QTest::keyClick(c, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), b);
    // An editable combo box is a text box.
    b->setEditText(QStringLiteral("ab"));
    // With the caret behind "ab", Left has room to move inside the text, so the focus must stay on
    // the combo box.
    b->lineEdit()->setCursorPosition(2);
    QTest::keyClick(b, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), b);

    // A button takes Enter for itself; so do grids.
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(QApplication::focusWidget(), e);
    f->setFocus();
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f);

    // Exempted controls keep Enter.
    chain->exemptEnter(d);
    d->setFocus();
    QTest::keyClick(d, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d);
    // Hidden and disabled controls are skipped.
    c->setEnabled(false);
    b->hide();
    a->setFocus();
    // From a, the hidden b and the disabled c are both passed over and the focus lands on d in one
    // step.
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d);
    // Modified keys pass.
    QTest::keyClick(d, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), d);
}

// A QPushButton in a QDialog is normally an auto-default button, so Enter in a text box would
// press one, here possibly 删除. The test holds ShopDialog to pressing nothing until a button is
// made the default or has the focus itself.
void TestKitWidgets::shopDialogEnterPressesOnlyChosenButtons()
{
    ShopDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *del = new QPushButton(QStringLiteral("删除"), &dialog);
    auto *save = new QPushButton(QStringLiteral("保存"), &dialog);
    layout->addWidget(edit);
    layout->addWidget(del);
    layout->addWidget(save);
    QSignalSpy deleted(del, &QPushButton::clicked);
    QSignalSpy saved(save, &QPushButton::clicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    // No button is the default yet: Enter must neither click one nor close the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(deleted.size(), 0);
    QCOMPARE(saved.size(), 0);
    QVERIFY(dialog.isVisible());
    save->setDefault(true);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(deleted.size(), 0);
    QCOMPARE(saved.size(), 1);
    // The focused button takes Enter although 保存 is still the default.
    del->setFocus();
    QTest::keyClick(del, Qt::Key_Return);
    QCOMPARE(deleted.size(), 1);
}

namespace {

// Counts the calls to the dialog's hooks and lets the test decide the answer. It refuses to close
// until allow is set.
class Guarded : public ShopDialog
{
public:
    bool allow = false;
    int asked = 0;
    int firstShows = 0;

protected:
    bool canClose() override
    {
        ++asked;
        return allow;
    }
    // Counted rather than flagged, so that a second call would be noticed.
    void firstShow() override { ++firstShows; }
};

} // namespace

// Esc and close() must both go through canClose(), once for each attempt, and a refusal keeps the
// dialog open. When closing is allowed, Esc ends it as Rejected.
void TestKitWidgets::shopDialogEscClosesUnlessRefused()
{
    Guarded dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.firstShows, 1);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.asked, 1);
    QVERIFY(dialog.isVisible());
    // QWidget::close() returns false when the close event is ignored, so the caller learns of the
    // refusal too.
    QVERIFY(!dialog.close());
    QCOMPARE(dialog.asked, 2);
    QVERIFY(dialog.isVisible());
    dialog.allow = true;
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // The two refused attempts must not have sent finished(), so one signal is all there is.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    // Showing the same dialog again must not repeat the first-show work, so the count stays at 1.
    dialog.show();
    QCOMPARE(dialog.firstShows, 1);
}

// The two ticks choose the condition, while the dates are the same in each row. The first date
// alone means that single day, not "from that day on"; the second alone means everything up to it.
void TestKitWidgets::dateRangeConditions_data()
{
    QTest::addColumn<bool>("fromTicked");
    QTest::addColumn<bool>("toTicked");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("both: between")
        << true << true << "zvdate BETWEEN ? AND ?" << QVariantList{"2024-03-01", "2024-03-31"};
    QTest::newRow("first: equal") << true << false << "zvdate = ?" << QVariantList{"2024-03-01"};
    QTest::newRow("second: up to") << false << true << "zvdate <= ?" << QVariantList{"2024-03-31"};
    // With no tick the filter stays empty, and its condition is then "1=1", which is still valid
    // after WHERE.
    QTest::newRow("none: nothing") << false << false << "1=1" << QVariantList{};
}

void TestKitWidgets::dateRangeConditions()
{
    QFETCH(bool, fromTicked);
    QFETCH(bool, toTicked);
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    DateRange range(QStringLiteral("业务日期"), QStringLiteral("日 期 至"));
    range.set(QDate(2024, 3, 1), fromTicked, QDate(2024, 3, 31), toTicked);
    QCOMPARE(range.fromEdit()->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    SqlFilter filter(Engine::Sqlite);
    range.addTo(filter, QStringLiteral("zvdate"));
    QCOMPARE(filter.condition(), condition);
    QCOMPARE(filter.values(), values);
}

// from() and to() give a date only while their tick is set; the editor keeps its date either way.
// setDefaults() takes effect at once and is also what reset() returns to.
void TestKitWidgets::dateRangeResetsToDefaults()
{
    DateRange range(QStringLiteral("日期从:"), QStringLiteral("日期至:"));
    QCOMPARE(range.fromTick()->text(), QStringLiteral("日期从:"));
    range.setDefaults(QDate(2024, 2, 1), false, QDate(2024, 3, 1), true);
    QVERIFY(!range.from());
    QCOMPARE(range.to(), std::optional<QDate>(QDate(2024, 3, 1)));
    // Turns both ticks around and changes both dates, so the reset has to restore each of the
    // four.
    range.set(QDate(2020, 1, 1), true, QDate(2020, 1, 2), false);
    QCOMPARE(range.from(), std::optional<QDate>(QDate(2020, 1, 1)));
    range.reset();
    QVERIFY(!range.from());
    QCOMPARE(range.fromEdit()->date(), QDate(2024, 2, 1));
    QCOMPARE(range.to(), std::optional<QDate>(QDate(2024, 3, 1)));
}

// A name is looked for in three columns: the name and its two _jm and _wbjm companions. The exact
// search uses LIKE as well, only without the outer wildcards, so both modes share one condition
// text and differ in the bound values.
void TestKitWidgets::textFilterExactOrContains_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("values");
    const QString sqliteName =
        "(khmc LIKE ? ESCAPE '\\' OR khmc_jm LIKE ? ESCAPE '\\' OR khmc_wbjm LIKE ? ESCAPE '\\')";
    // The blanks are trimmed and the typed percent sign is escaped. The bound value is %50\%%,
    // meaning anything, then "50%", then anything.
    QTest::newRow("contains") << int(Engine::Sqlite) << false << " 50% " << sqliteName
                              << QVariantList{"%50\\%%", "%50\\%%", "%50\\%%"};
    QTest::newRow("exact") << int(Engine::Sqlite) << true << "zs" << sqliteName
                           << QVariantList{"zs", "zs", "zs"};
    QTest::newRow("blank adds nothing") << int(Engine::Sqlite) << false << "   "
                                        << "1=1" << QVariantList{};
    // LIKE in PostgreSQL distinguishes case, so both sides go through upper(); in SQLite it
    // already ignores case for ASCII letters. The underscore is a LIKE wildcard too and is
    // escaped, or "a_b" would also match "axb".
    QTest::newRow("postgres upper")
        << int(Engine::Postgres) << true << "a_b"
        << "(upper(khmc) LIKE upper(?) ESCAPE '\\' OR upper(khmc_jm) LIKE upper(?) ESCAPE '\\' OR "
           "upper(khmc_wbjm) LIKE upper(?) ESCAPE '\\')"
        << QVariantList{"a\\_b", "a\\_b", "a\\_b"};
}

void TestKitWidgets::textFilterExactOrContains()
{
    QFETCH(int, engine);
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QString, condition);
    QFETCH(QVariantList, values);
    SqlFilter filter(static_cast<Engine>(engine));
    filter.addName(QStringLiteral("khmc"), text, exact);
    QCOMPARE(filter.condition(), condition);
    QCOMPARE(filter.values(), values);
    filter.addEquals(QStringLiteral("oper_zv"), QStringLiteral("S"));
    // where() starts with a blank, so it can be appended directly to a SELECT.
    QVERIFY(filter.where().startsWith(QStringLiteral(" WHERE ")));
    // Values are kept in the order the conditions were added, which has to match the order of the
    // question marks. For the blank row this is the only value.
    QCOMPARE(filter.values().last().toString(), QStringLiteral("S"));
}

// Converts filters of the form "label|patterns" into Qt's "label (patterns)", where blanks and not
// semicolons separate the patterns.
void TestKitWidgets::fileDialogFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("xls") << "Microsoft Office Excel 工作簿(*.xls)|*.xls"
                         << "Microsoft Office Excel 工作簿(*.xls)";
    // When the label already ends in patterns, those are the ones used: *.html survives although
    // the part after the bar names only *.htm.
    QTest::newRow("two patterns") << "网页(*.htm; *.html)|*.htm"
                                  << "网页(*.htm *.html)";
    // Only the last pair of parentheses holds patterns; an earlier pair belongs to the label.
    QTest::newRow("parentheses in label") << "CSV (逗号分隔)(*.csv)|*.csv"
                                          << "CSV (逗号分隔)(*.csv)";
    QTest::newRow("label without patterns") << "文本文件|*.txt;*.text"
                                            << "文本文件 (*.txt *.text)";
    QTest::newRow("Qt form already") << "图片 (*.bmp *.jpg)"
                                     << "图片 (*.bmp *.jpg)";
}

void TestKitWidgets::fileDialogFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(QtMessageHook::qtFilter(filter), qt);
}

// confirm() blocks until the box is answered, so a timer started beforehand has to read the box
// and answer it from inside the box's own event loop.
void TestKitWidgets::messageBoxesInChineseWithDetail()
{
    QVERIFY(install_qt_translations(*qApp));
    QtMessageHook hook;
    QStringList buttons;
    QString text;
    QString detail;
    // Reads the box once it is up, then answers No.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; it then simply tries again 10 ms later.
        if (!box)
            return;
        // Stopped before the click, so no later tick can add the button texts a second time.
        poll.stop();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        text = box->text();
        detail = box->detailedText();
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    QVERIFY(
        !hook.confirm(QStringLiteral("标题"),
                      message_with_detail(QStringLiteral("数据库操作失败。"),
                                          QStringLiteral("ERROR: relation \"x\" does not exist")),
                      MessageIcon::Error));
    // Qt's own buttons speak Chinese; the engine's text waits behind the details button.
    buttons.sort();
    // At least two and not exactly two, because a QMessageBox with a detailed text adds a button
    // for it beside Yes and No.
    QVERIFY2(buttons.size() >= 2 && buttons.filter(QStringLiteral("是")).size() == 1 &&
                 buttons.filter(QStringLiteral("否")).size() == 1,
             qPrintable(buttons.join(u'|')));
    QCOMPARE(text, QStringLiteral("数据库操作失败。"));
    QCOMPARE(detail, QStringLiteral("ERROR: relation \"x\" does not exist"));
}

int main(int argc, char **argv)
{
    // Runs without a display unless the caller has named a platform. It has to happen before
    // QApplication is constructed, which is when Qt loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestKitWidgets tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_kitwidgets.moc"
