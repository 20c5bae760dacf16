#pragma once

#include "PaneAnswers.h"

#include "document/CorvalenDocument.h"
#include "document/DocumentFixture.h"
#include "document/SheetQueue.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SortDescriptor.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

// A real document with a window, and helpers to fill it with named, ordered items.
struct ListFixture : DocumentFixture
{
    ListFixture()
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        document->makeWindow();
        context = document->managedObjectContext();
    }
    // A pane's worker (the debt pane's amortization job) may outlive the pane. The test waits for
    // it to end and let the document go, so that no job runs on against the settings and the
    // delegate of the next test, and the document is not deleted in the middle of another test.
    ~ListFixture() override
    {
        if (!document)
            return;
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return document->runningWorkers() == 0 && document.use_count() == 1; }, 30000))
            << "a worker still holds the document";
    }

    ManagedCorvalenObject *item(const QString &entity, const QString &name, int order, bool archived = false)
    {
        auto *object = static_cast<ManagedCorvalenObject *>(context->insertNewObject(entity));
        object->setName(name);
        object->setOrder(order);
        if (archived)
            object->setValue(true, QStringLiteral("archived"));
        return object;
    }
    ManagedCorvalenObject *expense(const QString &name, int order, bool archived = false)
    {
        return item(QStringLiteral("Expense"), name, order, archived);
    }

    // A controller's sort as text: each key path with + or - for its direction.
    static QString sortKeys(const QList<SortDescriptor> &sort)
    {
        QStringList parts;
        for (const SortDescriptor &descriptor : sort)
            parts << descriptor.keyPath() + (descriptor.ascending() ? "+" : "-");
        return parts.join(' ');
    }

    static QStringList names(const QList<ManagedObject *> &objects)
    {
        QStringList result;
        for (const ManagedObject *object : objects)
            result << object->value(QStringLiteral("name")).toString();
        return result;
    }

    QMessageBox *sheet() const
    {
        return qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    }
    // Presses the button of the shown sheet with that title.
    bool answerSheet(const QString &buttonTitle) { return pressSheetButton(sheet(), buttonTitle); }

    std::shared_ptr<CorvalenDocument> document;
    ObjectContext *context = nullptr;
};
