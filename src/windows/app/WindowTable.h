#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;
class Session;
class Shell;

// Everything a window is opened with from the menu.
struct WindowContext
{
    Session &session;
    Shell &shell;
    QWidget *parent = nullptr;
    QString item;     // the menu item's name, e.g. "XS_A"
    QString argument; // document-kind prefix or page index, when the menu gives one
    QString caption;  // window caption set by the menu, when it gives one
    QVariant payload; // anything else the opener hands over (e.g. the billing step's result)
};

using WindowFactory = std::function<QDialog *(const WindowContext &)>;

// Which window each menu item opens. Each subsystem registers its own windows in its
// register function (see Windows.cpp); items with no registered window are present in the menu
// but open nothing yet.
class WindowTable
{
public:
    void add(const QString &item, WindowFactory factory);
    bool has(const QString &item) const { return m_factories.contains(item); }
    // Creates the window (not shown); nullptr when the item has none.
    QDialog *create(const WindowContext &context) const;

    // The table with every window of the program registered.
    static const WindowTable &all();

private:
    QHash<QString, WindowFactory> m_factories;
};
