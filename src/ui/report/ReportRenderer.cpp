/*
 * Lays a report template out over paper pages in millimetres and paints those pages on a printer,
 * PDF writer or other paint device. A ReportLayout settles paper size, detail dataset, column
 * scale and page breaks in its constructor and keeps just the placed bands. Texts are worked out
 * later: paintPage and pageTexts ask cells() for a band's rectangles and strings, so the total
 * page count is known by then. render_to moves the device from page to page and shares one
 * ShapeCache among them; print_direct and render_pdf prepare their device and hand over to it.
 */
#include "ReportRenderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <map>

namespace report {
namespace {

QPageSize::PageSizeId pageSizeId(const QString &name)
{
    static const QHash<QString, QPageSize::PageSizeId> sizes{
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal},
    };
    // Spaces and letter case are ignored; an empty or unknown name falls back to A4, so a layout
    // has a paper size in any case.
    return sizes.value(name.trimmed().toLower(), QPageSize::A4);
}

QFont fontFor(const Font &own, const Font &base)
{
    const QString family = own.family.isEmpty() ? base.family : own.family;
    QFont f;
    // Text in a PDF must read back as the characters printed (searching, copying, checking).
    // The Noto CJK fonts fail that: Latin glyphs shaped by them carry no character mapping, and
    // ideographs that share a glyph with a Kangxi radical (金, 页, 车 ...) read back as the
    // radical. WenQuanYi Micro Hei has neither problem, so it is the default and the fallback;
    // a template that names a Noto CJK font gets a Latin font in front of it.
    if (family.contains(QLatin1String("CJK"), Qt::CaseInsensitive))
        f.setFamilies({QStringLiteral("DejaVu Sans"), family});
    else
        f.setFamilies(
            {family, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    // A size of 0 or less counts as not set: own 0 with base 9 gives 9 points, and 10 points are
    // used when neither has one.
    f.setPointSizeF(own.size > 0 ? own.size : (base.size > 0 ? base.size : 10));
    // Report texts need no typographic features; unshaped text is laid out several times faster.
    f.setStyleStrategy(QFont::PreferNoShaping);
    // Bold and italic add up: an item can switch them on, but cannot switch off what the base font
    // has.
    f.setBold(own.bold || base.bold);
    f.setItalic(own.italic || base.italic);
    return f;
}

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Decides by the stored type, not the contents: the string "12" is no number here, so its cell is
// left aligned and skips the column's number format.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A single line of text laid out in a font: its glyphs (positioned from the line's top left,
// the baseline included) and its size.
struct ShapedText
{
    QList<QGlyphRun> runs;
    double width = 0;
    double height = 0;
};

// Lays the text out as one unwrapped line at the resolution of `device`, so sizes and glyph
// positions are in that device's pixels. Without a valid line the result has zero size and no
// runs.
ShapedText shape(const QString &text, const QFont &font, QPaintDevice *device)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText shaped;
    if (!line.isValid())
        return shaped;
    shaped.width = line.naturalTextWidth();
    shaped.height = line.height();
    shaped.runs = layout.glyphRuns();
    return shaped;
}

// Whether a text is one plain line (no line breaks, tabs or other control characters).
bool plainLine(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

PrinterFactory &printerFactory()
{
    static PrinterFactory factory;
    return factory;
}

} // namespace

// Keyed by item, then by text. Font and device are not part of the key, so one cache must serve a
// single layout and device, with the same font for an item on each call. A returned reference
// holds only until the next call of of(), which may move or clear the entries.
class ReportLayout::ShapeCache
{
public:
    // The text shaped in the font of `item` (nullptr: the automatic column cells).
    const ShapedText &of(const Item *item, const QString &text, const QFont &font,
                         QPaintDevice *device)
    {
        QHash<QString, ShapedText> &texts = m_byItem[item];
        auto found = texts.constFind(text);
        if (found != texts.constEnd())
            return *found;
        // A new text past the limit empties the whole cache: entry 100001 drops the 100000 before
        // it and becomes the single entry, hence the size of 1. clear() also destroys the table
        // `texts` refers to, so the item is looked up again before inserting.
        if (++m_size > kLimit) {
            m_byItem.clear();
            m_size = 1;
            return *m_byItem[item].insert(text, shape(text, font, device));
        }
        return *texts.insert(text, shape(text, font, device));
    }

private:
    static constexpr int kLimit = 100000;
    QHash<const Item *, QHash<QString, ShapedText>> m_byItem;
    int m_size = 0;
};

// The order matters: datasetFor needs the stored template and input, fitColumns needs m_detail and
// may swap the page's sides, and paginate needs the final page height.
ReportLayout::ReportLayout(Template report, Input input)
    : m_template(std::move(report)), m_input(std::move(input))
{
    const QSizeF size = QPageSize(pageSizeId(m_template.pageSize)).size(QPageSize::Millimeter);
    m_landscape = m_template.landscape;
    m_pageSize = m_landscape ? size.transposed() : size;
    if (const Band *detail = m_template.band(Band::Kind::Detail))
        m_detail = datasetFor(*detail);
    fitColumns();
    paginate();
}

void ReportLayout::fitColumns()
{
    // Automatic columns share the paper's width by the grid's widths. When the columns as the
    // grid shows them are wider than the paper, the page turns to landscape and then their text
    // shrinks (to no less than 60%), so that the columns keep their contents instead of being
    // cut at the paper's edge.
    const Band *detail = m_template.band(Band::Kind::Detail);
    if (!detail || !detail->autoColumns || !m_detail)
        return;
    // Grid widths are taken as pixels at 96 per inch, so a column of 96 pixels needs 25.4 mm. A
    // column without a stored width above 1 counts as 20 mm.
    constexpr double mmPerPixel = 25.4 / 96.0;
    double natural = 0;
    for (int f : m_detail->printedColumns())
        natural += m_detail->widths.value(f, 0) > 1 ? m_detail->width(f) * mmPerPixel : 20.0;
    const double margins = m_template.marginLeft + m_template.marginRight;
    // With A4 upright, 10 mm side margins and columns of 300 mm in all, 300 exceeds 190, so the
    // page turns and offers 277 mm; the scale becomes 277 / 300, about 0.92. Columns of 600 mm
    // would give 0.46, which is raised to 0.6.
    if (!m_landscape && natural > m_pageSize.width() - margins) {
        m_landscape = true;
        m_pageSize = m_pageSize.transposed();
    }
    const double available = m_pageSize.width() - margins;
    if (natural > available && natural > 0)
        m_columnScale = qBound(0.6, available / natural, 1.0);
}

QPageLayout ReportLayout::pageLayout() const
{
    // The orientation comes from m_landscape, not from the template, because fitColumns may have
    // turned the page and the device has to match the size paginate worked with.
    return QPageLayout(QPageSize(pageSizeId(m_template.pageSize)),
                       m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// A band's own dataset name wins. A title, header, footer or summary without one follows the name
// given by the detail band; failing that, the input's first dataset is used, or nullptr when the
// input has none.
const Dataset *ReportLayout::datasetFor(const Band &band) const
{
    if (!band.dataset.isEmpty())
        return m_input.dataset(band.dataset);
    if (band.kind != Band::Kind::Detail) {
        if (const Band *detail = m_template.band(Band::Kind::Detail);
            detail && !detail->dataset.isEmpty())
            return m_input.dataset(detail->dataset);
    }
    return m_input.datasets().isEmpty() ? nullptr : &m_input.datasets().first();
}

void ReportLayout::paginate()
{
    const Band *title = m_template.band(Band::Kind::Title);
    const Band *header = m_template.band(Band::Kind::PageHeader);
    const Band *footer = m_template.band(Band::Kind::PageFooter);
    const Band *summary = m_template.band(Band::Kind::Summary);
    // The lowest point the body may reach and also where the footer starts: 297 mm of height less
    // a 10 mm margin and an 8 mm footer gives 279.
    const double limit =
        m_pageSize.height() - m_template.marginBottom - (footer ? footer->height : 0);

    double y = 0;
    double bodyStart = 0;
    // Starts a page and leaves y below its top bands, with the title above the header. bodyStart
    // records that spot so that place() can tell whether the page has any body yet.
    const auto newPage = [&] {
        m_pages.append(QList<PlacedBand>());
        y = m_template.marginTop;
        if (m_pages.size() == 1 && title) {
            m_pages.last().append({title, y});
            y += title->height;
        }
        if (header) {
            m_pages.last().append({header, y});
            y += header->height;
        }
        bodyStart = y;
    };
    // A band that does not fit goes to the next page, unless the page holds nothing else yet.
    const auto place = [&](const Band *band, int row, int line) {
        // The 1e-6 absorbs rounding from adding up heights: with bodyStart 33, limit 279 and 6 mm
        // rows, the 41st row ends exactly at 279 and stays. A band taller than the whole body is
        // still placed on a fresh page and runs past the limit; without the bodyStart test it
        // would leave a page with no body before it.
        if (y + band->height > limit + 1e-6 && y > bodyStart + 1e-6)
            newPage();
        m_pages.last().append({band, y, row, line});
        y += band->height;
    };

    newPage();
    // Each detail band in turn, over its own dataset (a reconciliation prints the stock that
    // went out, then the stock that came in).
    for (const Band &band : std::as_const(m_template.bands)) {
        if (band.kind != Band::Kind::Detail)
            continue;
        if (const Dataset *dataset = datasetFor(band)) {
            // Line numbers start at 1 again for each detail band, while the row stays zero-based.
            for (int row = 0, n = dataset->rowCount(); row < n; ++row)
                place(&band, row, row + 1);
        }
    }
    // The summary gets the last row of m_detail, even when several detail bands were printed; an
    // empty or absent dataset gives -1.
    if (summary)
        place(summary, m_detail ? m_detail->rowCount() - 1 : -1, 0);
    if (footer) {
        for (QList<PlacedBand> &page : m_pages)
            page.append({footer, limit});
    }
}

// Works the cells out afresh on each call. The band's own items come first and the automatic cells
// after them, which is also the painting order.
QList<ReportLayout::Cell> ReportLayout::cells(const PlacedBand &placed, int page) const
{
    QList<Cell> out;
    const Band &band = *placed.band;
    const Dataset *dataset = datasetFor(band);
    TextContext context;
    context.dataset = dataset;
    context.row = placed.row;
    context.line = placed.line;
    context.page = page + 1;
    context.pages = pageCount();
    // Titles, headers and footers are placed without a row (-1), so they read the first one; the
    // summary keeps the last row.
    if (band.kind != Band::Kind::Detail && band.kind != Band::Kind::Summary)
        context.row = 0;

    const double left = m_template.marginLeft;
    // Automatic cells take the band's bottom row (as high as a detail row), after the band's own
    // texts in that row.
    const Band *detailBand = m_template.band(Band::Kind::Detail);
    // A 20 mm header over 6 mm detail rows puts its column titles in the bottom 6 mm, starting at
    // 14.
    const double rowHeight =
        band.kind == Band::Kind::Detail || !detailBand || detailBand->height <= 0
            ? band.height
            : qMin(band.height, detailBand->height);
    const double rowTop = band.height - rowHeight;
    double ownRight = 0;
    for (const Item &item : band.items) {
        Cell c;
        c.item = &item;
        c.rect = QRectF(left + item.x, placed.y + item.y, item.w, item.h);
        if (item.kind == Item::Kind::Text) {
            c.text = applyFormat(evaluate(item.text, m_input, context), item.format);
            // Only texts reaching into that row push the automatic columns to the right: with
            // rowTop 14, a text from 0 to 14 leaves them alone, while one from 14 to 20 makes them
            // start at its right edge or beyond.
            if (item.y < band.height && item.y + item.h > rowTop + 1e-6)
                ownRight = qMax(ownRight, item.x + item.w);
        }
        c.align = item.align;
        c.frame = item.frame;
        out.append(c);
    }

    if (band.autoColumns && dataset) {
        const QList<int> columns = dataset->printedColumns();
        double total = 0;
        for (int f : columns)
            total += dataset->width(f);
        // Columns share what is left in proportion to their grid widths: 180 mm over widths 100
        // and 200 gives 60 and 120. Titles and values line up only while both bands use the same
        // dataset and get the same ownRight.
        const double width =
            m_pageSize.width() - m_template.marginLeft - m_template.marginRight - ownRight;
        double x = left + ownRight;
        const bool header = band.kind != Band::Kind::Detail;
        QVariantList rowValues;
        for (int f : columns) {
            Cell c;
            const double w = total > 0 ? width * dataset->width(f) / total : 0;
            c.rect = QRectF(x, placed.y + rowTop, w, rowHeight);
            c.frame = true;
            if (header) {
                c.text = dataset->title(f);
                c.align = Align::Center;
            } else {
                // The row is fetched at the first column and reused for the rest; values are found
                // by field number, not by position on paper.
                if (rowValues.isEmpty())
                    rowValues = dataset->row(placed.row);
                const QVariant v = rowValues.value(f);
                c.text =
                    isNumber(v) ? formatNumber(v.toDouble(), dataset->format(f)) : valueText(v);
                c.align = isNumber(v) ? Align::Right : Align::Left;
            }
            out.append(c);
            x += w;
        }
    }
    return out;
}

// Gives the full texts: shortening and clipping happen in paintPage and do not show here. `index`
// must be a valid page.
QStringList ReportLayout::pageTexts(int index) const
{
    QStringList texts;
    for (const PlacedBand &placed : m_pages.at(index))
        for (const Cell &c : cells(placed, index))
            if (!c.text.isEmpty())
                texts.append(c.text);
    return texts;
}

void ReportLayout::paintPage(QPainter &painter, int index, ShapeCache *shapes) const
{
    QPaintDevice *device = painter.device();
    // Pixels per millimetre: at 300 dpi about 11.8, so 10 mm become 118 pixels.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    const auto px = [&](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    const double pad = 0.8 * sx; // keeps text off the cell's frame
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    // At least one pixel, since 0.2 mm at 96 dpi would be only 0.76.
    pen.setWidthF(qMax(1.0, 0.2 * sx));
    painter.setPen(pen);

    // Fonts and their metrics by item (nullptr: the automatic column cells), made once a page.
    std::map<const Item *, std::pair<QFont, QFontMetricsF>> fonts;
    // The returned reference stays valid while more fonts are added, because std::map does not
    // move its entries.
    const auto fontOf = [&](const Item *item) -> const std::pair<QFont, QFontMetricsF> & {
        auto found = fonts.find(item);
        if (found != fonts.end())
            return found->second;
        QFont font = fontFor(item ? item->font : Font{}, m_template.font);
        if (!item && m_columnScale < 1.0)
            font.setPointSizeF(font.pointSizeF() * m_columnScale);
        // Bound to the device so that the metrics are in its pixels and can be compared with the
        // cell rectangles.
        const QFont onDevice(font, device);
        return fonts.emplace(item, std::make_pair(onDevice, QFontMetricsF(onDevice, device)))
            .first->second;
    };
    // nullptr cannot mark this, as it stands for the automatic cells; the address is only
    // compared, not dereferenced.
    const Item *current = reinterpret_cast<const Item *>(&fonts); // no font set yet

    for (const PlacedBand &placed : m_pages.at(index)) {
        for (const Cell &c : cells(placed, index)) {
            const QRectF r = px(c.rect);
            if (c.item && c.item->kind == Item::Kind::Line) {
                painter.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            if (c.item && c.item->kind == Item::Kind::Rect) {
                painter.drawRect(r);
                continue;
            }
            // Comes before the test for empty text, so blank cells keep their border.
            if (c.frame)
                painter.drawRect(r);
            if (c.text.isEmpty())
                continue;
            const auto &[font, metrics] = fontOf(c.item);
            // The font is set before the save() calls below, so each restore() brings this same
            // font back and `current` stays right.
            if (current != c.item) {
                painter.setFont(font);
                current = c.item;
            }
            const QRectF inner = r.adjusted(pad, 0, -pad, 0);
            const Qt::Alignment align = qtAlign(c.align);
            if (shapes && plainLine(c.text)) {
                // A line that fits is drawn from its shapes; one too long goes the way below.
                const ShapedText &shaped = shapes->of(c.item, c.text, font, device);
                if (shaped.width <= inner.width()) {
                    // Glyph runs take just a position, so alignment is worked out here: a 60 pixel
                    // text in 100 pixels starts 40 in when right aligned and 20 in when centred.
                    const double x = c.align == Align::Right ? inner.right() - shaped.width
                                     : c.align == Align::Center
                                         ? inner.left() + (inner.width() - shaped.width) / 2
                                         : inner.left();
                    const QPointF at(x, inner.top() + (inner.height() - shaped.height) / 2);
                    // Text centred in a cell lower than its font would stick out above and below.
                    const bool clip = metrics.height() > inner.height();
                    if (clip) {
                        painter.save();
                        painter.setClipRect(r);
                    }
                    for (const QGlyphRun &run : shaped.runs)
                        painter.drawGlyphRun(at, run);
                    if (clip)
                        painter.restore();
                    continue;
                }
            }
            // Wrapping needs room for two lines: with an inner height of 50, text that is too wide
            // wraps in a 20 pixel font but is shortened in a 30 pixel one.
            if (metrics.horizontalAdvance(c.text) <= inner.width() ||
                inner.height() < 2 * metrics.height()) {
                // One line, shortened to the cell's width: it stays inside the cell.
                const QString shown = metrics.elidedText(c.text, Qt::ElideRight, inner.width());
                const bool clip = metrics.height() > inner.height();
                if (clip) {
                    painter.save();
                    painter.setClipRect(r);
                }
                painter.drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
                if (clip)
                    painter.restore();
                continue;
            }
            painter.save();
            painter.setClipRect(r);
            painter.drawText(inner, align | Qt::AlignTop | Qt::TextWrapAnywhere, c.text);
            painter.restore();
        }
    }
    painter.restore();
}

Status render_to(const ReportLayout &layout, QPagedPaintDevice &device)
{
    // Has to come before painter.begin(), which opens the first page with the layout set by then.
    if (!device.setPageLayout(layout.pageLayout()))
        return Status::failure(QStringLiteral("打印机不支持纸张 %1").arg(layout.report().pageSize));
    QPainter painter;
    if (!painter.begin(&device))
        return Status::failure(QStringLiteral("无法开始打印"));
    ReportLayout::ShapeCache shapes;
    for (int i = 0; i < layout.pageCount(); ++i) {
        // begin() has already opened the first page, so newPage() is called from the second on.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return Status::failure(QStringLiteral("无法开始新的一页"));
        }
        layout.paintPage(painter, i, &shapes);
    }
    // Ended here rather than by the destructor, so that a failure to finish can be reported.
    if (!painter.end())
        return Status::failure(QStringLiteral("打印未能完成"));
    return {};
}

Status print_direct(const Template &report, const Input &input, QPrinter &printer)
{
    if (!printer.isValid())
        return Status::failure(QStringLiteral("打印机无效"));
    // Puts the origin at the paper's corner, from which the layout measures; otherwise the
    // printer's own margins would shift the page.
    printer.setFullPage(true);
    printer.setDocName(report.title.isEmpty() ? report.name : report.title);
    return render_to(ReportLayout(report, input), printer);
}

Status render_pdf(const Template &report, const Input &input, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(report.title.isEmpty() ? report.name : report.title);
    writer.setCreator(QStringLiteral("shopdesk"));
    const Status s = render_to(ReportLayout(report, input), writer);
    if (!s)
        return s;
    if (!QFileInfo::exists(path))
        return Status::failure(QStringLiteral("无法写入文件 %1").arg(path));
    return {};
}

void setPrinterFactory(PrinterFactory factory)
{
    printerFactory() = std::move(factory);
}

std::unique_ptr<QPrinter> makePrinter()
{
    // An installed factory decides alone: its result is returned even when it is nullptr, without
    // trying the default printer.
    if (printerFactory())
        return printerFactory()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace report
