/*
 * Adds the disposal choice and the return tests to the sales line form. Derived dialogs read and
 * set the disposal as a text code, while the button group holds it as a number.
 */
#include "SalesReturnLineDialog.h"

#include "Billing.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

#include <QAbstractButton>
#include <QButtonGroup>

SalesReturnLineDialog::SalesReturnLineDialog(Session &session, SalesLineHost &host,
                                             const QString &className, const QString &caption,
                                             QWidget *parent)
    : SalesLineDialog(session, host, className, caption, sales_line_fields(), parent)
{
    m_disposals = new QButtonGroup(this);
    addRow(QStringLiteral("处理方式:"), disposal_choices(this, m_disposals, &sales_disposal_name));
}

QString SalesReturnLineDialog::disposal() const
{
    // checkedId() is -1 when nothing is ticked, and qMax turns that into "0".
    return QString::number(qMax(0, m_disposals->checkedId()));
}

void SalesReturnLineDialog::setDisposal(const QString &th_bs)
{
    // Text that is no number converts to 0 and ticks the first option; a code without a button,
    // such as "7", leaves the choice unchanged.
    if (QAbstractButton *option = m_disposals->button(th_bs.toInt()))
        option->setChecked(true);
}

bool SalesReturnLineDialog::returnTestsPass(const LineStock *stock, const LineEntry &entry)
{
    // Zero passes this test; only quantities above it are refused.
    if (entry.sl > 0.0) {
        refuse(return_positive_quantity(), QStringLiteral("sl"));
        return false;
    }
    // Without a stock row there is nothing to compare the price with, so the line passes.
    if (!stock)
        return true;
    LinePriceRules rules = LinePriceRules::from(m_session.globals(), m_host.billingClerk());
    // With the quantity limit off, a refusal is put down to the price, which is why the focus
    // below goes to the unit price.
    rules.quantityLimited = false;
    const LineRefusal refusal = line_price_check(rules, *stock, entry.sl, entry.xsdj);
    if (refusal == LineRefusal::None)
        return true;
    refuse(return_refusal_message(refusal), QStringLiteral("xsdj"));
    return false;
}
