/*
 * Holds a named part of a texture and a reference on that texture until destroyed. The constructor
 * cuts the name into prefix, frame number and extension once. splitName() works backwards from the
 * end with one index, position, which each step leaves just before the part it took.
 */
#include "engine/content/AtlasTexture.h"

#include "engine/content/TextureContent.h"

namespace krv::scene
{

SAtlasTexture::SAtlasTexture(const content::SContentKey& key, content::CTextureContent* texture,
                             const core::CRect<f32>& uvRect, const core::CVector2d& offsetBefore,
                             const core::CVector2d& offsetAfter)
    : IContentObject(key), texture(texture), uvRect(uvRect), offsetBefore(offsetBefore),
      offsetAfter(offsetAfter)
{
    IReferenceCounted::addReferenceIfNotNull(texture);
    // Makes the content manager hand out this object by reference, not as a clone.
    contentFlags = content::ECOF_SHARED;
    splitName(key.getName(), namePrefix, frameNumber, nameExtension);
}

SAtlasTexture::~SAtlasTexture()
{
    safeDrop(texture);
}

void SAtlasTexture::splitName(const core::CStringW& name, core::CStringW& prefix, s32& frameNumber,
                              core::CStringW& extension)
{
    prefix = core::CStringW();
    extension = core::CStringW();
    frameNumber = -1;
    if (name.empty())
    {
        return;
    }
    const wchar* text = name.cStr();
    const s32 length = static_cast<s32>(name.length());

    // The extension starts at the last dot, unless that dot is the first character.
    s32 position = length - 1;
    while (position >= 0 && text[position] != u'.')
    {
        --position;
    }
    if (position > 0)
    {
        extension = name.subStringFrom(static_cast<u32>(position));
        --position;
    }

    // The digits right before the extension, read backwards.
    constexpr s64 largest = 0x7FFFFFFF;
    s64 value = 0;
    s64 weight = 1;
    bool digitRead = false;
    while (position >= 0 && text[position] >= u'0' && text[position] <= u'9')
    {
        // Ten digits are summed, up to weight 1000000000. Beyond them zeros change nothing, while
        // another digit pushes the value past the limit, so the frame ends as 0x7FFFFFFF.
        if (weight <= largest)
        {
            value += (text[position] - u'0') * weight;
            weight *= 10;
        }
        else if (text[position] != u'0')
        {
            value = largest + 1;
        }
        digitRead = true;
        --position;
    }
    if (digitRead)
    {
        frameNumber = static_cast<s32>(value > largest ? largest : value);
    }
    // For "walk12.png" position stops at 3, the k, so four characters remain.
    prefix = name.subString(0, position + 1);
}

} // namespace krv::scene
