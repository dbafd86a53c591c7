/*
 * Turns a print template into JSON and back. Loading from a file or from bytes goes through one
 * parser, which fills a Template from its own defaults and stops at the first band or item it
 * can't accept, with a message saying which one. Writing builds the JSON tree from the bands down
 * and narrows its indentation, and saving puts those bytes in a file. Both directions share the
 * name tables for kinds and alignments, so a spelling changed there changes what is read as well
 * as what is written.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {
namespace {

// One spelling in the file and the enum value it stands for, held as an int so that the same two
// lookups serve three different enums.
struct Named
{
    const char *name;
    int value;
};

// The order matters: the first entry of each table is what a missing name reads as, so an item
// without a kind is a text and one without an align is left-aligned.
const Named kItemKinds[] = {{"text", int(Item::Kind::Text)},
                            {"line", int(Item::Kind::Line)},
                            {"rect", int(Item::Kind::Rect)}};
const Named kBandKinds[] = {{"title", int(Band::Kind::Title)},
                            {"pageHeader", int(Band::Kind::PageHeader)},
                            {"detail", int(Band::Kind::Detail)},
                            {"pageFooter", int(Band::Kind::PageFooter)},
                            {"summary", int(Band::Kind::Summary)}};
const Named kAligns[] = {
    {"left", int(Align::Left)}, {"center", int(Align::Center)}, {"right", int(Align::Right)}};

// Falls back to the first name for a value not in the table, so an enum value added without a
// table entry would be written as "text", "title" or "left".
template <std::size_t N> QString nameOf(const Named (&table)[N], int value)
{
    for (const Named &n : table)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    return QString::fromLatin1(table[0].name);
}

// The value of a name; -1 when the name is unknown (an empty name gives the first entry).
template <std::size_t N> int valueOf(const Named (&table)[N], const QString &name)
{
    if (name.isEmpty())
        return table[0].value;
    for (const Named &n : table)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    // The enums count from 0, so -1 can't be mistaken for an entry.
    return -1;
}

// An empty family and a size of 0 are written out too; they read back as the same "use the
// template's" marks.
QJsonObject fontToJson(const Font &f)
{
    return QJsonObject{{QStringLiteral("family"), f.family},
                       {QStringLiteral("size"), f.size},
                       {QStringLiteral("bold"), f.bold},
                       {QStringLiteral("italic"), f.italic}};
}

// Falls back key by key, when a key is missing or has the wrong type: {"size": 12} over the
// template's default font keeps its family and changes only the size.
Font fontFromJson(const QJsonObject &o, const Font &fallback)
{
    Font f;
    f.family = o.value(QStringLiteral("family")).toString(fallback.family);
    f.size = o.value(QStringLiteral("size")).toDouble(fallback.size);
    f.bold = o.value(QStringLiteral("bold")).toBool(fallback.bold);
    f.italic = o.value(QStringLiteral("italic")).toBool(fallback.italic);
    return f;
}

// Qt indents with four spaces; the files use two.
QByteArray withTwoSpaceIndent(const QByteArray &json)
{
    QByteArray out;
    out.reserve(json.size());
    // JSON escapes line breaks inside strings, so every line here starts with real indentation and
    // no text is altered. A line with 8 leading spaces comes out with 4.
    for (const QByteArray &line : json.split('\n')) {
        int spaces = 0;
        while (spaces < line.size() && line.at(spaces) == ' ')
            ++spaces;
        out.append(QByteArray(spaces / 2, ' '));
        out.append(line.mid(spaces));
        out.append('\n');
    }
    // Qt ends its text with a line break, so the split yields an empty last part that gains one
    // more; cut back to a single one.
    while (out.endsWith("\n\n"))
        out.chop(1);
    return out;
}

// `source` only names the file in messages; it is empty when the JSON doesn't come from a file.
Result<Template> parse(const QByteArray &json, const QString &source)
{
    using R = Result<Template>;
    const QString where =
        source.isEmpty() ? QStringLiteral("打印模板") : QStringLiteral("打印模板 %1").arg(source);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const int line = json.left(error.offset).count('\n') + 1;
        return R::failure(QStringLiteral("%1 第 %2 行格式错误：%3")
                              .arg(where)
                              .arg(line)
                              .arg(error.errorString()));
    }
    if (!doc.isObject())
        return R::failure(QStringLiteral("%1 格式错误：不是一个模板对象").arg(where));
    const QJsonObject o = doc.object();
    // A file without a version counts as the current one. Older versions pass, newer ones are
    // refused, since saving them again would drop keys this code doesn't know.
    const int version = o.value(QStringLiteral("formatVersion")).toInt(Template::kFormatVersion);
    if (version > Template::kFormatVersion)
        return R::failure(
            QStringLiteral(
                "%1 由较新版本的程序保存（格式版本 %2），本程序只能读取版本 %3 及以前的模板")
                .arg(where)
                .arg(version)
                .arg(Template::kFormatVersion));

    Template t;
    t.name = o.value(QStringLiteral("name")).toString();
    t.title = o.value(QStringLiteral("title")).toString();
    // Passing the member as its own fallback keeps the defaults in one place, the Template struct.
    t.pageSize = o.value(QStringLiteral("pageSize")).toString(t.pageSize);
    t.landscape = o.value(QStringLiteral("landscape")).toBool(false);
    const QJsonObject m = o.value(QStringLiteral("margins")).toObject();
    t.marginLeft = m.value(QStringLiteral("left")).toDouble(t.marginLeft);
    t.marginTop = m.value(QStringLiteral("top")).toDouble(t.marginTop);
    t.marginRight = m.value(QStringLiteral("right")).toDouble(t.marginRight);
    t.marginBottom = m.value(QStringLiteral("bottom")).toDouble(t.marginBottom);
    t.font = fontFromJson(o.value(QStringLiteral("font")).toObject(), t.font);

    // A missing list gives a template without bands, but a value of another type is refused rather
    // than read as empty.
    const QJsonValue bands = o.value(QStringLiteral("bands"));
    if (!bands.isUndefined() && !bands.isArray())
        return R::failure(QStringLiteral("%1 格式错误：bands 必须是列表").arg(where));
    int bandNo = 0;
    for (const QJsonValue &bv : bands.toArray()) {
        ++bandNo;
        const QJsonObject b = bv.toObject();
        Band band;
        const QString kindName = b.value(QStringLiteral("kind")).toString();
        const int kind = valueOf(kBandKinds, kindName);
        // The object check is needed besides the kind: a string or number converts to an empty
        // object, whose missing kind would read as a title band.
        if (!bv.isObject() || kind < 0)
            return R::failure(QStringLiteral("%1 格式错误：第 %2 个区域的类型【%3】无效")
                                  .arg(where)
                                  .arg(bandNo)
                                  .arg(kindName));
        band.kind = Band::Kind(kind);
        band.height = b.value(QStringLiteral("height")).toDouble(0);
        band.dataset = b.value(QStringLiteral("dataset")).toString();
        band.autoColumns = b.value(QStringLiteral("autoColumns")).toBool(false);
        int itemNo = 0;
        for (const QJsonValue &iv : b.value(QStringLiteral("items")).toArray()) {
            ++itemNo;
            const QJsonObject i = iv.toObject();
            Item item;
            const QString itemKind = i.value(QStringLiteral("kind")).toString();
            const int ik = valueOf(kItemKinds, itemKind);
            const QString alignName = i.value(QStringLiteral("align")).toString();
            const int al = valueOf(kAligns, alignName);
            // As with bands, an entry that is not an object would otherwise pass as an empty text
            // item. An unknown align such as "middle" gives -1 and fails the load too.
            if (!iv.isObject() || ik < 0 || al < 0)
                return R::failure(QStringLiteral("%1 格式错误：第 %2 个区域的第 %3 项无效")
                                      .arg(where)
                                      .arg(bandNo)
                                      .arg(itemNo));
            item.kind = Item::Kind(ik);
            item.align = Align(al);
            item.x = i.value(QStringLiteral("x")).toDouble(0);
            item.y = i.value(QStringLiteral("y")).toDouble(0);
            item.w = i.value(QStringLiteral("w")).toDouble(0);
            item.h = i.value(QStringLiteral("h")).toDouble(0);
            item.text = i.value(QStringLiteral("text")).toString();
            item.format = i.value(QStringLiteral("format")).toString();
            item.frame = i.value(QStringLiteral("frame")).toBool(false);
            // The fallback is a blank font, not the template's, so that an item which names no
            // family or size keeps following the template when its font changes, also after being
            // saved.
            item.font = fontFromJson(i.value(QStringLiteral("font")).toObject(), Font{});
            band.items.append(item);
        }
        t.bands.append(band);
    }
    return t;
}

} // namespace

Result<Template> Template::load(const QString &path)
{
    QFile file(path);
    // Checked apart from opening so that a missing template gets its own message.
    if (!file.exists())
        return Result<Template>::failure(QStringLiteral("打印模板 %1 不存在").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return Result<Template>::failure(
            QStringLiteral("无法读取打印模板 %1：%2").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

Result<Template> Template::fromJson(const QByteArray &json)
{
    return parse(json, QString());
}

QByteArray Template::toJson() const
{
    QJsonArray bandArray;
    for (const Band &b : bands) {
        QJsonArray itemArray;
        for (const Item &i : b.items) {
            itemArray.append(QJsonObject{
                {QStringLiteral("kind"), nameOf(kItemKinds, int(i.kind))},
                {QStringLiteral("x"), i.x},
                {QStringLiteral("y"), i.y},
                {QStringLiteral("w"), i.w},
                {QStringLiteral("h"), i.h},
                {QStringLiteral("text"), i.text},
                {QStringLiteral("format"), i.format},
                {QStringLiteral("align"), nameOf(kAligns, int(i.align))},
                {QStringLiteral("font"), fontToJson(i.font)},
                {QStringLiteral("frame"), i.frame},
            });
        }
        bandArray.append(QJsonObject{
            {QStringLiteral("kind"), nameOf(kBandKinds, int(b.kind))},
            {QStringLiteral("height"), b.height},
            {QStringLiteral("dataset"), b.dataset},
            {QStringLiteral("autoColumns"), b.autoColumns},
            {QStringLiteral("items"), itemArray},
        });
    }
    // Writes the version of this code, not the one the template was read with, so saving an older
    // file raises its version.
    const QJsonObject o{
        {QStringLiteral("formatVersion"), kFormatVersion},
        {QStringLiteral("name"), name},
        {QStringLiteral("title"), title},
        {QStringLiteral("pageSize"), pageSize},
        {QStringLiteral("landscape"), landscape},
        {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), marginLeft},
                                                {QStringLiteral("top"), marginTop},
                                                {QStringLiteral("right"), marginRight},
                                                {QStringLiteral("bottom"), marginBottom}}},
        {QStringLiteral("font"), fontToJson(font)},
        {QStringLiteral("bands"), bandArray},
    };
    return withTwoSpaceIndent(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure on the
// way leaves the old template as it was.
Status Template::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(
            QStringLiteral("无法保存打印模板 %1：%2").arg(path, file.errorString()));
    // The result needs no check here: a failed write makes commit() fail.
    file.write(toJson());
    if (!file.commit())
        return Status::failure(
            QStringLiteral("无法保存打印模板 %1：%2").arg(path, file.errorString()));
    return {};
}

// The first band of the kind in list order, or null. The pointer goes into `bands`, so it must not
// be used after that list changes or the template is gone.
const Band *Template::band(Band::Kind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

} // namespace report
