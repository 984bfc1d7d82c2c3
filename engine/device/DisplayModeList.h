#pragma once

#include "engine/core/Array.h"
#include "engine/core/Dimension2d.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv::video
{

struct SDisplayModeEntry
{
    s32 width = 0;
    s32 height = 0;
    s32 bitsPerPixel = 0;

    bool operator==(const SDisplayModeEntry& other) const = default;
    // By width, then height, then bits.
    bool operator<(const SDisplayModeEntry& other) const
    {
        if (width != other.width)
        {
            return width < other.width;
        }
        if (height != other.height)
        {
            return height < other.height;
        }
        return bitsPerPixel < other.bitsPerPixel;
    }
};

// The display's modes, each once and sorted ascending; the desktop's mode; the resolution the
// display reports.
class CDisplayModeList : public IReferenceCounted
{
public:
    // An exact duplicate is ignored; otherwise the mode is appended and the list sorted again.
    void addMode(s32 width, s32 height, s32 bitsPerPixel);

    u32 getModeCount() const { return m_modes.size(); }
    const SDisplayModeEntry& getMode(u32 index) const { return m_modes[index]; }

    void setDesktopMode(s32 width, s32 height, s32 bitsPerPixel)
    {
        m_desktop = {width, height, bitsPerPixel};
    }
    const SDisplayModeEntry& getDesktopMode() const { return m_desktop; }
    core::CDimension2d getDesktopSize() const
    {
        return core::CDimension2d(m_desktop.width, m_desktop.height);
    }

    void setDisplayResolution(s32 width, s32 height, s32 bitsPerPixel)
    {
        m_resolution = {width, height, bitsPerPixel};
    }
    core::CDimension2d getDisplayResolution() const
    {
        return core::CDimension2d(m_resolution.width, m_resolution.height);
    }

private:
    core::CArray<SDisplayModeEntry> m_modes;
    SDisplayModeEntry m_desktop;
    SDisplayModeEntry m_resolution;
};

} // namespace krv::video
