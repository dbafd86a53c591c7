#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "ShopDialog.h"

#include <QImage>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Session;

// The report designer: edits one template file (page, bands and their items) with a live
// preview of the first page and saves back to the same file.
class TForm_report_design : public ShopDialog
{
    Q_OBJECT
public:
    // `input`: the data of the window that opened the designer; without datasets the preview
    // fills the fields the template names with sample rows.
    TForm_report_design(const QString &path, const report::Template &tpl,
                        const report::Input &input, QWidget *parent = nullptr);

    const report::Template &currentTemplate() const { return m_tpl; }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    // Writes the template to its file; false (after telling the user) when that failed.
    bool save();

    // The first page as the engine renders it with the preview data (rendered on demand).
    QImage previewImage();
    // The data the preview is rendered with.
    const report::Input &previewInput() const { return m_previewInput; }
    // Redraws the preview now.
    void refreshPreview();

    // The sample data for a template: every dataset it names with the fields it names (and a
    // few part fields for bands that lay out columns by themselves), three rows each; every
    // zv_ variable it uses, with a sample value. Datasets and variables `given` already has are
    // kept as they are.
    static report::Input sampleInput(const report::Template &tpl, const report::Input &given);

protected:
    bool canClose() override;

private:
    void buildTree();
    void selectNode(int band, int item);
    void showSelection();
    void showPage();
    // The band and item of the current tree node (item -1 for a band node, band -1 for none).
    int currentBand() const;
    int currentItem() const;
    report::Item *item();
    report::Band *band();
    void changed();
    void updateNodeText();

    void addBand();
    void removeBand();
    void addItem();
    void removeItem();

    QString m_path;
    report::Template m_tpl;
    report::Input m_given;
    report::Input m_previewInput;
    bool m_modified = false;
    bool m_loading = false;

    QTreeWidget *m_tree;
    QComboBox *m_newBandKind;
    // page
    QComboBox *m_pageSize;
    QCheckBox *m_landscape;
    QDoubleSpinBox *m_margins[4];
    QLineEdit *m_fontFamily;
    QDoubleSpinBox *m_fontSize;
    // band
    QGroupBox *m_bandBox;
    QLabel *m_bandKind;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandDataset;
    QCheckBox *m_bandAutoColumns;
    // item
    QGroupBox *m_itemBox;
    QComboBox *m_itemKind;
    QLineEdit *m_itemText;
    QComboBox *m_itemFormat;
    QDoubleSpinBox *m_itemGeometry[4];
    QComboBox *m_itemAlign;
    QLineEdit *m_itemFontFamily;
    QDoubleSpinBox *m_itemFontSize;
    QCheckBox *m_itemBold;
    QCheckBox *m_itemItalic;
    QCheckBox *m_itemFrame;
    QLabel *m_preview;
    QLabel *m_status;
    QTimer *m_previewTimer;
};

// Opens the designer on the template `templateName` of the working folder's Print/ folder (a
// missing file starts an empty template of that name), modally; `input` is the data of the
// window that designs it (empty from the template chooser). Returns the window, or nullptr when
// the file could not be read (the user was told why).
TForm_report_design *design_report(Session &session, const QString &templateName,
                                   const report::Input &input = {}, QWidget *parent = nullptr);

// The band kinds as the designer names them ("标题", "页头", "明细", "页脚", "汇总").
QString band_kind_caption(report::Band::Kind kind);
