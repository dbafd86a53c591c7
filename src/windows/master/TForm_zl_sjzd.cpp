/*
 * Shows a set of lookup lists as tabs, with entry fields above a grid on each tab, and adds,
 * changes and deletes entries. buildPage creates a tab from its kind and stores the widgets as a
 * Page whose position in m_pages equals the tab index, so handlers pass that index around. A grid
 * is loaded when its tab becomes current in the visible dialog. Activating a row copies it into
 * the fields and records its id in chosenId, which a later change needs. The model page also has a
 * brand box whose id goes into its list query.
 */
#include "TForm_zl_sjzd.h"

#include "DatabaseError.h"
#include "Dictionary.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "Sql.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kModel = QStringLiteral("车型");
const QString kWarehouse = QStringLiteral("仓库");
const QString kPayment = QStringLiteral("付款方式");
const QString kInvoice = QStringLiteral("发票类型");
const QString kAccount = QStringLiteral("收支帐户");

// Makes object names unique per page: the name field of page 2 is "mc_2". The tab pages themselves
// count from 1, so that same page is "TabSheet3".
QString suffix(int index)
{
    return QStringLiteral("_") + QString::number(index);
}
} // namespace

TForm_zl_sjzd::TForm_zl_sjzd(Session &session, int page, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_zl_sjzd"));
    setCaption(QStringLiteral("数据字典"));
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_tabs);
    for (int i = 0; i < dictionary::kinds().size(); ++i)
        buildPage(i);
    // Clamps the requested page, so with 16 pages a request for 20 opens page 15 and -1 opens page
    // 0. The signal is connected afterwards, so this first selection loads nothing; firstShow does
    // that.
    m_tabs->setCurrentIndex(qBound(0, page, int(m_pages.size()) - 1));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (isVisible())
            listPage(index);
    });
}

// Builds one tab for the kind at this index. Widgets that a kind does not use stay null in its
// Page, and the other methods test those pointers to learn which fields the page has.
void TForm_zl_sjzd::buildPage(int index)
{
    Page p;
    p.kind = dictionary::kindOfPage(index);
    auto *page = new QWidget(m_tabs);
    page->setObjectName(QStringLiteral("TabSheet") + QString::number(index + 1));
    auto *v = new QVBoxLayout(page);
    auto *fields = new QGridLayout;
    v->addLayout(fields);
    int row = 0;

    if (p.kind == kModel) {
        auto *label = new QLabel(QStringLiteral("车型品牌:"), page);
        label->setObjectName(QStringLiteral("brandLabel"));
        label->installEventFilter(this);
        p.brand = new PinyinComboBox(page);
        p.brand->setObjectName(QStringLiteral("glid") + suffix(index));
        p.brand->setPickOnly(true);
        fields->addWidget(label, row, 0);
        fields->addWidget(p.brand, row++, 1);
        // The handler keeps the index and not the local p, because p is copied into m_pages at the
        // end and the list may move its elements as later pages are appended.
        connect(p.brand, &QComboBox::currentIndexChanged, this, [this, index](int) {
            Page &pg = m_pages[index];
            if (isVisible())
                listModels(pg);
        });
    }

    fields->addWidget(new QLabel(p.kind + QStringLiteral(":"), page), row, 0);
    p.name = new QLineEdit(page);
    p.name->setObjectName(QStringLiteral("mc") + suffix(index));
    fields->addWidget(p.name, row++, 1);

    if (dictionary::hasDefaultFlag(p.kind)) {
        // A kind with a default flag but no wording of its own below keeps this plain caption.
        QString text = QStringLiteral("默认");
        if (p.kind == kWarehouse)
            text = QStringLiteral("设置为默认仓库");
        else if (p.kind == kPayment)
            text = QStringLiteral("设置为默认付款方式");
        else if (p.kind == kInvoice)
            text = QStringLiteral("设置为默认发票类型");
        p.isDefault = new QCheckBox(text, page);
        p.isDefault->setObjectName(QStringLiteral("mr") + suffix(index));
        fields->addWidget(p.isDefault, row++, 1);
    }
    if (p.kind == kPayment) {
        p.paidAtOnce = new QCheckBox(QStringLiteral("标识为现金状态(当时结款)"), page);
        p.paidAtOnce->setObjectName(QStringLiteral("bs") + suffix(index));
        fields->addWidget(p.paidAtOnce, row++, 1);
        fields->addWidget(new QLabel(QStringLiteral("缺省帐户:"), page), row, 0);
        p.account = new PinyinComboBox(page);
        p.account->setObjectName(QStringLiteral("szzh") + suffix(index));
        fields->addWidget(p.account, row++, 1);
    }
    if (p.kind == kInvoice) {
        fields->addWidget(new QLabel(QStringLiteral("税率(%):"), page), row, 0);
        p.taxRate = new QLineEdit(page);
        // Shares the name "bs" with the paid-at-once box, as both edit the bs column: a 0/1 flag
        // for payment methods, a percentage for invoice types.
        p.taxRate->setObjectName(QStringLiteral("bs") + suffix(index));
        fields->addWidget(p.taxRate, row++, 1);
    }
    if (p.kind == kAccount) {
        fields->addWidget(new QLabel(QStringLiteral("期初金额:"), page), row, 0);
        p.opening = new MoneyEdit(page);
        p.opening->setObjectName(QStringLiteral("qcje") + suffix(index));
        fields->addWidget(p.opening, row++, 1);
        fields->addWidget(
            new QLabel(QStringLiteral("期初金额录入后不能修改，保存时请确认好！"), page), row++, 1);
    }

    auto *buttons = new QHBoxLayout;
    // Captures by reference, which is fine because it is called only while buildPage runs; the
    // click handlers below copy the index instead.
    auto button = [&](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(name + suffix(index));
        buttons->addWidget(b);
        return b;
    };
    QPushButton *saveButton = button(QStringLiteral("保存(&S)"), QStringLiteral("But_save"));
    QPushButton *editButton = button(QStringLiteral("修改(&E)"), QStringLiteral("But_edit"));
    QPushButton *deleteButton = button(QStringLiteral("删除(&D)"), QStringLiteral("But_del"));
    buttons->addStretch();
    v->addLayout(buttons);
    // Saving always adds a new entry, even after a row was copied into the fields; changing that
    // row takes the edit button, which passes true.
    connect(saveButton, &QPushButton::clicked, this, [this, index] { save(index, false); });
    connect(editButton, &QPushButton::clicked, this, [this, index] { save(index, true); });
    connect(deleteButton, &QPushButton::clicked, this, [this, index] { remove(index); });

    p.grid = new FooterGrid(page);
    p.grid->setObjectName(QStringLiteral("Grid") + suffix(index));
    QList<GridColumn> columns;
    GridColumn name(QStringLiteral("mc"), p.kind, 20);
    name.footer = FooterKind::Count;
    columns << name;
    if (p.kind == kPayment)
        columns << GridColumn("szzh", "缺省收支帐户", 14);
    if (p.kind == kWarehouse || p.kind == kPayment)
        columns << GridColumn("bs_show", "标识", 6);
    if (p.kind == kInvoice)
        columns << GridColumn("bs_rate", "税率(%)", 8);
    if (dictionary::hasDefaultFlag(p.kind))
        columns << GridColumn("mr_show", "默认", 6);
    if (p.kind == kAccount)
        columns << GridColumn("qcje", "期初金额", 12).money();
    // Footer title "合计" over a leading label column.
    GridColumn total(QStringLiteral("id_title"), QStringLiteral(""), 6);
    total.footer = FooterKind::Label;
    total.footerText = QStringLiteral("合计");
    // Put in front after the optional columns are collected, so the row number leads on every page
    // whatever else the kind shows.
    columns.prepend(total);
    p.grid->setColumns(columns);
    p.grid->setFooterAlwaysVisible(true);
    // The computed columns outlive this call, so they capture the grid pointer and the kind by
    // value and not the local p.
    FooterGrid *grid = p.grid;
    const QString kind = p.kind;
    p.grid->setComputedColumn(QStringLiteral("id_title"),
                              [grid](int row) { return QVariant(row + 1); });
    // The columns ending in _show and bs_rate do not come from the query; they are worked out from
    // the raw mr and bs values of the same row.
    p.grid->setComputedColumn(QStringLiteral("mr_show"), [grid](int row) {
        return QVariant(grid->value(row, QStringLiteral("mr")).toString() == QStringLiteral("1")
                            ? QStringLiteral("√")
                            : QString());
    });
    // The meaning of bs depends on the kind. A payment method shows Y for "1" and N otherwise; a
    // warehouse shows one mark for "1", another for "2" and a dash for the rest.
    p.grid->setComputedColumn(QStringLiteral("bs_show"), [grid, kind](int row) {
        const QString bs = grid->value(row, QStringLiteral("bs")).toString();
        if (kind == kPayment)
            return QVariant(bs == QStringLiteral("1") ? QStringLiteral("Y") : QStringLiteral("N"));
        if (bs == QStringLiteral("1"))
            return QVariant(QStringLiteral("●"));
        if (bs == QStringLiteral("2"))
            return QVariant(QStringLiteral("■"));
        return QVariant(QStringLiteral("－"));
    });
    // Converts the stored value to a number, so "13.00" shows as 13 and text that is no number
    // shows as 0.
    p.grid->setComputedColumn(QStringLiteral("bs_rate"), [grid](int row) {
        return QVariant(grid->value(row, QStringLiteral("bs")).toDouble());
    });
    v->addWidget(p.grid, 1);
    connect(p.grid, &FooterGrid::activated, this, [this, index](int r) { fillFields(index, r); });

    m_tabs->addTab(page, p.kind);
    // The tab and the Page are appended together. That keeps tab index and list index equal, which
    // listPage relies on when the tab widget reports a change.
    m_pages << p;
}

// Loads whichever tab is current by now, including one picked by showPage while the dialog was
// still hidden.
void TForm_zl_sjzd::firstShow()
{
    listPage(m_tabs->currentIndex());
}

// Ignores a page out of range. In a visible dialog the tab change triggers the load; asking for
// the page already in front changes nothing, so it is not reloaded.
void TForm_zl_sjzd::showPage(int page)
{
    if (page >= 0 && page < m_pages.size())
        m_tabs->setCurrentIndex(page);
}

// Refreshes the choices of the page's combo boxes first and then its grid, so entries just added
// on the brand or account page can be picked here.
void TForm_zl_sjzd::listPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    Page &p = m_pages[index];
    // The grid is about to be replaced, so an earlier choice must not remain the target of a
    // change.
    p.chosenId = 0;
    if (p.kind == kModel) {
        // Filling the box can change its current index, and each change would run listModels.
        // Signals stay blocked until the box is complete, and the early return has to unblock them
        // too.
        p.brand->blockSignals(true);
        p.brand->clearMatchList();
        auto q = sql::exec(m_session.db(), dictionary::listStatement(QStringLiteral("车型品牌")),
                           dictionary::listValues(m_session, QStringLiteral("车型品牌")));
        if (!database_ok(q)) {
            p.brand->blockSignals(false);
            return;
        }
        while (q->next())
            p.brand->addMatchItem(q->value(QStringLiteral("mc")).toString(),
                                  q->value(QStringLiteral("id")));
        p.brand->reset();
        p.brand->blockSignals(false);
    }
    // The default account is picked from the entries of the account kind, which are kept in the
    // same dictionary table and selected by lb.
    if (p.kind == kPayment) {
        database_ok(combobox_fill(m_session.db(), m_session.globals(),
                                  QStringLiteral("DataDictionary"), QStringLiteral("mc"), p.account,
                                  QStringLiteral("lb = ?"), {kAccount}));
    }
    if (p.kind == kModel) {
        listModels(p);
        return;
    }
    database_ok(p.grid->load(m_session.db(), dictionary::listStatement(p.kind),
                             dictionary::listValues(m_session, p.kind)));
}

// Gives the id behind the brand text. It is "0" when the page has no brand box, the text is empty
// or no item matches, so save can call it for every kind.
QString TForm_zl_sjzd::brandId(const Page &p) const
{
    if (!p.brand || p.brand->currentText().isEmpty())
        return QStringLiteral("0");
    const QVariant id = p.brand->matchData(p.brand->currentText());
    return id.isValid() ? id.toString() : QStringLiteral("0");
}

void TForm_zl_sjzd::listModels(Page &p)
{
    const QString brand = brandId(p);
    database_ok(p.grid->load(m_session.db(), dictionary::listStatement(p.kind, brand),
                             dictionary::listValues(m_session, p.kind, brand)));
}

// A double click on the brand label resets the brand box and lists the models again. Signals are
// blocked during the reset so that the list is loaded once, by the explicit call.
bool TForm_zl_sjzd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() == QStringLiteral("brandLabel") &&
        event->type() == QEvent::MouseButtonDblClick) {
        for (Page &p : m_pages) {
            if (p.kind == kModel) {
                p.brand->blockSignals(true);
                p.brand->reset();
                p.brand->blockSignals(false);
                listModels(p);
            }
        }
        return true;
    }
    return ShopDialog::eventFilter(watched, event);
}

// Copies a grid row into the entry fields and marks it as the one to change. A row outside the
// grid leaves fields and choice as they were.
void TForm_zl_sjzd::fillFields(int index, int row)
{
    Page &p = m_pages[index];
    if (row < 0 || row >= p.grid->rowCount())
        return;
    p.name->setText(p.grid->value(row, QStringLiteral("mc")).toString());
    if (p.isDefault)
        p.isDefault->setChecked(p.grid->value(row, QStringLiteral("mr")).toString() ==
                                QStringLiteral("1"));
    if (p.paidAtOnce)
        p.paidAtOnce->setChecked(p.grid->value(row, QStringLiteral("bs")).toString() ==
                                 QStringLiteral("1"));
    if (p.account)
        p.account->setText(p.grid->value(row, QStringLiteral("szzh")).toString());
    // Going through a number drops trailing zeros: "13.50" is put into the field as "13.5".
    if (p.taxRate)
        p.taxRate->setText(QString::number(p.grid->value(row, QStringLiteral("bs")).toDouble()));
    if (p.opening) {
        p.opening->setValue(p.grid->value(row, QStringLiteral("qcje")).toDouble());
        // The opening amount of an existing account cannot be edited; clearFields unlocks the
        // field again for the next new account.
        p.opening->setReadOnly(true);
    }
    p.chosenId = p.grid->value(row, QStringLiteral("id")).toLongLong();
}

// Returns the fields to the state for a new entry. The brand box is left alone, so several models
// can be entered under one brand in a row.
void TForm_zl_sjzd::clearFields(Page &p)
{
    p.name->clear();
    if (p.isDefault)
        p.isDefault->setChecked(false);
    if (p.paidAtOnce)
        p.paidAtOnce->setChecked(false);
    if (p.account)
        combobox_reset(p.account);
    if (p.taxRate)
        p.taxRate->clear();
    if (p.opening) {
        p.opening->setReadOnly(false);
        p.opening->setValue(0);
    }
    p.chosenId = 0;
}

// Adds an entry or changes the chosen one. If a check or the database call fails, the fields keep
// their contents so the user can correct them and try again.
void TForm_zl_sjzd::save(int index, bool modify)
{
    Page &p = m_pages[index];
    dictionary::Entry e;
    e.name = p.name->text();
    if (e.name.trimmed().isEmpty()) {
        msg::notice(QStringLiteral("【") + p.kind + QStringLiteral("】不能为空！"));
        p.name->setFocus();
        return;
    }
    // An id of 0 means no row was activated since the last listing, save or delete, so there is
    // nothing to change.
    if (modify && p.chosenId == 0) {
        msg::notice(QStringLiteral("请双击网格中你要修改的记录！"));
        p.grid->setFocus();
        return;
    }
    // A null box means the kind lacks this flag, which then counts as false.
    e.isDefault = p.isDefault && p.isDefault->isChecked();
    e.paidAtOnce = p.paidAtOnce && p.paidAtOnce->isChecked();
    if (p.account)
        e.account = p.account->text();
    if (p.taxRate)
        e.taxRate = p.taxRate->text();
    if (p.opening)
        e.openingAmount = p.opening->value();
    e.brandId = brandId(p);

    // Status::from turns the result of add into the same type modify gives, so one check serves
    // both.
    Status s = modify ? dictionary::modify(m_session, p.kind, p.chosenId, e)
                      : Status::from(dictionary::add(m_session, p.kind, e));
    if (!database_ok(s))
        return;
    clearFields(p);
    // If the grid never opened, for example because its first load failed, there is no query to
    // repeat and the list is started afresh.
    if (p.grid->isOpen())
        database_ok(p.grid->reload(m_session.db()));
    else if (p.kind == kModel)
        listModels(p);
    else
        listPage(index);
}

// Deletes the grid's current row, not the one in chosenId, so a row need not be activated first.
void TForm_zl_sjzd::remove(int index)
{
    Page &p = m_pages[index];
    if (!p.grid->hasRows() || p.grid->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("您确定要删除此条记录吗？"), MessageIcon::Information))
        return;
    if (!database_ok(
            dictionary::remove(m_session, p.grid->currentValue(QStringLiteral("id")).toLongLong())))
        return;
    // The deleted row may be the chosen one; forgetting the id stops a later change from
    // addressing it.
    p.chosenId = 0;
    database_ok(p.grid->reload(m_session.db()));
}
