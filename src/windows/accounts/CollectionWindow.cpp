#include "CollectionWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "Modal.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "PurchaseHistoryWindow.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "Settlement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const CollectionWindowKind &receivables_window()
{
    static const CollectionWindowKind k{&receivables(),
                                        QStringLiteral("TForm_zw_yszk_sk"),
                                        QStringLiteral("应收帐款(收款)"),
                                        QStringLiteral("客户名称:"),
                                        QStringLiteral("Customer"),
                                        QStringLiteral("DBGrid_sk"),
                                        QStringLiteral("结算金额"),
                                        QStringLiteral("己收金额"),
                                        QStringLiteral("收款总额："),
                                        QStringLiteral("自动收款"),
                                        QStringLiteral("手工收款"),
                                        QStringLiteral("TForm_zw_yszk_sk_zdsk"),
                                        QStringLiteral("TForm_zw_yszk_sk_sgsk"),
                                        QStringLiteral("收款"),
                                        QStringLiteral("xsqd_qk"),
                                        QStringLiteral("应收款(欠款)清单"),
                                        true,
                                        true};
    return k;
}

const CollectionWindowKind &payables_window()
{
    static const CollectionWindowKind k{&payables(),
                                        QStringLiteral("TForm_zw_yfzk_fk"),
                                        QStringLiteral("应付帐款(付款)"),
                                        QStringLiteral("供应商名:"),
                                        QStringLiteral("Supplier"),
                                        QStringLiteral("DBGrid_fk"),
                                        QStringLiteral("付款金额"),
                                        QStringLiteral("己付金额"),
                                        QStringLiteral("付款总额："),
                                        QStringLiteral("自动付款"),
                                        QStringLiteral("手工付款"),
                                        QStringLiteral("TForm_zw_yfzk_fk_zdfk"),
                                        QStringLiteral("TForm_zw_yfzk_fk_sgfk"),
                                        QStringLiteral("付款"),
                                        QStringLiteral("jhqd_qk"),
                                        QStringLiteral("应付款(欠款)清单"),
                                        false,
                                        false};
    return k;
}

namespace {

ListWindowSetup setupOf(const CollectionWindowKind &k)
{
    const MoneySide &s = *k.side;
    const bool customers = s.side == PartySide::Customer;
    ListWindowSetup setup;
    setup.className = k.className;
    setup.caption = k.caption;
    setup.gridName = k.gridName;
    setup.templateName = k.listTemplate;
    setup.columns = {
        GridColumn("selected", "选择", 5).label(QStringLiteral("合计")),
        GridColumn("zvdate", "业务日期", 10).count(),
        GridColumn(QStringLiteral("zvtime"),
                   customers ? QStringLiteral("时间") : QStringLiteral("日期"), 8),
        GridColumn("zvcode", "业务单号", 16),
        GridColumn(s.partyColumn,
                   customers ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"), 21),
        GridColumn(s.dueColumn, k.dueTitle, 11).money().sum(),
        GridColumn(s.paidColumn, k.paidTitle, 11).money().sum(),
        GridColumn(s.owedColumn, QStringLiteral("尚欠金额"), 11).money().sum(),
        GridColumn("fkfs", "付款方式", 10),
        GridColumn("fplx", "发票类型", 12),
        GridColumn("ywy", "业务员", 10),
        GridColumn("djbz", "单据备注", 28)};
    return setup;
}

QPushButton *pushButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

CollectionWindow::CollectionWindow(Session &session, const CollectionWindowKind &kind,
                                   QWidget *parent)
    : DocumentListWindow(session, setupOf(kind), parent), m_kind(kind)
{
    const MoneySide &side = *kind.side;
    m_party = addPartyFilter(kind.partyLabel, side.partyColumn, kind.partyTable);
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                    QStringLiteral("付款方式"));
    addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                    QStringLiteral("发票类型"));
    addLineFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"));
    addLineFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    m_dates->fromEdit()->setObjectName(QStringLiteral("rq1"));
    m_dates->toEdit()->setObjectName(QStringLiteral("rq2"));
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    addButton(QStringLiteral("单据明细"), QStringLiteral("But_djmx"), [this] { openDetail(); });
    addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"),
              [this] { printDocument(false); });
    if (kind.financePrint)
        addButton(QStringLiteral("打印财务单"), QStringLiteral("But_cwd"),
                  [this] { printDocument(true); });
    addExportButton();
    addPrintButton();
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表(单据)"),
                  side.side == PartySide::Customer ? QStringLiteral("xsd") : QStringLiteral("rkd"));
    addDesignItem(QStringLiteral("3.设计报表(清单)"), kind.listTemplate);
    addToggleItem(QStringLiteral("4.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("4.常用快捷键"));
    addCloseItem(QStringLiteral("5.关闭 (Esc)"));

    // The selection: ticked by a click or Space, in the order chosen.
    grid()->setComputedColumn(QStringLiteral("selected"), [this](int row) {
        return QVariant(m_selection.contains(row) ? QStringLiteral("√") : QString());
    });
    grid()->view()->installEventFilter(this);
    connect(grid()->view(), &QTableView::clicked, this,
            [this](const QModelIndex &index) { toggleRow(index.row()); });
    connect(grid(), &FooterGrid::loaded, this, [this] {
        m_selection.clear();
        m_all->setChecked(false);
        showFigures();
    });

    auto *panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("全中个数："), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setStyleSheet(QStringLiteral("color: blue"));
    panel->addWidget(m_count);
    panel->addWidget(new QLabel(kind.totalLabel, this));
    m_sum = new QLabel(QStringLiteral("0.00"), this);
    m_sum->setObjectName(QStringLiteral("selectedSum"));
    m_sum->setStyleSheet(QStringLiteral("color: red"));
    panel->addWidget(m_sum);
    m_all = new QCheckBox(QStringLiteral("全选"), this);
    m_all->setObjectName(QStringLiteral("C_all"));
    panel->addWidget(m_all);
    panel->addStretch();
    auto *automatic = pushButton(QStringLiteral("Btn1"), kind.automaticButton, this);
    auto *manual = pushButton(QStringLiteral("Btn2"), kind.manualButton, this);
    panel->addWidget(automatic);
    panel->addWidget(manual);
    bodyLayout()->addLayout(panel);
    connect(m_all, &QCheckBox::clicked, this, &CollectionWindow::selectAll);
    connect(automatic, &QPushButton::clicked, this, &CollectionWindow::collectAutomatically);
    connect(manual, &QPushButton::clicked, this, &CollectionWindow::collectManually);
}

void CollectionWindow::firstShow()
{
    DocumentListWindow::firstShow();
    // Opened, the window lists every open document of the shop.
    m_unfiltered = true;
    search();
    m_unfiltered = false;
}

std::optional<ListQuery> CollectionWindow::buildQuery()
{
    const MoneySide &side = *m_kind.side;
    SqlFilter f(engineOf(session().db()));
    f.add(open_documents_condition(side), {session().globals().ShopCode});
    if (!m_unfiltered) {
        addNameFilter(f, side.partyColumn, m_party->text());
        addBarFilters(f);
        m_dates->addTo(f, QStringLiteral("zvdate"));
    }
    const QString select = selectList({QStringLiteral("id"), QStringLiteral("zvcode")})
                               .replace(QStringLiteral("selected, "), QString())
                               .replace(QStringLiteral(", selected"), QString());
    return ListQuery{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") +
                         side.headerTable + f.where() + QStringLiteral(" ORDER BY id"),
                     f.values()};
}

bool CollectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleRow(grid()->currentRow());
        return true;
    }
    return DocumentListWindow::eventFilter(watched, event);
}

void CollectionWindow::toggleRow(int row)
{
    if (row < 0 || row >= grid()->rowCount())
        return;
    if (!m_selection.removeOne(row))
        m_selection.append(row);
    grid()->view()->viewport()->update();
    showFigures();
}

void CollectionWindow::selectAll(bool all)
{
    m_selection.clear();
    if (all)
        for (int r = 0; r < grid()->rowCount(); ++r)
            m_selection.append(r);
    grid()->view()->viewport()->update();
    showFigures();
}

void CollectionWindow::showFigures()
{
    qint64 cents = 0;
    for (int row : std::as_const(m_selection))
        cents += dialect::toCents(grid()->value(row, m_kind.side->owedColumn).toDouble());
    m_count->setText(QString::number(m_selection.size()));
    m_sum->setText(QString::number(double(cents) / 100.0, 'f', 2));
}

CollectionInput CollectionWindow::selectionInput() const
{
    const MoneySide &side = *m_kind.side;
    CollectionInput in;
    qint64 cents = 0;
    for (int row : m_selection) {
        in.ids << grid()->value(row, QStringLiteral("id")).toLongLong();
        in.numbers << grid()->value(row, QStringLiteral("zvcode")).toString();
        const QString party = grid()->value(row, side.partyColumn).toString();
        if (!in.parties.contains(party))
            in.parties << party;
        cents += dialect::toCents(grid()->value(row, side.owedColumn).toDouble());
    }
    in.shownTotal = double(cents) / 100.0;
    return in;
}

void CollectionWindow::collected()
{
    search();
}

void CollectionWindow::collectAutomatically()
{
    if (m_selection.isEmpty())
        return;
    openModal(new CollectionDialog(session(), *this, false, this));
}

void CollectionWindow::collectManually()
{
    const bool customers = m_kind.side->side == PartySide::Customer;
    if (m_selection.isEmpty()) {
        msg::notice(customers ? QStringLiteral("请先选择您要结款的单据！")
                              : QStringLiteral("请先选择您要付款的单据！"));
        grid()->view()->setFocus();
        return;
    }
    if (selectionInput().parties.size() != 1) {
        msg::notice(collectnotice::mixedParties(*m_kind.side));
        return;
    }
    openModal(new CollectionDialog(session(), *this, true, this));
}

void CollectionWindow::openDetail()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    if (m_kind.side->side == PartySide::Customer) {
        SalesListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new SalesHistoryWindow(session(), SalesList::PartHistory, r, this));
    } else {
        PurchaseListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new PurchaseHistoryWindow(session(), PurchaseList::PartHistory, r, this));
    }
}

void CollectionWindow::printDocument(bool finance)
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    report::print_document(
        session(),
        m_kind.side->side == PartySide::Customer ? report::DocumentSide::Sales
                                                 : report::DocumentSide::Purchase,
        grid()->currentValue(QStringLiteral("zvcode")).toString(), finance, this);
}

void CollectionWindow::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), m_kind.listTemplate, *grid(), m_kind.listTitle, this);
}

// --- the dialogs -------------------------------------------------------------------------------

namespace {

PinyinComboBox *pickList(const QString &name, QWidget *parent)
{
    auto *box = new PinyinComboBox(parent);
    box->setObjectName(name);
    box->setPickOnly(true);
    return box;
}

MoneyEdit *moneyBox(const QString &name, bool readOnly, QWidget *parent)
{
    auto *box = new MoneyEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    return box;
}

} // namespace

CollectionDialog::CollectionDialog(Session &session, CollectionWindow &window, bool manual,
                                   QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window), m_manual(manual),
      m_input(window.selectionInput())
{
    const CollectionWindowKind &k = window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    const QString verb = k.verb;
    setObjectName(manual ? k.manualDialog : k.automaticDialog);
    setCaption(manual ? k.manualButton : k.automaticButton);
    auto *form = new QFormLayout;
    if (manual) {
        auto *party = new QLabel(m_input.parties.value(0), this);
        party->setObjectName(QStringLiteral("partyName"));
        form->addRow(customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"), party);
    }
    m_total = moneyBox(QStringLiteral("skje"), true, this);
    m_total->setValue(m_input.shownTotal);
    form->addRow(manual && customers ? QStringLiteral("结算金额:") : verb + QStringLiteral("金额:"),
                 m_total);
    if (manual) {
        m_rate = moneyBox(QStringLiteral("yh_zk"), false, this);
        m_rate->setValue(1.0);
        m_discount = moneyBox(QStringLiteral("yh_je"), false, this);
        auto *discountRow = new QHBoxLayout;
        discountRow->addWidget(m_rate);
        discountRow->addWidget(new QLabel(QStringLiteral("折"), this));
        discountRow->addWidget(m_discount);
        form->addRow(QStringLiteral("优惠金额:"), discountRow);
        m_due = moneyBox(QStringLiteral("yfje"), true, this);
        m_due->setValue(m_input.shownTotal);
        form->addRow(customers ? QStringLiteral("应收总额:") : QStringLiteral("应付总额:"), m_due);
        m_paid = moneyBox(QStringLiteral("bcfk"), false, this);
        m_paid->setValue(m_input.shownTotal);
        form->addRow(QStringLiteral("本次") + verb + u':', m_paid);
        if (k.deposits) {
            m_useDeposit = new QCheckBox(QStringLiteral("使用预存款"), this);
            m_useDeposit->setObjectName(QStringLiteral("C_syylk"));
            auto *depositLabel = new QLabel(this);
            depositLabel->setObjectName(QStringLiteral("depositLabel"));
            auto deposit =
                customer_deposit(session.db(), session.globals(), m_input.parties.value(0));
            m_deposit = database_ok(deposit) ? *deposit : 0.0;
            depositLabel->setText(QStringLiteral("总额:") + QString::number(m_deposit, 'f', 2));
            auto *row = new QHBoxLayout;
            row->addWidget(m_useDeposit);
            row->addWidget(depositLabel);
            form->addRow(QString(), row);
            connect(m_useDeposit, &QCheckBox::toggled, this, &CollectionDialog::depositToggled);
        }
        connect(m_rate, &MoneyEdit::valueChanged, this, &CollectionDialog::rateChanged);
        connect(m_discount, &MoneyEdit::valueChanged, this, &CollectionDialog::discountChanged);
    }
    m_account = pickList(QStringLiteral("szzh"), this);
    form->addRow(customers ? QStringLiteral("收款帐户:") : QStringLiteral("付款帐户:"), m_account);
    m_method = pickList(QStringLiteral("fkfs"), this);
    form->addRow(QStringLiteral("付款方式:"), m_method);
    m_date = new QDateEdit(session.globals().today(), this);
    m_date->setObjectName(QStringLiteral("jkrq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(manual || !customers ? QStringLiteral("付款日期:") : QStringLiteral("收款日期:"),
                 m_date);
    m_receiver = pickList(QStringLiteral("skr"), this);
    form->addRow(customers ? QStringLiteral("收 款 人:") : QStringLiteral("付 款 人:"), m_receiver);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("bz"));
    form->addRow(QStringLiteral("备    注:"), m_remark);

    auto *ok = pushButton(QStringLiteral("But_sk"), verb + QStringLiteral("(&S)"), this);
    auto *close = pushButton(QStringLiteral("But_close"), QStringLiteral("关闭(Esc)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CollectionDialog::collect);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_method, &PinyinComboBox::itemChosen, this, &CollectionDialog::methodChosen);
}

void CollectionDialog::firstShow()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                              m_account, QStringLiteral("lb = ?"), {QStringLiteral("收支帐户")}));
    database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                              m_method, QStringLiteral("lb = ?"), {QStringLiteral("付款方式")}));
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              m_receiver, QStringLiteral("cny_bs = ? AND yxx_bs = ?"),
                              {QStringLiteral("1"), QStringLiteral("1")}));
    for (PinyinComboBox *box : {m_account, m_method, m_receiver})
        box->reset();
    (m_manual ? static_cast<QWidget *>(m_paid) : m_account)->setFocus();
}

void CollectionDialog::methodChosen(const QString &method)
{
    auto chosen = payment_method(m_session.db(), m_session.globals(), method);
    if (!database_ok(chosen))
        return;
    m_account->setText(*chosen ? (*chosen)->szzh : QString());
}

void CollectionDialog::rateChanged()
{
    const double total = m_total->value();
    m_discount->setValue(dialect::round2(total - m_rate->value() * total));
    discountChanged();
}

void CollectionDialog::discountChanged()
{
    const double due = dialect::round2(m_total->value() - m_discount->value());
    m_due->setValue(due);
    m_paid->setValue(due);
}

void CollectionDialog::depositToggled(bool used)
{
    if (used)
        m_paid->setValue(m_due->value());
    m_paid->setReadOnly(used);
}

void CollectionDialog::collect()
{
    const CollectionWindowKind &k = m_window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    CollectionInput in = m_input;
    in.szzh = m_account->text().trimmed();
    in.fkfs = m_method->text().trimmed();
    in.jkrq = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    in.skr = m_receiver->text().trimmed();
    in.bz = m_remark->text();
    if (!m_manual) {
        auto done = collect_automatically(m_session.db(), m_session.globals(), *k.side, in);
        if (!database_ok(done))
            return;
        if (done->kind != CollectionOutcome::Kind::Done) {
            msg::notice(collectnotice::changed());
            m_window.collected();
            reject();
            return;
        }
        msg::notice(customers ? QStringLiteral("自动结款成功！")
                              : QStringLiteral("自动付款成功！"));
        m_window.collected();
        accept();
        return;
    }
    if (collectManually(in))
        accept();
}

bool CollectionDialog::collectManually(CollectionInput base)
{
    const CollectionWindowKind &k = m_window.kind();
    const bool customers = k.side->side == PartySide::Customer;
    for (MoneyEdit *box : {m_rate, m_discount, m_paid})
        if (!box->commit())
            return false;
    if (base.fkfs.isEmpty()) {
        msg::notice(customers ? QStringLiteral("【付款方式】不能为空！")
                              : QStringLiteral("[付款方式]不能为空！"));
        m_method->setFocus();
        return false;
    }
    if (base.skr.isEmpty()) {
        msg::notice(customers ? QStringLiteral("【收款人】不能为空！")
                              : QStringLiteral("[付款人]不能为空！"));
        m_receiver->setFocus();
        return false;
    }
    ManualInput in;
    static_cast<CollectionInput &>(in) = base;
    in.discount = m_discount->value();
    in.bcfk = m_paid->value();
    in.useDeposit = m_useDeposit && m_useDeposit->isChecked();
    if (in.useDeposit && dialect::toCents(in.bcfk) > dialect::toCents(m_deposit)) {
        msg::notice(collectnotice::depositShort());
        return false;
    }
    const QString amount = QStringLiteral("￥") + QString::number(in.bcfk, 'f', 2);
    if (!msg::confirm(
            customers
                ? QStringLiteral("本次结款【") + amount + QStringLiteral("】您确定要结款吗？")
                : QStringLiteral("本次付款【") + amount + QStringLiteral("】您确定要付款吗？")))
        return false;
    // More tendered than due: keep the excess as deposit or hand it out as change.
    const double tendered = in.useDeposit ? m_deposit : in.bcfk;
    if (k.deposits &&
        std::llabs(dialect::toCents(tendered)) > std::llabs(dialect::toCents(m_due->value())))
        in.keepExcess = msg::confirm(QStringLiteral("[本次结款]大于[实收金额],选择找钱方式？\n\n"
                                                    "是—保存为预存款     否—找零"));
    auto done = collect_manually(m_session.db(), m_session.globals(), *k.side, in);
    if (!database_ok(done))
        return false;
    switch (done->kind) {
    case CollectionOutcome::Kind::DepositShort:
        msg::notice(collectnotice::depositShort());
        return false;
    case CollectionOutcome::Kind::Changed:
        msg::notice(collectnotice::changed());
        m_window.collected();
        reject();
        return false;
    case CollectionOutcome::Kind::Done:
        break;
    }
    msg::notice(customers ? QStringLiteral("手工结款成功！") : QStringLiteral("手工付款成功！"));
    m_window.collected();
    return true;
}

// --- the debt lists ------------------------------------------------------------------------------

namespace {

ListWindowSetup debtSetupOf(const MoneySide &side)
{
    const bool customers = side.side == PartySide::Customer;
    ListWindowSetup s;
    s.className =
        customers ? QStringLiteral("TForm_zw_yszk_qkqd") : QStringLiteral("TForm_zw_yfzk_fkqd");
    s.caption = customers ? QStringLiteral("欠款清单(应收款)") : QStringLiteral("付款清单(应付款)");
    s.templateName = customers ? QStringLiteral("xsqd_qk") : QStringLiteral("jhqd_qk");
    s.columns = {GridColumn("zvdate", "业务日期").label(QStringLiteral("合计")),
                 GridColumn("zvtime", "时间", 8).count(),
                 GridColumn("zvcode", "业务单号", 16),
                 GridColumn(side.partyColumn, "客户名称", 18),
                 GridColumn(customers ? QStringLiteral("lxdh") : QStringLiteral("dh"),
                            QStringLiteral("联系电话"), 12),
                 GridColumn(side.dueColumn,
                            customers ? QStringLiteral("结算金额") : QStringLiteral("应付金额"))
                     .money()
                     .sum(),
                 GridColumn(side.paidColumn,
                            customers ? QStringLiteral("己收金额") : QStringLiteral("己付金额"))
                     .money()
                     .sum(),
                 GridColumn(side.owedColumn, QStringLiteral("尚欠金额")).money().sum(),
                 GridColumn("fkfs", "付款方式"),
                 GridColumn("fplx", "发票类型"),
                 GridColumn("ywy", "业务员")};
    if (customers)
        s.columns << GridColumn("hkrq", "追款日期");
    s.columns << GridColumn("djbz", "单据备注", 24);
    return s;
}

} // namespace

DebtListWindow::DebtListWindow(Session &session, const MoneySide &side, QWidget *parent)
    : DocumentListWindow(session, debtSetupOf(side), parent), m_side(side)
{
    const bool customers = side.side == PartySide::Customer;
    m_party = addPartyFilter(customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"),
                             side.partyColumn,
                             customers ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                    QStringLiteral("付款方式"));
    addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                    QStringLiteral("发票类型"));
    addLineFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"));
    addLineFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);
    const QList<std::pair<QString, QString>> kinds =
        customers
            ? QList<std::pair<QString, QString>>{{QStringLiteral("XS"), QStringLiteral("销售")},
                                                 {QStringLiteral("YS"), QStringLiteral("预售")},
                                                 {QStringLiteral("DB"), QStringLiteral("调拨")},
                                                 {QStringLiteral("XT"), QStringLiteral("退货")}}
            : QList<std::pair<QString, QString>>{{QStringLiteral("RK"), QStringLiteral("入库")},
                                                 {QStringLiteral("RD"), QStringLiteral("调拨")},
                                                 {QStringLiteral("RT"), QStringLiteral("退货")}};
    addKindBoxes(
        kinds, [](const QString &) { return true; }, QStringLiteral("选择统计类别:"));
    addButton(customers ? QStringLiteral("销售明细") : QStringLiteral("进货明细"),
              QStringLiteral("But_mx"), [this] { openDetail(); });
    addExportButton();
    addPrintButton();
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), setup().templateName);
    addToggleItem(QStringLiteral("3.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("3.常用快捷键"));
    addCloseItem(QStringLiteral("4.关闭 (Esc)"));
    searchWhenShown(false);
}

std::optional<ListQuery> DebtListWindow::buildQuery()
{
    SqlFilter f(engineOf(session().db()));
    f.add(open_documents_condition(m_side), {session().globals().ShopCode});
    if (!addTickedKinds(f))
        return std::nullopt;
    if (const QString party = m_party->text().trimmed(); !party.isEmpty())
        addTextFilter(f, {m_side.partyColumn, m_side.partyColumn + QStringLiteral("_jm")}, party);
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    return ListQuery{QStringLiteral("SELECT ") + selectList({QStringLiteral("id")}) +
                         QStringLiteral(" FROM ") + m_side.headerTable + f.where() +
                         QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

void DebtListWindow::openDetail()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    if (m_side.side == PartySide::Customer) {
        SalesListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new SalesHistoryWindow(session(), SalesList::PartHistory, r, this));
    } else {
        PurchaseListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new PurchaseHistoryWindow(session(), PurchaseList::PartHistory, r, this));
    }
}

void DebtListWindow::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(),
                       m_side.side == PartySide::Customer ? QStringLiteral("应收款(欠款)清单")
                                                          : QStringLiteral("应付款(欠款)清单"),
                       this);
}
