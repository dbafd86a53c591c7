/*
 * Adds a return line built from one stock row. The form starts from that row with quantity -1 and
 * the host's proposed price; saving reads the row again, runs the return tests and writes the line
 * with the chosen disposal. The host then reloads its lines before the dialog closes.
 */
#include "TForm_xs_thd_add.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

TForm_xs_thd_add::TForm_xs_thd_add(Session &session, SalesLineHost &host, qint64 stockId,
                                   QWidget *parent)
    : SalesReturnLineDialog(session, host, host.windowKind().addDialog, QStringLiteral("添加配件"),
                            parent),
      m_id(stockId)
{
}

void TForm_xs_thd_add::firstShow()
{
    m_form->fillChoices();
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_id);
    if (database_ok(stock) && *stock) {
        sales_line_show(*m_form, line_entry_from_stock(**stock, -1.0, m_host.proposedPrice(m_id)));
    }
    focusField(QStringLiteral("sl"));
}

void TForm_xs_thd_add::save()
{
    // Read afresh because the row may have changed or been deleted since firstShow filled the
    // form. The tests and the new line both use this copy.
    auto loaded = line_stock_load(m_session.db(), m_session.globals(), m_id);
    if (!database_ok(loaded))
        return;
    if (!*loaded) {
        msg::warning(QStringLiteral("此库存配件已不存在,不能添加！"));
        return;
    }
    const LineStock &stock = **loaded;
    const LineEntry entry = sales_line_entry(*m_form);
    if (!returnTestsPass(&stock, entry))
        return;
    SalesLine line = sales_line_from_stock(stock, entry);
    line.th_bs = disposal();
    auto id = sales_line_add(m_session.db(), m_session.globals(), m_host.documentNumber(), line);
    if (!database_ok(id))
        return;
    m_host.reloadLines(*id);
    m_host.focusSearchBox();
    accept();
}
