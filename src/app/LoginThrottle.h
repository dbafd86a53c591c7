#pragma once

#include <QtGlobal>

#include <functional>

// Slows down guessing at the login: the first few wrong passwords cost nothing, then each further
// try must wait longer than the one before (1 s, 2 s, 4 s, ... up to a minute). A successful
// login starts the count again. Kept by the running program for every login box it shows.
class LoginThrottle
{
public:
    // `now` gives monotonic milliseconds (the steady clock by default; tests give their own).
    explicit LoginThrottle(std::function<qint64()> now = {});

    static constexpr int kFreeTries = 3;
    static constexpr qint64 kLongestWaitMs = 60 * 1000;

    // How long the next try must still wait, in milliseconds (0: it may go now).
    qint64 remainingWaitMs() const;
    // The wait after the wrong passwords so far (0 while within the free tries).
    qint64 currentWaitMs() const;
    void failed();
    void succeeded();
    int failures() const { return m_failures; }

    // The throttle of the running program.
    static LoginThrottle &program();

private:
    std::function<qint64()> m_now;
    int m_failures = 0;
    qint64 m_lastFailure = 0;
};
