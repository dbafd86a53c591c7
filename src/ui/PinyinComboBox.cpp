/*
 * Narrows a combo box's drop-down while the user types and keeps the full list apart. m_items
 * holds the full list; the base class's own items are the part now shown, which showItems rebuilds
 * for each filter or reset. Typing reaches filterItems through the line edit's textEdited signal.
 * Text set by code does not raise that signal, so putting the text back after a rebuild starts no
 * new round.
 */
#include "PinyinComboBox.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Sql.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

PinyinComboBox::PinyinComboBox(QWidget *parent) : QComboBox(parent)
{
    setMaxVisibleItems(8);
    setPickOnly(false);
    // The activated signal comes only from a choice by the user, so an item selected in code, as
    // in setText, raises no itemChosen.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            Q_EMIT itemChosen(itemText(index));
    });
}

// With item 张三 and initials ZS, typing s or zs matches through the initials and 张 through the
// text.
bool PinyinComboBox::matches(const QString &item, const QString &initials, const QString &typed)
{
    return typed.isEmpty() || item.contains(typed, Qt::CaseInsensitive) ||
           initials.contains(typed, Qt::CaseInsensitive);
}

void PinyinComboBox::clearMatchList()
{
    m_items.clear();
    const QSignalBlocker block(this);
    // The base class's clear() also wipes the edit text, so it is saved first and a refill keeps
    // what was typed.
    const QString text = currentText();
    clear();
    if (isEditable())
        setEditText(text);
}

void PinyinComboBox::addMatchItem(const QString &text, const QVariant &data)
{
    m_items.append({text, pinyin_initials(text), data});
    const QSignalBlocker block(this);
    const QString shown = currentText();
    const int current = currentIndex();
    addItem(text, data);
    // Adding to an empty box would select the item; the text stays what it was.
    if (current < 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(shown);
    }
}

void PinyinComboBox::setMatchItems(const QStringList &texts)
{
    clearMatchList();
    for (const QString &t : texts)
        addMatchItem(t);
}

QStringList PinyinComboBox::matchItems() const
{
    QStringList out;
    for (const Item &i : m_items)
        out << i.text;
    return out;
}

QVariant PinyinComboBox::matchData(const QString &text) const
{
    for (const Item &i : m_items) {
        if (i.text == text)
            return i.data;
    }
    return {};
}

QStringList PinyinComboBox::shownItems() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void PinyinComboBox::showItems(const QList<int> &indexes)
{
    const QSignalBlocker block(this);
    const QString text = currentText();
    const int cursor = lineEdit() ? lineEdit()->cursorPosition() : 0;
    clear();
    for (int i : indexes)
        addItem(m_items.at(i).text, m_items.at(i).data);
    // The selection is dropped first, since changing it rewrites the edit text; the cursor is
    // placed last, since setting the text moves it to the end.
    setCurrentIndex(-1);
    if (isEditable()) {
        setEditText(text);
        lineEdit()->setCursorPosition(qMin(cursor, static_cast<int>(text.size())));
    }
}

void PinyinComboBox::filterItems(const QString &typed)
{
    QList<int> shown;
    for (int i = 0; i < m_items.size(); ++i) {
        if (matches(m_items.at(i).text, m_items.at(i).initials, typed))
            shown << i;
    }
    showItems(shown);
}

void PinyinComboBox::reset()
{
    QList<int> all;
    for (int i = 0; i < m_items.size(); ++i)
        all << i;
    showItems(all);
    const QSignalBlocker block(this);
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
    setMaxVisibleItems(8);
    if (m_completer && m_completer->popup())
        m_completer->popup()->hide();
}

void PinyinComboBox::setPickOnly(bool pickOnly)
{
    m_pickOnly = pickOnly;
    // Turning editing off destroys the line edit and turning it on makes a new one, so the
    // completer and the connection are set again below. The unique connection keeps a repeated
    // call from filtering twice per key.
    setEditable(!pickOnly);
    if (pickOnly)
        return;
    setInsertPolicy(QComboBox::NoInsert);
    // The completer shows the box's own (filtered) items under the box while the user types,
    // without taking the keyboard from the text.
    if (!m_completer) {
        m_completer = new QCompleter(model(), this);
        // The items are filtered already; the completer's own prefix matching would drop those
        // found by initials or mid-text.
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setMaxVisibleItems(8);
    }
    setCompleter(m_completer);
    connect(lineEdit(), &QLineEdit::textEdited, this, &PinyinComboBox::onTextEdited,
            Qt::UniqueConnection);
}

void PinyinComboBox::setText(const QString &text)
{
    // Only the shown items are searched, for an exact match including case. Without one nothing is
    // selected, and only an editable box takes the text.
    const int index = findText(text);
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

void PinyinComboBox::onTextEdited(const QString &text)
{
    filterItems(text);
}

void PinyinComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_pickOnly) {
        const int key = event->key();
        // The base class would jump to an item by typed letters. Space is printable and swallowed
        // too; arrows, Tab, Enter and Esc have no printable text and pass on.
        const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint();
        if (typed || key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

Status combobox_fill(const QSqlDatabase &db, const Globals &globals, const QString &table,
                     const QString &column, PinyinComboBox *box, const QString &condition,
                     const QVariantList &values, const QString &dataColumn)
{
    if (!dialect::isPlainIdentifier(table) || !dialect::isPlainIdentifier(column) ||
        (!dataColumn.isEmpty() && !dialect::isPlainIdentifier(dataColumn)))
        return Status::failure(QStringLiteral("下拉列表的表名或列名不正确"));
    QString statement = QStringLiteral("SELECT ") + column;
    if (!dataColumn.isEmpty())
        statement += QStringLiteral(", ") + dataColumn;
    // The shop's placeholder comes first, so its value leads the bound list. The parentheses keep
    // an OR in the condition within the shop: oper_zv = ? AND (a = ? OR b = ?).
    statement += QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE oper_zv = ?");
    if (!condition.trimmed().isEmpty())
        statement += QStringLiteral(" AND (") + condition + u')';
    statement += QStringLiteral(" ORDER BY id");
    QVariantList bound{globals.ShopCode};
    bound << values;
    auto q = sql::exec(db, statement, bound);
    if (!q)
        return Status::failure(q.error());
    // Cleared only after the query has succeeded, so a failure leaves the old list in place.
    box->clearMatchList();
    while (q->next())
        box->addMatchItem(q->value(0).toString(), dataColumn.isEmpty() ? QVariant() : q->value(1));
    return {};
}

void combobox_reset(PinyinComboBox *box)
{
    box->reset();
}

void pick_list_hint(PinyinComboBox *box, const QString &hint)
{
    // Judged by the full list, so a filter that hides every item brings up no hint.
    const QString shown = box->matchItems().isEmpty() ? hint : QString();
    box->setPlaceholderText(shown);
    if (QLineEdit *edit = box->lineEdit())
        edit->setPlaceholderText(shown);
    box->setToolTip(shown);
}
