/*
 * Expands the class-name macro for the two sound event classes.
 */
#include "engine/audio/SoundEvents.h"

namespace krv
{

KRV_EVENT_CLASS_NAME(CEventSound)
KRV_EVENT_CLASS_NAME(CEventSoundFinish)

} // namespace krv
