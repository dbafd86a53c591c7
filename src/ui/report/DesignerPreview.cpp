/*
 * Builds the layout for the template and data, then paints only its first page on white; a
 * caller's error text is set or cleared to match.
 */
#include "DesignerPreview.h"

#include "ReportRenderer.h"

#include <QPainter>

QImage designer_preview_page(const report::Template &tpl, const report::Input &input,
                             QString *error)
{
    constexpr double dpi = 96;
    const report::ReportLayout layout(tpl, input);
    if (layout.pageCount() == 0) {
        if (error)
            *error = QStringLiteral("模板没有可打印的页面");
        return {};
    }
    const QSizeF mm = layout.pageSizeMm();
    // At 25.4 mm to the inch, a 210 x 297 mm page becomes 794 x 1123 pixels.
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layout.paintPage(painter, 0);
    painter.end();
    if (error)
        error->clear();
    return image;
}
