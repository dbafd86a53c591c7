/*
 * Keeps the AccessoriesName table through two line edits above a grid. Activating a row copies it
 * into the edits and puts its id in m_chosen; the change action writes to that id, while deletion
 * works on the grid's current row, so the two can point at different records. Each write runs a
 * part_name_* call, goes on only if database_ok accepts the result, and then rereads the grid from
 * the database instead of patching it in place.
 */
#include "TForm_zl_pjmc.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "Messages.h"
#include "PartRecords.h"
#include "Pinyin.h"
#include "RecordListWindow.h"
#include "Rights.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_zl_pjmc::TForm_zl_pjmc(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_zl_pjmc"));
    setCaption(QStringLiteral("配件名称"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("pjmc"));
    m_initials = new QLineEdit;
    m_initials->setObjectName(QStringLiteral("pjmc_jm"));
    // Runs on each change of the name, including setText and clear from code, so initials
    // corrected by hand last only until the name changes again.
    connect(m_name, &QLineEdit::textChanged, m_initials,
            [this](const QString &text) { m_initials->setText(pinyin_initials(text)); });
    m_grid = new FooterGrid;
    m_grid->setObjectName(QStringLiteral("GridEh"));
    // Only pjmc is declared as a column, yet the handlers also read id and pjmc_jm by name, so the
    // SELECT in firstShow has to keep fetching both.
    m_grid->setColumns({GridColumn("pjmc", "配件名称", 24).total()});
    connect(m_grid, &FooterGrid::activated, this, [this](int row) {
        // The name goes in first because setting it regenerates the initials; the next line then
        // replaces them with the stored ones. In the opposite order the stored initials would be
        // lost.
        m_name->setText(m_grid->value(row, QStringLiteral("pjmc")).toString());
        m_initials->setText(m_grid->value(row, QStringLiteral("pjmc_jm")).toString());
        m_chosen = m_grid->value(row, QStringLiteral("id")).toInt();
    });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("配件名称:")), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("名称简码:")), 1, 0);
    fields->addWidget(m_initials, 1, 1);
    auto *buttons = new QHBoxLayout;
    const QString &rights = session.globals().UserRights;
    // The lambda captures locals by reference, which is fine because it is called only inside this
    // constructor; the connection itself keeps just `this` and the member pointer.
    auto button = [&](const QString &caption, const QString &name, const QString &right,
                      void (TForm_zl_pjmc::*slot)()) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        // An empty right, as the find button passes, leaves the button enabled. Rights are read
        // once here, so a later change to UserRights does not reach an open window.
        if (!right.isEmpty())
            b->setEnabled(right_held(rights, right));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("保存(&S)"), QStringLiteral("saveButton"), QStringLiteral("zv230"),
           &TForm_zl_pjmc::saveName);
    button(QStringLiteral("修改(&E)"), QStringLiteral("editButton"), QStringLiteral("zv231"),
           &TForm_zl_pjmc::changeName);
    button(QStringLiteral("删除(&D)"), QStringLiteral("deleteButton"), QStringLiteral("zv232"),
           &TForm_zl_pjmc::deleteName);
    button(QStringLiteral("查询(&C)"), QStringLiteral("findButton"), {},
           &TForm_zl_pjmc::findByInitials);
    auto *exportButton = new QPushButton(QStringLiteral("导出(&X)"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, [this] { grid_export(*m_grid); });
    buttons->addWidget(exportButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_grid);
}

void TForm_zl_pjmc::firstShow()
{
    database_ok(
        m_grid->load(m_session.db(),
                     QStringLiteral("SELECT id, pjmc, pjmc_jm FROM AccessoriesName ORDER BY id")));
    m_name->setFocus();
}

// Returns false only when the grid holds no open query; true means a refresh at `id` was
// requested, not that it succeeded.
bool TForm_zl_pjmc::reloadAt(int id)
{
    if (!m_grid->isOpen())
        return false;
    grid_refresh_at(m_grid, m_session, id);
    return true;
}

// Clearing the name reaches the initials only if the name held text, since textChanged stays
// silent otherwise. The second clear covers initials typed beside an empty name.
void TForm_zl_pjmc::clearFields()
{
    m_name->clear();
    m_initials->clear();
}

void TForm_zl_pjmc::saveName()
{
    // Trimming serves the test alone; the name is passed on as typed.
    if (m_name->text().trimmed().isEmpty()) {
        msg::notice(QStringLiteral("【配件名称】不能为空！"));
        m_name->setFocus();
        return;
    }
    auto id =
        part_name_add(m_session.db(), m_session.globals(), m_name->text(), m_initials->text());
    // On failure the fields keep their text so the user can try again. The id may be dereferenced
    // only after this check.
    if (!database_ok(id))
        return;
    clearFields();
    reloadAt(*id);
    m_grid->setFocus();
}

void TForm_zl_pjmc::changeName()
{
    if (m_name->text().trimmed().isEmpty()) {
        msg::notice(QStringLiteral("【配件名称】不能为空！"));
        m_name->setFocus();
        return;
    }
    // 0 means that no row has been activated since the window opened or since the last successful
    // change.
    if (m_chosen == 0) {
        msg::notice(QStringLiteral("请双击网格中你要修改的记录！"));
        m_grid->setFocus();
        return;
    }
    if (!database_ok(part_name_update(m_session.db(), m_session.globals(), m_chosen, m_name->text(),
                                      m_initials->text())))
        return;
    clearFields();
    reloadAt(m_chosen);
    // Reset only after reloadAt has used it. A further change then needs a row to be activated
    // again.
    m_chosen = 0;
    m_grid->setFocus();
}

void TForm_zl_pjmc::deleteName()
{
    if (!m_grid->hasRows() || m_grid->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("1")))
        return;
    const int id = m_grid->currentValue(QStringLiteral("id")).toInt();
    if (!database_ok(part_name_delete(m_session.db(), m_session.globals(), id)))
        return;
    // If the deleted record is the one loaded for changing, it is dropped, or the change action
    // would address an id that no longer exists. Text belonging to another record stays.
    if (m_chosen == id) {
        m_chosen = 0;
        clearFields();
    }
    // The position is taken before the reload and then limited to the new last row. Deleting row 4
    // of rows 0 to 4 gives qMin(4, 3) = 3; deleting row 1 stays on 1, now the following record.
    const int row = m_grid->currentRow();
    if (database_ok(m_grid->reload(m_session.db())) && m_grid->hasRows())
        m_grid->setCurrentRow(qMin(row, m_grid->rowCount() - 1));
}

void TForm_zl_pjmc::findByInitials()
{
    const auto typed = input_box(QStringLiteral("配件查询"), QStringLiteral("请输入配件简码："));
    if (!typed || typed->trimmed().isEmpty())
        return;
    // Searches the loaded rows from the top, so repeating a search finds the same first match. The
    // comparison is case-sensitive, and without a match the current row stays where it was.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->value(r, QStringLiteral("pjmc_jm")).toString().startsWith(*typed)) {
            m_grid->setCurrentRow(r);
            return;
        }
}
