/*
 * Records a part fetched from a supplier as a document line, together with its fetched quantity,
 * cost, fetcher, payment and supplier. It opens either on its own, prefilled from the host's
 * current stock row, or from the add dialog for the quantity stock lacks. Both constructors share
 * build for the wiring, and firstShow fills the choice boxes before it shows values. Saving checks
 * the collected part first, then writes it, with a line for the in-stock share where there is one,
 * in a single call.
 */
#include "TForm_xs_xsd_jj.h"

#include "DatabaseError.h"
#include "FocusChain.h"
#include "Globals.h"
#include "Modal.h"
#include "PartForm.h"
#include "PinyinComboBox.h"
#include "SalesLineDialog.h"
#include "SalesLineHost.h"
#include "Session.h"
#include "TForm_zl_pjmc_xz.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Appends the fetching details to the ordinary line fields. The keys are looked up by name in
// build, firstShow, paymentChosen and save, so a renamed key has to change there too.
QList<PartFormField> urgentFields()
{
    using F = PartFormField;
    QList<PartFormField> fields = sales_line_fields();
    fields << F{QStringLiteral("rksl"), QStringLiteral("拿货数量:"), F::Number, {}}
           << F{QStringLiteral("jhdj"), QStringLiteral("拿货单价:"), F::Number, {}}
           << F{QStringLiteral("nhr"), QStringLiteral("拿货人:"), F::Choice, QString()}
           << F{QStringLiteral("fkfs"), QStringLiteral("付款方式:"), F::Choice,
                QStringLiteral("付款方式")}
           << F{QStringLiteral("szzh"), QStringLiteral("支付帐号:"), F::Choice,
                QStringLiteral("收支帐户")}
           << F{QStringLiteral("gysmc"), QStringLiteral("供应商名:"), F::Text, {}};
    return fields;
}

} // namespace

TForm_xs_xsd_jj::TForm_xs_xsd_jj(Session &session, SalesLineHost &host, QWidget *parent)
    : SalesLineDialog(session, host, host.windowKind().urgentDialog, QStringLiteral("急件"),
                      urgentFields(), parent)
{
    build();
}

TForm_xs_xsd_jj::TForm_xs_xsd_jj(Session &session, SalesLineHost &host,
                                 const UrgentFromStock &fromStock, QWidget *parent)
    : SalesLineDialog(session, host, host.windowKind().urgentDialog, QStringLiteral("急件"),
                      urgentFields(), parent),
      m_fromStock(fromStock)
{
    build();
}

void TForm_xs_xsd_jj::build()
{
    // The fetched quantity follows the quantity while it is typed.
    auto *quantity = qobject_cast<QLineEdit *>(m_form->field(QStringLiteral("sl")));
    auto *fetched = qobject_cast<QLineEdit *>(m_form->field(QStringLiteral("rksl")));
    // The link runs one way: typing 3 as the quantity sets the fetched quantity to 3, but raising
    // the fetched quantity to 5 leaves the quantity at 3. A later edit of the quantity overwrites
    // the 5.
    connect(quantity, &QLineEdit::textEdited, fetched, &QLineEdit::setText);
    connect(static_cast<PinyinComboBox *>(m_form->field(QStringLiteral("fkfs"))),
            &PinyinComboBox::itemChosen, this, &TForm_xs_xsd_jj::paymentChosen);

    m_nhrq = new QDateEdit;
    m_nhrq->setObjectName(QStringLiteral("nhrq"));
    m_nhrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_nhrq->setCalendarPopup(true);
    addRow(QStringLiteral("拿货日期:"), m_nhrq);
    // Enter in an empty name box opens the part-name picker.
    focusChain()->exemptEnter(m_form->nameBox());
    m_form->nameBox()->installEventFilter(this);
}

void TForm_xs_xsd_jj::firstShow()
{
    m_form->fillChoices();
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              static_cast<PinyinComboBox *>(m_form->field(QStringLiteral("nhr"))),
                              QStringLiteral("ywy_bs = ?"), {QStringLiteral("1")}));
    // The last argument names the column kept as each item's data: the account that paymentChosen
    // puts into szzh.
    database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                              static_cast<PinyinComboBox *>(m_form->field(QStringLiteral("fkfs"))),
                              QStringLiteral("lb = ?"), {QStringLiteral("付款方式")},
                              QStringLiteral("szzh")));
    for (const char *box : {"nhr", "fkfs"})
        combobox_reset(static_cast<PinyinComboBox *>(m_form->field(QLatin1String(box))));
    m_nhrq->setDate(g.today());

    LineEntry entry;
    entry.sl = 1.0;
    double fetched = 1.0;
    if (m_fromStock) {
        const LineEntry &added = m_fromStock->entry;
        entry = added;
        // The quantity proposed is the share stock cannot give: with 3 in stock and 5 typed, both
        // the quantity and the fetched quantity start at 2.
        entry.sl = line_shortfall_split(m_fromStock->stockQuantity, added.sl).urgent;
        entry.kddj = added.xsdj;
        fetched = entry.sl;
    } else if (const qint64 stockId = m_host.currentStockId(); stockId != 0) {
        // Opened on its own, the dialog keeps quantity 1 and takes the part data and price from
        // the host's current row. With no current row, or one that cannot be loaded, the part
        // fields start empty for the clerk to type.
        auto stock = line_stock_load(db, g, stockId);
        if (database_ok(stock) && *stock) {
            const LineStock &s = **stock;
            entry.pjbm = s.pjbm;
            entry.pjmc = s.pjmc;
            entry.cx = s.cx;
            entry.cd = s.cd;
            entry.dw = s.dw;
            entry.pjgg = s.pjgg;
            entry.pjbz = s.pjbz;
            entry.xsdj = entry.kddj = s.xsdj;
        }
    }
    sales_line_show(*m_form, entry);
    // Has to be set explicitly: QLineEdit emits textEdited only for the user's typing, so showing
    // the entry does not carry the quantity over.
    m_form->setText(QStringLiteral("rksl"), sales_line_number(fetched));
    m_form->setText(QStringLiteral("jhdj"), sales_line_number(0.0));

    // From the add dialog the part is already known, so work starts at the quantity; otherwise the
    // part has to be identified first.
    focusField(m_fromStock ? QStringLiteral("sl") : QStringLiteral("pjbm"));
}

void TForm_xs_xsd_jj::paymentChosen(const QString &method)
{
    auto *methods = static_cast<PinyinComboBox *>(m_form->field(QStringLiteral("fkfs")));
    // Replaces whatever account was there; a method without data gives an empty string and so
    // clears the field. The clerk can still pick another account afterwards.
    m_form->setText(QStringLiteral("szzh"), methods->matchData(method).toString());
}

bool TForm_xs_xsd_jj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form->nameBox() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out
        // before the comparison. Enter with Shift, Ctrl or Alt is not handled here and goes to the
        // base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The name box is exempt from the focus chain's Enter handling, so with text in it the
            // move to the next field has to be made here. Returning true keeps the key from the
            // line edit, which would otherwise pass it on to the dialog and could trigger its
            // default button.
            if (m_form->nameBox()->text().trimmed().isEmpty())
                pickName();
            else if (QWidget *next = focusChain()->neighbour(m_form->nameBox(), true))
                next->setFocus();
            return true;
        }
    }
    return ShopDialog::eventFilter(watched, event);
}

void TForm_xs_xsd_jj::pickName()
{
    QLineEdit *name = m_form->nameBox();
    // The first callback writes the chosen name into the box. The second runs when the picker
    // closes, whatever the result, so the clerk is back in the name box after a cancel as well.
    openModal(new TForm_zl_pjmc_xz(
                  m_session, m_host.windowKind().partNameKind,
                  [name](const QString &chosen) { name->setText(chosen); }, this),
              [name](int) { name->setFocus(); });
}

void TForm_xs_xsd_jj::save()
{
    UrgentPart part;
    part.entry = sales_line_entry(*m_form);
    part.rksl = m_form->number(QStringLiteral("rksl"));
    part.jhdj = m_form->number(QStringLiteral("jhdj"));
    part.nhr = m_form->text(QStringLiteral("nhr"));
    part.fkfs = m_form->text(QStringLiteral("fkfs"));
    part.szzh = m_form->text(QStringLiteral("szzh"));
    part.gysmc = m_form->text(QStringLiteral("gysmc"));
    part.nhrq = m_nhrq->date().toString(QStringLiteral("yyyy-MM-dd"));

    // The check runs before any database access. A fetched quantity below the sold one takes its
    // text from the host's window kind, other refusals from urgent_refusal_message. Focus goes to
    // the name when that is missing, otherwise to the fetched quantity.
    if (const UrgentRefusal refusal = urgent_part_check(part); refusal != UrgentRefusal::None) {
        refuse(refusal == UrgentRefusal::FetchedBelowSold ? m_host.windowKind().urgentQuantityNotice
                                                          : urgent_refusal_message(refusal),
               refusal == UrgentRefusal::NoName ? QStringLiteral("pjmc") : QStringLiteral("rksl"));
        return;
    }

    // From the add dialog: the part stock gives goes in first, as the add dialog would write it,
    // counted from the stock row as it is now.
    std::optional<SalesLine> inStock;
    if (m_fromStock) {
        auto stock = line_stock_load(m_session.db(), m_session.globals(), m_fromStock->stockId);
        if (!database_ok(stock))
            return;
        if (*stock) {
            LineEntry given = m_fromStock->entry;
            // Uses the quantity just loaded, not the one remembered in m_fromStock, since others
            // may have sold from the row while this dialog was open. If the row is gone or has
            // nothing to give, inStock stays empty and the urgent part is saved alone.
            given.sl = line_shortfall_split((*stock)->sl, m_fromStock->entry.sl).fromStock;
            if (given.sl > 0.0)
                inStock = sales_line_from_stock(**stock, given);
        }
    }
    // Both lines go into one call, so a single result decides whether the dialog may close; on
    // failure it stays open with the input intact.
    auto id = urgent_part_save(m_session.db(), m_session.globals(), m_host.documentNumber(), part,
                               inStock);
    if (!database_ok(id))
        return;
    m_host.reloadLines(*id);
    // When the add dialog opened this one, accepting here makes it accept and close as well.
    accept();
}
