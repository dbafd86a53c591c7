#pragma once

#include "Globals.h"
#include "Installation.h"
#include "Session.h"
#include "TData.h"
#include "TestDb.h"

#include <QTemporaryDir>

#include <memory>

// A new installation on this run's engine with an open data module and a session whose user
// holds the given rights. One per test program; tests reset the tables they use.
struct SessionFixture
{
    QTemporaryDir dir;
    ConnectionSettings settings;
    std::unique_ptr<TData> data;
    Globals globals = Globals::forThisComputer();
    std::unique_ptr<Session> session;

    Status setUp(const QString &connectionPrefix)
    {
        settings = testdb::installationSettings(dir.path());
        auto report = installation::initialise(settings);
        if (!report)
            return Status::failure(report.error());
        data = std::make_unique<TData>(settings, connectionPrefix);
        if (Status s = data->open(); !s)
            return s;
        session = std::make_unique<Session>(*data, globals);
        return {};
    }

    void logIn(const QString &code, const QString &name, const QString &rights)
    {
        globals.CurrentUserCode = code;
        globals.CurrentUserName = name;
        globals.UserRights = rights;
    }

    QSqlDatabase db() const { return session->db(); }
};
