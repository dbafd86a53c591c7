/*
 * Builds the dialog that turns a stock row into a line of a sales document, along with the form
 * helpers and base dialogs it rests on. A LineEntry carries the values both ways: sales_line_show
 * puts it into the boxes and sales_line_entry reads it back. PartFormDialog lays out the form and
 * its buttons, and SalesLineDialog adds the price link and the price tests. On saving, the stock
 * row is loaded again, the entry is tested, a shortfall is put to the user, and only then is the
 * line written and the host window told to reload.
 */
#include "TForm_xs_xsd_add.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Modal.h"
#include "Session.h"
#include "TForm_xs_linehost.h"
#include "TForm_xs_xsd_jj.h"
#include "TForm_zl_pjform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The column keys tie three functions together: sales_line_entry and sales_line_show look fields
// up by the same strings, so a key is renamed in all of them or in none.
QList<PartFormField> sales_line_fields()
{
    using F = PartFormField;
    auto t = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Text, {}};
    };
    auto k = [](const char *c, const char *l, const char *kind) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Choice, QString::fromUtf8(kind)};
    };
    auto n = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Number, {}};
    };
    return {t("pjbm", "配件编码:"), t("pjmc", "配件名称:"),  k("cx", "车型:", "车型"),
            k("cd", "产地:", "产地"), k("dw", "单位:", "单位"), t("pjgg", "规格:"),
            n("sl", "数量:"),         n("xsdj", "单价:"),      n("kddj", "开单价:"),
            t("pjbz", "备注:")};
}

LineEntry sales_line_entry(const PartForm &form)
{
    LineEntry e;
    // Code and name lose surrounding blanks here; the other texts are taken exactly as the form
    // gives them.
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

// Fixed notation with two decimals, so 12.5 shows as "12.50". Since the dialog saves what it reads
// back from the boxes, a third decimal does not survive being shown: 3.456 becomes "3.46".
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

// The link hangs on textEdited, which Qt emits for typing but not for setText. Filling the form
// through sales_line_show therefore keeps a billing price that differs from the unit price. The
// link runs one way: a billing price typed by hand stays until the unit price is typed in again,
// which overwrites it.
void sales_line_link_prices(PartForm &form)
{
    auto *price = qobject_cast<QLineEdit *>(form.field(QStringLiteral("xsdj")));
    auto *billing = qobject_cast<QLineEdit *>(form.field(QStringLiteral("kddj")));
    if (price && billing)
        QObject::connect(price, &QLineEdit::textEdited, billing, &QLineEdit::setText);
}

PartFormDialog::PartFormDialog(Session &session, const QString &className, const QString &caption,
                               const QList<PartFormField> &fields, const QString &saveCaption,
                               QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(className);
    setCaption(caption);
    m_form = new PartForm(session, fields);
    // Stays empty until a derived dialog calls addRow; it sits in the layout from the start so
    // that such rows land between form and buttons.
    m_rows = new QFormLayout;

    auto *save = new QPushButton(saveCaption);
    save->setObjectName(QStringLiteral("saveButton"));
    // save() is virtual and is reached only on a click, when the derived object is complete, so
    // its override runs.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &PartFormDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addLayout(m_rows);
    layout->addLayout(buttons);
    enableFocusChain();
}

void PartFormDialog::addRow(const QString &label, QWidget *field)
{
    m_rows->addRow(label, field);
}

// The column has to be one the form was built with, as the field is used without a test. Only a
// line edit gets its text selected, so that typing replaces it; other field kinds just take the
// focus.
void PartFormDialog::focusField(const QString &column)
{
    QWidget *field = m_form->field(column);
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

void PartFormDialog::refuse(const QString &message, const QString &column)
{
    show_message(message, QStringLiteral("2"), QStringLiteral("1"));
    m_form->field(column)->setFocus();
}

SalesLineDialog::SalesLineDialog(Session &session, SalesLineHost &host, const QString &className,
                                 const QString &caption, const QList<PartFormField> &fields,
                                 QWidget *parent)
    : PartFormDialog(session, className, caption, fields, QStringLiteral("保存(&S)"), parent),
      m_host(host)
{
    sales_line_link_prices(*m_form);
}

// The rules are built afresh on each call from the globals and the host's current billing clerk.
// The test looks at the quantity and the unit price xsdj; the billing price kddj is not passed to
// it. The kind of refusal decides whether the quantity or the price box gets the focus.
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

TForm_xs_xsd_add::TForm_xs_xsd_add(Session &session, SalesLineHost &host, qint64 stockId,
                                   QWidget *parent)
    : SalesLineDialog(session, host, QStringLiteral("TForm_xs_xsd_add"), QStringLiteral("添加配件"),
                      sales_line_fields(), parent),
      m_stockId(stockId)
{
}

// Proposes one piece at the host's price, with unit and billing price equal. If the stock row
// cannot be loaded, the boxes are not filled, and save() looks the row up again for itself.
void TForm_xs_xsd_add::firstShow()
{
    m_form->fillChoices();
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    if (database_ok(stock) && *stock) {
        const LineStock &s = **stock;
        LineEntry e;
        e.pjbm = s.pjbm;
        e.pjmc = s.pjmc;
        e.cx = s.cx;
        e.cd = s.cd;
        e.dw = s.dw;
        e.pjgg = s.pjgg;
        e.sl = 1.0;
        e.xsdj = e.kddj = m_host.proposedPrice(m_stockId);
        sales_line_show(*m_form, e);
    }
    focusField(QStringLiteral("sl"));
}

void TForm_xs_xsd_add::save()
{
    const QString number = m_host.documentNumber();
    // Loaded again rather than kept from firstShow, because the quantity in stock may have changed
    // while the dialog was open. The tests and the shortfall question below rely on this fresh
    // row.
    auto loaded = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    if (!database_ok(loaded))
        return;
    if (!*loaded) {
        show_message(QStringLiteral("此库存配件已不存在,不能添加！"), QStringLiteral("2"),
                     QStringLiteral("1"));
        return;
    }
    const LineStock &stock = **loaded;
    const LineEntry entry = sales_line_entry(*m_form);

    if (!priceTestsPass(stock, entry))
        return;
    // Yes hands the entry to the urgent dialog and writes nothing here. No goes on with the entry
    // unchanged: 5 typed against a stock of 3 is passed on as 5. Cancel returns to the open dialog
    // with the input kept.
    if (line_asks_shortfall(m_session.globals(), stock, entry.sl)) {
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
    // Reached only once the line is stored; its new id goes to the host with the reload. On a
    // failed write the dialog stays open with its input.
    m_host.reloadLines(*id);
    m_host.focusSearchBox();
    accept();
}

// The urgent dialog gets the stock id, the entry and the quantity in stock, and its result becomes
// this dialog's own. Backing out of it therefore closes the add dialog too, as rejected. The
// callback captures only `this`; stock and entry are locals of save() and must not be held by
// reference in it.
void TForm_xs_xsd_add::openUrgent(const LineStock &stock, const LineEntry &entry)
{
    auto *urgent = new TForm_xs_xsd_jj(m_session, m_host, UrgentFromStock{stock.id, entry, stock.sl},
                                       this);
    openModal(urgent, [this](int result) {
        if (result == QDialog::Accepted)
            accept();
        else
            reject();
    });
}
