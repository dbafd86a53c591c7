/*
 * Lets the user settle the documents picked in a receivables or payables window, either
 * automatically or by hand. The constructor takes its own copy of the selection and builds the
 * form, firstShow() fills the three choice boxes, and the confirm button leads to collect(). That
 * runs the automatic settlement itself and passes the manual one to collectManually(), which
 * checks the boxes and asks the user first. In manual mode the amounts form a chain: rate sets
 * discount, discount sets amount due, and amount due sets amount paid. After a settlement, or when
 * the documents turn out to have changed, the window is told to reload before the dialog closes.
 */
#include "CollectionDialog.h"

#include "CollectionWindow.h"
#include "DatabaseError.h"
#include "DateRange.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Modal.h"
#include "MoneyEdit.h"
#include "OpenDialogParts.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "PurchaseHistoryWindow.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "Settlement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

MoneyEdit *moneyBox(const QString &name, bool readOnly, QWidget *parent)
{
    auto *box = new MoneyEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    return box;
}

} // namespace

// The selection is copied into m_input here, so the window can clear or reload its list while the
// dialog is still working. In automatic mode the rate, discount, due, paid and deposit pointers
// stay null, so code that touches them must run in manual mode. m_useDeposit also stays null in
// manual mode when the kind has no deposits.
CollectionDialog::CollectionDialog(Session &session, CollectionWindow &window, bool manual,
                                   QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window), m_manual(manual),
      m_input(window.selectionInput())
{
    const CollectionWindowKind &k = window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    const QString verb = k.verb;
    setObjectName(manual ? k.manualDialog : k.automaticDialog);
    setCaption(manual ? k.manualButton : k.automaticButton);
    auto *form = new QFormLayout;
    if (manual) {
        auto *party = new QLabel(m_input.parties.value(0), this);
        party->setObjectName(QStringLiteral("partyName"));
        form->addRow(customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"), party);
    }
    m_total = moneyBox(QStringLiteral("skje"), true, this);
    m_total->setValue(m_input.shownTotal);
    form->addRow(manual && customers ? QStringLiteral("结算金额:") : verb + QStringLiteral("金额:"),
                 m_total);
    if (manual) {
        m_rate = moneyBox(QStringLiteral("yh_zk"), false, this);
        // The rate is a fraction of the total, so 1.0 means no discount and 0.9 takes a tenth off.
        m_rate->setValue(1.0);
        m_discount = moneyBox(QStringLiteral("yh_je"), false, this);
        auto *discountRow = new QHBoxLayout;
        discountRow->addWidget(m_rate);
        discountRow->addWidget(new QLabel(QStringLiteral("折"), this));
        discountRow->addWidget(m_discount);
        form->addRow(QStringLiteral("优惠金额:"), discountRow);
        m_due = moneyBox(QStringLiteral("yfje"), true, this);
        m_due->setValue(m_input.shownTotal);
        form->addRow(customers ? QStringLiteral("应收总额:") : QStringLiteral("应付总额:"), m_due);
        m_paid = moneyBox(QStringLiteral("bcfk"), false, this);
        m_paid->setValue(m_input.shownTotal);
        form->addRow(QStringLiteral("本次") + verb + u':', m_paid);
        if (k.deposits) {
            m_useDeposit = new QCheckBox(QStringLiteral("使用预存款"), this);
            m_useDeposit->setObjectName(QStringLiteral("C_syylk"));
            auto *depositLabel = new QLabel(this);
            depositLabel->setObjectName(QStringLiteral("depositLabel"));
            // The first party is enough, as the window opens the manual dialog only when the
            // selection has exactly one.
            auto deposit =
                customer_deposit(session.db(), session.globals(), m_input.parties.value(0));
            // A failed read counts as a deposit of 0.00, so collectManually() then refuses to pay
            // a positive amount from it.
            m_deposit = database_ok(deposit) ? *deposit : 0.0;
            depositLabel->setText(QStringLiteral("总额:") + QString::number(m_deposit, 'f', 2));
            auto *row = new QHBoxLayout;
            row->addWidget(m_useDeposit);
            row->addWidget(depositLabel);
            form->addRow(QString(), row);
            connect(m_useDeposit, &QCheckBox::toggled, this, &CollectionDialog::depositToggled);
        }
        // Connected after the starting values are set, so filling the boxes above cannot set off
        // the recalculation.
        connect(m_rate, &MoneyEdit::valueChanged, this, &CollectionDialog::rateChanged);
        connect(m_discount, &MoneyEdit::valueChanged, this, &CollectionDialog::discountChanged);
    }
    m_account = dialogparts::choiceBox(QStringLiteral("szzh"), true, this);
    form->addRow(customers ? QStringLiteral("收款帐户:") : QStringLiteral("付款帐户:"), m_account);
    m_method = dialogparts::choiceBox(QStringLiteral("fkfs"), true, this);
    form->addRow(QStringLiteral("付款方式:"), m_method);
    m_date = new QDateEdit(session.globals().today(), this);
    m_date->setObjectName(QStringLiteral("jkrq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(manual || !customers ? QStringLiteral("付款日期:") : QStringLiteral("收款日期:"),
                 m_date);
    m_receiver = dialogparts::choiceBox(QStringLiteral("skr"), true, this);
    form->addRow(customers ? QStringLiteral("收 款 人:") : QStringLiteral("付 款 人:"), m_receiver);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("bz"));
    form->addRow(QStringLiteral("备    注:"), m_remark);

    auto *ok = dialogparts::formWithButtons(this, form, QStringLiteral("But_sk"),
                                            verb + QStringLiteral("(&S)"));
    connect(ok, &QPushButton::clicked, this, &CollectionDialog::collect);
    connect(m_method, &PinyinComboBox::itemChosen, this, &CollectionDialog::methodChosen);
    enableFocusChain(); // Enter to the next box, Left to the one before
}

// Each list is filled on its own, so a failure in one still leaves the others usable. The boxes
// are reset once they have their entries. Focus then goes to the amount paid in manual mode and to
// the account in automatic mode, where the amount box does not exist.
void CollectionDialog::firstShow()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                              m_account, QStringLiteral("lb = ?"), {QStringLiteral("收支帐户")}));
    database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                              m_method, QStringLiteral("lb = ?"), {QStringLiteral("付款方式")}));
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              m_receiver, QStringLiteral("cny_bs = ? AND yxx_bs = ?"),
                              {QStringLiteral("1"), QStringLiteral("1")}));
    for (PinyinComboBox *box : {m_account, m_method, m_receiver})
        box->reset();
    (m_manual ? static_cast<QWidget *>(m_paid) : m_account)->setFocus();
}

// The lookup result has two layers: the outer one tells whether the database call worked, the
// inner one whether the method was found. A database failure leaves the account as it is. A method
// that is not found empties it, and a found one replaces whatever account was chosen before.
void CollectionDialog::methodChosen(const QString &method)
{
    auto chosen = payment_method(m_session.db(), m_session.globals(), method);
    if (!database_ok(chosen))
        return;
    m_account->setText(*chosen ? (*chosen)->szzh : QString());
}

// With a total of 200 and a rate of 0.9 the discount becomes 200 - 180 = 20.00. The direct call to
// discountChanged() then brings due and paid to 180.00 without relying on the discount box to
// signal the change.
void CollectionDialog::rateChanged()
{
    const double total = m_total->value();
    m_discount->setValue(dialect::round2(total - m_rate->value() * total));
    discountChanged();
}

// Overwrites an amount paid that was typed earlier, so a partial payment has to be entered after
// the discount. The rate box is not recalculated from a typed discount.
void CollectionDialog::discountChanged()
{
    const double due = dialect::round2(m_total->value() - m_discount->value());
    m_due->setValue(due);
    m_paid->setValue(due);
}

// Paying from the deposit means paying the full amount due, so the box is filled and locked. A
// later discount still reaches it through discountChanged(). Unticking unlocks the box but keeps
// the amount.
void CollectionDialog::depositToggled(bool used)
{
    if (used)
        m_paid->setValue(m_due->value());
    m_paid->setReadOnly(used);
}

void CollectionDialog::collect()
{
    const CollectionWindowKind &k = m_window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    CollectionInput in = m_input;
    in.szzh = m_account->text().trimmed();
    in.fkfs = m_method->text().trimmed();
    in.jkrq = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    in.skr = m_receiver->text().trimmed();
    in.bz = m_remark->text();
    if (!m_manual) {
        auto done = collect_automatically(m_session.db(), m_session.globals(), *k.side, in);
        // A database failure keeps the dialog open with its entries, so the user can try again.
        if (!database_ok(done))
            return;
        // Whatever outcome is not Done is treated as documents changed since they were selected.
        // The copy in m_input is then out of date, so the list is reloaded and the dialog closed
        // instead of allowing another attempt.
        if (done->kind != CollectionOutcome::Kind::Done) {
            msg::notice(collectnotice::changed());
            m_window.collected();
            reject();
            return;
        }
        msg::notice(customers ? QStringLiteral("自动结款成功！")
                              : QStringLiteral("自动付款成功！"));
        m_window.collected();
        accept();
        return;
    }
    // False covers two cases: the dialog stays open for a correction, or collectManually() has
    // already rejected it. Neither may reach accept().
    if (collectManually(in))
        accept();
}

bool CollectionDialog::collectManually(CollectionInput base)
{
    const CollectionWindowKind &k = m_window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    // Each editable amount is committed before its value is read below; a refusal stops here with
    // the dialog still open.
    for (MoneyEdit *box : {m_rate, m_discount, m_paid})
        if (!box->commit())
            return false;
    // collect() has trimmed these texts, so a method or receiver made of blanks counts as empty.
    // An empty account is let through.
    if (base.fkfs.isEmpty()) {
        msg::notice(customers ? QStringLiteral("【付款方式】不能为空！")
                              : QStringLiteral("[付款方式]不能为空！"));
        m_method->setFocus();
        return false;
    }
    if (base.skr.isEmpty()) {
        msg::notice(customers ? QStringLiteral("【收款人】不能为空！")
                              : QStringLiteral("[付款人]不能为空！"));
        m_receiver->setFocus();
        return false;
    }
    ManualInput in;
    // Assigns just the shared base part; the members that ManualInput adds keep their defaults
    // until they are set below.
    static_cast<CollectionInput &>(in) = base;
    in.discount = m_discount->value();
    in.bcfk = m_paid->value();
    in.useDeposit = m_useDeposit && m_useDeposit->isChecked();
    // Compared in whole cents so that rounding noise in the doubles cannot decide; paying exactly
    // the deposit is allowed. The deposit was read when the dialog opened, which is why
    // collect_manually() can still answer DepositShort.
    if (in.useDeposit && dialect::toCents(in.bcfk) > dialect::toCents(m_deposit)) {
        msg::notice(collectnotice::depositShort());
        return false;
    }
    const QString amount = QStringLiteral("￥") + QString::number(in.bcfk, 'f', 2);
    if (!msg::confirm(
            customers
                ? QStringLiteral("本次结款【") + amount + QStringLiteral("】您确定要结款吗？")
                : QStringLiteral("本次付款【") + amount + QStringLiteral("】您确定要付款吗？")))
        return false;
    // More tendered than due: keep the excess as deposit or hand it out as change.
    const double tendered = in.useDeposit ? m_deposit : in.bcfk;
    // With the deposit in use its whole balance counts as tendered: a deposit of 500 against 180
    // due gives 50000 > 18000 cents and the question appears. Magnitudes are compared so that
    // negative totals work too: -80 paid against -50 due also asks. Otherwise keepExcess stays at
    // its default.
    if (k.deposits &&
        std::llabs(dialect::toCents(tendered)) > std::llabs(dialect::toCents(m_due->value())))
        in.keepExcess = msg::confirm(QStringLiteral("[本次结款]大于[实收金额],选择找钱方式？\n\n"
                                                    "是—保存为预存款     否—找零"));
    auto done = collect_manually(m_session.db(), m_session.globals(), *k.side, in);
    if (!database_ok(done))
        return false;
    // A short deposit leaves the dialog open, so the user can untick it and pay another way.
    // Changed documents cannot be corrected here, so that case reloads the list and closes the
    // dialog.
    switch (done->kind) {
    case CollectionOutcome::Kind::DepositShort:
        msg::notice(collectnotice::depositShort());
        return false;
    case CollectionOutcome::Kind::Changed:
        msg::notice(collectnotice::changed());
        m_window.collected();
        reject();
        return false;
    case CollectionOutcome::Kind::Done:
        break;
    }
    msg::notice(customers ? QStringLiteral("手工结款成功！") : QStringLiteral("手工付款成功！"));
    m_window.collected();
    return true;
}
