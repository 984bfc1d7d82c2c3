/*
 * Adds display modes one by one, comparing all three fields, so equal sizes with different depths
 * coexist.
 */
#include "engine/device/DisplayModeList.h"

namespace krv::video
{

void CDisplayModeList::addMode(s32 width, s32 height, s32 bitsPerPixel)
{
    const SDisplayModeEntry mode{width, height, bitsPerPixel};
    if (m_modes.linearSearch(mode) >= 0)
    {
        return;
    }
    m_modes.pushBack(mode);
    m_modes.sort();
}

} // namespace krv::video
