/*
 * Edits a copy of the connection settings and writes it to the file at m_path. The index of the
 * engine box steers the rest: engineChanged enables the server boxes by it, and But_saveClick
 * reads and checks them only for PostgreSQL. m_settings is replaced only once the file has been
 * written, so a refused or cancelled dialog leaves it as it was.
 */
#include "ConnectionSettingsDialog.h"

#include "Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

ConnectionSettingsDialog::ConnectionSettingsDialog(const ConnectionSettings &current, QString path,
                                                   QWidget *parent)
    : ShopDialog(parent), m_settings(current), m_path(std::move(path))
{
    setObjectName(QStringLiteral("ConnectionSettingsDialog"));
    setCaption(QStringLiteral("数据库连接设置"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    m_engine = new QComboBox(this);
    m_engine->setObjectName(QStringLiteral("cs_engine"));
    // The order of the two items is fixed: index 0 is SQLite and index 1 PostgreSQL. The
    // preselection below, engineChanged and But_saveClick all compare with these positions.
    m_engine->addItem(QStringLiteral("SQLite(本机数据库文件)"), engineName(Engine::Sqlite));
    m_engine->addItem(QStringLiteral("PostgreSQL(数据库服务器)"), engineName(Engine::Postgres));
    m_engine->setCurrentIndex(current.engine == Engine::Postgres ? 1 : 0);
    form->addRow(QStringLiteral("数据库类型:"), m_engine);

    auto *folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(current.workFolder, this);
    m_folder->setObjectName(QStringLiteral("cs_folder"));
    auto *browse = new QPushButton(QStringLiteral("选择"), this);
    browse->setObjectName(QStringLiteral("cs_browse"));
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could press one of them.
    // This is turned off here and for the save and cancel buttons.
    browse->setAutoDefault(false);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    form->addRow(QStringLiteral("工作文件夹:"), folderRow);

    m_host = new QLineEdit(current.host, this);
    m_host->setObjectName(QStringLiteral("cs_host"));
    form->addRow(QStringLiteral("服务器:"), m_host);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("cs_port"));
    // The range has to come before the value: a QSpinBox starts with 0 to 99 and would cut a port
    // such as 5432 down to 99.
    m_port->setRange(1, 65535);
    m_port->setValue(current.port);
    form->addRow(QStringLiteral("端口:"), m_port);
    m_user = new QLineEdit(current.user, this);
    m_user->setObjectName(QStringLiteral("cs_user"));
    form->addRow(QStringLiteral("登录名:"), m_user);
    // The stored password is never shown; leaving the box empty keeps it.
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("cs_password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The placeholder shows that a password is stored without showing the password.
    if (!current.password.isEmpty())
        m_password->setPlaceholderText(QStringLiteral("(不修改)"));
    form->addRow(QStringLiteral("密码:"), m_password);
    layout->addLayout(form);

    auto *note = new QLabel(
        QStringLiteral("工作文件夹存放备份、报表模板和个性设置;使用 SQLite 时也存放数据库文件。"),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("cs_save"));
    auto *cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    cancel->setObjectName(QStringLiteral("cs_cancel"));
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &ConnectionSettingsDialog::But_saveClick);
    connect(cancel, &QPushButton::clicked, this, &ConnectionSettingsDialog::reject);
    connect(browse, &QPushButton::clicked, this, &ConnectionSettingsDialog::But_folderClick);
    connect(m_engine, &QComboBox::currentIndexChanged, this,
            &ConnectionSettingsDialog::engineChanged);
    // The engine was selected before its signal was connected, so this call gives the server boxes
    // their first state.
    engineChanged();
    enableFocusChain();
}

void ConnectionSettingsDialog::engineChanged()
{
    const bool server = m_engine->currentIndex() == 1;
    // The casts give the braced list a single element type; the compiler cannot deduce one from
    // different widget pointers.
    for (QWidget *w : {static_cast<QWidget *>(m_host), static_cast<QWidget *>(m_port),
                       static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password)})
        w->setEnabled(server);
}

void ConnectionSettingsDialog::But_folderClick()
{
    // A cancelled folder choice returns nothing and leaves the typed folder alone.
    if (auto folder = folder_dialog(QStringLiteral("请选择工作文件夹"), m_folder->text()))
        m_folder->setText(*folder);
}

void ConnectionSettingsDialog::But_saveClick()
{
    // Starting from the current settings keeps each field that is not read below.
    ConnectionSettings s = m_settings;
    s.engine = m_engine->currentIndex() == 1 ? Engine::Postgres : Engine::Sqlite;
    s.workFolder = m_folder->text().trimmed();
    if (s.workFolder.isEmpty()) {
        msg::notice(QStringLiteral("【工作文件夹】不能为空！"));
        m_folder->setFocus();
        return;
    }
    // For SQLite the server boxes are not read, even if they were edited before the engine was
    // switched. The stored host, port, user and password are written back unchanged and are there
    // again when the user returns to PostgreSQL.
    if (s.engine == Engine::Postgres) {
        s.host = m_host->text().trimmed();
        s.port = m_port->value();
        s.user = m_user->text().trimmed();
        if (s.host.isEmpty()) {
            msg::notice(QStringLiteral("【服务器】不能为空！"));
            m_host->setFocus();
            return;
        }
        if (s.user.isEmpty()) {
            msg::notice(QStringLiteral("【登录名】不能为空！"));
            m_user->setFocus();
            return;
        }
        // The password is taken as typed, unlike the trimmed host and user, because spaces may
        // belong to it.
        if (!m_password->text().isEmpty())
            s.password = m_password->text();
    }
    // If writing fails, the dialog stays open and m_settings keeps the old values, so settings()
    // never returns something that was not saved.
    if (Status saved = s.save(m_path); !saved) {
        msg::error(saved.error());
        return;
    }
    m_settings = s;
    accept();
}
