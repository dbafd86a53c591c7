#pragma once

#include "LineRules.h"
#include "ShopDialog.h"

#include <QList>

class PartForm;
class QFormLayout;
class Session;
class SalesLineHost;
struct PartFormField;

// The part fields of the add, edit and urgent dialogs: code, name, model, origin, unit (picked
// from the dictionary), size, quantity, unit price, billing price and remark.
QList<PartFormField> sales_line_fields();
LineEntry sales_line_entry(const PartForm &form);
void sales_line_show(PartForm &form, const LineEntry &entry);
// The billing price follows the unit price while the unit price is typed.
void sales_line_link_prices(PartForm &form);
// A quantity or price as the boxes show it.
QString sales_line_number(double value);

// The frame of the part dialogs of sales windows: a part form, "保存…" and "关闭(Esc)" under it,
// Enter and Left moving between the fields.
class PartFormDialog : public ShopDialog
{
    Q_OBJECT
public:
    PartFormDialog(Session &session, const QString &className, const QString &caption,
                   const QList<PartFormField> &fields, const QString &saveCaption,
                   QWidget *parent);

    // The save button.
    virtual void save() = 0;

    PartForm *form() const { return m_form; }

protected:
    // Rows the dialog adds under the form, above the buttons.
    void addRow(const QString &label, QWidget *field);
    // The field gets the focus with its text selected.
    void focusField(const QString &column);
    // A refusal: the notice, and the focus on the offending field.
    void refuse(const QString &message, const QString &column);

    Session &m_session;
    PartForm *m_form;

private:
    QFormLayout *m_rows;
};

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

// Add line dialog ("添加配件"): a part of the sales window's current stock row goes into the
// document, after the quantity and price tests; a quantity above stock may be completed with an
// urgent part.
class TForm_xs_xsd_add : public SalesLineDialog
{
    Q_OBJECT
public:
    TForm_xs_xsd_add(Session &session, SalesLineHost &host, qint64 stockId,
                     QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    // The urgent dialog for the quantity stock cannot give; the add dialog closes after it.
    void openUrgent(const LineStock &stock, const LineEntry &entry);

    qint64 m_stockId;
};
