/*
 * Lets the user write or remove the chase date of the document whose number was given. Each button
 * makes one database call and passes its outcome, with the matching notice, to written(), which
 * decides whether the dialog closes.
 */
#include "TForm_xs_hkrq.h"

#include "DatabaseError.h"
#include "DebtChase.h"
#include "Messages.h"
#include "Session.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_xs_hkrq::TForm_xs_hkrq(Session &session, const QString &number, std::function<void()> refresh,
                             QWidget *parent)
    : ShopDialog(parent), m_session(session), m_number(number), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("TForm_xs_hkrq"));
    setCaption(QStringLiteral("还款日期"));

    m_hkrq = new QDateEdit(this);
    m_hkrq->setObjectName(QStringLiteral("hkrq"));
    m_hkrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_hkrq->setCalendarPopup(true);
    auto *label = new QLabel(QStringLiteral("还款日期:"), this);
    label->setBuddy(m_hkrq);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_hkrq, 1);

    auto *set = new QPushButton(QStringLiteral("设定日期(&S)"), this);
    set->setObjectName(QStringLiteral("But_sdrq"));
    auto *clear = new QPushButton(QStringLiteral("取消日期(&Q)"), this);
    clear->setObjectName(QStringLiteral("But_qxrq"));
    connect(set, &QPushButton::clicked, this, &TForm_xs_hkrq::But_sdrqClick);
    connect(clear, &QPushButton::clicked, this, &TForm_xs_hkrq::But_qxrqClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(clear);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void TForm_xs_hkrq::firstShow()
{
    // Starts from the session's current date; a date already stored for the document is not looked
    // up.
    m_hkrq->setDate(m_session.globals().today());
    m_hkrq->setFocus();
}

void TForm_xs_hkrq::But_sdrqClick()
{
    written(
        database_ok(chase_date_set(m_session.db(), m_session.globals(), m_number, m_hkrq->date())),
        chasenotice::set());
}

void TForm_xs_hkrq::But_qxrqClick()
{
    // Clearing goes by the document number alone and ignores the date in the box.
    written(database_ok(chase_date_clear(m_session.db(), m_session.globals(), m_number)),
            chasenotice::cleared());
}

void TForm_xs_hkrq::written(bool ok, const QString &notice)
{
    // After a failure the date stays in the box, so the user can try again.
    if (!ok)
        return;
    msg::notice(notice);
    // The callback is optional, and calling an empty std::function would throw. It runs before
    // accept(), while the dialog is still open.
    if (m_refresh)
        m_refresh();
    accept();
}
