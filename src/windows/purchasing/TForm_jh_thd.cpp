/*
 * Runs the shared sales document window as a purchase return, by giving it the return kind and its
 * own dialogs for adding a line, editing a line and settling. Each dialog gets this window twice,
 * as the document it works on and as its parent.
 */
#include "TForm_jh_thd.h"

#include "ReturnWindowKind.h"
#include "TForm_jh_thd_add.h"
#include "TForm_jh_thd_edit.h"
#include "TForm_jh_thd_js.h"

TForm_jh_thd::TForm_jh_thd(Session &session, QWidget *parent)
    : SalesDocumentWindow(session, purchase_return_window(), BillingClerk{}, parent)
{
}

// Adding starts from a stock id, while createEditDialog takes the id of a line already in the
// document. Both are qint64, so the compiler does not notice when they are mixed up.
QDialog *TForm_jh_thd::createAddDialog(qint64 stockId)
{
    return new TForm_jh_thd_add(session(), *this, stockId, this);
}

QDialog *TForm_jh_thd::createEditDialog(qint64 lineId)
{
    return new TForm_jh_thd_edit(session(), *this, lineId, this);
}

QDialog *TForm_jh_thd::createSettlementDialog()
{
    return new TForm_jh_thd_js(session(), *this, this);
}

QString TForm_jh_thd::shortcutNotice() const
{
    // The text is fixed and not read from the actions, so a changed shortcut has to be changed
    // here too. Spaces line up the second column, and each entry holds two shortcuts: eleven
    // entries for 22 shortcuts.
    const QStringList lines = {
        QStringLiteral(
            " 1. 查询［Ins］                              2.速查［Ctrl+Enter］                  "),
        QStringLiteral(
            " 3. 上框焦点［PgUp］                         4.下框焦点［PgDn］                  "),
        QStringLiteral(" 5. 客户名称焦点［Home］                     6.配件名称焦点［Alt+1］       "
                       "           "),
        QStringLiteral(
            " 7. 配件编码焦点［Alt+2］                    8.车型焦点［Alt+3］                  "),
        QStringLiteral(
            " 9. 条形码焦点［Alt+4］                      10.结算［F1］                  "),
        QStringLiteral(
            " 11. 新建［Ctrl+N］                          12.保存［Ctrl+S］                  "),
        QStringLiteral(
            " 13. 销售配件查找［Ctrl+F］                  14.数据字典［Ctrl+J］                  "),
        QStringLiteral(" 15. 客户档案［Ctrl+D］                      16.导出EXCEL［Ctrl+X］        "
                       "          "),
        QStringLiteral(
            " 17. 查库存［F2］                            18.查图片［F4］                  "),
        QStringLiteral(
            " 19. 刷新［F6］                              20.关闭［ESC］                  "),
        QStringLiteral(" 21. 锁定系统［Win+Del］                     22.强制退出［Win+F4］         "
                       "         ")};
    // Each line followed by a line break and an empty line, the last without the empty line.
    return lines.join(QStringLiteral("\r\n\n")) + u'\r';
}
