/*
 * Lists the system's users and edits their rights on two tabs, each with its own grid filled by
 * the same list query. The list tab leaves adding and modifying to a modal dialog and re-reads the
 * list when that dialog reports a save; deleting is done directly. Turning to the rights tab loads
 * the second grid afresh, starting at the user current in the first, and the current row there
 * fills the check boxes. Saving turns the ticks back into a set of right codes. After rights are
 * saved, or the logged-in user's own row is changed, the shell is told to follow.
 */
#include "TForm_xt_yhgl.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "RightCodes.h"
#include "Rights.h"
#include "Session.h"
#include "Shell.h"
#include "TForm_xt_yhgl_ae.h"
#include "UserAdmin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSelectAll = QStringLiteral("全部选择");
const QString kClearAll = QStringLiteral("全部清除");
// Check boxes per column on a rights page.
constexpr int kBoxesPerColumn = 15;

// The object name is set apart from the caption, so the button can be found by name whatever text
// it shows.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The row of the grid holding the user `id`; -1 when there is none.
int rowOfUser(const FooterGrid &grid, int id)
{
    // Ids are compared as numbers. Callers pass 0 for "no user", which matches no row as long as
    // real ids are above 0.
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.value(r, QStringLiteral("id")).toInt() == id)
            return r;
    return -1;
}

// Copies the cells into a separate record, so the dialog does not depend on the grid, which is
// reloaded while the dialog may still be open. The row must exist; But_editClick checks for that
// first.
UserRow userAt(const FooterGrid &grid, int row)
{
    UserRow u;
    u.id = grid.value(row, QStringLiteral("id")).toInt();
    u.DM = grid.value(row, QStringLiteral("DM")).toString();
    u.MC = grid.value(row, QStringLiteral("MC")).toString();
    u.GLY_YESNO = grid.value(row, QStringLiteral("GLY_YESNO")).toString();
    u.SYXT_YESNO = grid.value(row, QStringLiteral("SYXT_YESNO")).toString();
    u.BZ = grid.value(row, QStringLiteral("BZ")).toString();
    u.QX = grid.value(row, QStringLiteral("QX")).toString();
    return u;
}

} // namespace

TForm_xt_yhgl::TForm_xt_yhgl(Session &session, Shell &shell, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_shell(shell)
{
    setObjectName(QStringLiteral("TForm_xt_yhgl"));
    setCaption(QStringLiteral("系统用户"));
    resize(820, 560);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(buildListPage(), QStringLiteral("用户列表"));
    m_pages->addTab(buildRightsPage(), QStringLiteral("用户权限"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // Connected after both tabs are added, so the change signal sent by the first addTab does not
    // arrive here. Index 1 is the rights page by the order of the addTab calls above, and
    // But_qxClick relies on the same number.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) {
            const int row = m_users->currentRow();
            loadRightsUsers(row >= 0 ? m_users->value(row, QStringLiteral("id")).toInt() : 0);
        }
    });
}

QWidget *TForm_xt_yhgl::buildListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_yhlb"));
    m_users = new FooterGrid(page);
    m_users->setObjectName(QStringLiteral("GridEh_yhlb"));
    m_users->setColumns({
        GridColumn("DM", "用户代码", 12).total(),
        GridColumn("MC", "用户名称", 14),
        GridColumn("MM", "用户密码", 12),
        GridColumn("GLY_YESNO", "更改他人单据", 12).aligned(ColumnAlign::Center),
        GridColumn("SYXT_YESNO", "有效标志", 10).aligned(ColumnAlign::Center),
        GridColumn("BZ", "备注", 24),
    });
    // Passwords are never read; the column only says that there is one.
    m_users->setComputedColumn(QStringLiteral("MM"),
                               [](int) { return QStringLiteral("********"); });
    // Activating a row does the same as the modify button. The row argument is dropped because
    // But_editClick reads the current row itself.
    connect(m_users, &FooterGrid::activated, this, [this](int) { But_editClick(); });

    auto *add = button(page, QStringLiteral("But_add"), QStringLiteral("新增用户"));
    auto *edit = button(page, QStringLiteral("But_edit"), QStringLiteral("修改用户"));
    auto *remove = button(page, QStringLiteral("But_delete"), QStringLiteral("删除用户"));
    auto *rights = button(page, QStringLiteral("But_qx"), QStringLiteral("用户权限"));
    connect(add, &QPushButton::clicked, this, &TForm_xt_yhgl::But_addClick);
    connect(edit, &QPushButton::clicked, this, &TForm_xt_yhgl::But_editClick);
    connect(remove, &QPushButton::clicked, this, &TForm_xt_yhgl::But_deleteClick);
    connect(rights, &QPushButton::clicked, this, &TForm_xt_yhgl::But_qxClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {add, edit, remove, rights})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_users);
    layout->addLayout(buttons);
    return page;
}

QWidget *TForm_xt_yhgl::buildRightsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_yhqx"));
    m_rightsUsers = new FooterGrid(page);
    m_rightsUsers->setObjectName(QStringLiteral("GridEh_qx"));
    m_rightsUsers->setColumns({GridColumn("MC", "用户名称", 12)});
    m_rightsUsers->setFixedWidth(190);
    // Moving to another user refills the boxes at once, so ticks not yet saved for the previous
    // user are dropped.
    connect(m_rightsUsers, &FooterGrid::currentRowChanged, this, &TForm_xt_yhgl::showRightsOf);

    m_currentUser = new QLabel(QStringLiteral("当前用户名:"), page);
    m_currentUser->setObjectName(QStringLiteral("Label_yhm"));

    m_rightPages = new QTabWidget(page);
    m_rightPages->setObjectName(QStringLiteral("PageControl_qx"));
    QHash<QString, QGridLayout *> grids;
    QHash<QString, int> counts;
    // The pages come first because each right looks up its grid by page name below. The page of
    // every entry in right_codes() therefore has to be one of right_pages().
    for (const QString &name : right_pages()) {
        auto *tab = new QWidget;
        auto *grid = new QGridLayout(tab);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grids.insert(name, grid);
        m_rightPages->addTab(tab, name);
    }
    for (const RightCode &right : right_codes()) {
        QGridLayout *grid = grids.value(right.page);
        auto *box = new QCheckBox(right.caption, grid->parentWidget());
        box->setObjectName(right.code);
        if (!right.under.isEmpty()) {
            // A right that leads to the same window as another: shown under it.
            box->setStyleSheet(QStringLiteral("QCheckBox { margin-left: 18px; }"));
            box->setToolTip(right.under + QStringLiteral(" - ") + right.caption);
        }
        // The count of a page starts at 0 and gives the next free place. Places run down a column
        // and go on at the top of the next: box 14 lands at row 14, column 0, and box 17 at row 17
        // % 15 = 2, column 17 / 15 = 1.
        const int n = counts[right.page]++;
        grid->addWidget(box, n % kBoxesPerColumn, n / kBoxesPerColumn);
        // Keyed by right code, so ticking and collecting the boxes needs no knowledge of the page
        // they are on.
        m_boxes.insert(right.code, box);
    }

    m_toggle = button(page, QStringLiteral("But_qbxz"), kSelectAll);
    m_saveRights = button(page, QStringLiteral("But_bcqx"), QStringLiteral("保存权限"));
    connect(m_toggle, &QPushButton::clicked, this, &TForm_xt_yhgl::But_qbxzClick);
    connect(m_saveRights, &QPushButton::clicked, this, &TForm_xt_yhgl::But_bcqxClick);

    auto *right = new QVBoxLayout;
    right->addWidget(m_currentUser);
    right->addWidget(m_rightPages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_toggle);
    buttons->addWidget(m_saveRights);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_rightsUsers);
    layout->addLayout(right, 1);
    return page;
}

void TForm_xt_yhgl::firstShow()
{
    // Only a user who may set rights can save them; the button stays as it is for this window.
    m_saveRights->setEnabled(right_held(m_session.globals().UserRights, QStringLiteral("zv10")));
    refreshUsers(0);
    m_users->setFocus();
}

void TForm_xt_yhgl::refreshUsers(int selectId, bool last)
{
    UserAdmin admin(m_session);
    const UserAdmin::ListQuery query = admin.listQuery();
    // The first call loads the grid with statement and values; once the grid is open, a reload
    // needs just the connection.
    const Status s = m_users->isOpen()
                         ? m_users->reload(m_session.db())
                         : m_users->load(m_session.db(), query.statement, query.values);
    if (!database_ok(s))
        return;
    // `last` wins over `selectId`. An id that is not in the list leaves the current row alone
    // instead of setting it to -1.
    if (last && m_users->hasRows())
        m_users->setCurrentRow(m_users->rowCount() - 1);
    else if (selectId > 0 && rowOfUser(*m_users, selectId) >= 0)
        m_users->setCurrentRow(rowOfUser(*m_users, selectId));
}

void TForm_xt_yhgl::But_addClick()
{
    // Passing no user row means add mode. The dialog stays open after a save to take the next
    // user, so the slot below can run several times for one dialog.
    auto *dialog = new TForm_xt_yhgl_ae(m_session, std::nullopt, this);
    connect(dialog, &TForm_xt_yhgl_ae::saved, this,
            [this](int, bool, bool) { refreshUsers(0, true); });
    openModal(dialog);
}

void TForm_xt_yhgl::But_editClick()
{
    const int row = m_users->currentRow();
    if (row < 0)
        return;
    auto *dialog = new TForm_xt_yhgl_ae(m_session, userAt(*m_users, row), this);
    // After the reload the user is looked up again by id, since a changed row need not stand at
    // the same row number.
    connect(dialog, &TForm_xt_yhgl_ae::saved, this, [this](int id, bool, bool loggedInUser) {
        refreshUsers(id);
        m_users->setFocus();
        // One's own name or flags changed: rights, status bar and the rest follow.
        if (loggedInUser)
            m_shell.userChanged();
    });
    openModal(dialog);
}

void TForm_xt_yhgl::But_deleteClick()
{
    const int row = m_users->currentRow();
    if (row < 0)
        return;
    if (!msg::confirm(QStringLiteral("1")))
        return;
    UserAdmin admin(m_session);
    // When the removal fails, the list is left as it is and not read again.
    if (!database_ok(admin.remove(m_users->value(row, QStringLiteral("id")).toInt())))
        return;
    refreshUsers(0);
}

void TForm_xt_yhgl::But_qxClick()
{
    // With the rights page already in front, setting the same index again would send no change
    // signal and nothing would load, so the load is done here.
    if (m_pages->currentIndex() == 1) {
        const int row = m_users->currentRow();
        loadRightsUsers(row >= 0 ? m_users->value(row, QStringLiteral("id")).toInt() : 0);
        return;
    }
    m_pages->setCurrentIndex(1); // loads the rights page's users
}

void TForm_xt_yhgl::loadRightsUsers(int selectId)
{
    UserAdmin admin(m_session);
    const UserAdmin::ListQuery query = admin.listQuery();
    // A full load on each visit, so users added or changed on the list tab since then are
    // included.
    if (!database_ok(m_rightsUsers->load(m_session.db(), query.statement, query.values)))
        return;
    // Id 0 or a user no longer listed gives -1, and the grid keeps the row it has after loading.
    const int row = rowOfUser(*m_rightsUsers, selectId);
    if (row >= 0)
        m_rightsUsers->setCurrentRow(row);
    // The boxes follow the current row even when it did not change.
    showRightsOf(m_rightsUsers->currentRow());
}

void TForm_xt_yhgl::showRightsOf(int row)
{
    // Without a current row the boxes are filled from an empty rights text and the label shows no
    // name.
    const QString rights =
        row >= 0 ? m_rightsUsers->value(row, QStringLiteral("QX")).toString() : QString();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(right_held(rights, it.key()));
    const QString name =
        row >= 0 ? m_rightsUsers->value(row, QStringLiteral("MC")).toString() : QString();
    m_currentUser->setText(QStringLiteral("当前用户名:") + name);
    // The button goes back to "select all" for each user shown, however many boxes are ticked
    // already.
    m_toggle->setText(kSelectAll);
}

void TForm_xt_yhgl::But_qbxzClick()
{
    // The caption is the only record of what the next click does. The first click ticks the boxes
    // of all pages, not just the visible one, and the next one clears them. Nothing is stored
    // until the rights are saved.
    const bool selectAll = m_toggle->text() == kSelectAll;
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(selectAll);
    m_toggle->setText(selectAll ? kClearAll : kSelectAll);
}

void TForm_xt_yhgl::But_bcqxClick()
{
    const int row = m_rightsUsers->currentRow();
    // The button state is tested here as well, because this method is public and can be called
    // without a click.
    if (row < 0 || !m_saveRights->isEnabled())
        return;
    // The set holds every ticked box on all pages, not just the ones changed since the row was
    // shown.
    QSet<QString> ticked;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value()->isChecked())
            ticked.insert(it.key());
    UserAdmin admin(m_session);
    auto saved = admin.saveRights(m_rightsUsers->value(row, QStringLiteral("id")).toInt(), ticked);
    if (!database_ok(saved))
        return;
    // showRightsOf reads this cell, so without the update the old ticks would come back when the
    // user returns to this row.
    m_rightsUsers->setValue(row, QStringLiteral("QX"), *saved);
    // Done whichever user was saved; the shell reads the rights of the logged-in user again.
    m_shell.reapplyRights();
    msg::notice(QStringLiteral("用户权限设置成功！"));
}
