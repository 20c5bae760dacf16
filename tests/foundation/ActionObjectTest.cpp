/*
 * Checks how an item keeps its colour and its repeat rule in a stored object and gets them back. A
 * colour travels as an archive of four channels: it is assigned from the palette by the item's
 * order, encoded, and decoded again after a save, where unusable data reads as no colour at all.
 * The repeat rule is copied field by field into the item and out of it. Several tests save first,
 * because they look at whether a later step marks something as changed.
 */
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CborArchive.h"
#include "platform/store/ObjectContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The cast yields null if the entity is not built as an ActionObject; the callers use the result
// without checking it.
ActionObject *insertItem(ObjectContext &context, const QString &entity = DataModel::Expense)
{
    return dynamic_cast<ActionObject *>(context.insertNewObject(entity));
}

TEST(ItemColour, ItemsWithoutAColourTakeThePaletteColourOfTheirPlace)
{
    ObjectContext context(DataModel::foundation());
    insertItem(context)->setDefaultOrder();
    ActionObject *second = insertItem(context);
    // The first item has taken place 0, so this one gets place 1 and the palette colour of that
    // index.
    second->setDefaultOrder();
    EXPECT_EQ(second->color(), ColorPalette::colorAtIndex(1));

    // A colour of the user's own survives a move.
    second->setColor(QColor(10, 20, 30));
    second->setOrder(7);
    EXPECT_EQ(second->color(), QColor(10, 20, 30));

    ActionObject *plain = insertItem(context);
    EXPECT_EQ(plain->color(), QColor(Qt::black)); // none stored yet
}

TEST(ItemColour, AColourMissingFromTheFileIsFilledInAtLoad)
{
    QTemporaryDir folder;
    ObjectContext context(DataModel::foundation());
    ActionObject *item = insertItem(context, DataModel::Income);
    // The order is written as a primitive value instead of through setOrder, so that the item goes
    // into the file with an order but no colour.
    item->setPrimitiveValue(qint64(20), "order");
    ActionObject *coloured = insertItem(context, DataModel::Income);
    coloured->setColor(QColor(200, 100, 0, 128));
    Error error;
    ASSERT_TRUE(context.saveAs(folder.filePath("colours.cvl3"), &error));

    auto reopened =
        ObjectContext::openDocument(DataModel::foundation(), folder.filePath("colours.cvl3"), &error);
    ASSERT_NE(reopened, nullptr);
    auto *loaded = dynamic_cast<ActionObject *>(reopened->objectWithId(item->objectId()));
    auto *loadedColoured = dynamic_cast<ActionObject *>(reopened->objectWithId(coloured->objectId()));
    // The order may exceed the palette, so it wraps around by the palette's size.
    EXPECT_EQ(loaded->color(), ColorPalette::colorAtIndex(20 % ColorPalette::Size));
    EXPECT_EQ(loadedColoured->color(), QColor(200, 100, 0, 128));
    // Filling in the colour at load must not count as an edit; otherwise merely opening a document
    // would leave it with unsaved changes.
    EXPECT_FALSE(reopened->hasChanges());
}

TEST(ItemColour, UnreadableColourDataCountsAsNone)
{
    EXPECT_EQ(ActionObject::colorFromArchive("not an archive"), std::nullopt);
    EXPECT_EQ(ActionObject::colorFromArchive({}), std::nullopt);
    EXPECT_EQ(ActionObject::colorFromArchive(ActionObject::archivedColor(Qt::red)), QColor(Qt::red));
}

// A damaged file can hold a channel that is no number at all; it must not reach the colour.
TEST(ItemColour, AChannelThatIsNoFiniteNumberCountsAsNoColour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *channel;
        double value;
    } cases[] = {{"red", nan}, {"green", inf}, {"blue", -inf}, {"alpha", nan}};
    for (const auto &c : cases) {
        // These parts alone make a valid opaque red. One channel is then replaced per case, so a
        // refusal can only come from that channel.
        QVariantMap parts{{"red", 1.0}, {"green", 0.0}, {"blue", 0.0}, {"alpha", 1.0}};
        parts.insert(QString::fromLatin1(c.channel), c.value);
        Error error;
        const QByteArray data = CborArchive::encode(parts, &error);
        // The encoding has to succeed, since empty data also reads as no colour and the case would
        // then pass without testing the channel.
        ASSERT_TRUE(error.isNull()) << c.channel;
        EXPECT_EQ(ActionObject::colorFromArchive(data), std::nullopt) << c.channel << " " << c.value;
    }
    // Out of range but finite is still a colour, held to the range.
    Error error;
    const QByteArray bright =
        CborArchive::encode({{"red", 2.0}, {"green", -1.0}, {"blue", 0.0}, {"alpha", 1.0}}, &error);
    // Red 2.0 is held to 1 and green -1.0 to 0, which leaves plain opaque red.
    EXPECT_EQ(ActionObject::colorFromArchive(bright), QColor(Qt::red));
}

TEST(RowColour, ArchivedRowsTakeTheArchiveColourOfTheirParity)
{
    ObjectContext context(DataModel::foundation());
    ActionObject *item = insertItem(context);
    // A row that is not shown as archived gets no colour from here, so the caller has to use its
    // own.
    EXPECT_EQ(item->rowColorAtIndex(0, false), std::nullopt);
    item->setArchived(true);
    for (int row : {0, 1, 2, 3})
        EXPECT_EQ(item->rowColorAtIndex(row, true), ColorPalette::archiveColorAtIndex(row)) << row;
    // Without this the loop above would prove little: if both archive colours were equal, a wrong
    // parity would go unnoticed.
    EXPECT_NE(ColorPalette::archiveColorAtIndex(0), ColorPalette::archiveColorAtIndex(1));
}

} // namespace

namespace {

// Each field is set and compared on its own, so a field that is lost or swapped on the way shows
// up by name.
TEST(RepeatRuleFields, TheStoredRuleGoesToTheEngineAndBack)
{
    ObjectContext context(DataModel::foundation());
    ActionObject *item = insertItem(context);
    RepeatRule rule;
    rule.nextDate = QDate(2026, 5, 31);
    rule.repeatRule = RepeatRule::Custom;
    rule.customRepeatRule = RepeatRule::MonthlyOnLastWeekdays;
    rule.repeatMultiplier = 3;
    rule.daysOfWeek = 0x41;
    rule.daysOfMonth = 1u << 21; // the last Sunday, which 31 May 2026 is
    rule.monthsOfYear = 0xfff;
    rule.ends = RepeatRule::EndsAfterTimes;
    // The rule ends after a number of times, yet the end date is expected back too: fields the
    // chosen mode does not use are stored all the same.
    rule.endDate = QDate(2027, 1, 1);
    rule.repeatTimes = 4;
    rule.dayIndex = 6;
    rule.closestWeekday = 3;
    rule.mappedEventDate = QDate(2026, 5, 29);
    item->setRepeatRuleFields(rule);

    const RepeatRule back = item->repeatRuleFields();
    EXPECT_EQ(back.nextDate, rule.nextDate);
    EXPECT_EQ(back.repeatRule, rule.repeatRule);
    EXPECT_EQ(back.customRepeatRule, rule.customRepeatRule);
    EXPECT_EQ(back.repeatMultiplier, rule.repeatMultiplier);
    EXPECT_EQ(back.daysOfWeek, rule.daysOfWeek);
    EXPECT_EQ(back.daysOfMonth, rule.daysOfMonth);
    EXPECT_EQ(back.monthsOfYear, rule.monthsOfYear);
    EXPECT_EQ(back.ends, rule.ends);
    EXPECT_EQ(back.endDate, rule.endDate);
    EXPECT_EQ(back.repeatTimes, rule.repeatTimes);
    EXPECT_EQ(back.dayIndex, rule.dayIndex);
    EXPECT_EQ(back.closestWeekday, rule.closestWeekday);
    EXPECT_EQ(back.mappedEventDate, rule.mappedEventDate);

    Error error;
    // Saving clears the changes made by the first write, so that the check below sees only the
    // second one.
    ASSERT_TRUE(context.save(&error));
    item->setRepeatRuleFields(item->repeatRuleFields());
    EXPECT_FALSE(item->hasChanges()); // writing an unchanged rule is no edit
}

} // namespace
