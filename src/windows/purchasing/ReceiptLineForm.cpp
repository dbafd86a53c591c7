/*
 * Carries a purchase line between a ReceiptLine and the boxes of a PartForm. One binding of column
 * names to the line's members serves both directions, so reading and showing work on the same
 * columns. Showing then writes the numbers a second time, because prices and stock limits need
 * different formats.
 */
#include "ReceiptLineForm.h"

#include "SalesLineDialog.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// The binding holds pointers into l, so the line must live as long as the binding is used.
PartBinding bindingOf(ReceiptLine &l)
{
    PartBinding b = stock_part_binding(
        l, {{QStringLiteral("kcsx"), &l.kcsx}, {QStringLiteral("kcxx"), &l.kcxx}});
    b.texts.append({QStringLiteral("pjmc_wbjm"), &l.pjmc_wbjm});
    return b;
}

} // namespace

QList<PartFormField> receipt_line_fields()
{
    return part_fields({QStringLiteral("pjbm"), QStringLiteral("pjmc"),     QStringLiteral("cxpp"),
                        QStringLiteral("cx"),   QStringLiteral("cd"),       QStringLiteral("dw"),
                        QStringLiteral("ck"),   QStringLiteral("hw"),       QStringLiteral("sl"),
                        QStringLiteral("jhdj"), QStringLiteral("xsdj"),     QStringLiteral("pfdj"),
                        QStringLiteral("dbdj"), QStringLiteral("ycdj"),     QStringLiteral("wbdj"),
                        QStringLiteral("txm"),  QStringLiteral("pjmc_jm"),  QStringLiteral("pjfl"),
                        QStringLiteral("tyjh"), QStringLiteral("pjgg"),     QStringLiteral("tycx"),
                        QStringLiteral("kcsx"), QStringLiteral("kcxx"),     QStringLiteral("ycbm"),
                        QStringLiteral("pjbz"), QStringLiteral("pjmc_wbjm")},
                       {{QStringLiteral("sl"), QStringLiteral("入库数量:")}});
}

void receipt_line_prepare(PartForm &form)
{
    // Whole numbers of at most ten digits stay within the bounds of every number.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,10}"));
    for (const char *limit : {"kcsx", "kcxx"})
        if (auto *box = qobject_cast<QLineEdit *>(form.field(QString::fromLatin1(limit)))) {
            // The box is the validator's parent and deletes it, since a QLineEdit doesn't take
            // ownership of its validator.
            box->setValidator(new QRegularExpressionValidator(digits, box));
            box->setAlignment(Qt::AlignRight);
        }
}

ReceiptLine receipt_line_entry(const PartForm &form)
{
    ReceiptLine line;
    form.readRecord(bindingOf(line));
    return line;
}

void receipt_line_show(PartForm &form, const ReceiptLine &line)
{
    // The binding needs members it may write to, so a copy is bound and the caller's line stays
    // const.
    ReceiptLine shown = line;
    form.showRecord(bindingOf(shown));
    // This has to follow showRecord, as it replaces the texts written there for these seven
    // columns.
    for (const auto &[column, value] :
         {std::pair{"sl", line.sl}, std::pair{"jhdj", line.jhdj}, std::pair{"xsdj", line.xsdj},
          std::pair{"pfdj", line.pfdj}, std::pair{"dbdj", line.dbdj}, std::pair{"ycdj", line.ycdj},
          std::pair{"wbdj", line.wbdj}})
        form.setText(QString::fromLatin1(column), sales_line_number(value));
    // The cast drops a fraction, 12.7 showing as 12, and keeps plain digits where a double of
    // 1234567 would print as 1.23457e+06.
    for (const auto &[column, value] : {std::pair{"kcsx", line.kcsx}, std::pair{"kcxx", line.kcxx}})
        form.setText(QString::fromLatin1(column), QString::number(qint64(value)));
}
