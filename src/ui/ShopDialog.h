#pragma once

#include <QDialog>

class FocusChain;

// The base of every window of the program: a dialog opened modally (openModal), named after its
// class (the subclass sets the objectName), closed by Esc through reject(). Enter never presses
// a button by accident: it presses the focused button or one the window made default, and is
// otherwise left to the focus chain when the window enables it.
class ShopDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ShopDialog(QWidget *parent = nullptr);

    void setCaption(const QString &caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }

    // Turns on Enter / Left moves between controls (see FocusChain).
    FocusChain *enableFocusChain();
    FocusChain *focusChain() const { return m_focusChain; }

    // Closes with reject(), asking canClose() first (Esc, the close box and close commands).
    void reject() override;
    // Before showing: push buttons the window did not make default (setDefault) stop being
    // auto-default, so that Enter in a text box presses nothing by accident.
    void setVisible(bool visible) override;

Q_SIGNALS:
    // Emitted once, the first time the window is shown, after firstShow().
    void shown();

protected:
    // Runs once when the window is first shown: fill lists, apply rights, restore layouts.
    virtual void firstShow() {}
    // Asked before the window closes; false keeps it open.
    virtual bool canClose() { return true; }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    FocusChain *m_focusChain = nullptr;
    bool m_shownOnce = false;
};
