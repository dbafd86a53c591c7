/*
 * Loads and saves one part attribute row through the form that PartRecordDialog provides. A
 * binding ties the form's column names to the members of a PartAttributes, and the same binding
 * serves both directions: load shows a record through it and saveRow reads one back. Enter in the
 * name box is handled here too, opening the part-name picker when the box is empty.
 */
#include "TForm_zl_pjsx_ae.h"

#include "DatabaseError.h"
#include "FocusChain.h"
#include "Modal.h"
#include "PartRecords.h"
#include "Session.h"
#include "TForm_zl_pjmc_xz.h"
#include "TForm_zl_pjsx.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

QList<PartFormField> attributeFields()
{
    // The second argument gives the two reference prices captions of their own, by the same keys
    // as in the list above it.
    return part_fields({QStringLiteral("pjbm"), QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"),
                        QStringLiteral("pjfl"), QStringLiteral("cxpp"), QStringLiteral("cx"),
                        QStringLiteral("cd"), QStringLiteral("dw"), QStringLiteral("ycbm"),
                        QStringLiteral("tyjh"), QStringLiteral("pjgg"), QStringLiteral("tycx"),
                        QStringLiteral("txm"), QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                        QStringLiteral("jhdj1"), QStringLiteral("xsdj1"), QStringLiteral("pjbz")},
                       {{QStringLiteral("jhdj"), QStringLiteral("参考进价:")},
                        {QStringLiteral("xsdj"), QStringLiteral("参考售价:")}});
}

// The row's members bound to the form's columns.
PartBinding binding(PartAttributes &r)
{
    // Holds the addresses of members of `r`, so the record must outlive the binding. Both callers
    // use it within a single statement on a local record.
    return part_binding(r, {},
                        {{QStringLiteral("jhdj"), &r.jhdj},
                         {QStringLiteral("xsdj"), &r.xsdj},
                         {QStringLiteral("jhdj1"), &r.jhdj1},
                         {QStringLiteral("xsdj1"), &r.xsdj1}});
}

} // namespace

TForm_zl_pjsx_ae::TForm_zl_pjsx_ae(Session &session, TForm_zl_pjsx *list, int id, QWidget *parent)
    : PartRecordDialog(session, list, id, QStringLiteral("TForm_zl_pjsx_ae"),
                       id == 0 ? QStringLiteral("配件属性(新增)")
                               : QStringLiteral("配件属性(修改)"),
                       attributeFields(), parent)
{
    // Enter in the name box is taken out of the focus chain's own handling, because eventFilter
    // decides between opening the picker and moving on.
    focusChain()->exemptEnter(m_form->nameBox());
    m_form->nameBox()->installEventFilter(this);
}

bool TForm_zl_pjsx_ae::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form->nameBox() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With text present, focus moves to the next field. If there is no neighbour it stays
            // put, and the key is consumed all the same.
            if (m_form->nameBox()->text().isEmpty())
                pickName();
            else if (QWidget *next = focusChain()->neighbour(m_form->nameBox(), true))
                next->setFocus();
            return true;
        }
    }
    return PartRecordDialog::eventFilter(watched, event);
}

void TForm_zl_pjsx_ae::pickName()
{
    // The callbacks may run after the form has been destroyed; the QPointer then reads null and
    // they do nothing.
    QPointer<PartForm> form = m_form;
    auto *picker = new TForm_zl_pjmc_xz(
        m_session, QStringLiteral("SX"),
        [form](const QString &chosen) {
            if (form)
                form->typeName(chosen);
        },
        this);
    // Focus returns to the name box however the picker was closed. After a choice the box holds
    // text, so the next Enter moves on instead of opening the picker again.
    openModal(picker, [form](int) {
        if (form)
            form->nameBox()->setFocus();
    });
}

bool TForm_zl_pjsx_ae::load(int id)
{
    auto r = part_attributes_load(m_session.db(), m_session.globals(), id);
    if (!database_ok(r))
        return false;
    m_form->showRecord(binding(*r));
    // Set only once the record is on the form, so a failed load leaves the previous record and its
    // id together.
    m_id = id;
    return true;
}

void TForm_zl_pjsx_ae::saveRow()
{
    if (!nameGiven())
        return;
    PartAttributes r;
    // The record is built afresh, so its id has to be carried over from m_id before saving; 0
    // marks a new row.
    r.id = m_id;
    m_form->readRecord(binding(r));
    auto id = part_attributes_save(m_session.db(), m_session.globals(), r);
    // The id returned by the save is passed on, not m_id, because a new row gets its id there.
    if (database_ok(id))
        finishSave(*id);
}
