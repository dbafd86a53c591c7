/*
 * Collects part-search conditions in a dialog and hands the resulting SQL condition to a callback,
 * leaving the query itself to the caller. One table of boxes drives the layout, the filling of the
 * pick lists and the lookup by name. Three radio groups hold settings that are written to the
 * system parameters on each click and restored when the dialog first shows. The search mode
 * decides what Enter does in the code and name boxes: search at once or move the focus.
 */
#include "TForm_xs_xsd_search.h"

#include "DatabaseError.h"
#include "DropDownSearch.h"
#include "FocusChain.h"
#include "Globals.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "SystemParameters.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The label and kind are UTF-8 text and must go through QString::fromUtf8(); the plain ASCII name
// may use QLatin1String.
struct Box
{
    const char *name;
    const char *label;
    const char *kind; // dictionary kind of a pick box; nullptr: a text box
};

// The order here is the order on screen, and conditions() looks the boxes up by these names. A
// renamed entry would not fail there but read as empty text.
const Box kBoxes[] = {
    {"pjbm", "配件编码:", nullptr}, {"pjmc", "配件名称:", nullptr},
    {"cx", "车    型:", "车型"},    {"cd", "产    地:", "产地"},
    {"ck", "仓    库:", "仓库"},    {"pjfl", "配件分类:", "配件分类"},
    {"pjgg", "配件规格:", nullptr}, {"tycx", "通用车型:", nullptr},
    {"pjbz", "配件备注:", nullptr}, {"tyjh", "通用件号:", nullptr},
    {"ycbm", "原厂编码:", nullptr}, {"hw", "货    位:", "货位"},
};

// The keypad's Enter carries KeypadModifier, which is masked out so that it counts too. Enter with
// Shift, Ctrl or Alt does not.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TForm_xs_xsd_search::TForm_xs_xsd_search(Session &session, const QString &kind,
                                         std::function<void(const SqlCondition &)> showResult,
                                         QWidget *parent)
    : ShopDialog(parent), m_session(session), m_kind(kind), m_showResult(std::move(showResult))
{
    setObjectName(QStringLiteral("TForm_xs_xsd_search"));
    setCaption(QStringLiteral("高级查询"));

    auto *grid = new QGridLayout;
    int i = 0;
    for (const Box &b : kBoxes) {
        const QString name = QLatin1String(b.name);
        QWidget *w = nullptr;
        // The name box is picked out first because its kind is null and it would otherwise become
        // a plain line edit. The "pjmc" and "pjbm" entries must stay in the table, since m_name
        // and m_code are set only here and used later without a null test.
        if (name == u"pjmc") {
            w = m_name = new DropDownSearch;
        } else if (b.kind) {
            w = new PinyinComboBox;
        } else {
            auto *e = new QLineEdit;
            if (name == u"pjbm")
                m_code = e;
            w = e;
        }
        w->setObjectName(name);
        m_boxes.insert(name, w);
        auto *label = new QLabel(QString::fromUtf8(b.label));
        label->setBuddy(w);
        // Two boxes share a grid row, each taking a label column and a field column. For i = 5 the
        // label goes to row 2, column 2 and the field to row 2, column 3.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(w, i / 2, (i % 2) * 2 + 1);
        ++i;
    }

    auto radioGroup = [this](const QString &title, const QString &groupName, const QString &column,
                             const QList<std::pair<QString, QString>> &choices) {
        auto *group = new QGroupBox(title);
        group->setObjectName(groupName);
        auto *layout = new QHBoxLayout(group);
        auto *buttons = new QButtonGroup(group);
        for (const auto &[value, caption] : choices) {
            auto *r = new QRadioButton(caption);
            r->setObjectName(column + u'_' + value);
            buttons->addButton(r);
            layout->addWidget(r);
            // The lookup key uses "=", as in "ck_kc_bs=2", while the object name uses "_", as in
            // "ck_kc_bs_2".
            m_radios.insert(column + u'=' + value, r);
            // clicked is not emitted by setChecked(), so restoring the choices in firstShow() does
            // not write them back to the database.
            connect(r, &QRadioButton::clicked, this,
                    [this, column, value = value] { storeChoice(column, value); });
        }
        return group;
    };
    auto *key = radioGroup(QString(), QStringLiteral("keyField"), QStringLiteral("ck_bm_mc"),
                           {{QStringLiteral("0"), QStringLiteral("配件编码")},
                            {QStringLiteral("1"), QStringLiteral("配件名称")}});
    auto *stock = radioGroup(QString(), QStringLiteral("stockChoice"), QStringLiteral("ck_kc_bs"),
                             {{QStringLiteral("1"), QStringLiteral("(1) 全部库存")},
                              {QStringLiteral("2"), QStringLiteral("(2) 库存 > 0")},
                              {QStringLiteral("3"), QStringLiteral("(3) 库存 <= 0")}});
    auto *mode = radioGroup(QString(), QStringLiteral("searchMode"), QStringLiteral("ck_cx_bs"),
                            {{QStringLiteral("a"), QStringLiteral("(a) 全部条件查询")},
                             {QStringLiteral("b"), QStringLiteral("(b) 配件编码查询")},
                             {QStringLiteral("c"), QStringLiteral("(c) 配件名称查询")}});

    auto *searchButton = new QPushButton(QStringLiteral("查询(F1)"));
    searchButton->setObjectName(QStringLiteral("searchButton"));
    connect(searchButton, &QPushButton::clicked, this, &TForm_xs_xsd_search::search);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TForm_xs_xsd_search::search);
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &TForm_xs_xsd_search::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(key);
    layout->addWidget(stock);
    layout->addWidget(mode);
    layout->addLayout(buttons);

    // textEdited fires only for the user's typing, so text set by code starts no name lookup.
    connect(m_name, &QLineEdit::textEdited, this, &TForm_xs_xsd_search::nameEdited);
    // A name taken from the drop-down searches at once in mode (c), else the name box keeps the
    // focus; Enter without the drop-down searches in mode (c), else moves on.
    connect(m_name, &DropDownSearch::picked, this, [this] { nameEntered(false); });
    connect(m_name, &DropDownSearch::searchRequested, this, [this] { nameEntered(true); });
    FocusChain *chain = enableFocusChain();
    // These two boxes decide for themselves what Enter does, so the focus chain must not act on it
    // as well. The code box is handled in eventFilter(), the name box through its own signals.
    chain->exemptEnter(m_code);
    chain->exemptEnter(m_name);
    m_code->installEventFilter(this);
}

void TForm_xs_xsd_search::firstShow()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    for (const Box &b : kBoxes) {
        if (!b.kind)
            continue;
        // The cast holds because the constructor makes a PinyinComboBox for every entry that has a
        // kind.
        auto *combo = static_cast<PinyinComboBox *>(box(QLatin1String(b.name)));
        // The first failing query ends the filling, so one fault does not repeat for each
        // remaining list. The radio choices below are still restored.
        if (!database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"),
                                       QStringLiteral("mc"), combo, QStringLiteral("lb = ?"),
                                       {QString::fromUtf8(b.kind)})))
            break;
        combobox_reset(combo);
    }
    // Only "0" selects the code; a missing or other value selects the name. The same flag places
    // the focus at the end.
    const bool byCode = g.param(QStringLiteral("ck_bm_mc")) == u"0";
    m_radios.value(byCode ? QStringLiteral("ck_bm_mc=0") : QStringLiteral("ck_bm_mc=1"))
        ->setChecked(true);
    const QString stock = g.param(QStringLiteral("ck_kc_bs"));
    // An unknown stored value must fall back to one that has a button, as the looked-up pointer is
    // used untested: "5" becomes "ck_kc_bs=1". The search mode below falls back to "a" in the same
    // way.
    m_radios
        .value(QStringLiteral("ck_kc_bs=") +
               (stock == u"2" || stock == u"3" ? stock : QStringLiteral("1")))
        ->setChecked(true);
    const QString mode = g.param(QStringLiteral("ck_cx_bs"));
    m_radios
        .value(QStringLiteral("ck_cx_bs=") +
               (mode == u"b" || mode == u"c" ? mode : QStringLiteral("a")))
        ->setChecked(true);
    if (byCode)
        m_code->setFocus();
    else
        m_name->setFocus();
}

// Reads either sort of box; the drop-down name box is also a QLineEdit. An unknown name finds a
// null widget, fails both casts and gives an empty string.
QString TForm_xs_xsd_search::text(const QString &name) const
{
    QWidget *w = box(name);
    if (auto *combo = qobject_cast<PinyinComboBox *>(w))
        return combo->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return {};
}

// Reads the buttons rather than the stored parameter, so a click counts even if storing it failed.
QString TForm_xs_xsd_search::mode() const
{
    for (const char *m : {"b", "c"})
        if (m_radios.value(QStringLiteral("ck_cx_bs=") + QLatin1String(m))->isChecked())
            return QLatin1String(m);
    return QStringLiteral("a");
}

AdvancedSearch TForm_xs_xsd_search::conditions() const
{
    AdvancedSearch s;
    s.pjbm = text(QStringLiteral("pjbm"));
    s.pjmc = text(QStringLiteral("pjmc"));
    s.cx = text(QStringLiteral("cx"));
    s.cd = text(QStringLiteral("cd"));
    s.hw = text(QStringLiteral("hw"));
    s.ck = text(QStringLiteral("ck"));
    s.pjfl = text(QStringLiteral("pjfl"));
    s.tycx = text(QStringLiteral("tycx"));
    s.pjgg = text(QStringLiteral("pjgg"));
    s.tyjh = text(QStringLiteral("tyjh"));
    s.ycbm = text(QStringLiteral("ycbm"));
    s.pjbz = text(QStringLiteral("pjbz"));
    // The choice "1", all stock, has no test here and leaves the field at its default.
    for (const char *v : {"2", "3"})
        if (m_radios.value(QStringLiteral("ck_kc_bs=") + QLatin1String(v))->isChecked())
            s.stock = QLatin1String(v);
    return s;
}

void TForm_xs_xsd_search::search()
{
    const SqlCondition c =
        advanced_search_condition(m_session.globals(), engineOf(m_session.db()), conditions());
    // The callback may be empty. It gets the condition before the dialog closes, whether or not
    // any row will match.
    if (m_showResult)
        m_showResult(c);
    accept();
}

void TForm_xs_xsd_search::storeChoice(const QString &column, const QString &value)
{
    if (!database_ok(
            advanced_search_store_choice(m_session.db(), m_session.globals(), column, value)))
        return;
    // The parameters are loaded again after a successful store, so that later reads through the
    // globals see the new choice.
    database_ok(load_global_values(m_session));
}

// Runs one query for each edit of the box; a failed one leaves the drop-down as it was.
void TForm_xs_xsd_search::nameEdited(const QString &text)
{
    auto names = stock_part_names(m_session.db(), m_session.globals(), text);
    if (!database_ok(names))
        return;
    m_name->showResults(*names);
}

void TForm_xs_xsd_search::nameEntered(bool moveOn)
{
    if (mode() == u"c") {
        search();
        return;
    }
    // With no neighbour to go to, or after a pick from the drop-down, the focus returns to the
    // name box.
    QWidget *next = moveOn ? focusChain()->neighbour(m_name, true) : nullptr;
    (next ? next : static_cast<QWidget *>(m_name))->setFocus();
}

bool TForm_xs_xsd_search::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent *>(event))) {
        if (mode() == u"b")
            search();
        else
            m_name->setFocus();
        // Consuming the key keeps it from the line edit and from the dialog's own Enter handling.
        return true;
    }
    return ShopDialog::eventFilter(watched, event);
}
