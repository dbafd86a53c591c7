/*
 * Keeps a set of grid columns hidden until a password check lets them appear. Space in the grid's
 * view reaches toggle() through the event filter, and each change of visibility goes through
 * setShown(), which updates the columns and the shown flag together.
 */
#include "CostColumns.h"

#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Passwords.h"

#include <QKeyEvent>
#include <QTableView>

bool cost_price_check(const Globals &globals)
{
    if (globals.param(QStringLiteral("cbjbs")).trimmed() == u"0")
        return true;
    const std::optional<QString> typed =
        input_box(QStringLiteral("密码验证"), QStringLiteral("请输入查看成本价密码："), true);
    // No value from the box counts as a refusal, while an empty entry still goes to
    // password_verify().
    if (!typed)
        return false;
    return password_verify(globals.param(QStringLiteral("cbjmm")), *typed);
}

CostColumns::CostColumns(const Globals &globals, FooterGrid *grid, const QStringList &fields)
    : QObject(grid), m_globals(globals), m_grid(grid), m_fields(fields)
{
    // m_shown is already false here, so this hides the columns without emitting shownChanged().
    setShown(false);
    grid->view()->installEventFilter(this);
}

void CostColumns::toggle()
{
    if (m_shown)
        setShown(false);
    else if (cost_price_check(m_globals))
        setShown(true);
}

void CostColumns::hide()
{
    setShown(false);
}

void CostColumns::show()
{
    setShown(true);
}

void CostColumns::setShown(bool shown)
{
    for (const QString &field : std::as_const(m_fields))
        m_grid->setColumnHidden(field, !shown);
    // Compared before the flag is overwritten: the columns are set again on a repeated call, but
    // the signal is not sent again.
    const bool changed = m_shown != shown;
    m_shown = shown;
    if (changed)
        Q_EMIT shownChanged(shown);
}

bool CostColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            toggle();
            // Consumed, so that the view does not act on Space as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
