// The sample's dictionary holds every key that the game's code and the sample's data ask it for,
// so no text of the game shows its own "%key%" reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/Utf8.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/SourceScan.h"

namespace
{

using game::test::collectMatches;

// The keys the sample's data asks for: the "%key%" references of its scenes and files, the
// objects' names (the tooltips' headings), the objectives' texts and the tutorial's hints.
std::set<std::string> dataKeys(const std::filesystem::path& assets)
{
    std::set<std::string> keys;
    collectMatches(keys, assets / "scenes", {".kscn", ".xml"}, std::regex("%([A-Za-z][A-Za-z0-9_]*)%"));
    collectMatches(keys, assets / "scenes", {".xml"},
                   std::regex("<string Name=\"name\" Value=\"([^\"]+)\"/>"));
    collectMatches(keys, assets / "scenes", {".xml"}, std::regex("InfoStr=\"([^\"]+)\""));
    collectMatches(keys, assets / "scenes", {".xml"}, std::regex("<TextHint Name=\"([^\"]+)\""));
    return keys;
}

// The keys the game's code names as they stand (a literal key handed to the dictionary).
std::set<std::string> codeKeys(const std::filesystem::path& sources)
{
    std::set<std::string> keys;
    const std::string call = "(?:lookupText|formatText|lookup|format)\\(";
    const std::string key = "\"([A-Za-z][A-Za-z0-9_]*)\"";
    collectMatches(keys, sources, {".cpp"}, std::regex(call + key + "[,)]"));
    // The same key made a string first; a literal with more appended is only a prefix.
    collectMatches(keys, sources, {".cpp"}, std::regex(call + "krv::core::CString\\(" + key + "\\)[,)]"));
    return keys;
}

TEST(SampleDictionaryTest, HoldsEveryKeyTheCodeAndTheDataAskFor)
{
    game::test::CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start());
    const krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    ASSERT_NE(dictionary, nullptr);

    const std::set<std::string> fromData = dataKeys(std::filesystem::path(KRV_GAME_DATA_DIR) / "assets");
    const std::set<std::string> fromCode = codeKeys(std::filesystem::path(KRV_SOURCE_DIR) / "game");
    // The sample names its objects, and the code asks for its fixed texts.
    EXPECT_TRUE(fromData.count("Dam") == 1 && fromData.count("Metal_field") == 1);
    EXPECT_TRUE(fromCode.count("Objectives_count") == 1 && fromCode.count("Need") == 1);

    std::string missing;
    for (const auto* keys : {&fromData, &fromCode})
    {
        for (const std::string& key : *keys)
        {
            const std::string text =
                krv::platform::toUtf8(dictionary->lookup(krv::core::CString(key.c_str())).cStr());
            if (text == "%" + key + "%")
            {
                missing += (keys == &fromData ? "data: " : "code: ") + key + "\n";
            }
        }
    }
    EXPECT_EQ(missing, "");
}

} // namespace
