/*
 * Feeds small XML texts from memory to the logo list and the game configuration and checks what
 * they keep. The helpers build the XML and wrap it in a document reader, so a test shows its whole
 * input next to the expected values. The cases centre on input that is absent, of the wrong type,
 * repeated or cut short, because the readers answer it with fixed values instead of an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ReferenceHolder.h"
#include "engine/io/XmlReader.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LogosConfig.h"
#include "tests/support/TestFiles.h"

namespace
{

// The result owns the reader. Callers pass on its raw pointer with get(), which is valid for that
// call because the temporary holder lives until the end of the full statement.
krv::CReferenceHolder<krv::io::CXmlDocumentReader> readerOf(const std::string& text)
{
    krv::CReferenceHolder<krv::io::IInputFile> file(
        krv::test::memoryFileCopy(text.data(), text.size(), u"test.xml"));
    return krv::CReferenceHolder<krv::io::CXmlDocumentReader>(new krv::io::CXmlDocumentReader(file.get()));
}

std::string wide(const krv::core::CStringW& text)
{
    return krv::core::CString(text).cStr();
}

// Wraps the properties in the nesting the configuration reads, so object("x", "Skill") gives
// <Skill><Properties>x</Properties></Skill>.
std::string object(const std::string& properties, const char* element = "Object")
{
    return std::string("<") + element + "><Properties>" + properties + "</Properties></" + element + ">";
}

// Builds a price as an array of text items, one stringw element per amount, in the order given.
// The number of items matters to the reader, so tests can also pass too few.
std::string price(const char* name, std::initializer_list<const char*> items)
{
    std::string text = std::string("<stringwArray Name=\"") + name + "\">";
    for (const char* item : items)
    {
        text += std::string("<stringw Value=\"") + item + "\"/>";
    }
    return text + "</stringwArray>";
}

} // namespace

TEST(LogosConfigTest, ReadsLogosAndLinksWithTheReadersRules)
{
    // Six Logo elements would be one too many to expect here: the four inside Logos count,
    // including the one nested in Other, while the one after the closing tag does not. MMLogo goes
    // to the separate list of links.
    game::GLogosConfig config;
    config.read(readerOf("<?xml version=\"1.0\"?><Logos>"
                         "<Logo Image=\"logos/a.png\" Time=\"1500\" Skippable=\"true\"/>"
                         "<Logo Image=\"logos/b.png\"/>"
                         "<Logo Image=\"logos/c.png\" Time=\"soon\" Skippable=\"True\"/>"
                         "<Other><Logo Image=\"logos/inside.png\" Time=\"5\" Skippable=\"true\"/></Other>"
                         "<MMLogo Image=\"logos/link.png\" Pos=\"10;20\" URL=\"https://example.org\"/>"
                         "</Logos><Logo Image=\"logos/after.png\"/>")
                    .get());
    // Stops the test on a wrong count, because the loop below uses each entry without a null
    // check.
    ASSERT_EQ(config.getLogoCount(), 4u);
    const struct
    {
        const char* image;
        int time;
        bool skippable;
    } expected[] = {
        {"logos/a.png", 1500, true},
        // Absent attributes read as 0 and false, not the entry's own defaults.
        {"logos/b.png", 0, false},
        // Not a number, and the wrong case of "true".
        {"logos/c.png", 0, false},
        // Elements count wherever they stand inside Logos.
        {"logos/inside.png", 5, true},
    };
    for (krv::u32 i = 0; i < 4; ++i)
    {
        const game::SLogoEntry* entry = config.getLogo(i);
        EXPECT_EQ(wide(entry->Image), expected[i].image);
        EXPECT_EQ(entry->Time, expected[i].time) << expected[i].image;
        EXPECT_EQ(entry->Skippable, expected[i].skippable) << expected[i].image;
    }
    ASSERT_EQ(config.getLinkCount(), 1u);
    // The text "10;20" is split at the semicolon into x 10 and y 20.
    EXPECT_EQ(config.getLink(0)->Pos.x, 10.0f);
    EXPECT_EQ(config.getLink(0)->Pos.y, 20.0f);
    EXPECT_STREQ(config.getLink(0)->URL.cStr(), "https://example.org");
    // With four entries the last index is 3, so 4 is the first one outside and gives null.
    EXPECT_EQ(config.getLogo(4), nullptr);
}

TEST(LogosConfigTest, ReadsAppendAndBrokenDocumentsStopQuietly)
{
    // One object reads every document in turn, so entries must add up and a bad document must not
    // lose those read before it.
    game::GLogosConfig config;
    config.read(readerOf("<Logos><Logo Image=\"one.png\" Time=\"1\"/></Logos>").get());
    config.read(readerOf("<Logos><Logo Image=\"two.png\" Time=\"2\"/>").get()); // never closed
    config.read(readerOf("<Logos><Logo Image=\"three.png\" Time=\"3\"").get()); // cut inside a tag
    config.read(readerOf("").get());
    config.read(nullptr);
    // Only a lower bound: the first two logos are complete elements, while the third is cut inside
    // its tag and may or may not leave an entry.
    ASSERT_GE(config.getLogoCount(), 2u);
    EXPECT_EQ(wide(config.getLogo(0)->Image), "one.png");
    EXPECT_EQ(wide(config.getLogo(1)->Image), "two.png");
    // Removing the first entry moves the others down, so two.png goes from index 1 to 0.
    config.removeFirstLogo();
    EXPECT_EQ(wide(config.getLogo(0)->Image), "two.png");
}

TEST(GameConfigurationTest, DescriptorsTakeTypedValuesAndFiveItemPrices)
{
    game::GGameConfiguration configuration;
    configuration.load(
        readerOf(
            "<?xml version=\"1.0\"?><Level>"
            // The level's own settings change nothing.
            "<Properties><string Name=\"type\" Value=\"ignored\"/></Properties>" +
            object("<string Name=\"type\" Value=\"farm\"/><string Name=\"name\" Value=\"Farm\"/>"
                   "<int Name=\"need_food\" Value=\"5\"/><float Name=\"need_wood\" Value=\"3\"/>"
                   "<int Name=\"working_time\" Value=\"2500\"/><bool Name=\"hero_repair\" Value=\"true\"/>"
                   "<int Name=\"ghost_break\" Value=\"1\"/><float Name=\"ratio\" Value=\"0.5\"/>" +
                   price("build_price", {"10", "20", "30", "40", "50"}) +
                   price("upgrade1_price", {"1", "2", "3"}) +
                   "<stringw Name=\"repair_price\" Value=\"7\"/>") +
            object("<string Name=\"type\" Value=\"farm\"/><int Name=\"need_food\" Value=\"99\"/>") +
            object("<int Name=\"type\" Value=\"7\"/><int Name=\"ratio\" Value=\"2\"/>", "Skill") +
            "<Object/><Object><Other/></Object></Level>")
            .get());
    // The two farm rows and the Skill row count, whatever their element is called. The two Object
    // elements without Properties add nothing, and a repeated type still adds its row.
    EXPECT_EQ(configuration.getDescriptorCount(), 3u);

    const game::SObjectDescriptor farm = configuration.findDescriptor("farm");
    EXPECT_STREQ(farm.name.cStr(), "Farm");
    // The first row of a type wins.
    EXPECT_EQ(farm.need_food, 5);
    // A typed field of another type is 0, not its default.
    EXPECT_EQ(farm.need_wood, 0);
    // Values of the declared type are taken as written. ghost_break is a bool given as an int, so
    // its 1 reads as false.
    EXPECT_EQ(farm.working_time, 2500);
    EXPECT_TRUE(farm.hero_repair);
    EXPECT_FALSE(farm.ghost_break);
    EXPECT_EQ(farm.ratio, 0.5f);
    // CD_timer is absent from the XML and keeps its default of 10000, unlike need_wood, which is
    // present with the wrong type and becomes 0.
    EXPECT_EQ(farm.CD_timer, 10000);
    // Five items fill the first five amounts and the sixth stays 0. A list of three items, or a
    // single text instead of an array, gives a price of zeros rather than a partly filled one.
    EXPECT_TRUE(farm.build_price.equals({10, 20, 30, 40, 50, 0}));
    EXPECT_TRUE(farm.upgrade1_price.equals({}));
    EXPECT_TRUE(farm.repair_price.equals({}));

    // Text fields take any type's text; a float field of another type is 0.
    const game::SObjectDescriptor skill = configuration.findDescriptor("7");
    EXPECT_EQ(skill.ratio, 0.0f);

    // Unknown types (and case matters) give the default row.
    for (const char* type : {"castle", "Farm", ""})
    {
        // "Farm" is the name of a row but not its type, so it must miss: the lookup compares types
        // only.
        const game::SObjectDescriptor fallback = configuration.findDescriptor(type);
        EXPECT_STREQ(fallback.type.cStr(), "dam") << type;
        EXPECT_EQ(fallback.working_time, 3000);
        EXPECT_EQ(fallback.CD_timer, 10000);
        EXPECT_EQ(fallback.income_resource_count, 1);
        EXPECT_EQ(fallback.bonus_hero, 100);
        EXPECT_EQ(fallback.need_object_type, 100);
        EXPECT_EQ(fallback.ratio, 1.0f);
    }
}

// Amounts and times fall to 0, even working_time and CD_timer, whose defaults are 3000 and 10000.
// need_object_type and bonus_hero go to 100 instead, the value they have in the default row.
TEST(GameConfigurationTest, ClearRequirementsKeepsTextsPricesAndIncome)
{
    game::SObjectDescriptor descriptor;
    descriptor.need_food = descriptor.need_mana = 4;
    descriptor.need_object_type = 3;
    descriptor.people_count = 2;
    descriptor.bonus_hero = 1;
    descriptor.income = 9;
    descriptor.build_price.gold = 8;
    descriptor.stage = 2;
    descriptor.clearRequirements();
    EXPECT_TRUE(descriptor.getNeeds().equals({}));
    EXPECT_EQ(descriptor.need_object_type, 100);
    EXPECT_EQ(descriptor.people_count, 0);
    EXPECT_EQ(descriptor.bonus_hero, 100);
    EXPECT_EQ(descriptor.working_time, 0);
    EXPECT_EQ(descriptor.CD_timer, 0);
    EXPECT_EQ(descriptor.income, 9);
    EXPECT_EQ(descriptor.build_price.gold, 8);
    EXPECT_EQ(descriptor.stage, 2);
    EXPECT_STREQ(descriptor.type.cStr(), "dam");
}

// A null reader and a document cut inside its first property must both be survived, and a lookup
// still answers with a row of type "dam".
TEST(GameConfigurationTest, NoReaderMeansOnlyDefaults)
{
    game::GGameConfiguration configuration;
    configuration.load(nullptr);
    configuration.load(readerOf("<Level><Object><Properties><int Name=\"need_food\"").get());
    EXPECT_STREQ(configuration.findDescriptor("dam").type.cStr(), "dam");
}
