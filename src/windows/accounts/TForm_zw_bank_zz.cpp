/*
 * Asks for a target account, amount, date and remark, and moves money out of the account it was
 * opened for. firstShow fills the target list; transfer gathers the fields into an AccountTransfer
 * and leaves judging them to account_transfer. A refusal keeps the dialog open for correction,
 * while success refreshes the bank window and closes the dialog. The bank window is held by
 * reference and must outlive it.
 */
#include "TForm_zw_bank_zz.h"

#include "DatabaseError.h"
#include "Globals.h"
#include "Messages.h"
#include "MoneyAccounts.h"
#include "MoneyEdit.h"
#include "OpenDialogParts.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "TForm_zw_bank.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TForm_zw_bank_zz::TForm_zw_bank_zz(Session &session, TForm_zw_bank &window, const QString &from,
                                   QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    setObjectName(QStringLiteral("TForm_zw_bank_zz"));
    setCaption(QStringLiteral("转帐"));
    auto *form = new QFormLayout;
    m_from = dialogparts::named(QStringLiteral("szzh_c"), this);
    m_from->setText(from);
    m_from->setReadOnly(true);
    form->addRow(QStringLiteral("转出帐户:"), m_from);
    m_to = dialogparts::choiceBox(QStringLiteral("szzh_r"), true, this);
    form->addRow(QStringLiteral("转入帐户:"), m_to);
    m_amount = new MoneyEdit(this);
    m_amount->setObjectName(QStringLiteral("je"));
    form->addRow(QStringLiteral("转帐金额:"), m_amount);
    m_date = new QDateEdit(session.globals().today(), this);
    m_date->setObjectName(QStringLiteral("zvdate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(QStringLiteral("转帐日期:"), m_date);
    // For display only: transfer does not read this field, so no member keeps it.
    auto *clerk = dialogparts::named(QStringLiteral("czy"), this);
    clerk->setText(session.globals().CurrentUserName);
    clerk->setReadOnly(true);
    form->addRow(QStringLiteral("操作员:"), clerk);
    m_remark = dialogparts::named(QStringLiteral("bz"), this);
    form->addRow(QStringLiteral("备注:"), m_remark);
    auto *ok = dialogparts::formWithButtons(this, form, QStringLiteral("But_zz"),
                                            QStringLiteral("转帐(&S)"));
    connect(ok, &QPushButton::clicked, this, &TForm_zw_bank_zz::transfer);
}

void TForm_zw_bank_zz::firstShow()
{
    // The condition does not leave out the source account, so the same account can be picked on
    // both sides; that case has its own notice, handled in transfer. Reset and focus come
    // afterwards so that they act on the filled box.
    database_ok(combobox_fill(m_session.db(), m_session.globals(), QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_to, QStringLiteral("lb = ?"),
                              {QStringLiteral("收支帐户")}));
    m_to->reset();
    m_to->setFocus();
}

void TForm_zw_bank_zz::transfer()
{
    // The typed amount has to be committed before value() is read below. If that fails, nothing is
    // sent and the dialog stays open.
    if (!m_amount->commit())
        return;
    AccountTransfer t;
    t.from = m_from->text();
    t.to = m_to->text();
    t.amount = m_amount->value();
    t.zvdate = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    t.bz = m_remark->text();
    const Status done = account_transfer(m_session.db(), m_session.globals(), t);
    if (!done) {
        // The refusal is recognised by its text, so these notices must match what account_transfer
        // reports. Account notices move the focus to the target box and amount notices to the
        // amount; other errors leave it where it is.
        const QString why = done.error();
        if (why == transfernotice::noTo() || why == transfernotice::same())
            m_to->setFocus();
        else if (why == transfernotice::zero() || why == transfernotice::negative() ||
                 why == transfernotice::overBalance())
            m_amount->setFocus();
        database_ok(done);
        return;
    }
    m_window.reload(t.from);
    accept();
}
