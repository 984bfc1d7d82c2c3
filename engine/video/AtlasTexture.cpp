#include "engine/video/AtlasTexture.h"

#include "engine/video/TextureContent.h"

namespace krv::scene
{

SAtlasTexture::SAtlasTexture(const content::SContentKey& key, content::CTextureContent* textureObject,
                             const core::CRect<f32>& rectangle, const core::CVector2d& before,
                             const core::CVector2d& after)
    : content::IContentObject(key), texture(textureObject), uvRect(rectangle), offsetBefore(before),
      offsetAfter(after), frameNumber(-1)
{
    IReferenceCounted::addReferenceIfNotNull(texture);
    contentFlags = content::ECOF_SHARED;

    const core::CStringW& name = key.getName();
    const wchar* units = name.cStr();
    const s32 length = static_cast<s32>(name.length());
    if (length == 0)
    {
        return;
    }

    // The extension starts at the last dot, unless that dot is the name's first character.
    s32 position = length - 1;
    while (position >= 0 && units[position] != u'.')
    {
        --position;
    }
    if (position > 0)
    {
        nameExtension = name.subStringFrom(static_cast<u32>(position));
        --position;
    }
    else if (position < 0)
    {
        // No dot: the scan ended before the first character, so there is no prefix and no frame.
        return;
    }

    // The digits right before the extension, read backwards.
    s64 number = 0;
    s64 weight = 1;
    bool tooLarge = false;
    s32 scan = position;
    while (scan >= 0 && units[scan] >= u'0' && units[scan] <= u'9')
    {
        const s64 digit = units[scan] - u'0';
        if (digit != 0 && !tooLarge)
        {
            number += digit * weight;
            // Past the 32-bit range the digits are no frame number; they stay out of the prefix.
            tooLarge = number > 0x7FFFFFFF;
        }
        if (weight <= 0x7FFFFFFF)
        {
            weight *= 10;
        }
        --scan;
    }
    if (scan < position && !tooLarge)
    {
        frameNumber = static_cast<s32>(number);
    }
    namePrefix = name.subString(0, scan + 1);
}

SAtlasTexture::~SAtlasTexture()
{
    safeDrop(texture);
}

} // namespace krv::scene
