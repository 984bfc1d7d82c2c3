/*
 * Checks that the user folder is built from the data home directory, the publisher and the title,
 * the names being read from a property collection the test goes on changing.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/device/ApplicationFileSystem.h"
#include "engine/properties/PropertyCollection.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tests/engine/io/ScratchFolder.h"
#include "tests/support/EnvironmentValue.h"

namespace krv
{
namespace
{

using test::narrow;

class ApplicationFileSystemTest : public ::testing::Test
{
protected:
    std::string scratch() const { return m_scratch.path().string(); }

    CScratchFolder m_scratch;
    std::optional<CEnvironmentValue> m_dataHome;
};

TEST_F(ApplicationFileSystemTest, NamesComeFromTheApplicationPropertiesItIsHanded)
{
    // Points the data home into the scratch folder, so the expected path does not depend on the
    // user's environment.
    m_dataHome.emplace("XDG_DATA_HOME", (scratch() + "/data").c_str());
    CPropertyCollection* properties = new CPropertyCollection();
    // The backslash acts as a folder separator: the one publisher name becomes the two levels
    // Studio/Label in the path.
    properties->setStringW("PublisherName", u"Studio\\Label");
    properties->setStringW("TitleName", u"Title");
    CApplicationFileSystem files(properties);
    EXPECT_EQ(narrow(files.getUserFolder()), scratch() + "/data/Studio/Label/Title");
    // Read on every call, so a name the game sets later counts.
    properties->setStringW("TitleName", u"Later");
    EXPECT_EQ(narrow(files.getUserFolder()), scratch() + "/data/Studio/Label/Later");
    properties->release();
}

} // namespace
} // namespace krv
