/*
 * Gathers what a print needs before it is drawn: the settings, raw printer bytes, and an Input
 * with datasets and zv_ variables. Document and stocktake prints take the same path: they read the
 * lines into a dataset, read the header row, format its values and fill the Input. Their
 * statements are limited to the current shop through oper_zv, and a database error ends the path
 * with a failed Result. The remaining functions locate, load and install the template files.
 */
#include "Printing.h"

#include "Capitals.h"
#include "Globals.h"
#include "Session.h"
#include "Sql.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTime>

namespace report {

QString printer_failure_message()
{
    return QStringLiteral("没有安装打印机或安装打印机驱动错误！");
}

PrintSettings PrintSettings::from(const Globals &g)
{
    PrintSettings s;
    // A switch is on only when its trimmed text is exactly "1"; empty or other text leaves it off.
    s.enabled = g.param(QStringLiteral("print_dyys")).trimmed() == QLatin1String("1");
    s.preview = g.param(QStringLiteral("print_dybgyl")).trimmed() == QLatin1String("1");
    s.paperBack = g.param(QStringLiteral("xs_print_tz")).trimmed() == QLatin1String("1");
    s.port = g.param(QStringLiteral("print_dydk")).trimmed();
    // The fraction is cut off and negative counts become 0, so 2.7 gives 2 and -3 gives 0.
    s.paperBackLines = qMax(0, int(g.paramNumber(QStringLiteral("print_tzhs"), 0)));
    return s;
}

QByteArray paper_back_commands(int lines)
{
    // With lines = 2 this gives 4 + 2 * 5 + 3 = 17 bytes. A count of 0 or less leaves out the
    // feeds but still sends the first and last parts.
    QByteArray out("\x1b\x40\r\n");
    for (int i = 0; i < lines; ++i)
        out.append("\x1b\x6a\x32\r\n");
    out.append(" \r\n");
    return out;
}

Status write_paper_back(const QString &port, int lines)
{
    if (port.isEmpty())
        return Status::failure(QStringLiteral("没有设置打印机端口"));
    // Append keeps what an ordinary file already holds. Unbuffered passes the bytes on at once, so
    // that an error shows in the result of write() and not later at close().
    QFile file(port);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Status::failure(QStringLiteral("%1: %2").arg(port, file.errorString()));
    const QByteArray bytes = paper_back_commands(lines);
    // A short write counts as a failure as well, although some of the bytes may already have
    // reached the port.
    if (file.write(bytes) != bytes.size())
        return Status::failure(QStringLiteral("%1: %2").arg(port, file.errorString()));
    file.close();
    return {};
}

QString document_kind_name(const QString &number, DocumentSide side, bool finance)
{
    // Letter case does not matter, so "dh12" counts as DH. A short number or an unknown prefix
    // ends at the general name of its side.
    const QString prefix = number.left(2).toUpper();
    // This block returns in every case, so finance has no effect on purchases. The sales prefixes
    // mean nothing here: DB gives 入库单.
    if (side == DocumentSide::Purchase) {
        if (prefix == QLatin1String("DH"))
            return QStringLiteral("订货单");
        if (prefix == QLatin1String("RD"))
            return QStringLiteral("入库调拨单");
        if (prefix == QLatin1String("RT"))
            return QStringLiteral("入库退货单");
        return QStringLiteral("入库单");
    }
    // Sales names have two parts. An XT number gives 销售退货单, or 销售退货财务单 for the finance print.
    QString base = QStringLiteral("销售");
    if (prefix == QLatin1String("BJ"))
        base = QStringLiteral("报价");
    else if (prefix == QLatin1String("DB"))
        base = QStringLiteral("销售调拨");
    else if (prefix == QLatin1String("XT"))
        base = QStringLiteral("销售退货");
    else if (prefix == QLatin1String("YS"))
        base = QStringLiteral("预售");
    return base + (finance ? QStringLiteral("财务单") : QStringLiteral("单"));
}

namespace {

QString dateText(const QVariant &stored, const QString &format)
{
    // Only the first ten characters are read as a date, so a time behind it is ignored. Text that
    // is no ISO date comes back trimmed but otherwise as stored, so it still appears on the print.
    const QString text = stored.toString().trimmed();
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(format) : text;
}

QString timeText(const QVariant &stored)
{
    const QString text = stored.toString().trimmed();
    // Both "09:05:07" and "9:05:07" print as 9:05:07; other text is returned trimmed.
    QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("H:mm:ss")) : text;
}

QString capitals(double amount)
{
    // An amount that cannot be written in capitals leaves the variable empty and does not stop the
    // print.
    auto c = amount_in_capitals(amount);
    return c ? *c : QString();
}

void setShopVariables(Input &in, const Globals &g)
{
    // Variable names and company keys do not always match: gsmc fills zv_title, while gszh and
    // gszh2 fill zv_bank1 and zv_bank2.
    const auto company = [&](const char *key) { return g.company.value(QString::fromLatin1(key)); };
    in.setVariable(QStringLiteral("zv_title"), company("gsmc"));
    in.setVariable(QStringLiteral("zv_gsdz"), company("gsdz"));
    in.setVariable(QStringLiteral("zv_gsdh"), company("gsdh"));
    in.setVariable(QStringLiteral("zv_gscz"), company("gscz"));
    in.setVariable(QStringLiteral("zv_zjxx"), company("zjxx"));
    in.setVariable(QStringLiteral("zv_zycp"), company("zycp"));
    in.setVariable(QStringLiteral("zv_bank1"), company("gszh"));
    in.setVariable(QStringLiteral("zv_bank2"), company("gszh2"));
    in.setVariable(QStringLiteral("zv_sj"), company("sj"));
}

// The header row of a document by number within this shop (an empty record when missing).
Result<QSqlRecord> headerRow(const Session &session, const QString &statement,
                             const QString &number)
{
    // The values are bound by position, so each statement passed in needs two placeholders, first
    // the number and then the shop code.
    auto q = sql::exec(session.db(), statement, {number, session.globals().ShopCode});
    if (!q)
        return Result<QSqlRecord>::failure(q.error());
    // A missing row is not an error. Fields read from the empty record are invalid values, which
    // turn into empty text or 0, so the print goes on with blanks.
    if (!q->next())
        return QSqlRecord();
    return q->record();
}

} // namespace

void set_document_variables(Input &in, const Globals &g, const DocumentVariables &v)
{
    setShopVariables(in, g);
    in.setVariable(QStringLiteral("zv_codename"), v.kindName);
    in.setVariable(QStringLiteral("zv_khmc"), v.party);
    in.setVariable(QStringLiteral("zv_lxdh"), v.phone);
    in.setVariable(QStringLiteral("zv_lxr"), v.contact);
    in.setVariable(QStringLiteral("zv_date"), v.date);
    in.setVariable(QStringLiteral("zv_time"), v.time);
    in.setVariable(QStringLiteral("zv_code"), v.number);
    in.setVariable(QStringLiteral("zv_fkfs"), v.fkfs);
    in.setVariable(QStringLiteral("zv_fplx"), v.fplx);
    in.setVariable(QStringLiteral("zv_fhfs"), v.fhfs);
    in.setVariable(QStringLiteral("zv_dbfs"), v.dbfs);
    in.setVariable(QStringLiteral("zv_zdy"), v.zdy);
    in.setVariable(QStringLiteral("zv_yf"), v.freight);
    in.setVariable(QStringLiteral("zv_yh"), v.discount);
    in.setVariable(QStringLiteral("zv_ssje"), v.total);
    // Derived from the same total as zv_ssje, so the figure and its wording cannot differ. The
    // amounts themselves are set as plain numbers.
    in.setVariable(QStringLiteral("zv_ssje_dx"), capitals(v.total));
    in.setVariable(QStringLiteral("zv_bcsk"), v.paid);
}

Result<Input> document_print_input(const Session &session, DocumentSide side, const QString &number,
                                   bool finance)
{
    using R = Result<Input>;
    const bool sales = side == DocumentSide::Sales;
    QString lines;
    // The ordinary sales print reads kddj and kdje under the names xsdj and xsje. Both sales
    // prints therefore offer the same field names, and a template need not know which prices it
    // gets. Purchase lines have jhdj and jhje instead, whatever finance says.
    if (sales && !finance)
        lines = QStringLiteral(
            "SELECT id, pjbm, pjmc, cx, cd, dw, sl, kddj AS xsdj, kdje AS xsje, hw, ck, "
            "pjgg, pjbz FROM SalesList WHERE zvcode = ? AND oper_zv = ? ORDER BY id");
    else if (sales)
        lines =
            QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, sl, xsdj, xsje, hw, ck, pjgg, pjbz "
                           "FROM SalesList WHERE zvcode = ? AND oper_zv = ? ORDER BY id");
    else
        lines =
            QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, sl, jhdj, jhje, hw, ck, pjgg, pjbz "
                           "FROM StorageList WHERE zvcode = ? AND oper_zv = ? ORDER BY id");
    auto dataset = Dataset::fromQuery(QStringLiteral("FR_DataSet"), session.db(), lines,
                                      {number, session.globals().ShopCode});
    if (!dataset)
        return R::failure(dataset.error());

    // The aliases give both sides the same names, so the code below needs no case for the side.
    // Storage supplies yfje as both billed and settled, so a purchase prints the same total with
    // or without finance.
    const QString header =
        sales ? QStringLiteral(
                    "SELECT khmc AS party, lxdh AS phone, lxr, zvdate, zvtime, zvcode, fkfs, "
                    "fplx, fhfs, dbfs, zdy, C_ysf AS freight, C_yh AS discount, "
                    "C_sfje_kd AS billed, C_sfje AS settled, C_jkje AS paid "
                    "FROM Sales WHERE zvcode = ? AND oper_zv = ?")
              : QStringLiteral(
                    "SELECT gysmc AS party, dh AS phone, lxr, zvdate, zvtime, zvcode, fkfs, "
                    "fplx, fhfs, dbfs, zdy, yf_je AS freight, yh_je AS discount, "
                    "yfje AS billed, yfje AS settled, bcfk AS paid "
                    "FROM Storage WHERE zvcode = ? AND oper_zv = ?");
    auto row = headerRow(session, header, number);
    if (!row)
        return R::failure(row.error());
    const QSqlRecord &h = *row;
    const auto value = [&](const char *field) { return h.value(QString::fromLatin1(field)); };

    DocumentVariables v;
    v.kindName = document_kind_name(number, side, finance);
    v.party = value("party").toString();
    v.phone = value("phone").toString();
    v.contact = value("lxr").toString();
    v.date = dateText(value("zvdate"), QStringLiteral("yyyy.MM.dd"));
    v.time = timeText(value("zvtime"));
    // Without a header row the number asked for is printed, so the page can still be identified.
    v.number = h.isEmpty() ? number : value("zvcode").toString();
    v.fkfs = value("fkfs").toString();
    v.fplx = value("fplx").toString();
    v.fhfs = value("fhfs").toString();
    v.dbfs = value("dbfs").toString();
    v.zdy = value("zdy").toString();
    v.freight = value("freight").toDouble();
    v.discount = value("discount").toDouble();
    // This choice must agree with the prices chosen for the lines: settled goes with xsje, billed
    // with kdje.
    v.total = (finance ? value("settled") : value("billed")).toDouble();
    v.paid = value("paid").toDouble();

    Input in;
    in.addDataset(*dataset);
    set_document_variables(in, session.globals(), v);
    return in;
}

Input list_print_input(const Session &session, Dataset rows, const QString &listTitle,
                       const QString &datasetName)
{
    Input in;
    // rows is the function's own copy, so the caller's dataset keeps its name. The name has to be
    // set before addDataset(), which stores a copy under it.
    rows.name = datasetName;
    in.addDataset(rows);
    in.setVariable(QStringLiteral("zv_title"),
                   session.globals().company.value(QStringLiteral("gsmc")));
    in.setVariable(QStringLiteral("zv_codename"), listTitle);
    // Here zv_date holds date and time together; document prints keep the time apart in zv_time.
    in.setVariable(QStringLiteral("zv_date"),
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd H:mm:ss")));
    return in;
}

Result<Input> stocktake_print_input(const Session &session, const QString &number)
{
    using R = Result<Input>;
    // Selects every column, so templates can use the table's own names, and renaming a column
    // there breaks the templates that use it.
    auto dataset = Dataset::fromQuery(
        QStringLiteral("FR_DataSet"), session.db(),
        QStringLiteral(
            "SELECT * FROM StocktakingList WHERE zvcode = ? AND oper_zv = ? ORDER BY id"),
        {number, session.globals().ShopCode});
    if (!dataset)
        return R::failure(dataset.error());
    auto row =
        headerRow(session,
                  QStringLiteral("SELECT zvcode, zvdate, zvtime, pdy, zdy, zg, bz FROM Stocktaking "
                                 "WHERE zvcode = ? AND oper_zv = ?"),
                  number);
    if (!row)
        return R::failure(row.error());
    const QSqlRecord &h = *row;
    Input in;
    in.addDataset(*dataset);
    in.setVariable(QStringLiteral("zv_title"),
                   session.globals().company.value(QStringLiteral("gsmc")));
    in.setVariable(QStringLiteral("zv_date"),
                   dateText(h.value(QStringLiteral("zvdate")), QStringLiteral("yyyy.MM.dd")));
    in.setVariable(QStringLiteral("zv_time"), timeText(h.value(QStringLiteral("zvtime"))));
    // Comes from the argument and not from the row, so it is filled even when the header is
    // missing.
    in.setVariable(QStringLiteral("zv_code"), number);
    // The variable is the field name with zv_ in front: pdy becomes zv_pdy.
    for (const char *field : {"pdy", "zdy", "zg", "bz"})
        in.setVariable(QStringLiteral("zv_") + QLatin1String(field),
                       h.value(QString::fromLatin1(field)).toString());
    return in;
}

QString template_path(const Session &session, const QString &name)
{
    return session.workPath(QStringLiteral("Print/%1.json").arg(name));
}

Result<Template> load_print_template(const Session &session, const QString &name)
{
    const QString path = template_path(session, name);
    // Tested before loading, so that a missing file and a damaged one can be told apart. The empty
    // template still carries the requested name.
    if (!QFileInfo::exists(path)) {
        Template empty;
        empty.name = name;
        return empty;
    }
    return Template::load(path);
}

Result<int> install_shipped_templates(const QString &printFolder)
{
    const QDir shipped(QStringLiteral(":/templates"));
    const QDir target(printFolder);
    // mkpath() creates missing parent folders as well.
    if (!target.exists() && !QDir().mkpath(printFolder))
        return Result<int>::failure(QStringLiteral("无法创建文件夹：%1").arg(printFolder));
    int copied = 0;
    for (const QString &file :
         shipped.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString destination = target.filePath(file);
        // Files already present are left alone, so edited templates survive and a repeated run
        // adds only what is missing.
        if (QFileInfo::exists(destination))
            continue;
        // Stops at the first failure. Earlier copies stay in place, and the next run skips them.
        if (!QFile::copy(shipped.filePath(file), destination))
            return Result<int>::failure(QStringLiteral("无法复制打印模板：%1").arg(destination));
        // Resource files are read-only; the copy is the user's to edit.
        QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
        ++copied;
    }
    return copied;
}

} // namespace report
