/*
 * Lets the user change the parts in stock from a list: edit, delete, reprice, report damage,
 * transfer and manage pictures. Most commands check for a current row and then open a dialog.
 * Dialogs that need more than an id get this window as their StockEditHost, through which they
 * read the row, step to another, ask for the selection and reload the list. The picture preview is
 * one window kept in m_preview, and followPreview() keeps it on the current row while it is
 * visible.
 */
#include "TForm_kc_kcxg.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "TForm_kc_kcxg_ae.h"
#include "TForm_kc_pjtp.h"
#include "TForm_kc_xggz.h"
#include "TForm_kc_zptj.h"

#include <QKeyEvent>
#include <QPushButton>

TForm_kc_kcxg::TForm_kc_kcxg(Session &session, Shell &shell, const WindowTable &windows,
                             QWidget *parent)
    : StockListWindow(session, shell, windows,
                      stockSetup(QStringLiteral("TForm_kc_kcxg"), QStringLiteral("库存配件修改"),
                                 QStringLiteral("GridColumnsKCXG.ini"), false),
                      {QStringLiteral("jhdj")}, parent)
{
    // The five edit buttons make the same call and differ only in the right they need, so the
    // dialog is not told which one was pressed. This one is kept in m_editAll for the activation
    // handler below.
    m_editAll = addButton(
        QStringLiteral("修改全部"), QStringLiteral("editAllButton"), [this] { editRow(false); },
        QStringLiteral("zv74"));
    addButton(
        QStringLiteral("修改车型"), QStringLiteral("editModelButton"), [this] { editRow(false); },
        QStringLiteral("zv75"));
    addButton(
        QStringLiteral("修改产地"), QStringLiteral("editOriginButton"), [this] { editRow(false); },
        QStringLiteral("zv76"));
    addButton(
        QStringLiteral("修改数量"), QStringLiteral("editQuantityButton"),
        [this] { editRow(false); }, QStringLiteral("zv77"));
    addButton(
        QStringLiteral("修改价格"), QStringLiteral("editPriceButton"), [this] { editRow(false); },
        QStringLiteral("zv78"));
    addButton(
        QStringLiteral("删除配件"), QStringLiteral("deleteButton"), [this] { deleteRow(); },
        QStringLiteral("zv79"));
    addButton(
        QStringLiteral("整批调价"), QStringLiteral("batchPriceButton"), [this] { batchPrice(); },
        QStringLiteral("zv80"));
    // The damage and transfer dialogs get the current row's id; this window (their parent) is
    // the StockEditHost whose list they reopen.
    opener().addButton(
        *this, QStringLiteral("配件报损"), QStringLiteral("damageButton"),
        QStringLiteral("TForm_kc_pjbs"), [this] { return rowPayload(); }, QStringLiteral("zv81"));
    opener().addButton(
        *this, QStringLiteral("配件调仓"), QStringLiteral("transferButton"),
        QStringLiteral("TForm_kc_pjtc"), [this] { return rowPayload(); }, QStringLiteral("zv82"));
    addButton(
        QStringLiteral("修改跟踪"), QStringLiteral("trackingButton"), [this] { tracking(); },
        QStringLiteral("zv83"));
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));

    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("kc"));
    addShortcutItem();
    addCloseItem();

    // Activating a row does the same as the first edit button, and only while that button is
    // enabled, so it is no way round the button's right.
    connect(grid(), &FooterGrid::activated, this, [this](int) {
        if (m_editAll->isEnabled())
            editRow(false);
    });
    // The same dialog as the edit buttons, but opened in picture mode.
    addGridAction(QStringLiteral("1.录入配件图片"), QStringLiteral("pictureStoreAction"),
                  [this] { editRow(true); });
    addGridAction(QStringLiteral("2.删除配件图片"), QStringLiteral("pictureDeleteAction"),
                  [this] { deletePicture(); });
    addGridAction(QStringLiteral("3.显看配件图片"), QStringLiteral("pictureShowAction"),
                  [this] { showPreview(); });
    addGridAction(QStringLiteral("4.保存个性设置"), QStringLiteral("saveLayoutAction"),
                  [this] { saveLayout(); });
    addGridAction(QStringLiteral("5.恢复默认设置"), QStringLiteral("resetLayoutAction"),
                  [this] { resetLayout(); });

    // Created once and kept hidden until showPreview(). followPreview() tests visibility, so the
    // two connections below do nothing before then.
    m_preview = new TForm_kc_pjtp_yl(session, this);
    m_preview->hide();
    connect(grid(), &FooterGrid::currentRowChanged, this, [this](int) { followPreview(); });
    // A load can put another part under the same row number, so following row changes alone would
    // leave the old picture standing.
    connect(grid(), &FooterGrid::loaded, this, [this] { followPreview(); });
}

TForm_kc_pjtp_yl *TForm_kc_kcxg::preview() const
{
    return m_preview;
}

// --- StockEditHost --------------------------------------------------------------------------

std::optional<StockRow> TForm_kc_kcxg::currentRow() const
{
    if (!hasCurrentRow())
        return std::nullopt;
    const FooterGrid *g = grid();
    // Both helpers turn a null into a plain value, an empty text here and 0 in number(), so the
    // caller cannot tell a missing price from a price of 0.
    auto text = [g](const char *field) {
        return g->currentValue(QString::fromLatin1(field)).toString();
    };
    auto number = [g](const char *field) {
        return g->currentValue(QString::fromLatin1(field)).toDouble();
    };
    // The values come from the grid and not from a new query, so the list's statement must select
    // each field read here.
    StockRow r;
    r.id = g->currentValue(QStringLiteral("id")).toInt();
    r.pjbm = text("pjbm");
    r.pjmc = text("pjmc");
    r.pjmc_jm = text("pjmc_jm");
    r.cxpp = text("cxpp");
    r.cx = text("cx");
    r.cd = text("cd");
    r.dw = text("dw");
    r.ck = text("ck");
    r.hw = text("hw");
    r.pjfl = text("pjfl");
    r.tyjh = text("tyjh");
    r.pjgg = text("pjgg");
    r.tycx = text("tycx");
    r.txm = text("txm");
    r.ycbm = text("ycbm");
    r.pjbz = text("pjbz");
    r.kcsx = number("kcsx");
    r.kcxx = number("kcxx");
    r.sl = number("sl");
    r.jhdj = number("jhdj");
    r.xsdj = number("xsdj");
    r.pfdj = number("pfdj");
    r.dbdj = number("dbdj");
    r.ycdj = number("ycdj");
    r.wbdj = number("wbdj");
    return r;
}

bool TForm_kc_kcxg::moveCurrent(int delta)
{
    if (!hasCurrentRow())
        return false;
    // True only when the grid reports a step other than 0.
    return grid_step(grid(), delta) != 0;
}

StockSelection TForm_kc_kcxg::resultSelection() const
{
    // A grid that is not open has no result to describe, so the answer is a selection of no ids.
    if (!grid()->isOpen())
        return StockSelection::ofIds({});
    return selection();
}

void TForm_kc_kcxg::reloadAll(int currentId)
{
    // Every stock row of the shop, whatever the search said (opening-stock rows included).
    const StockSelection all{QStringLiteral("oper_zv = ?"), {session().globals().ShopCode}};
    // The statement uses the condition and value of the same selection that is stored below, so
    // the rows shown and the stored selection cannot differ.
    const Status loaded = grid()->load(session().db(),
                                       QStringLiteral("SELECT ") + selectedColumns() +
                                           QStringLiteral(" FROM Stock WHERE ") + all.condition +
                                           QStringLiteral(" ORDER BY id"),
                                       all.values);
    // On failure the earlier selection stays, since setSelection() runs only after a successful
    // load.
    if (!database_ok(loaded))
        return;
    setSelection(all);
    // currentId is the parameter here and hides the method of that name, so the caller decides
    // which part becomes current.
    grid()->moveToKey(currentId);
    followPreview();
}

// --- commands -------------------------------------------------------------------------------

void TForm_kc_kcxg::editRow(bool pictureMode)
{
    if (!hasCurrentRow())
        return;
    // The window is passed twice: as the host the dialog works through and as its parent.
    openModal(new TForm_kc_kcxg_ae(session(), *this, pictureMode, this));
}

void TForm_kc_kcxg::deleteRow()
{
    if (!hasCurrentRow())
        return;
    const std::optional<QString> reason =
        input_box(QStringLiteral("删除配件"), QStringLiteral("请输入删除配件原因："));
    // A missing answer ends the command before anything is deleted; an entered reason goes to
    // stock_delete with the part's id.
    if (!reason)
        return;
    const int row = grid()->currentRow();
    if (!database_ok(stock_delete(session().db(), session().globals(), currentId(), *reason)))
        return;
    // Keeps the position: after deleting row 3 of ten, row 3 is selected again and holds the next
    // part; after deleting row 9, qMin(9, 8) selects row 8. An empty list is left without a call.
    if (database_ok(grid()->reload(session().db())) && grid()->hasRows())
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
}

void TForm_kc_kcxg::batchPrice()
{
    if (!hasCurrentRow())
        return;
    // The dialog gets the host and no id, unlike tracking(), which passes the current part. The
    // row check above therefore only makes sure that the list has something in it.
    openModal(new TForm_kc_zptj(session(), *this, this));
}

void TForm_kc_kcxg::tracking()
{
    if (!hasCurrentRow())
        return;
    openModal(new TForm_kc_xggz(session(), currentId(), this));
}

void TForm_kc_kcxg::deletePicture()
{
    if (!hasCurrentRow())
        return;
    if (!database_ok(stock_picture_delete(session().db(), currentId())))
        return;
    // The row has not changed, so no signal would refresh a visible preview; it is asked to show
    // the same id again.
    followPreview();
}

void TForm_kc_kcxg::showPreview()
{
    if (!m_preview)
        return;
    m_preview->show();
    // The preview may already be open behind another window, where show() alone would not bring it
    // forward.
    m_preview->raise();
    m_preview->showPicture(currentId());
}

void TForm_kc_kcxg::followPreview()
{
    // Does nothing while the preview is hidden, so the signal handlers, reloadAll() and
    // deletePicture() can call it without a test of their own.
    if (m_preview && m_preview->isVisible())
        m_preview->showPicture(currentId());
}

std::optional<QVariant> TForm_kc_kcxg::rowPayload() const
{
    if (!hasCurrentRow())
        return std::nullopt;
    // The id alone is handed over, so the dialog that receives it has to get any other value of
    // the part itself.
    return QVariant(currentId());
}

void TForm_kc_kcxg::keyPressEvent(QKeyEvent *event)
{
    // With the preview open, Escape closes only the preview, and the return keeps the key from the
    // base class, where it could close this window too. A second Escape, or one with a modifier
    // key, goes to the base.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_preview &&
        m_preview->isVisible()) {
        m_preview->close();
        return;
    }
    StockListWindow::keyPressEvent(event);
}

void TForm_kc_kcxg::done(int result)
{
    // QDialog passes accept() and reject() through done(), so closing the preview here covers both
    // and does not leave it open after the list has gone.
    if (m_preview)
        m_preview->close();
    StockListWindow::done(result);
}
