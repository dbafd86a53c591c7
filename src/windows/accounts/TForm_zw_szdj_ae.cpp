/*
 * Builds the entry form of the income and expense register, fills it and stores what was typed.
 * The constructor makes the widgets, firstShow loads the choice lists and then sets the entry's
 * values, and save copies the boxes into a fresh entry, checks it, stores it and has the register
 * window reload. A zero id in m_entry marks a new entry; that test decides the caption, the
 * prefilling and whether saving closes the dialog.
 */
#include "TForm_zw_szdj_ae.h"

#include "DatabaseError.h"
#include "Globals.h"
#include "IncomeExpenseWindow.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "OpenDialogParts.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "Settlement.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using dialogparts::choiceBox;

// The session and the register window are held by reference and must outlive the dialog; the entry
// is copied, so typing does not change the caller's.
TForm_zw_szdj_ae::TForm_zw_szdj_ae(Session &session, IncomeExpenseWindow &window,
                                   const IncomeExpenseEntry &entry, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window), m_entry(entry)
{
    setObjectName(QStringLiteral("TForm_zw_szdj_ae"));
    setCaption(entry.id ? QStringLiteral("收支登记(修改)") : QStringLiteral("收支登记(新增)"));
    auto *form = new QFormLayout;
    m_item = choiceBox(QStringLiteral("xmmc"), false, this);
    form->addRow(QStringLiteral("收支项目:"), m_item);
    m_income = new QRadioButton(QStringLiteral("收入"), this);
    m_income->setObjectName(QStringLiteral("R_sr"));
    m_expense = new QRadioButton(QStringLiteral("支出"), this);
    m_expense->setObjectName(QStringLiteral("R_zc"));
    auto *kind = new QHBoxLayout;
    kind->addWidget(m_income);
    kind->addWidget(m_expense);
    form->addRow(QString(), kind);
    m_date = new QDateEdit(session.globals().today(), this);
    m_date->setObjectName(QStringLiteral("rq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("日期:"), m_date);
    m_amount = new MoneyEdit(this);
    m_amount->setObjectName(QStringLiteral("je"));
    form->addRow(QStringLiteral("金额:"), m_amount);
    m_clerk = choiceBox(QStringLiteral("jsr"), true, this);
    form->addRow(QStringLiteral("经办人:"), m_clerk);
    m_account = choiceBox(QStringLiteral("szzh"), true, this);
    form->addRow(QStringLiteral("收支帐户:"), m_account);
    m_method = choiceBox(QStringLiteral("zffs"), true, this);
    form->addRow(QStringLiteral("支付方式:"), m_method);
    m_remark = dialogparts::named(QStringLiteral("bz"), this);
    form->addRow(QStringLiteral("备注:"), m_remark);
    auto *ok = dialogparts::formWithButtons(this, form, QStringLiteral("But_save"),
                                            QStringLiteral("保存(&S)"));
    connect(ok, &QPushButton::clicked, this, &TForm_zw_szdj_ae::save);
    // A choice in any of the four boxes runs choiceMade, so the account is set again from the
    // payment method even when the method did not change.
    for (PinyinComboBox *box : {m_item, m_clerk, m_account, m_method})
        connect(box, &PinyinComboBox::itemChosen, this, &TForm_zw_szdj_ae::choiceMade);
}

void TForm_zw_szdj_ae::firstShow()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    const QString dictionary = QStringLiteral("DataDictionary");
    // The result of database_ok is not used here or for the lists below: after a failed fill the
    // others are still tried and the dialog still opens.
    database_ok(combobox_fill(db, g, dictionary, QStringLiteral("mc"), m_item,
                              QStringLiteral("lb = ?"), {QStringLiteral("收支项目")}));
    database_ok(combobox_fill(db, g, dictionary, QStringLiteral("mc"), m_account,
                              QStringLiteral("lb = ?"), {QStringLiteral("收支帐户")}));
    database_ok(combobox_fill(db, g, dictionary, QStringLiteral("mc"), m_method,
                              QStringLiteral("lb = ?"), {QStringLiteral("付款方式")}));
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              m_clerk, QStringLiteral("yxx_bs = ? AND cny_bs = ?"),
                              {QStringLiteral("1"), QStringLiteral("1")}));
    // The reset comes after the filling and before the entry's own texts are set, so it cannot
    // touch those texts.
    for (PinyinComboBox *box : {m_item, m_clerk, m_account, m_method})
        box->reset();
    (m_entry.income ? m_income : m_expense)->setChecked(true);
    // A new entry skips this block and keeps the date of today that the constructor set.
    if (m_entry.id) {
        m_item->setText(m_entry.xmmc);
        // The format must stay the one that save writes. A text that does not parse gives an
        // invalid date, which QDateEdit ignores, so today's date would remain.
        m_date->setDate(QDate::fromString(m_entry.rq, QStringLiteral("yyyy-MM-dd")));
        m_amount->setValue(m_entry.amount);
        m_clerk->setText(m_entry.jsr);
        m_account->setText(m_entry.szzh);
        m_method->setText(m_entry.zffs);
        m_remark->setText(m_entry.bz);
    }
    m_item->setFocus();
}

void TForm_zw_szdj_ae::choiceMade()
{
    // The account follows the payment method shown.
    auto method = payment_method(m_session.db(), m_session.globals(), m_method->text());
    // A failed lookup leaves the account as it is. A lookup that succeeds without finding the
    // method empties it.
    if (database_ok(method))
        m_account->setText(*method ? (*method)->szzh : QString());
}

void TForm_zw_szdj_ae::save()
{
    // A refused commit ends the save before any box is read. Keep this ahead of the value() call
    // below.
    if (!m_amount->commit())
        return;
    // Starting from m_entry carries over the id and whatever else the dialog has no box for.
    IncomeExpenseEntry e = m_entry;
    e.income = m_income->isChecked();
    e.xmmc = m_item->text();
    e.amount = m_amount->value();
    e.rq = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    e.jsr = m_clerk->text();
    e.szzh = m_account->text();
    e.zffs = m_method->text();
    e.bz = m_remark->text();
    if (e.xmmc.trimmed().isEmpty()) {
        msg::notice(incomenotice::noItem());
        m_item->setFocus();
        return;
    }
    // The test is made on the amount in cents, not on the amount as typed. Only zero is refused
    // here; the sign is not looked at.
    if (dialect::toCents(e.amount) == 0) {
        msg::notice(incomenotice::zeroAmount());
        m_amount->setFocus();
        return;
    }
    auto id = income_expense_save(m_session.db(), m_session.globals(), e);
    // After a database error the dialog stays open with everything typed, so the user can try
    // again.
    if (!database_ok(id))
        return;
    m_window.reload(*id);
    // m_entry is not updated after a save. A new entry therefore keeps its zero id, and the next
    // click again saves as new rather than changing the entry just stored.
    if (m_entry.id)
        accept();
}
