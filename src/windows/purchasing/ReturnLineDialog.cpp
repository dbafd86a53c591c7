/*
 * Gives the return line dialogs their boxes and moves a ReturnLine into and out of them. showLine
 * fills the boxes and checks a disposal, entered reads the same columns back, and quantityRefused
 * turns down a quantity above zero. A disposal's button id in the group is the number th_bs holds
 * as text.
 */
#include "ReturnLineDialog.h"

#include "PartForm.h"
#include "SalesLineDialog.h"
#include "SalesLineHost.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QList<PartFormField> returnLineFields()
{
    using F = PartFormField;
    constexpr auto t = &F::text;
    constexpr auto k = &F::choice;
    constexpr auto n = &F::number;
    return {t("pjbm", "配件编码:"),   t("pjmc", "配件名称:"),   k("cx", "车型:", "车型"),
            k("cd", "产地:", "产地"), k("dw", "单位:", "单位"), t("pjgg", "规格:"),
            n("sl", "退货数量:"),     n("xsdj", "退货单价:"),   n("jhdj", "进货单价:"),
            t("pjbz", "备注:")};
}

} // namespace

ReturnLineDialog::ReturnLineDialog(Session &session, SalesLineHost &host, const QString &className,
                                   const QString &caption, QWidget *parent)
    : PartFormDialog(session, className, caption, returnLineFields(), QStringLiteral("保存(&S)"),
                     parent),
      m_host(host)
{
    // Read-only stops typing but not setText, so showLine still fills these boxes and entered
    // returns their contents with the rest.
    for (const char *column : {"pjbm", "pjmc", "jhdj"})
        if (auto *box = qobject_cast<QLineEdit *>(m_form->field(QString::fromLatin1(column))))
            box->setReadOnly(true);
    m_disposals = new QButtonGroup(this);
    QWidget *choices = disposal_choices(this, m_disposals, &returnnotice::disposalName);
    addRow(QStringLiteral("处理方式:"), choices);
}

void ReturnLineDialog::showLine(const ReturnLine &line)
{
    for (const auto &[column, text] :
         {std::pair{"pjbm", line.pjbm}, std::pair{"pjmc", line.pjmc}, std::pair{"cx", line.cx},
          std::pair{"cd", line.cd}, std::pair{"dw", line.dw}, std::pair{"pjgg", line.pjgg},
          std::pair{"pjbz", line.pjbz}})
        m_form->setText(QString::fromLatin1(column), text);
    m_form->setText(QStringLiteral("sl"), sales_line_number(line.sl));
    m_form->setText(QStringLiteral("xsdj"), sales_line_number(line.xsdj));
    m_form->setText(QStringLiteral("jhdj"), sales_line_number(line.jhdj));
    // Text that isn't a number converts to 0 and so selects disposal 0. For a number without a
    // button, button() returns null and the checked option stays as it was.
    if (QAbstractButton *option = m_disposals->button(line.th_bs.toInt()))
        option->setChecked(true);
}

ReturnLine ReturnLineDialog::entered() const
{
    ReturnLine l;
    // checkedId is -1 while nothing is checked, and qMax turns that into disposal 0; a checked
    // button 2 gives "2".
    l.th_bs = QString::number(qMax(0, m_disposals->checkedId()));
    l.pjbm = m_form->text(QStringLiteral("pjbm")).trimmed();
    l.pjmc = m_form->text(QStringLiteral("pjmc")).trimmed();
    l.cx = m_form->text(QStringLiteral("cx"));
    l.cd = m_form->text(QStringLiteral("cd"));
    l.dw = m_form->text(QStringLiteral("dw"));
    l.pjgg = m_form->text(QStringLiteral("pjgg"));
    l.pjbz = m_form->text(QStringLiteral("pjbz"));
    l.sl = m_form->number(QStringLiteral("sl"));
    l.xsdj = m_form->number(QStringLiteral("xsdj"));
    l.jhdj = m_form->number(QStringLiteral("jhdj"));
    return l;
}

bool ReturnLineDialog::quantityRefused(const ReturnLine &line)
{
    // Returned goods count as zero or less: -2 and 0 pass, 1.5 is refused. True tells the caller
    // that the notice was shown and the line must not be used.
    if (line.sl <= 0.0)
        return false;
    refuse(returnnotice::positiveQuantity(), QStringLiteral("sl"));
    return true;
}
