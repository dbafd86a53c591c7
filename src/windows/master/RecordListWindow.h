#pragma once

#include "ListWindow.h"
#include "Result.h"

class FooterGrid;
class QDialog;
class Session;

// Moves a list's current row by `delta` (not past either end); the new row's id, or 0 when it
// did not move.
int grid_step(FooterGrid *grid, int delta);
// Reloads a list (or runs its first search) and moves to the row with the id.
void grid_refresh_at(FooterGrid *grid, Session &session, int id);

// A list of records with add, edit and delete through a dialog: the list window of part
// attributes, opening stock and staff.
class RecordListWindow : public ListWindow
{
    Q_OBJECT
public:
    using ListWindow::ListWindow;

    // "新增…" and "修改…" open the dialog; "删除…" asks and deletes the current row.
    void addRecord();
    void editRecord();
    void deleteRecord();
    // Reloads the list (or runs its first search) and moves to the row `id` (after a save).
    void refreshAt(int id);
    // "上一条记录" / "下一条记录": the id of the new current row, 0 at either end.
    int step(int delta);
    // Adds the buttons for adding, editing and deleting, with their captions and rights, and
    // makes Enter or a double-click on a row edit it.
    void addRecordButtons(const QStringList &captions, const QStringList &rights);
    // "打印…" prints the grid under this title.
    void printUnderTitle(const QString &title);

protected:
    // The add (id 0) or edit dialog of the record.
    virtual QDialog *recordDialog(int id) = 0;
    virtual Status removeRecord(int id) = 0;
};

// Ends a dialog's successful save: the list moves to the row; a modify closes the dialog, an
// add leaves it open for the next record.
void finish_record_save(RecordListWindow *list, QDialog *dialog, int id, bool modifying);
