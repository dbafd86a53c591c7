/*
 * Builds a panel of flat buttons and fills them from the database. Each of the six counter buttons
 * holds its menu item and payload and hands them to the m_open callback; m_counters finds the
 * buttons again by object name. After construction, refresh() is the one place that writes the
 * counts and the carry-forward caption, and carryForward() calls it after a completed attempt.
 * Nothing is read in the constructor, so the owner has to call refresh() to get real figures.
 */
#include "RemindersPanel.h"

#include "DailyReminders.h"
#include "DatabaseError.h"
#include "Globals.h"
#include "Messages.h"
#include "Session.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A count without a value is shown as 〔0〕, the same as a true zero.
QString counterText(const std::optional<int> &n)
{
    return QStringLiteral("〔%1〕").arg(n.value_or(0));
}

QToolButton *flatButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

RemindersPanel::RemindersPanel(Session &session,
                               std::function<void(const QString &, const QVariant &)> open,
                               QWidget *parent)
    : QFrame(parent), m_session(session), m_open(std::move(open))
{
    setObjectName(QStringLiteral("Panel_reminders"));
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(200);
    auto *layout = new QVBoxLayout(this);
    auto *title = flatButton(QStringLiteral("tx_title"), this);
    title->setText(QStringLiteral("每日提醒"));
    title->setToolTip(QStringLiteral("刷新[每日提醒]"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    connect(title, &QToolButton::clicked, this, &RemindersPanel::refresh);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch();

    // The payload differs by row: the sales chase item gets the string "1", the others the boolean
    // true. The names are also the lookup keys in refresh(), so both places have to change
    // together.
    const struct
    {
        const char *title, *name, *item;
        QVariant payload;
    } counters[] = {
        {"销售追款", "tx_xszk", "XS_K", QStringLiteral("1")},
        {"销售审核", "tx_xssh", "ZW_C_1", true},
        {"进货审核", "tx_jhsh", "ZW_C_2", true},
        {"库存缺货", "tx_kcqh", "KC_K", true},
        {"库存积压", "tx_kcjy", "KC_L", true},
        {"今日事宜", "tx_jrsy", "FZ_C", true},
    };
    int row = 0;
    for (const auto &c : counters) {
        grid->addWidget(new QLabel(QString::fromUtf8(c.title), this), row, 0);
        grid->addWidget(addCounter(QString::fromUtf8(c.title), QString::fromLatin1(c.name),
                                   QString::fromLatin1(c.item), c.payload),
                        row, 1);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("库存结存"), this), row, 0);
    m_carry = flatButton(QStringLiteral("tx_kcjc"), this);
    m_carry->setToolTip(QStringLiteral("点击[结存库存]"));
    connect(m_carry, &QToolButton::clicked, this, &RemindersPanel::carryForward);
    grid->addWidget(m_carry, row, 1);
}

QToolButton *RemindersPanel::addCounter(const QString &title, const QString &name,
                                        const QString &item, const QVariant &payload)
{
    auto *b = flatButton(name, this);
    b->setText(counterText(0));
    b->setToolTip(title);
    // Item and payload are captured by value because the table they come from ends with the
    // constructor.
    connect(b, &QToolButton::clicked, this, [this, item, payload] { m_open(item, payload); });
    m_counters.insert(name, b);
    return b;
}

void RemindersPanel::refresh()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    const QDate today = QDate::currentDate();
    const ReminderCounts c = reminder_counts(db, g, today);
    // Each lookup must find its button: value() gives a null pointer for an unknown name, and
    // setText() would then be called on it.
    m_counters.value(QStringLiteral("tx_xszk"))->setText(counterText(c.chase));
    m_counters.value(QStringLiteral("tx_xssh"))->setText(counterText(c.salesAudit));
    m_counters.value(QStringLiteral("tx_jhsh"))->setText(counterText(c.purchaseAudit));
    m_counters.value(QStringLiteral("tx_kcqh"))->setText(counterText(c.shortage));
    m_counters.value(QStringLiteral("tx_kcjy"))->setText(counterText(c.overstock));
    m_counters.value(QStringLiteral("tx_jrsy"))->setText(counterText(c.memos));
    // Reported after the labels are set, so the counts that came back are on show even when there
    // is an error.
    if (!c.error.isEmpty())
        database_ok(Status::failure(c.error));
    auto state = carry_forward_state(db, g, today);
    if (!database_ok(state)) {
        // With the state unknown, the old caption is cleared so that it does not pass for a
        // current one.
        m_carry->setText(QString());
        return;
    }
    m_carry->setText(state->caption);
    m_carry->setToolTip(state->hint.isEmpty() ? QStringLiteral("点击[结存库存]") : state->hint);
}

void RemindersPanel::carryForward()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    // The day is the day of the click: a window left open past midnight asks again.
    auto state = carry_forward_state(db, g, QDate::currentDate());
    if (!database_ok(state))
        return;
    // Not due: the panel may be showing an older state, so it is read again and nothing is copied.
    if (!state->due) {
        refresh();
        return;
    }
    if (!msg::confirm(QStringLiteral("您是否确认要结存库存？"), MessageIcon::Question))
        return;
    auto done = stock_carry_forward(db, g, QDate::currentDate(), QTime::currentTime());
    if (!database_ok(done))
        return;
    // Read again before the notice, so the panel already shows the new state behind the message;
    // this also runs for AlreadyToday.
    refresh();
    if (*done == CarryForwardOutcome::AlreadyToday)
        msg::notice(remindernotice::alreadyToday());
    else if (*done == CarryForwardOutcome::Done)
        msg::notice(QStringLiteral("库存结存成功！"));
}
