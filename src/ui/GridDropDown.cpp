/*
 * Shows a FooterGrid under a line edit, as a child widget of the box's window and not as a window
 * of its own. Loading decides visibility: rows place and show the grid, while an empty result or a
 * failure hides it. One event filter on the box and on the grid's view handles Escape and Down
 * while the grid is shown, and a focus change to a widget outside both closes it.
 */
#include "GridDropDown.h"

#include "FooterGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

GridDropDown::GridDropDown(QLineEdit *box, const QString &gridName,
                           const QList<GridColumn> &columns, int height)
    : QObject(box), m_box(box), m_height(height)
{
    m_grid = new FooterGrid(box->window());
    m_grid->setObjectName(gridName);
    m_grid->setColumns(columns);
    m_grid->hide();
    connect(m_grid, &FooterGrid::activated, this, &GridDropDown::chosen);
    // The new focus widget is null when the whole application loses focus; the grid then stays
    // open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isShown() && now && now != m_box && !m_grid->isAncestorOf(now))
            hide();
    });
    m_box->installEventFilter(this);
    m_grid->view()->installEventFilter(this);
}

void GridDropDown::setBox(QLineEdit *box)
{
    if (box == m_box)
        return;
    hide();
    // A filter left on the old box would still catch Escape there while the grid is shown.
    m_box->removeEventFilter(this);
    m_box = box;
    m_box->installEventFilter(this);
}

bool GridDropDown::isShown() const
{
    return m_grid->isVisible();
}

Status GridDropDown::load(const QSqlDatabase &db, const QString &statement,
                          const QVariantList &values)
{
    const Status loaded = m_grid->load(db, statement, values);
    if (!loaded || !m_grid->hasRows()) {
        hide();
        return loaded;
    }
    // Under the box, in the coordinates of the window the grid lives in.
    QWidget *window = m_grid->parentWidget();
    // Worked out on each successful load, so the grid follows the box after setBox or a layout
    // change.
    const QPoint below = m_box->mapTo(window, QPoint(0, m_box->height() + 1));
    m_grid->setGeometry(below.x(), below.y(), qMax(m_box->width(), 360), m_height);
    m_grid->show();
    m_grid->raise();
    return loaded;
}

void GridDropDown::hide()
{
    if (m_grid->isVisible())
        m_grid->hide();
}

void GridDropDown::closeToBox()
{
    hide();
    m_box->setFocus();
}

bool GridDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isShown())
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        closeToBox();
        return true;
    }
    if (watched == m_box && key == Qt::Key_Down) {
        m_grid->view()->setFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
