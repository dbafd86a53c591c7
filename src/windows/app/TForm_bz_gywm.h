#pragma once

#include "ShopDialog.h"

// About window: the program's name and version.
class TForm_bz_gywm : public ShopDialog
{
    Q_OBJECT
public:
    explicit TForm_bz_gywm(QWidget *parent = nullptr);

    static QString programName() { return QStringLiteral("Zorvane汽配管理软件"); }
    static QString programVersion() { return QStringLiteral("V10.1"); }
};
