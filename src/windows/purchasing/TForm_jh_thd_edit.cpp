/*
 * Changes one existing line of a purchase return. firstShow() reads the stored line by document
 * number and line id, and save() writes the entries back under the same id, closing only when the
 * write succeeds.
 */
#include "TForm_jh_thd_edit.h"

#include "DatabaseError.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

TForm_jh_thd_edit::TForm_jh_thd_edit(Session &session, SalesLineHost &host, qint64 lineId,
                                     QWidget *parent)
    : ReturnLineDialog(session, host, host.windowKind().editDialog,
                       QStringLiteral("修改配件(入库退货)"), parent),
      m_lineId(lineId)
{
}

void TForm_jh_thd_edit::firstShow()
{
    m_form->fillChoices();
    auto line =
        return_line_read(m_session.db(), m_session.globals(), m_host.documentNumber(), m_lineId);
    if (database_ok(line))
        showLine(*line);
    focusField(QStringLiteral("sl"));
}

void TForm_jh_thd_edit::save()
{
    ReturnLine line = entered();
    // entered() is not relied on for the id: it is set here so the edit reaches the opened line.
    line.id = m_lineId;
    if (quantityRefused(line))
        return;
    if (!database_ok(
            return_line_edit(m_session.db(), m_session.globals(), m_host.documentNumber(), line)))
        return;
    m_host.reloadLines(m_lineId);
    accept();
}
