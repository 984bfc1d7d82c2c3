/*
 * Keeps one counted reference on the current video driver, from construction to destruction, and
 * trades it when the device's driver events arrive. A null driver, at construction or in the
 * create event, is stored without taking a reference.
 */
#include "engine/video/VideoDriverProcessor.h"

#include "engine/core/Event.h"
#include "engine/video/VideoDriver.h"

namespace krv::content
{

CVideoDriverProcessor::CVideoDriverProcessor(video::IVideoDriver* videoDriver) : m_videoDriver(videoDriver)
{
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    // Or-ing keeps the categories already chosen.
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CVideoDriverProcessor::~CVideoDriverProcessor()
{
    safeDrop(m_videoDriver);
}

bool CVideoDriverProcessor::OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*)
{
    safeDrop(m_videoDriver);
    return false;
}

bool CVideoDriverProcessor::OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event)
{
    safeDrop(m_videoDriver);
    m_videoDriver = event->driver;
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    return false;
}

} // namespace krv::content
