#pragma once

#include "LineRules.h"
#include "PartFormDialog.h"

#include <functional>

class PartForm;
class QButtonGroup;
class SalesLineHost;

// The part fields of the add, edit and urgent dialogs: code, name, model, origin, unit (picked
// from the dictionary), size, quantity, unit price, billing price and remark.
QList<PartFormField> sales_line_fields();
LineEntry sales_line_entry(const PartForm &form);
void sales_line_show(PartForm &form, const LineEntry &entry);
// The billing price follows the unit price while the unit price is typed.
void sales_line_link_prices(PartForm &form);
// A quantity or price as the boxes show it.
QString sales_line_number(double value);

// The four disposals of a return line in one row ("th_bs0" … "th_bs3", captioned by `name`),
// the first ticked; `group` numbers them 0 to 3.
QWidget *disposal_choices(QWidget *parent, QButtonGroup *group,
                          const std::function<QString(const QString &)> &name);

// A part dialog writing a line of a sales window's document.
class SalesLineDialog : public PartFormDialog
{
    Q_OBJECT
public:
    SalesLineDialog(Session &session, SalesLineHost &host, const QString &className,
                    const QString &caption, const QList<PartFormField> &fields, QWidget *parent);

protected:
    // The quantity and price tests against the stock row (`issued`: what the line being changed
    // already took from it); false after the refusal was shown.
    bool priceTestsPass(const LineStock &stock, const LineEntry &entry, double issued = 0.0);

    SalesLineHost &m_host;
};
