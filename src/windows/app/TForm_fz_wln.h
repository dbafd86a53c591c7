#pragma once

#include "ShopDialog.h"

#include <QDate>

class QCalendarWidget;
class QLabel;

// Perpetual calendar: one month at a time, moved by year or month, and back to today.
class TForm_fz_wln : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_fz_wln(QWidget *parent = nullptr);

    // The month shown (its first day).
    QDate shownMonth() const;
    // Moves by whole months (negative: back); "上一年"/"下一年" move by twelve.
    void moveMonths(int months);
    // "今天": the current month, with today selected.
    void showToday();

private:
    void showMonth(const QDate &day);

    QCalendarWidget *m_calendar;
    QLabel *m_title;
    QLabel *m_selected;
};
