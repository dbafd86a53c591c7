/*
 * Fills and reads the program-wide values. Parameter lookups lower-case the requested name, so an
 * entry is found only if its key in `parameters` is in lower case. The own-documents condition and
 * its value list test the same flag, so placeholders and bound values match as long as the flag
 * does not change between the two calls.
 */
#include "Globals.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QUuid>

QString Globals::param(const QString &column) const
{
    return parameters.value(column.toLower()).toString();
}

double Globals::paramNumber(const QString &column, double fallback) const
{
    // ok is false for a missing or non-numeric parameter, so a stored 0 comes back as 0 and not as
    // the fallback.
    bool ok = false;
    const double v = parameters.value(column.toLower()).toDouble(&ok);
    return ok ? v : fallback;
}

void Globals::setToday(const QDate &today)
{
    TodayYMD = today.toString(QStringLiteral("yyyyMMdd"));
    TodayYM = today.toString(QStringLiteral("yyyyMM"));
    TodayY = today.toString(QStringLiteral("yyyy"));
}

QDate Globals::today() const
{
    // An invalid date until setToday() has run, because TodayYMD is empty before that.
    return QDate::fromString(TodayYMD, QStringLiteral("yyyyMMdd"));
}

QString Globals::ownDocsCondition(const QString &column) const
{
    if (!OwnDocsOnly)
        return {};
    return column + QStringLiteral(" = ?");
}

QVariantList Globals::ownDocsValues() const
{
    if (!OwnDocsOnly)
        return {};
    return {CurrentUserCode};
}

Globals Globals::forThisComputer()
{
    Globals g;
    g.ComputerName = QHostInfo::localHostName();
    // The first non-loopback IPv4 address of an interface that is up; else loopback.
    g.ComputerIP = QStringLiteral("127.0.0.1");
    const auto ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : ifaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        bool found = false;
        for (const QNetworkAddressEntry &e : iface.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                g.ComputerIP = e.ip().toString();
                found = true;
                break;
            }
        }
        // The inner break leaves only the address loop; without this one a later interface would
        // overwrite the address.
        if (found)
            break;
    }
    g.InstanceToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
    g.setToday(QDate::currentDate());
    return g;
}
