#pragma once

#include "HouseholdDocument.h"
#include "document/DocumentFixture.h"

#include <QMainWindow>

// A pane test's household: built, saved to a file and opened again in its window, as a user
// would open it, so the pane reads what the store holds.
struct HouseholdPaneFixture : DocumentFixture
{
    std::shared_ptr<CorvalenDocument> household(const QString &name, int debts = 8)
    {
        Error error;
        {
            auto fresh = CorvalenDocument::newDocument(&error);
            HouseholdDocument::build(*fresh->managedObjectContext(), Clock::today(), debts);
            EXPECT_TRUE(fresh->saveDocumentAs(path(name), &error))
                << error.localizedDescription().toStdString();
        }
        auto document = CorvalenDocument::openDocument(path(name), &error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        document->makeWindow();
        return document;
    }
};
