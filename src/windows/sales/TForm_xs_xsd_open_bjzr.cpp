/*
 * Sets up the shared import-lines dialog for quotations that go into a sales window; the behaviour
 * itself lies in the base class.
 */
#include "TForm_xs_xsd_open_bjzr.h"

#include "SalesDocumentWindow.h"

namespace {

ImportLinesDialog::Setup setupOf(SalesDocumentWindow &window)
{
    ImportLinesDialog::Setup s;
    s.source = &quotation_source();
    s.className = window.windowKind().quotationImportDialog;
    s.caption = QStringLiteral("报价转入");
    s.gridName = QStringLiteral("GridEh_bjd");
    s.price = GridColumn("xsdj", "销售单价").money();
    s.showAll = QStringLiteral("显示全部报价配件");
    s.showAllName = QStringLiteral("C_show");
    s.button = QStringLiteral("转入销售单");
    s.buttonName = QStringLiteral("Btn_zr");
    s.target = QStringLiteral("销售单");
    s.number = window.documentNumber();
    // Holds the window by reference, so it must outlive the dialog. Through this call the window
    // learns the customer once lines have been imported.
    s.imported = [&window](const DocumentParty &customer) { window.showImported(customer); };
    return s;
}

} // namespace

TForm_xs_xsd_open_bjzr::TForm_xs_xsd_open_bjzr(Session &session, SalesDocumentWindow &window,
                                               const QString &quotation, bool readOnly,
                                               QWidget *parent)
    : ImportLinesDialog(session, setupOf(window), quotation, readOnly, parent)
{
}
