#include "panes/ledger/LedgerExportPanel.h"

#include "document/PaneHost.h"
#include "document/SheetQueue.h"
#include "platform/Error.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSignalBlocker>

namespace {

QComboBox *choices(const QStringList &titles, const QString &name, QWidget *parent)
{
    auto *button = new QComboBox(parent);
    button->setObjectName(name);
    for (int tag = 0; tag < titles.size(); ++tag)
        button->addItem(titles[tag], tag);
    return button;
}

void selectTag(QComboBox *button, int tag)
{
    const int index = button->findData(tag);
    if (index >= 0 && index != button->currentIndex())
        button->setCurrentIndex(index);
}

} // namespace

LedgerExportPanel::LedgerExportPanel(PaneHost &document, LedgerExport::Selection selection, QWidget *parent)
    : QFileDialog(parent), m_document(document), m_selection(std::move(selection)),
      m_encoding(choices(LedgerExport::encodingTitles(), QStringLiteral("exportEncodingButton"), this)),
      m_include(choices({QStringLiteral("This list"), QStringLiteral("All user entered data")},
                        QStringLiteral("exportIncludeButton"), this)),
      m_future(choices(LedgerExport::transactionTitles(), QStringLiteral("exportFutureButton"), this))
{
    setObjectName(QStringLiteral("ledgerExportPanel"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Format:"), this), row, 0);
        grid->addWidget(m_encoding, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Include:"), this), row + 1, 0);
        grid->addWidget(m_include, row + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Transactions:"), this), row + 2, 0);
        grid->addWidget(m_future, row + 2, 1);
    }
    updateFileType();
    selectFile(proposedName());
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &LedgerExportPanel::changeFileEncoding);
    connect(m_future, &QComboBox::currentIndexChanged, this, &LedgerExportPanel::changeExportTransactions);
    connect(this, &QFileDialog::fileSelected, this, [this](const QString &path) { exportToFile(path); });
}

LedgerExportPanel *LedgerExportPanel::present(PaneHost &document, const LedgerExport::Selection &selection)
{
    auto *panel = new LedgerExportPanel(document, selection);
    SheetQueue::forWindow(document.window())->present(panel);
    return panel;
}

int LedgerExportPanel::encoding() const
{
    return m_encoding->currentData().toInt();
}

int LedgerExportPanel::transactions() const
{
    return m_future->currentData().toInt();
}

int LedgerExportPanel::include() const
{
    return m_include->currentData().toInt();
}

QString LedgerExportPanel::proposedName() const
{
    QString name = m_document.displayName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return QStringLiteral("%1 - %2").arg(name, include() != LedgerExport::GovernedItems
                                                   ? QStringLiteral("user entered data")
                                                   : LedgerExport::exportableEntities().first());
}

void LedgerExportPanel::changeFileEncoding()
{
    selectTag(m_future, LedgerExport::transactionsForEncoding(encoding(), transactions()));
    updateFileType();
}

void LedgerExportPanel::changeExportTransactions()
{
    // The file type stays what it was: only the format decides it.
    const QSignalBlocker quiet(m_encoding);
    selectTag(m_encoding, LedgerExport::encodingForTransactions(encoding(), transactions()));
}

void LedgerExportPanel::updateFileType()
{
    const QString suffix = LedgerExport::fileSuffix(encoding());
    setNameFilter(suffix == u"qif" ? QStringLiteral("QIF files (*.qif)")
                                   : QStringLiteral("Text files (*.txt)"));
    setDefaultSuffix(suffix);
}

bool LedgerExportPanel::exportToFile(const QString &path)
{
    Error error;
    if (LedgerExport::exportToFile(path, m_document.managedObjectContext(), m_selection, encoding(),
                                   transactions(), include(), &error))
        return true;
    SheetQueue::showAlert(m_document.window(), QStringLiteral("Export failed"), error.localizedDescription());
    return false;
}
