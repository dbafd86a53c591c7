#pragma once

#include "GridColumn.h"
#include "LineRules.h"
#include "ShopDialog.h"

class FooterGrid;
class QLineEdit;
class Session;

// The frame of the look-ups on a stock row (a document window's current one): the part's code,
// name, model and brand read-only above a list.
class StockRowLookup : public ShopDialog
{
    Q_OBJECT
public:
    StockRowLookup(Session &session, qint64 stockId, const QString &className,
                   const QString &caption, const QString &gridName,
                   const QList<GridColumn> &columns, QWidget *parent);

    FooterGrid *grid() const { return m_grid; }

protected:
    void firstShow() override;
    // Fills the list for the stock row (shown above it).
    virtual void fill(const LineStock &stock) = 0;

    Session &m_session;
    qint64 m_stockId;

private:
    QLineEdit *m_pjbm;
    QLineEdit *m_pjmc;
    QLineEdit *m_cx;
    QLineEdit *m_cxpp;
    FooterGrid *m_grid;
};
