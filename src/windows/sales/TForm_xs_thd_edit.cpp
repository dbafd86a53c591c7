/*
 * Edits one return line, found by document number and line id. The form and disposal start from
 * the stored line; saving loads the line again, tests the entry and writes both back. A line that
 * has vanished meanwhile stops the save with a warning.
 */
#include "TForm_xs_thd_edit.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

TForm_xs_thd_edit::TForm_xs_thd_edit(Session &session, SalesLineHost &host, qint64 lineId,
                                     QWidget *parent)
    : SalesReturnLineDialog(session, host, host.windowKind().editDialog, QStringLiteral("修改配件"),
                            parent),
      m_id(lineId)
{
}

void TForm_xs_thd_edit::firstShow()
{
    m_form->fillChoices();
    auto loaded = line_load(m_session.db(), m_session.globals(), m_host.documentNumber(), m_id);
    if (database_ok(loaded) && *loaded) {
        const SalesLine &l = (*loaded)->line;
        sales_line_show(*m_form, line_entry_of(l));
        setDisposal(l.th_bs);
    }
    focusField(QStringLiteral("sl"));
}

void TForm_xs_thd_edit::save()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    const QString number = m_host.documentNumber();
    auto loaded = line_load(db, g, number, m_id);
    if (!database_ok(loaded))
        return;
    if (!*loaded) {
        msg::warning(QStringLiteral("此配件明细已不存在,可能已被删除！"));
        return;
    }
    const SalesLine &current = (*loaded)->line;
    const LineEntry entry = sales_line_entry(*m_form);
    // The price tests run against the line's stock row while it exists.
    std::optional<LineStock> stock;
    if (current.glid_kc != 0) {
        auto row = line_stock_load(db, g, current.glid_kc);
        if (!database_ok(row))
            return;
        // Still empty if the row has been deleted, as it is when glid_kc is 0; returnTestsPass
        // then gets a null pointer and must cope without a stock row.
        stock = *row;
    }
    if (!returnTestsPass(stock ? &*stock : nullptr, entry))
        return;
    // Starting from the line as stored now keeps the values that neither the disposal nor the
    // entry replaces.
    SalesLine line = current;
    line.th_bs = disposal();
    line_take_entry(line, entry);
    if (!database_ok(sales_line_edit(db, g, number, line)))
        return;
    m_host.reloadLines(m_id);
    accept();
}
