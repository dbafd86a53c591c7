/*
 * Paints one footer cell under each column section of a table view, taking positions from the
 * view's header and texts from the model. No column geometry is stored here, so the owner must
 * call update() when sections move, resize, hide or scroll. The rule that blanks a sum while
 * painting is a static method, so the grid can report the same text.
 */
#include "FooterBar.h"

#include "GridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

FooterBar::FooterBar(QTableView *view, GridModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setFixedHeight(sizeHint().height());
}

QSize FooterBar::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QHeaderView *header = m_view->horizontalHeader();
    const QWidget *viewport = m_view->viewport();
    // Where the grid's cells start, in this bar's coordinates.
    const QPoint origin = viewport->mapTo(parentWidget(), QPoint(0, 0)) - pos();
    const QRect visibleArea(origin.x(), 0, viewport->width(), height());
    p.setClipRect(visibleArea);
    const QColor line = palette().mid().color();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        // The position already has the scroll offset taken off: with origin 1, a section at 120
        // scrolled by 50 starts at x = 71.
        const int x = origin.x() + header->sectionViewportPosition(logical);
        const QRect cell(x, 0, header->sectionSize(logical), height());
        if (!cell.intersects(visibleArea))
            continue;
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.topLeft(), cell.topRight());
        const QString text =
            withheld(m_view, m_model, logical) ? QString() : m_model->footerText(logical);
        if (text.isEmpty())
            continue;
        Qt::Alignment align = m_model->alignment(logical);
        if (m_model->columns().value(logical).footer == FooterKind::Sum)
            align = Qt::AlignRight | Qt::AlignVCenter;
        p.setPen(palette().buttonText().color());
        p.drawText(cell.adjusted(4, 0, -4, 0), int(align), text);
    }
}

bool FooterBar::withheld(const QTableView *view, const GridModel *model, int column)
{
    const QString with = model->columns().value(column).sumShownWith;
    if (with.isEmpty())
        return false;
    // When the model has no such column the footer is withheld too, as if it were hidden.
    const int shownWith = model->columnOf(with);
    return shownWith < 0 || view->horizontalHeader()->isSectionHidden(shownWith);
}
