#pragma once

#include <QObject>
#include <QStringList>

class FooterGrid;
struct Globals;

// Whether cost prices may be shown now: at once when the cost-price password is not in use
// (system parameter cbjbs "0"); otherwise only when the password asked for in the box
// "密码验证" matches the stored cost-price password.
bool cost_price_check(const Globals &globals);

// The cost columns of a stock grid (cost price, cost amount): hidden until the user presses
// Space in the grid and passes the cost-price check; Space hides them again.
class CostColumns : public QObject
{
    Q_OBJECT
public:
    // Hides the columns at once and listens for Space in the grid.
    CostColumns(const Globals &globals, FooterGrid *grid, const QStringList &fields);

    bool shown() const { return m_shown; }
    // Hides shown columns; shows hidden ones after the cost-price check.
    void toggle();
    void hide();
    // Shows them without the check: the caller already showed cost prices.
    void show();

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShown(bool shown);

    const Globals &m_globals;
    FooterGrid *m_grid;
    QStringList m_fields;
    bool m_shown = false;
};
