/*
 * Edits one line in the shared part form: firstShow reads it, save checks it, writes it and has
 * the window reload. Both use the line id given at construction.
 */
#include "TForm_jh_rkd_pjxg.h"

#include "DatabaseError.h"
#include "PartForm.h"
#include "PurchaseDocumentHost.h"
#include "ReceiptLineForm.h"
#include "Session.h"

TForm_jh_rkd_pjxg::TForm_jh_rkd_pjxg(Session &session, PurchaseDocumentHost &window, qint64 lineId,
                                     QWidget *parent)
    : PartFormDialog(session, window.windowKind().lineDialog, QStringLiteral("配件[修改]"),
                     receipt_line_fields(), QStringLiteral("保存(&S)"), parent),
      m_window(window), m_lineId(lineId)
{
    receipt_line_prepare(*m_form);
}

void TForm_jh_rkd_pjxg::firstShow()
{
    m_form->fillChoices();
    auto line =
        receipt_line_read(m_session.db(), m_session.globals(), m_window.documentNumber(), m_lineId);
    // After a failed read the form stays without the line's values, but the dialog remains open.
    if (database_ok(line))
        receipt_line_show(*m_form, *line);
    focusField(QStringLiteral("pjbm"));
}

void TForm_jh_rkd_pjxg::save()
{
    ReceiptLine line = receipt_line_entry(*m_form);
    // The entry is built from the form, so the id is set here to say which line is changed.
    line.id = m_lineId;
    // A name of blanks alone is refused before anything is written.
    if (line.pjmc.trimmed().isEmpty()) {
        refuse(receiptlinenotice::noName(), QStringLiteral("pjmc"));
        return;
    }
    if (!database_ok(receipt_line_edit(m_session.db(), m_session.globals(),
                                       m_window.documentNumber(), line)))
        return;
    m_window.reloadLines(m_lineId, true);
    accept();
}
