#include "panes/PaneRegistration.h"

#include "document/CorvalenDocument.h"
#include "document/PaneHost.h"
#include "document/PaneRegistry.h"
#include "panes/ReportViewController.h"
#include "panes/ViewController.h"
#include "panes/graph/GraphViewController.h"

namespace {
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
    {"AdvancedView", "AdvancedViewController", nullptr},
};
} // namespace

void registerPanes()
{
    for (const PaneEntry &entry : Panes) {
        const QString className = QString::fromLatin1(entry.className);
        const QString entity = entry.governedEntity ? QString::fromLatin1(entry.governedEntity) : QString();
        PaneRegistry::registerPane(QString::fromLatin1(entry.paneFile), [className, entity](PaneHost &host) {
            return std::unique_ptr<Pane>(std::make_unique<ViewController>(host, className, entity));
        });
    }
    // Panes with controllers of their own replace the bare base for their pane file.
    PaneRegistry::registerPane(QStringLiteral("ReportView"), [](PaneHost &host) -> std::unique_ptr<Pane> {
        if (auto *document = dynamic_cast<CorvalenDocument *>(&host))
            return std::make_unique<ReportViewController>(*document);
        return std::make_unique<ViewController>(host, QStringLiteral("ReportViewController"));
    });
    PaneRegistry::registerPane(QStringLiteral("GraphView"), [](PaneHost &host) -> std::unique_ptr<Pane> {
        if (auto *document = dynamic_cast<CorvalenDocument *>(&host))
            return std::make_unique<GraphViewController>(*document);
        return std::make_unique<ViewController>(host, QStringLiteral("GraphViewController"));
    });
}
