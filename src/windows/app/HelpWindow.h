#pragma once

#include "ShopDialog.h"

class QTextBrowser;

// Help window: the program's help pages, shown by the program itself.
class HelpWindow : public ShopDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The first page of the help.
    static QUrl homePage();
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
