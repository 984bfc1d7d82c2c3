// Every kind a template can give has the work completion its rows describe: the kinds of the
// three chains each find a script, and the few kinds without one are exactly those meant to end
// only in the common way.

#include <gtest/gtest.h>

#include <set>

#include "game/objects/UniversalObjectNode.h"

namespace game::test
{
namespace
{

// The kinds whose completion has a script: the main chain, the second chain and the third.
const std::set<krv::s32>& scriptedKinds()
{
    static const std::set<krv::s32> kinds = {
        // Main chain.
        0, 8, 51, 52, 1, 47, 44, 97, 140, 48, 40, 41, 42, 43, 38, 2, 53, 36, 91, 34, 35, 37, 3, 49, 4, 46, 45,
        6, 54, 55, 7, 32, 29, 31, 30, 56, 28, 64, 58, 61, 62, 27, 57, 25, 26, 24, 23, 16, 17, 19, 70, 18, 65,
        68, 75, 69, 71, 72, 73, 74, 77, 82, 78, 79, 80, 22, 21, 81, 92, 87, 85, 86, 89, 90, 94, 95, 93, 96,
        98, 99, 102, 103, 137, 104, 106, 107, 105, 108, 109, 135, 111, 110, 136, 112, 113, 141, 114, 88, 118,
        119, 120, 121, 122, 123, 127, 129, 128, 130, 126, 125, 124, 131, 139, 138,
        // Second chain.
        144, 146, 143, 147, 148, 145, 149, 150, 151, 153, 155, 66, 156, 180, 154, 157, 158, 159, 160, 161, 39,
        162, 163, 164, 165, 166, 167, 168, 169, 170, 59, 174, 176, 178, 181, 183, 182, 175, 186, 185, 187,
        179, 190, 20, 191,
        // Third chain.
        192, 193, 194, 198, 204, 209, 210, 212, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226};
    return kinds;
}

// Kinds a template gives that end only in the common way when their work is done.
const std::set<krv::s32> commonOnlyKinds = {5, 10, 11, 13, 152, 213};

} // namespace

TEST(UniversalKindCoverageTest, EveryScriptedKindFindsItsScript)
{
    for (krv::s32 kind : scriptedKinds())
    {
        EXPECT_TRUE(GUniversalObjectNode::hasCompletionScript(kindFromCode(kind))) << "kind " << kind;
    }
    for (krv::s32 kind : commonOnlyKinds)
    {
        EXPECT_FALSE(GUniversalObjectNode::hasCompletionScript(kindFromCode(kind))) << "kind " << kind;
    }
    EXPECT_FALSE(GUniversalObjectNode::hasCompletionScript(Kind::None));
}

TEST(UniversalKindCoverageTest, NoKindOfTheTableIsLeftWithoutItsBranch)
{
    ASSERT_FALSE(GUniversalObjectNode::kindTable().empty());
    for (const GUniversalObjectNode::SKindName& row : GUniversalObjectNode::kindTable())
    {
        const bool scripted = scriptedKinds().count(code(row.kind)) != 0;
        const bool commonOnly = commonOnlyKinds.count(code(row.kind)) != 0;
        EXPECT_TRUE(scripted || commonOnly)
            << row.templateName << " gives kind " << code(row.kind) << ", which no chain lists";
        EXPECT_EQ(GUniversalObjectNode::hasCompletionScript(row.kind), scripted)
            << row.templateName << " (kind " << code(row.kind) << ")";
    }
}

} // namespace game::test
