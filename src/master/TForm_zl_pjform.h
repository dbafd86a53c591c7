#pragma once

#include "ListWindow.h"
#include "Result.h"
#include "ShopDialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class FooterGrid;
class QGridLayout;
class DropDownSearch;
class PinyinComboBox;
class QPushButton;
class QLineEdit;
class Session;

// One field of a part form: the column it edits, its label and how it is edited.
struct PartFormField
{
    enum Kind
    {
        Text,   // a text box
        Choice, // a pinyin combo box filled from the dictionary kind `kind`
        Number, // a number box (quantities, prices)
    };
    QString column;
    QString label;
    Kind type = Text;
    QString kind;
};

// The members of a record bound to the columns of a part form.
struct PartBinding
{
    QList<QPair<QString, QString *>> texts;
    QList<QPair<QString, double *>> numbers;
};

// The fields of the columns, in order, with the labels and kinds the part forms usually give
// them; `labels` words some of them the form's own way.
QList<PartFormField> part_fields(const QStringList &columns,
                                 const QHash<QString, QString> &labels = {});

// Binds the text members every part record has (code, name and initials, category, brand,
// model, origin, unit, OEM code, interchangeable number, size, fitting models, barcode,
// remark), and the other members given.
template <class Row>
PartBinding part_binding(Row &r, const QList<QPair<QString, QString *>> &texts,
                         const QList<QPair<QString, double *>> &numbers)
{
    PartBinding b;
    b.texts = {{QStringLiteral("pjbm"), &r.pjbm}, {QStringLiteral("pjmc"), &r.pjmc},
               {QStringLiteral("pjmc_jm"), &r.pjmc_jm}, {QStringLiteral("pjfl"), &r.pjfl},
               {QStringLiteral("cxpp"), &r.cxpp}, {QStringLiteral("cx"), &r.cx},
               {QStringLiteral("cd"), &r.cd}, {QStringLiteral("dw"), &r.dw},
               {QStringLiteral("ycbm"), &r.ycbm}, {QStringLiteral("tyjh"), &r.tyjh},
               {QStringLiteral("pjgg"), &r.pjgg}, {QStringLiteral("tycx"), &r.tycx},
               {QStringLiteral("txm"), &r.txm}, {QStringLiteral("pjbz"), &r.pjbz}};
    b.texts += texts;
    b.numbers = numbers;
    return b;
}

// The warehouse and shelf members of a stock record, and its quantity and six prices.
template <class Row>
PartBinding stock_part_binding(Row &r, const QList<QPair<QString, double *>> &moreNumbers = {})
{
    return part_binding(r, {{QStringLiteral("hw"), &r.hw}, {QStringLiteral("ck"), &r.ck}},
                        QList<QPair<QString, double *>>{{QStringLiteral("sl"), &r.sl},
                                                        {QStringLiteral("jhdj"), &r.jhdj},
                                                        {QStringLiteral("xsdj"), &r.xsdj},
                                                        {QStringLiteral("pfdj"), &r.pfdj},
                                                        {QStringLiteral("dbdj"), &r.dbdj},
                                                        {QStringLiteral("ycdj"), &r.ycdj},
                                                        {QStringLiteral("wbdj"), &r.wbdj}}
                            + moreNumbers);
}

// The part fields shared by the attribute and opening-stock dialogs, laid out two to a row and
// named by their columns. The name's pinyin initials follow every edit of the name.
class PartForm : public QWidget
{
    Q_OBJECT
public:
    PartForm(Session &session, const QList<PartFormField> &fields, QWidget *parent = nullptr);

    // Fills the choice boxes from the dictionary.
    void fillChoices();
    QString text(const QString &column) const;
    void setText(const QString &column, const QString &value);
    double number(const QString &column) const;
    void setNumber(const QString &column, double value);
    // Shows the bound members / reads the form back into them.
    void showRecord(const PartBinding &binding);
    void readRecord(const PartBinding &binding) const;
    QWidget *field(const QString &column) const { return m_widgets.value(column); }
    QLineEdit *nameBox() const;
    // Puts a name in as if typed: its initials follow.
    void typeName(const QString &name);

private:
    Session &m_session;
    QList<PartFormField> m_fields;
    QHash<QString, QWidget *> m_widgets;
};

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

// The add (id 0) or edit dialog of a part record: the part form and "上一条记录",
// "下一条记录", "保存(&S)", "关闭(Esc)". The window loads and saves its own row.
class PartRecordDialog : public ShopDialog
{
    Q_OBJECT
public:
    PartRecordDialog(Session &session, RecordListWindow *list, int id, const QString &className,
                     const QString &caption, const QList<PartFormField> &fields,
                     QWidget *parent = nullptr);

    // "上一条记录" (-1) / "下一条记录" (+1): refills the dialog from the list's new row.
    void move(int delta);
    // "保存(&S)".
    virtual void saveRow() = 0;

protected:
    void firstShow() override;
    // Fills the form from the row `id` and makes it the row a save updates.
    virtual bool load(int id) = 0;
    // Blank name: the notice, focus on the name; false then.
    bool nameGiven();
    void finishSave(int id);

    Session &m_session;
    RecordListWindow *m_list;
    int m_id;
    PartForm *m_form;
    QPushButton *m_prev;
    QPushButton *m_next;
};

// Ends a dialog's successful save: the list moves to the row; a modify closes the dialog, an
// add leaves it open for the next record.
void finish_record_save(RecordListWindow *list, QDialog *dialog, int id, bool modifying);
