#include "PrintJobs.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "ReportPreview.h"
#include "ReportRenderer.h"
#include "Session.h"

#include <QPrinter>

namespace report {
namespace {

PrintOutcome failed(const QString &detail)
{
    qWarning("print failed: %s", qPrintable(detail));
    msg::error(printer_failure_message());
    return PrintOutcome::Failed;
}

} // namespace

PrintOutcome print_report(Session &session, const QString &templateName, const Input &input,
                          QWidget *parent)
{
    const PrintSettings settings = PrintSettings::from(session.globals());
    if (!settings.enabled)
        return PrintOutcome::Nothing;
    auto loaded = load_print_template(session, templateName);
    if (!loaded)
        return failed(loaded.error());
    if (settings.preview) {
        openModal(new ReportPreview(*loaded, input, parent));
        return PrintOutcome::Previewed;
    }
    std::unique_ptr<QPrinter> printer = makePrinter();
    if (!printer)
        return failed(QStringLiteral("no printer"));
    if (const Status s = print_direct(*loaded, input, *printer); !s)
        return failed(s.error());
    return PrintOutcome::Printed;
}

PrintOutcome print_document(Session &session, DocumentSide side, const QString &number,
                            bool finance, QWidget *parent, const QString &templateName)
{
    if (number.trimmed().isEmpty())
        return PrintOutcome::Nothing;
    const PrintSettings settings = PrintSettings::from(session.globals());
    if (!settings.enabled)
        return PrintOutcome::Nothing;
    if (settings.paperBack) {
        if (const Status s = write_paper_back(settings.port, settings.paperBackLines); !s) {
            showDatabaseError(s.error());
            return PrintOutcome::Failed;
        }
    }
    auto input = document_print_input(session, side, number, finance);
    if (!input)
        return failed(input.error());
    const QString name = !templateName.isEmpty()       ? templateName
                         : side == DocumentSide::Sales ? QStringLiteral("xsd")
                                                       : QStringLiteral("rkd");
    return print_report(session, name, *input, parent);
}

Dataset grid_dataset(const FooterGrid &grid)
{
    Dataset d;
    d.name = QStringLiteral("FR_DataSet_qd");
    d.fields = grid.fields();
    const QList<GridColumn> &designed = grid.columns();
    QHash<int, int> columnOfField; // field index → design position
    for (int c = 0; c < designed.size(); ++c) {
        int f = d.fieldIndex(designed.at(c).field);
        if (f < 0) { // a column the window computes
            d.fields.append(designed.at(c).field);
            f = int(d.fields.size()) - 1;
        }
        columnOfField.insert(f, c);
    }
    for (int f = 0; f < d.fields.size(); ++f) {
        const int c = columnOfField.value(f, -1);
        d.titles.append(c >= 0 ? designed.at(c).title : QString());
        d.formats.append(c >= 0 ? designed.at(c).format : QString());
        d.widths.append(c >= 0 ? qMax(1, grid.columnWidth(c)) : 1);
    }
    // A grid without designed columns shows (and prints) every field.
    for (int c : grid.visualOrder())
        if (c < designed.size() && !grid.isColumnHidden(c))
            d.columns.append(designed.at(c).field);
    for (int r = 0; r < grid.rowCount(); ++r) {
        QVariantList row;
        row.reserve(d.fields.size());
        for (int f = 0; f < d.fields.size(); ++f) {
            const int c = columnOfField.value(f, -1);
            row.append(c >= 0 ? grid.columnValue(r, c) : grid.value(r, d.fields.at(f)));
        }
        d.rows.append(row);
    }
    return d;
}

PrintOutcome print_list(Session &session, const QString &templateName, const FooterGrid &grid,
                        const QString &listTitle, QWidget *parent, const QString &datasetName)
{
    if (!grid.isOpen() || !grid.hasRows())
        return PrintOutcome::Nothing;
    if (!PrintSettings::from(session.globals()).enabled)
        return PrintOutcome::Nothing;
    return print_report(session, templateName,
                        list_print_input(session, grid_dataset(grid), listTitle, datasetName),
                        parent);
}

} // namespace report
