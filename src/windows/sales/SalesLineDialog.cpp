/*
 * Builds the parts shared by the dialogs that write a sales line. The field list defines the form,
 * one pair of functions copies values between the form and a LineEntry, and a further function
 * ties the two prices together while the user types. SalesLineDialog assembles these into a form
 * with a save button and keeps a reference to its host, whose clerk supplies part of the rules for
 * the price test.
 */
#include "SalesLineDialog.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Modal.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"
#include "TForm_xs_xsd_jj.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The first argument of each field is the key by which the functions below, and the refusals that
// set the focus, find the box. A key changed here must change in all of them.
QList<PartFormField> sales_line_fields()
{
    using F = PartFormField;
    constexpr auto t = &F::text;
    constexpr auto k = &F::choice;
    constexpr auto n = &F::number;
    return {t("pjbm", "配件编码:"),   t("pjmc", "配件名称:"),   k("cx", "车型:", "车型"),
            k("cd", "产地:", "产地"), k("dw", "单位:", "单位"), t("pjgg", "规格:"),
            n("sl", "数量:"),         n("xsdj", "单价:"),       n("kddj", "开单价:"),
            t("pjbz", "备注:")};
}

// Only the code and the name are trimmed, so " A12 " becomes "A12". The other texts keep their
// blanks as typed.
LineEntry sales_line_entry(const PartForm &form)
{
    LineEntry e;
    e.pjbm = form.text(QStringLiteral("pjbm")).trimmed();
    e.pjmc = form.text(QStringLiteral("pjmc")).trimmed();
    e.cx = form.text(QStringLiteral("cx"));
    e.cd = form.text(QStringLiteral("cd"));
    e.dw = form.text(QStringLiteral("dw"));
    e.pjgg = form.text(QStringLiteral("pjgg"));
    e.pjbz = form.text(QStringLiteral("pjbz"));
    e.sl = form.number(QStringLiteral("sl"));
    e.xsdj = form.number(QStringLiteral("xsdj"));
    e.kddj = form.number(QStringLiteral("kddj"));
    return e;
}

// Fixed notation with two decimals: 3 gives "3.00" and 1.236 gives "1.24", so a box shows less
// precision than the entry may hold.
QString sales_line_number(double value)
{
    return QString::number(value, 'f', 2);
}

void sales_line_show(PartForm &form, const LineEntry &e)
{
    form.setText(QStringLiteral("pjbm"), e.pjbm);
    form.setText(QStringLiteral("pjmc"), e.pjmc);
    form.setText(QStringLiteral("cx"), e.cx);
    form.setText(QStringLiteral("cd"), e.cd);
    form.setText(QStringLiteral("dw"), e.dw);
    form.setText(QStringLiteral("pjgg"), e.pjgg);
    form.setText(QStringLiteral("pjbz"), e.pjbz);
    form.setText(QStringLiteral("sl"), sales_line_number(e.sl));
    form.setText(QStringLiteral("xsdj"), sales_line_number(e.xsdj));
    form.setText(QStringLiteral("kddj"), sales_line_number(e.kddj));
}

// textEdited fires for typing but not for setText, so sales_line_show can load two different
// prices without the first overwriting the second. A billing price typed separately lasts until
// the unit price is edited again.
void sales_line_link_prices(PartForm &form)
{
    auto *price = qobject_cast<QLineEdit *>(form.field(QStringLiteral("xsdj")));
    auto *billing = qobject_cast<QLineEdit *>(form.field(QStringLiteral("kddj")));
    if (price && billing)
        QObject::connect(price, &QLineEdit::textEdited, billing, &QLineEdit::setText);
}

QWidget *disposal_choices(QWidget *parent, QButtonGroup *group,
                          const std::function<QString(const QString &)> &name)
{
    auto *choices = new QWidget(parent);
    auto *row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    for (int code = 0; code <= 3; ++code) {
        auto *option = new QRadioButton(name(QString::number(code)), choices);
        // The code serves as label key, object name suffix and button id, so checkedId() gives the
        // code back directly.
        option->setObjectName(QStringLiteral("th_bs%1").arg(code));
        group->addButton(option, code);
        row->addWidget(option);
    }
    group->button(0)->setChecked(true);
    return choices;
}

SalesLineDialog::SalesLineDialog(Session &session, SalesLineHost &host, const QString &className,
                                 const QString &caption, const QList<PartFormField> &fields,
                                 QWidget *parent)
    : PartFormDialog(session, className, caption, fields, QStringLiteral("保存(&S)"), parent),
      m_host(host)
{
    sales_line_link_prices(*m_form);
}

// The rules are built afresh on each call, so changed settings or clerk rights apply to the next
// test. The focus goes to the quantity or the unit price, whichever caused the refusal.
bool SalesLineDialog::priceTestsPass(const LineStock &stock, const LineEntry &entry, double issued)
{
    const LineRefusal refusal =
        line_price_check(LinePriceRules::from(m_session.globals(), m_host.billingClerk()), stock,
                         entry.sl, entry.xsdj, issued);
    if (refusal == LineRefusal::None)
        return true;
    refuse(line_refusal_message(refusal),
           line_refusal_on_quantity(refusal) ? QStringLiteral("sl") : QStringLiteral("xsdj"));
    return false;
}
