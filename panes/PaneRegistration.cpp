#include "panes/PaneRegistration.h"

#include "document/PaneHost.h"
#include "document/PaneRegistry.h"
#include "panes/ViewController.h"

namespace {
struct PaneEntry
{
    const char *paneFile;
    const char *className;
};

// Pane file -> the class name that keys the pane's saved size.
constexpr PaneEntry Panes[] = {
    {"AccountView", "AccountViewController"},   {"TransferView", "TransferViewController"},
    {"LedgerView", "LedgerViewController"},     {"DebtView", "DebtViewController"},
    {"ExpenseView", "ExpenseViewController"},   {"IncomeView", "IncomeViewController"},
    {"ReportView", "ReportViewController"},     {"GraphView", "GraphViewController"},
    {"AdvancedView", "AdvancedViewController"},
};
} // namespace

void registerPanes()
{
    for (const PaneEntry &entry : Panes) {
        const QString className = QString::fromLatin1(entry.className);
        PaneRegistry::registerPane(QString::fromLatin1(entry.paneFile), [className](PaneHost &host) {
            return std::unique_ptr<Pane>(std::make_unique<ViewController>(host, className));
        });
    }
}
