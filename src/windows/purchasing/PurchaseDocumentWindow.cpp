/*
 * Runs the window in which a purchase-side document is put together. Typing in the code or name
 * box searches for parts, a chosen row fills the entry panel, and adding it writes a line to the
 * database, after which the grid is read again. The commands then save, settle, delete or open
 * documents, mostly through modal dialogs that get this window as their host and call back into
 * it. The controls are built in the constructor, but their lists and the lines are loaded at the
 * first show.
 */
#include "PurchaseDocumentWindow.h"

#include "DatabaseError.h"
#include "FocusChain.h"
#include "FooterGrid.h"
#include "GridDropDown.h"
#include "Messages.h"
#include "Modal.h"
#include "PartForm.h"
#include "PinyinComboBox.h"
#include "PurchaseHistoryWindow.h"
#include "ReceiptLineForm.h"
#include "ReceiptSettlement.h"
#include "SalesLineDialog.h"
#include "Session.h"
#include "Settlement.h"
#include "TForm_jh_rkd_js.h"
#include "TForm_jh_rkd_open.h"
#include "TForm_jh_rkd_pjxg.h"
#include "TForm_zl_pjmc_xz.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The part search grid: code, name, model, origin, unit, quantity (summed), cost price,
// warehouse, shelf and remark.
QList<GridColumn> searchGridColumns()
{
    // lineGridColumns() starts from this list: it takes the first entry as the part code and looks
    // up "jhdj" by name. Keep "pjbm" first and "jhdj" present when changing the columns.
    return {GridColumn("pjbm", "配件编码", 14),
            GridColumn("pjmc", "配件名称", 16),
            GridColumn("cx", "车型"),
            GridColumn("cd", "产地", 8),
            GridColumn("dw", "单位", 5),
            GridColumn("sl", "数量", 7).sum(),
            GridColumn("jhdj", "进货单价").money(),
            GridColumn("ck", "仓库", 8),
            GridColumn("hw", "货位", 8),
            GridColumn("pjbz", "配件备注", 20)};
}

// The line grid: the search grid's columns with the row number first, the code counted, and the
// amount and selling price after the cost price.
QList<GridColumn> lineGridColumns()
{
    QList<GridColumn> columns = searchGridColumns();
    // Has to happen before the row number is prepended, because index 0 is the part code only
    // until then.
    columns[0] = columns[0].count();
    columns.prepend(GridColumn("rno", "序号", 5).total());
    // Finds the place right after the cost price. With the row number in front, "jhdj" is at index
    // 7, so afterCost becomes 8: the amount goes in at 8, the selling price at 9, and the
    // warehouse moves from 8 to 10. Without a "jhdj" column the index would end up past the end of
    // the list.
    qsizetype afterCost = 0;
    while (afterCost < columns.size() && columns.at(afterCost).field != u"jhdj")
        ++afterCost;
    ++afterCost;
    columns.insert(afterCost, GridColumn("jhje", "进货金额")
                                  .money()
                                  .sumOf(QStringLiteral("jhje"), QStringLiteral(",0.00")));
    columns.insert(afterCost + 1, GridColumn("xsdj", "销售单价").money());
    return columns;
}

// Runs as an argument of the base class constructor, before any member of the window exists, so it
// may use nothing but the kind's description.
PartyDocumentWindow::Setup setupOf(const PurchaseWindowKind &kind)
{
    PartyDocumentWindow::Setup setup;
    setup.kind = kind.kind;
    setup.className = kind.className;
    setup.caption = kind.caption;
    setup.party = PartySide::Supplier;
    setup.partyBox = QStringLiteral("gysmc");
    setup.partyGrid = QStringLiteral("GridEh_gysmc");
    setup.linesGrid = QStringLiteral("GridEh_rkd");
    setup.lineColumns = lineGridColumns();
    setup.oldRight = kind.oldRight;
    setup.voidRight = kind.voidRight;
    return setup;
}

// Qt marks the Enter key of the number pad with KeypadModifier, so that flag is masked out before
// the test. Enter with Ctrl, Shift or Alt held does not count.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// m_kind is a reference, so the description passed in must outlive the window. The controls come
// before the menu because buildMenu() attaches to m_menuButton, which buildControls() creates.
PurchaseDocumentWindow::PurchaseDocumentWindow(Session &session, const PurchaseWindowKind &kind,
                                               QWidget *parent)
    : PartyDocumentWindow(session, setupOf(kind), parent), m_kind(kind)
{
    buildControls();
    buildMenu();
    buildKeys();
    setFixedSize(1016, 704);
}

PurchaseDocumentWindow::~PurchaseDocumentWindow() = default;

// --- construction --------------------------------------------------------------------------------

void PurchaseDocumentWindow::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    // The supplier and the document.
    auto *top = new QGridLayout;
    // The boxes themselves come from the base class; here they are only placed. Box i has its
    // label in column 2 * i and itself in the next one, so the document number, the fifth, takes
    // columns 8 and 9.
    const QList<std::pair<QString, QWidget *>> boxes = {{QStringLiteral("供应商名:"), m_party},
                                                        {QStringLiteral("电话:"), m_phone},
                                                        {QStringLiteral("联系人:"), m_contact},
                                                        {QStringLiteral("制单员:"), m_maker},
                                                        {QStringLiteral("业务单号:"), m_number}};
    for (int i = 0; i < boxes.size(); ++i) {
        top->addWidget(new QLabel(boxes[i].first, this), 0, 2 * i);
        top->addWidget(boxes[i].second, 0, 2 * i + 1);
    }
    outer->addLayout(top);

    // The entry panel and its two buttons.
    m_entry = new PartForm(session(), receipt_line_fields(), this, 4);
    receipt_line_prepare(*m_entry);
    // These pointers are used unchecked later on. The entry panel must therefore have a field for
    // each of these columns, of the widget type named in the cast, or the cast gives a null
    // pointer.
    m_pjbm = qobject_cast<QLineEdit *>(m_entry->field(QStringLiteral("pjbm")));
    m_pjmc = m_entry->nameBox();
    m_cxpp = qobject_cast<PinyinComboBox *>(m_entry->field(QStringLiteral("cxpp")));
    m_cx = qobject_cast<PinyinComboBox *>(m_entry->field(QStringLiteral("cx")));
    m_ck = qobject_cast<PinyinComboBox *>(m_entry->field(QStringLiteral("ck")));
    outer->addWidget(m_entry);
    auto *entryButtons = new QHBoxLayout;
    // Creates a button owned by the window, names it and appends it to the given row. The lambda
    // captures only `this`, and the row is passed in because two rows of buttons are built with
    // it.
    auto button = [this](QHBoxLayout *row, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    entryButtons->addStretch();
    m_add = button(entryButtons, QStringLiteral("But_tj"), QStringLiteral("添加(&S)"));
    m_clear = button(entryButtons, QStringLiteral("But_qc"), QStringLiteral("清除(&C)"));
    outer->addLayout(entryButtons);

    // The command buttons.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_old);
    buttons->addWidget(m_void);
    m_edit = button(buttons, QStringLiteral("But_3"), QStringLiteral("修改配件(&E)"));
    m_delete = button(buttons, QStringLiteral("But_4"), QStringLiteral("删除配件(&D)"));
    m_settle = button(buttons, QStringLiteral("But_js"), QStringLiteral("结算(F1)"));
    m_history = button(buttons, QStringLiteral("But_6"), QStringLiteral("入库历史(&R)"));
    // The purchase history of the current line's part (the order window ticks "订货" too),
    // searched at once.
    connect(m_history, &QPushButton::clicked, this, [this] {
        // With no current line the code and name stay empty, so the history opens without being
        // narrowed to a part.
        PurchaseListRequest r;
        if (m_lines->hasRows() && m_lines->currentRow() >= 0) {
            r.pjbm = m_lines->currentValue(QStringLiteral("pjbm")).toString();
            r.pjmc = m_lines->currentValue(QStringLiteral("pjmc")).toString();
        }
        r.atOnce = true;
        // Only kinds that have a history kind of their own ask for the order box to be ticked.
        r.orderKind = !m_kind.historyKind.isEmpty();
        openModal(new PurchaseHistoryWindow(session(), PurchaseList::PartHistory, r, this));
    });
    m_menuButton = button(buttons, QStringLiteral("But_5"), QStringLiteral("功能按钮"));
    buttons->addStretch();
    outer->addLayout(buttons);

    outer->addWidget(m_lines, 1);

    // The part search grid drops down under the code or the name box, whichever is typed in.
    m_partList = new GridDropDown(m_pjmc, QStringLiteral("GridEh_kc"), searchGridColumns());

    connect(m_old, &QPushButton::clicked, this, &PurchaseDocumentWindow::openOldDocument);
    connect(m_edit, &QPushButton::clicked, this, &PurchaseDocumentWindow::editLine);
    connect(m_delete, &QPushButton::clicked, this, &PurchaseDocumentWindow::deleteLine);
    connect(m_settle, &QPushButton::clicked, this, &PurchaseDocumentWindow::settle);
    connect(m_add, &QPushButton::clicked, this, &PurchaseDocumentWindow::addLine);
    connect(m_clear, &QPushButton::clicked, this, &PurchaseDocumentWindow::clearEntry);
    // The activated row number is ignored, since editLine() takes the selected line's id itself.
    connect(m_lines, &FooterGrid::activated, this, [this](int) { editLine(); });
    // textEdited is emitted for the user's typing only, not for setText(). That keeps
    // takeFoundPart() and clearEntry() from starting a new search when they write into these
    // boxes.
    connect(m_pjbm, &QLineEdit::textEdited, this,
            [this](const QString &t) { lookUp(PartSearchField::pjbm, t); });
    connect(m_pjmc, &QLineEdit::textEdited, this,
            [this](const QString &t) { lookUp(PartSearchField::pjmc, t); });
    connect(m_partList, &GridDropDown::chosen, this, &PurchaseDocumentWindow::takeFoundPart);
    // A brand can be picked through the combo box's own signal or through the pinyin one. Both
    // lead to the same slot, and running it twice for one choice gives the same result.
    connect(m_cxpp, &QComboBox::textActivated, this, &PurchaseDocumentWindow::brandChosen);
    connect(m_cxpp, &PinyinComboBox::itemChosen, this, &PurchaseDocumentWindow::brandChosen);
    // Again textEdited, so the selling prices are recalculated only when the user types a cost
    // price, not when a found part or clearEntry() fills the box.
    if (auto *price = qobject_cast<QLineEdit *>(m_entry->field(QStringLiteral("jhdj"))))
        connect(price, &QLineEdit::textEdited, this, &PurchaseDocumentWindow::purchasePriceEdited);

    // Enter and Left move between the fields; Enter in an empty name box opens the part names.
    enableFocusChain()->exemptEnter(m_pjmc);
    watchHomeKey();
}

void PurchaseDocumentWindow::buildMenu()
{
    m_commands = new QMenu(this);
    // The keys in these captions are plain text padded with spaces. Whoever changes a QKeySequence
    // below has to change the caption along with it.
    newAction()->setText(QStringLiteral("1.新建单据      Ctrl+N"));
    saveAction()->setText(QStringLiteral("2.保存(未入库)  Ctrl+S"));
    m_commands->addAction(newAction());
    m_commands->addAction(saveAction());
    commandItem(m_commands, QStringLiteral("N_locate"), QStringLiteral("3.定位查询      Ctrl+F"),
                QKeySequence(Qt::CTRL | Qt::Key_F), [this] { locateLine(); });
    commandItem(m_commands, QStringLiteral("N_dictionary"),
                QStringLiteral("4.数据字典      Ctrl+J"), QKeySequence(Qt::CTRL | Qt::Key_J),
                [this] { openDictionary(); });
    commandItem(m_commands, QStringLiteral("N_suppliers"), QStringLiteral("5.供应商档案    Ctrl+D"),
                QKeySequence(Qt::CTRL | Qt::Key_D), [this] { openPartyRecords(); });
    commandItem(m_commands, QStringLiteral("N_export"), QStringLiteral("6.导出EXCEL     Ctrl+X"),
                QKeySequence(Qt::CTRL | Qt::Key_X), [this] { exportLines(); });
    dropDownMenu(m_menuButton, m_commands);
}

void PurchaseDocumentWindow::buildKeys()
{
    // Selecting the old text lets the next key replace it. For a widget that is not a line edit
    // the cast gives null and only the focus moves.
    auto focusBox = [](QWidget *box) {
        box->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->selectAll();
    };
    keyAction(QStringLiteral("K_supplierFocus"), QKeySequence(Qt::Key_Home),
              [this] { m_party->setFocus(); });
    keyAction(QStringLiteral("K_linesFocus"), QKeySequence(Qt::Key_PageDown),
              [this] { m_lines->view()->setFocus(); });
    // The copy capture is needed for focusBox, a local that is gone once buildKeys() returns. The
    // boxes are read through `this` when the key is pressed.
    keyAction(QStringLiteral("K_alt1"), QKeySequence(Qt::ALT | Qt::Key_1),
              [=, this] { focusBox(m_pjbm); });
    keyAction(QStringLiteral("K_alt2"), QKeySequence(Qt::ALT | Qt::Key_2),
              [=, this] { focusBox(m_pjmc); });
}

void PurchaseDocumentWindow::firstShow()
{
    // Centred, a little above the middle.
    if (QScreen *screen = this->screen()) {
        // Measured against the whole screen, with left() and top() added so that it also works on
        // a second monitor. On a 1920 x 1080 screen at the origin, a frame of 1016 x 734 goes to x
        // = 452 - 1 = 451 and y = 173 - 16 = 157.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2 - 1,
             area.top() + (area.height() - frameGeometry().height()) / 2 - 16);
    }
    // The order matters. fillLists() puts the default warehouse into its box, and clearEntry()
    // carries that text over. focusFirstBox() has to follow clearEntry(), which sets the focus to
    // the code or name box on its own account.
    fillLists();
    loadLines();
    applyDocumentRights();
    clearEntry();
    focusFirstBox();
    recoverUnsaved();
}

void PurchaseDocumentWindow::fillLists()
{
    const Session &s = session();
    m_entry->fillChoices();
    // Brands remember their id, which narrows the models.
    database_ok(combobox_fill(s.db(), s.globals(), QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_cxpp, QStringLiteral("lb = ?"),
                              {QStringLiteral("车型品牌")}, QStringLiteral("id")));
    combobox_reset(m_cxpp);
    // There is no break, so if several warehouses are marked as default, the last one wins. If
    // none is, or the query fails, m_defaultWarehouse keeps its value, which is empty at first,
    // and that goes into the box.
    auto warehouses = dictionary_choices(s.db(), s.globals(), QStringLiteral("仓库"));
    if (database_ok(warehouses))
        for (const DictionaryChoice &w : *warehouses)
            if (w.isDefault)
                m_defaultWarehouse = w.name;
    m_ck->setText(m_defaultWarehouse);
}

void PurchaseDocumentWindow::focusFirstBox()
{
    // "1" starts at the code, "2" at the name, anything else at the supplier. clearEntry() reads
    // the same parameter but knows only code and name, so after an added line the focus stays in
    // the entry panel.
    const QString rkjd = session().globals().param(QStringLiteral("rkjd"));
    if (rkjd == u"1")
        m_pjbm->setFocus();
    else if (rkjd == u"2")
        m_pjmc->setFocus();
    else
        m_party->setFocus();
}

// --- the entry panel -------------------------------------------------------------------------

void PurchaseDocumentWindow::lookUp(PartSearchField field, const QString &text)
{
    // The list has to hang under the box being typed in, so it is moved before anything is loaded
    // or hidden.
    m_partList->setBox(field == PartSearchField::pjmc ? m_pjmc : m_pjbm);
    const Session &s = session();
    StockPage page;
    // The parameter "rkcx" picks the source of the search. The attribute search gives its page
    // directly, while the stock search can fail and is unpacked only after the check; on failure
    // the old list is hidden so that it does not show rows for an earlier text.
    if (s.globals().param(QStringLiteral("rkcx")) == u"1") {
        page = attribute_page_typed(engineOf(s.db()), s.globals(), field, text);
    } else {
        auto typed = stock_page_typed(s.db(), s.globals(), field, text);
        if (!database_ok(typed)) {
            m_partList->hide();
            return;
        }
        page = *typed;
    }
    // A page may say that there is nothing to list for this text; then no statement is run.
    if (page.closesList()) {
        m_partList->hide();
        return;
    }
    database_ok(m_partList->load(s.db(), page.query.statement, page.query.values));
}

void PurchaseDocumentWindow::takeFoundPart(int row)
{
    // The row is checked against the grid as it is now, so a choice that no longer has a row
    // changes nothing.
    FooterGrid *found = m_partList->grid();
    if (row < 0 || row >= found->rowCount())
        return;
    // The line is built by asking the chosen row for each column by name. A value the search grid
    // does not hold can only come from what its query delivers.
    ReceiptLine part =
        receipt_line_from([&](const QString &column) { return found->value(row, column); });
    part.sl = 0.0; // the quantity is typed next
    receipt_line_show(*m_entry, part);
    m_partList->hide();
    // The quantity is selected as well as focused, so typing replaces the zero that was just
    // shown.
    if (QWidget *quantity = m_entry->field(QStringLiteral("sl"))) {
        quantity->setFocus();
        if (auto *box = qobject_cast<QLineEdit *>(quantity))
            box->selectAll();
    }
}

void PurchaseDocumentWindow::brandChosen(const QString &brand)
{
    // The id was stored with each brand by fillLists(). Text that matches no brand has no id and
    // becomes "0", which showModels() takes as "no brand" and answers with the full list of
    // models.
    const QString id = m_cxpp->matchData(brand).toString();
    m_brandId = id.isEmpty() ? QStringLiteral("0") : id;
    showModels(m_brandId);
}

void PurchaseDocumentWindow::showModels(const QString &brandId)
{
    const Session &s = session();
    // Filling and resetting the box can disturb its text, so the text is kept and put back at the
    // end. It is put back even if the model is not among those of the chosen brand.
    const QString model = m_cx->text();
    // Brand "0" leaves out the condition on glid. With brand id "12", for example, only the models
    // whose glid is 12 are listed.
    if (brandId == u"0")
        database_ok(combobox_fill(s.db(), s.globals(), QStringLiteral("DataDictionary"),
                                  QStringLiteral("mc"), m_cx, QStringLiteral("lb = ?"),
                                  {QStringLiteral("车型")}));
    else
        database_ok(combobox_fill(s.db(), s.globals(), QStringLiteral("DataDictionary"),
                                  QStringLiteral("mc"), m_cx, QStringLiteral("lb = ? AND glid = ?"),
                                  {QStringLiteral("车型"), brandId}));
    combobox_reset(m_cx);
    m_cx->setText(model);
}

void PurchaseDocumentWindow::purchasePriceEdited()
{
    // Works out the five selling prices from the cost price as typed so far. This happens at each
    // edit and overwrites the prices in those boxes, including any entered by hand.
    const SellingPrices p =
        receipt_selling_prices(session().globals(), m_entry->number(QStringLiteral("jhdj")));
    for (const auto &[column, value] :
         {std::pair{"xsdj", p.xsdj}, std::pair{"pfdj", p.pfdj}, std::pair{"dbdj", p.dbdj},
          std::pair{"ycdj", p.ycdj}, std::pair{"wbdj", p.wbdj}})
        m_entry->setText(QString::fromLatin1(column), sales_line_number(value));
}

void PurchaseDocumentWindow::openPartNames()
{
    // The search list is closed before the modal dialog opens. A picked name goes into the panel
    // through the callback, and the focus returns to the name box whatever the dialog's result
    // was.
    m_partList->hide();
    openModal(new TForm_zl_pjmc_xz(
                  session(), m_kind.partNameTag,
                  [this](const QString &name) { m_entry->typeName(name); }, this),
              [this](int) { m_pjmc->setFocus(); });
}

void PurchaseDocumentWindow::addLine()
{
    // Lines are stored under the document's number, so nothing can be added before there is one.
    if (!document().hasNumber())
        return;
    const ReceiptLine line = receipt_line_entry(*m_entry);
    // The name and the warehouse are the two required entries. Blanks alone count as empty, and
    // the focus goes to the box that has to be filled.
    if (line.pjmc.trimmed().isEmpty()) {
        msg::notice(receiptlinenotice::noName());
        m_pjmc->setFocus();
        return;
    }
    if (line.ck.trimmed().isEmpty()) {
        msg::notice(receiptlinenotice::noWarehouse());
        m_ck->setFocus();
        return;
    }
    const Session &s = session();
    // Gives the id of the new line. On failure the method stops here and the entry panel keeps
    // what was typed, so the user can try again.
    auto id = receipt_line_add(s.db(), s.globals(), number(), line);
    if (!database_ok(id))
        return;
    // The new line's id positions the grid on it. The panel is cleared only after the line has
    // been stored.
    loadLines(*id);
    clearEntry();
}

void PurchaseDocumentWindow::clearEntry()
{
    // Read before the loop, which empties all the fields of the panel, the warehouse included. It
    // is put back below because successive lines usually go to the same place.
    const QString warehouse = m_ck->text();
    for (const PartFormField &f : receipt_line_fields())
        m_entry->setText(f.column, QString());
    // The number boxes show a formatted zero instead of being blank. This has to follow the loop
    // above, which would otherwise wipe the zeros again.
    for (const char *price : {"sl", "jhdj", "xsdj", "pfdj", "dbdj", "ycdj", "wbdj"})
        m_entry->setText(QString::fromLatin1(price), sales_line_number(0.0));
    m_ck->setText(warehouse);
    // The brand box is empty now, so the remembered id has to go back to "0" too, or the model
    // list would stay narrowed to the previous brand.
    m_brandId = QStringLiteral("0");
    showModels(m_brandId);
    // Undoes the "取消(&O)" caption that showLinesTaken() sets. Adding a line and starting a new
    // document pass through here as well as the clear button.
    m_old->setText(QStringLiteral("旧单(&O)"));
    if (session().globals().param(QStringLiteral("rkjd")) == u"1")
        m_pjbm->setFocus();
    else
        m_pjmc->setFocus();
}

// --- line commands
// --------------------------------------------------------------------------------

void PurchaseDocumentWindow::editLine()
{
    // Without a row there is no id to hand over. The dialog gets this window twice, as the host it
    // reports to and as its parent.
    if (!hasLineRow())
        return;
    openModal(new TForm_jh_rkd_pjxg(session(), *this, selectedLineId(), this));
}

void PurchaseDocumentWindow::deleteLine()
{
    if (!hasLineRow())
        return;
    if (!msg::confirm(QStringLiteral("您是否确认删除所选中的配件！")))
        return;
    const Session &s = session();
    // The lines are read again whether or not the deletion worked, so the grid shows what the
    // database holds.
    database_ok(receipt_line_delete(s.db(), s.globals(), number(), selectedLineId()));
    loadLines();
}

// --- document commands ------------------------------------------------------------------------

void PurchaseDocumentWindow::resetForNewDocument()
{
    PartyDocumentWindow::resetForNewDocument();
    m_partList->hide();
    clearEntry();
}

void PurchaseDocumentWindow::settle()
{
    // A settlement needs at least one line and a supplier. The dialog comes from a virtual method,
    // so a derived window can supply its own while these checks stay the same.
    if (!hasLineRow())
        return;
    if (partyName().isEmpty()) {
        msg::notice(receiptnotice::noSupplier());
        m_party->setFocus();
        return;
    }
    openModal(makeSettlementDialog());
}

QDialog *PurchaseDocumentWindow::makeSettlementDialog()
{
    return new TForm_jh_rkd_js(session(), *this, this);
}

QDialog *PurchaseDocumentWindow::makeOpenDialog()
{
    return new TForm_jh_rkd_open(session(), *this, this);
}

void PurchaseDocumentWindow::newDocument()
{
    if (!msg::confirm(purchasenotice::confirmNew(m_kind)))
        return;
    // The current document's header has to be stored before the next number is taken. If that
    // fails or is declined, the window stays on the document it has. The result is dereferenced
    // only after database_ok() has accepted it.
    auto saved = document().saveHeader(party());
    if (database_ok(saved) && *saved)
        showReserved(document().next(m_party->text()));
}

void PurchaseDocumentWindow::saveDocument()
{
    // Unlike newDocument(), saving asks for at least one line and does not move on to another
    // number.
    if (!hasLineRow())
        return;
    if (!msg::confirm(purchasenotice::confirmSave(m_kind)))
        return;
    // The document stays open, with its lock.
    database_ok(document().saveHeader(party()));
}

void PurchaseDocumentWindow::openOldDocument()
{
    // F8 goes through the same right as the button.
    if (!m_old->isEnabled())
        return;
    // The same button has two roles: in leaving mode it gives up the opened document, otherwise it
    // offers the dialog for choosing one.
    if (leavingMode()) {
        leaveOldDocument();
        return;
    }
    m_partList->hide();
    openModal(makeOpenDialog());
}

// --- PurchaseDocumentHost
// ---------------------------------------------------------------------------

void PurchaseDocumentWindow::reloadLines(qint64 selectLineId, bool focusLines)
{
    loadLines(selectLineId);
    if (focusLines)
        m_lines->view()->setFocus();
}

bool PurchaseDocumentWindow::openDocument(const QString &number)
{
    // The result has two layers: the database call may fail, or it may succeed without delivering
    // a document. In both cases the window is left untouched and false is returned; only then do
    // the two dereferences below become valid.
    auto opened = document().openOld(number, party());
    if (!database_ok(opened) || !opened->has_value())
        return false;
    showOpened(**opened);
    m_partList->hide();
    return true;
}

void PurchaseDocumentWindow::showOrderImported(const DocumentParty &supplier)
{
    // The boxes are filled first, then showLinesTaken() does the rest that both kinds of import
    // share.
    m_party->setText(supplier.name);
    m_phone->setText(supplier.phone);
    m_contact->setText(supplier.contact);
    showLinesTaken();
}

void PurchaseDocumentWindow::showLinesTaken()
{
    // Closes both drop-downs, the supplier's and the parts', before the lines are read again.
    m_partyList->hide();
    m_partList->hide();
    m_old->setText(QStringLiteral("取消(&O)"));
    loadLines();
}

void PurchaseDocumentWindow::afterSettlement()
{
    // One override answers both the host interface and the base class. The qualified name is
    // needed, as a plain call would end up here again.
    PartyDocumentWindow::afterSettlement();
}

// --- keys ---------------------------------------------------------------------------------------

bool PurchaseDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The name box is exempt from the focus chain's handling of Enter, so both cases are dealt
    // with here: an empty box opens the part names, otherwise the focus moves to the next field.
    if (watched == m_pjmc && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        if (m_pjmc->text().isEmpty())
            openPartNames();
        else if (QWidget *next = focusChain()->neighbour(m_pjmc, true))
            next->setFocus(Qt::TabFocusReason);
        // Reports the key as handled even when there is no next field, so that Enter goes no
        // further, for instance to a default button.
        return true;
    }
    return PartyDocumentWindow::eventFilter(watched, event);
}
