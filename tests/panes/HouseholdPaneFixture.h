#pragma once

#include "HouseholdDocument.h"
#include "document/DocumentFixture.h"

#include <QMainWindow>
#include <QTest>
#include <memory>
#include <vector>

// A pane test's household: built, saved to a file and opened again in its window, as a user
// would open it, so the pane reads what the store holds.
struct HouseholdPaneFixture : DocumentFixture
{
    // A pane's worker may still hold a document the test has let go of: it is deleted before the
    // next test begins, never in the middle of it.
    ~HouseholdPaneFixture() override
    {
        for (const std::weak_ptr<CorvalenDocument> &made : m_made)
            EXPECT_TRUE(QTest::qWaitFor([&] { return made.expired(); }, 30000)) << "a worker still holds it";
    }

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
        if (document) {
            document->makeWindow();
            m_made.push_back(document);
        }
        return document;
    }

private:
    std::vector<std::weak_ptr<CorvalenDocument>> m_made;
};
