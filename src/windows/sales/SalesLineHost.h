#pragma once

#include "Billing.h"
#include "DocumentWindowKind.h"
#include "Documents.h"

#include <QString>

class QWidget;

// What a line dialog (add, edit, urgent part, advanced search, check stock, check price,
// reservation) may ask of the sales-side document window that opened it. The dialogs write
// lines to the database themselves and then ask the window to reload.
class SalesLineHost
{
public:
    virtual ~SalesLineHost() = default;

    // The document the window holds: its number ("" while the window has none: it accepts no
    // lines then) and the old_ values of a document opened again.
    virtual const DocumentMemory &documentMemory() const = 0;
    QString documentNumber() const { return documentMemory().zvcode; }
    // The window's kind (sales order, pre-sale, quotation, transfer out, return): the dialogs
    // take their class names and kind-specific texts from it.
    virtual const DocumentWindowKind &windowKind() const = 0;

    // The customer box as it stands ("" when blank).
    virtual QString customerName() const = 0;
    // The pressed price-level button: "A", "B", "C", "D", or "" for the plain retail price.
    virtual QString priceLevel() const = 0;
    // The sales price the window proposes for stock row `stockId`: the last price sold to this
    // customer when there is one, otherwise the stock row's `xsdj` × the level's factor.
    virtual double proposedPrice(qint64 stockId) const = 0;

    // The clerk of the billing step: document maker, highest/lowest price rules, cost right.
    virtual const BillingClerk &billingClerk() const = 0;
    // Whether the cost column (`jhdj`) of the stock grid is shown now.
    virtual bool costVisible() const = 0;

    // The current row of the stock grid (`Stock.id`), 0 when the stock list is closed or empty.
    virtual qint64 currentStockId() const = 0;
    // The current line of the line grid (`SalesList.id`), 0 when the line list is empty.
    virtual qint64 currentLineId() const = 0;

    // Re-reads the document's lines; positions on line `selectLineId` when it is not 0.
    virtual void reloadLines(qint64 selectLineId = 0) = 0;
    // Re-reads the stock list keeping its current row (after a dialog changed stock).
    virtual void reloadStock() = 0;
    // Puts the focus back into the search box chosen by system parameter `xs_kdjd` (after a
    // line was added).
    virtual void focusSearchBox() = 0;

    // The window itself, as parent of the dialogs it opens.
    virtual QWidget *hostWidget() = 0;
};
