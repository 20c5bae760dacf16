/*
 * Sets up the demo household as a document that has been written to disk, opened again and given a
 * window, then lets a test run a payment plan, show a ledger pane and answer the message boxes it
 * raises. openDemo has to come first, because the other helpers reach the household through the
 * document and context it sets. Work that the window or pane puts off is carried out by
 * processEvents inside the helpers, so a test can check results straight after them.
 */
#pragma once

#include "../document/DocumentFixture.h"
#include "PaneAnswers.h"

#include "document/DemoHousehold.h"
#include "document/SheetQueue.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/Report.h"
#include "foundation/DataModel.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/TransactionArrayController.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

// A real household in a saved file, opened in its window, and its ledger pane shown.
struct LedgerFixture : DocumentFixture
{
    std::shared_ptr<CorvalenDocument> document;
    // Borrowed from document: null until openDemo succeeds, and usable only while the document is
    // open.
    ObjectContext *context = nullptr;

    // The demo household, saved and opened again as a user opens a file.
    void openDemo(const QString &name = QStringLiteral("demo.cvl3"))
    {
        Error error;
        {
            auto fresh = CorvalenDocument::newDocument(&error);
            DemoHousehold::build(*fresh->managedObjectContext(), Clock::today());
            fresh->setMetadataValue(true, QStringLiteral("auditedBalances"));
            // A failed ASSERT leaves only openDemo, so the calling test would go on with a null
            // context.
            ASSERT_TRUE(fresh->saveDocumentAs(path(name), &error))
                << error.localizedDescription().toStdString();
        }
        document = CorvalenDocument::openDocument(path(name), &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        // sheet() finds its queue through this window, so the window must exist before any sheet
        // is looked for.
        document->makeWindow();
        context = document->managedObjectContext();
    }

    // Runs the plan and saves it as the payment plan, as the scenario pane does.
    void savePlan(int plan = 0, const QVariantMap &options = {}, const QDate &end = {})
    {
        Report report;
        report.setDocument(document.get());
        const ReportRows rows = report.runReport(plan, options, end, nullptr, false);
        CompactRowSeries series(rows);
        PlanSaver::Run run;
        // The run only points at the series, which therefore has to outlive the call that saves
        // the plan.
        run.rows = &series;
        run.plan = plan;
        run.parameters = {{QStringLiteral("sortOrder"), plan}, {QStringLiteral("reportOptions"), options}};
        if (end.isValid())
            run.parameters.insert(QStringLiteral("endDate"), end);
        PlanSaverStoredObjects objects;
        PlanSaver::createTransactionsForDocument(*document, run, nullptr, objects);
        QCoreApplication::processEvents();
    }

    ManagedObject *named(const QString &entity, const QString &name) const
    {
        // Takes the first object whose name matches exactly, or null when there is none.
        for (ManagedObject *object : context->fetch(entity))
            if (object->value(QStringLiteral("name")).toString() == name)
                return object;
        return nullptr;
    }

    static void show(LedgerViewController &pane)
    {
        pane.view()->resize(1200, 760);
        pane.view()->show();
        pane.initializeView();
        pane.activateView();
        QCoreApplication::processEvents();
        // The second pass gives work queued during the first a chance to run.
        QCoreApplication::processEvents();
    }

    QMessageBox *sheet() const
    {
        // Events run first so that a sheet still waiting can open; a sheet of another class gives
        // null.
        QCoreApplication::processEvents();
        return qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    }
    // Clicks the sheet's button of that title; false without a sheet or such a button.
    bool answer(const QString &button) const { return pressSheetButton(sheet(), button); }
};
