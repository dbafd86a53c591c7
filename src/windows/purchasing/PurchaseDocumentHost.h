#pragma once

#include "Documents.h"
#include "PurchaseWindowKind.h"

#include <QString>

class QWidget;

// What the dialogs of a purchase-side document window (settlement, line, open, order lines)
// may ask of the window that opened them. The dialogs write to the database themselves and
// then ask the window to show the result.
class PurchaseDocumentHost
{
public:
    virtual ~PurchaseDocumentHost() = default;

    virtual const PurchaseWindowKind &windowKind() const = 0;
    // The document the window holds ("" while it has none).
    virtual const DocumentMemory &documentMemory() const = 0;
    QString documentNumber() const { return documentMemory().zvcode; }
    // The supplier, telephone, contact and maker boxes.
    virtual DocumentParty documentParty() const = 0;
    // The sum of the lines' purchase amounts (the settlement's parts amount).
    virtual double partsAmount() const = 0;

    // Re-reads the lines; positions on line `selectLineId` when it is not 0, and focuses the
    // line grid when asked.
    virtual void reloadLines(qint64 selectLineId = 0, bool focusLines = false) = 0;
    // Opens document `number` (after the dialog's confirmation): claims its lock (a refusal is
    // shown and the window keeps its document) and shows it. Whether it was opened.
    virtual bool openDocument(const QString &number) = 0;
    // After lines were imported from a purchase order: the order's supplier, telephone and
    // contact in the boxes, the lines again, "取消(&O)".
    virtual void showOrderImported(const DocumentParty &supplier) = 0;
    // After lines were taken in from elsewhere (reservations): the lines again, the drop-downs
    // closed, "取消(&O)".
    virtual void showLinesTaken() = 0;
    // After a settlement: the next document, with the entry fields cleared.
    virtual void afterSettlement() = 0;

    // The window itself, as parent of the dialogs it opens.
    virtual QWidget *hostWidget() = 0;
};
