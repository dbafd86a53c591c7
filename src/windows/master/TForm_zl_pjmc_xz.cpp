/*
 * Narrows a list of part names as initials are typed and passes the picked one to a callback. The
 * text of m_initials drives everything: each change runs listFor, which reloads the grid and
 * selects its first row. The event filter sits on both the edit and the grid's view, so the user
 * can go on typing, erase or press Enter from either, and chooseCurrent ends the dialog.
 */
#include "TForm_zl_pjmc_xz.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "PartRecords.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

TForm_zl_pjmc_xz::TForm_zl_pjmc_xz(Session &session, const QString &tag,
                                   std::function<void(const QString &)> choose, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_tag(tag), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("TForm_zl_pjmc_xz"));
    setCaption(QStringLiteral("配件名称"));
    m_initials = new QLineEdit;
    m_initials->setObjectName(QStringLiteral("pjmc_jm"));
    m_grid = new FooterGrid;
    m_grid->setObjectName(QStringLiteral("GridEh"));
    m_grid->setColumns({GridColumn("pjmc", "配件名称", 24)});
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("配件简码:")));
    top->addWidget(m_initials);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    // Also fires for the setText calls in eventFilter, which is how keys pressed in the grid
    // refresh the list.
    connect(m_initials, &QLineEdit::textChanged, this, &TForm_zl_pjmc_xz::listFor);
    connect(m_grid, &FooterGrid::activated, this, [this](int) { chooseCurrent(); });
    m_initials->installEventFilter(this);
    m_grid->view()->installEventFilter(this);
}

void TForm_zl_pjmc_xz::listFor(const QString &initials)
{
    // Empty initials empty the grid; no query is run for them.
    if (initials.isEmpty()) {
        m_grid->clear();
        return;
    }
    // A failed load stops the condition before hasRows is asked. Selecting row 0 lets Enter in the
    // edit take the first match at once.
    if (database_ok(m_grid->load(m_session.db(), part_names_prefix_statement(),
                                 part_names_prefix_values(m_session.globals(), initials))) &&
        m_grid->hasRows())
        m_grid->setCurrentRow(0);
}

void TForm_zl_pjmc_xz::chooseCurrent()
{
    if (!m_grid->hasRows() || m_grid->currentRow() < 0)
        return;
    const QString name = m_grid->currentValue(QStringLiteral("pjmc")).toString();
    // An empty std::function would throw when called, hence the test. The callback runs before
    // accept, so the receiver has the name by the time the dialog closes.
    if (m_choose)
        m_choose(name);
    accept();
}

// Returning true consumes the key, so the widget never sees it; the rest goes to the base class.
bool TForm_zl_pjmc_xz::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ShopDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_initials) {
        if (key->key() == Qt::Key_Down) {
            m_grid->view()->setFocus();
            return true;
        }
        if (enter) {
            chooseCurrent();
            return true;
        }
    } else if (watched == m_grid->view()) {
        if (enter) {
            chooseCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            // `chopped` requires a count between 0 and the length, so qMin gives 0 for empty text.
            // "ABC" becomes "AB" and the list reloads, with focus still in the grid.
            m_initials->setText(
                m_initials->text().chopped(qMin<qsizetype>(1, m_initials->text().size())));
            return true;
        }
        const QString typed = key->text();
        // Only a single ASCII letter or digit is added to the initials. Arrow keys carry no text,
        // so they fall through and still move the row.
        if (typed.size() == 1 && typed.at(0).isLetterOrNumber() && typed.at(0).unicode() < 128) {
            m_initials->setText(m_initials->text() + typed);
            return true;
        }
    }
    return ShopDialog::eventFilter(watched, event);
}
