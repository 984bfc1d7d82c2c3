/*
 * Builds the cues of a sound pack from XML and holds one reference on each until the pack is
 * destroyed. readXml fills the list; registerCues and unregisterCues then walk it against a
 * manager. The manager takes references of its own, so registered cues outlive the pack.
 */
#include "engine/audio/SoundPack.h"

#include <new>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/io/XmlReader.h"

namespace krv::sound
{

CSoundPack::CSoundPack(const content::SContentKey& key) : content::IContentObject(key)
{
    contentFlags = content::ECOF_SHARED;
}

CSoundPack::~CSoundPack()
{
    for (u32 i = 0; i < m_cues.size(); ++i)
    {
        m_cues[i]->release();
    }
    m_cues.clear();
}

void CSoundPack::readXml(io::IXmlDocumentReader* reader)
{
    static const core::CStringW cueElement(u"SoundCue");
    static const core::CStringW packElement(u"SoundPack");
    static const core::CStringW nameAttribute(u"Name");

    if (reader == nullptr)
    {
        return;
    }
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        // The closing tag ends the walk, so whatever follows the pack in the document stays
        // unread.
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == packElement)
        {
            break;
        }
        if (type != io::XNT_ELEMENT || reader->getNodeName() != cueElement)
        {
            continue;
        }
        // Each character narrowed to its low byte.
        const core::CNameId name(core::CString(reader->getAttributeValue(nameAttribute)));
        CSoundCue* cue = new (std::nothrow) CSoundCue(name);
        if (cue == nullptr)
        {
            return;
        }
        // The cue reads on from the same reader, which stands on its start tag here; the loop
        // continues from wherever the cue leaves it.
        cue->readXml(reader, contentKey.contentManager);
        // The list takes over the reference the cue was created with, so none is added.
        m_cues.pushBack(cue);
    }
}

void CSoundPack::registerCues(CSoundManager* manager)
{
    if (manager == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < m_cues.size(); ++i)
    {
        manager->addCue(m_cues[i]);
    }
}

void CSoundPack::unregisterCues(CSoundManager* manager)
{
    if (manager == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < m_cues.size(); ++i)
    {
        manager->removeCue(m_cues[i]);
    }
}

} // namespace krv::sound
