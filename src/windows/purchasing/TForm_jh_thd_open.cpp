/*
 * Finds stored purchase returns and opens the chosen one in the calling window. The constructor
 * builds the page and connects the buttons, the grid and F1; firstShow() then sets the date range
 * and disables the states the user has no right to. search() turns the checked state into codes
 * and fills the grid, and choose() takes the document number from the current row. The dialog
 * closes itself only after the window has opened the document.
 */
#include "TForm_jh_thd_open.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PurchaseOpen.h"
#include "Rights.h"
#include "SalesDocumentWindow.h"
#include "Session.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TForm_jh_thd_open::TForm_jh_thd_open(Session &session, SalesDocumentWindow &window, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    setObjectName(window.windowKind().openDialog);
    setCaption(QStringLiteral("打开"));
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_xgjd"));
    pages->addTab(page, QStringLiteral("修改旧单"));

    m_supplier = new QLineEdit(page);
    m_supplier->setObjectName(QStringLiteral("gysmc"));
    m_number = new QLineEdit(page);
    m_number->setObjectName(QStringLiteral("zvcode"));
    m_dates = new DateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"), page);
    m_dates->setObjectName(QStringLiteral("dates"));
    // The three radio buttons share one parent, which makes them mutually exclusive in Qt;
    // search() relies on one state being chosen at a time.
    m_saved = new QRadioButton(QStringLiteral("未结算"), page);
    m_saved->setObjectName(QStringLiteral("wjs"));
    m_saved->setChecked(true);
    m_awaiting = new QRadioButton(QStringLiteral("未审核"), page);
    m_awaiting->setObjectName(QStringLiteral("wsh"));
    m_settled = new QRadioButton(QStringLiteral("己结算"), page);
    m_settled->setObjectName(QStringLiteral("yjs"));
    auto *searchButton = new QPushButton(QStringLiteral("查询(F1)"), page);
    searchButton->setObjectName(QStringLiteral("But_cx"));
    auto *chooseButton = new QPushButton(QStringLiteral("选择(&A)"), page);
    chooseButton->setObjectName(QStringLiteral("But_xz"));
    m_list = new FooterGrid(page);
    m_list->setObjectName(QStringLiteral("GridEh_jd"));
    // choose() looks the number up under the name zvcode, so that field has to stay in the list.
    m_list->setColumns({GridColumn("zvdate", "业务日期", 11).total(),
                        GridColumn("zvcode", "业务单号", 18), GridColumn("gysmc", "供应商名称", 24),
                        GridColumn("zdy", "制单员", 10)});

    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("供应商名:"), page), 0, 0);
    boxes->addWidget(m_supplier, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("业务单号:"), page), 0, 2);
    boxes->addWidget(m_number, 0, 3);
    boxes->addWidget(m_dates, 1, 0, 1, 4);
    auto *options = new QHBoxLayout;
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget *w : {static_cast<QWidget *>(m_saved), static_cast<QWidget *>(m_awaiting),
                       static_cast<QWidget *>(m_settled)})
        options->addWidget(w);
    options->addStretch();
    options->addWidget(searchButton);
    options->addWidget(chooseButton);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(boxes);
    pageLayout->addLayout(options);
    pageLayout->addWidget(m_list);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    connect(searchButton, &QPushButton::clicked, this, &TForm_jh_thd_open::search);
    connect(chooseButton, &QPushButton::clicked, this, &TForm_jh_thd_open::choose);
    // The row passed by the signal is ignored, since choose() reads the grid's current row itself.
    connect(m_list, &FooterGrid::activated, this, [this](int) { choose(); });
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("K_search"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    // With the window context F1 searches whichever field of the dialog has the focus.
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, &TForm_jh_thd_open::search);
    addAction(f1);
    resize(760, 520);
}

void TForm_jh_thd_open::firstShow()
{
    const QDate today = m_session.globals().today();
    // The range runs from yesterday to today: opened on 10 May it starts as 9 May to 10 May.
    m_dates->setDefaults(today.addDays(-1), true, today, true);
    m_dates->reset();
    // Without their rights only saved returns can be listed.
    const QString &rights = m_session.globals().UserRights;
    const DocumentWindowKind &kind = m_window.windowKind();
    for (const auto &[option, right] : {std::pair{m_awaiting, kind.openAwaitingRight},
                                        std::pair{m_settled, kind.openSettledRight}})
        if (!right_held(rights, right)) {
            // The saved state was checked in the constructor, so clearing this option leaves that
            // one selected and search() still has a valid state.
            option->setChecked(false);
            option->setEnabled(false);
        }
    m_supplier->setFocus();
}

void TForm_jh_thd_open::search()
{
    const QSqlDatabase db = m_session.db();
    // The settled option covers two state codes, 3 and 4, while the others stand for one each.
    // Saved, code 1, is the fallback when neither of the other two is checked.
    const QStringList states = m_settled->isChecked()    ? QStringList{"3", "4"}
                               : m_awaiting->isChecked() ? QStringList{"2"}
                                                         : QStringList{"1"};
    const SqlStatement list = purchase_documents_to_open(
        engineOf(db), m_session.globals(), m_window.windowKind().kind, states,
        OpenSearch{m_supplier->text(), m_number->text(), m_dates->from(), m_dates->to()});
    database_ok(m_list->load(db, list.statement, list.values));
}

void TForm_jh_thd_open::choose()
{
    // Nothing happens on an empty list or without a current row, so the number below comes from a
    // real row.
    if (!m_list->hasRows() || m_list->currentRow() < 0)
        return;
    const QString number = m_list->currentValue(QStringLiteral("zvcode")).toString();
    if (!msg::confirm(docnotice::confirmOpen(number)))
        return;
    // If the window does not open the document, the dialog stays with its list and another return
    // can be chosen.
    if (m_window.openDocument(number))
        accept();
}
