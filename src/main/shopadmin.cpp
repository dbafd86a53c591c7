// shopadmin: sets up and upgrades an installation's databases, and prints the schema.
#include "ConnectionSettings.h"
#include "ErrorLog.h"
#include "Installation.h"
#include "IntegrityCheck.h"
#include "Messages.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Returns the exit code for wrong usage, so callers can end with "return usage(err)". The help
// option prints the same text but ignores the code and exits with 0.
int usage(QTextStream &err)
{
    err << "用法：\n"
           "  shopadmin [--config 文件] init\n"
           "      建立注册数据库和系统内置帐套,或把已有的数据库升级到当前版本\n"
           "  shopadmin schema --engine sqlite|postgresql\n"
           "      输出建立数据库的 SQL 语句\n"
           "  shopadmin [--config 文件] check [--set 帐套名称]\n"
           "      检查帐套数据的完整性,列出每处问题及涉及的数据行;发现问题时退出码为 1\n";
    err.flush();
    return 2;
}

} // namespace

// Reads all arguments first and then runs the one command, so options may stand before or after
// it. Results go to stdout and complaints to stderr, which keeps redirected schema output free of
// messages.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString configPath = ConnectionSettings::defaultPath();
    QString engineText;
    QString setName;
    QString command;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--config" || a == u"--engine" || a == u"--set") {
            // An option takes the next argument whatever it looks like: "--set --config" makes
            // "--config" the set name. The ++i below skips that value so it is not read as the
            // command. A repeated option keeps its last value.
            if (i + 1 >= args.size()) {
                err << a << " 缺少参数\n";
                return usage(err);
            }
            (a == u"--config"   ? configPath
             : a == u"--engine" ? engineText
                                : setName) = args.at(++i);
        } else if (a == u"-h" || a == u"--help") {
            usage(err);
            return 0;
        } else if (command.isEmpty()) {
            command = a;
        } else {
            err << "多余的参数：" << a << '\n';
            return usage(err);
        }
    }

    // Works from the built-in schema alone, without reading the settings file or opening a
    // database.
    if (command == u"schema") {
        const auto engine = parseEngine(engineText);
        if (!engine) {
            err << "请用 --engine sqlite 或 --engine postgresql 指定数据库类型\n";
            return 2;
        }
        const QStringList statements = schema::createStatements(schema::current(), *engine);
        for (const QString &s : statements)
            out << s << ";\n\n";
        return 0;
    }

    if (command == u"init") {
        auto settings = ConnectionSettings::load(configPath);
        if (!settings) {
            err << settings.error() << '\n';
            return 1;
        }
        // Set before initialise runs, so that errors logged during it go to the file in the
        // configured work folder.
        error_log::setFile(error_log::fileIn(settings->workFolder));
        auto report = installation::initialise(*settings);
        if (!report) {
            // The message says what failed and what to do; the database's own text follows.
            const auto [text, detail] = message_split_detail(report.error());
            err << "初始化失败,没有完成：" << text << '\n';
            if (!detail.isEmpty())
                err << "详细信息：" << detail << '\n';
            return 1;
        }
        out << (report->createdRegistry ? "已建立注册数据库和系统内置帐套"
                                        : "注册数据库已是当前版本")
            << "（" << engineName(settings->engine) << "）\n";
        if (report->upgradedDatabases > 0)
            out << "已检查并升级 " << report->upgradedDatabases << " 个帐套数据库\n";
        return 0;
    }

    if (command == u"check") {
        auto settings = ConnectionSettings::load(configPath);
        if (!settings) {
            err << settings.error() << '\n';
            // Failures to run the check exit with 2, unlike init's 1, because here 1 means that
            // the check ran and found problems.
            return 2;
        }
        auto report = integrity::checkAccountSet(*settings, setName);
        if (!report) {
            err << "检查失败：" << report.error() << '\n';
            return 2;
        }
        out << integrity::reportText(*report);
        return report->clean() ? 0 : 1;
    }

    // Without a command the usage text is enough; an unknown one is named first. Both exit with 2.
    if (command.isEmpty())
        return usage(err);
    err << "未知的命令：" << command << '\n';
    return usage(err);
}
