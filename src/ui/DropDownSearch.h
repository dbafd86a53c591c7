#pragma once

#include "Result.h"
#include "SqlOrder.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

struct Globals;
class QCompleter;
class QStringListModel;

// A text box with a drop-down list of search results (customer, supplier and part names). The
// window fills the list (dropdown_search) when Enter is pressed in the box; picking a result
// puts it into the box and emits picked().
class DropDownSearch : public QLineEdit
{
    Q_OBJECT
public:
    explicit DropDownSearch(QWidget *parent = nullptr);

    // Shows the results in the drop-down (closed when there are none, or while the box itself is
    // not shown).
    void showResults(const QStringList &results);
    QStringList results() const;
    bool isDroppedDown() const;
    void closeDropDown();
    // Picks a result as the user would: sets the text, closes the list, emits picked().
    void pick(const QString &value);

Q_SIGNALS:
    // Enter was pressed while the drop-down was closed: the window runs its search.
    void searchRequested();
    void picked(const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringListModel *m_model;
    QCompleter *m_completer;
};

// Lists the distinct values of `column` in the shop's rows of `table` whose column, or its
// "_jm" (pinyin) or "_wbjm" (Wubi) companion where the table has them, contains the box's text
// (Latin letters ignoring case, % and _ literally), and the extra condition with its values, in
// the given order (a column other than the searched one counts per value by its least value, or
// its greatest when descending); the results drop down under the box, which gets the focus when
// there are any. A blank text does nothing. Table, column and order columns must be plain
// identifiers.
Status dropdown_search(const QSqlDatabase &db, const Globals &globals, const QString &table,
                       const QString &column, DropDownSearch *box, const SqlOrder &order,
                       const QString &extraCondition = {}, const QVariantList &extraValues = {});
