#pragma once

#include "HouseholdPaneFixture.h"

#include "panes/ReportViewController.h"
#include "widgets/ReportRowModel.h"
#include "widgets/ReportSelectorButton.h"
#include "widgets/ReportView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The scenario pane of a saved household, driven through its Go and save controls.
struct ScenarioPane : HouseholdPaneFixture
{
    static bool runAndWait(ReportViewController &pane, int timeoutMs = 30000)
    {
        QSignalSpy finished(&pane, &ReportViewController::runFinished);
        QTest::mouseClick(pane.goButton(), Qt::LeftButton);
        return finished.count() > 0 || finished.wait(timeoutMs);
    }

    // Whether the plan was written and the document with it reached its file.
    static bool saveAndWait(ReportViewController &pane)
    {
        QSignalSpy saved(&pane, &ReportViewController::planSaveFinished);
        pane.startSavingPlan();
        if (!saved.wait(30000))
            return false;
        return saved.first().first().toBool();
    }

    static QString cell(const ReportViewController &pane, int row, const QString &identifier)
    {
        const ReportRowModel *model = pane.reportView()->reportModel();
        return model->index(row, model->columnOf(identifier)).data().toString();
    }
};

// A household that was never saved, in its window; the file dialog answers from `answers`.
struct UntitledScenarioPane : ScenarioPane
{
    UntitledScenarioPane()
    {
        CorvalenDocument::setSavePathQuestion([this](QWidget *, const QString &proposed) {
            proposals.append(proposed);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~UntitledScenarioPane() override { CorvalenDocument::setSavePathQuestion(nullptr); }

    std::shared_ptr<CorvalenDocument> untitledHousehold()
    {
        Error error;
        auto document = CorvalenDocument::newDocument(&error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        HouseholdDocument::build(*document->managedObjectContext(), Clock::today());
        document->managedObjectContext()->processPendingChanges();
        document->makeWindow();
        return document;
    }

    // Runs the chosen plan and saves it, answering the file dialog with `answer`.
    bool runAndSave(ReportViewController &pane, int plan, const QString &answer)
    {
        pane.planChooser()->chooseReport(plan);
        EXPECT_TRUE(runAndWait(pane));
        answers = {answer};
        return saveAndWait(pane);
    }

    QStringList answers;
    QStringList proposals;
};
