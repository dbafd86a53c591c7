/*
 * Turns typing, a scanned barcode, a chosen model or the search button into a StockPage and shows
 * it in the grid. The search slots take the session's database and globals, have a page built, and
 * hand it to showPage(), which closes the list, shows rows that came with the page or runs the
 * page's statement. prepare() has to run before the model box has entries and rows can be
 * coloured. The event filter lets the name and code boxes steer the grid's current row while they
 * keep the focus, and turns some grid keys into signals for the window.
 */
#include "StockFinder.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "PinyinComboBox.h"
#include "Session.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QList<GridColumn> stockGridColumns()
{
    // The first argument is the field name, which value() and currentValue() also use. The fields
    // id, kcxx and kcsx are read from the rows as well, although no column shows them, so the
    // stock queries have to return them.
    return {GridColumn("pjbm", "配件编码", 14),
            GridColumn("pjmc", "配件名称", 16),
            GridColumn("cx", "车型"),
            GridColumn("cd", "产地", 8),
            GridColumn("dw", "单位", 5),
            GridColumn("hw", "货位", 8),
            GridColumn("ck", "仓库", 8),
            GridColumn("sl", "数量", 7),
            GridColumn("jhdj", "进货单价").money().hidden(),
            GridColumn("xsdj", "销售单价").money(),
            GridColumn("pfdj", "批发单价").money(),
            GridColumn("dbdj", "调拨单价").money(),
            GridColumn("ycdj", "原厂单价").money(),
            GridColumn("wbdj", "外币单价").money(),
            GridColumn("pjfl", "配件分类"),
            GridColumn("pjgg", "配件规格"),
            GridColumn("cxpp", "车型品牌"),
            GridColumn("tycx", "通用车型"),
            GridColumn("tyjh", "通用件号"),
            GridColumn("ycbm", "原厂编码"),
            GridColumn("txm", "条形码", 14),
            GridColumn("pjbz", "配件备注", 20)};
}

QColor parameterColour(const QString &text)
{
    // The parameter holds the colour as a decimal number read as 0xRRGGBB: "16711680" is 0xFF0000
    // and gives red. Text that is not a number, or a number above 0xFFFFFF, gives an invalid
    // QColor.
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    return ok && n <= 0xFFFFFF ? QColor::fromRgb(QRgb(n)) : QColor();
}

bool isEnter(const QKeyEvent *key)
{
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first. Ctrl, Shift or
    // Alt with Enter does not match, which lets Ctrl+Enter pass through the event filter.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QLineEdit *box(const QString &name, QWidget *parent)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

} // namespace

StockFinder::StockFinder(Session &session, QWidget *window, const QString &searchCaption)
    : QObject(window), m_session(session)
{
    m_pjmc = box(QStringLiteral("pjmc"), window);
    m_pjbm = box(QStringLiteral("pjbm"), window);
    m_cx = new PinyinComboBox(window);
    m_cx->setObjectName(QStringLiteral("cx"));
    m_txm = box(QStringLiteral("txm"), window);
    m_search = new QPushButton(searchCaption, window);
    m_search->setObjectName(QStringLiteral("But_search"));
    m_stock = new FooterGrid(window);
    m_stock->setObjectName(QStringLiteral("GridEh_kc"));
    m_stock->setColumns(stockGridColumns());
    m_stock->setSelectionColours(QColor(49, 106, 197), Qt::white);

    connect(m_search, &QPushButton::clicked, this, &StockFinder::quickSearch);
    // textEdited fires for the user's input only, so clear() can empty the boxes without starting
    // a search.
    connect(m_pjmc, &QLineEdit::textEdited, this,
            [this](const QString &t) { typedSearch(PartSearchField::pjmc, t); });
    connect(m_pjbm, &QLineEdit::textEdited, this,
            [this](const QString &t) { typedSearch(PartSearchField::pjbm, t); });
    connect(m_txm, &QLineEdit::textEdited, this, &StockFinder::barcodeSearch);
    connect(m_cx, &PinyinComboBox::itemChosen, this, &StockFinder::modelSearch);
    // Only the name box, the code box and the grid are filtered; the barcode and model boxes keep
    // their normal keys.
    for (QObject *o : {static_cast<QObject *>(m_pjmc), static_cast<QObject *>(m_pjbm),
                       static_cast<QObject *>(m_stock->view())})
        o->installEventFilter(this);
}

void StockFinder::prepare(const QString &windowName, const QString &layoutPath)
{
    const Session &s = m_session;
    m_stock->setLayoutStore(layoutPath, windowName + QStringLiteral(".GridEh_kc"));
    // Follows setLayoutStore() so that the purchase price starts hidden whatever that call did to
    // the columns.
    m_stock->setColumnHidden(QStringLiteral("jhdj"), true);
    database_ok(combobox_fill(s.db(), s.globals(), QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_cx, QStringLiteral("lb = ?"),
                              {QStringLiteral("车型")}));
    m_cx->reset();
    // With any value but "1" no colour function is set and the rows keep their normal look.
    if (s.globals().param(QStringLiteral("jjxbs")) != u"1")
        return;
    // Both colours are read once and copied into the function below, so a changed parameter shows
    // only after prepare() runs again.
    const QColor shortage = parameterColour(s.globals().param(QStringLiteral("jjxqh")));
    const QColor overstock = parameterColour(s.globals().param(QStringLiteral("jjxjy")));
    m_stock->setRowColours([this, shortage, overstock](int row) {
        const auto number = [&](const char *field) {
            return m_stock->value(row, QLatin1String(field)).toDouble();
        };
        switch (stock_level(number("sl"), number("kcxx"), number("kcsx"))) {
        case StockLevel::Shortage:
            return RowColours{shortage, Qt::black};
        case StockLevel::Overstock:
            return RowColours{overstock, Qt::black};
        case StockLevel::Normal:
            break;
        }
        return RowColours{};
    });
}

void StockFinder::showPage(const StockPage &page)
{
    if (page.closesList()) {
        m_stock->clear();
        return;
    }
    // Painting is held while the rows are replaced. It has to be switched on again on success and
    // failure alike, so the result is checked only afterwards.
    m_stock->view()->setUpdatesEnabled(false);
    Status loaded;
    // Only the load branch assigns the status. Both branches pass the statement and values to the
    // grid, because reload() later gives it nothing but the connection.
    if (page.rows)
        m_stock->showRows(page.fields, *page.rows, page.query.statement, page.query.values);
    else
        loaded = m_stock->load(m_session.db(), page.query.statement, page.query.values);
    m_stock->view()->setUpdatesEnabled(true);
    if (database_ok(loaded) && !page.locateField.isEmpty())
        m_stock->locate(page.locateField, page.locateText);
}

void StockFinder::typedSearch(PartSearchField field, const QString &text)
{
    // Building this page can itself fail, unlike the other searches, so the result is checked
    // before it is shown.
    auto page = stock_page_typed(m_session.db(), m_session.globals(), field, text);
    if (database_ok(page))
        showPage(*page);
}

void StockFinder::barcodeSearch(const QString &text)
{
    showPage(stock_page_barcode(engineOf(m_session.db()), m_session.globals(), text));
}

void StockFinder::modelSearch(const QString &text)
{
    showPage(stock_page_model(engineOf(m_session.db()), m_session.globals(), text));
}

void StockFinder::quickSearch()
{
    // A combo box that is not editable has no line edit; its model then counts as blank.
    QuickSearch search{m_pjmc->text(), m_pjbm->text(),
                       m_cx->lineEdit() ? m_cx->lineEdit()->text() : QString(), m_txm->text()};
    showPage(stock_page_quick(engineOf(m_session.db()), m_session.globals(), search));
}

void StockFinder::refresh()
{
    m_stock->view()->setUpdatesEnabled(false);
    // A list with rows repeats its own query, so the user's search survives; otherwise the page of
    // all stock is opened.
    if (m_stock->hasRows())
        database_ok(m_stock->reload(m_session.db()));
    else
        showPage(stock_page_all(m_session.globals()));
    m_stock->view()->setUpdatesEnabled(true);
}

void StockFinder::reload()
{
    // Unlike refresh(), this leaves a closed list closed, and an open list without rows is read
    // again.
    if (m_stock->isOpen())
        database_ok(m_stock->reload(m_session.db()));
}

void StockFinder::clear()
{
    m_pjmc->clear();
    m_pjbm->clear();
    m_cx->reset();
    m_txm->clear();
    m_stock->clear();
}

bool StockFinder::hasRow() const
{
    return m_stock->isOpen() && m_stock->hasRows() && m_stock->currentRow() >= 0;
}

qint64 StockFinder::currentId() const
{
    // 0 stands for "no current row", so callers must not take it for a stock id.
    return hasRow() ? m_stock->currentValue(QStringLiteral("id")).toLongLong() : 0;
}

bool StockFinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    if (watched == m_stock->view()) {
        if (k == Qt::Key_Space) {
            Q_EMIT costToggleRequested();
            return true;
        }
        // The keypad's 0 arrives as Key_0 with KeypadModifier when Num Lock is on and as
        // Key_Insert when it is off. The 0 of the main keyboard lacks the modifier and passes
        // through.
        if (k == Qt::Key_Insert || (k == Qt::Key_0 && (key->modifiers() & Qt::KeypadModifier))) {
            Q_EMIT advancedSearchRequested();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    // The name and code boxes: Enter takes the current row, Up and Down move through the list.
    if (isEnter(key)) {
        if (hasRow())
            Q_EMIT chosen();
        // Enter is consumed even when there is no row to choose.
        return true;
    }
    if ((k == Qt::Key_Down || k == Qt::Key_Up) && hasRow()) {
        const int row = m_stock->currentRow() + (k == Qt::Key_Down ? 1 : -1);
        // At either end the row stays put: with 10 rows and row 9 current, Down gives 10, which is
        // refused. The key is still consumed.
        if (row >= 0 && row < m_stock->rowCount())
            m_stock->setCurrentRow(row);
        return true;
    }
    // In the name and code boxes these keys do nothing, with or without modifiers.
    if (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Space)
        return true;
    return QObject::eventFilter(watched, event);
}
