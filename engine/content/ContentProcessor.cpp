#include "engine/content/ContentProcessor.h"

#include "engine/scene/Event.h"

namespace krv::content
{

CEventHandlerTable& IContentProcessor::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&IContentProcessor::OnEventSystemDeviceVideoDriverRelease>();
                                        own.add<&IContentProcessor::OnEventSystemDeviceVideoDriverCreate>();
                                        own.add<&IContentProcessor::OnEventSystemDeviceAudioDriverRelease>();
                                        own.add<&IContentProcessor::OnEventSystemDeviceAudioDriverCreate>();
                                    });
    return table;
}

bool IContentProcessor::OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*)
{
    return false;
}

bool IContentProcessor::OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate*)
{
    return false;
}

bool IContentProcessor::OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease*)
{
    return false;
}

bool IContentProcessor::OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate*)
{
    return false;
}

} // namespace krv::content
