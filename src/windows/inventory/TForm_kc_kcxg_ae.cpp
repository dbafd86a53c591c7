/*
 * Edits one stock row at a time: its fields, the reason memo and the stored picture. The host owns
 * the list position, so filling and saving both ask it for the current row, while m_rowId keeps
 * the id the picture commands work on. The first show fills the choice lists, then the fields, and
 * closes the dialog when there is no row. Field edits reach the database on saving, but a picture
 * is stored or deleted at once, whether or not the fields are saved. After a save the host reloads
 * before the dialog closes or shows the row again.
 */
#include "TForm_kc_kcxg_ae.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "Modal.h"
#include "PartForm.h"
#include "Session.h"
#include "StockEditHost.h"
#include "TForm_kc_pjtp.h"
#include "Wubi.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Serves both as the label's fixed size and as the limit above which setImage scales a picture
// down.
const QSize kPictureBox(240, 180);

QList<PartFormField> stockFields()
{
    return part_fields(
        {QStringLiteral("pjbm"),      QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"),
         QStringLiteral("pjmc_wbjm"), QStringLiteral("pjfl"), QStringLiteral("cxpp"),
         QStringLiteral("cx"),        QStringLiteral("cd"),   QStringLiteral("dw"),
         QStringLiteral("hw"),        QStringLiteral("ck"),   QStringLiteral("ycbm"),
         QStringLiteral("tyjh"),      QStringLiteral("pjgg"), QStringLiteral("tycx"),
         QStringLiteral("txm"),       QStringLiteral("kcsx"), QStringLiteral("kcxx"),
         QStringLiteral("sl"),        QStringLiteral("jhdj"), QStringLiteral("xsdj"),
         QStringLiteral("pfdj"),      QStringLiteral("dbdj"), QStringLiteral("ycdj"),
         QStringLiteral("wbdj"),      QStringLiteral("pjbz")},
        {{QStringLiteral("txm"), QStringLiteral("条型码:")},
         {QStringLiteral("sl"), QStringLiteral("库存数量:")}});
}

// The row's members bound to the form's columns.
PartBinding binding(StockRow &r)
{
    // The binding holds pointers into r, so r has to outlive it. The same binding serves both
    // directions: showRecord reads the members in fill, and readRecord writes them in edited.
    return stock_part_binding(
        r, {{QStringLiteral("kcsx"), &r.kcsx}, {QStringLiteral("kcxx"), &r.kcxx}});
}

// The picture chooser's filters, written as "description|patterns|…" pairs with patterns
// separated by ";", in the chooser's form "description (pattern pattern …)".
QStringList pictureFilters()
{
    const QStringList parts =
        QStringLiteral("ALL Image File (*.jpg;*.jpeg;*.gif;*.bmp)|*.jpg;*.jpeg;*.gif;*.bmp|"
                       "JPG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                       "GIF Image File (*.gif)|*.gif|Bitmaps  Image File (*.bmp)|*.bmp")
            .split(u'|');
    QStringList filters;
    // Parts come in pairs, description first, so five filters result from the ten parts here; a
    // description left without patterns would be dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The bracketed patterns are cut off the description because they are added again below,
        // separated by spaces. "ALL Image File (*.jpg;*.jpeg;*.gif;*.bmp)" becomes "ALL Image
        // File" and then "ALL Image File (*.jpg *.jpeg *.gif *.bmp)". A description without a
        // bracket is kept whole.
        if (const qsizetype open = description.lastIndexOf(u'('); open > 0)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + parts[i + 1].split(u';').join(u' ') + u')';
    }
    return filters;
}

} // namespace

TForm_kc_kcxg_ae::TForm_kc_kcxg_ae(Session &session, StockEditHost &host, bool pictureMode,
                                   QWidget *parent)
    : ShopDialog(parent), m_session(session), m_host(host)
{
    setObjectName(QStringLiteral("TForm_kc_kcxg_ae"));
    setCaption(pictureMode ? QStringLiteral("库存配件[录入图片]")
                           : QStringLiteral("库存配件(修改)"));
    m_form = new PartForm(session, stockFields());

    // The Wubi initials follow the name; they are written from the name on saving.
    auto *wubi = static_cast<QLineEdit *>(m_form->field(QStringLiteral("pjmc_wbjm")));
    wubi->setReadOnly(true);
    // ClickFocus takes the read-only box out of the Tab order but still lets the user click into
    // it and copy the text.
    wubi->setFocusPolicy(Qt::ClickFocus);
    // textEdited fires for typing, not for setText, so fill has to call nameEdited itself after it
    // shows a row.
    connect(m_form->nameBox(), &QLineEdit::textEdited, this, &TForm_kc_kcxg_ae::nameEdited);
    // The limits take whole numbers only.
    for (const char *limit : {"kcsx", "kcxx"}) {
        auto *box = static_cast<QLineEdit *>(m_form->field(QLatin1String(limit)));
        // The pattern also accepts an empty box, so a limit can be left blank. The box is the
        // validator's parent and deletes it.
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
        box->setAlignment(Qt::AlignRight);
    }

    m_reason = new QPlainTextEdit;
    m_reason->setObjectName(QStringLiteral("xgkcyy"));
    // Tab leaves the memo instead of being typed into the reason.
    m_reason->setTabChangesFocus(true);
    m_reason->setFixedHeight(60);

    // Buttons are made without a parent; they get one when the layout holding them is installed on
    // the group box or the dialog.
    auto button = [this](const QString &text, const QString &name, std::function<void()> onClick) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, std::move(onClick));
        return b;
    };

    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setFixedSize(kPictureBox);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_deletePicture = button(QStringLiteral("删除图片"), QStringLiteral("deletePictureButton"),
                             [this] { deletePicture(); });
    m_actualSize = button(QStringLiteral("实际大小"), QStringLiteral("actualSizeButton"),
                          [this] { showActualSize(); });
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(button(QStringLiteral("录入图片"),
                                     QStringLiteral("loadPictureButton"),
                                     [this] { loadPicture(); }));
    pictureButtons->addWidget(m_deletePicture);
    pictureButtons->addWidget(m_actualSize);
    auto *group = new QGroupBox(QStringLiteral("配件图片"));
    group->setObjectName(QStringLiteral("pictureGroup"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_picture);
    groupLayout->addLayout(pictureButtons);
    groupLayout->addStretch();

    auto *reasonLabel = new QLabel(QStringLiteral("修改库存原因:"));
    reasonLabel->setBuddy(m_reason);
    auto *left = new QVBoxLayout;
    left->addWidget(m_form);
    left->addWidget(reasonLabel);
    left->addWidget(m_reason);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        button(QStringLiteral("上一条记录"), QStringLiteral("prevButton"), [this] { move(-1); }));
    buttons->addWidget(
        button(QStringLiteral("下一条记录"), QStringLiteral("nextButton"), [this] { move(1); }));
    buttons->addStretch();
    buttons->addWidget(
        button(QStringLiteral("保存(&S)"), QStringLiteral("saveButton"), [this] { save(); }));
    buttons->addWidget(
        button(QStringLiteral("关闭(Esc)"), QStringLiteral("closeButton"), [this] { reject(); }));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    enableFocusChain();
    // Has to come after the picture label and both picture buttons exist, since setImage changes
    // all three. It starts the dialog with an empty picture and those two buttons disabled.
    setImage(QImage());
}

void TForm_kc_kcxg_ae::firstShow()
{
    // The choice lists are filled before fill puts the row's values into the fields.
    m_form->fillChoices();
    if (!fill()) {
        reject();
        return;
    }
    m_form->field(QStringLiteral("pjbm"))->setFocus();
}

bool TForm_kc_kcxg_ae::fill()
{
    std::optional<StockRow> row = m_host.currentRow();
    if (!row)
        return false;
    // Set before showImage, which loads the picture by this id.
    m_rowId = row->id;
    m_form->showRecord(binding(*row));
    // Works out the initials from the name just shown, so the box shows these rather than the
    // initials stored with the row.
    nameEdited(row->pjmc);
    showImage();
    return true;
}

void TForm_kc_kcxg_ae::nameEdited(const QString &name)
{
    // When the initials cannot be worked out the box is emptied; no message is shown here, as this
    // runs on each keystroke in the name.
    auto wubi = wubi_initials(m_session.db(), name);
    m_form->setText(QStringLiteral("pjmc_wbjm"), wubi ? *wubi : QString());
}

void TForm_kc_kcxg_ae::move(int delta)
{
    // When the host cannot move, for instance if there is no further row, the fields stay as they
    // are.
    if (m_host.moveCurrent(delta))
        fill();
}

StockRow TForm_kc_kcxg_ae::edited(const StockRow &loaded) const
{
    StockRow r;
    // The id is not among the form's fields, so it is carried over from the loaded row.
    r.id = loaded.id;
    m_form->readRecord(binding(r));
    return r;
}

void TForm_kc_kcxg_ae::save()
{
    // A name of blanks counts as empty, and the check comes before any database work.
    if (m_form->text(QStringLiteral("pjmc")).trimmed().isEmpty()) {
        msg::notice(QStringLiteral("【配件名称】不能为空！"));
        m_form->nameBox()->setFocus();
        return;
    }
    const std::optional<StockRow> loaded = m_host.currentRow();
    if (!loaded)
        return;
    // Passes the row as the host's list holds it together with the row as typed, so the save can
    // tell what the user changed and whether the stored row has moved on.
    auto outcome = stock_edit_save(m_session.db(), m_session.globals(), *loaded, edited(*loaded),
                                   m_reason->toPlainText());
    // On a database error the dialog stays open with everything typed still in it.
    if (!database_ok(outcome))
        return;
    const int id = loaded->id;
    if (*outcome == StockEditOutcome::ChangedElsewhere) {
        // Another client sold or repriced the part meanwhile: show the row as it is now and let
        // the user make the edit again.
        msg::warning(stock_changed_elsewhere_message());
        // The reload has to come before fill, which copies the host's current row; otherwise the
        // outdated values would be shown again.
        m_host.reloadAll(id);
        fill();
        return;
    }
    m_host.reloadAll(id);
    accept();
}

void TForm_kc_kcxg_ae::showImage()
{
    if (m_rowId == 0) {
        setImage(QImage());
        return;
    }
    // The picture is read separately by row id, and a failed read leaves the box empty and its two
    // buttons disabled.
    auto picture = stock_picture_load(m_session.db(), m_rowId);
    if (!database_ok(picture)) {
        setImage(QImage());
        return;
    }
    setImage(stock_picture_image(*picture));
}

void TForm_kc_kcxg_ae::setImage(const QImage &image)
{
    m_image = image;
    if (image.isNull()) {
        m_picture->setPixmap(QPixmap());
    } else {
        // Larger pictures are shrunk within the box with their proportions kept: 480 x 180 is
        // shown as 240 x 90. Smaller ones are shown at their own size. m_image keeps the unscaled
        // picture for showActualSize.
        QImage shown = image;
        if (image.width() > kPictureBox.width() || image.height() > kPictureBox.height())
            shown = image.scaled(kPictureBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_picture->setPixmap(QPixmap::fromImage(shown));
    }
    m_deletePicture->setEnabled(!image.isNull());
    m_actualSize->setEnabled(!image.isNull());
}

void TForm_kc_kcxg_ae::loadPicture()
{
    if (m_rowId == 0)
        return;
    const std::optional<QString> path =
        open_file_dialog(QStringLiteral("录入图片"), pictureFilters());
    if (!path || path->isEmpty())
        return;
    // The callback lets the store routine ask whether the file's bytes decode to an image, using
    // the same decoder that later displays the picture.
    const Status stored = stock_picture_store(m_session.db(), m_session.globals(), m_rowId, *path,
                                              [](const QString &kind, const QByteArray &bytes) {
                                                  return !stock_picture_image(kind, bytes).isNull();
                                              });
    if (!stored) {
        msg::warning(stored.error());
        return;
    }
    // Reads the picture back from the database, so the box shows what was stored and not the
    // chosen file.
    showImage();
}

void TForm_kc_kcxg_ae::deletePicture()
{
    if (m_rowId == 0 || m_image.isNull())
        return;
    if (!database_ok(stock_picture_delete(m_session.db(), m_rowId)))
        return;
    // Reached after the delete has succeeded; on an error the picture stays on show.
    setImage(QImage());
}

void TForm_kc_kcxg_ae::showActualSize()
{
    if (m_image.isNull())
        return;
    openModal(new TForm_kc_pjtp(m_image, this));
}
