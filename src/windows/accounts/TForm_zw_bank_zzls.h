#pragma once

#include "ListWindow.h"

// Transfer history ("转帐历史"): the transfers out of one account.
class TForm_zw_bank_zzls : public ListWindow
{
    Q_OBJECT
public:
    TForm_zw_bank_zzls(Session &session, const QString &account, QWidget *parent = nullptr);

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;

private:
    QString m_account;
};
