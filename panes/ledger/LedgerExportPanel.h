#pragma once

#include "panes/ledger/LedgerExport.h"

#include <QFileDialog>

class PaneHost;
class QComboBox;

// The ledger's export sheet: the save panel with its format, contents and transaction choices.
// The choices keep each other consistent as the user changes them (QIF holds only applied
// transactions), the proposed file type follows the format, and a confirmed name is written at
// once; a failure is shown on the window and writes nothing.
class LedgerExportPanel : public QFileDialog
{
    Q_OBJECT
public:
    LedgerExportPanel(PaneHost &document, LedgerExport::Selection selection, QWidget *parent = nullptr);

    // Opens the panel as a sheet on the document's window.
    static LedgerExportPanel *present(PaneHost &document, const LedgerExport::Selection &selection);

    QComboBox *exportEncodingButton() const { return m_encoding; }
    QComboBox *exportIncludeButton() const { return m_include; }
    QComboBox *exportFutureButton() const { return m_future; }
    int encoding() const;
    int transactions() const;
    int include() const;

    // The file name proposed when the panel opens: "<document> - Transaction", or
    // "<document> - user entered data" when all of it is asked for.
    QString proposedName() const;
    // Writes the chosen file; false (after showing why) when it could not be written.
    bool exportToFile(const QString &path);

private:
    void changeFileEncoding();
    void changeExportTransactions();
    void updateFileType();

    PaneHost &m_document;
    LedgerExport::Selection m_selection;
    QComboBox *m_encoding;
    QComboBox *m_include;
    QComboBox *m_future;
};
