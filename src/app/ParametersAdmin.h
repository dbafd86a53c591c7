#pragma once

#include "Result.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

class Session;

// The four pages of the system parameters window.
enum class ParameterPage
{
    Company,  // CompanyInfo: the letterhead
    Purchase, // ParameterPrice columns of purchasing
    Sales,    // ParameterPrice columns of sales
    Other     // ParameterPrice columns of numbering, searching, printing, backup, carry-forward
};

// The "入库匹配标准" boxes: which columns must agree for an incoming line to join a stock row.
struct MatchingBoxes
{
    bool code = false;     // 配件编码
    bool name = true;      // 配件名称 (obligatory)
    bool model = false;    // 车型
    bool origin = false;   // 产地
    bool warehouse = true; // 仓库 (obligatory)
};

// The result of saving a page: saved, refused with a message for the user, or failed in the
// database (shown in the standard error box).
struct ParameterOutcome
{
    enum Kind
    {
        Saved,
        Refused,
        Failed
    };
    Kind kind = Saved;
    QString message;

    bool saved() const { return kind == Saved; }
    static ParameterOutcome refused(QString message) { return {Refused, std::move(message)}; }
    static ParameterOutcome failed(QString message) { return {Failed, std::move(message)}; }
};

// The system parameters and company details of the shop, as the parameters window edits them.
// Each page saves only its own columns into one row: the remembered row when there is one, else
// a new row that the other pages then update.
class ParametersAdmin
{
public:
    explicit ParametersAdmin(Session &session);

    // Reads the shop's newest CompanyInfo and ParameterPrice rows and remembers their ids.
    Status load();
    // Column (lower case) → value of the rows read (empty when there was none). The cost-price
    // password is never handed out: its entry is always empty.
    const QVariantMap &company() const { return m_company; }
    const QVariantMap &parameters() const { return m_parameters; }
    std::optional<int> companyRowId() const { return m_companyId; }
    std::optional<int> parameterRowId() const { return m_parameterId; }

    // Once any document number exists the numbering setting (`code`) must not change.
    Result<bool> numberingLocked() const;

    // Saves a page. `values` holds the page's columns (lower case); a column of another page is
    // refused. On the purchase page the matching rule is rebuilt from the boxes a given (or the
    // stored) `rkbz` ticks, so only rules built by matchingRule are ever stored. On the sales page
    // an empty `cbjmm` keeps the stored cost-price password; a typed one is stored hashed.
    ParameterOutcome save(ParameterPage page, const QVariantMap &values);
    ParameterOutcome savePurchase(const QVariantMap &values, const MatchingBoxes &boxes);

    // The columns each page saves.
    static const QStringList &columns(ParameterPage page);
    // Whether the column holds a number (price factors, line counts) rather than text.
    static bool isNumberColumn(const QString &column);
    // The notice after a page was saved.
    static QString savedNotice(ParameterPage page);

    // The matching rule `rkbz` for the ticked boxes; refused when an obligatory box is not
    // ticked.
    static Result<QString> matchingRule(const MatchingBoxes &boxes);
    // The boxes a stored rule ticks.
    static MatchingBoxes matchingBoxes(const QString &rule);

private:
    ParameterOutcome write(ParameterPage page, QVariantMap values);

    Session &m_session;
    QVariantMap m_company;
    QVariantMap m_parameters;
    std::optional<int> m_companyId;
    std::optional<int> m_parameterId;
};
