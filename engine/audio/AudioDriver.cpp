/*
 * Provides one event table shared by the audio drivers, set up on first use from IEventHandler's
 * table plus onUpdate.
 */
#include "engine/audio/AudioDriver.h"

#include "engine/core/Event.h"

namespace krv::sound
{

CEventHandlerTable& IAudioDriver::getEventTable()
{
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own) { own.add<&IAudioDriver::onUpdate>(); });
    return table;
}

} // namespace krv::sound
