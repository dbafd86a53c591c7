#pragma once

#include "Dialect.h"

#include <QString>
#include <QVariantList>

struct Globals;

// A WHERE condition with its bound values, in the order of its placeholders.
struct SqlCondition
{
    QString condition;
    QVariantList values;
};

// Which field a part search box searches.
enum class PartSearchField
{
    pjbm, // part code
    pjmc, // part name (also its pinyin and Wubi initials)
};

// The condition of a part search box over a table with the part columns (pjbm, pjmc, pjmc_jm,
// pjmc_wbjm, oper_zv): the shop's rows whose part code, or whose name or its pinyin initials,
// start with, end with or contain the text, as the system parameter s_pjbm or s_pjmc says ("1"
// starts, "2" ends, anything else contains); a name search also matches names whose Wubi
// initials start with the text. Latin letters match ignoring case; % and _ in the text are
// matched literally.
SqlCondition part_search_condition(const Globals &globals, Engine engine, PartSearchField field,
                                   const QString &text);
