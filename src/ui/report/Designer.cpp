/*
 * Lets the user edit a report template as a tree of bands and items, beside property editors and a
 * rendered preview. The dialog works on its own copy, m_tpl: an editor's signal finds the selected
 * object through band() or item(), writes the value and calls changed(), which renews the sample
 * data and schedules a preview. In the other direction, showPage() and showSelection() load the
 * editors with m_loading set, so that filling them does not count as an edit. Adding or removing
 * bands and items rebuilds the tree, whose nodes hold positions in the template. Nothing reaches
 * the disk until save().
 */
#include "Designer.h"

#include "DesignerPreview.h"
#include "Messages.h"
#include "Modal.h"
#include "Printing.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using report::Align;
using report::Band;
using report::Item;
using report::Template;

namespace {

// The kind list in the toolbar follows this order, and the constructor preselects index 2, Detail;
// moving entries changes that default.
const Band::Kind kBandKinds[] = {Band::Kind::Title, Band::Kind::PageHeader, Band::Kind::Detail,
                                 Band::Kind::PageFooter, Band::Kind::Summary};

// Makes a spin box for a length from 0 to max. It has no parent yet; the form layout it is added
// to hands it to a widget.
QDoubleSpinBox *millimetres(const QString &name, double max = 1000)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setDecimals(1);
    s->setRange(0, max);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    // With tracking off, typing 12.5 reports one value when the entry is finished; otherwise 1 and
    // 12 would reach the template on the way.
    s->setKeyboardTracking(false);
    return s;
}

// Lines and rectangles are named by kind alone, even if they carry a text. An empty text gets a
// placeholder, so its node can still be seen and clicked.
QString itemCaption(const Item &item)
{
    switch (item.kind) {
    case Item::Kind::Line:
        return QStringLiteral("直线");
    case Item::Kind::Rect:
        return QStringLiteral("矩形");
    case Item::Kind::Text:
        break;
    }
    return item.text.isEmpty() ? QStringLiteral("(空文本)") : item.text;
}

// A band's node in the tree: its kind, height and dataset.
QString bandCaption(const Band &band)
{
    // The dataset part brings its own leading space, so a band without one ends at the bracket:
    // "标题 (20 mm)", but "明细 (7 mm) FR_DataSet".
    return QStringLiteral("%1 (%2 mm)%3")
        .arg(band_kind_caption(band.kind))
        .arg(band.height)
        .arg(band.dataset.isEmpty() ? QString() : QStringLiteral(" ") + band.dataset);
}

// Fields that hold numbers in the program's lists: quantities, prices, amounts and counts.
bool numericField(const QString &field)
{
    // Anchored at both ends, so the whole name has to match, in upper or lower case: sl, rksl and
    // sl_2 count as numbers, pjbm and pjmc do not. Static, so the pattern is compiled once.
    static const QRegularExpression re(
        QStringLiteral(
            "^(sl|.*dj|.*je|.*sl|.*sq|.*_s|.*_j|.*_c|.*_b|sl_\\d+|zms|pds|yks|lr|je|qcje|"
            "zmje|c_.*|kcsx|kcxx|jjcz|rksl|bssl|trsl|sqje|yifuje|yfje)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(field).hasMatch();
}

} // namespace

// Gives the caption used in the tree, the kind list and the band editor. A value outside the
// listed kinds yields an empty string.
QString band_kind_caption(Band::Kind kind)
{
    switch (kind) {
    case Band::Kind::Title:
        return QStringLiteral("标题");
    case Band::Kind::PageHeader:
        return QStringLiteral("页头");
    case Band::Kind::Detail:
        return QStringLiteral("明细");
    case Band::Kind::PageFooter:
        return QStringLiteral("页脚");
    case Band::Kind::Summary:
        return QStringLiteral("汇总");
    }
    return {};
}

// Fills the gaps in the given data so that the preview has something to show. One pass over the
// template collects the datasets, fields and variables its texts name; a second loop makes up rows
// for each dataset the input lacks.
report::Input TForm_report_design::sampleInput(const Template &tpl, const report::Input &given)
{
    // Works on a copy, so that given holds just the caller's data and each edit starts from it
    // again; otherwise made-up values for names since deleted would pile up.
    report::Input input = given;
    // Which datasets and fields the texts name, in the order they first appear.
    static const QRegularExpression fieldRe(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)"));
    // The count form names a dataset without a dot, so fieldRe misses it:
    // {{#COUNT}}FR_DataSet{{/COUNT}} yields FR_DataSet here.
    static const QRegularExpression countRe(
        QStringLiteral("\\{\\{#COUNT\\}\\}\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    static const QRegularExpression varRe(QStringLiteral("\\{\\{\\s*(zv_[A-Za-z0-9_]*)\\s*\\}\\}"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The list keeps the first spelling of a name, while fields and autoDatasets are keyed in
    // lower case. FR_DataSet.sl and fr_dataset.dj therefore end up in one dataset, FR_DataSet,
    // with the fields sl and dj.
    QStringList datasetNames;
    QHash<QString, QStringList> fields;
    QSet<QString> autoDatasets;
    auto addDataset = [&](const QString &name) {
        if (!name.isEmpty() && !datasetNames.contains(name, Qt::CaseInsensitive))
            datasetNames.append(name);
    };
    for (const Band &b : tpl.bands) {
        addDataset(b.dataset);
        if (b.autoColumns && !b.dataset.isEmpty())
            autoDatasets.insert(b.dataset.toLower());
        for (const Item &i : b.items) {
            // Matches name.name anywhere in the text, not just directly between braces, which is
            // how the field in {{#SUM}}FR_DataSet.sl{{/SUM}} is found: captured(1) is FR_DataSet
            // and captured(2) is sl.
            for (auto it = fieldRe.globalMatch(i.text); it.hasNext();) {
                const auto m = it.next();
                addDataset(m.captured(1));
                QStringList &f = fields[m.captured(1).toLower()];
                if (!f.contains(m.captured(2), Qt::CaseInsensitive))
                    f.append(m.captured(2));
            }
            for (auto it = countRe.globalMatch(i.text); it.hasNext();)
                addDataset(it.next().captured(1));
            for (auto it = varRe.globalMatch(i.text); it.hasNext();) {
                const QString name = it.next().captured(1);
                // A variable that already has a value keeps it, which also covers a second mention
                // in the template. Apart from the title, a variable shows its own name: zv_x
                // becomes [zv_x].
                if (!input.hasVariable(name))
                    input.setVariable(name, name == QStringLiteral("zv_title")
                                                ? QStringLiteral("样例汽配商行")
                                                : QStringLiteral("[%1]").arg(name));
            }
        }
    }
    // A band that lays out the window's columns gets a few part columns to show.
    for (const QString &name : std::as_const(datasetNames)) {
        // A given dataset is used as it is; a field that the template names but the dataset lacks
        // is not added to it.
        if (input.dataset(name))
            continue;
        report::Dataset ds;
        ds.name = name;
        ds.fields = fields.value(name.toLower());
        // Only missing columns are added, after the fields named in texts: a template that names
        // just sl ends up with sl, pjbm, pjmc.
        if (autoDatasets.contains(name.toLower()))
            for (const QString &f :
                 {QStringLiteral("pjbm"), QStringLiteral("pjmc"), QStringLiteral("sl")})
                if (!ds.fields.contains(f, Qt::CaseInsensitive))
                    ds.fields.append(f);
        // titles, formats and widths run parallel to fields, so each field needs exactly one entry
        // in all of them.
        for (const QString &f : std::as_const(ds.fields)) {
            ds.titles.append(f);
            ds.formats.append(QString());
            ds.widths.append(1);
        }
        // Numeric fields get r * 10 and the others name-r: sl reads 10, 20, 30 and pjbm reads
        // pjbm-1, pjbm-2, pjbm-3. A dataset without known fields, such as one that is merely
        // counted, still gets three rows, each empty.
        for (int r = 1; r <= 3; ++r) {
            QVariantList row;
            for (const QString &f : std::as_const(ds.fields))
                row.append(numericField(f) ? QVariant(double(r * 10))
                                           : QVariant(QStringLiteral("%1-%2").arg(f).arg(r)));
            ds.rows.append(row);
        }
        input.addDataset(ds);
    }
    return input;
}

// Builds the editors, wires them to the template and loads them last. Everything showSelection()
// touches has to exist before a node is selected, because the tree's signal calls it.
TForm_report_design::TForm_report_design(const QString &path, const Template &tpl,
                                         const report::Input &input, QWidget *parent)
    : ShopDialog(parent), m_path(path), m_tpl(tpl), m_given(input)
{
    setObjectName(QStringLiteral("TForm_report_design"));
    setCaption(QStringLiteral("报表设计"));
    resize(1200, 760);

    // --- commands ---------------------------------------------------------------------------
    auto *saveButton = new QPushButton(QStringLiteral("保存(&S)"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    auto *saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(saveShortcut, &QShortcut::activated, this, [this] { save(); });

    m_newBandKind = new QComboBox;
    m_newBandKind->setObjectName(QStringLiteral("newBandKind"));
    for (Band::Kind k : kBandKinds)
        m_newBandKind->addItem(band_kind_caption(k), int(k));
    m_newBandKind->setCurrentIndex(2);
    auto *addBandButton = new QPushButton(QStringLiteral("添加区域"));
    addBandButton->setObjectName(QStringLiteral("addBandButton"));
    connect(addBandButton, &QPushButton::clicked, this, [this] { addBand(); });
    auto *removeBandButton = new QPushButton(QStringLiteral("删除区域"));
    removeBandButton->setObjectName(QStringLiteral("removeBandButton"));
    connect(removeBandButton, &QPushButton::clicked, this, [this] { removeBand(); });
    auto *addItemButton = new QPushButton(QStringLiteral("添加项目"));
    addItemButton->setObjectName(QStringLiteral("addItemButton"));
    connect(addItemButton, &QPushButton::clicked, this, [this] { addItem(); });
    auto *removeItemButton = new QPushButton(QStringLiteral("删除项目"));
    removeItemButton->setObjectName(QStringLiteral("removeItemButton"));
    connect(removeItemButton, &QPushButton::clicked, this, [this] { removeItem(); });
    auto *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *commands = new QHBoxLayout;
    commands->addWidget(saveButton);
    commands->addSpacing(12);
    commands->addWidget(m_newBandKind);
    commands->addWidget(addBandButton);
    commands->addWidget(removeBandButton);
    commands->addSpacing(12);
    commands->addWidget(addItemButton);
    commands->addWidget(removeItemButton);
    commands->addStretch();
    commands->addWidget(closeButton);

    // --- bands and items --------------------------------------------------------------------
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("bandTree"));
    m_tree->setHeaderLabels({QStringLiteral("区域 / 项目")});
    m_tree->header()->setStretchLastSection(true);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });

    // --- page -------------------------------------------------------------------------------
    auto *pageBox = new QGroupBox(QStringLiteral("页面"));
    auto *pageForm = new QFormLayout(pageBox);
    m_pageSize = new QComboBox;
    m_pageSize->setObjectName(QStringLiteral("pageSize"));
    m_pageSize->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"),
                          QStringLiteral("Letter")});
    m_landscape = new QCheckBox(QStringLiteral("横向"));
    m_landscape->setObjectName(QStringLiteral("landscape"));
    pageForm->addRow(QStringLiteral("纸张:"), m_pageSize);
    pageForm->addRow(QString(), m_landscape);
    // Left, top, right, bottom: showPage() and the member pointers further down use the same index
    // order, so they have to change together.
    const char *marginNames[] = {"marginLeft", "marginTop", "marginRight", "marginBottom"};
    const char *marginCaptions[] = {"左边距:", "上边距:", "右边距:", "下边距:"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(QString::fromLatin1(marginNames[i]), 100);
        pageForm->addRow(QString::fromUtf8(marginCaptions[i]), m_margins[i]);
    }
    m_fontFamily = new QLineEdit;
    m_fontFamily->setObjectName(QStringLiteral("fontFamily"));
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(4, 72);
    m_fontSize->setDecimals(1);
    m_fontSize->setKeyboardTracking(false);
    pageForm->addRow(QStringLiteral("字体:"), m_fontFamily);
    pageForm->addRow(QStringLiteral("字号:"), m_fontSize);

    // --- band -------------------------------------------------------------------------------
    m_bandBox = new QGroupBox(QStringLiteral("区域"));
    auto *bandForm = new QFormLayout(m_bandBox);
    m_bandKind = new QLabel;
    m_bandKind->setObjectName(QStringLiteral("bandKind"));
    m_bandHeight = millimetres(QStringLiteral("bandHeight"), 300);
    m_bandDataset = new QComboBox;
    m_bandDataset->setObjectName(QStringLiteral("bandDataset"));
    // Editable, so that a name outside this list can be typed, and so that setCurrentText() can
    // show one found in a loaded template. The empty entry stands for no dataset.
    m_bandDataset->setEditable(true);
    m_bandDataset->addItems({QString(), QStringLiteral("FR_DataSet"),
                             QStringLiteral("FR_DataSet_qd"), QStringLiteral("FR_DataSet_qd_2")});
    m_bandAutoColumns = new QCheckBox(QStringLiteral("自动列(按窗口的列打印)"));
    m_bandAutoColumns->setObjectName(QStringLiteral("bandAutoColumns"));
    bandForm->addRow(QStringLiteral("类型:"), m_bandKind);
    bandForm->addRow(QStringLiteral("高度:"), m_bandHeight);
    bandForm->addRow(QStringLiteral("数据集:"), m_bandDataset);
    bandForm->addRow(QString(), m_bandAutoColumns);

    // --- item -------------------------------------------------------------------------------
    m_itemBox = new QGroupBox(QStringLiteral("项目"));
    auto *itemForm = new QFormLayout(m_itemBox);
    m_itemKind = new QComboBox;
    m_itemKind->setObjectName(QStringLiteral("itemKind"));
    // Each entry carries its enum value as data. Loading looks the entry up with findData() and
    // the handler casts currentData() back, so the entries can be reordered without changing what
    // is stored. The alignment list works the same way.
    m_itemKind->addItem(QStringLiteral("文本"), int(Item::Kind::Text));
    m_itemKind->addItem(QStringLiteral("直线"), int(Item::Kind::Line));
    m_itemKind->addItem(QStringLiteral("矩形"), int(Item::Kind::Rect));
    m_itemText = new QLineEdit;
    m_itemText->setObjectName(QStringLiteral("itemText"));
    m_itemText->setToolTip(
        QStringLiteral("{{zv_title}} 变量, {{FR_DataSet.pjbm}} 字段, {{Line}} 序号, "
                       "{{Page}}/{{Pages}} 页码, {{#SUM}}FR_DataSet.sl{{/SUM}} 合计, "
                       "{{#COUNT}}FR_DataSet{{/COUNT}} 行数"));
    m_itemFormat = new QComboBox;
    m_itemFormat->setObjectName(QStringLiteral("itemFormat"));
    m_itemFormat->setEditable(true);
    m_itemFormat->addItems(
        {QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral(",0.00")});
    // Left, top, width, height, in the order that showSelection() and the Item member pointers
    // use. The captions are not Latin-1, hence fromUtf8() in the loop.
    const char *geometryNames[] = {"itemX", "itemY", "itemW", "itemH"};
    const char *geometryCaptions[] = {"左:", "上:", "宽:", "高:"};
    itemForm->addRow(QStringLiteral("类型:"), m_itemKind);
    itemForm->addRow(QStringLiteral("文本:"), m_itemText);
    itemForm->addRow(QStringLiteral("格式:"), m_itemFormat);
    for (int i = 0; i < 4; ++i) {
        m_itemGeometry[i] = millimetres(QString::fromLatin1(geometryNames[i]));
        itemForm->addRow(QString::fromUtf8(geometryCaptions[i]), m_itemGeometry[i]);
    }
    m_itemAlign = new QComboBox;
    m_itemAlign->setObjectName(QStringLiteral("itemAlign"));
    m_itemAlign->addItem(QStringLiteral("左对齐"), int(Align::Left));
    m_itemAlign->addItem(QStringLiteral("居中"), int(Align::Center));
    m_itemAlign->addItem(QStringLiteral("右对齐"), int(Align::Right));
    m_itemFontFamily = new QLineEdit;
    m_itemFontFamily->setObjectName(QStringLiteral("itemFontFamily"));
    m_itemFontFamily->setPlaceholderText(QStringLiteral("(模板字体)"));
    m_itemFontSize = new QDoubleSpinBox;
    m_itemFontSize->setObjectName(QStringLiteral("itemFontSize"));
    // Zero is the minimum, and a spin box shows its special text at the minimum, so a size of 0
    // reads as the template's size. The page's own size starts at 4 instead.
    m_itemFontSize->setRange(0, 72);
    m_itemFontSize->setDecimals(1);
    m_itemFontSize->setSpecialValueText(QStringLiteral("(模板字号)"));
    m_itemFontSize->setKeyboardTracking(false);
    m_itemBold = new QCheckBox(QStringLiteral("粗体"));
    m_itemBold->setObjectName(QStringLiteral("itemBold"));
    m_itemItalic = new QCheckBox(QStringLiteral("斜体"));
    m_itemItalic->setObjectName(QStringLiteral("itemItalic"));
    m_itemFrame = new QCheckBox(QStringLiteral("边框"));
    m_itemFrame->setObjectName(QStringLiteral("itemFrame"));
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_itemBold);
    styles->addWidget(m_itemItalic);
    styles->addWidget(m_itemFrame);
    itemForm->addRow(QStringLiteral("对齐:"), m_itemAlign);
    itemForm->addRow(QStringLiteral("字体:"), m_itemFontFamily);
    itemForm->addRow(QStringLiteral("字号:"), m_itemFontSize);
    itemForm->addRow(QString(), styles);

    auto *properties = new QWidget;
    auto *propertiesLayout = new QVBoxLayout(properties);
    propertiesLayout->addWidget(pageBox);
    propertiesLayout->addWidget(m_bandBox);
    propertiesLayout->addWidget(m_itemBox);
    propertiesLayout->addStretch();
    auto *propertiesScroll = new QScrollArea;
    propertiesScroll->setWidget(properties);
    propertiesScroll->setWidgetResizable(true);

    // --- preview ----------------------------------------------------------------------------
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *previewScroll = new QScrollArea;
    previewScroll->setWidget(m_preview);
    previewScroll->setWidgetResizable(true);
    previewScroll->setBackgroundRole(QPalette::Dark);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_status->setWordWrap(true);
    auto *previewPane = new QWidget;
    auto *previewLayout = new QVBoxLayout(previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(previewScroll, 1);
    previewLayout->addWidget(m_status);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(propertiesScroll);
    splitter->addWidget(previewPane);
    // The widths add up to 1200, the width passed to resize(); the splitter scales them to the
    // room it really gets.
    splitter->setSizes({260, 340, 600});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(splitter, 1);

    m_previewTimer = new QTimer(this);
    // changed() restarts this timer, so a burst of edits less than 150 ms apart leads to one
    // rendering after the last of them.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this, &TForm_report_design::refreshPreview);

    // --- edits write straight into the template -----------------------------------------------
    connect(m_pageSize, &QComboBox::currentTextChanged, this, [this](const QString &s) {
        m_tpl.pageSize = s;
        changed();
    });
    connect(m_landscape, &QCheckBox::toggled, this, [this](bool on) {
        m_tpl.landscape = on;
        changed();
    });
    // Member pointers let one loop serve four fields. Each lambda captures its pointer by value,
    // because this array is gone once the constructor returns.
    double Template::*margins[] = {&Template::marginLeft, &Template::marginTop,
                                   &Template::marginRight, &Template::marginBottom};
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this,
                [this, m = margins[i]](double v) {
                    m_tpl.*m = v;
                    changed();
                });
    // textEdited fires for typing but not for setText(), so loading the page does not come through
    // here.
    connect(m_fontFamily, &QLineEdit::textEdited, this, [this](const QString &s) {
        m_tpl.font.family = s;
        changed();
    });
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_tpl.font.size = v;
        changed();
    });
    // band() is null while the editors are being loaded or no band is selected. Without that
    // check, showing a band would write its height back as the spin box rounds it, to one decimal.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Band *b = band()) {
            b->height = v;
            changed();
            updateNodeText();
        }
    });
    // Height and dataset are part of the band's caption, so both handlers renew the node text.
    // Surrounding blanks are dropped, and a name made of blanks alone means no dataset.
    connect(m_bandDataset, &QComboBox::currentTextChanged, this, [this](const QString &s) {
        if (Band *b = band()) {
            b->dataset = s.trimmed();
            changed();
            updateNodeText();
        }
    });
    connect(m_bandAutoColumns, &QCheckBox::toggled, this, [this](bool on) {
        if (Band *b = band()) {
            b->autoColumns = on;
            changed();
        }
    });
    // The kind decides the caption: turning a text into a line replaces the text in the tree with
    // 直线, while the item keeps its text.
    connect(m_itemKind, &QComboBox::currentIndexChanged, this, [this] {
        if (Item *i = item()) {
            i->kind = Item::Kind(m_itemKind->currentData().toInt());
            changed();
            updateNodeText();
        }
    });
    // textChanged also fires when showSelection() sets or clears the field; item() is null then,
    // so the stored text stays untouched. Blanks are kept here, unlike in the format and font
    // fields.
    connect(m_itemText, &QLineEdit::textChanged, this, [this](const QString &s) {
        if (Item *i = item()) {
            i->text = s;
            changed();
            updateNodeText();
        }
    });
    connect(m_itemFormat, &QComboBox::currentTextChanged, this, [this](const QString &s) {
        if (Item *i = item()) {
            i->format = s.trimmed();
            changed();
        }
    });
    double Item::*geometry[] = {&Item::x, &Item::y, &Item::w, &Item::h};
    for (int g = 0; g < 4; ++g)
        connect(m_itemGeometry[g], &QDoubleSpinBox::valueChanged, this,
                [this, m = geometry[g]](double v) {
                    if (Item *i = item()) {
                        i->*m = v;
                        changed();
                    }
                });
    connect(m_itemAlign, &QComboBox::currentIndexChanged, this, [this] {
        if (Item *i = item()) {
            i->align = Align(m_itemAlign->currentData().toInt());
            changed();
        }
    });
    connect(m_itemFontFamily, &QLineEdit::textEdited, this, [this](const QString &s) {
        if (Item *i = item()) {
            i->font.family = s.trimmed();
            changed();
        }
    });
    connect(m_itemFontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Item *i = item()) {
            i->font.size = v;
            changed();
        }
    });
    // Bold and italic are members of the item's font, whereas the frame flag belongs to the item
    // itself and so has a handler of its own.
    bool report::Font::*styleFlags[] = {&report::Font::bold, &report::Font::italic};
    QCheckBox *styleBoxes[] = {m_itemBold, m_itemItalic};
    for (int s = 0; s < 2; ++s)
        connect(styleBoxes[s], &QCheckBox::toggled, this, [this, m = styleFlags[s]](bool on) {
            if (Item *i = item()) {
                i->font.*m = on;
                changed();
            }
        });
    connect(m_itemFrame, &QCheckBox::toggled, this, [this](bool on) {
        if (Item *i = item()) {
            i->frame = on;
            changed();
        }
    });

    // changed() does nothing during loading, so the first sample data has to be built here, before
    // refreshPreview() reads it.
    m_previewInput = sampleInput(m_tpl, m_given);
    showPage();
    buildTree();
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    // An empty template has no node to select and sends no signal; this call then disables the
    // band and item boxes.
    showSelection();
    refreshPreview();
}

// Loads the page editors. Their handlers still run and store the values, but m_loading keeps
// changed() from marking the template as modified.
void TForm_report_design::showPage()
{
    m_loading = true;
    m_pageSize->setCurrentText(m_tpl.pageSize);
    m_landscape->setChecked(m_tpl.landscape);
    m_margins[0]->setValue(m_tpl.marginLeft);
    m_margins[1]->setValue(m_tpl.marginTop);
    m_margins[2]->setValue(m_tpl.marginRight);
    m_margins[3]->setValue(m_tpl.marginBottom);
    m_fontFamily->setText(m_tpl.font.family);
    m_fontSize->setValue(m_tpl.font.size);
    m_loading = false;
}

// Rebuilds all nodes from m_tpl. Positions shift when a band or item is added or removed, and old
// nodes would then point to the wrong entries. The selection goes with the old nodes, so callers
// have to set it again.
void TForm_report_design::buildTree()
{
    m_tree->clear();
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        auto *node = new QTreeWidgetItem(m_tree);
        // UserRole holds the band's index and UserRole + 1 the item's index within the band, with
        // -1 marking the band's own node. currentBand() and currentItem() read them back.
        node->setData(0, Qt::UserRole, b);
        node->setData(0, Qt::UserRole + 1, -1);
        for (int i = 0; i < m_tpl.bands[b].items.size(); ++i) {
            auto *child = new QTreeWidgetItem(node);
            child->setData(0, Qt::UserRole, b);
            child->setData(0, Qt::UserRole + 1, i);
        }
        node->setExpanded(true);
    }
    // Relies on the nodes having been added in template order: node b is band b, and its child i
    // is item i.
    for (int b = 0; b < m_tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem *node = m_tree->topLevelItem(b);
        const Band &band = m_tpl.bands[b];
        node->setText(0, bandCaption(band));
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setText(0, itemCaption(band.items[i]));
    }
}

// Renames the selected node in place after an edit, which leaves the selection alone where
// buildTree() would drop it.
void TForm_report_design::updateNodeText()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    const int b = currentBand();
    const int i = currentItem();
    if (i >= 0) {
        node->setText(0, itemCaption(m_tpl.bands[b].items[i]));
    } else if (b >= 0) {
        const Band &band = m_tpl.bands[b];
        node->setText(0, bandCaption(band));
    }
}

// Selects the node of an item, or of the band itself when item is -1 or out of range. A band out
// of range clears the selection. A change of the current node makes showSelection() load the
// editors.
void TForm_report_design::selectNode(int band, int item)
{
    if (band < 0 || band >= m_tree->topLevelItemCount()) {
        m_tree->setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem *node = m_tree->topLevelItem(band);
    if (item >= 0 && item < node->childCount())
        node = node->child(item);
    m_tree->setCurrentItem(node);
}

// For an item's node this is the band that holds it, so band commands work with an item selected
// too. Without a selection it is -1.
int TForm_report_design::currentBand() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

int TForm_report_design::currentItem() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, Qt::UserRole + 1).toInt() : -1;
}

// Returns the band an editor may write to. The pointer leads into the list in m_tpl, so it must
// not be kept: adding or removing a band can invalidate it.
Band *TForm_report_design::band()
{
    if (m_loading)
        return nullptr;
    const int b = currentBand();
    return b >= 0 && b < m_tpl.bands.size() ? &m_tpl.bands[b] : nullptr;
}

// Goes through band() and is therefore null during loading as well. On a band's node currentItem()
// is -1, which also gives null.
Item *TForm_report_design::item()
{
    Band *b = band();
    const int i = currentItem();
    return b && i >= 0 && i < b->items.size() ? &b->items[i] : nullptr;
}

// Copies the selected band and item into the editors and disables a box that has nothing to show.
// It looks both up itself, because band() and item() return null while m_loading is set.
void TForm_report_design::showSelection()
{
    m_loading = true;
    const int b = currentBand();
    const int i = currentItem();
    const Band *bd = b >= 0 && b < m_tpl.bands.size() ? &m_tpl.bands[b] : nullptr;
    m_bandBox->setEnabled(bd != nullptr);
    if (bd) {
        m_bandKind->setText(band_kind_caption(bd->kind));
        m_bandHeight->setValue(bd->height);
        m_bandDataset->setCurrentText(bd->dataset);
        m_bandAutoColumns->setChecked(bd->autoColumns);
    }
    const Item *it = bd && i >= 0 && i < bd->items.size() ? &bd->items[i] : nullptr;
    m_itemBox->setEnabled(it != nullptr);
    if (it) {
        m_itemKind->setCurrentIndex(m_itemKind->findData(int(it->kind)));
        m_itemText->setText(it->text);
        m_itemFormat->setCurrentText(it->format);
        m_itemGeometry[0]->setValue(it->x);
        m_itemGeometry[1]->setValue(it->y);
        m_itemGeometry[2]->setValue(it->w);
        m_itemGeometry[3]->setValue(it->h);
        m_itemAlign->setCurrentIndex(m_itemAlign->findData(int(it->align)));
        m_itemFontFamily->setText(it->font.family);
        m_itemFontSize->setValue(it->font.size);
        m_itemBold->setChecked(it->font.bold);
        m_itemItalic->setChecked(it->font.italic);
        m_itemFrame->setChecked(it->frame);
    } else {
        // The other editors in the disabled box keep the values of the item shown last.
        m_itemText->clear();
    }
    m_loading = false;
}

// Common end of the edit handlers and commands. The sample data is rebuilt because an edited text
// may name a new field or dataset. The star in the title stays until save() succeeds.
void TForm_report_design::changed()
{
    if (m_loading)
        return;
    m_modified = true;
    m_previewInput = sampleInput(m_tpl, m_given);
    setWindowTitle(QStringLiteral("报表设计 - %1 *").arg(QFileInfo(m_path).fileName()));
    m_previewTimer->start();
}

void TForm_report_design::addBand()
{
    Band b;
    b.kind = Band::Kind(m_newBandKind->currentData().toInt());
    b.height = b.kind == Band::Kind::Detail || b.kind == Band::Kind::PageHeader ? 7 : 20;
    if (b.kind == Band::Kind::Detail)
        b.dataset = QStringLiteral("FR_DataSet");
    // Bands print in the order of their kinds; a new band goes after the last of its kind.
    int at = 0;
    // Steps over bands whose kind value is not above the new one, which presumes that the list is
    // already sorted. With kind values 0, 2, 2, 4 a new 2 goes to position 3; in an empty list it
    // goes to 0.
    while (at < m_tpl.bands.size() && int(m_tpl.bands[at].kind) <= int(b.kind))
        ++at;
    m_tpl.bands.insert(at, b);
    // The order of these steps matters, here and in the other commands: the nodes are rebuilt from
    // the changed list first, since the new index has no matching node before that.
    buildTree();
    selectNode(at, -1);
    changed();
}

// With an item selected, this deletes the whole band around it, including its other items.
void TForm_report_design::removeBand()
{
    const int b = currentBand();
    if (b < 0)
        return;
    m_tpl.bands.removeAt(b);
    buildTree();
    // The band that moved up is selected, or the new last one: removing index 2 of three bands
    // selects 1. When no band is left the index is -1, which clears the selection.
    selectNode(qMin(b, int(m_tpl.bands.size()) - 1), -1);
    changed();
}

// Appends to the selected band, or to the band that holds the selected item, and selects the new
// item. Without a selection nothing happens.
void TForm_report_design::addItem()
{
    int b = currentBand();
    if (b < 0)
        return;
    Item i;
    i.text = QStringLiteral("文本");
    i.w = 30;
    i.h = 6;
    m_tpl.bands[b].items.append(i);
    buildTree();
    selectNode(b, int(m_tpl.bands[b].items.size()) - 1);
    changed();
}

// Needs an item's node to be selected; on a band's node currentItem() is -1 and the command does
// nothing.
void TForm_report_design::removeItem()
{
    const int b = currentBand();
    const int i = currentItem();
    if (b < 0 || i < 0)
        return;
    m_tpl.bands[b].items.removeAt(i);
    buildTree();
    // Removing the sole item gives qMin(0, -1), which is -1, so the selection falls back to the
    // band.
    selectNode(b, qMin(i, int(m_tpl.bands[b].items.size()) - 1));
    changed();
}

// mkpath() also succeeds when the folder is already there. If writing fails, m_modified stays set,
// so canClose() still asks about the edits.
bool TForm_report_design::save()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const Status saved = m_tpl.save(m_path);
    if (!saved) {
        msg::error(saved.error());
        return false;
    }
    m_modified = false;
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(m_path).fileName()));
    return true;
}

// Asks only when there are unsaved edits. A yes returns the result of save(), so a failed write
// gives false; a no returns true and leaves the edits unsaved.
bool TForm_report_design::canClose()
{
    if (!m_modified)
        return true;
    if (msg::confirm(QStringLiteral("报表已修改,是否保存？")))
        return save();
    return true;
}

// Renders from the current m_previewInput without rebuilding it. The status label is set on each
// call, so an old message goes away once rendering reports no error.
QImage TForm_report_design::previewImage()
{
    QString error;
    QImage image = designer_preview_page(m_tpl, m_previewInput, &error);
    m_status->setText(error);
    return image;
}

// Stopping the timer drops a pending run, so a direct call is not followed by a second rendering
// of the same state.
void TForm_report_design::refreshPreview()
{
    m_previewTimer->stop();
    const QImage image = previewImage();
    m_preview->setPixmap(QPixmap::fromImage(image));
}

// Opens the designer on the named template. If loading fails, it shows the error and returns null,
// so callers have to check the result.
TForm_report_design *design_report(Session &session, const QString &templateName,
                                   const report::Input &input, QWidget *parent)
{
    auto loaded = report::load_print_template(session, templateName);
    if (!loaded) {
        msg::error(loaded.error());
        return nullptr;
    }
    Template tpl = std::move(*loaded);
    if (tpl.name.isEmpty())
        tpl.name = templateName;
    // The path is built from the requested name, not from tpl.name, and is where save() will
    // write.
    auto *window =
        new TForm_report_design(report::template_path(session, templateName), tpl, input, parent);
    openModal(window);
    return window;
}
