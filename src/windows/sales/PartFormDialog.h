#pragma once

#include "ShopDialog.h"

#include <QList>

class PartForm;
class QFormLayout;
class Session;
struct PartFormField;

// The frame of the part dialogs of sales windows: a part form, "保存…" and "关闭(Esc)" under it,
// Enter and Left moving between the fields.
class PartFormDialog : public ShopDialog
{
    Q_OBJECT
public:
    PartFormDialog(Session &session, const QString &className, const QString &caption,
                   const QList<PartFormField> &fields, const QString &saveCaption, QWidget *parent);

    // The save button.
    virtual void save() = 0;

    PartForm *form() const { return m_form; }

protected:
    // Rows the dialog adds under the form, above the buttons.
    void addRow(const QString &label, QWidget *field);
    // The field gets the focus with its text selected.
    void focusField(const QString &column);
    // A refusal: the notice, and the focus on the offending field.
    void refuse(const QString &message, const QString &column);

    Session &m_session;
    PartForm *m_form;

private:
    QFormLayout *m_rows;
};
