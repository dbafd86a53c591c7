#pragma once

#include "ReportRenderer.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

// Print preview window: shows the pages of a report with zoom and page navigation, prints
// through the printer chooser and exports PDF files.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(report::Template report, report::Input input, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const report::ReportLayout &layout() const { return *m_layout; }
    int currentPage() const { return m_page; }
    void showPage(int index);
    void setZoom(double factor);
    // "导出PDF": asks for the file and writes it; false when cancelled or failed (the reason is
    // shown).
    bool exportPdf();

private:
    void choosePrinterAndPrint();
    void refresh();

    std::unique_ptr<report::ReportLayout> m_layout;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea *m_scroll;
    QLabel *m_image;
    QLabel *m_pageLabel;
    QComboBox *m_zoomBox;
    QPushButton *m_previous;
    QPushButton *m_next;
};
