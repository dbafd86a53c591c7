/*
 * Adds a line from one stock row to the current document. The form starts with quantity 1 and the
 * host's proposed price; saving reloads the row, runs the price tests and, when stock falls short,
 * asks how to go on. The line is then written here or the work passes to the urgent dialog.
 */
#include "TForm_xs_xsd_add.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Modal.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"
#include "TForm_xs_xsd_jj.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_xs_xsd_add::TForm_xs_xsd_add(Session &session, SalesLineHost &host, qint64 stockId,
                                   QWidget *parent)
    : SalesLineDialog(session, host, host.windowKind().addDialog, QStringLiteral("添加配件"),
                      sales_line_fields(), parent),
      m_stockId(stockId)
{
}

void TForm_xs_xsd_add::firstShow()
{
    m_form->fillChoices();
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    if (database_ok(stock) && *stock) {
        sales_line_show(*m_form,
                        line_entry_from_stock(**stock, 1.0, m_host.proposedPrice(m_stockId)));
    }
    focusField(QStringLiteral("sl"));
}

void TForm_xs_xsd_add::save()
{
    const QString number = m_host.documentNumber();
    auto loaded = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    if (!database_ok(loaded))
        return;
    if (!*loaded) {
        msg::warning(QStringLiteral("此库存配件已不存在,不能添加！"));
        return;
    }
    const LineStock &stock = **loaded;
    const LineEntry entry = sales_line_entry(*m_form);

    // Comes before the shortfall question, so an entry handed to the urgent dialog has already
    // passed these tests.
    if (!priceTestsPass(stock, entry))
        return;
    if (line_asks_shortfall(m_session.globals(), stock, entry.sl)) {
        // Yes must return after opening the urgent dialog: that dialog writes the lines itself,
        // and going on would add the quantity a second time. No leaves the switch and saves the
        // full quantity as typed; Cancel goes back to the form.
        switch (ask_yes_no_cancel(line_shortfall_question())) {
        case YesNoCancel::Yes:
            openUrgent(stock, entry);
            return;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            return;
        }
    }

    auto id = sales_line_add(m_session.db(), m_session.globals(), number,
                             sales_line_from_stock(stock, entry));
    if (!database_ok(id))
        return;
    m_host.reloadLines(*id);
    m_host.focusSearchBox();
    accept();
}

void TForm_xs_xsd_add::openUrgent(const LineStock &stock, const LineEntry &entry)
{
    auto *urgent =
        new TForm_xs_xsd_jj(m_session, m_host, UrgentFromStock{stock.id, entry, stock.sl}, this);
    // This dialog closes with the urgent dialog's result either way, so cancelling there also ends
    // the add without a line.
    openModal(urgent, [this](int result) {
        if (result == QDialog::Accepted)
            accept();
        else
            reject();
    });
}
