#pragma once

#include "Result.h"

#include <QComboBox>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>

struct Globals;
class QCompleter;

// An editable combo box whose drop-down list is filtered while the user types: an item stays
// when its text, or the pinyin initials of its text, contains what was typed (ignoring the case
// of Latin letters). The full list ("match list") is kept apart and comes back when the text is
// emptied or the box is reset. In pick-only mode nothing can be typed: the user only picks.
class PinyinComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PinyinComboBox(QWidget *parent = nullptr);

    // The match list: every item the box offers, with optional item data (for example the
    // dictionary row's flag).
    void clearMatchList();
    void addMatchItem(const QString &text, const QVariant &data = {});
    void setMatchItems(const QStringList &texts);
    QStringList matchItems() const;
    QVariant matchData(const QString &text) const;

    // Shows the items of the match list that match the text (all of them for an empty text).
    void filterItems(const QString &typed);
    // Empty text, no selection, every item back, 8 rows in the drop-down.
    void reset();

    // Pick-only: typed characters and Delete are ignored; the user chooses from the list.
    void setPickOnly(bool pickOnly);
    bool isPickOnly() const { return m_pickOnly; }

    // The shown items (after filtering).
    QStringList shownItems() const;
    // Sets the text: the matching item becomes current when there is one.
    void setText(const QString &text);
    QString text() const { return currentText(); }

    // True when the text of an item, or its pinyin initials, contains `typed`.
    static bool matches(const QString &item, const QString &initials, const QString &typed);

Q_SIGNALS:
    // The user chose an item from the list (by mouse or keyboard).
    void itemChosen(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void onCompleterActivated(const QString &text);
    void showItems(const QList<int> &indexes);

    struct Item
    {
        QString text;
        QString initials;
        QVariant data;
    };
    QList<Item> m_items;
    QCompleter *m_completer = nullptr;
    bool m_pickOnly = false;
};

// Fills the box from a table: clears its items and match list, then adds the column's values of
// the shop's rows where the condition holds (with its bound values), ordered by id. When a data
// column is named, each item carries that column's value. The table and columns must be plain
// identifiers; the condition is written by the program.
Status combobox_fill(const QSqlDatabase &db, const Globals &globals, const QString &table,
                     const QString &column, PinyinComboBox *box, const QString &condition = {},
                     const QVariantList &values = {}, const QString &dataColumn = {});

// Empty text, no selection, items restored from the match list, 8 rows in the drop-down.
void combobox_reset(PinyinComboBox *box);

// Shows `hint` in the box while its list is empty (where the list is filled); nothing otherwise.
void pick_list_hint(PinyinComboBox *box, const QString &hint);
