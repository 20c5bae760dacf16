/*
 * Shows the start window, with buttons for common actions beside a list of recent documents. The
 * list is read from the CorvalenDelegate into m_recentDocuments and mirrored row by row in the
 * table model, so a selected row number is also an index into the list. Selecting a row fills the
 * status bar, and opening or creating a document goes through the delegate and closes the window
 * on success. A flag raised during such a close tells closeEvent not to report it as the user's
 * own.
 */
#include "document/start/SplashController.h"

#include "document/CorvalenDelegate.h"
#include "document/GradientBarView.h"
#include "document/start/FilePathCell.h"
#include "document/start/GradientDateTitleTransformer.h"
#include "platform/Error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The parent owns the button, while the layout just places it; the caller connects the returned
// pointer.
QPushButton *button(QWidget *parent, QLayout *layout, const QString &title)
{
    auto *button = new QPushButton(title, parent);
    layout->addWidget(button);
    return button;
}

} // namespace

SplashController::SplashController(QWidget *parent)
    : QWidget(parent, Qt::Window), m_recentTable(new QTableView(this)), m_model(new QStandardItemModel(this)),
      m_statusBar(new GradientBarView(this))
{
    setWindowTitle(QStringLiteral("Welcome to Corvalen"));
    setObjectName(QStringLiteral("SplashScreen"));
    auto *layout = new QHBoxLayout(this);

    auto *side = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("Corvalen"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    name->setFont(big);
    side->addWidget(name);
    auto *version = new QLabel(QStringLiteral("Version %1").arg(versionNumber()), this);
    version->setObjectName(QStringLiteral("versionNumber"));
    side->addWidget(version);
    side->addSpacing(12);
    QPushButton *create = button(this, side, QStringLiteral("New Document"));
    QPushButton *demo = button(this, side, QStringLiteral("Open Demo"));
    side->addSpacing(12);
    QPushButton *tutorial = button(this, side, QStringLiteral("Tutorial"));
    QPushButton *docs = button(this, side, QStringLiteral("Documentation"));
    QPushButton *feedback = button(this, side, QStringLiteral("Send Feedback"));
    side->addStretch();
    layout->addLayout(side);

    auto *list = new QVBoxLayout;
    list->setSpacing(0);
    auto *heading = new QLabel(QStringLiteral("Recent Documents"), this);
    list->addWidget(heading);
    m_model->setColumnCount(1);
    m_recentTable->setModel(m_model);
    m_recentTable->setObjectName(QStringLiteral("recentTable"));
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    m_recentTable->setItemDelegateForColumn(0, new FilePathCell(m_recentTable));
    m_recentTable->horizontalHeader()->hide();
    m_recentTable->horizontalHeader()->setStretchLastSection(true);
    m_recentTable->verticalHeader()->hide();
    // Two lines a row: the name, then the folder.
    m_recentTable->verticalHeader()->setDefaultSectionSize(
        2 * m_recentTable->verticalHeader()->defaultSectionSize());
    m_recentTable->setShowGrid(false);
    m_recentTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recentTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recentTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->addWidget(m_recentTable);
    // The left title takes the caption and the right one the modification date, both set in
    // selectionChanged.
    m_statusBar->setTitleAlignment(GradientBarView::Left);
    m_statusBar->setTitle2Alignment(GradientBarView::Right);
    m_statusBar->setTitlePadding(5);
    m_statusBar->setFixedHeight(22);
    list->addWidget(m_statusBar);
    auto *actions = new QHBoxLayout;
    QPushButton *clear = button(this, actions, QStringLiteral("Clear"));
    actions->addStretch();
    QPushButton *open = button(this, actions, QStringLiteral("Open"));
    open->setDefault(true);
    list->addSpacing(6);
    list->addLayout(actions);
    layout->addLayout(list, 1);

    connect(create, &QPushButton::clicked, this, &SplashController::newDocument);
    connect(demo, &QPushButton::clicked, this, &SplashController::openDemoFile);
    connect(tutorial, &QPushButton::clicked, this, &SplashController::openTutorials);
    connect(docs, &QPushButton::clicked, this, &SplashController::openDocumentation);
    connect(feedback, &QPushButton::clicked, this, &SplashController::contactSupport);
    connect(clear, &QPushButton::clicked, this, &SplashController::clearDocuments);
    connect(open, &QPushButton::clicked, this, &SplashController::openSelectedDocument);
    // The slot takes no index and works from the selection, which the first click of a double
    // click has already set.
    connect(m_recentTable, &QTableView::doubleClicked, this, &SplashController::openSelectedDocument);
    // This has to come after setModel, which gives the table a new selection model; a connection
    // to the earlier one would miss the changes.
    connect(m_recentTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SplashController::selectionChanged);

    // With no document open this is the only window: its menu is where the preferences are
    // reached, as from a document's File menu.
    auto *menus = new QMenuBar(this);
    CorvalenDelegate::addPreferencesItem(menus->addMenu(QStringLiteral("&File")));
    layout->setMenuBar(menus);

    // The size is set before centring, which reads width and height. Filling the list comes last,
    // as it ends by updating the status bar from the selection.
    resize(640, 400);
    centreOnScreen();
    updateRecentDocuments();
}

SplashController::~SplashController() = default;

QString SplashController::versionNumber()
{
    return QCoreApplication::applicationVersion();
}

// The available area leaves out docks and taskbars, and its origin need not be zero, so it is
// added in. An area of 1920 by 1040 at the origin puts a window of 640 by 400 at 640, 320. Without
// a primary screen the window stays where it is.
void SplashController::centreOnScreen()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
}

// Paths that are not existing files are left out and the order of the rest is kept.
QList<SplashController::RecentDocument> SplashController::recentDocumentsFrom(const QStringList &paths)
{
    QList<RecentDocument> entries;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            continue;
        // The number counts kept entries, not given paths: if the second of three paths is
        // missing, the others get 1 and 2.
        entries.append({path, file.lastModified(), int(entries.size()) + 1});
    }
    return entries;
}

// Rebuilds list and table together, which keeps row numbers and list indexes in step. Without a
// delegate both end up empty.
void SplashController::updateRecentDocuments()
{
    const CorvalenDelegate *delegate = CorvalenDelegate::shared();
    // The list is replaced before the old rows go, and removing a selected row may call
    // selectionChanged in between. Its range check covers the moment when the table still has more
    // rows than the list.
    m_recentDocuments = recentDocumentsFrom(delegate ? delegate->recentDocuments() : QStringList());
    m_model->removeRows(0, m_model->rowCount());
    for (const RecentDocument &entry : m_recentDocuments) {
        auto *item = new QStandardItem(entry.path);
        item->setToolTip(entry.path);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // Called directly because a rebuild with nothing selected changes no selection and so would
    // send no signal.
    selectionChanged();
}

void SplashController::selectionChanged()
{
    const QModelIndexList rows = m_recentTable->selectionModel()->selectedRows();
    // Both titles are cleared unless exactly one row is selected and it has an entry in the list.
    if (rows.size() != 1 || rows.first().row() >= m_recentDocuments.size()) {
        m_statusBar->setTitle({});
        m_statusBar->setTitle2({});
        return;
    }
    const RecentDocument &entry = m_recentDocuments.at(rows.first().row());
    // The path is passed as a string, which the transformer turns into its caption; the path
    // itself is not shown here. The modification time on the next line becomes a date.
    m_statusBar->setTitle(GradientDateTitleTransformer::transformedValue(entry.path));
    m_statusBar->setTitle2(GradientDateTitleTransformer::transformedValue(entry.lastModified));
}

void SplashController::openSelectedDocument()
{
    const QModelIndexList rows = m_recentTable->selectionModel()->selectedRows();
    CorvalenDelegate *delegate = CorvalenDelegate::shared();
    // Nothing happens without a selection or a delegate, for instance when Open is clicked on an
    // empty list.
    if (rows.isEmpty() || !delegate || rows.first().row() >= m_recentDocuments.size())
        return;
    // The delegate shows why a document could not be opened; the window stays for another try.
    if (delegate->openDocument(m_recentDocuments.at(rows.first().row()).path))
        closeWindow();
}

// The window closes just when the delegate reports success, so a failed attempt leaves the user
// with a window to go on from.
void SplashController::newDocument()
{
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared(); delegate && delegate->newDocument())
        closeWindow();
}

void SplashController::openDemoFile()
{
    CorvalenDelegate *delegate = CorvalenDelegate::shared();
    if (!delegate)
        return;
    // The demo file's path is opened like any other document, and a failure leaves this window
    // open.
    if (delegate->openDocument(delegate->createDemoFile()))
        closeWindow();
}

void SplashController::openTutorials()
{
    // An empty address means there is no page to show, and the click then has no effect.
    if (const QUrl page = CorvalenDelegate::webPageUrl(QStringLiteral("/b.cgi/corvalen/tutorial"));
        !page.isEmpty())
        QDesktopServices::openUrl(page);
}

void SplashController::openDocumentation()
{
    if (const QUrl page = CorvalenDelegate::webPageUrl(QStringLiteral("/b.cgi/corvalen/docs/index"));
        !page.isEmpty())
        QDesktopServices::openUrl(page);
}

void SplashController::contactSupport()
{
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared())
        delegate->contactSupport();
}

// The list is read again from the delegate after clearing, so the table shows what the delegate
// now holds. The files themselves are not touched here.
void SplashController::clearDocuments()
{
    if (CorvalenDelegate *delegate = CorvalenDelegate::shared())
        delegate->clearRecentDocuments();
    updateRecentDocuments();
}

// The flag is needed because close delivers the close event before it returns, so closeEvent sees
// it set. It is lowered again afterwards, so that a later close by the user, should the window be
// shown again, is reported.
void SplashController::closeWindow()
{
    m_closingForDocument = true;
    close();
    m_closingForDocument = false;
}

// The signal tells a listener that the window was dismissed without a document being opened from
// it. Closing through closeWindow stays silent.
void SplashController::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!m_closingForDocument)
        emit closedByUser();
}
