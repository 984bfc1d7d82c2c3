#include "engine/scene/ScenePictures.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace krv;

namespace
{

std::vector<std::u16string> picturesOf(const std::u16string& text)
{
    // A copy without a terminator, so a read past the end shows under the sanitizers.
    const std::vector<wchar> units(text.begin(), text.end());
    const core::CArray<core::CStringW> found =
        scene::findScenePictures(io::SXmlSpan{units.data(), static_cast<u32>(units.size())});
    std::vector<std::u16string> names;
    for (u32 i = 0; i < found.size(); ++i)
        names.emplace_back(found[i].cStr(), found[i].length());
    return names;
}

} // namespace

TEST(ScenePictures, TheValuesOfAtlasTextureElementsOnceEach)
{
    struct Case
    {
        std::u16string text;
        std::vector<std::u16string> pictures;
    };
    const Case cases[] = {
        {u"<SceneNode><Properties><atlasTexture Name=\"AtlasTexture\" Value=\"../a.png\"/>"
         u"<string Name=\"Value\" Value=\"b.png\"/></Properties></SceneNode>",
         {u"../a.png"}},
        // In the order of the text, a name once, the Value wherever it stands among the attributes.
        {u"<atlasTexture Value='x.png' Name='A'/><atlasTexture Name='B' Value='y.png'/>"
         u"<atlasTexture Value='x.png'/>",
         {u"x.png", u"y.png"}},
        // Other elements that start alike, an empty value, no value, an entity, a cut tag.
        {u"<AtlasTextureCollection Value='c.katl'/><atlasTextures Value='d.png'/><atlasTexture Value=''/>"
         u"<atlasTexture Name='n'/><atlasTexture Value='&amp;.png'/><atlasTexture Value='cut",
         {}},
        {u"", {}},
        {u"<atlasTexture", {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(picturesOf(cases[i].text), cases[i].pictures) << "case " << i;
}
