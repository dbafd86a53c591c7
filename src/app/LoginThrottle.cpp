/*
 * Counts failed logins and derives a wait from the count; remainingWaitMs() takes off the time
 * passed since the last failure, and succeeded() clears both.
 */
#include "LoginThrottle.h"

#include <chrono>

LoginThrottle::LoginThrottle(std::function<qint64()> now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
}

qint64 LoginThrottle::currentWaitMs() const
{
    const int beyond = m_failures - kFreeTries;
    if (beyond <= 0)
        return 0;
    // Keeps the shift small. The fourth failure gives 1000 << 0 = 1 s, the ninth 32 s, the tenth
    // 64 s, cut to 60 s.
    if (beyond > 16)
        return kLongestWaitMs;
    return std::min<qint64>(qint64(1000) << (beyond - 1), kLongestWaitMs);
}

qint64 LoginThrottle::remainingWaitMs() const
{
    const qint64 wait = currentWaitMs();
    if (wait == 0)
        return 0;
    const qint64 passed = m_now() - m_lastFailure;
    return passed >= wait ? 0 : wait - passed;
}

void LoginThrottle::failed()
{
    ++m_failures;
    m_lastFailure = m_now();
}

void LoginThrottle::succeeded()
{
    m_failures = 0;
    m_lastFailure = 0;
}

LoginThrottle &LoginThrottle::program()
{
    static LoginThrottle throttle;
    return throttle;
}
