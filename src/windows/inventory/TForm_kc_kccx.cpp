#include "TForm_kc_kccx.h"

#include "FooterGrid.h"

#include <QVariantMap>

namespace {

ListWindowSetup querySetup()
{
    ListWindowSetup s =
        StockListWindow::stockSetup(QStringLiteral("TForm_kc_kccx"), QStringLiteral("库存配件查询"),
                                    QStringLiteral("GridColumnsKCCX.ini"), true);
    for (GridColumn &c : s.columns) {
        if (c.field == u"pjmc")
            c = c.count();
        else if (c.field == u"sl" || c.field == u"jhje" || c.field == u"sl_hjs" ||
                 c.field == u"sl_tcs")
            c = c.sum();
    }
    return s;
}

} // namespace

TForm_kc_kccx::TForm_kc_kccx(Session &session, Shell &shell, const WindowTable &windows,
                             QWidget *parent)
    : StockListWindow(session, shell, windows, querySetup(),
                      {QStringLiteral("jhdj"), QStringLiteral("jhje")}, parent)
{
    // Windows this one leads to, by their names in the window table.
    addOpenButton(QStringLiteral("入库历史"), QStringLiteral("purchaseHistoryButton"),
                  QStringLiteral("TForm_jh_lscx_mx"), [this] { return historyPayload(); });
    addOpenButton(QStringLiteral("销售历史"), QStringLiteral("salesHistoryButton"),
                  QStringLiteral("TForm_xs_lscx_mx"), [this] { return historyPayload(); });
    addOpenButton(QStringLiteral("库存缺货"), QStringLiteral("shortageButton"),
                  QStringLiteral("KC_K"), {}, {}, true);
    addOpenButton(QStringLiteral("库存积压"), QStringLiteral("overstockButton"),
                  QStringLiteral("KC_L"), {}, {}, true);
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));
    addOpenButton(QStringLiteral("预订配件"), QStringLiteral("reserveButton"),
                  QStringLiteral("TForm_xs_xsd_ydpj"), [this] { return reservationPayload(); });

    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("kc"));
    addShortcutItem();
    addCloseItem();

    addGridAction(QStringLiteral("1.保存个性设置"), QStringLiteral("saveLayoutAction"),
                  [this] { saveLayout(); });
    addGridAction(QStringLiteral("2.恢复默认设置"), QStringLiteral("resetLayoutAction"),
                  [this] { resetLayout(); });
}

std::optional<QVariant> TForm_kc_kccx::historyPayload() const
{
    QVariantMap m;
    m.insert(QStringLiteral("pjbm"),
             hasCurrentRow() ? grid()->currentValue(QStringLiteral("pjbm")).toString() : QString());
    m.insert(QStringLiteral("pjmc"),
             hasCurrentRow() ? grid()->currentValue(QStringLiteral("pjmc")).toString() : QString());
    m.insert(QStringLiteral("search"), true);
    return m;
}

// Quantity 1, the cost, retail and wholesale prices, and the part's code, name, initials,
// brand, model, origin, unit, category and size, by their column names.
std::optional<QVariant> TForm_kc_kccx::reservationPayload() const
{
    if (!hasCurrentRow())
        return std::nullopt;
    QVariantMap m;
    m.insert(QStringLiteral("sl"), 1);
    for (const char *field : {"jhdj", "xsdj", "pfdj"})
        m.insert(QString::fromLatin1(field),
                 grid()->currentValue(QString::fromLatin1(field)).toDouble());
    for (const char *field :
         {"pjbm", "pjmc", "pjmc_jm", "pjmc_wbjm", "cxpp", "cx", "cd", "dw", "pjfl", "pjgg"})
        m.insert(QString::fromLatin1(field),
                 grid()->currentValue(QString::fromLatin1(field)).toString());
    return m;
}
