#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::video
{
class IVideoDriver;
}

namespace krv::content
{

// The base of the processors that keep the video driver: the device's driver events hand them
// the new driver (event 11, a reference taken) and take the old one away (event 10). Neither
// consumes the event. The processor's inherited event table calls these overrides.
class CVideoDriverProcessor : public IContentProcessor
{
public:
    // Takes a reference on the driver (null allowed) and sets the device bit of the mask.
    explicit CVideoDriverProcessor(video::IVideoDriver* videoDriver);
    ~CVideoDriverProcessor() override;

    CVideoDriverProcessor(const CVideoDriverProcessor&) = delete;
    CVideoDriverProcessor& operator=(const CVideoDriverProcessor&) = delete;

    bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease* event) override;
    bool OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event) override;

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver; }

protected:
    video::IVideoDriver* m_videoDriver;
};

} // namespace krv::content
