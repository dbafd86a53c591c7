#pragma once

#include "GridColumn.h"
#include "Result.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QVariantList>

class FooterGrid;
class QLineEdit;

// A grid that drops down under a text box, as the customer box of the sales windows and the
// supplier box of the purchase windows have: the window loads it as the text changes, and it
// shows itself under the box while it has rows. Down in the box moves into the grid; Enter or a
// double-click in the grid chooses a row; Esc in the box or in the grid closes only the grid
// (the focus goes back to the box, the window stays open); the grid hides when the focus leaves
// both.
class GridDropDown : public QObject
{
    Q_OBJECT
public:
    // The grid is made a child of the box's window, named `gridName`, with the columns given.
    GridDropDown(QLineEdit *box, const QString &gridName, const QList<GridColumn> &columns,
                 int height = 207);

    FooterGrid *grid() const { return m_grid; }
    // The box the grid drops under. One grid can serve several boxes (the part code and part
    // name boxes of the purchase windows share their search grid): the box being typed in
    // takes it over.
    QLineEdit *box() const { return m_box; }
    void setBox(QLineEdit *box);
    bool isShown() const;

    // Loads the grid and drops it down when it has rows; otherwise hides it. On failure the
    // grid hides and the message comes back.
    Status load(const QSqlDatabase &db, const QString &statement, const QVariantList &values);
    void hide();

Q_SIGNALS:
    // A row was chosen (Enter or double-click in the grid).
    void chosen(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeToBox();

    QLineEdit *m_box;
    FooterGrid *m_grid;
    int m_height;
};
