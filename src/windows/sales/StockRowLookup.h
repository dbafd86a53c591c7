#pragma once

#include "GridColumn.h"
#include "LineRules.h"
#include "ShopDialog.h"

class FooterGrid;
class QLineEdit;
class Session;
class SalesLineHost;

// The frame of the look-ups on a sales window's current stock row: the part's code, name, model
// and brand read-only above a list.
class StockRowLookup : public ShopDialog
{
    Q_OBJECT
public:
    StockRowLookup(Session &session, SalesLineHost &host, const QString &className,
                   const QString &caption, const QString &gridName,
                   const QList<GridColumn> &columns, QWidget *parent);

    FooterGrid *grid() const { return m_grid; }

protected:
    void firstShow() override;
    // Fills the list for the stock row (shown above it).
    virtual void fill(const LineStock &stock) = 0;

    Session &m_session;
    SalesLineHost &m_host;

private:
    QLineEdit *m_pjbm;
    QLineEdit *m_pjmc;
    QLineEdit *m_cx;
    QLineEdit *m_cxpp;
    FooterGrid *m_grid;
};
