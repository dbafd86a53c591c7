/*
 * Adds only a constructor to AuditWindow, with pending off by default.
 */
#pragma once

#include "AuditWindow.h"

// Purchase audit window.
class TForm_zw_jxsh_jhsh : public AuditWindow
{
    Q_OBJECT
public:
    TForm_zw_jxsh_jhsh(Session &session, bool pending = false, QWidget *parent = nullptr);
};
