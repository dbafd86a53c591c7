/*
 * Both functions share one handler slot, which end_program() calls when filled and otherwise quits
 * the event loop with code 0.
 */
#include "ProgramExit.h"

#include <QCoreApplication>

namespace {

std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void end_program()
{
    if (handler())
        handler()();
    else
        QCoreApplication::exit(0);
}

std::function<void()> set_program_end_handler(std::function<void()> h)
{
    std::function<void()> previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}
