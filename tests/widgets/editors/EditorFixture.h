/*
 * Gives editor tests a fixed starting point: the clock is held at one date, animations take no
 * time, and a window is up before the test body runs. income() turns a rule, such as one from
 * customRule(), into an item in the context that an editor can work on. The clock and the
 * animation duration are static, so the destructor has to set them again.
 */
#pragma once

#include "finance/FinanceModel.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/PopUpEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A shown window with a button to open editors from, editors that show and hide at once, and a
// household context for items with repeat rules.
struct EditorFixture : ::testing::Test
{
    static inline const QDate Today{2026, 3, 10}; // a Tuesday

    EditorFixture() : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        Clock::setToday(Today);
        PopUpEditor::setAnimationDuration(0);
        window = new QWidget;
        window->resize(640, 480);
        button = new QPushButton(QStringLiteral("Open"), window);
        button->setGeometry(40, 30, 90, 24);
        window->show();
        // EXPECT, because googletest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    ~EditorFixture() override
    {
        // The members are destroyed after this body, so the window and its child widgets go before
        // the context and its items.
        delete window;
        PopUpEditor::setAnimationDuration(150);
        Clock::resetToday();
    }

    // An income on a custom rule, as a user would have stored it.
    ManagedIncomeObject *income(const RepeatRule &rule, const QString &name = QStringLiteral("Salary"))
    {
        auto *item = dynamic_cast<ManagedIncomeObject *>(context->insertNewObject(DataModel::Income));
        item->setName(name);
        item->setRepeatRuleFields(rule);
        item->initializeForReportWithSortOrder(-1);
        return item;
    }

    // A mask of 0 stands for the one bit that matches next, so the rule fits its own next date.
    static RepeatRule customRule(int custom, const QDate &next, quint32 daysOfWeek = 0,
                                 quint32 daysOfMonth = 0, quint32 monthsOfYear = 0)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.repeatRule = RepeatRule::Custom;
        rule.customRepeatRule = custom;
        rule.repeatMultiplier = 1;
        // Qt counts Monday as 1 up to Sunday as 7; % 7 moves Sunday to bit 0. For Today the three
        // defaults are bits 2, 9 and 2.
        rule.daysOfWeek = daysOfWeek ? daysOfWeek : 1u << (next.dayOfWeek() % 7);
        rule.daysOfMonth = daysOfMonth ? daysOfMonth : 1u << (next.day() - 1);
        rule.monthsOfYear = monthsOfYear ? monthsOfYear : 1u << (next.month() - 1);
        return rule;
    }

    static QRect panelFrame(const PopUpEditor &editor) { return editor.window()->geometry(); }

    std::unique_ptr<ObjectContext> context;
    QWidget *window;
    QPushButton *button;
};
