/*
 * Builds a dialog from a list of part fields with a save and a close button, and leaves the saving
 * to the subclass through the pure virtual save(). Subclasses add rows with addRow() and steer the
 * user by column name with focusField() and refuse().
 */
#include "PartFormDialog.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Modal.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"
#include "TForm_xs_xsd_jj.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PartFormDialog::PartFormDialog(Session &session, const QString &className, const QString &caption,
                               const QList<PartFormField> &fields, const QString &saveCaption,
                               QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(className);
    setCaption(caption);
    m_form = new PartForm(session, fields);
    m_rows = new QFormLayout;

    auto *save = new QPushButton(saveCaption);
    save->setObjectName(QStringLiteral("saveButton"));
    // The local button hides the method of the same name, hence this->. The virtual call is
    // resolved at the click and reaches the subclass.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &PartFormDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    // Still empty here; it holds the place above the buttons for later addRow() calls.
    layout->addLayout(m_rows);
    layout->addLayout(buttons);
    enableFocusChain();
}

void PartFormDialog::addRow(const QString &label, QWidget *field)
{
    m_rows->addRow(label, field);
}

void PartFormDialog::focusField(const QString &column)
{
    // The column must name a field of the form, since its widget is used directly.
    QWidget *field = m_form->field(column);
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

void PartFormDialog::refuse(const QString &message, const QString &column)
{
    msg::warning(message);
    m_form->field(column)->setFocus();
}
