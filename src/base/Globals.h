#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

// The global values of the running program: who is logged in, where, which account set, today,
// and the system parameters and company details loaded from the database. One instance lives
// as long as the program; windows and operations receive it.
struct Globals
{
    QString AppName = QStringLiteral("Zorvane软件");
    QString ShopCode = QStringLiteral("@ZORVANE@");
    QString CurrentUserCode;
    QString CurrentUserName;
    QString UserRights;       // right codes, each wrapped in asterisks
    bool OwnDocsOnly = false; // document lists show only the user's own documents
    QString ComputerName;
    QString ComputerIP;
    QString TodayYMD; // yyyyMMdd
    QString TodayYM;  // yyyyMM
    QString TodayY;   // yyyy
    QString AccountSetDb;
    QString AccountSetName;
    QString AccountSetConn;
    // Identifies the running program (document locks tell holders apart by it: several clients
    // may share one address). The program takes the token its single-instance lock keeps, so
    // that it survives a restart; forThisComputer() gives a new one.
    QString InstanceToken;

    // System parameters by their column name, and the company details.
    QHash<QString, QVariant> parameters;
    QHash<QString, QString> company;

    // A system parameter as text ("" when not loaded).
    QString param(const QString &column) const;
    double paramNumber(const QString &column, double fallback = 0.0) const;

    // Sets TodayYMD, TodayYM and TodayY.
    void setToday(const QDate &today);
    QDate today() const;

    // SQL condition limiting a document list to the user's own documents (empty when the
    // user may see all), with the user code as its bound value.
    QString ownDocsCondition(const QString &column = QStringLiteral("oper_no")) const;
    QVariantList ownDocsValues() const;

    // A fresh set of values for this computer: names, address and today's date.
    static Globals forThisComputer();
};
