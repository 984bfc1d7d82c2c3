// The pictures and atlases the build draws, read back through the engine, and the generator's
// promises: one description always gives the same bytes, and a description it cannot read stops it
// with the line named.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/ReferenceHolder.h"
#include "engine/ui/AtlasTextureCollection.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/support/BuiltAssets.h"

namespace krv::test
{
namespace
{

// The process id keeps test runs that go on at the same time out of each other's folders. Only the
// path is made here, so the caller has to create the folder and remove it.
std::filesystem::path scratchFolder(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

// Runs artgen on the description into the folder; its exit code, and what it said in err.
int runArtgen(const std::string& description, const std::string& output, std::string* err = nullptr)
{
    // The log lies beside the output folder, not in it, so the folder holds only what artgen
    // draws. Creating the output folder also creates the parent that the log needs.
    const std::string log = output + ".log";
    std::filesystem::create_directories(output);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is the child's standard error. It is opened in the child before artgen starts,
    // so the test's own error stream stays as it is.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The argument array must end with a null pointer, and its strings must live until posix_spawn
    // returns. The casts are there because the call takes pointers to non-const characters.
    char* const arguments[] = {const_cast<char*>(KRV_ARTGEN), const_cast<char*>(description.c_str()),
                               const_cast<char*>(output.c_str()), nullptr};
    pid_t child = 0;
    // If the spawn fails, this value stays. It does not read as a normal exit, so the function
    // then returns -1.
    int status = -1;
    if (posix_spawn(&child, KRV_ARTGEN, &actions, nullptr, arguments, environ) == 0)
    {
        // The wait comes before the log is read, so that artgen has written all its messages by
        // then.
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (err != nullptr)
    {
        *err = contentsOf(log);
    }
    std::filesystem::remove(log);
    // A child ended by a signal gives -1, which differs from artgen's own codes 0, 1 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using ArtgenTest = CBuiltAssetsTest;

} // namespace

// The holder keeps the collection while the cut-outs are asked for by their bare names, with no
// path to the atlas.
TEST_F(ArtgenTest, TheEngineReadsTheDrawnAtlasAndItsCutOuts)
{
    CReferenceHolder<content::CAtlasTextureCollection> collection(
        manager->createContent<content::CAtlasTextureCollection>(
            u"atlasCollection/atlasCollectionMainMenu.xml", false));
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->getFileCount(), 1u);
    ASSERT_NE(collection->getImageTexture(0), nullptr);
    const core::CDimension2d page = collection->getImageTexture(0)->texture->getSize();
    EXPECT_EQ(page.width, 512);
    ASSERT_EQ(collection->getAtlasTextureCount(), 3u);
    // Each cut-out has the size its line gives and lies on the page.
    const struct
    {
        const char16_t* name;
        float width;
        float height;
    } expected[] = {{u"menu_button", 240, 64}, {u"menu_button_hover", 240, 64}, {u"menu_panel", 200, 200}};
    for (const auto& e : expected)
    {
        CReferenceHolder<scene::SAtlasTexture> texture(
            manager->createContent<scene::SAtlasTexture>(e.name, false));
        ASSERT_TRUE(texture) << core::CString(core::CStringW(e.name)).cStr();
        const core::CRect<f32>& uv = texture->uvRect;
        // The rectangle is in fractions of the page, so multiplying by the page size gives pixels
        // back: 240 pixels on a page 512 wide are 0.46875. The tolerance is a hundredth of a
        // pixel, for float rounding.
        EXPECT_NEAR((uv.x2 - uv.x1) * page.width, e.width, 0.01f);
        EXPECT_NEAR((uv.y2 - uv.y1) * page.height, e.height, 0.01f);
        EXPECT_GE(uv.x1, 0.0f);
        EXPECT_LE(uv.x2, 1.0f);
        EXPECT_LE(uv.y2, 1.0f);
    }
}

TEST_F(ArtgenTest, TheSameDescriptionGivesTheSameBytes)
{
    const std::filesystem::path scratch = scratchFolder("artgen-test");
    // The second run reads the build's own description, so its files can be compared with the ones
    // the build has already made.
    ASSERT_EQ(runArtgen(KRV_ART_DESCRIPTION, scratch.string()), 0);
    for (const char* path :
         {"images/cursor.png", "images/loading/background.png", "atlasCollection/atlasMainMenu_0.png",
          "atlasCollection/atlasCollectionMainMenu.xml"})
    {
        const std::string built = contentsOf(std::filesystem::path(KRV_ASSETS_BUILD_DIR) / path);
        // Two empty strings would compare equal, so the built file must first prove to have
        // content.
        EXPECT_FALSE(built.empty()) << path;
        EXPECT_EQ(built, contentsOf(scratch / path)) << path;
    }
    std::filesystem::remove_all(scratch);
}

TEST(ArtgenDescriptionTest, UnreadableLinesStopTheGeneratorAndNameTheLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"# fine\nsquare size=4x4\n", ":2: unknown or incomplete statement \"square\""},
        {"sprite name=a size=4x4\n", ":1: unknown or incomplete statement \"sprite\""},
        {"image path=a.png size=4by4\n", ":1: unknown or incomplete statement \"image\""},
        {"image path=a.png size=0x4\n", ":1: unknown or incomplete statement \"image\""},
        {"image path=a.png size=4x4 fill=red\n", ":1: unknown or incomplete statement \"image\""},
        {"image path=a.png size=4x4 shape=star\n", ":1: unknown or incomplete statement \"image\""},
        {"image path=a.png size=4x4 label=\"open\n", ":1: cannot read the line"},
        {"image path=a.png size=4x4 loose\n", ":1: cannot read the line"},
        {"atlas path=a.xml page=a.png width=16\nsprite name=wide size=40x4\n", "does not fit on the page"},
    };
    const std::filesystem::path scratch = scratchFolder("artgen-bad");
    for (const auto& c : cases)
    {
        const std::string description = (scratch / "bad.txt").string();
        std::filesystem::create_directories(scratch);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // artgen opens it.
        std::ofstream(description) << c.text;
        std::string err;
        EXPECT_EQ(runArtgen(description, (scratch / "out").string(), &err), 1) << c.text;
        // The message is searched for as a part, because artgen puts its name and the path of the
        // description in front.
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << "\n" << err;
    }
    std::filesystem::remove_all(scratch);
}

} // namespace krv::test
