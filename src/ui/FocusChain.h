#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// Keyboard moves between the controls of a window, as its users expect of a data-entry form:
// Enter moves to the next control in tab order; Left moves to the previous one when the caret
// is at the start of a text box, or at once in a control that is not a text box. Grids, multi-
// line editors, buttons and the widgets a window exempts keep their own keys.
class FocusChain : public QObject
{
    Q_OBJECT
public:
    // Installs the chain on the window (it becomes the chain's parent).
    explicit FocusChain(QWidget *window);

    // The widget (and its children) keeps Enter and Left for itself.
    void exempt(QWidget *widget);
    // Only Enter, only Left, or both are handled for a widget.
    void exemptEnter(QWidget *widget);
    void exemptLeft(QWidget *widget);

    // The control before or after `from` in the window's tab order that can take the focus.
    QWidget *neighbour(QWidget *from, bool forward) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isExempt(const QWidget *widget, const QSet<const QWidget *> &set) const;

    QWidget *m_window;
    QSet<const QWidget *> m_noEnter;
    QSet<const QWidget *> m_noLeft;
};
