/*
 * Lets the user bring lines or a whole document into the purchase window from one of three tab
 * pages. The window's kind decides at construction whether the second page lists purchase orders
 * or customer reservations. Each page follows the same path: search or read, choose, hand the
 * result to the window, and close with accept only when that succeeded, so a failure leaves the
 * dialog open for another try. The spreadsheet page has to be used in order: a file is read into
 * m_sheet, its columns are mapped in the grid's last row, and the import then works from both.
 */
#include "TForm_jh_rkd_open.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "OpenDialogParts.h"
#include "OrderImport.h"
#include "PurchaseDocumentHost.h"
#include "ReservationIntakePage.h"
#include "Rights.h"
#include "Session.h"
#include "SheetImport.h"
#include "SheetReader.h"
#include "TForm_jh_rkd_open_dhzr.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace dialogparts;

namespace {

// What the mapping row's choice list offers: every field, and four blanks (no field).
QStringList mappingChoices()
{
    QStringList choices = sheet_field_captions();
    // The blanks follow the captions: with ten fields they sit at indexes 10 to 13, and an
    // unmapped column opens the list at 10.
    for (int i = 0; i < 4; ++i)
        choices << QString();
    return choices;
}

} // namespace

TForm_jh_rkd_open::TForm_jh_rkd_open(Session &session, PurchaseDocumentHost &window,
                                     QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    // The object name comes from the kind, so one class serves several windows under different
    // names.
    setObjectName(window.windowKind().openDialog);
    setCaption(QStringLiteral("打开"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(buildOldPage(), QStringLiteral("修改旧单"));
    // Only one of the two pages is built. The members of the other stay null, so code that runs
    // for both kinds has to test them first, as firstShow and search do.
    if (window.windowKind().intake == PurchaseWindowKind::Intake::Reservations) {
        m_reservations = new ReservationIntakePage(session, window);
        m_pages->addTab(m_reservations, QStringLiteral("预订配件转入"));
        // The reservation page does its own transfer; its signal only has to close this dialog.
        connect(m_reservations, &ReservationIntakePage::taken, this, &QDialog::accept);
    } else {
        m_pages->addTab(buildOrdersPage(), QStringLiteral("订单转入"));
    }
    m_pages->addTab(buildSheetPage(), QStringLiteral("EXCEL导入"));
    m_wubi = new QCheckBox(QStringLiteral("同时转换五笔简码"), this);
    m_wubi->setObjectName(QStringLiteral("wbjm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_wubi);
    // Connected only now because adding the first tab already emits currentChanged, and
    // pageChanged needs m_wubi and m_fieldList to exist.
    connect(m_pages, &QTabWidget::currentChanged, this, &TForm_jh_rkd_open::pageChanged);
    auto *f1 = new QAction(this);
    // The action belongs to the dialog with window scope, so F1 works whichever field or grid has
    // the focus; search then finds out which page is showing.
    f1->setObjectName(QStringLiteral("K_search"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, &TForm_jh_rkd_open::search);
    addAction(f1);
    resize(760, 520);
}

QWidget *TForm_jh_rkd_open::buildOldPage()
{
    // Created without a parent; addTab makes the tab widget its owner. The same holds for the
    // other pages.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_xgjd"));
    m_oldSupplier = named(QStringLiteral("gysmc"), page);
    m_oldNumber = named(QStringLiteral("zvcode"), page);
    m_oldDates = new DateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"), page);
    m_oldDates->setObjectName(QStringLiteral("dates"));
    m_saved = new QRadioButton(QStringLiteral("未结算"), page);
    m_saved->setObjectName(QStringLiteral("wjs"));
    // One of the two states has to be chosen from the start, since searchOld takes anything but
    // the other button as "saved".
    m_saved->setChecked(true);
    m_awaiting = new QRadioButton(QStringLiteral("未审核"), page);
    m_awaiting->setObjectName(QStringLiteral("wsh"));
    auto *search = pushButton(QStringLiteral("But_cx"), QStringLiteral("查询(F1)"), page);
    auto *choose = pushButton(QStringLiteral("But_xz"), QStringLiteral("选择(&A)"), page);
    m_old = new FooterGrid(page);
    m_old->setObjectName(QStringLiteral("GridEh_jd"));
    m_old->setColumns({GridColumn("zvdate", "业务日期", 11).total(),
                       GridColumn("zvcode", "业务单号", 18), GridColumn("gysmc", "供应商名称", 24),
                       GridColumn("zdy", "制单员", 10)});

    auto *options = new QHBoxLayout;
    options->addWidget(m_saved);
    options->addWidget(m_awaiting);
    options->addStretch();
    options->addWidget(search);
    options->addWidget(choose);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(
        searchBoxes(QStringLiteral("供应商名:"), m_oldSupplier, m_oldNumber, m_oldDates, page));
    layout->addLayout(options);
    layout->addWidget(m_old);

    connect(search, &QPushButton::clicked, this, &TForm_jh_rkd_open::searchOld);
    connect(choose, &QPushButton::clicked, this, &TForm_jh_rkd_open::chooseOld);
    // The row passed by the signal is dropped because chooseOld reads the grid's current row,
    // which also serves the button.
    connect(m_old, &FooterGrid::activated, this, [this](int) { chooseOld(); });
    return page;
}

QWidget *TForm_jh_rkd_open::buildOrdersPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_ddzr"));
    m_orderSupplier = named(QStringLiteral("gysmc_dd"), page);
    m_orderNumber = named(QStringLiteral("zvcode_dd"), page);
    m_orderDates = new DateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"), page);
    m_orderDates->setObjectName(QStringLiteral("dates_dd"));
    auto *search = pushButton(QStringLiteral("But_cx_dd"), QStringLiteral("查询(F1)"), page);
    auto *whole = pushButton(QStringLiteral("But_zdzr"), QStringLiteral("整单转入"), page);
    auto *partial = pushButton(QStringLiteral("But_bfzr"), QStringLiteral("部分转入"), page);
    auto *details = pushButton(QStringLiteral("But_ddmx"), QStringLiteral("订单明细"), page);
    m_orders = new FooterGrid(page);
    m_orders->setObjectName(QStringLiteral("GridEh_dd"));
    m_orders->setColumns({GridColumn("dh_icon", " ", 3).aligned(ColumnAlign::Center),
                          GridColumn("zvdate", "业务日期", 11),
                          GridColumn("zvcode", "业务单号", 18),
                          GridColumn("gysmc", "供应商名称", 24), GridColumn("zdy", "制单员", 10)});
    // The transfer state as a mark: nothing transferred yet, or a part of it.
    m_orders->setComputedColumn(QStringLiteral("dh_icon"), [this](int row) {
        // Only the text "1" in dh_bs gives the half mark; an empty or different value gives the
        // open circle. The field is not a visible column, but the loaded query has to deliver it.
        return QVariant(m_orders->value(row, QStringLiteral("dh_bs")).toString() == u"1"
                            ? QStringLiteral("◐")
                            : QStringLiteral("○"));
    });
    auto *legend = new QLabel(QStringLiteral("○－全部未转入    ◐－部分未转入"), page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(legend);
    buttons->addStretch();
    buttons->addWidget(search);
    buttons->addWidget(whole);
    buttons->addWidget(partial);
    buttons->addWidget(details);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(searchBoxes(QStringLiteral("供应商名:"), m_orderSupplier, m_orderNumber,
                                  m_orderDates, page));
    layout->addLayout(buttons);
    layout->addWidget(m_orders);

    connect(search, &QPushButton::clicked, this, &TForm_jh_rkd_open::searchOrders);
    connect(whole, &QPushButton::clicked, this, &TForm_jh_rkd_open::importWhole);
    connect(partial, &QPushButton::clicked, this, [this] { showOrderLines(false); });
    connect(details, &QPushButton::clicked, this, [this] { showOrderLines(true); });
    return page;
}

QWidget *TForm_jh_rkd_open::buildSheetPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_excel"));
    m_path = named(QStringLiteral("path"), page);
    // The path changes only through browse, so it is a chosen file and not typed text.
    m_path->setReadOnly(true);
    auto *browse = pushButton(QStringLiteral("But_browse"), QStringLiteral("..."), page);
    auto *read = pushButton(QStringLiteral("But_read"), QStringLiteral("读取EXCEL"), page);
    auto *import = pushButton(QStringLiteral("But_import"), QStringLiteral("导入"), page);
    m_sheetGrid = new QTableWidget(page);
    m_sheetGrid->setObjectName(QStringLiteral("sheetGrid"));
    // With editing off, a mapping cell gets its text only from the choice list, which keeps it to
    // the offered captions or a blank.
    m_sheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is a child of the viewport, so a cell's visual rectangle can be used as its
    // geometry without converting coordinates.
    m_fieldList = new QComboBox(m_sheetGrid->viewport());
    m_fieldList->setObjectName(QStringLiteral("fieldList"));
    m_fieldList->addItems(mappingChoices());
    m_fieldList->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("文件:"), page));
    top->addWidget(m_path, 1);
    top->addWidget(browse);
    top->addWidget(read);
    top->addWidget(import);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_sheetGrid);

    connect(browse, &QPushButton::clicked, this, &TForm_jh_rkd_open::browse);
    connect(read, &QPushButton::clicked, this, &TForm_jh_rkd_open::readSheet);
    connect(import, &QPushButton::clicked, this, &TForm_jh_rkd_open::importSheet);
    // Covers moving onto a mapping cell with the keyboard as well as with the mouse.
    connect(m_sheetGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { mappingCellChosen(row, column); });
    // Clicking the cell that is already current does not emit currentCellChanged, so the click is
    // needed to bring a hidden list back.
    connect(m_sheetGrid, &QTableWidget::cellClicked, this, &TForm_jh_rkd_open::mappingCellChosen);
    // The activated signal comes only from the user and also when the same entry is picked again;
    // setting the index in mappingCellChosen does not trigger it.
    connect(m_fieldList, &QComboBox::activated, this, &TForm_jh_rkd_open::mappingChosen);
    m_fieldList->installEventFilter(this);
    return page;
}

void TForm_jh_rkd_open::firstShow()
{
    const QDate today = m_session.globals().today();
    for (DateRange *dates : {m_oldDates, m_orderDates}) {
        // There is no order page, and so no order date range, when the window takes reservations.
        if (!dates)
            continue;
        // The range starts yesterday and ends today: opened on the 10th, it runs from the 9th to
        // the 10th.
        dates->setDefaults(today.addDays(-1), true, today, true);
        dates->reset();
    }
    if (m_reservations)
        m_reservations->resetDates();
    // Without the right only saved documents can be listed.
    if (!right_held(m_session.globals().UserRights, m_window.windowKind().openAwaitingRight)) {
        // The "saved" button was checked when the page was built, so searchOld falls back to that
        // state once this one is off.
        m_awaiting->setChecked(false);
        m_awaiting->setEnabled(false);
    }
    // No currentChanged arrives for the page that is already showing, so its state is set by hand.
    pageChanged(m_pages->currentIndex());
    m_oldSupplier->setFocus();
}

void TForm_jh_rkd_open::pageChanged(int page)
{
    m_wubi->setVisible(m_pages->widget(page)->objectName() == u"page_excel");
    // Hidden on each page change, so the list does not wait open over a cell when the user comes
    // back.
    m_fieldList->hide();
}

void TForm_jh_rkd_open::search()
{
    // Pages are told apart by object name because the second one differs by kind. The spreadsheet
    // page matches no branch, so F1 does nothing there.
    const QString page = m_pages->currentWidget()->objectName();
    if (page == u"page_xgjd")
        searchOld();
    else if (page == u"page_ddzr")
        searchOrders();
    else if (m_reservations && page == m_reservations->objectName())
        m_reservations->search();
}

// --- "修改旧单" ---------------------------------------------------------------------------------

void TForm_jh_rkd_open::searchOld()
{
    const QSqlDatabase db = m_session.db();
    // The two radio buttons share a parent and exclude each other, so testing one of them settles
    // the state.
    const QString state = m_awaiting->isChecked() ? docstate::Awaiting : docstate::Saved;
    const SqlStatement list =
        documents_to_open(engineOf(db), m_session.globals(), m_window.windowKind().kind, {state},
                          searchOf(m_oldSupplier, m_oldNumber, m_oldDates));
    database_ok(m_old->load(db, list.statement, list.values));
}

void TForm_jh_rkd_open::chooseOld()
{
    // Also reached by double click or with nothing searched yet; without a current row there is no
    // number to open.
    if (!m_old->hasRows() || m_old->currentRow() < 0)
        return;
    const QString number = m_old->currentValue(QStringLiteral("zvcode")).toString();
    if (!msg::confirm(docnotice::confirmOpen(number)))
        return;
    // When the window does not open the document, the dialog stays so that another one can be
    // chosen.
    if (m_window.openDocument(number))
        accept();
}

// --- "订单转入" ---------------------------------------------------------------------------------

void TForm_jh_rkd_open::searchOrders()
{
    const QSqlDatabase db = m_session.db();
    // The statement is built for the connected database engine and limited by the page's supplier,
    // number and dates.
    const SqlStatement list =
        sources_to_import(engineOf(db), m_session.globals(), purchase_order_source(),
                          searchOf(m_orderSupplier, m_orderNumber, m_orderDates));
    database_ok(m_orders->load(db, list.statement, list.values));
}

QString TForm_jh_rkd_open::chosenOrder() const
{
    // An empty result means that no order is chosen; importWhole and showOrderLines both stop on
    // it.
    if (!m_orders->hasRows() || m_orders->currentRow() < 0)
        return {};
    return m_orders->currentValue(QStringLiteral("zvcode")).toString();
}

void TForm_jh_rkd_open::importWhole()
{
    const QString order = chosenOrder();
    if (order.isEmpty() || !msg::confirm(ordernotice::confirmWhole(order)))
        return;
    // The lines go into the document whose number the window holds at this moment.
    auto outcome =
        order_import_whole(m_session.db(), m_session.globals(), m_window.documentNumber(), order);
    if (!database_ok(outcome))
        return;
    // The call itself can succeed while the import is turned down; the outcome then carries its
    // own notice. Nothing is shown in the window and the dialog stays open, as after a database
    // error.
    if (outcome->kind != OrderImportOutcome::Kind::Imported) {
        msg::notice(outcome->notice);
        return;
    }
    // The window is told the order's supplier before the dialog closes, so it can show it with the
    // new lines.
    m_window.showOrderImported(outcome->party);
    accept();
}

void TForm_jh_rkd_open::showOrderLines(bool readOnly)
{
    const QString order = chosenOrder();
    if (order.isEmpty())
        return;
    openModal(makeOrderLinesDialog(order, readOnly), [this](int result) {
        // A transfer closes this dialog too.
        if (result == QDialog::Accepted)
            accept();
    });
}

// Virtual so that a derived open dialog can supply its own class, as the transfer in does;
// showOrderLines handles the result the same way for each.
QDialog *TForm_jh_rkd_open::makeOrderLinesDialog(const QString &order, bool readOnly)
{
    return new TForm_jh_rkd_open_dhzr(m_session, m_window, order, readOnly, this);
}

// --- "EXCEL导入" --------------------------------------------------------------------------------

void TForm_jh_rkd_open::browse()
{
    const auto chosen = open_file_dialog(
        QStringLiteral("打开"), {QStringLiteral("Microsoft Office Excel 文件(*.xls) (*.xls)"),
                                 QStringLiteral("Excel 工作簿(*.xlsx) (*.xlsx)"),
                                 QStringLiteral("逗号分隔文件(*.csv) (*.csv)")});
    // A cancelled or empty choice keeps the path chosen before.
    if (chosen && !chosen->isEmpty())
        m_path->setText(*chosen);
}

void TForm_jh_rkd_open::readSheet()
{
    // A path of blanks alone counts as no file.
    if (m_path->text().trimmed().isEmpty()) {
        msg::notice(sheetnotice::noFile());
        return;
    }
    auto sheet = read_sheet(m_path->text());
    if (!database_ok(sheet))
        return;
    // Replaced only after a successful read, so after a failure the previous sheet, its grid and
    // its mapping remain usable.
    m_sheet = *sheet;
    // value(0) yields an empty list for a sheet without rows, where at(0) would be out of range;
    // the grid then gets no columns.
    const QStringList headings = m_sheet.value(0);
    m_fieldList->hide();
    // Drops the old cells together with any mapping made for the previous file; the sizes are set
    // anew below.
    m_sheetGrid->clear();
    m_sheetGrid->setColumnCount(int(headings.size()));
    m_sheetGrid->setHorizontalHeaderLabels(headings);
    // The data rows, then the mapping row.
    m_sheetGrid->setRowCount(int(m_sheet.size()));
    // Sheet row 0 holds the headings, so sheet row r lands in grid row r - 1. A file of three rows
    // fills grid rows 0 and 1, and grid row 2 is left for the mapping.
    for (int r = 1; r < m_sheet.size(); ++r) {
        setCaption(QStringLiteral("正在读取EXCEL文件...%1").arg(r));
        for (int c = 0; c < m_sheet.at(r).size(); ++c)
            m_sheetGrid->setItem(r - 1, c, new QTableWidgetItem(m_sheet.at(r).at(c)));
    }
    const int mappingRow = int(m_sheet.size()) - 1;
    for (int c = 0; c < headings.size(); ++c) {
        // Every mapping cell gets an item even while it is empty, because mappingChosen writes
        // only into an item that exists; the tint sets the row apart from the data.
        auto *cell = new QTableWidgetItem;
        cell->setBackground(QColor(255, 255, 204));
        m_sheetGrid->setItem(mappingRow, c, cell);
    }
    m_sheetGrid->setFocus();
    msg::notice(sheetnotice::readDone());
    setCaption(QStringLiteral("打开"));
}

QStringList TForm_jh_rkd_open::mapping() const
{
    QStringList out;
    // Before the first read the grid has no rows, so row is -1 and the result is empty. Otherwise
    // there is one entry per column in column order, with an empty text for a column that is not
    // mapped.
    const int row = m_sheetGrid->rowCount() - 1;
    for (int c = 0; row >= 0 && c < m_sheetGrid->columnCount(); ++c) {
        const QTableWidgetItem *cell = m_sheetGrid->item(row, c);
        out << (cell ? cell->text().trimmed() : QString());
    }
    return out;
}

void TForm_jh_rkd_open::mappingCellChosen(int row, int column)
{
    // Only the last grid row takes a mapping; moving to any other cell puts the list away.
    if (m_sheet.isEmpty() || row != m_sheetGrid->rowCount() - 1 || column < 0) {
        m_fieldList->hide();
        return;
    }
    // Kept because mappingChosen is called without a cell and has to know which column the list
    // stands for.
    m_mappingColumn = column;
    const QTableWidgetItem *cell = m_sheetGrid->item(row, column);
    m_fieldList->setGeometry(m_sheetGrid->visualItemRect(cell));
    // An empty cell finds the first blank entry. A text that is not in the list gives -1, which is
    // raised to 0 so that the list has a valid entry.
    m_fieldList->setCurrentIndex(qMax(0, m_fieldList->findText(cell ? cell->text() : QString())));
    m_fieldList->show();
    m_fieldList->setFocus();
}

// Runs when an entry is picked and when the list loses the focus. Giving the focus to the grid can
// lead back here through eventFilter; the second pass writes the same text again and changes
// nothing.
void TForm_jh_rkd_open::mappingChosen()
{
    const int row = m_sheetGrid->rowCount() - 1;
    if (m_mappingColumn >= 0 && row >= 0)
        if (QTableWidgetItem *cell = m_sheetGrid->item(row, m_mappingColumn))
            cell->setText(m_fieldList->currentText());
    // The grid takes the focus back first: a focused list that hides would hand it on to the
    // next cell.
    m_sheetGrid->setFocus();
    m_fieldList->hide();
}

// Opening the list's own popup also takes the focus away from it, which must not count as leaving;
// so nothing is written while the popup shows, nor once the list is hidden.
bool TForm_jh_rkd_open::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the choice list writes the choice into the cell.
    if (watched == m_fieldList && event->type() == QEvent::FocusOut && m_fieldList->isVisible() &&
        !m_fieldList->view()->isVisible())
        mappingChosen();
    // The event is passed on in either case, so the list still handles its own loss of focus.
    return ShopDialog::eventFilter(watched, event);
}

void TForm_jh_rkd_open::importSheet()
{
    // At least the headings and one data row are needed: size 0 means nothing was read, size 1
    // means headings only.
    if (m_sheet.size() < 2) {
        msg::notice(sheetnotice::nothingToRead());
        return;
    }
    m_fieldList->hide();
    SheetImportInput input;
    // The import takes the sheet as last read, not the file named in the path field.
    input.sheet = m_sheet;
    input.mapping = mapping();
    input.wubi = m_wubi->isChecked();
    setCaption(QStringLiteral("正在导入Excel文件..."));
    auto added =
        sheet_import(m_session.db(), m_session.globals(), m_window.documentNumber(), input);
    // Put back before the result is tested, so the caption is right after a failure as well.
    setCaption(QStringLiteral("打开"));
    if (!database_ok(added))
        return;
    msg::notice(sheetnotice::imported());
    // The line dialog passes its line's id here; an import has no single line to name and passes
    // 0.
    m_window.reloadLines(0, true);
    accept();
}
