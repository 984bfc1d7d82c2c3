/*
 * Turns the "Tutorial" document into the task list that the tutorial runs. load() hands each
 * element name to readTaskElement, where "Task" appends an empty task and the other known elements
 * fill in the last one, so the order of elements in the document matters. Start and finish
 * conditions become the type numbers and fields that isStartMet and isFinishMet test. Arrow
 * positions are resolved against the level's objects while reading, so these must already stand in
 * their places.
 */
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "game/level/LevelScene.h"
#include "game/level/LevelTutorial.h"
#include "game/level/XmlElements.h"
#include "game/objects/CastleNode.h"

using namespace krv;

namespace game
{

namespace
{

// A missing attribute reads as 0, so callers cannot tell it from a written 0.
s32 intAttribute(io::IXmlDocumentReader* reader, const char16_t* name)
{
    return reader->getAttributeInt(core::CStringW(name), 0);
}

// The resources of a "Start" or "Finish" element; metal and mana are never given.
SResources readResources(io::IXmlDocumentReader* reader)
{
    SResources resources;
    resources.food = intAttribute(reader, u"Food");
    resources.wood = intAttribute(reader, u"Wood");
    resources.stone = intAttribute(reader, u"Stone");
    resources.gold = intAttribute(reader, u"Gold");
    return resources;
}

void readStart(io::IXmlDocumentReader* reader, GTutorialTask& task)
{
    // An unknown Type matches no branch and leaves the task's start fields as they were.
    const core::CStringW& type = reader->getAttributeValue(core::CStringW(u"Type"));
    if (type == u"time")
    {
        task.startType = 0;
        task.startTime = intAttribute(reader, u"Value");
    }
    else if (type == u"resource")
    {
        task.startType = 1;
        task.startResources = readResources(reader);
    }
    else if (type == u"object")
    {
        task.startType = 2;
        task.startObject = intAttribute(reader, u"Value");
        task.startCount = intAttribute(reader, u"Count");
    }
    else if (type == u"2object")
    {
        task.startType = 3;
        task.startObject = intAttribute(reader, u"Value1");
        task.startObject2 = intAttribute(reader, u"Value2");
        // One entry of each kind is required; a Count on this element is not read.
        task.startCount = 1;
        task.startCount2 = 1;
    }
}

void readFinish(io::IXmlDocumentReader* reader, GTutorialTask& task)
{
    const core::CStringW& type = reader->getAttributeValue(core::CStringW(u"Type"));
    if (type == u"resource")
    {
        task.finishResources = readResources(reader);
    }
    else if (type == u"object")
    {
        task.finishObject = intAttribute(reader, u"Value");
    }
    else if (type == u"inequality")
    {
        task.finishOnChange = true;
    }
}

// Third numbers that name a fixed HUD target (or no arrow); any other means a place on the map.
bool isTargetCode(f32 value)
{
    // The eight codes of arrowTargetState plus -100 for no arrow; the two tables must be kept in
    // step.
    static const f32 codes[] = {-100.0f, -50.0f, -60.0f, -70.0f, -40.0f, -45.0f, -55.0f, -46.0f, -90.0f};
    for (f32 code : codes)
    {
        if (code == value)
        {
            return true;
        }
    }
    return false;
}

// The arrow points at a map node: its position is added and the arrow goes in front of the map.
void addNodePosition(core::CVector3d& arrow, const scene::CBaseNode* node)
{
    // Added, not assigned, so the position read before serves as an offset: 10, 20 with a node at
    // 300, 200 gives 310, 220. Setting z to 1000 also replaces a target code, so showArrow then
    // places the arrow by position.
    arrow += node->getPosition();
    arrow.z = 1000.0f;
}

} // namespace

void GLevelTutorial::readPosition(io::IXmlDocumentReader* reader, GTutorialTask& task) const
{
    const core::CStringW& text = reader->getAttributeValue(core::CStringW(u"3df"));
    if (!text.empty())
    {
        task.arrowPosition = core::parseVector3d(text.cStr());
        if (!isTargetCode(task.arrowPosition.z))
        {
            task.arrowPosition.z = 1000.0f;
        }
    }
    const s32 place = intAttribute(reader, u"Object_place_pos");
    const GCastleNode* castle = scene->getCastle();
    const GObjectNode* object = scene->getObjectAtPoint(place);
    // The castle is left out here and handled below, so at point 0 its position is not added
    // twice.
    if (object != nullptr && object != castle)
    {
        addNodePosition(task.arrowPosition, object);
    }
    if (place == 0 && castle != nullptr && castle->getPointIndex() == 0)
    {
        addNodePosition(task.arrowPosition, castle);
    }
}

void GLevelTutorial::readTaskElement(io::IXmlDocumentReader* reader, const core::CStringW& name)
{
    if (name == u"Task")
    {
        // The settings that follow apply to this task until the next "Task" element.
        tasks.pushBack(GTutorialTask());
        return;
    }
    const bool known = name == u"Start" || name == u"DisableObjects" || name == u"TextHint" ||
                       name == u"Duration" || name == u"Position" || name == u"Finish";
    // Unknown names leave before the empty-list test, so they give no warning even ahead of the
    // first task.
    if (!known)
    {
        return;
    }
    if (tasks.size() == 0)
    {
        core::CLogger::instance()->log(core::CStringW(u"Tutorial: \"") + name +
                                           u"\" before the first \"Task\", skipped",
                                       core::LogWarning);
        return;
    }
    GTutorialTask& task = tasks.getLast();
    if (name == u"Start")
    {
        readStart(reader, task);
    }
    else if (name == u"DisableObjects")
    {
        task.waitForClick = intAttribute(reader, u"Type") != 0;
    }
    else if (name == u"TextHint")
    {
        task.hintKey = reader->getAttributeValue(core::CStringW(u"Name"));
    }
    else if (name == u"Duration")
    {
        // A missing Value gives 0, not -1, so the task becomes a timed one that ends as soon as
        // the clock passes 0.
        task.duration = intAttribute(reader, u"Value");
    }
    else if (name == u"Position")
    {
        readPosition(reader, task);
    }
    else
    {
        // Only "Finish" is left here, since the test for known names let six through and five are
        // handled above. A new name in that test needs a branch of its own.
        readFinish(reader, task);
    }
}

void GLevelTutorial::load(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    forEachElement(reader, u"Tutorial", [&](const core::CStringW& name) { readTaskElement(reader, name); });
    // Tasks are appended to those already held, and the sequence begins at index 0. An empty
    // document gives -1, which makes update() skip the task tests.
    currentTask = tasks.size() > 0 ? 0 : -1;
}

} // namespace game
