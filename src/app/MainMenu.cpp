/*
 * Holds the main menu as one flat list of items and offers look-ups on it. buildMenu() fills the
 * list through MenuBuilder, each item naming its parent, so the tree lies in the names and the
 * order of the calls is the order of the entries. The list is built once, on first use, and stays
 * unchanged; main_menu_item() finds an entry through an index of positions in it.
 */
#include "MainMenu.h"

#include <QHash>

namespace {

// Collects the items in call order. The public methods differ in the kind of item they add and in
// the extra fields they set; all of them go through the private add() overloads. Nothing checks
// that a parent exists or that a name is new, so the caller has to see to both.
class MenuBuilder
{
public:
    QList<MenuItem> items;

    void menu(const char *name, const char *caption, const char *right = "",
              const char *parent = "")
    {
        add(MenuItem::Submenu, name, caption, right, parent);
    }
    // The argument tells apart commands that lead to the same sort of window, such as the
    // dictionary pages. It is set through the reference add() returns, after the item is already
    // in the list.
    void command(const char *name, const char *caption, const char *right = "",
                 const char *parent = "", const QString &argument = {})
    {
        add(MenuItem::Command, name, caption, right, parent).argument = argument;
    }
    void separator(const char *name, const char *parent)
    {
        add(MenuItem::Separator, name, "", "", parent);
    }
    // An entry that exists for its shortcut: it has no right and no parent, and its name doubles
    // as its caption.
    void hidden(const char *name, const char *shortcut)
    {
        add(MenuItem::Hidden, name, name, "", "").shortcut = QString::fromLatin1(shortcut);
    }

    // The four list windows of one document kind: history by number, history by line, pending
    // audit, saved but not issued. The submenu's right is `right`; its items' follow it.
    void queries(const char *name, const char *caption, int right, const char *parent,
                 const QString &kind, const QString &word)
    {
        // The rights are consecutive numbers: with right = 21 the submenu gets zv21 and its items
        // zv22 to zv25, so the next free code is zv26. Each call therefore takes up five codes,
        // and the calls in buildMenu() leave room for them.
        add(MenuItem::Submenu, name, caption, rightCode(right), parent);
        QStringList texts = {word + QStringLiteral("历史(单号)查询"),
                             word + QStringLiteral("历史(明细)查询"),
                             word + QStringLiteral("单据查询(待审核)"),
                             QStringLiteral("未") + word + QStringLiteral("单据查询(保存)")};
        // A copy, so that the menu wording can change below while `texts` keeps the window
        // captions.
        QStringList menuTexts = texts;
        if (kind == u"BJ") {
            // The quotation menu words its last two items differently from their windows.
            menuTexts[2] = QStringLiteral("待审核报价单据查询");
            menuTexts[3] = QStringLiteral("保存未报价单据查询");
        }
        // Receipts and sales orders keep the windows' own captions.
        const bool captioned = kind != u"RK" && kind != u"XS";
        // The items are named after the submenu, JH_B_1 to JH_B_4 for JH_B, and the same number
        // starts the caption.
        for (int i = 0; i < 4; ++i) {
            MenuItem &item =
                add(MenuItem::Command, QString::fromLatin1(name) + u'_' + QString::number(i + 1),
                    QString::number(i + 1) + u'.' + menuTexts[i], rightCode(right + 1 + i),
                    QString::fromLatin1(name));
            // All four commands carry the same document kind; which of the four lists is meant
            // shows only in the last digit of the name.
            item.argument = kind;
            if (captioned)
                item.windowCaption = texts[i];
        }
    }

private:
    static QString rightCode(int n) { return QStringLiteral("zv") + QString::number(n); }

    // The reference points into the list and holds only until the next item is appended, so
    // callers set their extra fields at once and do not keep it.
    MenuItem &add(MenuItem::Kind kind, const QString &name, const QString &caption,
                  const QString &right, const QString &parent)
    {
        MenuItem item;
        item.kind = kind;
        item.name = name;
        item.caption = caption;
        item.right = right;
        item.parent = parent;
        items.append(item);
        return items.last();
    }
    // For literals, which are decoded as UTF-8; the source file has to be saved in that encoding
    // or the Chinese captions come out wrong.
    MenuItem &add(MenuItem::Kind kind, const char *name, const char *caption, const char *right,
                  const char *parent)
    {
        return add(kind, QString::fromUtf8(name), QString::fromUtf8(caption),
                   QString::fromUtf8(right), QString::fromUtf8(parent));
    }
    // Takes the right as a QString, for the codes queries() puts together with rightCode().
    MenuItem &add(MenuItem::Kind kind, const char *name, const char *caption, const QString &right,
                  const char *parent)
    {
        return add(kind, QString::fromUtf8(name), QString::fromUtf8(caption), right,
                   QString::fromUtf8(parent));
    }
};

// Parents come before their children here, and top-level menus have an empty parent. Names have to
// be unique, as main_menu_item() finds items by them. An item's name and its document kind are
// separate: "XT" is the name of the first menu and also the kind passed for the sales return
// lists.
QList<MenuItem> buildMenu()
{
    MenuBuilder m;

    m.menu("XT", "系统维护");
    m.command("XT_A", "&A.系统帐套", "zv1", "XT");
    m.command("XT_B", "&B.系统参数", "zv2", "XT");
    m.command("XT_C", "&C.系统用户", "zv3", "XT");
    m.command("XT_D", "&D.修改密码", "zv4", "XT");
    m.command("XT_E", "&E.数据备份", "zv5", "XT");
    m.menu("XT_F", "&F.系统数据", "zv6", "XT");
    m.command("XT_F_1", "1.数据转移", "zv7", "XT_F");
    m.command("XT_F_2", "2.删除数据", "zv8", "XT_F");
    m.command("XT_G", "&G.更换用户", "", "XT");
    m.command("XT_H", "&H.锁定系统", "", "XT");
    m.command("XT_I", "&I.退出系统", "", "XT");

    m.menu("JH", "进货管理");
    m.command("JH_A", "&A.入库单", "zv20", "JH");
    m.queries("JH_B", "&B.入库查询", 21, "JH", QStringLiteral("RK"), QStringLiteral("入库"));
    m.command("JH_C", "&C.订货单", "zv26", "JH");
    m.queries("JH_D", "&D.订货查询", 27, "JH", QStringLiteral("DH"), QStringLiteral("订货"));
    m.command("JH_E", "&E.调拨单", "zv32", "JH");
    m.queries("JH_F", "&F.调拨查询", 33, "JH", QStringLiteral("RD"), QStringLiteral("调拨"));
    m.command("JH_G", "&G.退货单", "zv38", "JH");
    m.queries("JH_H", "&H.退货查询", 39, "JH", QStringLiteral("RT"), QStringLiteral("退货"));
    m.command("JH_I", "&I.预订配件查询", "zv44", "JH");

    m.menu("KC", "库存管理");
    m.command("KC_A", "&A.库存配件查询", "zv60", "KC");
    m.command("KC_B", "&B.库存配件修改", "zv61", "KC");
    m.command("KC_C", "&C.库存修改跟踪", "zv62", "KC");
    m.command("KC_D", "&D.库存删除跟踪", "zv63", "KC");
    m.command("KC_E", "&E.库存退货跟踪", "zv64", "KC");
    m.command("KC_F", "&F.库存结存查询", "zv65", "KC");
    m.command("KC_G", "&G.库存报损查询", "zv66", "KC");
    m.command("KC_H", "&H.库存调仓查询", "zv67", "KC");
    m.command("KC_I", "&I.库存盘点", "zv68", "KC");
    m.menu("KC_J", "&J.盘点查询", "zv69", "KC");
    m.command("KC_J_1", "1.盘点历史(单据)查询", "zv70", "KC_J");
    m.command("KC_J_2", "2.盘点历史(明细)查询", "zv71", "KC_J");
    m.command("KC_K", "&K.库存缺货查询", "zv72", "KC");
    m.command("KC_L", "&L.库存积压查询", "zv73", "KC");

    m.menu("XS", "销售管理");
    m.command("XS_A", "&A.销售单", "zv90", "XS");
    m.queries("XS_B", "&B.销售查询", 91, "XS", QStringLiteral("XS"), QStringLiteral("销售"));
    m.command("XS_C", "&C.预售单", "zv96", "XS");
    m.queries("XS_D", "&D.预售查询", 97, "XS", QStringLiteral("YS"), QStringLiteral("预售"));
    m.command("XS_E", "&E.报价单", "zv102", "XS");
    m.queries("XS_F", "&F.报价查询", 103, "XS", QStringLiteral("BJ"), QStringLiteral("报价"));
    m.command("XS_G", "&G.调拨单", "zv108", "XS");
    m.queries("XS_H", "&H.调拨查询", 109, "XS", QStringLiteral("DB"), QStringLiteral("调拨"));
    m.command("XS_I", "&I.退货单", "zv114", "XS");
    m.queries("XS_J", "&J.退货查询", 115, "XS", QStringLiteral("XT"), QStringLiteral("退货"));
    m.command("XS_K", "&K.销售追款", "zv120", "XS");
    m.command("XS_L", "&L.急件查询", "zv121", "XS");

    m.menu("ZW", "往来帐务");
    m.menu("ZW_A", "&A.应收帐款", "zv150", "ZW");
    m.command("ZW_A_1", "1.收款", "zv151", "ZW_A");
    m.command("ZW_A_2", "2.收款历史", "zv152", "ZW_A");
    m.command("ZW_A_3", "3.欠款清单", "zv153", "ZW_A");
    m.menu("ZW_B", "&B.应付帐款", "zv154", "ZW");
    m.command("ZW_B_1", "1.付款", "zv155", "ZW_B");
    m.command("ZW_B_2", "2.付款历史", "zv156", "ZW_B");
    m.command("ZW_B_3", "3.付款清单", "zv157", "ZW_B");
    m.menu("ZW_C", "&C.进销审核", "zv158", "ZW");
    m.command("ZW_C_1", "1.销售审核", "zv159", "ZW_C");
    m.command("ZW_C_2", "2.进货审核", "zv160", "ZW_C");
    m.menu("ZW_D", "&D.收入支出", "zv161", "ZW");
    m.command("ZW_D_1", "1.收支登记", "zv162", "ZW_D");
    m.command("ZW_D_2", "2.收支审核", "zv163", "ZW_D");
    m.command("ZW_E", "&E.现金银行", "zv164", "ZW");

    m.menu("TJ", "统计分析");
    m.menu("TJ_A", "&A.销售统计", "zv180", "TJ");
    m.command("TJ_A_1", "1.销售单据统计", "zv181", "TJ_A");
    m.command("TJ_A_2", "2.销售明细统计", "zv182", "TJ_A");
    m.menu("TJ_B", "&B.进货统计", "zv183", "TJ");
    m.command("TJ_B_1", "1.进货单据统计", "zv184", "TJ_B");
    m.command("TJ_B_2", "2.进货明细统计", "zv185", "TJ_B");
    m.command("TJ_C", "&C.经理查询", "zv186", "TJ");
    m.command("TJ_D", "&D.资金流水帐", "zv187", "TJ");
    m.command("TJ_E", "&E.配件排行榜", "zv188", "TJ");
    m.command("TJ_F", "&F.客户排行榜", "zv189", "TJ");
    m.command("TJ_G", "&G.出入库对帐单", "zv190", "TJ");
    m.command("TJ_H", "&H.配件销售月汇表", "zv191", "TJ");
    m.command("TJ_I", "&I.帐面库存汇总表", "zv192", "TJ");
    m.menu("TJ_J", "&J.图形统计分析", "zv193", "TJ");
    m.command("TJ_J_1", "1.配件销售图形", "zv194", "TJ_J");
    m.command("TJ_J_2", "2.客户排行图形", "zv195", "TJ_J");
    m.command("TJ_J_3", "3.配件采购图形", "zv196", "TJ_J");

    m.menu("KH", "客户管理");
    m.command("KH_A", "&A.客户档案", "zv210", "KH");
    m.command("KH_B", "&B.供应商档案", "zv211", "KH");

    m.menu("ZL", "基础资料");
    m.menu("ZL_A", "&A.数据字典", "zv220", "ZL");
    // The order matters: a caption's position becomes the page number passed to the command.
    // Moving an entry changes which page its text opens.
    const char *const dictionaryPages[] = {"车型品牌", "车型",     "产地",     "单位",
                                           "仓库",     "货位",     "配件分类", "付款方式",
                                           "发票类型", "运输方式", "包装方式", "退货原因",
                                           "客户分类", "客户区域", "收支帐户", "收支项目"};
    // Name and caption count from 1 but the argument from 0, so ZL_A_15 reads "15.收支帐户" and
    // carries "14". The bound has to match the length of the array.
    for (int page = 0; page < 16; ++page) {
        const QByteArray name = "ZL_A_" + QByteArray::number(page + 1);
        const QByteArray caption = QByteArray::number(page + 1) + '.' + dictionaryPages[page];
        m.command(name.constData(), caption.constData(), "", "ZL_A", QString::number(page));
    }
    m.command("ZL_B", "&B.配件属性", "zv221", "ZL");
    m.command("ZL_C", "&C.配件名称", "zv222", "ZL");
    m.command("ZL_D", "&D.员工档案", "zv223", "ZL");
    m.command("ZL_E", "&E.期初库存登记", "zv224", "ZL");

    m.menu("FZ", "辅助工具");
    m.command("FZ_A", "&A.报表编辑器", "zv240", "FZ");
    m.menu("FZ_B", "&B.更换界面", "", "FZ");
    m.command("FZ_B_0", "默认风络", "", "FZ_B");
    m.separator("FZ_B_S", "FZ_B");
    const char *const numerals[] = {"一", "二", "三", "四", "五",  "六",
                                    "七", "八", "九", "十", "十一"};
    // Makes FZ_B_1 "1.风格一" to FZ_B_11 "11.风格十一". The temporary byte arrays may go at the end of
    // each pass because add() turns them into QStrings of its own.
    for (int i = 0; i < 11; ++i) {
        const QByteArray name = "FZ_B_" + QByteArray::number(i + 1);
        const QByteArray caption = QByteArray::number(i + 1) + ".风格" + numerals[i];
        m.command(name.constData(), caption.constData(), "", "FZ_B");
    }
    m.menu("FZ_0", "&C.更换图片", "", "FZ");
    m.command("FZ_0_1", "1.主窗体图片", "", "FZ_0");
    m.command("FZ_0_2", "2.主窗体背景", "", "FZ_0");
    m.command("FZ_0_3", "3.主窗体文字", "", "FZ_0");
    m.command("FZ_C", "&B.备忘录", "zv242", "FZ");
    m.command("FZ_D", "&C.万历年", "zv243", "FZ");
    m.command("FZ_E", "&D.计算器", "zv244", "FZ");
    m.command("FZ_F", "&E.打字练习", "zv245", "FZ");

    m.menu("DX", "短信中心");
    m.command("DX_A", "&A.发送短信", "zv400", "DX");
    m.command("DX_B", "&B.己发短信查询", "zv401", "DX");
    m.command("DX_C", "&C.常用短信用语", "zv402", "DX");

    m.menu("BZ", "帮助");
    m.command("BZ_A", "&A.主题        Ctr+H", "", "BZ");
    // command() takes no shortcut, so it is set on the item just added; this line must directly
    // follow that call. The key text inside the caption is only something to read.
    m.items.last().shortcut = QStringLiteral("Ctrl+H");
    m.command("BZ_B", "&B.官方网站", "", "BZ");
    m.command("BZ_C", "&C.技术论坛", "", "BZ");
    m.command("BZ_D", "&D.关于我们", "", "BZ");

    m.hidden("Esc", "Esc");
    m.hidden("Space", "Space");
    // One item answers to two keys, Return and Enter, separated by a semicolon.
    m.hidden("Enter", "Return; Enter");
    return m.items;
}

} // namespace

// The list is const and lives until the program ends, so references and pointers to its items stay
// valid.
const QList<MenuItem> &main_menu_items()
{
    static const QList<MenuItem> items = buildMenu();
    return items;
}

// Gives nullptr for an unknown name, so callers have to test the result. The pointer leads into
// the shared list and must not be deleted.
const MenuItem *main_menu_item(const QString &name)
{
    // Built once, on the first call, from name to position. If two items had the same name, the
    // later one would replace the earlier in the index.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> out;
        const auto &items = main_menu_items();
        for (qsizetype i = 0; i < items.size(); ++i)
            out.insert(items[i].name, i);
        return out;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &main_menu_items()[*it];
}

// True for the five sales document entries: sale, advance sale, quotation, transfer and return.
// The query submenus between them and the purchase documents under JH give false. A new sales
// document has to be added here by its menu name.
bool is_billing_item(const QString &name)
{
    return name == u"XS_A" || name == u"XS_C" || name == u"XS_E" || name == u"XS_G" ||
           name == u"XS_I";
}
