#pragma once

#include <QWidget>

class GridModel;
class QTableView;

// The footer row of a FooterGrid: one cell under each shown column, painted where the column's
// section is, so it follows resizing, moving, hiding and horizontal scrolling.
class FooterBar : public QWidget
{
    Q_OBJECT
public:
    FooterBar(QTableView *view, GridModel *model, QWidget *parent);

    QSize sizeHint() const override;

    // Whether the footer of a column is withheld because the column its sum depends on is
    // hidden.
    static bool withheld(const QTableView *view, const GridModel *model, int column);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_view;
    GridModel *m_model;
};
