#pragma once

#include <QSet>
#include <QWidget>

class DateRange;
class DropDownSearch;
class FooterGrid;
class PurchaseDocumentHost;
class QLineEdit;
class Session;

// The open dialog's page "预订配件转入" of the purchase order window: the parts customers
// reserved at the sales counter and nobody has ordered yet, searched by name, code and
// reservation date; the user ticks rows in the list ("选择") and "转入(&R)" appends them to the
// order as lines. The ticks live in this list only, so another computer's ticks never reach
// this order.
class ReservationIntakePage : public QWidget
{
    Q_OBJECT
public:
    ReservationIntakePage(Session &session, PurchaseDocumentHost &window,
                          QWidget *parent = nullptr);

    // Both dates ticked, yesterday and today.
    void resetDates();
    // "查询(F1)".
    void search();
    // "转入(&R)".
    void transfer();

Q_SIGNALS:
    // Reservations were taken into the order: the dialog closes.
    void taken();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(int row);

    Session &m_session;
    PurchaseDocumentHost &m_window;
    DropDownSearch *m_pjmc;
    QLineEdit *m_pjbm;
    DateRange *m_dates;
    FooterGrid *m_list;
    QSet<qint64> m_ticked; // reservation ids ticked in the list
};
