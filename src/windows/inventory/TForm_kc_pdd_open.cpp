/*
 * Lets the user search for an old stocktake and open it in the stocktake window. The shared
 * OldDocumentsPage does the searching; this dialog configures it for stocktakes, gives it the
 * window's openDocument as its open action and closes when the page reports a document opened.
 */
#include "TForm_kc_pdd_open.h"

#include "OldDocumentsPage.h"
#include "TForm_kc_pdd.h"

#include <QAction>
#include <QTabWidget>
#include <QVBoxLayout>

TForm_kc_pdd_open::TForm_kc_pdd_open(Session &session, TForm_kc_pdd &window, QWidget *parent)
    : ShopDialog(parent)
{
    setObjectName(QStringLiteral("TForm_kc_pdd_open"));
    setCaption(QStringLiteral("打开"));
    OldDocumentsPage::Setup setup;
    setup.kind = DocumentKind::Stocktake;
    setup.partyLabel = QStringLiteral("单据备注:");
    setup.partyTitle = QStringLiteral("备注");
    // The lambda holds the window by reference, so the window must outlive this dialog. The
    // returned bool tells the page whether the stocktake was really opened.
    setup.open = [&window](const QString &number) { return window.openDocument(number); };
    m_page = new OldDocumentsPage(session, setup);
    connect(m_page, &OldDocumentsPage::opened, this, &TForm_kc_pdd_open::accept);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // The page was created without a parent; the tab widget takes ownership of it here.
    pages->addTab(m_page, QStringLiteral("修改旧单"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("K_search"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, m_page, &OldDocumentsPage::search);
    addAction(f1);
    resize(760, 520);
}

void TForm_kc_pdd_open::firstShow()
{
    m_page->prepare();
}
