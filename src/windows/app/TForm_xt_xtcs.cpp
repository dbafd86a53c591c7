/*
 * Shows the system parameters on four tabs and saves one tab at a time. Widgets are bound to
 * database columns by name: the page builders register them in maps keyed by column, and
 * setValueOf and valueOf look a column up there to fill or read its widget. The matching rule and
 * the carry-forward day have members of their own instead. On first showing, the values are loaded
 * through m_admin and spread over the widgets; a save collects one page's columns, passes them to
 * m_admin and, if accepted, tells the shell.
 */
#include "TForm_xt_xtcs.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Session.h"
#include "Shell.h"
#include "SystemParameters.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// A titled set of radio buttons that stands for one column. Each button carries the text stored
// for it, so callers deal in stored values and never in captions. The list of choices must not be
// empty, because both setValue and value fall back on its last entry.
class TForm_xt_xtcs::ChoiceGroup : public QGroupBox
{
public:
    ChoiceGroup(const QString &column, const QString &title,
                const QList<QPair<QString, QString>> &choices, QWidget *parent)
        : QGroupBox(title, parent)
    {
        setObjectName(column);
        auto *layout = new QVBoxLayout(this);
        for (const auto &[value, caption] : choices) {
            auto *b = new QRadioButton(caption, this);
            // Gives every button a name of its own from column and value: column "rkjg" with value
            // "JJ" becomes "rkjg_JJ".
            b->setObjectName(column + u'_' + value);
            layout->addWidget(b);
            m_buttons.append({value, b});
        }
    }

    // A value that matches no choice selects the last one.
    void setValue(const QString &value)
    {
        for (const auto &[v, b] : std::as_const(m_buttons)) {
            if (v == value) {
                b->setChecked(true);
                return;
            }
        }
        // The order of the choices therefore matters. For "code" they run 3, 2, 1, 0, so an empty
        // or unknown stored value selects "0"; putting another choice last would change that
        // default.
        m_buttons.last().second->setChecked(true);
    }
    QString value() const
    {
        for (const auto &[v, b] : m_buttons)
            if (b->isChecked())
                return v;
        // Reached when no button is checked, as before the first setValue; it gives the same
        // fallback as setValue does.
        return m_buttons.last().first;
    }
    // Finds the button for a stored value so that a page can adjust it, for instance disable it.
    // The result is null for a value that is not among the choices.
    QRadioButton *button(const QString &value) const
    {
        for (const auto &[v, b] : m_buttons)
            if (v == value)
                return b;
        return nullptr;
    }

private:
    // Stored value and button, in the order shown; the last pair is the fallback.
    QList<QPair<QString, QRadioButton *>> m_buttons;
};

namespace {

using Choices = QList<QPair<QString, QString>>;

// The stored texts of a flag. Which one means "ticked" is decided at each call of flag(), and some
// flags swap them.
const QString kYes = QStringLiteral("1");
const QString kNo = QStringLiteral("0");

// The factors the window proposes when the parameter row has none.
const QHash<QString, QString> &factorDefaults()
{
    // Keyed by column. A default is used only when the shown text would be empty, so a stored 0
    // stays 0. It is merely proposed in the box and reaches the database when its page is saved.
    static const QHash<QString, QString> d = {
        {QStringLiteral("xsdj"), QStringLiteral("1.5")},
        {QStringLiteral("pfdj"), QStringLiteral("1.3")},
        {QStringLiteral("dbdj"), QStringLiteral("1.1")},
        {QStringLiteral("ycdj"), QStringLiteral("1")},
        {QStringLiteral("wbdj"), QStringLiteral("1")},
        {QStringLiteral("xsdja"), QStringLiteral("1")},
        {QStringLiteral("xsdjb"), QStringLiteral("1")},
        {QStringLiteral("xsdjc"), QStringLiteral("1")},
        {QStringLiteral("xsdjd"), QStringLiteral("1")},
    };
    return d;
}

// Columns that have no widget here. setValueOf keeps their loaded values in m_hidden and valueOf
// hands them back, so saving the page writes what was read instead of blanking them.
const QStringList &hiddenColumns()
{
    static const QStringList c = {QStringLiteral("print_dydk_bs"), QStringLiteral("print_sytz"),
                                  QStringLiteral("fr_onepage"), QStringLiteral("fr_height"),
                                  QStringLiteral("fr_goline")};
    return c;
}

// Numbers as the user reads them: 1.5 rather than 1.50000.
QString numberText(const QVariant &v)
{
    // A null of a numeric type can convert to 0, which would show as a real factor and keep the
    // default from being proposed; empty text leaves room for it.
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Twelve significant digits drop trailing zeros and the rounding noise of doubles: 1.10000
    // shows as 1.1. Numbers of 1e12 and above would switch to exponent form. Text that is no
    // number is shown unchanged.
    return ok ? QString::number(d, 'g', 12) : v.toString();
}

// Colour numbers are stored as the decimal text of 0xRRGGBB.
std::optional<quint32> colourNumber(const QVariant &v)
{
    // Reads decimal text, and hexadecimal text with a 0x prefix as well: "255" and "0xFF" both
    // give blue, 0x0000FF. Empty text, other text and numbers above 0xFFFFFF (16777215) give no
    // colour, and the caller then picks one.
    const QString t = v.toString().trimmed();
    bool ok = false;
    const quint32 n = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                          ? t.mid(2).toUInt(&ok, 16)
                          : t.toUInt(&ok, 10);
    if (!ok || n > 0xFFFFFF)
        return std::nullopt;
    return n;
}

// The carry-forward day: 1 to 31; left empty it becomes 25.
class DaySpinBox : public QSpinBox
{
public:
    explicit DaySpinBox(QWidget *parent) : QSpinBox(parent)
    {
        setRange(1, 31);
        // A number below the range moves to the nearest allowed day when editing ends: a typed 0
        // becomes 1 instead of returning to the day shown before.
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    // Qt calls this when editing ends on text that is not acceptable. Empty text is replaced by
    // 25, which is in range; anything else gets the usual treatment.
    void fixup(QString &input) const override
    {
        if (input.trimmed().isEmpty())
            input = QStringLiteral("25");
        else
            QSpinBox::fixup(input);
    }
};

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    return g;
}

} // namespace

// Builds all four pages at once, which fills the column maps before firstShow loads any value. No
// database access happens here; the widgets stay blank until the window is first shown.
TForm_xt_xtcs::TForm_xt_xtcs(Session &session, Shell &shell, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_shell(shell), m_admin(session)
{
    setObjectName(QStringLiteral("TForm_xt_xtcs"));
    setCaption(QStringLiteral("系统参数"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(pageFrame(buildCompanyPage(), ParameterPage::Company),
                    QStringLiteral("单位信息"));
    m_pages->addTab(pageFrame(buildPurchasePage(), ParameterPage::Purchase),
                    QStringLiteral("进货参数"));
    m_pages->addTab(pageFrame(buildSalesPage(), ParameterPage::Sales), QStringLiteral("销售参数"));
    m_pages->addTab(pageFrame(buildOtherPage(), ParameterPage::Other), QStringLiteral("其它参数"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    enableFocusChain();
}

// Creates a text box and registers it for loading and saving. A column may be registered only once
// across all pages: a second insert under the same name would replace the first box in the map,
// which would then be neither filled nor read. The same holds for choice, flag and colour.
QLineEdit *TForm_xt_xtcs::edit(const QString &column, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(column);
    m_edits.insert(column, e);
    return e;
}

// Registers a radio group under its column. The group takes part in loading and saving through
// this map alone, so one built directly would be ignored by setValueOf and valueOf.
TForm_xt_xtcs::ChoiceGroup *TForm_xt_xtcs::choice(const QString &column, const QString &title,
                                                  const QList<QPair<QString, QString>> &choices,
                                                  QWidget *parent)
{
    auto *g = new ChoiceGroup(column, title, choices, parent);
    m_choices.insert(column, g);
    return g;
}

// Registers a check box with the two texts stored for it: `on` when ticked, `off` when not. On
// loading, only an exact match with `on` ticks the box; any other value, even an unknown one,
// leaves it unticked and is saved as `off`.
QCheckBox *TForm_xt_xtcs::flag(const QString &column, const QString &caption, const QString &on,
                               const QString &off, QWidget *parent)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(column);
    m_flags.insert(column, {b, on, off});
    return b;
}

// Registers a button that shows a colour and opens the chooser. The button itself holds no value;
// the number lives in m_colourValues under the same column.
QPushButton *TForm_xt_xtcs::colour(const QString &column, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(column);
    b->setFixedSize(60, 22);
    b->setToolTip(QStringLiteral("点击选择颜色"));
    // The column is captured by value because the click comes long after this call has returned.
    connect(b, &QPushButton::clicked, this, [this, column] { chooseColour(column); });
    m_colours.insert(column, b);
    return b;
}

// Keeps the number and its display in step, so changes of colour must go through here. The column
// must have been registered by colour() first, since the button is looked up and used without a
// null test.
void TForm_xt_xtcs::setColour(const QString &column, quint32 rgb)
{
    m_colourValues.insert(column, rgb);
    // Padded to six hex digits, as a style sheet colour needs: 255 becomes #0000ff, where plain
    // "ff" would not name that colour.
    m_colours.value(column)->setStyleSheet(
        QStringLiteral("background-color: #%1; border: 1px solid gray;")
            .arg(rgb, 6, 16, QLatin1Char('0')));
}

void TForm_xt_xtcs::chooseColour(const QString &column)
{
    // Starts from the present colour, and a cancelled dialog leaves it as it is. The mask keeps
    // the low 24 bits, so 0xFFFF0000 is kept as 0xFF0000; with a higher byte left in, the saved
    // number would be rejected by colourNumber on the next load.
    if (auto chosen = colour_dialog(m_colourValues.value(column)))
        setColour(column, *chosen & 0xFFFFFF);
}

// Wraps a page's content in a tab with its own save and close buttons. Saving is per tab: the save
// button passes only its own page to savePage, so edits on the other tabs stay unsaved until they
// are saved there. Close rejects the whole window and drops them.
QWidget *TForm_xt_xtcs::pageFrame(QWidget *content, ParameterPage page)
{
    // Endings for the object names of the tab and its two buttons, which keep the names distinct
    // between tabs: the sales page gets "TabSheet_xscs" and "But_save_xscs".
    static const QHash<int, QString> suffix = {
        {int(ParameterPage::Company), QStringLiteral("dwxx")},
        {int(ParameterPage::Purchase), QStringLiteral("jhcs")},
        {int(ParameterPage::Sales), QStringLiteral("xscs")},
        {int(ParameterPage::Other), QStringLiteral("qtcs")}};
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("TabSheet_") + suffix.value(int(page)));
    // The content was built without a parent; from here the frame owns it and deletes it along
    // with itself.
    content->setParent(frame);
    auto *save = new QPushButton(QStringLiteral("保存(&S)"), frame);
    save->setObjectName(QStringLiteral("But_save_") + suffix.value(int(page)));
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"), frame);
    close->setObjectName(QStringLiteral("But_close_") + suffix.value(int(page)));
    connect(save, &QPushButton::clicked, this, [this, page] { savePage(page); });
    connect(close, &QPushButton::clicked, this, &TForm_xt_xtcs::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(content, 1);
    layout->addLayout(buttons);
    return frame;
}

QWidget *TForm_xt_xtcs::buildCompanyPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("gsmc"), QStringLiteral("单位名称:")},
        {QStringLiteral("gsmcyw"), QStringLiteral("英文名称:")},
        {QStringLiteral("gsdz"), QStringLiteral("单位地址:")},
        {QStringLiteral("gsdh"), QStringLiteral("电话:")},
        {QStringLiteral("gscz"), QStringLiteral("传真:")},
        {QStringLiteral("yzbm"), QStringLiteral("邮编:")},
        {QStringLiteral("gswz"), QStringLiteral("网址:")},
        {QStringLiteral("dzyx"), QStringLiteral("电子邮件:")},
        {QStringLiteral("khyh"), QStringLiteral("开户银行:")},
        {QStringLiteral("gszh"), QStringLiteral("帐号(一):")},
        {QStringLiteral("gszh2"), QStringLiteral("帐号(二):")},
        {QStringLiteral("gssh"), QStringLiteral("税号:")},
        {QStringLiteral("zjxx"), QStringLiteral("注脚信息:")},
        {QStringLiteral("lxr"), QStringLiteral("联系人:")},
        {QStringLiteral("sj"), QStringLiteral("手机:")},
        {QStringLiteral("zycp"), QStringLiteral("主营产品:")},
    };
    int row = 0;
    for (const auto &[column, caption] : fields) {
        grid->addWidget(new QLabel(caption, page), row, 0, Qt::AlignRight);
        grid->addWidget(edit(column, page), row, 1);
        ++row;
    }
    // After the loop `row` is the first unused row; stretching it takes up spare height so that
    // the fields stay together at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TForm_xt_xtcs::buildPurchasePage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *prices = group(QStringLiteral("单价设置"), page);
    auto *priceForm = new QFormLayout(prices);
    // The factor boxes are where factorDefaults shows: with nothing stored, this one proposes 1.5,
    // the next 1.3 and the transfer price 1.1.
    priceForm->addRow(QStringLiteral("销售单价 = 进货单价 ×"),
                      edit(QStringLiteral("xsdj"), prices));
    priceForm->addRow(QStringLiteral("批发单价 = 进货单价 ×"),
                      edit(QStringLiteral("pfdj"), prices));
    priceForm->addRow(QStringLiteral("调拨单价 = 进货单价 ×"),
                      edit(QStringLiteral("dbdj"), prices));
    priceForm->addRow(QStringLiteral("原厂单价 = 进货单价 ×"),
                      edit(QStringLiteral("ycdj"), prices));
    priceForm->addRow(QStringLiteral("外币单价 = 进货单价 ×"),
                      edit(QStringLiteral("wbdj"), prices));
    layout->addWidget(prices, 0, 0);

    auto *matching = group(QStringLiteral("入库匹配标准"), page);
    matching->setObjectName(QStringLiteral("rkbz"));
    auto *matchLayout = new QVBoxLayout(matching);
    // These five boxes together make up the single column "rkbz", so they are kept in members and
    // not in the column maps. showValues splits the stored rule into them and savePage passes them
    // to savePurchase.
    auto matchBox = [&](const QString &name, const QString &caption) {
        auto *b = new QCheckBox(caption, matching);
        b->setObjectName(QStringLiteral("rkbz_") + name);
        matchLayout->addWidget(b);
        return b;
    };
    m_matchCode = matchBox(QStringLiteral("pjbm"), QStringLiteral("配件编码"));
    m_matchName = matchBox(QStringLiteral("pjmc"), QStringLiteral("配件名称"));
    m_matchModel = matchBox(QStringLiteral("cx"), QStringLiteral("车型"));
    m_matchOrigin = matchBox(QStringLiteral("cd"), QStringLiteral("产地"));
    m_matchWarehouse = matchBox(QStringLiteral("ck"), QStringLiteral("仓库"));
    layout->addWidget(matching, 0, 1);

    // "FJ" stands last, so an empty or unknown stored value selects it.
    layout->addWidget(choice(QStringLiteral("rkjg"), QStringLiteral("入库价格标准"),
                             Choices{{QStringLiteral("JJ"), QStringLiteral("移动加权平均")},
                                     {QStringLiteral("XR"), QStringLiteral("先入为主")},
                                     {QStringLiteral("HR"), QStringLiteral("后入为主")},
                                     {QStringLiteral("FJ"), QStringLiteral("非均价入库")}},
                             page),
                      0, 2);
    layout->addWidget(choice(QStringLiteral("rkcx"), QStringLiteral("入库查询方式"),
                             Choices{{QStringLiteral("0"), QStringLiteral("查询库存")},
                                     {QStringLiteral("1"), QStringLiteral("查询属性")}},
                             page),
                      1, 0);

    auto *audit = group(QStringLiteral("进货审核设置"), page);
    (new QVBoxLayout(audit))
        ->addWidget(flag(QStringLiteral("rksh"), QStringLiteral("审核单据"), kYes, kNo, audit));
    layout->addWidget(audit, 1, 1);
    auto *print = group(QStringLiteral("默认打印设置"), page);
    (new QVBoxLayout(print))
        ->addWidget(flag(QStringLiteral("rkdy"), QStringLiteral("打印单据"), kYes, kNo, print));
    layout->addWidget(print, 1, 2);
    layout->addWidget(choice(QStringLiteral("rkjd"), QStringLiteral("默认焦点设置"),
                             Choices{{QStringLiteral("0"), QStringLiteral("供应商名称")},
                                     {QStringLiteral("1"), QStringLiteral("配件编码")},
                                     {QStringLiteral("2"), QStringLiteral("配件名称")}},
                             page),
                      2, 0);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget *TForm_xt_xtcs::buildSalesPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *issue = group(QStringLiteral("出库设置"), page);
    auto *issueLayout = new QVBoxLayout(issue);
    // Ticked means "allowed", stored as "0".
    issueLayout->addWidget(
        flag(QStringLiteral("cksl"), QStringLiteral("充许配件小于等于零出库"), kNo, kYes, issue));
    // The stored texts are swapped here too. An empty column does not equal "0", so it loads
    // unticked and is saved as "1": selling below cost is allowed only where "0" is stored.
    issueLayout->addWidget(
        flag(QStringLiteral("ckcb"), QStringLiteral("允许配件低于成本价出库"), kNo, kYes, issue));
    layout->addWidget(issue, 0, 0);

    auto *search = group(QStringLiteral("高级查询设置"), page);
    auto *searchLayout = new QHBoxLayout(search);
    // Three separate columns inside one titled box. Radio buttons exclude each other only within
    // the same parent, so each column needs its own group, here without a title.
    searchLayout->addWidget(choice(QStringLiteral("ck_bm_mc"), QString(),
                                   Choices{{QStringLiteral("0"), QStringLiteral("配件编码")},
                                           {QStringLiteral("1"), QStringLiteral("配件名称")}},
                                   search));
    searchLayout->addWidget(choice(QStringLiteral("ck_kc_bs"), QString(),
                                   Choices{{QStringLiteral("1"), QStringLiteral("全部库存")},
                                           {QStringLiteral("2"), QStringLiteral("库存 > 0")},
                                           {QStringLiteral("3"), QStringLiteral("库存 <= 0")}},
                                   search));
    searchLayout->addWidget(choice(QStringLiteral("ck_cx_bs"), QString(),
                                   Choices{{QStringLiteral("a"), QStringLiteral("全部查询")},
                                           {QStringLiteral("b"), QStringLiteral("编码查询")},
                                           {QStringLiteral("c"), QStringLiteral("名称查询")}},
                                   search));
    layout->addWidget(search, 0, 1, 1, 2);

    // The choices are listed with "1" first to leave "0" as the fallback for an empty or unknown
    // value.
    layout->addWidget(
        choice(QStringLiteral("pjcx"), QStringLiteral("出库查询设置"),
               Choices{{QStringLiteral("1"), QStringLiteral("配件编码+车型；配件名称+车型  查询")},
                       {QStringLiteral("0"), QStringLiteral("配件编码  配件名称  车型  独立查询")}},
               page),
        1, 0);

    auto *cost = group(QStringLiteral("成本价设置"), page);
    auto *costForm = new QFormLayout(cost);
    costForm->addRow(
        flag(QStringLiteral("cbjbs"), QStringLiteral("使用成本价密码"), kYes, kNo, cost));
    // The placeholder says that an empty box leaves the password unchanged. valueOf returns this
    // text untrimmed, and savePage clears the box after a successful save so that the typed
    // password does not remain.
    QLineEdit *password = edit(QStringLiteral("cbjmm"), cost);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("不修改请留空"));
    costForm->addRow(QStringLiteral("成本价密码:"), password);
    costForm->addRow(QStringLiteral("成本价基数:"), edit(QStringLiteral("cbjjs"), cost));
    layout->addWidget(cost, 1, 1);

    auto *colours = group(QStringLiteral("出库警界限颜色设置"), page);
    auto *colourForm = new QFormLayout(colours);
    colourForm->addRow(
        flag(QStringLiteral("jjxbs"), QStringLiteral("使用颜色显示"), kYes, kNo, colours));
    // Only the button is built here; the colour comes with loading, where an unreadable value
    // turns into white.
    colourForm->addRow(QStringLiteral("库存缺货颜色:"), colour(QStringLiteral("jjxqh"), colours));
    colourForm->addRow(QStringLiteral("库存积压颜色:"), colour(QStringLiteral("jjxjy"), colours));
    layout->addWidget(colours, 1, 2);

    auto *audit = group(QStringLiteral("出库审核设置"), page);
    (new QVBoxLayout(audit))
        ->addWidget(flag(QStringLiteral("cksh"), QStringLiteral("审核单据"), kYes, kNo, audit));
    layout->addWidget(audit, 2, 0);
    auto *print = group(QStringLiteral("默认打印设置"), page);
    (new QVBoxLayout(print))
        ->addWidget(flag(QStringLiteral("ckdy"), QStringLiteral("打印单据"), kYes, kNo, print));
    layout->addWidget(print, 2, 1);
    auto *billing = group(QStringLiteral("密码开单"), page);
    (new QVBoxLayout(billing))
        ->addWidget(
            flag(QStringLiteral("ckmmkd"), QStringLiteral("使用密码开单"), kYes, kNo, billing));
    layout->addWidget(billing, 2, 2);

    layout->addWidget(choice(QStringLiteral("ckjd"), QStringLiteral("默认焦点设置"),
                             Choices{{QStringLiteral("0"), QStringLiteral("客户名称")},
                                     {QStringLiteral("1"), QStringLiteral("配件编码")},
                                     {QStringLiteral("2"), QStringLiteral("配件名称")}},
                             page),
                      3, 0);
    layout->addWidget(choice(QStringLiteral("xs_kdjd"), QStringLiteral("开单焦点默认"),
                             Choices{{QStringLiteral("BM"), QStringLiteral("配件编码")},
                                     {QStringLiteral("MC"), QStringLiteral("配件名称")},
                                     {QStringLiteral("CX"), QStringLiteral("车型")},
                                     {QStringLiteral("TXM"), QStringLiteral("条形码")}},
                             page),
                      3, 1);
    auto *levels = group(QStringLiteral("价格级别"), page);
    auto *levelForm = new QFormLayout(levels);
    levelForm->addRow(QStringLiteral("销售单价(A) = 销售单价 ×"),
                      edit(QStringLiteral("xsdja"), levels));
    levelForm->addRow(QStringLiteral("销售单价(B) = 销售单价 ×"),
                      edit(QStringLiteral("xsdjb"), levels));
    levelForm->addRow(QStringLiteral("销售单价(C) = 销售单价 ×"),
                      edit(QStringLiteral("xsdjc"), levels));
    levelForm->addRow(QStringLiteral("销售单价(D) = 销售单价 ×"),
                      edit(QStringLiteral("xsdjd"), levels));
    layout->addWidget(levels, 3, 2);
    layout->setRowStretch(4, 1);
    return page;
}

QWidget *TForm_xt_xtcs::buildOtherPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    ChoiceGroup *numbering =
        choice(QStringLiteral("code"), QStringLiteral("单据编号设置"),
               Choices{{QStringLiteral("3"), QStringLiteral("年月日 + 流水号")},
                       {QStringLiteral("2"), QStringLiteral("年月 + 流水号")},
                       {QStringLiteral("1"), QStringLiteral("年 + 流水号")},
                       {QStringLiteral("0"), QStringLiteral("流水号")}},
               page);
    // The note is a child of the group, so it is greyed out together with the choices when
    // firstShow finds the numbering locked.
    auto *note = new QLabel(QStringLiteral("(选定单号后,一旦录入数据将不能再修改单号)"), numbering);
    note->setWordWrap(true);
    numbering->layout()->addWidget(note);
    layout->addWidget(numbering, 0, 0);
    layout->addWidget(choice(QStringLiteral("s_pjbm"), QStringLiteral("编码查询设置"),
                             Choices{{QStringLiteral("1"), QStringLiteral("编码从首位查询")},
                                     {QStringLiteral("2"), QStringLiteral("编码从末位查询")},
                                     {QStringLiteral("0"), QStringLiteral("编码从任意位置查询")}},
                             page),
                      0, 1);
    layout->addWidget(choice(QStringLiteral("s_pjmc"), QStringLiteral("名称查询设置"),
                             Choices{{QStringLiteral("1"), QStringLiteral("名称从首位查询")},
                                     {QStringLiteral("2"), QStringLiteral("名称从末位查询")},
                                     {QStringLiteral("0"), QStringLiteral("名称从任意位置查询")}},
                             page),
                      0, 2);
    layout->addWidget(choice(QStringLiteral("search_jq_mh"), QStringLiteral("精确/模糊设置"),
                             Choices{{QStringLiteral("1"), QStringLiteral("精确查询")},
                                     {QStringLiteral("0"), QStringLiteral("模糊查询")}},
                             page),
                      0, 3);

    auto *print = group(QStringLiteral("打印设置"), page);
    auto *printGrid = new QGridLayout(print);
    auto *printForm = new QFormLayout;
    printForm->addRow(QStringLiteral("打印端口:"), edit(QStringLiteral("print_dydk"), print));
    printForm->addRow(QStringLiteral("退纸行数:"), edit(QStringLiteral("print_tzhs"), print));
    QLineEdit *feedOut = edit(QStringLiteral("print_czhs"), print);
    // Disabled for the user but still registered, so its value is loaded and goes back unchanged
    // with the page.
    feedOut->setEnabled(false);
    printForm->addRow(QStringLiteral("出纸行数:"), feedOut);
    printGrid->addLayout(printForm, 0, 0);
    ChoiceGroup *titleSize = choice(QStringLiteral("print_btdx"), QStringLiteral("标题大小:"),
                                    Choices{{QStringLiteral("1"), QStringLiteral("小号字体")},
                                            {QStringLiteral("2"), QStringLiteral("中号字体")},
                                            {QStringLiteral("3"), QStringLiteral("大号字体")}},
                                    print);
    // The stored size is still loaded and saved although the user cannot change it; an empty or
    // unknown one becomes "3", the last choice.
    titleSize->setEnabled(false);
    printGrid->addWidget(titleSize, 0, 1);
    ChoiceGroup *printKind = choice(QStringLiteral("print_dyys"), QString(),
                                    Choices{{QStringLiteral("0"), QStringLiteral("打印退纸")},
                                            {QStringLiteral("1"), QStringLiteral("打印表格")}},
                                    print);
    // Only clicking is prevented: a stored "0" still checks this button on loading and is saved
    // again as "0". The button is certain to exist because "0" is among the choices just above.
    printKind->button(QStringLiteral("0"))->setEnabled(false);
    printGrid->addWidget(printKind, 0, 2);
    auto *printFlags = new QVBoxLayout;
    // Unticked, the preview setting is stored empty: print directly.
    printFlags->addWidget(
        flag(QStringLiteral("print_dybgyl"), QStringLiteral("打印预览"), kYes, QString(), print));
    // Unlike the preview flag, an unticked box is stored as "0" here, not as empty text.
    printFlags->addWidget(
        flag(QStringLiteral("xs_print_tz"), QStringLiteral("使用退纸"), kYes, kNo, print));
    printGrid->addLayout(printFlags, 0, 3);
    layout->addWidget(print, 1, 0, 1, 4);

    auto *backup = group(QStringLiteral("数据备份路径"), page);
    auto *backupLayout = new QHBoxLayout(backup);
    backupLayout->addWidget(edit(QStringLiteral("backpath"), backup), 1);
    auto *choose = new QPushButton(QStringLiteral("选择备份路径"), backup);
    choose->setObjectName(QStringLiteral("But_xzlj"));
    auto *reset = new QPushButton(QStringLiteral("恢复默认备份路径"), backup);
    reset->setObjectName(QStringLiteral("But_hflj"));
    backupLayout->addWidget(choose);
    backupLayout->addWidget(reset);
    // The folder picker opens at the path in the box or, if that is blank, at the session's backup
    // folder. Cancelling keeps the text. The chosen folder is only put into the box; it is stored
    // when the page is saved.
    connect(choose, &QPushButton::clicked, this, [this] {
        QLineEdit *path = m_edits.value(QStringLiteral("backpath"));
        const QString start =
            path->text().trimmed().isEmpty() ? backup_folder(m_session) : path->text();
        if (auto folder =
                folder_dialog(QStringLiteral("请选择数据库要备份到的默认文件夹！"), start))
            path->setText(*folder);
    });
    // Clears the box without storing anything yet. A blank path makes the picker above start from
    // the session's own backup folder again.
    connect(reset, &QPushButton::clicked, this,
            [this] { m_edits.value(QStringLiteral("backpath"))->clear(); });
    layout->addWidget(backup, 2, 0, 1, 4);

    auto *carry = group(QStringLiteral("库存结存设置"), page);
    auto *carryLayout = new QHBoxLayout(carry);
    carryLayout->addWidget(new QLabel(QStringLiteral("月结存日:"), carry));
    // Not registered in m_edits: setValueOf and valueOf test for the column "stock_yjcr" by name
    // and use this member, so the name has to stay the same in all these places.
    m_carryForwardDay = new DaySpinBox(carry);
    m_carryForwardDay->setObjectName(QStringLiteral("stock_yjcr"));
    carryLayout->addWidget(m_carryForwardDay);
    carryLayout->addWidget(
        flag(QStringLiteral("stock_yjcr_bs"), QStringLiteral("使用结存"), kYes, kNo, carry));
    carryLayout->addStretch();
    layout->addWidget(carry, 3, 0, 1, 2);

    layout->addWidget(choice(QStringLiteral("xs_space"), QStringLiteral("空格快捷键设置"),
                             Choices{{QStringLiteral("YSD"), QStringLiteral("预售单")},
                                     {QStringLiteral("XSD"), QStringLiteral("销售单")}},
                             page),
                      3, 2, 1, 2);

    // How long a document stays locked by a program that stopped renewing its lock (it ended
    // abnormally, or lost its connection); one value for every computer of the installation.
    auto *locks = group(QStringLiteral("单据锁定"), page);
    auto *locksLayout = new QHBoxLayout(locks);
    locksLayout->addWidget(new QLabel(QStringLiteral("锁定时效(分钟):"), locks));
    locksLayout->addWidget(edit(QStringLiteral("lock_expiry_minutes"), locks));
    locksLayout->addStretch();
    layout->addWidget(locks, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    return page;
}

// Loading the values and checking the numbering lock are separate steps, so a failure of the first
// does not skip the second. If loading fails, the widgets stay as built.
void TForm_xt_xtcs::firstShow()
{
    if (database_ok(m_admin.load()))
        showValues();
    auto locked = m_admin.numberingLocked();
    // Numbering can be chosen only while it is not locked. A failed check leaves the group as it
    // was built, enabled.
    if (database_ok(locked))
        m_choices.value(QStringLiteral("code"))->setEnabled(!*locked);
    // The company tab is brought to the front before its first box gets the focus, as a box on a
    // hidden tab could not show it.
    m_pages->setCurrentIndex(0);
    m_edits.value(QStringLiteral("gsmc"))->setFocus();
}

// Fills every page from what m_admin has loaded. The company columns come from company(), those of
// the other three pages from parameters(); the matching rule is then split over its five boxes.
void TForm_xt_xtcs::showValues()
{
    for (const QString &column : ParametersAdmin::columns(ParameterPage::Company))
        setValueOf(column, m_admin.company().value(column));
    for (ParameterPage page : {ParameterPage::Purchase, ParameterPage::Sales, ParameterPage::Other})
        for (const QString &column : ParametersAdmin::columns(page))
            setValueOf(column, m_admin.parameters().value(column));
    const QString rule = m_admin.parameters().value(QStringLiteral("rkbz")).toString();
    // An empty rule is not parsed; the boxes then take the starting values of MatchingBoxes.
    const MatchingBoxes boxes =
        rule.isEmpty() ? MatchingBoxes{} : ParametersAdmin::matchingBoxes(rule);
    m_matchCode->setChecked(boxes.code);
    m_matchName->setChecked(boxes.name);
    m_matchModel->setChecked(boxes.model);
    m_matchOrigin->setChecked(boxes.origin);
    m_matchWarehouse->setChecked(boxes.warehouse);
}

// Finds the kind of widget from the map that holds the column and shows the value there. A missing
// key yields a null pointer from the maps of pointers, which moves the search on. A column that is
// neither registered nor listed as hidden is passed over silently.
void TForm_xt_xtcs::setValueOf(const QString &column, const QVariant &value)
{
    if (ChoiceGroup *g = m_choices.value(column)) {
        g->setValue(value.toString());
    } else if (m_flags.contains(column)) {
        const Flag &f = m_flags[column];
        // Compared as text, so "1" ticks an ordinary flag while an empty or null value unticks it.
        // For the swapped flags of the sales page "0" ticks the box.
        f.box->setChecked(value.toString() == f.on);
    } else if (m_colours.contains(column)) {
        setColour(column, colourNumber(value).value_or(0xFFFFFF));
    } else if (column == u"stock_yjcr") {
        bool ok = false;
        const int day = value.toString().toInt(&ok);
        // Tested here because the spin box alone would pull a wrong day to the nearest limit: a
        // stored 32 would show as 31. This way 32, 0 and empty text all become 25, while 1 and 31
        // are kept.
        m_carryForwardDay->setValue(ok && day >= 1 && day <= 31 ? day : 25);
    } else if (QLineEdit *e = m_edits.value(column)) {
        const QString text =
            ParametersAdmin::isNumberColumn(column) ? numberText(value) : value.toString();
        // A null "xsdj" gives empty text and shows 1.5; a stored 1.50000 shows as 1.5 and a stored
        // 0 as 0. Columns without a default simply stay empty.
        e->setText(text.isEmpty() && factorDefaults().contains(column)
                       ? factorDefaults().value(column)
                       : text);
    } else if (hiddenColumns().contains(column)) {
        m_hidden.insert(column, value);
    }
}

// The reverse of setValueOf, with the column kinds tried in the same order. It must give back what
// setValueOf can read again, so a new kind of widget needs a branch in both. Disabled widgets are
// read like enabled ones.
QVariant TForm_xt_xtcs::valueOf(const QString &column) const
{
    if (const ChoiceGroup *g = m_choices.value(column))
        return g->value();
    if (m_flags.contains(column)) {
        const Flag &f = m_flags[column];
        return f.box->isChecked() ? f.on : f.off;
    }
    // Written as decimal text: red, 0xFF0000, is returned as "16711680", which colourNumber reads
    // back to the same number.
    if (m_colours.contains(column))
        return QString::number(m_colourValues.value(column));
    if (column == u"stock_yjcr") {
        // Left empty it becomes 25.
        const QString text = m_carryForwardDay->cleanText().trimmed();
        return text.isEmpty() ? QStringLiteral("25") : text;
    }
    if (const QLineEdit *e = m_edits.value(column))
        return column == u"cbjmm" ? e->text() : e->text().trimmed(); // a password is taken as typed
    // A hidden column returns exactly the variant that was loaded; a column never loaded gives an
    // invalid one.
    return m_hidden.value(column);
}

// Saves one page: collect its columns, let m_admin store them, then refresh the window and tell
// the shell. Both failing ways out return before anything is cleared or announced, so the user's
// input stays in place to be corrected and saved again.
void TForm_xt_xtcs::savePage(ParameterPage page)
{
    QVariantMap values;
    // The matching rule is left out because no map knows it: valueOf would return an invalid
    // variant for it. The purchase page passes its five boxes alongside the map instead.
    for (const QString &column : ParametersAdmin::columns(page))
        if (column != u"rkbz")
            values.insert(column, valueOf(column));

    ParameterOutcome out;
    if (page == ParameterPage::Purchase) {
        MatchingBoxes boxes;
        boxes.code = m_matchCode->isChecked();
        boxes.name = m_matchName->isChecked();
        boxes.model = m_matchModel->isChecked();
        boxes.origin = m_matchOrigin->isChecked();
        boxes.warehouse = m_matchWarehouse->isChecked();
        out = m_admin.savePurchase(values, boxes);
    } else {
        out = m_admin.save(page, values);
    }
    // The two ways to fail are reported differently: Failed goes to the database error display,
    // while Refused is shown as an ordinary notice.
    if (out.kind == ParameterOutcome::Failed) {
        showDatabaseError(out.message);
        return;
    }
    if (out.kind == ParameterOutcome::Refused) {
        msg::notice(out.message);
        return;
    }
    // Done only after a successful save, so a refused one keeps the typed password. The emptied
    // box again matches its placeholder, and the next save does not send the same password a
    // second time.
    if (page == ParameterPage::Sales)
        m_edits.value(QStringLiteral("cbjmm"))->clear();
    if (page == ParameterPage::Other) // an emptied day now shows the 25 it was saved as
        m_carryForwardDay->setValue(values.value(QStringLiteral("stock_yjcr")).toInt());
    // Told only once the values are stored. The window stays open afterwards, so the user can go
    // on to another tab.
    m_shell.parametersChanged();
    msg::notice(ParametersAdmin::savedNotice(page));
}
