#pragma once

#include <QDate>
#include <QVariantMap>
#include <memory>
#include <optional>

// One occurrence of a repeat rule. Records are owned by their object's DateInfoCache; the link to
// the following occurrence is weak because the chain may end in a record that links to itself
// (an ended rule stays on the distant future).
struct DateInfo
{
    QDate date;
    qint32 dayIndex = -1;
    quint32 repeatTimes = 0;
    QDate mappedEventDate; // invalid when missing
    std::optional<bool> mappedEventDateToIncome;
    std::optional<int> ends; // only in the record of the current next date
    std::weak_ptr<DateInfo> subsequentDateInfo;

    std::shared_ptr<DateInfo> subsequent() const { return subsequentDateInfo.lock(); }
    // The day the occurrence takes place: its mapped day when it was moved.
    QDate eventDate() const { return mappedEventDate.isValid() ? mappedEventDate : date; }

    // The record as a dictionary with the stored key names; missing values are left out.
    QVariantMap toVariantMap() const;
};

using DateInfoPtr = std::shared_ptr<DateInfo>;
