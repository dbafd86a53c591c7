/*
 * Edits one sales line, found by document number and line id. The form starts from the stored
 * line, and saving loads it again so that the tests and the update work on its present state.
 * After a successful update the host reloads its lines with this line's id and the dialog closes.
 */
#include "TForm_xs_xsd_edit.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

namespace {

QString lineGone()
{
    return QStringLiteral("此配件明细已不存在,可能已被删除！");
}

} // namespace

TForm_xs_xsd_edit::TForm_xs_xsd_edit(Session &session, SalesLineHost &host, qint64 lineId,
                                     QWidget *parent)
    : SalesLineDialog(session, host, host.windowKind().editDialog, QStringLiteral("修改配件"),
                      sales_line_fields(), parent),
      m_lineId(lineId)
{
}

void TForm_xs_xsd_edit::firstShow()
{
    m_form->fillChoices();
    auto loaded = line_load(m_session.db(), m_session.globals(), m_host.documentNumber(), m_lineId);
    if (database_ok(loaded) && *loaded) {
        const SalesLine &l = (*loaded)->line;
        sales_line_show(*m_form, line_entry_of(l));
    }
    focusField(QStringLiteral("sl"));
}

void TForm_xs_xsd_edit::save()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    const QString number = m_host.documentNumber();
    auto loaded = line_load(db, g, number, m_lineId);
    if (!database_ok(loaded))
        return;
    if (!*loaded) {
        msg::warning(lineGone());
        return;
    }
    const LoadedLine &current = **loaded;
    const LineEntry entry = sales_line_entry(*m_form);

    // The tests run against the line's stock row while it exists; a line whose row was deleted
    // is saved without them.
    if (current.line.glid_kc != 0) {
        auto stock = line_stock_load(db, g, current.line.glid_kc);
        // A failed query does not show that the stock row is gone, so it stops the save; a
        // successful query that finds no row lets it go on.
        if (!database_ok(stock))
            return;
        // The loaded line's issued value goes into the tests too; the add dialog, whose line does
        // not exist yet, calls them without it.
        if (*stock && !priceTestsPass(**stock, entry, current.issued))
            return;
    }

    // The entry is laid over a copy of the stored line, so values the form does not supply are
    // kept.
    SalesLine line = current.line;
    line_take_entry(line, entry);
    if (!database_ok(sales_line_edit(db, g, number, line)))
        return;
    m_host.reloadLines(m_lineId);
    accept();
}
