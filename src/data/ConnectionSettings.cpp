#include "ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString iniEscape(const QString &value)
{
    // Values are written quoted so that spaces, ';' and '#' survive; quotes and backslashes
    // are escaped as QSettings reads them back.
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'"', QStringLiteral("\\\""));
    return u'"' + v + u'"';
}

} // namespace

QString ConnectionSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/shopdesk/connection.ini");
}

QString ConnectionSettings::defaultWorkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/shopdesk");
}

Result<ConnectionSettings> ConnectionSettings::load(const QString &path)
{
    ConnectionSettings s;
    s.workFolder = defaultWorkFolder();
    if (!QFileInfo::exists(path))
        return s;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return Result<ConnectionSettings>::failure(
            QStringLiteral("无法读取连接设置文件 %1：%2").arg(path, probe.errorString()));
    probe.close();

    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return Result<ConnectionSettings>::failure(
            QStringLiteral("连接设置文件格式错误：%1").arg(path));
    ini.beginGroup(QStringLiteral("database"));
    const QString engineText =
        ini.value(QStringLiteral("engine"), QStringLiteral("sqlite")).toString();
    const auto engine = parseEngine(engineText);
    if (!engine)
        return Result<ConnectionSettings>::failure(
            QStringLiteral("连接设置中的数据库类型【%1】无效,应为 sqlite 或 postgresql")
                .arg(engineText));
    s.engine = *engine;
    s.workFolder = ini.value(QStringLiteral("folder"), s.workFolder).toString();
    s.host = ini.value(QStringLiteral("host"), s.host).toString();
    bool ok = true;
    s.port = ini.value(QStringLiteral("port"), s.port).toInt(&ok);
    if (!ok || s.port <= 0 || s.port > 65535)
        return Result<ConnectionSettings>::failure(QStringLiteral("连接设置中的端口号无效"));
    s.user = ini.value(QStringLiteral("user"), s.user).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.databasePrefix = ini.value(QStringLiteral("prefix")).toString();
    s.lockExpiryHours =
        ini.value(QStringLiteral("lock_expiry_hours"), s.lockExpiryHours).toInt(&ok);
    if (!ok || s.lockExpiryHours <= 0)
        return Result<ConnectionSettings>::failure(QStringLiteral("连接设置中的单据锁定时限无效"));
    ini.endGroup();
    if (!s.databasePrefix.isEmpty() && !dialect::isPlainIdentifier(s.databasePrefix))
        return Result<ConnectionSettings>::failure(QStringLiteral("连接设置中的数据库名前缀无效"));

    // A file holding a password must not be readable by others.
    if (!s.password.isEmpty() &&
        (QFile::permissions(path) & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        QFile::setPermissions(path, kOwnerOnly);
    return s;
}

Status ConnectionSettings::save(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return Status::failure(
            QStringLiteral("无法写入连接设置文件 %1：%2").arg(path, f.errorString()));
    f.setPermissions(kOwnerOnly);
    QString text;
    text += QStringLiteral("[database]\n");
    text += QStringLiteral("engine=") + engineName(engine) + u'\n';
    text += QStringLiteral("folder=") + iniEscape(workFolder) + u'\n';
    text += QStringLiteral("host=") + iniEscape(host) + u'\n';
    text += QStringLiteral("port=") + QString::number(port) + u'\n';
    text += QStringLiteral("user=") + iniEscape(user) + u'\n';
    text += QStringLiteral("password=") + iniEscape(password) + u'\n';
    text += QStringLiteral("prefix=") + iniEscape(databasePrefix) + u'\n';
    text += QStringLiteral("lock_expiry_hours=") + QString::number(lockExpiryHours) + u'\n';
    f.write(text.toUtf8());
    if (!f.commit())
        return Status::failure(
            QStringLiteral("无法写入连接设置文件 %1：%2").arg(path, f.errorString()));
    QFile::setPermissions(path, kOwnerOnly);
    return {};
}

QString ConnectionSettings::dataFolder() const
{
    return QDir(workFolder).filePath(QStringLiteral("Data"));
}

ServerParams ConnectionSettings::serverParams() const
{
    ServerParams p;
    p.engine = engine;
    p.dataFolder = dataFolder();
    p.host = host;
    p.port = port;
    p.user = user;
    p.password = password;
    p.databasePrefix = databasePrefix;
    return p;
}
