/*
 * Reads and writes the connection settings as an INI file with a single [database] section, and
 * turns them into the parameters the connection code takes. load() starts from the defaults,
 * checks the raw bytes, then the structure, then each value, and refuses the file at the first
 * thing it does not recognise. save() writes the text by hand in the form load() accepts, so the
 * two must change together.
 */
#include "ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString iniEscape(const QString &value)
{
    // Values are written quoted so that spaces, ';' and '#' survive; quotes and backslashes
    // are escaped as QSettings reads them back.
    QString v = value;
    // Backslashes go first, or those added for quotes would be doubled too. C:\a"b becomes
    // "C:\\a\"b"; in the other order the quote would end the value early.
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'"', QStringLiteral("\\\""));
    return u'"' + v + u'"';
}

} // namespace

// On Linux this is normally ~/.config/shopdesk/connection.ini.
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
    using Out = Result<ConnectionSettings>;
    ConnectionSettings s;
    s.workFolder = defaultWorkFolder();
    if (!QFileInfo::exists(path))
        return s;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return Out::failure(
            QStringLiteral("无法读取连接设置文件 %1：%2").arg(path, probe.errorString()));
    // The bytes are read apart from QSettings, for the permission and text checks below.
    const QByteArray raw = probe.readAll();
    probe.close();
    // A file that may hold the server password is closed to others before anything else.
    if (raw.contains("password") &&
        (QFile::permissions(path) & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        QFile::setPermissions(path, kOwnerOnly);

    // A file that is there but cannot be read as settings is refused: reading it as "no
    // settings" would quietly put this computer on an empty local database.
    auto unreadable = [&](const QString &why) {
        return Out::failure(
            QStringLiteral(
                "连接设置文件 %1 无法识别：%2。\n请改正这个文件，或在连接设置中重新保存。")
                .arg(QDir::toNativeSeparators(path), why));
    };
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(raw);
    // A zero byte is valid UTF-8 and needs its own test; it turns up, for example, in plain text
    // saved as UTF-16.
    if (raw.contains('\0') || utf8.hasError() || decoded.contains(QChar::ReplacementCharacter))
        return unreadable(QStringLiteral("不是文本文件"));
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return unreadable(QStringLiteral("格式错误"));
    // Every key that save() writes must be listed here, or load() would refuse the saved file. A
    // misspelled key is reported instead of silently leaving its default.
    static const QStringList known = {
        QStringLiteral("engine"), QStringLiteral("folder"),
        QStringLiteral("host"),   QStringLiteral("port"),
        QStringLiteral("user"),   QStringLiteral("password"),
        QStringLiteral("prefix"), QStringLiteral("lock_expiry_hours"),
    };
    const QStringList groups = ini.childGroups();
    // Keys above the first section land here, and so do those under [General], which QSettings
    // treats as no section.
    if (!ini.childKeys().isEmpty())
        return unreadable(QStringLiteral("设置【%1】不在 [database] 节中")
                              .arg(ini.childKeys().join(QStringLiteral("、"))));
    for (const QString &g : groups)
        if (g != u"database")
            return unreadable(QStringLiteral("未知的节 [%1]").arg(g));
    // An empty file gets past the checks above and is refused here.
    if (!groups.contains(QStringLiteral("database")))
        return unreadable(QStringLiteral("缺少 [database] 节"));
    ini.beginGroup(QStringLiteral("database"));
    // QSettings reads a key such as a\b as key b in group a, which childKeys() would not show.
    if (!ini.childGroups().isEmpty())
        return unreadable(QStringLiteral("未知的设置【%1】").arg(ini.childGroups().join(u'/')));
    for (const QString &k : ini.childKeys())
        if (!known.contains(k))
            return unreadable(QStringLiteral("未知的设置【%1】").arg(k));
    const QString engineText =
        ini.value(QStringLiteral("engine"), QStringLiteral("sqlite")).toString();
    // A missing engine means sqlite. Case and outer spaces do not matter, and short forms such as
    // "pg" are accepted.
    const auto engine = parseEngine(engineText);
    if (!engine)
        return Out::failure(
            QStringLiteral("连接设置文件 %1 中的数据库类型【%2】无效,应为 sqlite 或 postgresql")
                .arg(QDir::toNativeSeparators(path), engineText));
    s.engine = *engine;
    s.workFolder = ini.value(QStringLiteral("folder"), s.workFolder).toString();
    s.host = ini.value(QStringLiteral("host"), s.host).toString();
    bool ok = true;
    s.port = ini.value(QStringLiteral("port"), s.port).toInt(&ok);
    // ok is false for text that is not a whole number; 0 and 65536 are refused by the range.
    if (!ok || s.port <= 0 || s.port > 65535)
        return unreadable(QStringLiteral("端口号无效"));
    s.user = ini.value(QStringLiteral("user"), s.user).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    s.databasePrefix = ini.value(QStringLiteral("prefix")).toString();
    s.lockExpiryHours =
        ini.value(QStringLiteral("lock_expiry_hours"), s.lockExpiryHours).toInt(&ok);
    if (!ok || s.lockExpiryHours <= 0)
        return unreadable(QStringLiteral("单据锁定时限无效"));
    ini.endGroup();
    // An empty prefix is fine. "shop_" passes but "1shop" does not, since database names start
    // with the prefix and may not begin with a digit.
    if (!s.databasePrefix.isEmpty() && !dialect::isPlainIdentifier(s.databasePrefix))
        return unreadable(QStringLiteral("数据库名前缀无效"));
    // A missing folder key kept the default above, so this catches a key that is present but
    // blank.
    if (s.workFolder.trimmed().isEmpty())
        return unreadable(QStringLiteral("工作文件夹为空"));
    return s;
}

Status ConnectionSettings::save(const QString &path) const
{
    // The result is not looked at: if the folder could not be made, opening the file below fails
    // and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text goes to a temporary file that replaces the old one in commit(), so a failed save
    // leaves the earlier settings in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return Status::failure(
            QStringLiteral("无法写入连接设置文件 %1：%2").arg(path, f.errorString()));
    // Set before the password is written, so the temporary file is closed to others as well.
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
    // A failed write() makes commit() fail too, so this one check covers both.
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

// A new field of ServerParams has to be copied here, or it silently keeps its default.
// lockExpiryHours is not passed on, and workFolder goes only as its Data subfolder.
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
