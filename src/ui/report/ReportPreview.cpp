/*
 * Shows a report page by page in a dialog and sends it to a printer or a PDF file. One layout,
 * built in the constructor, serves both screen and printer, while the PDF export renders again
 * from that layout's template and data. Page and zoom changes store a clamped value and end in
 * refresh, which repaints the current page and updates the label and buttons.
 */
#include "ReportPreview.h"

#include "BusyCursor.h"
#include "Messages.h"
#include "Printing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

ReportPreview::ReportPreview(report::Template report, report::Input input, QWidget *parent)
    : QDialog(parent),
      m_layout(std::make_unique<report::ReportLayout>(std::move(report), std::move(input)))
{
    setObjectName(QStringLiteral("ReportPreview"));
    // Read back from the layout, because the constructor's own parameters have been moved from by
    // now.
    const report::Template &t = m_layout->report();
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(t.title.isEmpty() ? t.name : t.title));
    resize(900, 700);

    auto *print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("But_print"));
    auto *pdf = new QPushButton(QStringLiteral("导出PDF"), this);
    pdf->setObjectName(QStringLiteral("But_pdf"));
    m_previous = new QPushButton(QStringLiteral("上一页"), this);
    m_previous->setObjectName(QStringLiteral("But_previous"));
    m_next = new QPushButton(QStringLiteral("下一页"), this);
    m_next->setObjectName(QStringLiteral("But_next"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Selects 100% before the signal is connected, so this does not call setZoom during
    // construction.
    m_zoomBox->setCurrentIndex(2);
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    close->setObjectName(QStringLiteral("But_close"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addSpacing(12);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_zoomBox);
    bar->addStretch();
    bar->addWidget(close);

    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    // The scroll area takes ownership of the label, which was created without a parent.
    m_scroll->setWidget(m_image);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreview::choosePrinterAndPrint);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::exportPdf);
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, [this] { showPage(m_page + 1); });
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, [this] { showPage(m_page - 1); });
    refresh();
}

ReportPreview::~ReportPreview() = default;

// Clamping matters because the Page Up and Page Down shortcuts stay active at the ends: Page Up on
// page 0 asks for -1 and gets 0.
void ReportPreview::showPage(int index)
{
    m_page = qBound(0, index, m_layout->pageCount() - 1);
    refresh();
}

void ReportPreview::setZoom(double factor)
{
    m_zoom = qBound(0.25, factor, 4.0);
    refresh();
}

// Zoom works by raising the resolution instead of scaling a finished picture, so text stays sharp:
// 150% means 144 dpi, and a 210 mm wide page becomes 1191 pixels.
void ReportPreview::refresh()
{
    const double dpi = 96.0 * m_zoom;
    const QSizeF mm = m_layout->pageSizeMm();
    QImage page(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi),
                QImage::Format_RGB32);
    // Point-sized fonts follow the image's resolution, so it has to match the dpi that gave the
    // pixel size.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter painter(&page);
        m_layout->paintPage(painter, m_page);
    }
    m_image->setPixmap(QPixmap::fromImage(page));
    m_pageLabel->setText(QStringLiteral("第 %1/%2 页").arg(m_page + 1).arg(m_layout->pageCount()));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_layout->pageCount());
}

bool ReportPreview::exportPdf()
{
    const report::Template &t = m_layout->report();
    auto choice = save_file_dialog(QStringLiteral("导出PDF"),
                                   (t.title.isEmpty() ? t.name : t.title) + QStringLiteral(".pdf"),
                                   {QStringLiteral("PDF 文件 (*.pdf)")});
    if (!choice)
        return false;
    QString path = choice->path;
    // A typed "list" becomes "list.pdf", while "list.PDF" is kept.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    BusyCursor busy;
    const Status s = report::render_pdf(m_layout->report(), m_layout->input(), path);
    if (!s) {
        msg::error(s.error());
        return false;
    }
    return true;
}

void ReportPreview::choosePrinterAndPrint()
{
    // The dialog opens without blocking, so this method returns before the user decides. The
    // lambda's shared pointer keeps the printer alive until the dialog is deleted on closing, and
    // its connection with it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *chooser = new QPrintDialog(printer.get(), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setOption(QAbstractPrintDialog::PrintToFile, true);
    connect(chooser, &QDialog::accepted, this, [this, printer] {
        // Puts the painting origin at the paper's corner instead of the printable area's.
        printer->setFullPage(true);
        BusyCursor busy;
        const Status s = report::render_to(*m_layout, *printer);
        if (!s) {
            // The detailed reason goes to the log; the user sees the general printer message.
            qWarning("print failed: %s", qPrintable(s.error()));
            msg::error(report::printer_failure_message());
        }
    });
    chooser->open();
}
