/*
 * Runs add, edit, delete and stepping on a grid of records, leaving the dialog and the actual
 * delete to the subclass's recordDialog and removeRecord. Rows are identified by the grid's `id`
 * field, and 0 stands for no record. After a save, finish_record_save calls back into refreshAt so
 * that the grid shows the stored row.
 */
#include "RecordListWindow.h"

#include "DatabaseError.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

int grid_step(FooterGrid *grid, int delta)
{
    const int row = grid->currentRow() + delta;
    // Without a current row, currentRow() is -1 and a step of +1 would land on row 0, so that case
    // is tested by itself.
    if (grid->currentRow() < 0 || row < 0 || row >= grid->rowCount())
        return 0;
    grid->setCurrentRow(row);
    return grid->value(row, QStringLiteral("id")).toInt();
}

void grid_refresh_at(FooterGrid *grid, Session &session, int id)
{
    if (grid->isOpen() && !database_ok(grid->reload(session.db())))
        return;
    grid->moveToKey(id);
}

void RecordListWindow::addRecord()
{
    openModal(recordDialog(0));
}

void RecordListWindow::editRecord()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    openModal(recordDialog(grid()->currentValue(QStringLiteral("id")).toInt()));
}

void RecordListWindow::deleteRecord()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("1")))
        return;
    // The position is taken before the reload and then capped to the shorter list. Deleting row 4
    // of five rows leaves four, so row 3 becomes current.
    const int row = grid()->currentRow();
    if (!database_ok(removeRecord(grid()->currentValue(QStringLiteral("id")).toInt())))
        return;
    if (database_ok(grid()->reload(session().db())) && grid()->hasRows())
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
}

void RecordListWindow::refreshAt(int id)
{
    if (!grid()->isOpen())
        search();
    grid_refresh_at(grid(), session(), id);
}

int RecordListWindow::step(int delta)
{
    return grid_step(grid(), delta);
}

// Both lists go in the order add, edit, delete. A list that is too short gives empty strings for
// the rest.
void RecordListWindow::addRecordButtons(const QStringList &captions, const QStringList &rights)
{
    addButton(
        captions.value(0), QStringLiteral("addButton"), [this] { addRecord(); }, rights.value(0));
    addButton(
        captions.value(1), QStringLiteral("editButton"), [this] { editRecord(); }, rights.value(1));
    addButton(
        captions.value(2), QStringLiteral("deleteButton"), [this] { deleteRecord(); },
        rights.value(2));
    connect(grid(), &FooterGrid::activated, this, [this](int) { editRecord(); });
}

// Call once per window: each call adds another connection, and one request would then print once
// for each.
void RecordListWindow::printUnderTitle(const QString &title)
{
    connect(this, &ListWindow::printRequested, this, [this, title](const QString &templateName) {
        report::print_list(session(), templateName, *grid(), title, this);
    });
}

// `list` may be null for a dialog opened without one. The list is refreshed before the dialog
// closes.
void finish_record_save(RecordListWindow *list, QDialog *dialog, int id, bool modifying)
{
    if (list)
        list->refreshAt(id);
    if (modifying)
        dialog->accept();
}
