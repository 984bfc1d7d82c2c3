/*
 * Translates between desktop coordinates and the window's client area, and keeps the last known
 * pointer position. Reads and moves both add the window's outer corner and the cached frame
 * border, then end in setSinglePosition, which stores the result. The border is measured only in
 * setFullscreen, so that must run again whenever the window's frame changes; until its first call
 * the border counts as zero.
 */
#include "engine/device/MouseCursor.h"

#include <new>

#include "engine/platform/SdlVideo.h"
#include "engine/video/SoftwareImage.h"

namespace krv
{

CMouseCursor::CMouseCursor(platform::CWindow* window) : m_window(window) {}

void CMouseCursor::setFullscreen(bool fullscreen)
{
    m_fullscreen = fullscreen;
    if (fullscreen || m_window == nullptr)
    {
        m_borderX = 0;
        m_borderY = 0;
    }
    else
    {
        m_window->getFrameSize(m_borderX, m_borderY);
    }
}

void CMouseCursor::setVisible(bool visible)
{
    if (visible == m_visible)
    {
        return;
    }
    m_visible = visible;
    platform::showCursor(visible);
    // The position is read before it is written back, so the pointer is put where it is now rather
    // than where it was last recorded.
    updatePosition();
    setPosition(m_position);
}

void CMouseCursor::setPosition(const video::SPosition2d& position)
{
    s32 left = 0, top = 0, width = 0, height = 0;
    if (m_window != nullptr && m_window->getOuterRect(left, top, width, height))
    {
        platform::warpMouseGlobal(left + m_borderX + position.x, top + m_borderY + position.y);
    }
    // Stored even when there is no window to warp over, and as requested, not as read back.
    setSinglePosition(position);
}

void CMouseCursor::updatePosition()
{
    video::SPosition2d position(-1, -1);
    s32 left = 0, top = 0, width = 0, height = 0;
    s32 x = 0, y = 0;
    if (m_window != nullptr && m_window->getOuterRect(left, top, width, height) &&
        platform::getGlobalMousePosition(x, y))
    {
        // The inverse of setPosition: with the window at 100, a border of 8 and the pointer at
        // 150, x becomes 42.
        position = video::SPosition2d(x - m_borderX - left, y - m_borderY - top);
    }
    setSinglePosition(position);
}

void CMouseCursor::setSinglePosition(const video::SPosition2d& position)
{
    m_position = position;
    m_positions.clear();
    m_positions.pushBack(position);
}

void CMouseCursor::getPositionList(core::CArray<video::SPosition2d>& positions) const
{
    positions = m_positions;
}

void CMouseCursor::setCursorImage(video::CSoftwareImage* image, s32 hotSpotX, s32 hotSpotY)
{
    if (m_window != nullptr)
    {
        if (image == nullptr || image->getData() == nullptr)
        {
            m_window->setDefaultCursor();
        }
        else
        {
            const core::CDimension2d& size = image->getSize();
            const u64 count = static_cast<u64>(size.width) * static_cast<u64>(size.height);
            // An image of zero area or a failed allocation leaves pixels null, and the window then
            // keeps its present shape.
            u32* pixels = count != 0 ? new (std::nothrow) u32[count] : nullptr;
            if (pixels != nullptr)
            {
                image->copyTo(pixels, size.width, size.height, video::ECF_A8R8G8B8);
                m_window->setCursorArgb(pixels, size.width, size.height, hotSpotX, hotSpotY);
                // Freed right after the call, so setCursorArgb must not hold on to the buffer.
                delete[] pixels;
            }
        }
    }

    // The pointer is nudged away and back so that the new shape shows at once.
    updatePosition();
    s32 left = 0, top = 0, width = 0, height = 0;
    if (m_window != nullptr && m_window->getOuterRect(left, top, width, height))
    {
        const s32 x = left + m_borderX + m_position.x;
        const s32 y = top + m_borderY + m_position.y;
        platform::warpMouseGlobal(x + 1, y + 1);
        platform::warpMouseGlobal(x, y);
    }
}

} // namespace krv
