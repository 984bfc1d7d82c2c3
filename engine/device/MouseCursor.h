#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/video/Position2d.h"

namespace krv::platform
{
class CWindow;
} // namespace krv::platform

namespace krv::video
{
class CSoftwareImage;
} // namespace krv::video

namespace krv
{

// The mouse pointer over the device window: shown or hidden, moved, its position relative to the
// client area (refreshed by the frame step), and its shape made from an image.
class CMouseCursor : public IReferenceCounted
{
public:
    // Over the device window, which must outlive the cursor; null gives a cursor that only keeps
    // its state (every position reads as unknown).
    explicit CMouseCursor(platform::CWindow* window);
    ~CMouseCursor() override = default;

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return m_visible; }
    // Moves the pointer to the point of the client area.
    virtual void setPosition(const video::SPosition2d& position);
    virtual video::SPosition2d getPosition() const { return m_position; }
    // Reads the pointer; (-1, -1) when the window's place cannot be read.
    virtual void updatePosition();
    virtual void getPositionList(core::CArray<video::SPosition2d>& positions) const;
    // After any update it holds exactly the current position.
    virtual const core::CArray<video::SPosition2d>& positionList() const { return m_positions; }
    // The image (any colour format) becomes the pointer's shape with its hot spot; null or an
    // image without pixels brings back the standard arrow.
    virtual void setCursorImage(video::CSoftwareImage* image, s32 hotSpotX, s32 hotSpotY);

    // Full screen has no frame; a framed window's client area sits inside its frame and caption.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return m_fullscreen; }

private:
    void setSinglePosition(const video::SPosition2d& position);

    video::SPosition2d m_position;
    core::CArray<video::SPosition2d> m_positions;
    bool m_visible = true;
    bool m_fullscreen = true;
    platform::CWindow* m_window;
    s32 m_borderX = 0;
    s32 m_borderY = 0;
};

} // namespace krv
