/*
 * Sets deletion and modality before showing the dialog; the callback's connection uses the dialog
 * as context and ends with it.
 */
#include "Modal.h"

void openModal(QDialog *dialog, std::function<void(int result)> done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (done)
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [done = std::move(done)](int r) { done(r); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
