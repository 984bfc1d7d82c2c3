/*
 * Keeps a level's objectives in two lists, shown and hidden, and owns every objective in them.
 * Reading fills both lists by visibility; revealing moves an objective from the hidden list to the
 * shown one. Lookups by object type take the first match. Pointers handed out stay owned here and
 * end with a new read, a removal or the destructor.
 */
#include "game/level/LevelObjectives.h"

#include "engine/io/XmlReader.h"
#include "game/level/BuildingObjective.h"
#include "game/level/LevelScene.h"
#include "game/level/TempObjective.h"
#include "game/level/UniversalObjective.h"
#include "game/level/XmlElements.h"

using namespace krv;

namespace game
{

namespace
{

// The caller owns the new objective. An unknown type gives null, and read() then skips the element
// without counting it.
ILevelObjective* createObjective(const core::CStringW& type)
{
    if (type == u"Obj_universal")
    {
        return new GUniversalObjective();
    }
    if (type == u"Obj_temp")
    {
        return new GTempObjective();
    }
    if (type == u"Obj_building")
    {
        return new GBuildingObjective();
    }
    return nullptr;
}

s32 indexOfType(const core::CArray<ILevelObjective*>& list, s32 objectType)
{
    for (u32 i = 0; i < list.size(); ++i)
    {
        if (list[i]->getObjectType() == objectType)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

} // namespace

GLevelObjectives::~GLevelObjectives()
{
    deleteAll();
}

void GLevelObjectives::deleteAll()
{
    for (u32 i = 0; i < shownObjectives.size(); ++i)
    {
        delete shownObjectives[i];
    }
    for (u32 i = 0; i < hiddenObjectives.size(); ++i)
    {
        delete hiddenObjectives[i];
    }
    // Emptied after the deletes, because read() also comes through here and the destructor would
    // otherwise delete the same objectives again.
    shownObjectives.setUsed(0);
    hiddenObjectives.setUsed(0);
}

void GLevelObjectives::read(io::IXmlDocumentReader* reader)
{
    // Hidden objectives go as well, and the count starts again with what this element holds.
    deleteAll();
    // Reset before the early return, so a null reader or an empty element leaves a count of 0 and
    // no objectives.
    totalCount = 0;
    if (reader == nullptr || reader->isEmptyElement())
    {
        return;
    }
    forEachElement(reader, u"Objectives",
                   [&](const core::CStringW& name)
                   {
                       if (name != u"Objective")
                       {
                           return;
                       }
                       ILevelObjective* objective =
                           createObjective(reader->getAttributeValue(core::CStringW(u"Type")));
                       if (objective == nullptr)
                       {
                           return;
                       }
                       // Has to come before the visibility test below, since isVisible() may
                       // depend on the attributes read here.
                       objective->read(reader);
                       ++totalCount;
                       (objective->isVisible() ? shownObjectives : hiddenObjectives).pushBack(objective);
                   });
}

// Searches the shown list alone; a hidden objective gives null until it is revealed.
ILevelObjective* GLevelObjectives::findObjective(s32 objectType) const
{
    const s32 index = indexOfType(shownObjectives, objectType);
    return index < 0 ? nullptr : shownObjectives[index];
}

void GLevelObjectives::moveToEnd(s32 objectType)
{
    const s32 index = indexOfType(shownObjectives, objectType);
    if (index < 0)
    {
        return;
    }
    // The pointer is kept before the erase, which drops the list entry without deleting the
    // objective. With types 1, 2, 3, moving 1 gives 2, 3, 1.
    ILevelObjective* objective = shownObjectives[index];
    shownObjectives.erase(index);
    shownObjectives.pushBack(objective);
}

void GLevelObjectives::revealObjective(s32 objectType, bool atFront, ILevelScene* scene)
{
    const s32 index = indexOfType(hiddenObjectives, objectType);
    // An objective that is already shown, or was never read, is not in the hidden list, so the
    // call does nothing.
    if (index < 0)
    {
        return;
    }
    ILevelObjective* objective = hiddenObjectives[index];
    if (atFront)
    {
        shownObjectives.pushFront(objective);
        if (scene != nullptr)
        {
            scene->updateTaskColours();
        }
    }
    else
    {
        shownObjectives.pushBack(objective);
    }
    // Ownership passes to the shown list; the objective itself is not deleted.
    hiddenObjectives.erase(index);
}

ILevelObjective* GLevelObjectives::getShownObjective(u32 index) const
{
    return index < shownObjectives.size() ? shownObjectives[index] : nullptr;
}

// Deletes the objective, so pointers to it from findObjective() or getShownObjective() must not be
// used afterwards. Later objectives move down by one index, and totalCount keeps its value.
void GLevelObjectives::removeShownObjective(u32 index)
{
    if (index < shownObjectives.size())
    {
        delete shownObjectives[index];
        shownObjectives.erase(index);
    }
}

} // namespace game
