/*
 * Builds atlas textures from a table of names and checks how the constructor splits each name,
 * along with the content flags, content type and offset it sets. No content manager or image is
 * needed, since the split works on the name in the key alone.
 */
#include "engine/video/AtlasTexture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/String.h"

using namespace krv;
using krv::core::CStringW;

namespace
{

// Comparing std::u16string compares the text; bare char16_t pointers would be compared by address.
std::u16string units(const CStringW& s)
{
    return std::u16string(s.cStr(), s.length());
}

} // namespace

// The name splits into prefix, frame number and extension; frames are the digits right before
// the extension's dot.
TEST(AtlasTextureTest, NameSplitsIntoPrefixFrameAndExtension)
{
    // A frame of -1 means none. The last dot decides even inside a folder name, so a.b/c7 gives
    // the extension .b/c7, and a name without a dot leaves prefix and extension empty.
    const struct
    {
        const char16_t* name;
        const char16_t* prefix;
        s32 frame;
        const char16_t* extension;
    } cases[] = {
        {u"anim/walk0012.png", u"anim/walk", 12, u".png"},
        {u"anim/walk.png", u"anim/walk", -1, u".png"},
        {u"walk0012", u"", -1, u""},
        {u"", u"", -1, u""},
        {u".png", u".", -1, u""},
        {u"7.png", u"", 7, u".png"},
        {u"a.b/c7", u"a", -1, u".b/c7"},
        {u"x.tar.gz", u"x.tar", -1, u".gz"},
        {u"f2147483647.png", u"f", 2147483647, u".png"},
        // Digits past the 32-bit range are no frame number, and they stay out of the prefix.
        {u"f2147483648.png", u"f", -1, u".png"},
        {u"f99999999999999999999999.png", u"f", -1, u".png"},
        {u"f00000000000000000000012.png", u"f", 12, u".png"},
    };
    for (const auto& c : cases)
    {
        scene::SAtlasTexture* texture = new scene::SAtlasTexture(
            content::SContentKey(nullptr, CStringW(c.name)), nullptr, core::CRect<f32>(0, 0, 1, 1),
            core::CVector2d(1, 2), core::CVector2d(3, 4));
        SCOPED_TRACE(core::CString(CStringW(c.name)).cStr());
        EXPECT_EQ(units(texture->namePrefix), c.prefix);
        EXPECT_EQ(texture->frameNumber, c.frame);
        EXPECT_EQ(units(texture->nameExtension), c.extension);
        EXPECT_EQ(texture->contentFlags, content::ECOF_SHARED);
        EXPECT_EQ(texture->getContentType(), content::makeContentType("atex"));
        EXPECT_EQ(texture->offsetAfter.y, 4.0f);
        texture->release();
    }
}
