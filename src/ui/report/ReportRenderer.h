#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "Result.h"

#include <QList>
#include <QPageLayout>
#include <QSizeF>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace report {

// Where one band lands: its page position (mm from the top of the page) and, for the detail
// band, the row it shows and its line number.
struct PlacedBand
{
    const Band *band = nullptr;
    double y = 0;
    int row = -1;
    int line = 0;
};

// A template filled with its input and cut into pages: the title once, the page header on every
// page, one detail band per row of its dataset flowing over the pages, the page footer at the
// bottom of every page and the summary once after the last row (on a new page when it does not
// fit). Paints any page at any resolution.
class ReportLayout
{
public:
    ReportLayout(Template report, Input input);
    // Holds pointers into its own template and input.
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    const Template &report() const { return m_template; }
    const Input &input() const { return m_input; }
    int pageCount() const { return int(m_pages.size()); }
    const QList<PlacedBand> &page(int index) const { return m_pages.at(index); }
    QSizeF pageSizeMm() const { return m_pageSize; }
    QPageLayout pageLayout() const; // no margins: the template's margins are drawn by the layout
    // The dataset the detail band repeats over (nullptr when there is none).
    const Dataset *detailDataset() const { return m_detail; }

    // Texts shaped once for one device and reused on every page drawn with it: a long list
    // repeats most of its texts (warehouses, models, quantities). Bounded in size.
    class ShapeCache;
    // Paints a page; the painter's device gives the resolution, its origin is the paper's corner.
    // `shapes`, when given, must belong to the same device for every page.
    void paintPage(QPainter &painter, int index, ShapeCache *shapes = nullptr) const;
    // The texts of a page as they are printed, in painting order (for checks and searching).
    QStringList pageTexts(int index) const;

private:
    void paginate();
    const Dataset *datasetFor(const Band &band) const;
    // Each printed cell of a band: its rectangle (mm, page coordinates), text, format flags.
    struct Cell
    {
        const Item *item = nullptr; // nullptr: an automatic column cell
        QRectF rect;
        QString text;
        Align align = Align::Left;
        bool frame = false;
    };
    QList<Cell> cells(const PlacedBand &placed, int page) const;

    Template m_template;
    Input m_input;
    const Dataset *m_detail = nullptr;
    QSizeF m_pageSize; // mm, as printed (landscape swapped)
    bool m_landscape = false;
    double m_columnScale = 1.0; // font scale of automatic column cells
    void fitColumns();
    QList<QList<PlacedBand>> m_pages;
};

// Paints every page on a paged device (printer, PDF writer), setting its page layout.
Status render_to(const ReportLayout &layout, QPagedPaintDevice &device);
// Prints without a dialog.
Status print_direct(const Template &report, const Input &input, QPrinter &printer);
// Writes the report as a PDF file.
Status render_pdf(const Template &report, const Input &input, const QString &path);

// Where direct prints go. The default makes a printer for the system's default printer
// (nullptr when no printer is installed); tests send prints to a PDF file instead.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void setPrinterFactory(PrinterFactory factory); // an empty factory restores the default
std::unique_ptr<QPrinter> makePrinter();

} // namespace report
