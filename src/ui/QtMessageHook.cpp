/*
 * Puts messages, questions and choosers on screen as Qt dialogs and turns each outcome into a
 * plain value. A dialog blocks the caller until it closes and gets its parent from parentWindow.
 * The three message boxes take their text through setText, which splits off a support detail; the
 * two file choosers pass their filters through qtFilter. A cancelled input or chooser comes back
 * as an empty optional, which callers must tell from an accepted empty text.
 */
#include "QtMessageHook.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace {

// An open modal dialog comes first, so that a new box opens over it. With no active window the
// result is null and the box has no parent.
QWidget *parentWindow()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box for a message that may carry a detail for support: the detail goes behind the box's
// details button.
void setText(QMessageBox &box, const QString &text)
{
    const auto [message, detail] = message_split_detail(text);
    box.setText(message);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
}

} // namespace

// "名称(*.xls)|*.xls" style filters become Qt's "名称(*.xls)". Qt reads the patterns in the last
// parentheses, separated by blanks: "网页(*.htm; *.html)" becomes "网页(*.htm *.html)", since
// "*.htm;" would match no file.
QString QtMessageHook::qtFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    const QString label = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    auto patterns = [](const QString &text) {
        QStringList parts =
            text.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        return parts.join(u' ');
    };
    // The greedy first group reaches the last parentheses: 表(1)(*.a;*.b)|*.a becomes 表(1)(*.a
    // *.b), and the part after the bar is ignored. That part counts only when the label does not
    // end in parentheses: 表格|*.xls;*.xlsx gives 表格 (*.xls *.xlsx).
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$")).match(label);
    if (m.hasMatch())
        return m.captured(1) + u'(' + patterns(m.captured(2)) + u')';
    return label + QStringLiteral(" (") + patterns(pattern) + u')';
}

bool QtMessageHook::notice(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, QString(), QMessageBox::Ok, parentWindow());
    setText(box, text);
    return box.exec() == QMessageBox::Ok;
}

bool QtMessageHook::confirm(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, QString(), QMessageBox::Yes | QMessageBox::No,
                    parentWindow());
    setText(box, text);
    // Enter answers No unless the user moves to Yes, and Esc gives No as well, so only a
    // deliberate Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

YesNoCancel QtMessageHook::ask(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), caption, QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentWindow());
    setText(box, text);
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    // Esc and the close box end here too, so an unanswered question is not taken as No.
    default:
        return YesNoCancel::Cancel;
    }
}

std::optional<QString> QtMessageHook::input(const QString &title, const QString &prompt,
                                            bool masked)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parentWindow(), title, prompt,
                              masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<MessageHook::FileChoice>
QtMessageHook::saveFile(const QString &title, const QString &fileName, const QStringList &filters)
{
    QStringList qt;
    for (const QString &f : filters)
        qt << qtFilter(f);
    // Preselects the first filter, then receives the one the user picked; value(0) gives an empty
    // string for an empty list.
    QString selected = qt.value(0);
    const QString path = QFileDialog::getSaveFileName(parentWindow(), title, fileName,
                                                      qt.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    // The filter number counts from 1: the second filter has index 1 and gives 2. A filter not
    // found in the list gives -1 + 1 = 0.
    return FileChoice{path, static_cast<int>(qt.indexOf(selected)) + 1};
}

std::optional<QString> QtMessageHook::openFile(const QString &title, const QStringList &filters)
{
    QStringList qt;
    for (const QString &f : filters)
        qt << qtFilter(f);
    const QString path = QFileDialog::getOpenFileName(parentWindow(), title, QString(),
                                                      qt.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtMessageHook::chooseFolder(const QString &title, const QString &start)
{
    const QString path = QFileDialog::getExistingDirectory(parentWindow(), title, start);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<quint32> QtMessageHook::chooseColour(quint32 initial)
{
    const QColor c = QColorDialog::getColor(QColor::fromRgb(initial), parentWindow());
    if (!c.isValid())
        return std::nullopt;
    // The alpha byte from rgb() is FF; the mask removes it, so pure red 0xFFFF0000 is returned as
    // 0xFF0000.
    return c.rgb() & 0xFFFFFFu;
}

bool QtMessageHook::openWithDesktop(const QString &path)
{
    // Built as a local file URL, so that a # or % in a file name stays part of the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
