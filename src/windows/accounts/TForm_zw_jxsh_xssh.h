/*
 * Adds nothing to AuditWindow but a constructor taking the pending flag.
 */
#pragma once

#include "AuditWindow.h"

// Sales audit window.
class TForm_zw_jxsh_xssh : public AuditWindow
{
    Q_OBJECT
public:
    TForm_zw_jxsh_xssh(Session &session, bool pending = false, QWidget *parent = nullptr);
};
