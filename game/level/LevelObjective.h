#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
}

namespace game
{

class ILevelScene;

// One objective of a level, read from an "Objective" element of the graph file. The kinds differ
// in what completes them; all show a title and a progress line in the HUD.
class ILevelObjective
{
public:
    virtual ~ILevelObjective() = default;

    virtual void update() = 0;
    virtual bool isComplete(const ILevelScene* scene) const = 0;
    virtual krv::core::CStringW getTitle(const ILevelScene* scene) const = 0;
    virtual krv::core::CStringW getProgressText(const ILevelScene* scene) const = 0;
    // The objective's text as the level starts, before anything counts (for the briefing).
    krv::core::CStringW getStartText() const { return progressText(0); }
    // The dictionary key of the objective text.
    virtual krv::core::CStringW getInfoKey() const { return krv::core::CStringW(); }
    // Reads the attributes of the reader's "Objective" element.
    virtual void read(krv::io::IXmlDocumentReader* reader) = 0;
    virtual bool isDone() const { return false; }
    virtual void setDone(bool done) {}
    virtual krv::s32 getObjectType() const { return 100; }
    virtual bool isVisible() const { return true; }
    virtual bool isRed() const { return false; }

protected:
    // The attributes every kind reads: Value, InfoStr (with the title made from it), Object,
    // Invisible and RedColor.
    void readCommon(krv::io::IXmlDocumentReader* reader);
    // A number attribute with its fraction dropped toward zero.
    static krv::s32 readNumber(krv::io::IXmlDocumentReader* reader, const char16_t* name);
    // The title for a target of 1; otherwise the objective text with what is still missing.
    krv::core::CStringW progressText(krv::s32 currentCount) const;

    krv::s32 targetValue = 0;
    krv::core::CStringW title;
    krv::core::CStringW infoKey;
    krv::s32 objectType = 0;
    bool visible = true;
    bool red = false;
};

} // namespace game
