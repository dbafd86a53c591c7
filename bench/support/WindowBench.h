#pragma once

#include "BenchDatabase.h"
#include "Globals.h"
#include "Session.h"
#include "TData.h"

#include <QElapsedTimer>
#include <QList>

#include <memory>

class FooterGrid;

// What the benchmarks that work the program's windows share: the generated shop opened as the
// program opens it, timing, and letting the event loop and the painting catch up.
namespace bench {

// The generated installation `name` opened with the program's own data module, and a session of
// a user holding `rights`. `open` is false (with the message printed) when it could not be.
struct ProgramShop
{
    ProgramShop(const ServerParams &base, const QString &name, const QString &connectionPrefix,
                const QString &rights);
    ProgramShop(const ProgramShop &) = delete;
    ProgramShop &operator=(const ProgramShop &) = delete;
    std::unique_ptr<TData> data;
    Globals globals = Globals::forThisComputer();
    std::unique_ptr<Session> session;
    bool open = false;
};

// Milliseconds `f` took.
template <typename F> double timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Runs the posted events and deferred deletions.
void settle();
// The grid painted as the user would see it now.
void paint(FooterGrid *grid);

// One line of the figures: the program's times and, when measured, the bare engine's.
struct Figure
{
    const char *what;
    QList<double> ms;
    QList<double> bare;
};
// Prints the medians, `width` characters for the title.
void print(const Figure &f, int width = 40);

} // namespace bench
