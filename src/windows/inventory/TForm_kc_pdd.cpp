/*
 * Runs the stocktake window: stock rows found in the upper grid become lines of the numbered
 * document below, where counts, prices and remarks are typed. DocumentModel holds the number and
 * the lock, while the window keeps unsaved line changes in m_counted and m_removed. writePending
 * sends those changes to the database and loadLines discards them, so commands that go on with the
 * document write first and reload afterwards. Settling writes and reloads the lines, then hands
 * over to its own dialog. Opening, leaving, voiding and posting a document end in showOpened or
 * showReserved, which bring the fields in line with the model.
 */
#include "TForm_kc_pdd.h"

#include "CostColumns.h"
#include "DatabaseError.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "GridExport.h"
#include "LineRules.h"
#include "Messages.h"
#include "Modal.h"
#include "PartyRecords.h"
#include "PinyinComboBox.h"
#include "Rights.h"
#include "SalesDocumentWindow.h"
#include "SalesPrices.h"
#include "Session.h"
#include "StockFinder.h"
#include "TForm_kc_pdd_js.h"
#include "TForm_kc_pdd_open.h"
#include "TForm_kc_pjtp.h"
#include "TForm_kh_da.h"
#include "TForm_xs_xsd_ckc.h"
#include "TForm_xs_xsd_search.h"
#include "TForm_xs_xsd_ydpj.h"
#include "TForm_zl_sjzd.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("盘点单");
// Codes looked up in the user's rights on the first show; they decide whether the buttons for old
// documents and for voiding are enabled.
const QString kOldRight = QStringLiteral("zv13");
const QString kVoidRight = QStringLiteral("zv14");

QList<GridColumn> lineColumns()
{
    // Of these columns pds, pddj and pjbz are made editable in buildControls. rno is computed from
    // the row position, and pdje is recalculated by countTyped whenever a count or price is typed.
    return {GridColumn("rno", "序号", 5).total(),
            GridColumn("pjbm", "配件编码", 14).count(),
            GridColumn("pjmc", "配件名称", 16),
            GridColumn("cx", "车型"),
            GridColumn("cd", "产地", 8),
            GridColumn("dw", "单位", 5),
            GridColumn("zms", "帐面数量", 8).sum(),
            GridColumn("zmdj", "帐面单价").money(),
            GridColumn("zmje", "帐面金额").money().sum(),
            GridColumn("pds", "实盘数量", 8).sum(),
            GridColumn("pddj", "实盘单价").money(),
            GridColumn("pdje", "实盘金额").money().sum(),
            GridColumn("pjbz", "备注", 20)};
}

void place(QGridLayout *grid, int row, int column, const QString &label, QWidget *box,
           QWidget *parent)
{
    // The label takes the given column and the box the one after it, so callers step by two: 0, 2,
    // 4, 6.
    auto *l = new QLabel(label, parent);
    l->setBuddy(box);
    grid->addWidget(l, row, column);
    grid->addWidget(box, row, column + 1);
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

bool isEnter(const QKeyEvent *key)
{
    // Keypad Enter carries the keypad modifier, which is masked out so that both Enter keys count.
    // With Ctrl, Shift or Alt held the answer is false, which leaves Ctrl+Enter to the quick
    // search.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TForm_kc_pdd::TForm_kc_pdd(Session &session, QWidget *parent)
    : DocumentWindow(session, parent), m_document(session, DocumentKind::Stocktake)
{
    setObjectName(QStringLiteral("TForm_kc_pdd"));
    setCaption(kCaption);
    // The controls come first: buildMenus attaches its menus to the button and the stock grid made
    // here, and the number box is filled just below.
    buildControls();
    buildMenus();
    // Asks for a number as soon as the window is built. A failure is reported and the window still
    // opens; adding lines is refused while the document has no number.
    database_ok(m_document.reserve());
    m_number->setText(m_document.number());
    // Keeps the document's lock renewed through refreshDocumentLock while the window is open.
    startLockHeartbeat(DocumentModel::heartbeatSeconds);
    resize(1016, 704);
}

TForm_kc_pdd::~TForm_kc_pdd() = default;

void TForm_kc_pdd::buildControls()
{
    // The finder supplies the search boxes, the search button and the stock grid; this window just
    // places them in its own layout.
    m_finder = new StockFinder(session(), this, QStringLiteral("查询"));
    auto *top = new QGridLayout;
    place(top, 0, 0, QStringLiteral("配件名称:"), m_finder->nameBox(), this);
    place(top, 0, 2, QStringLiteral("配件编码:"), m_finder->codeBox(), this);
    place(top, 0, 4, QStringLiteral("车型:"), m_finder->modelBox(), this);
    place(top, 0, 6, QStringLiteral("条形码:"), m_finder->barcodeBox(), this);
    top->addWidget(m_finder->searchButton(), 0, 8);

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("zvcode"));
    m_number->setReadOnly(true);
    m_number->setStyleSheet(QStringLiteral("color: red;"));
    m_maker = new QLineEdit(session().globals().CurrentUserName, this);
    m_maker->setObjectName(QStringLiteral("zdy"));
    m_maker->setReadOnly(true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("pdrq"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_zg = new PinyinComboBox(this);
    m_zg->setObjectName(QStringLiteral("zg"));
    m_pdy = new PinyinComboBox(this);
    m_pdy->setObjectName(QStringLiteral("pdy"));
    m_bz = new QLineEdit(this);
    m_bz->setObjectName(QStringLiteral("bz"));
    place(top, 1, 0, QStringLiteral("业务单号:"), m_number, this);
    place(top, 1, 2, QStringLiteral("制单员:"), m_maker, this);
    place(top, 1, 4, QStringLiteral("盘点日期:"), m_date, this);
    place(top, 2, 0, QStringLiteral("主管:"), m_zg, this);
    place(top, 2, 2, QStringLiteral("盘点员:"), m_pdy, this);
    place(top, 2, 4, QStringLiteral("备注:"), m_bz, this);
    // The current stock row's cost, disguised as the system parameters say.
    m_cost = new QLabel(this);
    m_cost->setObjectName(QStringLiteral("L_jhdj"));
    m_cost->setToolTip(QStringLiteral("隐含成本单价"));
    top->addWidget(m_cost, 1, 6, 1, 2);
    top->setColumnStretch(7, 1);

    auto *buttons = new QHBoxLayout;
    m_advanced = button(QStringLiteral("But_0"), QStringLiteral("查询(Ins)"), this);
    m_all = button(QStringLiteral("But_qp"), QStringLiteral("全盘"), this);
    m_old = button(QStringLiteral("But_1"), QStringLiteral("旧单(&O)"), this);
    m_old->setToolTip(QStringLiteral("快捷键:F8"));
    m_void = button(QStringLiteral("But_2"), QStringLiteral("作废(&Z)"), this);
    m_delete = button(QStringLiteral("But_4"), QStringLiteral("删除配件(&D)"), this);
    m_post = button(QStringLiteral("But_js"), QStringLiteral("盘点(F1)"), this);
    m_menuButton = button(QStringLiteral("But_5"), QStringLiteral("功能按钮"), this);
    for (QPushButton *b : {m_advanced, m_all, m_old, m_void, m_delete, m_post, m_menuButton})
        buttons->addWidget(b);
    buttons->addStretch();

    m_lines = new FooterGrid(this);
    m_lines->setObjectName(QStringLiteral("GridEh_pdd"));
    m_lines->setColumns(lineColumns());
    // Numbers lines by their position, starting at 1, so after a line is removed the numbers close
    // up without being stored.
    m_lines->setComputedColumn(QStringLiteral("rno"), [](int row) { return QVariant(row + 1); });
    // The lines are shown without paging because writePending and removeLine walk over the rows of
    // the grid and need the whole document there.
    m_lines->setPaging(false);
    for (const char *field : {"pds", "pddj", "pjbz"}) {
        const QString f = QString::fromLatin1(field);
        // The field name is captured as a copy, since the loop variable is gone by the time a cell
        // is edited. The handler, countTyped, decides whether the typed text is taken over.
        m_lines->setEditableColumn(
            f, [this, f](int row, const QString &text) { countTyped(row, f, text); });
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(top);
    outer->addLayout(buttons);
    // The stock grid and the lines share the spare height three to two.
    outer->addWidget(m_finder->grid(), 3);
    outer->addWidget(m_lines, 2);

    connect(m_finder, &StockFinder::chosen, this, &TForm_kc_pdd::addLine);
    connect(m_finder, &StockFinder::costToggleRequested, this, &TForm_kc_pdd::toggleCostColumn);
    connect(m_finder, &StockFinder::advancedSearchRequested, this,
            &TForm_kc_pdd::openAdvancedSearch);
    // The activated row number is ignored because addLine works on the finder's current row.
    connect(m_finder->grid(), &FooterGrid::activated, this, [this](int) { addLine(); });
    // Connected both to row changes and to loading, so the label also follows a new search result
    // and is emptied when the search finds nothing.
    const auto showCost = [this] {
        m_cost->setText(
            m_finder->hasRow()
                ? SalesDocumentWindow::moneyText(hidden_cost(
                      session().globals(),
                      m_finder->grid()->currentValue(QStringLiteral("jhdj")).toDouble()))
                : QString());
    };
    connect(m_finder->grid(), &FooterGrid::currentRowChanged, this, showCost);
    connect(m_finder->grid(), &FooterGrid::loaded, this, showCost);
    connect(m_advanced, &QPushButton::clicked, this, &TForm_kc_pdd::openAdvancedSearch);
    connect(m_all, &QPushButton::clicked, this, &TForm_kc_pdd::addAll);
    connect(m_old, &QPushButton::clicked, this, &TForm_kc_pdd::openOldDocument);
    connect(m_void, &QPushButton::clicked, this, &TForm_kc_pdd::voidStocktake);
    connect(m_delete, &QPushButton::clicked, this, &TForm_kc_pdd::removeLine);
    connect(m_post, &QPushButton::clicked, this, &TForm_kc_pdd::settle);
    // Lets eventFilter see the keys pressed in the lines grid before the view handles them.
    m_lines->view()->installEventFilter(this);
}

void TForm_kc_pdd::buildMenus()
{
    m_commands = new QMenu(this);
    // New and save are the actions of the base window; they are relabelled here and put into this
    // window's menu rather than created again.
    newAction()->setText(QStringLiteral("1.新建单据        Ctrl+N"));
    saveAction()->setText(QStringLiteral("2.保存(未出库)    Ctrl+S"));
    m_commands->addAction(newAction());
    m_commands->addAction(saveAction());
    m_commands->addSeparator();
    commandItem(m_commands, QStringLiteral("N_locate"), QStringLiteral("3.定位查询        Ctrl+F"),
                QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
                    // Locating needs lines to look through; a cancelled or blank entry leaves the
                    // current line where it is.
                    if (!hasLineRow())
                        return;
                    const auto typed =
                        input_box(QStringLiteral("配件查询"), QStringLiteral("请输入配件简码："));
                    if (!typed || typed->trimmed().isEmpty())
                        return;
                    m_lines->locate(QStringLiteral("pjmc"), typed->trimmed());
                    m_lines->view()->setFocus();
                });
    commandItem(m_commands, QStringLiteral("N_dictionary"),
                QStringLiteral("4.数据字典        Ctrl+J"), QKeySequence(Qt::CTRL | Qt::Key_J),
                [this] { openModal(new TForm_zl_sjzd(session(), 0, this)); });
    commandItem(m_commands, QStringLiteral("N_customers"),
                QStringLiteral("5.客户档案        Ctrl+D"), QKeySequence(Qt::CTRL | Qt::Key_D),
                [this] { openModal(new TForm_kh_da(session(), parties::Kind::Customer, this)); });
    commandItem(m_commands, QStringLiteral("N_export"), QStringLiteral("6.导出EXCEL       Ctrl+X"),
                QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
                    if (hasLineRow())
                        grid_export(*m_lines);
                });
    dropDownMenu(m_menuButton, m_commands);

    m_stockMenu = new QMenu(this);
    commandItem(m_stockMenu, QStringLiteral("N_ckc"), QStringLiteral("查库存        F2"),
                QKeySequence(Qt::Key_F2), [this] { checkStock(); });
    commandItem(m_stockMenu, QStringLiteral("N_cktp"), QStringLiteral("查图片        F4"),
                QKeySequence(Qt::Key_F4), [this] { showPicture(); });
    m_stockMenu->addSeparator();
    commandItem(m_stockMenu, QStringLiteral("N_ydpj"), QStringLiteral("预订配件      F5"),
                QKeySequence(Qt::Key_F5), [this] { reservePart(); });
    m_stockMenu->addSeparator();
    commandItem(m_stockMenu, QStringLiteral("N_refresh"), QStringLiteral("刷新          F6"),
                QKeySequence(Qt::Key_F6), [this] { m_finder->refresh(); });
    m_stockMenu->addSeparator();
    commandItem(m_stockMenu, QStringLiteral("N_saveLayout"), QStringLiteral("保存个性设置"), {},
                [this] { m_finder->grid()->saveLayout(); });
    commandItem(m_stockMenu, QStringLiteral("N_resetLayout"), QStringLiteral("恢复默认设置"), {},
                [this] { m_finder->grid()->resetLayout(); });
    // The stock grid gets its own context menu. The click position is relative to the view, so it
    // is mapped to the screen before the menu pops up.
    FooterGrid *stock = m_finder->grid();
    stock->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        stock->view(), &QWidget::customContextMenuRequested, this,
        [this, stock](const QPoint &at) { m_stockMenu->popup(stock->view()->mapToGlobal(at)); });

    // Qt treats Return on the main keyboard and Enter on the keypad as different keys, so the
    // quick search needs an action for each.
    keyAction(QStringLiteral("K_quickSearch"), QKeySequence(Qt::CTRL | Qt::Key_Return),
              [this] { m_finder->quickSearch(); });
    keyAction(QStringLiteral("K_quickSearch2"), QKeySequence(Qt::CTRL | Qt::Key_Enter),
              [this] { m_finder->quickSearch(); });
    keyAction(QStringLiteral("K_advanced"), QKeySequence(Qt::Key_Insert),
              [this] { openAdvancedSearch(); });
}

void TForm_kc_pdd::firstShow()
{
    Session &s = session();
    m_finder->prepare(objectName(), s.workPath(QStringLiteral("GridColumns.ini")));
    // Matches the hidden state toggleCostColumn expects at the start, so the first toggle goes
    // through the cost price check.
    m_costVisible = false;
    fillStaff();
    m_date->setDate(s.globals().today());
    const QString &rights = s.globals().UserRights;
    // openOldDocument and voidStocktake test these buttons' enabled state again, so what is set
    // here also holds when the commands are reached without a click.
    m_old->setEnabled(right_held(rights, kOldRight));
    m_void->setEnabled(right_held(rights, kVoidRight));
    loadLines();
    m_finder->nameBox()->setFocus();
    // A stocktake this user was counting when the program ended is offered back.
    auto recovered = m_document.recoverUnsaved(clerk());
    // Two conditions: the lookup worked, and it found a document. With nothing to recover, the
    // window stays on the document it already shows.
    if (database_ok(recovered) && recovered->has_value())
        showOpened((*recovered)->zvcode);
}

void TForm_kc_pdd::fillStaff()
{
    // Staff who log in and are not administrators.
    const Session &s = session();
    // Both boxes, for the supervisor and for the person counting, offer the same staff list.
    for (PinyinComboBox *box : {m_zg, m_pdy}) {
        database_ok(combobox_fill(s.db(), s.globals(), QStringLiteral("TableUsers"),
                                  QStringLiteral("MC"), box,
                                  QStringLiteral("CJGLY_BS = ? AND SYXT_YESNO = ?"),
                                  {QStringLiteral("*N*"), QStringLiteral("√")}));
        box->reset();
    }
}

QString TForm_kc_pdd::shortcutNotice() const
{
    const QStringList entries = {
        QStringLiteral(" 1. 查询［Ins］"),         QStringLiteral("2.速查［Ctrl+Enter］"),
        QStringLiteral(" 3. 盘点［F1］"),          QStringLiteral("4.新建［Ctrl+N］"),
        QStringLiteral(" 5. 保存［Ctrl+S］"),      QStringLiteral("6.旧单［F8］"),
        QStringLiteral(" 7. 定位查询［Ctrl+F］"),  QStringLiteral("8.数据字典［Ctrl+J］"),
        QStringLiteral(" 9. 导出EXCEL［Ctrl+X］"), QStringLiteral("10.查库存［F2］"),
        QStringLiteral(" 11. 查图片［F4］"),       QStringLiteral("12.预订配件［F5］"),
        QStringLiteral(" 13. 刷新［F6］"),         QStringLiteral("14.关闭［ESC］")};
    QStringList lines;
    // Two entries make one line, so the fourteen entries give seven lines. The left one is padded
    // to 24 characters to line up the right column, and a longer one is not cut. An entry without
    // a partner would be left out, so entries have to be added in pairs.
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        lines << entries.at(i).leftJustified(24) + entries.at(i + 1);
    return lines.join(QStringLiteral("\r\n\n")) + u'\r';
}

// --- the document -------------------------------------------------------------------------------

DocumentParty TForm_kc_pdd::clerk() const
{
    DocumentParty p;
    // The name comes from the maker box and not from the session: after an old document is opened
    // it is the maker stored in that document's header, if it has one.
    p.clerk = m_maker->text();
    return p;
}

StocktakePosting TForm_kc_pdd::posting() const
{
    // Collects the header from the fields as they stand at the moment of the call, so later
    // changes in the window are not reflected in a posting already taken.
    StocktakePosting p;
    p.number = m_document.number();
    p.date = m_date->date();
    p.pdy = m_pdy->currentText();
    p.zdy = m_maker->text();
    p.zg = m_zg->currentText();
    p.bz = m_bz->text();
    return p;
}

bool TForm_kc_pdd::writePending()
{
    // With nothing typed and nothing removed there is nothing to write, and callers may go on.
    if (m_counted.isEmpty() && m_removed.isEmpty())
        return true;
    QList<StocktakeCount> counts;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const qint64 id = m_lines->value(row, QStringLiteral("id")).toLongLong();
        // Lines that were not touched are skipped, so their stored values are not written over.
        if (!m_counted.contains(id))
            continue;
        counts << StocktakeCount{id, m_lines->value(row, QStringLiteral("pds")).toDouble(),
                                 m_lines->value(row, QStringLiteral("pddj")).toDouble(),
                                 m_lines->value(row, QStringLiteral("pjbz")).toString()};
    }
    const Session &s = session();
    // Both lists are emptied after a successful write. On a failure they stay, so the next command
    // that writes tries again; for removed lines m_removed is the sole record left in the window,
    // as their rows are already gone from the grid.
    if (!database_ok(
            stocktake_write_lines(s.db(), s.globals(), m_document.number(), counts, m_removed)))
        return false;
    m_counted.clear();
    m_removed.clear();
    return true;
}

void TForm_kc_pdd::loadLines(qint64 selectLineId, bool last)
{
    // Unsaved changes are dropped here because the rows are about to be replaced from the
    // database. A caller that wants to keep them has to call writePending first.
    m_counted.clear();
    m_removed.clear();
    // Without a number there is no document to read, so the grid is emptied.
    if (!m_document.hasNumber()) {
        m_lines->clear();
        return;
    }
    const Session &s = session();
    const SqlStatement lines = stocktake_lines(s.globals(), m_document.number());
    if (!database_ok(m_lines->load(s.db(), lines.statement, lines.values)))
        return;
    // The last line takes precedence over selectLineId, and an id of 0 means that no particular
    // line is wanted.
    if (last && m_lines->hasRows())
        m_lines->setCurrentRow(m_lines->rowCount() - 1);
    else if (selectLineId != 0)
        m_lines->moveToKey(selectLineId);
}

bool TForm_kc_pdd::hasLineRow() const
{
    // Both parts are needed: a grid can be open on a document that has no lines yet.
    return m_lines->isOpen() && m_lines->hasRows();
}

void TForm_kc_pdd::showReserved(const Result<DocumentModel::Reserved> &reserved)
{
    // On an error the message is shown and the window keeps its number and lines.
    if (!database_ok(reserved))
        return;
    m_number->setText(m_document.number());
    // A number that is ready for use starts with empty fields. Otherwise the header fields are
    // left alone and the lines stored under the number are loaded.
    if (*reserved == DocumentModel::Reserved::Ready)
        resetForNewDocument();
    else
        loadLines();
}

void TForm_kc_pdd::resetForNewDocument()
{
    m_number->setText(m_document.number());
    m_maker->setText(session().globals().CurrentUserName);
    m_date->setDate(session().globals().today());
    m_zg->reset();
    m_pdy->reset();
    m_bz->clear();
    // The caption doubles as state: openOldDocument reads it to decide between opening an old
    // document and leaving one, so it has to be set back here.
    m_old->setText(QStringLiteral("旧单(&O)"));
    m_finder->clear();
    m_lines->clear();
    // Changes that belonged to the previous document must not be written under the new number.
    m_counted.clear();
    m_removed.clear();
}

void TForm_kc_pdd::afterPosting()
{
    // Nothing is written here: settle has already written the pending lines before its dialog
    // opened.
    showReserved(m_document.next());
}

bool TForm_kc_pdd::closeDocument()
{
    // What was typed is kept with the stocktake. When it cannot be written (the stocktake was
    // taken over by another program, the server is gone) the reason has been shown and the
    // window closes all the same: it could never be written from here.
    if (writePending())
        database_ok(m_document.close(clerk()));
    else
        database_ok(m_document.release());
    return true;
}

void TForm_kc_pdd::newDocument()
{
    // The typed lines are written while the model still holds the old number; if that fails the
    // window stays on the old document.
    if (!writePending())
        return;
    auto result = m_document.newDocument(clerk());
    // A successful call can also come back without a value, in which case the window keeps the
    // document it has.
    if (database_ok(result) && result->has_value())
        showReserved(**result);
}

void TForm_kc_pdd::saveDocument()
{
    // Lines go first and the header after them, so the notice of a completed save appears when
    // both have been written.
    if (!writePending())
        return;
    // The stocktake stays in the window, with its lock, so that counting can go on.
    auto saved = m_document.saveHeader(clerk());
    if (database_ok(saved) && *saved)
        msg::notice(docnotice::saved(m_document.number()));
}

void TForm_kc_pdd::refreshDocumentLock()
{
    database_ok(m_document.refreshLock());
}

void TForm_kc_pdd::openOldDocument()
{
    if (!m_old->isEnabled())
        return;
    // While an old document is open the button reads "取消" and leaves that document instead of
    // opening the selection dialog.
    if (m_old->text() == u"取消(&O)") {
        if (!writePending())
            return;
        showReserved(m_document.leaveOld(clerk()));
        return;
    }
    openModal(new TForm_kc_pdd_open(session(), *this, this));
}

bool TForm_kc_pdd::openDocument(const QString &number)
{
    // The document on show is written before its place is taken. When this or the opening fails,
    // the result is false and the window goes on showing the previous document.
    if (!writePending())
        return false;
    auto opened = m_document.openOld(number, clerk());
    if (!database_ok(opened) || !opened->has_value())
        return false;
    showOpened(number);
    return true;
}

void TForm_kc_pdd::showOpened(const QString &number)
{
    const Session &s = session();
    auto header = stocktake_header(s.db(), s.globals(), number);
    m_number->setText(number);
    // When the header cannot be read the error is shown, and the number, the button caption and
    // the lines are still brought up to date.
    if (database_ok(header)) {
        // A document without a valid date leaves the date box unchanged.
        if (header->zvdate.isValid())
            m_date->setDate(header->zvdate);
        m_zg->setCurrentText(header->zg);
        m_pdy->setCurrentText(header->pdy);
        m_bz->setText(header->bz);
        // A header without a maker falls back to the current user, so clerk has a name to pass on.
        m_maker->setText(header->zdy.isEmpty() ? s.globals().CurrentUserName : header->zdy);
    }
    m_old->setText(QStringLiteral("取消(&O)"));
    loadLines();
}

void TForm_kc_pdd::voidStocktake()
{
    // Voiding needs at least one line as well as the right, which is read from the button's state.
    if (!hasLineRow() || !m_void->isEnabled())
        return;
    if (!msg::confirm(docnotice::confirmVoid(m_document.number())))
        return;
    // What the window holds goes with the stocktake.
    const auto result = m_document.voidDocument();
    // Reports a failure or moves the window on to whatever the model reserved next.
    showReserved(result);
    // After a failed voiding the lines are read again, so the grid shows what the database still
    // holds.
    if (!result)
        loadLines();
}

void TForm_kc_pdd::settle()
{
    if (!hasLineRow())
        return;
    // The person counting has to be entered before anything is written or settled; a name of
    // blanks counts as missing.
    if (m_pdy->currentText().trimmed().isEmpty()) {
        msg::notice(stocktakenotice::noCounter());
        m_pdy->setFocus();
        return;
    }
    if (!writePending())
        return;
    // Shows the lines as stored before the settling dialog opens. The current line's id is read
    // before the reload replaces the rows, so the same line is selected again afterwards.
    loadLines(hasLineRow() ? m_lines->currentValue(QStringLiteral("id")).toLongLong() : 0);
    openModal(new TForm_kc_pdd_js(session(), *this, this));
}

// --- lines --------------------------------------------------------------------------------------

void TForm_kc_pdd::countTyped(int row, const QString &field, const QString &text)
{
    // The remark is free text and skips the number checks below.
    if (field == u"pjbz") {
        m_lines->setValue(row, field, text);
    } else {
        const auto number = dialect::parseNumber(text);
        if (!number) {
            msg::notice(dialect::numberRefusal(text));
            return;
        }
        // The value just typed is combined with the other one from the row, so the bounds check
        // covers count and price together, whichever of them was edited.
        const double pds =
            field == u"pds" ? *number : m_lines->value(row, QStringLiteral("pds")).toDouble();
        const double pddj =
            field == u"pddj" ? *number : m_lines->value(row, QStringLiteral("pddj")).toDouble();
        // A refused entry changes nothing: neither the cell nor the amount is set and the line is
        // not marked as counted.
        if (!dialect::amountsWithinBounds(pds, {pddj})) {
            msg::notice(dialect::amountsOutOfBoundsMessage());
            return;
        }
        m_lines->setValue(row, field, *number);
        // Keeps the amount in step with its factors: a count of 3 at 12.50 gives 37.50.
        m_lines->setValue(row, QStringLiteral("pdje"), dialect::round2(pds * pddj));
    }
    // Marks the line for writePending, which picks up its count, price and remark from the grid.
    // Repeated edits of a line leave a single entry.
    m_counted.insert(m_lines->value(row, QStringLiteral("id")).toLongLong());
}

void TForm_kc_pdd::nextColumn()
{
    QTableView *view = m_lines->view();
    const QModelIndex at = view->currentIndex();
    if (!at.isValid())
        return;
    // The next shown column to the right, else the first one of the next line.
    const QList<int> order = m_lines->visualOrder();
    // The order on screen can differ from the column numbers. With the order 0, 2, 1 the step from
    // column 2 goes to 1, and from 1 to column 0 of the next line. A current column that is not
    // shown gives -1, so the step goes to the first shown column of the same line. At the very end
    // the cursor stays.
    const int position = int(order.indexOf(at.column()));
    if (position + 1 < order.size()) {
        view->setCurrentIndex(at.sibling(at.row(), order.at(position + 1)));
    } else if (at.row() + 1 < m_lines->rowCount() && !order.isEmpty()) {
        view->setCurrentIndex(at.sibling(at.row() + 1, order.first()));
    }
}

void TForm_kc_pdd::addLine()
{
    if (!m_finder->hasRow() || !m_document.hasNumber())
        return;
    if (!msg::confirm(stocktakenotice::confirmAdd()))
        return;
    // Has to precede the loadLines below, which would otherwise throw away counts typed so far.
    if (!writePending())
        return;
    const Session &s = session();
    if (!database_ok(stocktake_add_lines(s.db(), s.globals(), m_document.number(), m_date->date(),
                                         {m_finder->currentId()})))
        return;
    // Moves to the last line of the reloaded document.
    loadLines(0, true);
}

void TForm_kc_pdd::addAll()
{
    FooterGrid *stock = m_finder->grid();
    if (!stock->isOpen() || !stock->hasRows() || !m_document.hasNumber())
        return;
    if (!msg::confirm(stocktakenotice::confirmAddAll()))
        return;
    if (!writePending())
        return;
    // The ids are gathered from the stock grid before the lines are added, so the display can be
    // refreshed during the run without affecting the list.
    QList<qint64> ids;
    ids.reserve(stock->rowCount());
    if (!database_ok(stock->readFields({QStringLiteral("id")}, [&](int, const QVariantList &v) {
            ids << v.value(0).toLongLong();
        })))
        return;
    const Session &s = session();
    auto added = stocktake_add_lines(
        s.db(), s.globals(), m_document.number(), m_date->date(), ids, [this](int done) {
            // Progress goes into the window title. Events are processed so that it is repainted,
            // but keys and clicks are held back until later, so the user cannot start another
            // command in the middle of the run.
            setWindowTitle(stocktakenotice::working(done));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // Puts the normal title back whether or not the run succeeded.
    setCaption(kCaption);
    database_ok(added);
    // The lines are reloaded after an error too, so the grid matches what is stored.
    loadLines(0, true);
}

void TForm_kc_pdd::removeLine()
{
    if (!hasLineRow() || m_lines->currentRow() < 0)
        return;
    if (!msg::confirm(stocktakenotice::confirmRemove()))
        return;
    // Taken out of the window now, deleted when the lines are written.
    const int current = m_lines->currentRow();
    const qint64 id = m_lines->value(current, QStringLiteral("id")).toLongLong();
    // The remaining rows are copied field by field and shown again as a whole, which keeps values
    // that were typed but not yet written.
    const QStringList fields = m_lines->fields();
    QList<QVariantList> rows;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        if (row == current)
            continue;
        QVariantList values;
        for (const QString &f : fields)
            values << m_lines->value(row, f);
        rows << values;
    }
    m_removed << id;
    // A removed line must not also be listed as counted; its row is gone, so there would be no
    // values to send for it.
    m_counted.remove(id);
    // The grid's own statement and values are passed back, so it stays tied to the same query
    // although its rows were replaced by hand.
    m_lines->showRows(fields, rows, m_lines->statement(), m_lines->statementValues());
    // The selection stays at the same position, which now holds the following line. Removing the
    // last of five lines, at position 4, leaves four, so position 3 is selected.
    if (m_lines->hasRows())
        m_lines->setCurrentRow(qMin(current, m_lines->rowCount() - 1));
}

// --- the stock row ------------------------------------------------------------------------------

void TForm_kc_pdd::toggleCostColumn()
{
    FooterGrid *stock = m_finder->grid();
    // Hiding needs no check; showing the cost column has to pass cost_price_check each time, and a
    // refusal leaves it hidden.
    if (m_costVisible) {
        stock->setColumnHidden(QStringLiteral("jhdj"), true);
        m_costVisible = false;
    } else if (cost_price_check(session().globals())) {
        stock->setColumnHidden(QStringLiteral("jhdj"), false);
        m_costVisible = true;
    }
}

void TForm_kc_pdd::reservePart()
{
    if (!m_finder->hasRow())
        return;
    const Session &s = session();
    // Reads the stock row again by id instead of using the grid's values. If the row no longer
    // exists, nothing opens.
    auto stock = line_stock_load(s.db(), s.globals(), m_finder->currentId());
    if (!database_ok(stock) || !*stock)
        return;
    openModal(new TForm_xs_xsd_ydpj(session(), reservation_from_stock(**stock), this));
}

void TForm_kc_pdd::checkStock()
{
    if (m_finder->hasRow())
        openModal(new TForm_xs_xsd_ckc(session(), m_finder->currentId(), this));
}

void TForm_kc_pdd::showPicture()
{
    if (!m_finder->hasRow())
        return;
    auto *picture = new TForm_kc_pjtp_yl(session(), this);
    // The picture is chosen before the preview opens; the preview takes an int, so the grid's
    // wider id is converted.
    picture->showPicture(int(m_finder->currentId()));
    openModal(picture);
}

void TForm_kc_pdd::openAdvancedSearch()
{
    openModal(new TForm_xs_xsd_search(
        session(), QStringLiteral("PDD"),
        [this](const SqlCondition &found) {
            m_finder->showPage(stock_page_where(session().globals(), found));
        },
        this));
}

bool TForm_kc_pdd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lines->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true swallows Ctrl+Delete before the grid can act on it.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true; // lines are removed with "删除配件(&D)" only
        // (While a cell is edited its editor has the keys.)
        if (isEnter(key)) {
            // Enter moves on to the next cell, so that counts can be entered along a line without
            // the mouse; the key is consumed so the view does not react to it as well.
            nextColumn();
            return true;
        }
    }
    // Everything not handled above goes to the base window, whose own filtering has to keep
    // working.
    return DocumentWindow::eventFilter(watched, event);
}
