/*
 * Releases newly opened sound data that has no frames and returns null instead.
 */
#include "engine/audio/SoundLoader.h"

#include "engine/audio/SoundData.h"

namespace krv::sound
{

ISoundData* ISoundLoader::openUsable(ISoundData* data)
{
    if (data->getLength() == 0)
    {
        data->release();
        return nullptr;
    }
    return data;
}

} // namespace krv::sound
