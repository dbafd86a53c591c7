/*
 * Shows where a backup would go and which account set is open, then ends the program from either
 * button. The backup is a function handed in by the caller; this dialog only runs it and looks at
 * whether it succeeded. Both click handlers call end_program before they accept the dialog.
 */
#include "ExitDialog.h"

#include "Messages.h"
#include "ProgramExit.h"
#include "Session.h"
#include "SystemParameters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExitDialog::ExitDialog(Session &session, Backup backup, QWidget *parent)
    : ShopDialog(parent), m_backup(std::move(backup))
{
    setObjectName(QStringLiteral("ExitDialog"));
    setCaption(QStringLiteral("数据备份"));
    const Globals &g = session.globals();

    auto *layout = new QVBoxLayout(this);
    // Adds one label to the layout and returns it, so that the lines a caller may look up can be
    // given an object name.
    auto line = [&](const QString &text) {
        auto *label = new QLabel(text, this);
        layout->addWidget(label);
        return label;
    };
    line(QStringLiteral("备份路径【") + backup_folder(session) + QStringLiteral("】"))
        ->setObjectName(QStringLiteral("lbl_backpath"));
    line(QStringLiteral("当前数据库：") + g.AccountSetDb)
        ->setObjectName(QStringLiteral("lbl_database"));
    line(QStringLiteral("当前帐套名：") + g.AccountSetName)
        ->setObjectName(QStringLiteral("lbl_accountset"));
    layout->addSpacing(8);
    for (const char *text : {"备份是日常工作中不可缺少的一项任务,备份后应该妥善保管",
                             "好备份文件。备份的文件全部放在服务器（主机）上面，您可",
                             "以将备份文件转移到一个安全目录，建议您每天至少要备份一", "次数据。",
                             "备份的文件未经压缩，占用空间较大，用户可以定期将早期的",
                             "备份文件转移至其它硬盘或删除，", "现在是否要执行数据备份？"})
        line(QString::fromUtf8(text));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_backupButton = new QPushButton(QStringLiteral("开始备份"), this);
    m_backupButton->setObjectName(QStringLiteral("But_backup"));
    m_laterButton = new QPushButton(QStringLiteral("一会再说"), this);
    m_laterButton->setObjectName(QStringLiteral("But_later"));
    buttons->addWidget(m_backupButton);
    buttons->addWidget(m_laterButton);
    layout->addLayout(buttons);
    // Without a way to back up, only leaving is offered.
    m_backupButton->setVisible(bool(m_backup));

    connect(m_backupButton, &QPushButton::clicked, this, &ExitDialog::But_backupClick);
    connect(m_laterButton, &QPushButton::clicked, this, &ExitDialog::But_laterClick);
}

void ExitDialog::But_backupClick()
{
    // Calling an empty std::function would throw, so the handler checks for itself and does not
    // rely on the button being hidden.
    if (!m_backup)
        return;
    // A failed backup is reported but does not stop the exit: the program ends below in both
    // cases.
    if (!m_backup())
        msg::error(
            QStringLiteral("备份失败，请检查硬盘空间是否有足够空间或BackUp文件夹是否存在？"));
    end_program();
    accept();
}

void ExitDialog::But_laterClick()
{
    // By the time whoever opened the dialog sees it accepted, end_program has already run.
    end_program();
    accept();
}
