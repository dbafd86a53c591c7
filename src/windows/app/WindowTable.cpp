/*
 * Maps item names to factories; the shared table is filled once, on the first call to all().
 */
#include "WindowTable.h"

#include "Windows.h"

void WindowTable::add(const QString &item, WindowFactory factory)
{
    // Adding an item again replaces its earlier factory.
    m_factories.insert(item, std::move(factory));
}

QDialog *WindowTable::create(const WindowContext &context) const
{
    const auto it = m_factories.constFind(context.item);
    if (it == m_factories.constEnd())
        return nullptr;
    return (*it)(context);
}

const WindowTable &WindowTable::all()
{
    static const WindowTable table = [] {
        WindowTable t;
        register_all_windows(t);
        return t;
    }();
    return table;
}
