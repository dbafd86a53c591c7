#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDateEdit;
class SqlFilter;

// Two date pickers ("yyyy-MM-dd") with tick boxes, the date filter of list windows. As a
// condition on a date column stored as "yyyy-MM-dd" text: both ticked: between them inclusive;
// only the first: equal to it; only the second: up to and including it; none: no condition.
class DateRange : public QWidget
{
    Q_OBJECT
public:
    DateRange(const QString &fromCaption, const QString &toCaption, QWidget *parent = nullptr);

    QCheckBox *fromTick() const { return m_fromTick; }
    QCheckBox *toTick() const { return m_toTick; }
    QDateEdit *fromEdit() const { return m_fromEdit; }
    QDateEdit *toEdit() const { return m_toEdit; }

    // Dates and ticks; a date is nothing while its box is unticked.
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    void set(const QDate &from, bool fromTicked, const QDate &to, bool toTicked);

    // The start values that reset() brings back.
    void setDefaults(const QDate &from, bool fromTicked, const QDate &to, bool toTicked);
    void reset();

    // Adds the condition on `column` to the filter.
    void addTo(SqlFilter &filter, const QString &column) const;
    static void addCondition(SqlFilter &filter, const QString &column,
                             const std::optional<QDate> &from, const std::optional<QDate> &to);

private:
    QCheckBox *m_fromTick;
    QCheckBox *m_toTick;
    QDateEdit *m_fromEdit;
    QDateEdit *m_toEdit;
    QDate m_defaultFrom;
    QDate m_defaultTo;
    bool m_defaultFromTicked = true;
    bool m_defaultToTicked = true;
};
