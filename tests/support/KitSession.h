#pragma once

#include "Globals.h"
#include "Result.h"
#include "Session.h"
#include "TData.h"

#include <QTemporaryDir>

#include <memory>

// A session on a new installation in a temporary working folder (this run's engine), for tests
// of windows built on the window kit: the data module open on the built-in account set and the
// global values of this computer with every right given.
class KitSession
{
public:
    KitSession();
    ~KitSession();

    // Whether the installation could be set up (the message otherwise).
    const Status &status() const { return m_status; }
    Session &session() { return *m_session; }
    Globals &globals() { return m_globals; }
    QSqlDatabase db() const { return m_data->Conn_zv(); }
    QString workFolder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    Status m_status;
    std::unique_ptr<TData> m_data;
    Globals m_globals;
    std::unique_ptr<Session> m_session;
};
