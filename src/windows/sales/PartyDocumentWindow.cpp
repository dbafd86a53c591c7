/*
 * Keeps a document model and the boxes on screen in step for windows whose document names a
 * customer or a supplier. The constructor builds the boxes and reserves a number; later commands
 * call the model and pass the outcome to showReserved() or showOpened(). These fill the boxes and
 * end in loadLines(), which reads the lines and the three sums again from the database. The
 * caption of m_old is also state: leavingMode() reads it to tell whether an opened or imported
 * document is on screen.
 */
#include "PartyDocumentWindow.h"

#include "DatabaseError.h"
#include "DocumentLines.h"
#include "FooterGrid.h"
#include "GridDropDown.h"
#include "GridExport.h"
#include "Messages.h"
#include "Modal.h"
#include "PartyRecords.h"
#include "Rights.h"
#include "Session.h"
#include "TForm_kh_da.h"
#include "TForm_zl_sjzd.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

PartyDocumentWindow::PartyDocumentWindow(Session &session, const Setup &setup, QWidget *parent)
    : DocumentWindow(session, parent), m_setup(setup), m_document(session, setup.kind),
      m_makerName(setup.maker.isEmpty() ? session.globals().CurrentUserName : setup.maker)
{
    setObjectName(m_setup.className);
    setCaption(m_setup.caption);
    const bool customers = m_setup.party == PartySide::Customer;
    auto box = [this](const QString &name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(name);
        return b;
    };
    m_party = box(m_setup.partyBox);
    m_phone = box(QStringLiteral("dh"));
    m_contact = box(QStringLiteral("lxr"));
    m_maker = box(QStringLiteral("zdy"));
    m_maker->setReadOnly(true);
    m_number = box(QStringLiteral("zvcode"));
    m_number->setReadOnly(true);
    m_number->setStyleSheet(QStringLiteral("color: red;"));

    m_lines = new FooterGrid(this);
    m_lines->setObjectName(m_setup.linesGrid);
    m_lines->setColumns(m_setup.lineColumns);
    // The row number is computed, not loaded: row 0 shows 1, so the numbers stay gapless after a
    // deletion.
    m_lines->setComputedColumn(QStringLiteral("rno"), [](int row) { return QVariant(row + 1); });

    m_old = new QPushButton(QStringLiteral("旧单(&O)"), this);
    m_old->setObjectName(QStringLiteral("But_1"));
    m_old->setToolTip(QStringLiteral("快捷键:F8"));
    m_void = new QPushButton(QStringLiteral("作废(&Z)"), this);
    m_void->setObjectName(QStringLiteral("But_2"));

    // The party drop-down floats under the party box.
    m_partyList = new GridDropDown(
        m_party, m_setup.partyGrid,
        {GridColumn(QStringLiteral("khmc"),
                    customers ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"), 24),
         GridColumn(QStringLiteral("khdm"),
                    customers ? QStringLiteral("客户代码") : QStringLiteral("供应商代码"), 12)});
    // textEdited fires for the user's typing but not for setText() or clear(), so filling the box
    // from code neither opens the drop-down nor wipes the telephone.
    connect(m_party, &QLineEdit::textEdited, this, &PartyDocumentWindow::partyTextChanged);
    connect(m_partyList, &GridDropDown::chosen, this, &PartyDocumentWindow::partyChosen);
    // voidDocument() is virtual, so the click runs a subclass's version. A subclass must not
    // connect the button again.
    connect(m_void, &QPushButton::clicked, this, &PartyDocumentWindow::voidDocument);

    // Creation reserves the number; the rest of the reset happens when the window shows.
    database_ok(m_document.reserve(m_party->text()));
    // The boxes are filled by hand because resetForNewDocument() is virtual: called from this
    // constructor it would not reach the subclass.
    m_number->setText(m_document.number());
    m_maker->setText(m_makerName);
    startLockHeartbeat(DocumentModel::heartbeatSeconds);
}

PartyDocumentWindow::~PartyDocumentWindow() = default;

DocumentParty PartyDocumentWindow::party() const
{
    // The texts go out untrimmed; partyName() is the trimmed form for tests such as "is a party
    // given".
    return DocumentParty{m_party->text(), m_phone->text(), m_contact->text(), m_maker->text()};
}

QString PartyDocumentWindow::partyName() const
{
    return m_party->text().trimmed();
}

void PartyDocumentWindow::afterSettlement()
{
    showReserved(m_document.next(m_party->text()));
}

// --- lines --------------------------------------------------------------------------------------

void PartyDocumentWindow::loadLines(qint64 selectLineId)
{
    const Session &s = session();
    auto lines = document_lines(s.db(), s.globals(), m_document.number());
    // Grid and sums are emptied together, so that a settlement cannot read the sums of lines that
    // are no longer shown.
    if (!database_ok(lines)) {
        m_lines->clear();
        m_sumXsje = m_sumKdje = m_sumJhje = 0.0;
        return;
    }
    m_sumXsje = lines->xsje;
    m_sumKdje = lines->kdje;
    m_sumJhje = lines->jhje;
    // The row must be looked up before the rows are moved into the grid on the next line. -1
    // stands for no line to select.
    const int selected = selectLineId != 0 ? lines->rowOf(selectLineId) : -1;
    m_lines->showRows(lines->fields, std::move(lines->rows));
    if (selected >= 0)
        m_lines->setCurrentRow(selected);
}

bool PartyDocumentWindow::hasLineRow() const
{
    return m_lines->isOpen() && m_lines->hasRows();
}

qint64 PartyDocumentWindow::selectedLineId() const
{
    // 0 means no line, which loadLines() in turn takes as "select nothing".
    return hasLineRow() ? m_lines->currentValue(QStringLiteral("id")).toLongLong() : 0;
}

// --- document commands ------------------------------------------------------------------------

void PartyDocumentWindow::resetForNewDocument()
{
    // The model must hold the new number already, since this box and loadLines() both take it from
    // there.
    m_number->setText(m_document.number());
    m_party->clear();
    m_phone->clear();
    m_contact->clear();
    m_maker->setText(m_makerName);
    // This caption also ends leavingMode().
    m_old->setText(QStringLiteral("旧单(&O)"));
    loadLines();
    m_partyList->hide();
}

void PartyDocumentWindow::showReserved(const Result<DocumentModel::Reserved> &reserved)
{
    // After a failed reservation the boxes and lines stay as they are.
    if (!database_ok(reserved))
        return;
    m_number->setText(m_document.number());
    // Any other outcome renews the number and the lines but leaves the party boxes and the caption
    // of m_old alone.
    if (*reserved == DocumentModel::Reserved::Ready)
        resetForNewDocument();
    else
        loadLines();
}

void PartyDocumentWindow::showOpened(const OpenedDocument &opened)
{
    m_number->setText(opened.zvcode);
    m_party->setText(opened.party.name);
    m_phone->setText(opened.party.phone);
    m_contact->setText(opened.party.contact);
    // A document stored without a clerk shows the window's own maker.
    m_maker->setText(opened.party.clerk.isEmpty() ? m_makerName : opened.party.clerk);
    m_old->setText(QStringLiteral("取消(&O)"));
    m_partyList->hide();
    loadLines();
}

void PartyDocumentWindow::showImported(const DocumentParty &from)
{
    // Number and maker are left out on purpose of the copy: the lines now belong to the current
    // document, and loadLines() reads them under its number.
    m_party->setText(from.name);
    m_phone->setText(from.phone);
    m_contact->setText(from.contact);
    m_old->setText(QStringLiteral("取消(&O)"));
    m_partyList->hide();
    loadLines();
}

bool PartyDocumentWindow::leavingMode() const
{
    // Must match, character for character, the caption set in showOpened() and showImported(); a
    // new wording has to change in all three places.
    return m_old->text() == u"取消(&O)";
}

void PartyDocumentWindow::recoverUnsaved()
{
    auto opened = m_document.recoverUnsaved(party());
    // Two layers are unwrapped: the database result, then the optional, which is empty when no
    // document came back.
    if (database_ok(opened) && opened->has_value())
        showOpened(**opened);
}

void PartyDocumentWindow::leaveOldDocument()
{
    showReserved(m_document.leaveOld(party()));
}

void PartyDocumentWindow::voidDocument()
{
    // The enabled state carries the right set by applyDocumentRights(), so a call that does not
    // come from the button is held to it too.
    if (!hasLineRow() || !m_void->isEnabled())
        return;
    if (!msg::confirm(docnotice::confirmVoid(m_document.number())))
        return;
    const auto result = m_document.voidDocument();
    showReserved(result);
    // showReserved() does nothing with a failed result, so the lines are read again here to show
    // what the database holds.
    if (!result)
        loadLines();
}

void PartyDocumentWindow::applyDocumentRights()
{
    const QString &rights = session().globals().UserRights;
    m_old->setEnabled(right_held(rights, m_setup.oldRight));
    m_void->setEnabled(right_held(rights, m_setup.voidRight));
}

bool PartyDocumentWindow::closeDocument()
{
    // The answer is true even when the model's close fails, so a database error does not keep the
    // window open.
    database_ok(m_document.close(party()));
    return true;
}

void PartyDocumentWindow::refreshDocumentLock()
{
    database_ok(m_document.refreshLock());
}

// --- line and other commands --------------------------------------------------------------------

void PartyDocumentWindow::locateLine()
{
    if (!hasLineRow())
        return;
    const auto typed = input_box(QStringLiteral("配件查询"), QStringLiteral("请输入配件简码："));
    // No answer or a blank one leaves the current line where it is.
    if (!typed || typed->trimmed().isEmpty())
        return;
    m_lines->locate(QStringLiteral("pjmc_jm"), typed->trimmed());
    m_lines->view()->setFocus();
}

void PartyDocumentWindow::exportLines()
{
    if (!hasLineRow())
        return;
    grid_export(*m_lines);
}

void PartyDocumentWindow::openDictionary()
{
    openModal(new TForm_zl_sjzd(session(), 0, this));
}

void PartyDocumentWindow::openPartyRecords()
{
    openModal(new TForm_kh_da(session(),
                              m_setup.party == PartySide::Customer ? parties::Kind::Customer
                                                                   : parties::Kind::Supplier,
                              this));
}

// --- party box ----------------------------------------------------------------------------------

void PartyDocumentWindow::partyTextChanged(const QString &text)
{
    const Session &s = session();
    const auto matches = party_matches(engineOf(s.db()), s.globals(), m_setup.party, text);
    if (!matches) {
        // The party is gone: so are its telephone and contact.
        m_partyList->hide();
        // Left in place, they would go out through party() beside an empty name.
        m_phone->clear();
        m_contact->clear();
        partyCleared();
        return;
    }
    database_ok(m_partyList->load(s.db(), matches->statement, matches->values));
}

void PartyDocumentWindow::partyChosen(int row)
{
    FooterGrid *list = m_partyList->grid();
    if (row < 0 || row >= list->rowCount())
        return;
    // "lxdh" and "lxr" are not among the drop-down's two columns; they are read from the loaded
    // rows by field name.
    m_party->setText(list->value(row, QStringLiteral("khmc")).toString());
    m_phone->setText(list->value(row, QStringLiteral("lxdh")).toString());
    m_contact->setText(list->value(row, QStringLiteral("lxr")).toString());
    m_party->setFocus();
    m_partyList->hide();
}

void PartyDocumentWindow::watchHomeKey()
{
    // findChildren() also reaches nested boxes, such as the edit inside a combo box, but finds
    // only those that exist now. Call this after all the controls are built.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        if (box != m_party)
            box->installEventFilter(this);
}

bool PartyDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched != m_party &&
        qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only the bare key is taken, so Shift+Home still selects text in the box. Returning true
        // keeps the box from moving its cursor as well.
        if (key->key() == Qt::Key_Home && key->modifiers() == Qt::NoModifier) {
            m_party->setFocus();
            return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}
