/*
 * Shows the help in a QTextBrowser, which follows the links between pages by itself, so the window
 * supplies just the start page and a close button.
 */
#include "HelpWindow.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent) : ShopDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setCaption(QStringLiteral("帮助"));
    auto *layout = new QVBoxLayout(this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("help_browser"));
    // Links to other sites open in the desktop's browser; help pages open here.
    m_browser->setOpenExternalLinks(true);
    m_browser->setSource(homePage());
    layout->addWidget(m_browser);
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    close->setObjectName(QStringLiteral("But_close"));
    connect(close, &QPushButton::clicked, this, &HelpWindow::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(720, 560);
}

QUrl HelpWindow::homePage()
{
    // The qrc scheme reads from the resources built into the program, so no help file has to lie
    // beside it.
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}
