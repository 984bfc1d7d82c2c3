/*
 * Gives content processors their shared ground: an event table that routes the four device driver
 * events to overridable members, and base answers of false for them. A derived processor overrides
 * just the events of the driver it keeps. A helper hands a newly made processor over to the
 * processors manager.
 */
#include "engine/content/ContentProcessor.h"

#include "engine/core/Event.h"

namespace krv::content
{

CEventHandlerTable& IContentProcessor::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        // The entries name virtual members, so an override in a
                                        // derived class runs without a table of its own.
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

void registerOwnedProcessor(IContentProcessorsManager& manager, IContentProcessor* processor)
{
    if (processor == nullptr)
    {
        return;
    }
    manager.registerProcessor(processor);
    // When the manager ignored the processor because its type is served already, this drops the
    // last reference and destroys it.
    processor->release();
}

} // namespace krv::content
