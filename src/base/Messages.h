#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The icon of a message box.
enum class MessageIcon
{
    Information,
    Warning,
    Error,
    Question
};

// The answer to a question with Yes, No and Cancel buttons.
enum class YesNoCancel
{
    Yes,
    No,
    Cancel
};

// Where the program's message boxes and input boxes go. The windows install one that shows real
// boxes; tests install one that records what was shown and answers by the text. Without an
// installed hook, notices are written to stderr, confirmations answer No and input boxes are
// cancelled, so that code running without a user never waits and never agrees to anything.
class MessageHook
{
public:
    virtual ~MessageHook() = default;
    // A box with one OK button; true when OK was pressed.
    virtual bool notice(const QString &caption, const QString &text, MessageIcon icon) = 0;
    // A box with Yes and No buttons; true only for Yes.
    virtual bool confirm(const QString &caption, const QString &text, MessageIcon icon) = 0;
    // A box with Yes, No and Cancel buttons. A hook that cannot ask answers Cancel.
    virtual YesNoCancel ask(const QString &caption, const QString &text, MessageIcon icon)
    {
        return YesNoCancel::Cancel;
    }
    // An input box titled `title`; nothing when it was cancelled. A masked box hides what is
    // typed (passwords).
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         bool masked) = 0;

    // The file, folder and colour choosers. Without an answer (no window, or a test that did
    // not prepare one) they count as cancelled.
    struct FileChoice
    {
        QString path;
        int filterIndex = 1; // 1-based position of the chosen filter
    };
    virtual std::optional<FileChoice> saveFile(const QString &title, const QString &fileName,
                                               const QStringList &filters)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> openFile(const QString &title, const QStringList &filters)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> chooseFolder(const QString &title, const QString &start)
    {
        return std::nullopt;
    }
    // Colours as 0xRRGGBB.
    virtual std::optional<quint32> chooseColour(quint32 initial) { return std::nullopt; }
    // Opens a file with the desktop's program for its kind; false when none could be started.
    virtual bool openWithDesktop(const QString &path) { return false; }
};

// The hook of this process (nullptr when none is installed). Installing returns the previous
// one; the caller keeps ownership.
MessageHook *messageHook();
MessageHook *installMessageHook(MessageHook *hook);

// Installs a hook for its own lifetime and puts the previous one back afterwards.
class ScopedMessageHook
{
public:
    explicit ScopedMessageHook(MessageHook *hook) : m_previous(installMessageHook(hook)) {}
    ~ScopedMessageHook() { installMessageHook(m_previous); }
    ScopedMessageHook(const ScopedMessageHook &) = delete;
    ScopedMessageHook &operator=(const ScopedMessageHook &) = delete;

private:
    MessageHook *m_previous;
};

// The caption of every message box: the program's name.
QString message_caption();

// A message followed by a detail for support (for a database error: the engine's own text). The
// message boxes show the detail apart from the message ("显示详细信息").
QString message_with_detail(const QString &text, const QString &detail);
// The message and its detail ("" when it has none).
std::pair<QString, QString> message_split_detail(const QString &message);

// The text a message code stands for in the given mode ("2" confirmation, anything else notice);
// a message that is not a code is returned unchanged.
QString message_text(const QString &message, const QString &mode);
// The icon of a kind code: "1" information, "2" warning, "3" error, anything else question.
MessageIcon message_icon(const QString &kind);

// The coded message box. Mode "2" asks a Yes/No question and returns true only for Yes; any
// other mode shows a notice with an OK button and returns true when OK was pressed.
bool show_message(const QString &message, const QString &kind, const QString &mode);

// The message boxes by what they say, with the program's caption. A text that is a message code
// shows the code's text. notice/warning/error show one OK button (true when it was pressed);
// confirm asks Yes/No and is true only for Yes.
namespace msg {
bool notice(const QString &text);
bool warning(const QString &text);
bool error(const QString &text);
bool confirm(const QString &text, MessageIcon icon = MessageIcon::Question);
} // namespace msg

// A question with Yes, No and Cancel, with the program's caption; Cancel without a hook.
YesNoCancel ask_yes_no_cancel(const QString &text);

// An input box with the program's caption as its title unless one is given; nothing when
// cancelled.
std::optional<QString> input_box(const QString &title, const QString &prompt, bool masked = false);

// The choosers of the installed hook (cancelled when there is none).
std::optional<MessageHook::FileChoice>
save_file_dialog(const QString &title, const QString &fileName, const QStringList &filters);
std::optional<QString> open_file_dialog(const QString &title, const QStringList &filters);
std::optional<QString> folder_dialog(const QString &title, const QString &start);
std::optional<quint32> colour_dialog(quint32 initial);
// Opens `path` with the desktop's program for it (nothing without a hook); false when it could
// not be opened.
bool open_with_desktop(const QString &path);
