#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::sound
{

class CSoundCue;
class CSoundManager;

// The cues of one sound pack file, content of type 'sndp' handed out shared. The game loads
// "sounds/SoundPack.xml" once, registers its cues with the sound manager and lets the pack go;
// the cues live on in the manager.
class CSoundPack : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::ECT_SOUND_PACK;

    explicit CSoundPack(const content::SContentKey& key);
    // Releases every cue.
    ~CSoundPack() override;

    CSoundPack(const CSoundPack&) = delete;
    CSoundPack& operator=(const CSoundPack&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads every "SoundCue" element up to the closing "SoundPack" tag; the cues load their sounds
    // through the content manager of the pack's key.
    void readXml(io::IXmlDocumentReader* reader);
    // addCue for every cue in list order; a cue whose name is registered already stays out.
    void registerCues(CSoundManager* manager);
    // removeCue for every cue in list order.
    void unregisterCues(CSoundManager* manager);

    u32 getCueCount() const { return m_cues.size(); }
    CSoundCue* getCue(u32 index) const { return m_cues[index]; }

private:
    core::CArray<CSoundCue*> m_cues;
};

} // namespace krv::sound
