/*
 * Builds a small dialog that shows the program name, its version and the Qt version above a
 * centred button that closes it. The name and version come from the class's static functions;
 * nothing here changes after construction.
 */
#include "TForm_bz_gywm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_bz_gywm::TForm_bz_gywm(QWidget *parent) : ShopDialog(parent)
{
    setObjectName(QStringLiteral("TForm_bz_gywm"));
    setCaption(QStringLiteral("关于我们"));

    auto *name = new QLabel(programName(), this);
    name->setObjectName(QStringLiteral("Label_mc"));
    QFont big = name->font();
    // Relative to the label's default font, so a 9 point default gives 15.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("版本：") + programVersion(), this);
    version->setObjectName(QStringLiteral("Label_bb"));
    version->setAlignment(Qt::AlignCenter);
    // qVersion() reports the Qt library loaded at run time, which can differ from the one built
    // against.
    auto *built = new QLabel(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), this);
    built->setAlignment(Qt::AlignCenter);
    // Disabled only to draw the text greyed.
    built->setEnabled(false);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("But_ok"));
    connect(ok, &QPushButton::clicked, this, &TForm_bz_gywm::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 16);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(12);
    layout->addWidget(built);
    layout->addSpacing(12);
    layout->addLayout(buttons);
}
