/*
 * Turns the rows of a spreadsheet, already read into text, into unposted StorageList lines of a
 * document. The table in fields() ties each caption the user can choose to a database column and
 * drives the choices offered, the parsing and the insert. An import first resolves the column
 * mapping, then parses and checks every row in memory, and only then opens a transaction to write.
 * A bad cell is therefore reported before anything is stored, and a failed insert fails the whole
 * import.
 */
#include "SheetImport.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Pinyin.h"
#include "SheetReader.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QHash>

namespace sheetnotice {
QString noFile()
{
    return QStringLiteral("首先选择要导入的Excel文件！");
}
QString readDone()
{
    return QStringLiteral(
        "读取Excel文件成功,请在显示Excel文件底部设置相应字段,然后再点击[导入]按钮！");
}
QString nothingToRead()
{
    return QStringLiteral("请先选择Excel文件,然后再读取Excel文件,最后点击[导入]按钮！");
}
QString noMapping()
{
    return QStringLiteral("请先设置与Execl文件对应的字段,然后才可以导入数据！");
}
QString imported()
{
    return QStringLiteral("导入Excel文件成功！");
}
} // namespace sheetnotice

namespace {

struct Field
{
    const char16_t *caption;
    const char *column;
    // True when a cell must parse as a number; otherwise its trimmed text is stored.
    bool number;
};

// The order here is the order of the captions offered and of the columns in the insert. The list
// is static, so pointers to its entries stay valid.
const QList<Field> &fields()
{
    static const QList<Field> f = {
        {u"配件编码", "pjbm", false}, {u"配件名称", "pjmc", false}, {u"车型", "cx", false},
        {u"产地", "cd", false},       {u"单位", "dw", false},       {u"数量", "sl", true},
        {u"进货单价", "jhdj", true},  {u"销售单价", "xsdj", true},  {u"批发单价", "pfdj", true},
        {u"调拨单价", "dbdj", true},  {u"原厂单价", "ycdj", true},  {u"外币单价", "wbdj", true},
        {u"车型品牌", "cxpp", false}, {u"货位", "hw", false},       {u"仓库", "ck", false},
        {u"配件规格", "pjgg", false}, {u"通用车型", "tycx", false}, {u"通用件号", "tyjh", false},
        {u"配件分类", "pjfl", false}, {u"原厂编码", "ycbm", false}, {u"配件条码", "txm", false},
        {u"库存上限", "kcsx", true},  {u"库存下限", "kcxx", true},  {u"配件备注", "pjbz", false},
    };
    return f;
}

// Ignores blanks around the caption but otherwise needs an exact match; returns null for an
// unknown one.
const Field *fieldOf(const QString &caption)
{
    const QString c = caption.trimmed();
    for (const Field &f : fields())
        if (c == QStringView(f.caption))
            return &f;
    return nullptr;
}

// What a blank cell (or an unmapped field) becomes.
QVariant blankValue(const QString &column)
{
    // These three defaults differ from the plain zero or empty text given to the other fields.
    if (column == u"ck")
        return QStringLiteral("配件库");
    if (column == u"kcsx")
        return 50.0;
    if (column == u"kcxx")
        return 1.0;
    // A numeric field added to the table needs an entry here or a default above, or its blank
    // cells would be stored as empty text.
    static const QStringList zero = {QStringLiteral("sl"),   QStringLiteral("jhdj"),
                                     QStringLiteral("xsdj"), QStringLiteral("pfdj"),
                                     QStringLiteral("dbdj"), QStringLiteral("ycdj"),
                                     QStringLiteral("wbdj")};
    if (zero.contains(column))
        return 0.0;
    return QString();
}

} // namespace

const QStringList &sheet_field_captions()
{
    static const QStringList captions = [] {
        QStringList c;
        for (const Field &f : fields())
            c << QString::fromUtf16(f.caption);
        return c;
    }();
    return captions;
}

QString sheet_field_column(const QString &caption)
{
    // An unknown caption gives an empty string.
    const Field *f = fieldOf(caption);
    return f ? QString::fromLatin1(f->column) : QString();
}

Result<int> sheet_import(const QSqlDatabase &db, const Globals &g, const QString &number,
                         const SheetImportInput &in)
{
    using R = Result<int>;
    // The first row holds the headings, so a sheet needs at least two rows to have any data.
    if (in.sheet.size() < 2)
        return R::failure(sheetnotice::nothingToRead());
    if (number.isEmpty())
        return R::failure(QStringLiteral("没有业务单号,不能导入！"));
    const QStringList &headings = in.sheet.front();
    // Names a sheet column in messages, adding its heading in parentheses where there is one. The
    // mapping may reach past the heading row, hence the bounds check.
    const auto columnName = [&](int c) {
        const QString heading = c < headings.size() ? headings.at(c).trimmed() : QString();
        return heading.isEmpty() ? sheet_column_name(c)
                                 : sheet_column_name(c) + QStringLiteral("(") + heading + u')';
    };

    // Which sheet column feeds which field.
    QList<std::pair<int, const Field *>> mapped;
    // Remembers the sheet column that first claimed a field, so a second claim is refused with
    // both columns named instead of one silently replacing the other.
    QHash<QString, int> seen;
    for (int c = 0; c < in.mapping.size(); ++c) {
        if (in.mapping.at(c).trimmed().isEmpty())
            continue;
        const Field *f = fieldOf(in.mapping.at(c));
        if (!f)
            return R::failure(QStringLiteral("第%1列对应的字段“%2”不存在！")
                                  .arg(columnName(c), in.mapping.at(c)));
        const QString caption = QString::fromUtf16(f->caption);
        if (seen.contains(caption))
            return R::failure(QStringLiteral("字段【%1】同时对应了第%2列和第%3列,请只设置一列！")
                                  .arg(caption, columnName(seen.value(caption)), columnName(c)));
        seen.insert(caption, c);
        mapped.append({c, f});
    }
    if (mapped.isEmpty())
        return R::failure(sheetnotice::noMapping());

    // Every row and cell first.
    QList<QHash<QString, QVariant>> lines;
    // Starts at 1 to skip the headings. Messages use r + 1, so the first data row is reported as
    // row 2, as a spreadsheet numbers it.
    for (int r = 1; r < in.sheet.size(); ++r) {
        const QStringList &row = in.sheet.at(r);
        QHash<QString, QVariant> line;
        bool blankRow = true;
        for (const auto &[c, f] : mapped) {
            // Rows may be shorter than the mapping; a missing cell counts as blank.
            const QString cell = c < row.size() ? row.at(c).trimmed() : QString();
            const QString column = QString::fromLatin1(f->column);
            // A blank cell is left out of the hash, which lets the insert tell it apart and use
            // the field's default.
            if (cell.isEmpty())
                continue;
            blankRow = false;
            if (f->number) {
                const auto value = dialect::parseNumber(cell);
                if (!value) {
                    // The refusal text is compared only to choose the wording: out of range or not
                    // a number.
                    const bool tooLarge =
                        dialect::numberRefusal(cell) == dialect::outOfBoundsMessage();
                    return R::failure(
                        QStringLiteral("第%1行第%2列【%3】的值“%4”%5,没有导入任何数据！")
                            .arg(QString::number(r + 1), columnName(c),
                                 QString::fromUtf16(f->caption), cell,
                                 tooLarge ? QStringLiteral("超出范围(最大为 9,999,999,999.99)")
                                          : QStringLiteral("不是有效的数字")));
                }
                line.insert(column, *value);
            } else {
                line.insert(column, cell);
            }
        }
        // Blank means no mapped column has content; text in unmapped columns does not keep a row.
        if (blankRow)
            continue;
        // Each price times the quantity must fit as well.
        const auto number = [&](const char *column) {
            // A price or quantity left out counts as 0, the same value the insert will store for
            // it.
            return line.value(QLatin1String(column), 0.0).toDouble();
        };
        if (!dialect::amountsWithinBounds(number("sl"),
                                          {number("jhdj"), number("xsdj"), number("pfdj"),
                                           number("dbdj"), number("ycdj"), number("wbdj")}))
            return R::failure(QStringLiteral("第%1行：").arg(r + 1) +
                              dialect::amountsOutOfBoundsMessage() +
                              QStringLiteral("没有导入任何数据！"));
        lines.append(line);
    }

    // Taken from the same table as the mapping, so every field is written for each line, including
    // those the sheet does not supply.
    static const QStringList columns = [] {
        QStringList c;
        for (const Field &f : fields())
            c << QString::fromLatin1(f.column);
        return c;
    }();
    int added = 0;
    const Status done = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, number); !held)
            return held;
        for (const auto &line : lines) {
            // The values must follow the column order of the statement: document number, the
            // table's fields, three sets of initials, then the audit columns.
            QVariantList values{number};
            for (const QString &column : columns)
                values << line.value(column, blankValue(column));
            const QString pjmc = line.value(QStringLiteral("pjmc")).toString();
            QString wubi;
            // Wubi initials need a database lookup that can fail, so they are made only on request
            // and for a line with a name; otherwise the column gets an empty string.
            if (in.wubi && !pjmc.isEmpty()) {
                auto w = wubi_initials(db, pjmc);
                if (!w)
                    return Status::failure(w.error());
                wubi = *w;
            }
            values << pinyin_initials(pjmc) << wubi
                   << pinyin_initials(line.value(QStringLiteral("cx")).toString()) << g.ShopCode
                   << g.CurrentUserCode << g.CurrentUserName;
            // One placeholder stands for the document number and the rest are repeated from the
            // value count. With 24 fields there are 1 + 24 + 3 + 3 = 31 values, so 30 are
            // repeated; `kd_bs` and `sl_s` are literals that mark the line as unposted.
            auto q = sql::exec(db,
                               QStringLiteral("INSERT INTO StorageList (zvcode, ") +
                                   columns.join(QStringLiteral(", ")) +
                                   QStringLiteral(", pjmc_jm, pjmc_wbjm, cx_jm, oper_zv, oper_no, "
                                                  "oper_name, kd_bs, sl_s) VALUES (?") +
                                   QStringLiteral(", ?").repeated(int(values.size()) - 1) +
                                   QStringLiteral(", '0', 0)"),
                               values);
            if (!q)
                return Status::failure(q.error());
            ++added;
        }
        return {};
    });
    if (!done)
        return R::failure(done.error());
    // The number of lines written, without blank rows; it is 0 when all data rows were blank,
    // which is not a failure.
    return added;
}
