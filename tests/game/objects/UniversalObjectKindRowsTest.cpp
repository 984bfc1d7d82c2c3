// The shape of the per-kind rows: every template name finds the row of its kind, and no kind has
// two rows, so the one lookup always finds the row its group file declares.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/objects/UniversalObjectNode.h"

namespace game::test
{
namespace
{

TEST(UniversalKindRowsTest, EveryTemplateNameMapsToARow)
{
    ASSERT_FALSE(GUniversalObjectNode::kindTable().empty());
    for (const GUniversalObjectNode::SKindName& name : GUniversalObjectNode::kindTable())
    {
        const GUniversalObjectNode::SKindRow* row = GUniversalObjectNode::rowOf(name.kind);
        ASSERT_NE(row, nullptr) << name.templateName << " (kind " << code(name.kind) << ") has no row";
        EXPECT_EQ(row->kind, name.kind) << name.templateName;
    }
    EXPECT_EQ(GUniversalObjectNode::rowOf(Kind::None), nullptr);
    EXPECT_EQ(GUniversalObjectNode::rowOf(kindFromCode(-1)), nullptr);
    EXPECT_EQ(GUniversalObjectNode::rowOf(kindFromCode(100000)), nullptr);
}

TEST(UniversalKindRowsTest, EveryRowsKindIsUniqueAndFoundByTheLookup)
{
    std::map<krv::s32, std::string> seen;
    size_t groupIndex = 0;
    for (std::span<const GUniversalObjectNode::SKindRow> group : GUniversalObjectNode::kindGroups())
    {
        EXPECT_FALSE(group.empty()) << "group " << groupIndex;
        for (const GUniversalObjectNode::SKindRow& row : group)
        {
            const krv::s32 number = code(row.kind);
            const std::string where = "group " + std::to_string(groupIndex);
            const auto [at, inserted] = seen.emplace(number, where);
            EXPECT_TRUE(inserted) << "kind " << number << " has rows in " << at->second << " and " << where;
            EXPECT_EQ(GUniversalObjectNode::rowOf(row.kind), &row) << "kind " << number;
        }
        ++groupIndex;
    }
    // The kinds scripts give at run time have rows too.
    for (Kind given : {Kind::CowQuestHayPlace, Kind::CowQuestHayPlace2, Kind::GladGiant})
    {
        EXPECT_EQ(seen.count(code(given)), 1u) << code(given);
    }
}

} // namespace
} // namespace game::test
