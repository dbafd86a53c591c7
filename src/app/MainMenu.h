#pragma once

#include <QList>
#include <QString>

// One entry of the main window's menu: the menu bar's menus, their commands and submenus, the
// separators, and the hidden items that carry keyboard shortcuts.
struct MenuItem
{
    enum Kind
    {
        Submenu,   // opens a submenu of the items whose parent it is
        Command,   // triggers something (a window, a program, a page of help)
        Separator, // a line between items
        Hidden     // not shown in any menu; carries a shortcut of the main window
    };

    Kind kind = Command;
    QString name;          // objectName of the QAction ("XS_A")
    QString caption;       // the menu text
    QString right;         // right code that enables it ("" = always enabled)
    QString parent;        // the submenu it belongs to ("" = the menu bar, or hidden)
    QString argument;      // handed to the window: document-kind prefix or page index
    QString windowCaption; // caption given to the window it opens ("" = the window's own)
    QString shortcut;      // key sequence in portable text ("Ctrl+H"; several separated by "; ")
};

// The whole menu of the main window, in menu order (parents before their children).
const QList<MenuItem> &main_menu_items();

// The item of this name; nullptr when there is none.
const MenuItem *main_menu_item(const QString &name);

// The menu items that open a sales-side document through the billing step.
bool is_billing_item(const QString &name);
