/*
 * Lets the user pick a print template and opens it in the report designer. templates() supplies
 * pairs of internal name and title; the constructor shows the titles in a flat tree and keeps each
 * name as hidden item data. The edit button and a double click both end in edit(), which passes
 * the name of the selected node to the designer. register_report_windows() makes the dialog
 * reachable through the window table.
 */
#include "TForm_greport_select.h"

#include "Designer.h"
#include "Messages.h"
#include "WindowTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The list is built on the first call and lives until the program ends, so callers may keep the
// returned reference.
const QList<QPair<QString, QString>> &TForm_greport_select::templates()
{
    // The first text is the key handed to the designer, the second is only shown. Choosing "销售单"
    // passes "xsd", so a title can be reworded freely while a changed name would ask for a
    // different template.
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("xsd"), QStringLiteral("销售单")},
        {QStringLiteral("rkd"), QStringLiteral("入库单")},
        {QStringLiteral("kc"), QStringLiteral("库存")},
        {QStringLiteral("pdd"), QStringLiteral("库存盘点")},
        {QStringLiteral("pdd_mx"), QStringLiteral("库存盘点明细")},
        {QStringLiteral("kcth"), QStringLiteral("库存退货跟踪")},
        {QStringLiteral("kcxggz"), QStringLiteral("库存修改跟踪")},
        {QStringLiteral("xsqd"), QStringLiteral("销售清单")},
        {QStringLiteral("xsqd_mx"), QStringLiteral("销售明细")},
        {QStringLiteral("xsqd_jj"), QStringLiteral("急件清单")},
        {QStringLiteral("xsqd_qk"), QStringLiteral("销售欠款清单")},
        {QStringLiteral("jhqd"), QStringLiteral("进货清单")},
        {QStringLiteral("jhqd_mx"), QStringLiteral("进货明细")},
        {QStringLiteral("jhqd_qk"), QStringLiteral("进货欠款清单")},
        {QStringLiteral("khda"), QStringLiteral("客户档案")},
        {QStringLiteral("gysda"), QStringLiteral("供应商档案")},
        {QStringLiteral("jhqd_yd"), QStringLiteral("预订配件")},
        {QStringLiteral("pjbs"), QStringLiteral("配件报损")},
        {QStringLiteral("pjtc"), QStringLiteral("配件调仓")},
        {QStringLiteral("pjphb"), QStringLiteral("配件排行")},
        {QStringLiteral("khphb"), QStringLiteral("客户排行")},
        {QStringLiteral("pjsx"), QStringLiteral("配件属性")},
        {QStringLiteral("skls"), QStringLiteral("收款历史")},
        {QStringLiteral("fkls"), QStringLiteral("付款历史")},
        {QStringLiteral("szdj"), QStringLiteral("收支登记")},
        {QStringLiteral("ygda"), QStringLiteral("员工档案")},
        {QStringLiteral("bank"), QStringLiteral("现金银行")},
        {QStringLiteral("crkdzd"), QStringLiteral("出入库对帐单")},
        {QStringLiteral("pjxsyhb"), QStringLiteral("配件销售月汇表")},
        {QStringLiteral("zmkchzb"), QStringLiteral("帐面库存汇总表")},
    };
    return list;
}

TForm_greport_select::TForm_greport_select(Session &session, QWidget *parent)
    : ShopDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TForm_greport_select"));
    setCaption(QStringLiteral("选择打印报表"));
    resize(360, 520);

    // The widgets here are created without a parent; the layout installed on the dialog at the end
    // adopts them, so they are deleted with it.
    auto *label = new QLabel(QStringLiteral("选择要编辑的打印报表:"));
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("reportTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    for (const auto &[name, title] : templates()) {
        // Giving the tree as parent appends the node and makes the tree its owner, so the nodes
        // appear in the order of templates().
        auto *node = new QTreeWidgetItem(m_tree, {title});
        node->setData(0, Qt::UserRole, name);
    }
    // The clicked item is not passed on: a double click has already made it current, and edit()
    // reads the current item.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { edit(); });

    auto *editButton = new QPushButton(QStringLiteral("编辑(&B)"));
    editButton->setObjectName(QStringLiteral("editButton"));
    connect(editButton, &QPushButton::clicked, this, [this] { edit(); });
    auto *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(editButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
}

void TForm_greport_select::edit()
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    // Both tests are needed, because a tree can have a current item that is not selected, and the
    // user would then be designing a template that was never picked.
    if (!node || !node->isSelected()) {
        msg::notice(QStringLiteral("请选择您需要设计的打印单据!"));
        return;
    }
    // An empty report: the template alone, without datasets or variable values.
    design_report(m_session, node->data(0, Qt::UserRole).toString(), report::Input{}, this);
}

void register_report_windows(WindowTable &table)
{
    // The dialog is created anew for each call of this function, with the session and parent of
    // the calling context.
    table.add(QStringLiteral("FZ_A"), [](const WindowContext &c) -> QDialog * {
        return new TForm_greport_select(c.session, c.parent);
    });
}
