/*
 * Routes message boxes, input boxes and choosers through one process-wide hook pointer. Notices
 * and confirmations meet in show_message(), which resolves the caption, text and icon before it
 * looks at the hook; the three-way question, the input box and the choosers go to the hook
 * directly. The pointer does not own its hook, so a hook has to stay alive for as long as it is
 * installed.
 */
#include "Messages.h"

#include "Globals.h"

#include <cstdio>

namespace {

MessageHook *g_hook = nullptr;

// Without a window to show it in, a message goes to stderr so that it is not lost.
void writeToStderr(const QString &caption, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
}

} // namespace

MessageHook *messageHook()
{
    return g_hook;
}

MessageHook *installMessageHook(MessageHook *hook)
{
    MessageHook *previous = g_hook;
    g_hook = hook;
    // Handing back the previous hook lets nested installs be undone in reverse order.
    return previous;
}

QString message_caption()
{
    // Read from a freshly built Globals, so it is the default AppName; a change to AppName in the
    // running instance does not reach the caption.
    static const QString caption = Globals().AppName;
    return caption;
}

namespace {
// Joining and splitting both depend on this exact text, so a message that happens to contain it is
// split there too.
const QString kDetail = QStringLiteral("\n\n详细信息：");
} // namespace

QString message_with_detail(const QString &text, const QString &detail)
{
    const QString d = detail.trimmed();
    // A detail of nothing but white space counts as none, which avoids a heading with nothing
    // under it.
    return d.isEmpty() ? text : text + kDetail + d;
}

std::pair<QString, QString> message_split_detail(const QString &message)
{
    // The first separator decides: if the detail contains the separator itself, that later one
    // stays in the detail.
    const qsizetype at = message.indexOf(kDetail);
    if (at < 0)
        return {message, QString()};
    return {message.left(at), message.mid(at + kDetail.size())};
}

QString message_text(const QString &message, const QString &mode)
{
    // The same code reads differently by mode: "1" asks about deleting a record in mode "2" but
    // reports a successful save in any other. "0" is a code only outside mode "2"; inside it the
    // text "0" is shown as it is.
    if (mode == u"2") {
        if (message == u"1")
            return QStringLiteral("您确定要删除此条记录吗？");
        if (message == u"2")
            return QStringLiteral("确认删除记录  是-删除  否-不删除");
        if (message == u"3")
            return QStringLiteral("您确认删除所有记录吗？");
        return message;
    }
    if (message == u"1")
        return QStringLiteral("数据保存成功！");
    if (message == u"2")
        return QStringLiteral("数据修改成功！");
    if (message == u"3")
        return QStringLiteral("不能为空！");
    if (message == u"0")
        return QStringLiteral("数据保存失败,请检查您是否输入了非法字符如:单引号 ' 等！");
    return message;
}

MessageIcon message_icon(const QString &kind)
{
    if (kind == u"1")
        return MessageIcon::Information;
    if (kind == u"2")
        return MessageIcon::Warning;
    if (kind == u"3")
        return MessageIcon::Error;
    return MessageIcon::Question;
}

bool show_message(const QString &message, const QString &kind, const QString &mode)
{
    const QString caption = message_caption();
    const QString text = message_text(message, mode);
    const MessageIcon icon = message_icon(kind);
    const bool confirmation = mode == u"2";
    if (!g_hook) {
        writeToStderr(caption, text);
        // Without a hook a notice counts as acknowledged (true), while a confirmation counts as
        // refused (false).
        return !confirmation;
    }
    return confirmation ? g_hook->confirm(caption, text, icon)
                        : g_hook->notice(caption, text, icon);
}

namespace msg {

bool notice(const QString &text)
{
    return show_message(text, QStringLiteral("1"), QStringLiteral("1"));
}

bool warning(const QString &text)
{
    return show_message(text, QStringLiteral("2"), QStringLiteral("1"));
}

bool error(const QString &text)
{
    return show_message(text, QStringLiteral("3"), QStringLiteral("1"));
}

bool confirm(const QString &text, MessageIcon icon)
{
    // show_message() takes kind codes, so the icon is turned into one here and back by
    // message_icon(): Warning becomes "2", then Warning again. "4" has no test of its own there
    // and reaches Question as the remaining case.
    const QString kind = icon == MessageIcon::Information ? QStringLiteral("1")
                         : icon == MessageIcon::Warning   ? QStringLiteral("2")
                         : icon == MessageIcon::Error     ? QStringLiteral("3")
                                                          : QStringLiteral("4");
    return show_message(text, kind, QStringLiteral("2"));
}

} // namespace msg

YesNoCancel ask_yes_no_cancel(const QString &text)
{
    const QString caption = message_caption();
    if (!g_hook) {
        writeToStderr(caption, text);
        return YesNoCancel::Cancel;
    }
    return g_hook->ask(caption, text, MessageIcon::Question);
}

std::optional<QString> input_box(const QString &title, const QString &prompt, bool masked)
{
    const QString shownTitle = title.isEmpty() ? message_caption() : title;
    if (!g_hook) {
        writeToStderr(shownTitle, prompt);
        return std::nullopt;
    }
    return g_hook->input(shownTitle, prompt, masked);
}

std::optional<MessageHook::FileChoice>
save_file_dialog(const QString &title, const QString &fileName, const QStringList &filters)
{
    // A missing hook gives the same empty result as a cancelled box, so callers need only one
    // check.
    return g_hook ? g_hook->saveFile(title, fileName, filters) : std::nullopt;
}

std::optional<QString> open_file_dialog(const QString &title, const QStringList &filters)
{
    return g_hook ? g_hook->openFile(title, filters) : std::nullopt;
}

std::optional<QString> folder_dialog(const QString &title, const QString &start)
{
    return g_hook ? g_hook->chooseFolder(title, start) : std::nullopt;
}

std::optional<quint32> colour_dialog(quint32 initial)
{
    return g_hook ? g_hook->chooseColour(initial) : std::nullopt;
}

bool open_with_desktop(const QString &path)
{
    return g_hook && g_hook->openWithDesktop(path);
}
