#pragma once

#include "ConnectionSettings.h"
#include "ShopDialog.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

// Connection settings dialog: where the databases are (embedded files in the working folder, or
// a PostgreSQL server) and how to log in to the server. Saved to the settings file.
class ConnectionSettingsDialog : public ShopDialog
{
    Q_OBJECT
public:
    ConnectionSettingsDialog(const ConnectionSettings &current, QString path,
                             QWidget *parent = nullptr);

    // The settings as saved (valid after the dialog was accepted).
    const ConnectionSettings &settings() const { return m_settings; }

private:
    void But_saveClick();
    void But_folderClick();
    void engineChanged();

    ConnectionSettings m_settings;
    QString m_path;
    QComboBox *m_engine;
    QLineEdit *m_folder;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_user;
    QLineEdit *m_password;
};
