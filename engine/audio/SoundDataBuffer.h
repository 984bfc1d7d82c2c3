#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::sound
{

class ISoundData;

// A whole sound decoded into memory.
class CSoundDataBuffer : public IReferenceCounted
{
public:
    // Rewinds the data and reads all its frames at once. Only when exactly its length comes back
    // are the fields and samples kept; otherwise the samples stay null and the fields 0. A sound too
    // large to hold in memory is not decoded either.
    explicit CSoundDataBuffer(ISoundData* data);
    ~CSoundDataBuffer() override;

    CSoundDataBuffer(const CSoundDataBuffer&) = delete;
    CSoundDataBuffer& operator=(const CSoundDataBuffer&) = delete;

    const core::CString& getName() const { return m_name; }
    s32 getChannels() const { return m_channels; }
    s32 getSampleRate() const { return m_sampleRate; }
    s32 getSampleFormat() const { return m_sampleFormat; }
    s32 getLength() const { return m_length; }
    const u8* getSamples() const { return m_samples; }
    // Bytes per sample × frames × channels.
    s32 getSize() const;

private:
    core::CString m_name;
    s32 m_channels = 0;
    s32 m_sampleRate = 0;
    s32 m_sampleFormat = 0;
    s32 m_length = 0;
    u8* m_samples = nullptr;
};

} // namespace krv::sound
