#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file and input dialogs, the context menus of
// text boxes) in Chinese, like the rest of the program: loads Qt's Chinese translation
// (qtbase_zh_CN.qm from Qt's translations folder). False when it is not installed; the
// program then goes on with Qt's English texts.
bool install_qt_translations(QCoreApplication &app);
