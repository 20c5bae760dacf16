/*
 * Shows a transaction's receipt image and lets the user add, open or remove it. The file chooser
 * and drops both end in setNewReceipt, which may copy the file before writing its path to the
 * transaction. The path in m_shownPath is a working copy: refreshValue reloads it from the
 * transaction, and painting clears it when the image cannot be read, so what a click does can
 * depend on the last paint. Dialogs go through the window's SheetQueue, and their answers count
 * while the same transaction is still selected.
 */
#include "widgets/ReceiptWell.h"

#include "document/CorvalenDocument.h"
#include "document/ReceiptStore.h"
#include "document/SheetQueue.h"
#include "finance/ManagedTransactionObject.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"
#include "widgets/RoundedRectPath.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int ButtonSize = 18;
constexpr int ButtonInset = 6;
constexpr qreal BorderRadius = 15;
constexpr int InnerInset = 10;

// One function shared by all wells. It is returned by reference so that setOpener can replace it.
ReceiptWell::Opener &opener()
{
    static ReceiptWell::Opener open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

// A grey disc with a white cross: the well's delete button.
QIcon deleteIcon()
{
    // Twice the pixels at a device ratio of 2: the pixmap is 36 by 36, yet the drawing below still
    // uses coordinates from 0 to 18, with the cross running from 6 to 12.
    QPixmap pixmap(ButtonSize * 2, ButtonSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawEllipse(QRectF(1, 1, ButtonSize - 2, ButtonSize - 2));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 6), QPointF(ButtonSize - 6, ButtonSize - 6));
    painter.drawLine(QPointF(ButtonSize - 6, 6), QPointF(6, ButtonSize - 6));
    return QIcon(pixmap);
}

} // namespace

ReceiptWell::ReceiptWell(QWidget *parent) : QWidget(parent), m_deleteButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("receiptWell"));
    setAcceptDrops(true);
    setMinimumSize(120, 90);
    m_deleteButton->setObjectName(QStringLiteral("deleteReceiptButton"));
    m_deleteButton->setIcon(deleteIcon());
    m_deleteButton->setIconSize(QSize(ButtonSize, ButtonSize));
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setFixedSize(ButtonSize, ButtonSize);
    m_deleteButton->setToolTip(QStringLiteral("Delete receipt"));
    // Hidden until a paint finds a path to show; paintEvent sets its visibility from then on.
    m_deleteButton->hide();
    connect(m_deleteButton, &QToolButton::clicked, this, &ReceiptWell::deleteReceipt);
    placeDeleteButton();
}

ReceiptWell::~ReceiptWell() = default;

void ReceiptWell::setOpener(Opener open)
{
    // An empty function restores the desktop default, so activate has something to call.
    opener() =
        open ? std::move(open) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

void ReceiptWell::setDocument(CorvalenDocument *document)
{
    m_document = document;
}

void ReceiptWell::setTransaction(ManagedTransactionObject *transaction)
{
    // The same transaction needs no new observation, but its path is read again because a paint
    // may have cleared the shown one.
    if (m_transaction == transaction) {
        refreshValue();
        return;
    }
    // The old transaction must be released before the pointer is overwritten, or its changes would
    // still be reported here.
    if (m_transaction)
        stopObservingObject(m_transaction);
    m_transaction = transaction;
    if (m_transaction)
        observeObject(m_transaction, {ManagedTransactionObject::ReceiptKey.name()});
    refreshValue();
}

void ReceiptWell::observeValueForKeyPath(const QString &, Observable *object, const ValueChange &)
{
    // An undo, or another view, changed the receipt.
    if (object == m_transaction)
        refreshValue();
}

void ReceiptWell::refreshValue()
{
    // Without a transaction the path is empty, which makes the next paint show the prompt.
    m_shownPath = m_transaction ? m_transaction->receipt() : QString();
    update();
}

// ---- storing and forgetting ----

void ReceiptWell::setNewReceipt(const QString &path)
{
    if (!m_transaction || path.isEmpty())
        return;
    // Starts as the original path and is replaced by a successful copy alone. If copying fails,
    // the user is told and the transaction still gets the original path.
    QString stored = path;
    if (UserDefaults::standard().boolValue(QStringLiteral("copyReceipts"))) {
        const QString identifier = m_document ? m_document->metadata().documentIdentifier() : QString();
        Error error;
        const QString copy = ReceiptStore::storeCopy(path, identifier, &error);
        if (copy.isEmpty())
            showSheet(CopyFailedTitle, CopyFailedMessage);
        else
            stored = copy;
    }
    m_transaction->setReceipt(stored);
    if (ObjectContext *context = m_transaction->context())
        context->processPendingChanges();
    // Read back from the transaction, so the well shows what was actually stored there.
    refreshValue();
}

void ReceiptWell::deleteReceipt()
{
    if (!m_transaction)
        return;
    // The answer is handled in the lambda connected below, not in line after the box is presented.
    auto *box = new QMessageBox(QMessageBox::Warning, ConfirmDeletionTitle, ConfirmDeletionMessage,
                                QMessageBox::NoButton, sheetWindow());
    // Plain text keeps Qt from reading the message as markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton *remove = box->addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(remove);
    // Kept for comparison alone: the lambda works through m_transaction and does not dereference
    // this pointer, which may be out of date by then.
    ManagedTransactionObject *asked = m_transaction;
    connect(box, &QMessageBox::buttonClicked, this, [this, box, remove, asked](QAbstractButton *button) {
        // The selection may have moved on while the sheet was open: only the one asked about.
        if (button != remove || asked != m_transaction || !m_transaction)
            return;
        // An invalid QVariant clears the value instead of storing an empty path.
        m_transaction->setValue(QVariant(), ManagedTransactionObject::ReceiptKey.name());
        if (ObjectContext *context = m_transaction->context())
            context->processPendingChanges();
        refreshValue();
        Q_UNUSED(box);
    });
    SheetQueue::forWindow(sheetWindow())->present(box);
}

// ---- clicking and dropping ----

void ReceiptWell::activate()
{
    if (!m_transaction)
        return;
    // Also the case after a paint failed to read the image, so a click on a missing receipt leads
    // to the chooser.
    if (m_shownPath.isEmpty()) {
        openFileChooser();
        return;
    }
    // Only ever an image file on this computer: a path read from a document is never treated as a
    // web address, and a file that is no image (a program, a launcher) is not handed to the desktop.
    if (isReadableImage(m_shownPath))
        opener()(QUrl::fromLocalFile(QFileInfo(m_shownPath).absoluteFilePath()));
}

void ReceiptWell::openFileChooser()
{
    auto *panel = new QFileDialog(sheetWindow(), QStringLiteral("Choose a receipt"));
    panel->setObjectName(QStringLiteral("receiptChooser"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    ManagedTransactionObject *asked = m_transaction;
    // Compares the transaction with the one selected when the chooser opened; a file picked for an
    // earlier selection is dropped.
    connect(panel, &QFileDialog::fileSelected, this, [this, asked](const QString &path) {
        if (asked != m_transaction)
            return;
        // Checked before anything is stored, so a refused file leaves the transaction unchanged.
        if (!isReadableImage(path)) {
            showSheet(InvalidImageTitle, InvalidImageMessage.arg(path));
            return;
        }
        setNewReceipt(path);
    });
    SheetQueue::forWindow(sheetWindow())->present(panel);
}

void ReceiptWell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        activate();
    // Accepted for any button, so the press does not go on to the parent widget.
    event->accept();
}

bool ReceiptWell::isReadableImage(const QString &path)
{
    // Turns away folders and missing paths before an image reader is set up.
    if (!QFileInfo(path).isFile())
        return false;
    // By content, not by name: any format the image reader knows, whatever the extension says.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // canRead does not decode the picture, so a file with a good start and broken data could pass
    // it; the full read catches a failed decode, at the cost of loading the whole image.
    return reader.canRead() && !reader.read().isNull();
}

QStringList ReceiptWell::readableFormats()
{
    QStringList formats;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        formats.append(QString::fromLatin1(format));
    return formats;
}

QString ReceiptWell::localFileOf(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    // Two dropped files are refused together; the first is not picked on the user's behalf.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

bool ReceiptWell::acceptsDrop(const QMimeData *data)
{
    const QString file = localFileOf(data);
    return !file.isEmpty() && isReadableImage(file);
}

// Entering and moving over the well answer alike.
void ReceiptWell::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag enter event is a kind of drag move event, so it can be passed straight on.
    dragMoveEvent(event);
}

void ReceiptWell::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_transaction && acceptsDrop(event->mimeData())) {
        // Copy is set explicitly, because a source that saw a move might remove its original file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ReceiptWell::dropEvent(QDropEvent *event)
{
    // Tested again at the drop, since the transaction or the file may have changed after the last
    // move event.
    if (!m_transaction || !acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    setNewReceipt(localFileOf(event->mimeData()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---- drawing ----

void ReceiptWell::placeDeleteButton()
{
    // In a well 120 wide the button starts at 120 - 18 - 6 = 96, so it has to be placed again when
    // the width changes.
    m_deleteButton->move(width() - ButtonSize - ButtonInset, ButtonInset);
}

void ReceiptWell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDeleteButton();
}

void ReceiptWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPen border(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3), 2);
    border.setDashPattern({5, 2.5}); // in pen widths: 10 points drawn, 5 left out
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 is half the pen's width, which keeps the whole stroke inside the widget.
    painter.drawPath(RoundedRectPath::bezierPathWithRoundedRect(bounds.adjusted(1, 1, -1, -1), BorderRadius));
    const QRectF inner = bounds.adjusted(InnerInset, InnerInset, -InnerInset, -InnerInset);

    m_deleteButton->setVisible(!m_shownPath.isEmpty());
    QRectF promptArea = bounds;
    if (!m_shownPath.isEmpty()) {
        // Read again at every redraw: the file may have changed or gone since.
        QImageReader reader(m_shownPath);
        reader.setDecideFormatFromContent(true);
        // Applies the orientation stored in the file, so a turned photo appears upright and the
        // width and height used below are those after turning.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            // The smaller ratio fits both sides. In a well of 220 by 170 the inner area is 200 by
            // 150, so an 800 by 400 image gets min(0.25, 0.375) = 0.25 and is drawn at 200 by 100.
            // There is no cap at 1, so small images are enlarged.
            const float scale =
                std::min(float(inner.width() / image.width()), float(inner.height() / image.height()));
            const QSizeF size(image.width() * scale, image.height() * scale);
            const QRectF target(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2,
                                size.width(), size.height());
            // Source mode replaces the pixels beneath, so transparent parts of the image are not
            // blended with the background.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(target, image);
            // A drawn image ends the paint here; the note and the prompt are for the other cases.
            return;
        }
        QFont small = font();
        small.setPointSize(12);
        painter.setFont(small);
        painter.setPen(QColor::fromRgbF(1, 0, 0));
        QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
        // A path may have no spaces to break at, so lines may break inside a word.
        wrap.setWrapMode(QTextOption::WrapAnywhere);
        const QString note = MissingReceiptText.arg(m_shownPath);
        painter.drawText(inner, note, wrap);
        // The prompt goes below the note, so the two never overlap.
        promptArea.setTop(std::min(painter.boundingRect(inner, note, wrap).bottom(), bounds.bottom()));
        // The transaction keeps its path; a click now chooses a new file instead of the missing one.
        m_shownPath.clear();
    }
    QTextDocument prompt;
    prompt.setDefaultFont(font());
    prompt.setHtml(
        QStringLiteral("<div align=\"center\"><span style=\"font-size:24pt\">Drag in receipt</span>"
                       "<br/><span style=\"font-size:18pt\">or click to add</span></div>"));
    // A narrow well shrinks the prompt rather than cutting its lines off.
    const qreal inset = 2 * InnerInset;
    // With 100 points available and an ideal width of 250 the scale is 0.4. The inner maximum
    // avoids dividing by zero, and the outer minimum keeps a wide well from enlarging the text.
    const qreal scale =
        std::min<qreal>(1, (bounds.width() - inset) / std::max<qreal>(1, prompt.idealWidth()));
    // Dividing by the scale lays the text out at its unshrunk width, 100 / 0.4 = 250 in that
    // example, so its lines fit once scaled.
    prompt.setTextWidth((bounds.width() - inset) / scale);
    const qreal height = prompt.size().height() * scale;
    painter.setPen(palette().color(QPalette::WindowText));
    // Moved before scaling, so the offsets count in widget points. A prompt taller than its area
    // starts at the area's top instead of above it.
    painter.translate(InnerInset, promptArea.top() + std::max<qreal>(0, (promptArea.height() - height) / 2));
    painter.scale(scale, scale);
    prompt.drawContents(&painter);
}

void ReceiptWell::showSheet(const QString &title, const QString &message) const
{
    // The document shows the message when there is one; otherwise it is queued on the well's own
    // window.
    if (m_document) {
        m_document->displaySheetWith(title, message);
        return;
    }
    SheetQueue::showAlert(sheetWindow(), title, message);
}

QWidget *ReceiptWell::sheetWindow() const
{
    // A document may have no window, in which case dialogs attach to the window that holds the
    // well.
    if (m_document && m_document->window())
        return m_document->window();
    return window();
}
