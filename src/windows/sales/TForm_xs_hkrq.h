#pragma once

#include "ShopDialog.h"

#include <functional>

class QDateEdit;
class Session;

// Chase date dialog ("还款日期"): sets or clears the chase date of one sales-side document.
class TForm_xs_hkrq : public ShopDialog
{
    Q_OBJECT
public:
    // `refresh` (the chase list's, when it opened the dialog) runs after the date was written.
    TForm_xs_hkrq(Session &session, const QString &number, std::function<void()> refresh = {},
                  QWidget *parent = nullptr);

    const QString &number() const { return m_number; }

    void But_sdrqClick(); // "设定日期(&S)"
    void But_qxrqClick(); // "取消日期(&Q)"

protected:
    void firstShow() override;

private:
    // The notice, the caller's list again, and the dialog closes; a failure keeps it open.
    void written(bool ok, const QString &notice);

    Session &m_session;
    QString m_number;
    std::function<void()> m_refresh;
    QDateEdit *m_hkrq;
};
