/*
 * Installs a database in a temporary folder, opens a data module on it and fills in a current
 * user, keeping the outcome in a status.
 */
#include "KitSession.h"

#include "Installation.h"
#include "TestDb.h"

KitSession::KitSession() : m_globals(Globals::forThisComputer())
{
    const ConnectionSettings settings = testdb::installationSettings(m_dir.path());
    m_data = std::make_unique<TData>(settings, QStringLiteral("kit"));
    // Built before the installation is tried, so session() has an object to return even when
    // status() reports a failure.
    m_session = std::make_unique<Session>(*m_data, m_globals);
    if (auto report = installation::initialise(settings); !report) {
        m_status = Status::failure(report.error());
        return;
    }
    m_status = m_data->open();
    m_globals.CurrentUserCode = QStringLiteral("001");
    m_globals.CurrentUserName = QStringLiteral("测试员");
}

KitSession::~KitSession()
{
    // The session refers to the data module and must go first.
    m_session.reset();
    m_data->close();
}
