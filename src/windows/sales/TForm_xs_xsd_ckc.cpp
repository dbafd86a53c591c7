/*
 * Lists the stock rows that other_warehouses_condition finds for the given part, with quantity,
 * prices and location, straight from the Stock table into the grid.
 */
#include "TForm_xs_xsd_ckc.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
TForm_xs_xsd_ckc::TForm_xs_xsd_ckc(Session &session, qint64 stockId, QWidget *parent)
    : StockRowLookup(session, stockId, QStringLiteral("TForm_xs_xsd_ckc"), QStringLiteral("查库存"),
                     QStringLiteral("GridEh_ckc"),
                     {GridColumn("ck", "仓库名称", 14), GridColumn("sl", "数量", 8),
                      GridColumn("xsdj", "销售单价", 10).money(),
                      GridColumn("xsje", "销售金额", 10).money(), GridColumn("hw", "货位", 10)},
                     parent)
{
}

void TForm_xs_xsd_ckc::fill(const LineStock &stock)
{
    const SqlCondition c = other_warehouses_condition(m_session.globals(), stock);
    // The condition text and its values come from the same SqlCondition and must be passed
    // together. The id is selected without having a grid column; as second sort key it orders
    // several rows of one warehouse.
    database_ok(grid()->load(m_session.db(),
                             QStringLiteral("SELECT id, ck, sl, xsdj, xsje, hw FROM Stock WHERE ") +
                                 c.condition + QStringLiteral(" ORDER BY ck, id"),
                             c.values));
}
