#pragma once

#include "ShopDialog.h"
#include "TData.h"

#include <functional>

class FooterGrid;
class Session;

// Account-set chooser: lists the registered account sets and re-points the working connection
// to the chosen one.
class TForm_account : public ShopDialog
{
    Q_OBJECT
public:
    // Which window opened the chooser.
    enum class Opener
    {
        Login,
        ChangeUser
    };

    // Placed at the opener's top-left corner. `switched` runs after the working connection was
    // re-pointed (the opener reloads its user list and clears its boxes), before the chooser
    // closes.
    TForm_account(Session &session, Opener opener, QWidget *openerWindow,
                  std::function<void()> switched = {});

    Opener opener() const { return m_opener; }
    // Lists the visible account sets, or every one (hidden ones too).
    void listAccountSets(bool includingHidden);
    // Applies the account set in the grid's row: switches, tells the opener, closes.
    void chooseRow(int row);

Q_SIGNALS:
    // After a successful switch.
    void accountSetChosen();

protected:
    void firstShow() override;

private:
    Session &m_session;
    Opener m_opener;
    std::function<void()> m_switched;
    FooterGrid *m_grid;
};
