#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One right code: a check box on one of the ten pages of the rights editor.
struct RightCode
{
    QString code;    // "zv1"
    QString caption; // the check box's caption
    QString page;    // the page it sits on ("系统维护" …)
    QString under;   // caption of the right that leads to the same window ("" for a top right)
};

// Every right code, in the order of the rights pages. This order is also the order in which a
// saved rights text lists the codes.
const QList<RightCode> &right_codes();

// The ten pages, in order.
QStringList right_pages();

// The rights text holding the given codes: each code between asterisks, comma-separated, in
// the order of right_codes() (codes that are not right codes are left out).
QString rights_text(const QSet<QString> &codes);

// The rights text holding every code (a user who may do everything).
QString all_rights_text();
