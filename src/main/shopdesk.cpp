// shopdesk: the shop's desktop program.
#include "ConnectionSettings.h"
#include "QtMessageHook.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "TForm_user.h"
#include "WindowTable.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shopdesk"));
    // The program ends by its own decision (login cancelled, exit dialog, forced exit), not when
    // one window closes before the next one shows.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own buttons and dialogs speak Chinese like the rest of the program.
    install_qt_translations(app);

    // One copy per user session: a second start brings the first one forward and ends.
    SingleInstance instance;
    if (instance.askRunningCopy())
        return 0;
    instance.listen();

    QtMessageHook messages;
    installMessageHook(&messages);

    Startup startup(ConnectionSettings::defaultPath(), WindowTable::all());
    startup.setInstanceToken(instance.token());
    QObject::connect(&instance, &SingleInstance::showRequested, &startup, &Startup::bringToFront);
    startup.start();
    const int result = app.exec();
    installMessageHook(nullptr);
    return result;
}
