/*
 * Builds the condition text and its value list in step, so every placeholder added has its value
 * at the same position.
 */
#include "PartSearch.h"

#include "Globals.h"

namespace {

// The LIKE pattern for a search mode parameter value.
QString patternFor(const QString &mode, const QString &text)
{
    if (mode == u"1")
        return dialect::startsWithPattern(text);
    if (mode == u"2")
        return dialect::endsWithPattern(text);
    // An empty or unknown mode ends up here as well.
    return dialect::containsPattern(text);
}

} // namespace

SqlCondition part_search_condition(const Globals &globals, Engine engine, PartSearchField field,
                                   const QString &text)
{
    SqlCondition out;
    out.condition = QStringLiteral("oper_zv = ? AND ");
    out.values << globals.ShopCode;
    if (field == PartSearchField::pjbm) {
        out.condition += dialect::likeCondition(engine, QStringLiteral("pjbm"));
        out.values << patternFor(globals.param(QStringLiteral("s_pjbm")), text);
        return out;
    }
    const QString pattern = patternFor(globals.param(QStringLiteral("s_pjmc")), text);
    out.condition +=
        u'(' + dialect::likeCondition(engine, QStringLiteral("pjmc")) + QStringLiteral(" OR ") +
        dialect::likeCondition(engine, QStringLiteral("pjmc_jm")) + QStringLiteral(" OR ") +
        dialect::likeCondition(engine, QStringLiteral("pjmc_wbjm")) + u')';
    // Three placeholders need three values. With s_pjmc at "2", name and pinyin initials must end
    // with the text while the Wubi initials must still start with it.
    out.values << pattern << pattern << dialect::startsWithPattern(text);
    return out;
}
