/*
 * Fills the pane registry with a factory for each pane file, in two passes. The first turns every
 * table row into a factory for a plain ViewController; the second registers the same pane files
 * again with factories for their own controllers. The second pass has to come last, since a later
 * registration is meant to replace the earlier one. Each factory takes the host it will serve and
 * hands the pane over as a unique_ptr.
 */
#include "panes/PaneRegistration.h"

#include "document/CorvalenDocument.h"
#include "document/PaneHost.h"
#include "document/PaneRegistry.h"
#include "panes/AccountViewController.h"
#include "panes/AdvanceViewController.h"
#include "panes/DebtViewController.h"
#include "panes/ExpenseViewController.h"
#include "panes/IncomeViewController.h"
#include "panes/ReportViewController.h"
#include "panes/TransferViewController.h"
#include "panes/ViewController.h"
#include "panes/graph/GraphViewController.h"
#include "panes/ledger/LedgerViewController.h"

namespace {
// Holds plain literals so the table can be constexpr; registerPanes() turns them into QString when
// it runs.
struct PaneEntry
{
    const char *paneFile;
    const char *className;
    const char *governedEntity; // null for panes that list no kind of item
};

// Pane file -> the class name that keys the pane's saved size, and the kind of item it lists.
constexpr PaneEntry Panes[] = {
    {"AccountView", "AccountViewController", "Account"},
    {"TransferView", "TransferViewController", "Transfer"},
    {"LedgerView", "LedgerViewController", "Transaction"},
    {"DebtView", "DebtViewController", "Debt"},
    {"ExpenseView", "ExpenseViewController", "Expense"},
    {"IncomeView", "IncomeViewController", "Income"},
    {"ReportView", "ReportViewController", nullptr},
    {"GraphView", "GraphViewController", nullptr},
    {"AdvancedView", "AdvanceViewController", nullptr},
};
// A pane with a controller of its own replaces the bare base for its pane file; outside a
// document window it falls back to the base.
template <class Controller> void registerDocumentPane(const char *paneFile, const char *className)
{
    const QString name = QString::fromLatin1(className);
    PaneRegistry::registerPane(QString::fromLatin1(paneFile),
                               [name](PaneHost &host) -> std::unique_ptr<Pane> {
                                   // Casting the address makes a host that is no CorvalenDocument
                                   // come out as null instead of throwing, which is what selects
                                   // the fallback below.
                                   if (auto *document = dynamic_cast<CorvalenDocument *>(&host))
                                       return std::make_unique<Controller>(*document);
                                   return std::make_unique<ViewController>(host, name);
                               });
}
} // namespace

void registerPanes()
{
    for (const PaneEntry &entry : Panes) {
        const QString className = QString::fromLatin1(entry.className);
        // A null kind, as for ReportView, becomes an empty string.
        const QString entity = entry.governedEntity ? QString::fromLatin1(entry.governedEntity) : QString();
        // The strings are captured by value because the factory outlives this turn of the loop.
        PaneRegistry::registerPane(QString::fromLatin1(entry.paneFile), [className, entity](PaneHost &host) {
            return std::unique_ptr<Pane>(std::make_unique<ViewController>(host, className, entity));
        });
    }
    // With AdvancedView below, these calls cover all nine table rows. A pane file added only to
    // the table keeps the plain ViewController from the loop.
    registerDocumentPane<ReportViewController>("ReportView", "ReportViewController");
    registerDocumentPane<GraphViewController>("GraphView", "GraphViewController");
    registerDocumentPane<AccountViewController>("AccountView", "AccountViewController");
    registerDocumentPane<TransferViewController>("TransferView", "TransferViewController");
    registerDocumentPane<DebtViewController>("DebtView", "DebtViewController");
    registerDocumentPane<IncomeViewController>("IncomeView", "IncomeViewController");
    registerDocumentPane<ExpenseViewController>("ExpenseView", "ExpenseViewController");
    registerDocumentPane<LedgerViewController>("LedgerView", "LedgerViewController");
    // The preferences window's pane needs no document.
    PaneRegistry::registerPane(QStringLiteral("AdvancedView"), [](PaneHost &host) -> std::unique_ptr<Pane> {
        return std::make_unique<AdvanceViewController>(host);
    });
}
