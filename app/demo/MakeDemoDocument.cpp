// Writes the demo document at build time with the program's own model: the household is made by
// the same classes a user's edits go through, so the demo always opens in this build.
#include "document/CorvalenDelegate.h"
#include "document/CorvalenDocument.h"
#include "document/DemoHousehold.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvalen_make_demo <output.cvl3>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    // Settings and backups of the build's own, never the user's.
    QTemporaryDir scratch;
    UserDefaults::useFile(scratch.filePath(QStringLiteral("settings.ini")));
    CorvalenDelegate::registerDefaults();
    UserDefaults::standard().setValue(0, QStringLiteral("backupFrequency"));
    UserDefaults::standard().setValue(scratch.filePath(QStringLiteral("backups")),
                                      QStringLiteral("backupDirectory"));

    Error error;
    std::shared_ptr<CorvalenDocument> document = CorvalenDocument::newDocument(&error);
    if (!document) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    DemoHousehold::build(*document->managedObjectContext(), Clock::today());
    // Its stored balances are its ledger's: nothing to audit when it first opens.
    document->setMetadataValue(true, QStringLiteral("auditedBalances"));
    QFile::remove(output);
    if (!document->saveDocumentAs(output, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        return 1;
    }
    return 0;
}
