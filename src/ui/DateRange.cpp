/*
 * Lays out two tickable date pickers in a row and turns their state into a condition for a
 * SqlFilter. from() and to() give no value for an unticked box, and addTo() passes both to the
 * static addCondition(), which also works with dates that come from elsewhere. setDefaults()
 * stores the start values and applies them at once through reset().
 */
#include "DateRange.h"

#include "Dialect.h"
#include "SqlFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace {

QDateEdit *makeDateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setDate(QDate::currentDate());
    return edit;
}

} // namespace

DateRange::DateRange(const QString &fromCaption, const QString &toCaption, QWidget *parent)
    : QWidget(parent), m_fromTick(new QCheckBox(fromCaption, this)),
      m_toTick(new QCheckBox(toCaption, this)), m_fromEdit(makeDateEdit(this)),
      m_toEdit(makeDateEdit(this)), m_defaultFrom(QDate::currentDate()),
      m_defaultTo(QDate::currentDate())
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fromTick);
    layout->addWidget(m_fromEdit);
    layout->addSpacing(8);
    layout->addWidget(m_toTick);
    layout->addWidget(m_toEdit);
    // Both default ticks start as true, so a new range has both boxes ticked and both dates on
    // today.
    reset();
}

std::optional<QDate> DateRange::from() const
{
    if (!m_fromTick->isChecked())
        return std::nullopt;
    return m_fromEdit->date();
}

std::optional<QDate> DateRange::to() const
{
    if (!m_toTick->isChecked())
        return std::nullopt;
    return m_toEdit->date();
}

void DateRange::set(const QDate &from, bool fromTicked, const QDate &to, bool toTicked)
{
    // The dates are set even when their boxes are unticked, so ticking a box later brings this
    // date into effect.
    m_fromEdit->setDate(from);
    m_fromTick->setChecked(fromTicked);
    m_toEdit->setDate(to);
    m_toTick->setChecked(toTicked);
}

void DateRange::setDefaults(const QDate &from, bool fromTicked, const QDate &to, bool toTicked)
{
    m_defaultFrom = from;
    m_defaultFromTicked = fromTicked;
    m_defaultTo = to;
    m_defaultToTicked = toTicked;
    reset();
}

void DateRange::reset()
{
    set(m_defaultFrom, m_defaultFromTicked, m_defaultTo, m_defaultToTicked);
}

void DateRange::addTo(SqlFilter &filter, const QString &column) const
{
    addCondition(filter, column, from(), to());
}

// The column name goes into the condition's text as it stands; only the dates are passed as
// values. The two dates are not swapped when out of order: from 2024-05-10 to 2024-05-01 makes a
// BETWEEN that matches no row.
void DateRange::addCondition(SqlFilter &filter, const QString &column,
                             const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    if (from && to)
        filter.add(column + QStringLiteral(" BETWEEN ? AND ?"),
                   {dialect::dateText(*from), dialect::dateText(*to)});
    else if (from)
        filter.add(column + QStringLiteral(" = ?"), {dialect::dateText(*from)});
    else if (to)
        filter.add(column + QStringLiteral(" <= ?"), {dialect::dateText(*to)});
}
