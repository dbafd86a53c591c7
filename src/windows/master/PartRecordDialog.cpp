/*
 * Supplies the frame that dialogs editing one part record share: a PartForm, buttons to step
 * through the owning list, save and close. A subclass provides load and saveRow, and can call
 * nameGiven before writing and finishSave after it. m_id decides the mode, 0 for an add and
 * otherwise the row to modify.
 */
#include "PartRecordDialog.h"

#include "DatabaseError.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

PartRecordDialog::PartRecordDialog(Session &session, RecordListWindow *list, int id,
                                   const QString &className, const QString &caption,
                                   const QList<PartFormField> &fields, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_list(list), m_id(id)
{
    setObjectName(className);
    setCaption(caption);
    m_form = new PartForm(session, fields);
    auto button = [this](const QString &text, const QString &name, std::function<void()> onClick) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, std::move(onClick));
        return b;
    };
    m_prev =
        button(QStringLiteral("上一条记录"), QStringLiteral("prevButton"), [this] { move(-1); });
    m_next =
        button(QStringLiteral("下一条记录"), QStringLiteral("nextButton"), [this] { move(1); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_prev);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(
        button(QStringLiteral("保存(&S)"), QStringLiteral("saveButton"), [this] { saveRow(); }));
    buttons->addWidget(
        button(QStringLiteral("关闭(Esc)"), QStringLiteral("closeButton"), [this] { reject(); }));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addLayout(buttons);
    enableFocusChain();
}

// The choice boxes are filled and reset before load runs, so the values of the row are put in
// last. A row that can't be loaded closes the dialog at once.
void PartRecordDialog::firstShow()
{
    m_form->fillChoices();
    if (m_id != 0 && !load(m_id)) {
        reject();
        return;
    }
    m_form->field(QStringLiteral("pjbm"))->setFocus();
}

// The list moves its own current row first and the dialog follows it. At either end step gives 0
// and the form keeps what it shows; without a list the buttons do nothing.
void PartRecordDialog::move(int delta)
{
    if (!m_list)
        return;
    if (const int id = m_list->step(delta); id != 0)
        load(id);
}

bool PartRecordDialog::nameGiven()
{
    if (!m_form->text(QStringLiteral("pjmc")).trimmed().isEmpty())
        return true;
    msg::notice(QStringLiteral("【配件名称】不能为空！"));
    m_form->nameBox()->setFocus();
    return false;
}

// m_id must still hold the value the save was made with: 0 keeps the dialog open after an add,
// anything else closes it.
void PartRecordDialog::finishSave(int id)
{
    finish_record_save(m_list, this, id, m_id != 0);
}
