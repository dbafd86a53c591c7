#pragma once

#include "ListWindow.h"

// The money accounts ("现金银行"): opening and book balances, "修改期初", "转帐" and
// "转帐历史".
class TForm_zw_bank : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_zw_bank(Session &session, QWidget *parent = nullptr);

    // The accounts again, on account `mc` when it is listed.
    void reload(const QString &mc);
    void changeOpening();
    void transfer();
    void transferHistory();

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    QString currentAccount() const;
};
