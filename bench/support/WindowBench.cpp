/*
 * Opens a generated shop for the window benchmarks, lets Qt catch up between measurements and
 * prints medians. A caller must check `open` before using a ProgramShop, because `session` stays
 * null when the data module could not be opened.
 */
#include "WindowBench.h"

#include "FooterGrid.h"

#include <QCoreApplication>
#include <QTableView>

#include <cstdio>

namespace bench {

ProgramShop::ProgramShop(const ServerParams &base, const QString &name,
                         const QString &connectionPrefix, const QString &rights)
{
    data = std::make_unique<TData>(installationSettings(base, name), connectionPrefix);
    if (const Status s = data->open(); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.error()));
        return;
    }
    globals.CurrentUserCode = QStringLiteral("001");
    globals.CurrentUserName = QStringLiteral("测试员");
    globals.UserRights = rights;
    session = std::make_unique<Session>(*data, globals);
    open = true;
}

void settle()
{
    // Handling an event can post further events or deletions, hence several rounds. Deferred
    // deletions are sent explicitly because processEvents() does not carry them out.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void paint(FooterGrid *grid)
{
    QCoreApplication::processEvents();
    // repaint() draws before it returns, whereas update() would only queue the painting, and a
    // timing around this call would miss it.
    grid->view()->viewport()->repaint();
    grid->repaint();
}

void print(const Figure &f, int width)
{
    if (f.bare.isEmpty())
        std::printf("  %-*s %9.1f ms\n", width, f.what, percentile(f.ms, 0.5));
    else
        std::printf("  %-*s %9.1f ms   (bare engine %7.1f ms)\n", width, f.what,
                    percentile(f.ms, 0.5), percentile(f.bare, 0.5));
}

} // namespace bench
