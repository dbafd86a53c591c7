/*
 * Runs the window in which parts picked from a stock grid become lines of a document, for
 * customers and suppliers alike; the kind passed in decides captions, columns and tools. The stock
 * finder fills the upper grid, whose current row feeds the price labels and the commands on a
 * part. Add, edit and settlement dialogs get the window itself as their host and work through it.
 * Number, lock, lines and sums stay with the base class, whose virtual steps (reset, void, party
 * chosen or cleared) are extended here with stock, price level and credit. firstShow() completes
 * what the constructor leaves open.
 */
#include "SalesDocumentWindow.h"

#include "CostColumns.h"
#include "DatabaseError.h"
#include "DocumentLines.h"
#include "FooterGrid.h"
#include "GridDropDown.h"
#include "Messages.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "PurchaseHistoryWindow.h"
#include "ReceiptLines.h"
#include "ReceiptSettlement.h"
#include "Rights.h"
#include "SalesHistoryWindow.h"
#include "SalesLines.h"
#include "SalesPrices.h"
#include "Session.h"
#include "Settlement.h"
#include "StockFinder.h"
#include "TForm_kc_pjtp.h"
#include "TForm_xs_xsd_add.h"
#include "TForm_xs_xsd_cjg.h"
#include "TForm_xs_xsd_ckc.h"
#include "TForm_xs_xsd_edit.h"
#include "TForm_xs_xsd_jj.h"
#include "TForm_xs_xsd_js.h"
#include "TForm_xs_xsd_open.h"
#include "TForm_xs_xsd_search.h"
#include "TForm_xs_xsd_ydpj.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The line grid: the kind's extra columns first, then the sales columns.
QList<GridColumn> lineGridColumns(const DocumentWindowKind &kind)
{
    // The kind changes this list in three ways: its extra columns lead, it titles the price and
    // amount columns, and it may insert a second price and amount pair before the last three
    // columns.
    QList<GridColumn> columns;
    for (const ExtraLineColumn &extra : kind.extraLineColumns)
        columns << GridColumn(extra.field, extra.title, 4);
    columns << GridColumn("rno", "序号", 5).total() << GridColumn("pjbm", "配件编码", 14).count()
            << GridColumn("pjmc", "配件名称", 16) << GridColumn("cx", "车型")
            << GridColumn("cd", "产地", 8) << GridColumn("dw", "单位", 5)
            << GridColumn("sl", "数量", 7).sum()
            << GridColumn(QStringLiteral("xsdj"), kind.priceTitle).money()
            << GridColumn(QStringLiteral("xsje"), kind.amountTitle).money().sum();
    if (kind.billingColumns)
        columns << GridColumn("kddj", "开单单价").money()
                << GridColumn("kdje", "开单金额").money().sum();
    columns << GridColumn("ck", "仓库", 8) << GridColumn("hw", "货位", 8)
            << GridColumn("pjbz", "配件备注", 20);
    return columns;
}

void place(QGridLayout *grid, int row, int column, const QString &label, QWidget *box,
           QWidget *parent)
{
    // Each call fills two grid columns, label and box. Calls therefore step by two: pairs at 0, 2,
    // 4 and 6 leave column 8 for the search button.
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(box, row, column + 1);
}

PartyDocumentWindow::Setup setupOf(const DocumentWindowKind &kind, const BillingClerk &clerk)
{
    // Runs while the base class is still being constructed, so it may use its arguments only and
    // no member of the window.
    PartyDocumentWindow::Setup setup;
    setup.kind = kind.kind;
    setup.className = kind.className;
    setup.caption = kind.caption;
    setup.party = kind.party;
    // The party box keeps its name on either side.
    setup.partyBox = QStringLiteral("khmc");
    setup.partyGrid = QStringLiteral("GridEh_khmc");
    setup.linesGrid = QStringLiteral("GridEh_xsd");
    setup.lineColumns = lineGridColumns(kind);
    setup.oldRight = kind.oldRight;
    setup.voidRight = kind.voidRight;
    // An empty name is allowed: the base class then takes the current user.
    setup.maker = clerk.zdy;
    return setup;
}

} // namespace

// --- construction --------------------------------------------------------------------------------

SalesDocumentWindow::SalesDocumentWindow(Session &session, const DocumentWindowKind &kind,
                                         const BillingClerk &clerk, QWidget *parent)
    : PartyDocumentWindow(session, setupOf(kind, clerk), parent), m_kind(kind), m_clerk(clerk)
{
    // The base class has resolved the maker by now. Copying it back gives later readers of m_clerk
    // the same name as the maker box.
    if (m_clerk.zdy.isEmpty())
        m_clerk.zdy = makerName();
    // The order matters: menus and keys use the buttons and grids made in buildControls(), and
    // hideCustomerTools() looks up actions that buildMenus() creates.
    buildControls();
    buildMenus();
    buildKeys();
    if (m_kind.party == PartySide::Supplier)
        hideCustomerTools();
    setFixedSize(1016, 704);
}

void SalesDocumentWindow::hideCustomerTools()
{
    // Price levels, the customer's debt, orders and the sales price and reservation commands
    // belong to selling.
    for (QAbstractButton *level : m_levels->buttons())
        level->hide();
    // The labels are only hidden, not removed, so the methods that fill or clear them need no test
    // for the side.
    m_qkzje->hide();
    m_xsdj->hide();
    m_orders->hide();
    // The names must match those given in buildMenus(); a name that is not found is passed over
    // silently.
    for (const char *name : {"N_cjg", "N_ydpj"})
        if (auto *item = findChild<QAction *>(QString::fromLatin1(name))) {
            // Disabling stops the shortcut of the action, hiding takes it out of the menu.
            item->setEnabled(false);
            item->setVisible(false);
        }
}

SalesDocumentWindow::~SalesDocumentWindow() = default;

void SalesDocumentWindow::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    const bool customers = m_kind.party == PartySide::Customer;

    // Search and party boxes.
    m_finder = new StockFinder(session(), this, QStringLiteral("速查"));
    // The finder makes these widgets and the window lays them out. Both then work on the same
    // boxes and grid, so a text typed here needs no copying to the finder.
    m_pjmc = m_finder->nameBox();
    m_pjbm = m_finder->codeBox();
    m_cx = m_finder->modelBox();
    m_txm = m_finder->barcodeBox();
    m_search = m_finder->searchButton();
    m_stock = m_finder->grid();
    auto *top = new QGridLayout;
    place(top, 0, 0, QStringLiteral("配件名称:"), m_pjmc, this);
    place(top, 0, 2, QStringLiteral("配件编码:"), m_pjbm, this);
    place(top, 0, 4, QStringLiteral("车型:"), m_cx, this);
    place(top, 0, 6, QStringLiteral("条形码:"), m_txm, this);
    top->addWidget(m_search, 0, 8);

    place(top, 1, 0, customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"), m_party,
          this);
    place(top, 1, 2, QStringLiteral("电话:"), m_phone, this);
    place(top, 1, 4, QStringLiteral("联系人:"), m_contact, this);
    place(top, 1, 6, QStringLiteral("制单员:"), m_maker, this);
    place(top, 2, 0, QStringLiteral("业务单号:"), m_number, this);

    m_qkzje = new QLabel(this);
    m_qkzje->setObjectName(QStringLiteral("L_qkzje"));
    m_qkzje->setToolTip(QStringLiteral("欠款总金额"));
    m_qkzje->setStyleSheet(QStringLiteral("color: navy;"));
    m_xsdj = new QLabel(this);
    m_xsdj->setObjectName(QStringLiteral("L_xsdj"));
    m_xsdj->setToolTip(QStringLiteral("上次销售单价"));
    m_xsdj->setStyleSheet(QStringLiteral("color: red;"));
    m_jhdj = new QLabel(this);
    m_jhdj->setObjectName(QStringLiteral("L_jhdj"));
    m_jhdj->setToolTip(QStringLiteral("隐含成本单价"));
    m_jhdj->setStyleSheet(QStringLiteral("color: black;"));
    top->addWidget(m_qkzje, 2, 2, 1, 2);
    top->addWidget(m_xsdj, 2, 4, 1, 2);
    top->addWidget(m_jhdj, 2, 6, 1, 2);

    // Price levels: A, B, C, D and the plain retail price (down by default).
    auto *levels = new QHBoxLayout;
    m_levels = new QButtonGroup(this);
    // One level is down at a time; pressing another releases it.
    m_levels->setExclusive(true);
    const QList<std::pair<QString, QString>> levelButtons = {
        {QStringLiteral("buta"), QStringLiteral("A")},
        {QStringLiteral("butb"), QStringLiteral("B")},
        {QStringLiteral("butc"), QStringLiteral("C")},
        {QStringLiteral("butd"), QStringLiteral("D")},
        {QStringLiteral("but"), QString()}};
    for (const auto &[name, level] : levelButtons) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setText(level.isEmpty() ? QStringLiteral("零") : level);
        // The level is kept as a property because the caption cannot serve: the plain price has
        // the empty level but shows a character.
        b->setProperty("level", level);
        // A click on a level leaves the keyboard focus in the box being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        m_levels->addButton(b);
        levels->addWidget(b);
    }
    connect(m_levels, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton *b) { m_priceLevel = b->property("level").toString(); });
    setPriceLevel(QString());
    levels->addStretch();
    top->addLayout(levels, 2, 8);
    outer->addLayout(top);

    // Command buttons.
    auto *buttons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen.
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    // The base class made these two without a place in a layout; they lead the row.
    buttons->addWidget(m_old);
    buttons->addWidget(m_void);
    m_edit = button(QStringLiteral("But_3"), QStringLiteral("修改配件(&E)"));
    m_delete = button(QStringLiteral("But_4"), QStringLiteral("删除配件(&D)"));
    m_settle = button(QStringLiteral("But_js"), m_kind.settleButton);
    m_urgent = button(QStringLiteral("But_9"), QStringLiteral("急件(&J)"));
    // A kind without urgent parts has no urgent button.
    m_urgent->setVisible(!m_kind.urgentDialog.isEmpty());
    m_advanced = button(QStringLiteral("But_0"), QStringLiteral("查询(Ins)"));
    m_history = button(QStringLiteral("But_6"), QStringLiteral("销售历史(&X)"));
    m_orders = button(QStringLiteral("But_8"), QStringLiteral("订单查询(&Y)"));
    m_purchases = button(QStringLiteral("But_7"), QStringLiteral("进货历史(&R)"));
    m_menuButton = button(QStringLiteral("But_5"), QStringLiteral("功能按钮"));
    buttons->addStretch();
    outer->addLayout(buttons);

    // Stock grid (upper) and line grid (lower).
    outer->addWidget(m_stock, 3);

    // The stretch factors share the free height 3 to 2: of 500 pixels the stock grid gets about
    // 300 and the lines about 200.
    outer->addWidget(m_lines, 2);

    // m_void is missing from these connections because the base constructor has connected it; a
    // second connection would run the command twice on one click.
    connect(m_old, &QPushButton::clicked, this, &SalesDocumentWindow::openOldDocument);
    connect(m_edit, &QPushButton::clicked, this, &SalesDocumentWindow::editLine);
    connect(m_delete, &QPushButton::clicked, this, &SalesDocumentWindow::deleteLine);
    connect(m_settle, &QPushButton::clicked, this, &SalesDocumentWindow::settle);
    connect(m_urgent, &QPushButton::clicked, this, &SalesDocumentWindow::urgentPart);
    connect(m_advanced, &QPushButton::clicked, this, [this] { openAdvancedSearch(); });
    // The reservation list and the purchase history of the current part, searched at once.
    const auto openPurchaseList = [this](PurchaseList list) {
        PurchaseListRequest r;
        r.pjbm = m_stock->currentValue(QStringLiteral("pjbm")).toString();
        r.pjmc = m_stock->currentValue(QStringLiteral("pjmc")).toString();
        r.atOnce = true;
        openModal(new PurchaseHistoryWindow(session(), list, r, this));
    };
    // The helper is captured by value, as the local object is gone once this method returns.
    connect(m_orders, &QPushButton::clicked, this,
            [openPurchaseList] { openPurchaseList(PurchaseList::Reservations); });
    connect(m_purchases, &QPushButton::clicked, this,
            [openPurchaseList] { openPurchaseList(PurchaseList::PartHistory); });
    connect(m_history, &QPushButton::clicked, this, &SalesDocumentWindow::partSalesHistory);

    connect(m_finder, &StockFinder::chosen, this, &SalesDocumentWindow::addLine);
    connect(m_finder, &StockFinder::costToggleRequested, this,
            &SalesDocumentWindow::toggleCostColumn);
    connect(m_finder, &StockFinder::advancedSearchRequested, this,
            [this] { openAdvancedSearch(); });
    connect(m_stock, &FooterGrid::activated, this, [this](int) { addLine(); });
    // The price labels follow the row as well as a fresh load, since new rows can put another part
    // under an unchanged row number.
    connect(m_stock, &FooterGrid::currentRowChanged, this, [this](int) { stockRowChanged(); });
    connect(m_stock, &FooterGrid::loaded, this, &SalesDocumentWindow::stockRowChanged);
    connect(m_lines, &FooterGrid::activated, this, [this](int) { editLine(); });

    // Has to follow the creation of all the boxes, because it searches the children that exist at
    // this moment.
    watchHomeKey();
    // watchHomeKey() leaves the party box out; it needs the filter for the 0 key handled in
    // eventFilter().
    m_party->installEventFilter(this);
}

void SalesDocumentWindow::buildMenus()
{
    // The command menu of "功能按钮": the first two items carry the window's Ctrl+N / Ctrl+S.
    m_commands = new QMenu(this);
    newAction()->setText(QStringLiteral("1.新建单据        Ctrl+N"));
    saveAction()->setText(QStringLiteral("2.保存(未出库)    Ctrl+S"));
    m_commands->addAction(newAction());
    m_commands->addAction(saveAction());
    m_commands->addSeparator();
    auto item = [this](QMenu *menu, const QString &name, const QString &text,
                       const QKeySequence &keys, void (SalesDocumentWindow::*slot)()) {
        std::function<void()> run;
        // Window and method pointer are captured by value, so the command stays valid after this
        // method ends. Without a slot the function is left empty.
        if (slot)
            run = [this, slot] { (this->*slot)(); };
        return commandItem(menu, name, text, keys, std::move(run));
    };
    item(m_commands, QStringLiteral("N_locate"), QStringLiteral("3.定位查询        Ctrl+F"),
         QKeySequence(Qt::CTRL | Qt::Key_F), &SalesDocumentWindow::locateLine);
    item(m_commands, QStringLiteral("N_dictionary"), QStringLiteral("4.数据字典        Ctrl+J"),
         QKeySequence(Qt::CTRL | Qt::Key_J), &SalesDocumentWindow::openDictionary);
    item(m_commands, QStringLiteral("N_customers"), QStringLiteral("5.客户档案        Ctrl+D"),
         QKeySequence(Qt::CTRL | Qt::Key_D), &SalesDocumentWindow::openPartyRecords);
    item(m_commands, QStringLiteral("N_export"), QStringLiteral("6.导出EXCEL       Ctrl+X"),
         QKeySequence(Qt::CTRL | Qt::Key_X), &SalesDocumentWindow::exportLines);
    m_commands->addSeparator();
    item(m_commands, QStringLiteral("N_history"), QStringLiteral("7.销售历史(所有客户) F12"),
         QKeySequence(Qt::Key_F12), &SalesDocumentWindow::customerSalesHistory);
    dropDownMenu(m_menuButton, m_commands);

    // The stock grid's pop-up menu.
    m_stockMenu = new QMenu(this);
    item(m_stockMenu, QStringLiteral("N_ckc"), QStringLiteral("查库存        F2"),
         QKeySequence(Qt::Key_F2), &SalesDocumentWindow::checkStock);
    item(m_stockMenu, QStringLiteral("N_cjg"), QStringLiteral("查价格        F3"),
         QKeySequence(Qt::Key_F3), &SalesDocumentWindow::checkPrice);
    item(m_stockMenu, QStringLiteral("N_cktp"), QStringLiteral("查图片        F4"),
         QKeySequence(Qt::Key_F4), &SalesDocumentWindow::showPicture);
    m_stockMenu->addSeparator();
    item(m_stockMenu, QStringLiteral("N_ydpj"), QStringLiteral("预订配件      F5"),
         QKeySequence(Qt::Key_F5), &SalesDocumentWindow::reservePart);
    m_stockMenu->addSeparator();
    // This command goes straight to the finder, so it bypasses the helper, which takes methods of
    // the window only.
    commandItem(m_stockMenu, QStringLiteral("N_refresh"), QStringLiteral("刷新          F6"),
                QKeySequence(Qt::Key_F6), [this] { m_finder->refresh(); });
    m_stockMenu->addSeparator();
    auto *saveLayout = new QAction(QStringLiteral("保存个性设置"), this);
    saveLayout->setObjectName(QStringLiteral("N_saveLayout"));
    connect(saveLayout, &QAction::triggered, this, [this] { m_stock->saveLayout(); });
    m_stockMenu->addAction(saveLayout);
    auto *resetLayout = new QAction(QStringLiteral("恢复默认设置"), this);
    resetLayout->setObjectName(QStringLiteral("N_resetLayout"));
    connect(resetLayout, &QAction::triggered, this, [this] { m_stock->resetLayout(); });
    m_stockMenu->addAction(resetLayout);
    // Without this policy the view does not emit customContextMenuRequested, and the menu would
    // not open.
    m_stock->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_stock->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_stockMenu->popup(m_stock->view()->mapToGlobal(at)); });
}

void SalesDocumentWindow::buildKeys()
{
    auto key = [this](const QString &name, const QKeySequence &keys, std::function<void()> run) {
        keyAction(name, keys, std::move(run));
    };
    // Qt tells the main Return key from the Enter key of the number pad, so the quick search is
    // bound twice.
    key(QStringLiteral("K_quickSearch"), QKeySequence(Qt::CTRL | Qt::Key_Return),
        [this] { m_finder->quickSearch(); });
    key(QStringLiteral("K_quickSearch2"), QKeySequence(Qt::CTRL | Qt::Key_Enter),
        [this] { m_finder->quickSearch(); });
    key(QStringLiteral("K_advanced"), QKeySequence(Qt::Key_Insert),
        [this] { openAdvancedSearch(); });
    key(QStringLiteral("K_stockFocus"), QKeySequence(Qt::Key_PageUp),
        [this] { m_stock->view()->setFocus(); });
    key(QStringLiteral("K_linesFocus"), QKeySequence(Qt::Key_PageDown),
        [this] { m_lines->view()->setFocus(); });
    // Serves widgets that leave Home alone, such as buttons. Text boxes use the key themselves and
    // are covered by the event filter.
    key(QStringLiteral("K_customerFocus"), QKeySequence(Qt::Key_Home),
        [this] { m_party->setFocus(); });
    auto focusBox = [this](QWidget *box) {
        box->setFocus();
        // The old text is selected so that typing replaces it. A combo box has a line edit only
        // while it is editable, hence the null test.
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    };
    // focusBox is a local lambda, so each action keeps its own copy of it beside the window
    // pointer.
    key(QStringLiteral("K_alt1"), QKeySequence(Qt::ALT | Qt::Key_1),
        [=, this] { focusBox(m_pjbm); });
    key(QStringLiteral("K_alt2"), QKeySequence(Qt::ALT | Qt::Key_2),
        [=, this] { focusBox(m_pjmc); });
    key(QStringLiteral("K_alt3"), QKeySequence(Qt::ALT | Qt::Key_3), [=, this] { focusBox(m_cx); });
    key(QStringLiteral("K_alt4"), QKeySequence(Qt::ALT | Qt::Key_4),
        [=, this] { focusBox(m_txm); });
}

void SalesDocumentWindow::firstShow()
{
    // Centred, a little above the middle.
    if (QScreen *screen = this->screen()) {
        // Adding the screen's own origin keeps the window on its screen when there are several. On
        // a 1920 by 1080 screen at 0,0 a frame of 1016 by 704 goes to x = 904 / 2 - 1 = 451 and y
        // = 376 / 2 - 16 = 172.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2 - 1,
             area.top() + (area.height() - frameGeometry().height()) / 2 - 16);
    }
    Session &s = session();
    // The finder's grid is prepared, with its column file, before applyClerk() hides columns on
    // it.
    m_finder->prepare(objectName(), s.tempIni(QStringLiteral("GridColumns.ini")));
    applyClerk();
    loadLines();
    // toggleCostColumn() relies on this flag to know which way to switch, so it starts out as
    // hidden.
    m_costVisible = false;
    applyRights();
    // "1" starts in the part code box, "2" in the part name box; any other value, or none, starts
    // in the party box.
    const QString ckjd = s.globals().param(QStringLiteral("ckjd"));
    if (ckjd == u"1")
        m_pjbm->setFocus();
    else if (ckjd == u"2")
        m_pjmc->setFocus();
    else
        m_party->setFocus();
    // Comes last: a recovered document fills the boxes and lines, and the loadLines() call above
    // must not run over a half-finished window.
    recoverUnsaved();
}

void SalesDocumentWindow::applyRights()
{
    applyDocumentRights();
    // urgentPart() tests this enabled state again, so the right holds however the command is
    // reached.
    m_urgent->setEnabled(right_held(session().globals().UserRights, m_kind.urgentRight));
}

void SalesDocumentWindow::applyClerk()
{
    // The columns are hidden, not dropped: code can still read their values from the current row.
    for (const QString &column : m_clerk.hiddenPriceColumns)
        m_stock->setColumnHidden(column, true);
}

// --- document commands ------------------------------------------------------------------------

void SalesDocumentWindow::resetForNewDocument()
{
    // Reached through the base class whenever showReserved() gets a ready number, so leaving,
    // voiding and settling a document all pass here. The base constructor avoids this call, since
    // m_finder does not exist at that point.
    PartyDocumentWindow::resetForNewDocument();
    m_finder->clear();
    setPriceLevel(QString());
    // The three labels describe the former customer and part, so they go with them.
    m_qkzje->clear();
    m_xsdj->clear();
    m_jhdj->clear();
}

void SalesDocumentWindow::newDocument()
{
    auto result = document().newDocument(party());
    // A result without a value means that no number was reserved; the document on screen then
    // stays untouched.
    if (database_ok(result) && result->has_value())
        showReserved(**result);
}

void SalesDocumentWindow::saveDocument()
{
    database_ok(document().save(party()));
}

void SalesDocumentWindow::openOldDocument()
{
    // Leaving an opened document, or opening one through the kind's open-old dialog (where the
    // program has it). F8 goes through the same right as the button.
    if (!m_old->isEnabled())
        return;
    // Two tests, because a document with imported lines carries the leaving caption without having
    // been opened through openOld().
    if (memory().isOld() || leavingMode()) {
        leaveOldDocument();
        return;
    }
    // A null dialog means that the kind offers none, and the command ends quietly.
    if (QDialog *open = createOpenDialog())
        openModal(open);
}

bool SalesDocumentWindow::openDocument(const QString &number)
{
    auto opened = document().openOld(number, party());
    // A database error and a document that was not opened both give false, and the window keeps
    // its present document. True is returned only once the boxes and lines are shown.
    if (!database_ok(opened) || !opened->has_value())
        return false;
    showOpened(**opened);
    return true;
}

void SalesDocumentWindow::voidDocument()
{
    PartyDocumentWindow::voidDocument();
    // The base method does not tell whether the user agreed, so an open stock grid is read again
    // in either case. A grid that was not opened has nothing to renew.
    if (m_stock->isOpen())
        reloadStock();
}

void SalesDocumentWindow::settle()
{
    // Lines are checked before the party, so an empty document gets no message at all.
    if (!hasLineRow())
        return;
    // The name is compared trimmed, so a box holding only spaces counts as empty. The notice names
    // the side that is missing, and the focus goes where it can be filled in.
    if (partyName().isEmpty()) {
        msg::notice(m_kind.party == PartySide::Supplier ? receiptnotice::noSupplier()
                                                        : settlenotice::noCustomer());
        m_party->setFocus();
        return;
    }
    openModal(createSettlementDialog());
}

QDialog *SalesDocumentWindow::createAddDialog(qint64 stockId)
{
    // The window is passed twice: as the host the dialog works through, and as the Qt parent. The
    // other three factories do the same.
    return new TForm_xs_xsd_add(session(), *this, stockId, this);
}

QDialog *SalesDocumentWindow::createEditDialog(qint64 lineId)
{
    return new TForm_xs_xsd_edit(session(), *this, lineId, this);
}

QDialog *SalesDocumentWindow::createOpenDialog()
{
    return new TForm_xs_xsd_open(session(), *this, this);
}

QDialog *SalesDocumentWindow::createSettlementDialog()
{
    return new TForm_xs_xsd_js(session(), *this, this);
}

QString SalesDocumentWindow::shortcutText()
{
    const QStringList entries = {QStringLiteral(" 1. 查询［Ins］"),
                                 QStringLiteral("2.速查［Ctrl+Enter］"),
                                 QStringLiteral(" 3. 上框焦点［PgUp］"),
                                 QStringLiteral("4.下框焦点［PgDn］"),
                                 QStringLiteral(" 5. 客户名称焦点［Home］"),
                                 QStringLiteral("6.配件名称焦点［Alt+1］"),
                                 QStringLiteral(" 7. 配件编码焦点［Alt+2］"),
                                 QStringLiteral("8.车型焦点［Alt+3］"),
                                 QStringLiteral(" 9. 条形码焦点［Alt+4］"),
                                 QStringLiteral("10.结算［F1］"),
                                 QStringLiteral(" 11. 新建［Ctrl+N］"),
                                 QStringLiteral("12.保存［Ctrl+S］"),
                                 QStringLiteral(" 13. 销售配件查找［Ctrl+F］"),
                                 QStringLiteral("14.数据字典［Ctrl+J］"),
                                 QStringLiteral(" 15. 客户档案［Ctrl+D］"),
                                 QStringLiteral("16.导出EXCEL［Ctrl+X］"),
                                 QStringLiteral(" 17. 查库存［F2］"),
                                 QStringLiteral("18.查价格［F3］"),
                                 QStringLiteral(" 19. 查图片［F4］"),
                                 QStringLiteral("20.预订配件［F5］"),
                                 QStringLiteral(" 21. 刷新［F6］"),
                                 QStringLiteral("22.关闭［ESC］"),
                                 QStringLiteral(" 23. 锁定系统［Win+Del］"),
                                 QStringLiteral("24.强制退出［Win+F4］")};
    QStringList lines;
    // Two entries make one line, the first padded to 24 characters: 24 entries give 12 lines. Keep
    // the count even, because the condition leaves an unpaired last entry out.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        lines << entries.at(i).leftJustified(24) + entries.at(i + 1);
    return lines.join(QStringLiteral("\r\n\n")) + u'\r';
}

QString SalesDocumentWindow::moneyText(double amount)
{
    QLocale c(QLocale::Chinese, QLocale::China);
    // The amount is rounded to cents first, then written with grouping and two decimals: 1234.5
    // becomes ￥1,234.50.
    return QStringLiteral("￥") + c.toString(dialect::round2(amount), 'f', 2);
}

// --- SalesLineHost ------------------------------------------------------------------------------

double SalesDocumentWindow::proposedPrice(qint64 stockId) const
{
    const Session &s = session();
    auto price = proposed_sales_price(s.db(), s.globals(), customerName(), stockId, m_priceLevel);
    // A failed query proposes 0 after database_ok() has had the error, so a caller gets a number
    // in any case.
    return database_ok(price) ? *price : 0.0;
}

qint64 SalesDocumentWindow::currentStockId() const
{
    // 0 stands for "no stock row"; the commands on a part test hasStockRow() before they use the
    // id.
    return hasStockRow() ? m_stock->currentValue(QStringLiteral("id")).toLongLong() : 0;
}

void SalesDocumentWindow::reloadStock()
{
    m_finder->reload();
}

void SalesDocumentWindow::focusSearchBox()
{
    const QString box = session().globals().param(QStringLiteral("xs_kdjd")).trimmed();
    // The name box is the fallback for an empty or unknown setting; "BM", "CX" and "TXM" choose
    // the code, model or barcode box.
    QWidget *target = m_pjmc;
    if (box == u"BM")
        target = m_pjbm;
    else if (box == u"CX")
        target = m_cx;
    else if (box == u"TXM")
        target = m_txm;
    target->setFocus();
    // A target that is not a line edit is taken to be m_cx, whose inner edit exists only while the
    // combo box is editable.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->selectAll();
    else if (m_cx->lineEdit())
        m_cx->lineEdit()->selectAll();
}

// --- customer box -------------------------------------------------------------------------------

void SalesDocumentWindow::partyCleared()
{
    // The debt and the last price to the customer go with it.
    m_qkzje->clear();
    // The party box is empty by now, so the last price is asked again without a customer.
    stockRowChanged();
}

void SalesDocumentWindow::partyChosen(int row)
{
    FooterGrid *list = m_partyList->grid();
    // The base method makes the same check, but the name is read from the row before that method
    // is called.
    if (row < 0 || row >= list->rowCount())
        return;
    if (m_kind.party == PartySide::Supplier) {
        // A supplier has no credit to check.
        PartyDocumentWindow::partyChosen(row);
        return;
    }
    const QString name = list->value(row, QStringLiteral("khmc")).toString();
    const Session &s = session();
    // Credit is looked up before the base method fills the boxes, so a customer who may not trade
    // is turned away first.
    auto credit = customer_credit(s.db(), s.globals(), name);
    // Without an answer the choice is not carried out, and the boxes keep what they had.
    if (!database_ok(credit))
        return;
    // This refusal applies to every customer document, whereas the limit below is tested only for
    // kinds with creditCheck set.
    if (credit->stoppedTrading) {
        m_partyList->hide();
        msg::notice(settlenotice::stoppedTrading());
        refuseCustomer();
        return;
    }
    // A customer without a debt figure gets an empty label, so the figure of the customer before
    // does not linger.
    m_qkzje->setText(credit->debt ? moneyText(*credit->debt) : QString());
    if (m_kind.creditCheck && credit->overLimit()) {
        // The full name is put in first, so the box shows who the notice is about;
        // refuseCustomer() empties it afterwards.
        m_party->setText(name);
        m_partyList->hide();
        msg::notice(settlenotice::overCreditLimit());
        refuseCustomer();
        return;
    }
    // The base call comes first because stockRowChanged() asks for the last price under the name
    // now in the party box. The price level of the customer replaces one picked by hand.
    PartyDocumentWindow::partyChosen(row);
    setPriceLevel(customer_price_level(list->value(row, QStringLiteral("sjbz")).toString()));
    stockRowChanged();
}

void SalesDocumentWindow::refuseCustomer()
{
    // The box is emptied: nothing of an earlier customer stays beside it.
    m_party->clear();
    // Clearing the box from code does not emit textEdited, so partyTextChanged() does not run and
    // its work is done here by hand.
    m_phone->clear();
    m_contact->clear();
    m_party->setFocus();
    // Called after the box is empty, so the last price of the refused customer is not looked up.
    stockRowChanged();
}

void SalesDocumentWindow::setPriceLevel(const QString &level)
{
    // Stored here directly, because setChecked() does not raise buttonClicked, the signal that
    // records a level picked with the mouse. The group then releases the button that was down.
    m_priceLevel = level;
    for (QAbstractButton *b : m_levels->buttons())
        if (b->property("level").toString() == level)
            b->setChecked(true);
}

// --- stock-grid information -------------------------------------------------------------------

void SalesDocumentWindow::stockRowChanged()
{
    // Runs with no row as well, for example after an empty search; a price left standing would
    // seem to belong to the next part.
    if (!hasStockRow()) {
        m_jhdj->clear();
        m_xsdj->clear();
        return;
    }
    const Session &s = session();
    // The cost is read from the row even while its column is hidden, and hidden_cost() turns it
    // into the figure shown.
    m_jhdj->setText(moneyText(
        hidden_cost(s.globals(), m_stock->currentValue(QStringLiteral("jhdj")).toDouble())));
    auto last = last_sales_price(s.db(), s.globals(), customerName(), currentStockId());
    // Two layers again: a failed query and a part without an earlier sale both leave the label
    // blank. The error is not reported here, as this runs with each change of row.
    m_xsdj->setText(last && *last ? moneyText(**last) : QString());
}

void SalesDocumentWindow::toggleCostColumn()
{
    const Globals &g = session().globals();
    // The refusal comes before anything else, so a user without the right cannot switch the column
    // in either direction.
    if (cost_column_refused(g, m_clerk)) {
        msg::notice(QStringLiteral("您目前没有查看【进货单价】的权限！"));
        return;
    }
    const int column = column_index(*m_stock, QStringLiteral("jhdj"));
    // The grid may have no such column, and then there is nothing to switch.
    if (column < 0)
        return;
    // Hiding asks nothing; showing needs cost_price_check() to succeed, otherwise column and flag
    // stay as they are. The two must change together, because the history windows are told through
    // the flag whether to show costs.
    if (m_costVisible) {
        m_stock->setColumnHidden(column, true);
        m_costVisible = false;
    } else if (cost_price_check(g)) {
        m_stock->setColumnHidden(column, false);
        m_costVisible = true;
    }
}

// --- keys of the boxes and grids ----------------------------------------------------------------

bool SalesDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return PartyDocumentWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    // Digits from the number pad carry KeypadModifier, which is masked out: 0 counts from either
    // part of the keyboard, while Ctrl+0 does not.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;

    if (watched == m_party) {
        if (k == Qt::Key_0 && plain) {
            // A plain 0 in the party box is a command, not text. The box is read-only while the
            // search is open, and the callback unlocks it when the dialog finishes.
            m_party->setReadOnly(true);
            openAdvancedSearch([this] { m_party->setReadOnly(false); });
            // Consumes the key, so the digit does not end up in the name.
            return true;
        }
        return PartyDocumentWindow::eventFilter(watched, event);
    }
    return PartyDocumentWindow::eventFilter(watched, event);
}

// --- commands on the stock row ------------------------------------------------------------------

bool SalesDocumentWindow::hasStockRow() const
{
    return m_finder->hasRow();
}

void SalesDocumentWindow::addLine()
{
    // A line needs a part and a document to belong to; without a reserved number there is nothing
    // to attach it to.
    if (!hasStockRow() || !document().hasNumber())
        return;
    const Session &s = session();
    auto already = document_has_stock_line(s.db(), s.globals(), number(), currentStockId());
    // When it cannot be determined whether the part is already there, no line is offered.
    if (!database_ok(already))
        return;
    // The same part may stand on several lines; the question only guards against adding it twice
    // by accident.
    if (*already && !msg::confirm(QStringLiteral("此配件己经被添加，是否确认再次添加此配件！")))
        return;
    openModal(createAddDialog(currentStockId()));
}

void SalesDocumentWindow::openAdvancedSearch(std::function<void()> afterwards)
{
    openModal(new TForm_xs_xsd_search(
                  session(), m_kind.searchKind,
                  [this](const SqlCondition &found) {
                      // The dialog hands its condition over through this callback, not as a
                      // result. It is combined into the stock page's own condition and the finder
                      // shows the matching rows.
                      m_finder->showPage(stock_page_where(session().globals(), found));
                  },
                  this),
              [afterwards = std::move(afterwards)](int) {
                  // Runs whatever result the dialog ends with, so a cancelled search also releases
                  // the party box. The test is needed because most callers pass no function, and
                  // calling an empty one throws.
                  if (afterwards)
                      afterwards();
              });
}

void SalesDocumentWindow::checkStock()
{
    // The key works without a selected part too, so each command on the stock row makes this test
    // itself.
    if (!hasStockRow())
        return;
    openModal(new TForm_xs_xsd_ckc(session(), currentStockId(), this));
}

void SalesDocumentWindow::checkPrice()
{
    if (!hasStockRow())
        return;
    openModal(new TForm_xs_xsd_cjg(session(), *this, this));
}

void SalesDocumentWindow::reservePart()
{
    if (!hasStockRow())
        return;
    openModal(new TForm_xs_xsd_ydpj(session(), *this, this));
}

void SalesDocumentWindow::partSalesHistory()
{
    if (!hasStockRow())
        return;
    SalesListRequest r;
    r.pjbm = m_stock->currentValue(QStringLiteral("pjbm")).toString();
    r.pjmc = m_stock->currentValue(QStringLiteral("pjmc")).toString();
    // An empty party box leaves the customer out of the request; the part alone is then given.
    r.khmc = partyName();
    r.atOnce = true;
    r.quotations = m_kind.historyQuotations;
    // Passes on the present state of the cost column, so the history shows costs only if they are
    // visible here.
    r.costShown = m_costVisible;
    openModal(new SalesHistoryWindow(session(), SalesList::PartHistory, r, this));
}

void SalesDocumentWindow::customerSalesHistory()
{
    SalesListRequest r;
    r.khmc = partyName();
    // The search starts by itself only when a customer is named; otherwise the window opens and
    // waits for the user's own terms.
    r.atOnce = !r.khmc.isEmpty();
    r.costShown = m_costVisible;
    openModal(new SalesHistoryWindow(session(), SalesList::CustomerHistory, r, this));
}

void SalesDocumentWindow::urgentPart()
{
    // The kind, the user's right (through the button's state) and the document number are all
    // tested here, so the command is refused even if it is called without the button.
    if (m_kind.urgentDialog.isEmpty() || !m_urgent->isEnabled() || !document().hasNumber())
        return;
    openModal(new TForm_xs_xsd_jj(session(), *this, this));
}

void SalesDocumentWindow::showPicture()
{
    if (!hasStockRow())
        return;
    auto *picture = new TForm_kc_pjtp_yl(session(), this);
    // The picture is chosen before the dialog opens, so it comes up with the current part.
    picture->showPicture(int(currentStockId()));
    openModal(picture);
}

// --- line commands ------------------------------------------------------------------------------

void SalesDocumentWindow::editLine()
{
    if (!hasLineRow())
        return;
    // A line of a posted document moves stock when it changes.
    openModal(createEditDialog(currentLineId()), [this](int result) {
        // A cancelled edit has changed nothing, so the stock grid is spared a reload.
        if (result == QDialog::Accepted)
            reloadStock();
    });
}

void SalesDocumentWindow::deleteLine()
{
    if (!hasLineRow())
        return;
    if (!msg::confirm(QStringLiteral("您是否确认删除所选中的配件！")))
        return;
    const Session &s = session();
    // Sales and receipts delete their lines through separate functions, and the document kind
    // decides which one applies. Both take the document number along with the line id.
    const Status removed =
        document_kind(m_kind.kind).salesSide()
            ? sales_line_delete(s.db(), s.globals(), number(), currentLineId())
            : receipt_line_delete(s.db(), s.globals(), number(), currentLineId());
    // The lines are read again even after a failure, so the grid shows what the database holds and
    // not what was attempted.
    database_ok(removed);
    reloadLines();
    // Removing a line can change the quantity on hand, so an open stock grid is renewed as well.
    if (m_stock->isOpen())
        reloadStock();
}
