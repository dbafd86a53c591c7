/*
 * Lists earlier prices of one part for the host's customer. The stock row is the one current when
 * the dialog is built, while the customer name is read from the host when the list is filled. A
 * failed procedure call leaves the grid unfilled.
 */
#include "TForm_xs_xsd_cjg.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Procedures.h"
#include "SalesLineHost.h"
#include "Session.h"

#include <QSqlRecord>

TForm_xs_xsd_cjg::TForm_xs_xsd_cjg(Session &session, SalesLineHost &host, QWidget *parent)
    : StockRowLookup(session, host.currentStockId(), QStringLiteral("TForm_xs_xsd_cjg"),
                     QStringLiteral("查价格"), QStringLiteral("GridEh_cjg"),
                     {GridColumn("jgms", "价格描述", 12), GridColumn("xsdj", "售价", 10).money(),
                      GridColumn("zvcode", "业务单号", 18), GridColumn("zvdate", "业务日期", 11)},
                     parent),
      m_host(host)
{
}

void TForm_xs_xsd_cjg::fill(const LineStock &stock)
{
    const QStringList fields = {QStringLiteral("jgms"), QStringLiteral("xsdj"),
                                QStringLiteral("zvcode"), QStringLiteral("zvdate")};
    auto rows = procedures::PR_SalesList_CJG(m_session.db(), m_session.globals().ShopCode,
                                             m_host.customerName(), stock.id);
    if (!database_ok(rows))
        return;
    QList<QVariantList> values;
    // Values are copied by field name, so the procedure's own column order does not matter. A name
    // absent from the result gives an invalid QVariant, hence an empty value and not a shifted
    // row.
    for (const QSqlRecord &r : *rows) {
        QVariantList row;
        for (const QString &f : fields)
            row << r.value(f);
        values << row;
    }
    grid()->showRows(fields, std::move(values));
}
