/*
 * Shows a month calendar with its own heading, step buttons and a line for the selected day. The
 * step and today buttons go through moveMonths() or showToday() to showMonth(), which checks the
 * date and then moves selection, page and heading together. Picking a day or turning the page
 * inside the calendar comes back by its two signals, which update the labels. The calendar widget
 * itself holds the date and page, and the methods read them from there.
 */
#include "TForm_fz_wln.h"

#include "Weekday.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_fz_wln::TForm_fz_wln(QWidget *parent) : ShopDialog(parent)
{
    setObjectName(QStringLiteral("TForm_fz_wln"));
    setCaption(QStringLiteral("万历年"));

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Otherwise Enter in the dialog could press one of these buttons, such as a year step.
        b->setAutoDefault(false);
        return b;
    };
    auto *prevYear = button(QStringLiteral("But_syn"), QStringLiteral("<< 上一年"));
    auto *prevMonth = button(QStringLiteral("But_syy"), QStringLiteral("< 上一月"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label_ny"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    auto *nextMonth = button(QStringLiteral("But_xyy"), QStringLiteral("下一月 >"));
    auto *nextYear = button(QStringLiteral("But_xyn"), QStringLiteral("下一年 >>"));

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // The built-in bar is hidden because the buttons and m_title above take its place.
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::LongDayNames);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);

    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("Label_rq"));
    auto *today = button(QStringLiteral("But_jt"), QStringLiteral("今天"));
    auto *close = button(QStringLiteral("But_close"), QStringLiteral("关闭(Esc)"));

    auto *top = new QHBoxLayout;
    top->addWidget(prevYear);
    top->addWidget(prevMonth);
    top->addWidget(m_title, 1);
    top->addWidget(nextMonth);
    top->addWidget(nextYear);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_selected, 1);
    bottom->addWidget(today);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(bottom);
    resize(560, 400);

    connect(prevYear, &QPushButton::clicked, this, [this] { moveMonths(-12); });
    connect(prevMonth, &QPushButton::clicked, this, [this] { moveMonths(-1); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { moveMonths(1); });
    connect(nextYear, &QPushButton::clicked, this, [this] { moveMonths(12); });
    connect(today, &QPushButton::clicked, this, &TForm_fz_wln::showToday);
    connect(close, &QPushButton::clicked, this, &TForm_fz_wln::reject);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate d = m_calendar->selectedDate();
        m_selected->setText(d.toString(QStringLiteral("yyyy年M月d日 ")) + weekday_name(d));
    });
    // Keeps the heading right when the page turns inside the calendar, without showMonth().
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        m_title->setText(QStringLiteral("%1年%2月").arg(year).arg(month));
    });
    showToday();
}

// Day 1 stands for the page on show, which need not be the month of the selected day.
QDate TForm_fz_wln::shownMonth() const
{
    return QDate(m_calendar->yearShown(), m_calendar->monthShown(), 1);
}

// Counts from the selected day, not from the page on show. A shortened day is not restored later:
// 31 March goes to 30 April and then to 30 May.
void TForm_fz_wln::moveMonths(int months)
{
    // The selected day moves along, kept within the shorter month (31 Jan → 28/29 Feb).
    showMonth(m_calendar->selectedDate().addMonths(months));
}

void TForm_fz_wln::showToday()
{
    showMonth(QDate::currentDate());
}

void TForm_fz_wln::showMonth(const QDate &day)
{
    // A day outside the calendar's range changes nothing, so selection, page and heading stay in
    // step.
    if (!day.isValid() || day < m_calendar->minimumDate() || day > m_calendar->maximumDate())
        return;
    m_calendar->setSelectedDate(day);
    m_calendar->setCurrentPage(day.year(), day.month());
    // Written here too, because currentPageChanged is not emitted when the page is already the one
    // shown.
    m_title->setText(QStringLiteral("%1年%2月").arg(day.year()).arg(day.month()));
}
