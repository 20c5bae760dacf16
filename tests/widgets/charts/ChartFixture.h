#pragma once

#include "tests/platform/QtPrinters.h"

#include "platform/Clock.h"
#include "platform/Decimal.h"
#include "widgets/charts/GraphPoint.h"
#include "widgets/charts/GraphText.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

// Charts measured and drawn the same on every machine: one font, one locale, one today.
class ChartFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        GraphText::setFontFamily(QStringLiteral("DejaVu Sans"));
        Clock::setToday(QDate(2024, 7, 1));
    }
    void TearDown() override
    {
        Clock::resetToday();
        GraphText::setFontFamily(QString());
        QLocale::setDefault(m_savedLocale);
    }

    // A series of plain values without dates; nullopt is a gap.
    static GraphLine line(std::initializer_list<std::optional<double>> values)
    {
        GraphLine points;
        for (const std::optional<double> &value : values)
            points.append(
                {value ? std::optional<Decimal>(Decimal::fromFloat(*value)) : std::nullopt, QDate()});
        return points;
    }
    // One value a month from `start`, each dated that day of its month (or its last day).
    static GraphLine monthly(const QDate &start, std::initializer_list<double> values)
    {
        GraphLine points;
        for (double value : values)
            points.append({Decimal::fromFloat(value), start.addMonths(int(points.size()))});
        return points;
    }
    static std::vector<double> values(const GraphLine &points)
    {
        std::vector<double> out;
        for (const GraphPoint &point : points)
            out.push_back(point.value ? point.value->toDouble() : -1);
        return out;
    }

private:
    QLocale m_savedLocale;
};
