/*
 * Fills the level graph from XML or from scene nodes, then adds the level's settings and
 * objectives. The path and graph files share one walker, whose two flags choose the elements that
 * count; edges are read from both. Points have to exist before the edges that name them, so the
 * points are loaded first. Properties overwrite just the fields they name, and objectives are
 * passed on to the object created in the constructor.
 */
#include "game/level/GraphMov.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/BaseNode.h"
#include "game/level/LevelObjectives.h"
#include "game/level/XmlElements.h"
#include "game/objects/LevelPoint.h"

using namespace krv;

namespace game
{

GGraphMov::GGraphMov() : objectives(new GLevelObjectives()) {}

// Gives up the reference that the constructor got from new; the objectives are released, not
// deleted directly.
GGraphMov::~GGraphMov()
{
    objectives->release();
}

namespace
{

// An int property; 0 when the value is of another type.
void applyInt(const CPropertyCollection& properties, const char* key, s32& field)
{
    // A missing key leaves the field as it was, so a level file needs to name just the settings it
    // changes.
    if (properties.has(key))
    {
        field = properties.getInt(key);
    }
}

// A bool property; false when the value is of another type.
void applyBool(const CPropertyCollection& properties, const char* key, bool& field)
{
    if (properties.has(key))
    {
        field = properties.getBool(key);
    }
}

} // namespace

// Takes points and edges; properties or objectives in this file are ignored.
void GGraphMov::readPathFile(io::IXmlDocumentReader* reader)
{
    readLevelFile(reader, true, false);
}

// Takes edges, properties and objectives. A "pos" element here is ignored, so the edges can join
// only points loaded earlier.
void GGraphMov::readGraphFile(io::IXmlDocumentReader* reader)
{
    readLevelFile(reader, false, true);
}

void GGraphMov::readLevelFile(io::IXmlDocumentReader* reader, bool withPoints, bool withLevelData)
{
    // A null reader leaves the graph unchanged.
    if (reader == nullptr)
    {
        return;
    }
    forEachElement(reader, u"LevelPaths",
                   [&](const core::CStringW& name)
                   {
                       if (name == u"edge")
                       {
                           // Resolved at once, not after the walk, so in the path file an edge
                           // must stand below both of its "pos" elements.
                           readEdge(reader);
                       }
                       else if (withPoints && name == u"pos")
                       {
                           const core::CVector3d position = core::parseVector3d(
                               reader->getAttributeValue(core::CStringW(u"point")).cStr());
                           addPoint(position, reader->getAttributeInt(core::CStringW(u"ID"), 0));
                       }
                       else if (withLevelData && name == u"Properties")
                       {
                           // A temporary holder: its values are copied into the graph's fields by
                           // readProperties() before it is released.
                           CPropertyCollection* properties = new CPropertyCollection();
                           properties->readXml(reader);
                           readProperties(*properties);
                           properties->release();
                       }
                       else if (withLevelData && name == u"Objectives")
                       {
                           // Replaces the objectives read so far, so a second "Objectives" element
                           // would discard those of the first.
                           objectives->read(reader);
                       }
                   });
}

void GGraphMov::readEdge(io::IXmlDocumentReader* reader)
{
    const s32 id1 = reader->getAttributeInt(core::CStringW(u"ID1"), 0);
    const s32 id2 = reader->getAttributeInt(core::CStringW(u"ID2"), 0);
    GLevelPoint* first = getPoint(id1);
    GLevelPoint* second = getPoint(id2);
    // Both ends are checked before either list changes, so no one-way link is left behind.
    if (first == nullptr || second == nullptr)
    {
        core::CLogger::instance()->log(core::CString("Level graph: edge ") + core::CString(id1) + "-" +
                                           core::CString(id2) + " names no point, skipped",
                                       core::LogWarning);
        return;
    }
    // Each end lists the other: an edge from 3 to 7 puts 7 among the neighbours of 3 and 3 among
    // those of 7.
    first->neighbours.pushBack(second);
    second->neighbours.pushBack(first);
    // Moves on with each joined edge; a skipped edge leaves it unchanged.
    ++adjacencyVersion;
}

s32 GGraphMov::readPositions(scene::CBaseNode* node)
{
    if (node == nullptr)
    {
        return 0;
    }
    // This is the number of children, which is also the result; it does not tell how many of them
    // addPoint() accepted.
    const u32 count = node->getChildCount();
    for (u32 i = 0; i < count; ++i)
    {
        scene::CBaseNode* child = node->getChild(i);
        // The ID comes from the child's name and not from its place among the children, so
        // renaming a node in the scene changes the point it stands for.
        addPoint(child->getPosition(), child->getName().str().toInt());
    }
    return static_cast<s32>(count);
}

void GGraphMov::readProperties(const CPropertyCollection& properties)
{
    applyInt(properties, "gold_timing", goldTiming);
    applyInt(properties, "silver_timing", silverTiming);
    applyInt(properties, "bronze_timing", bronzeTiming);
    applyInt(properties, "startGold", startGold);
    applyInt(properties, "startWood", startWood);
    applyInt(properties, "startFood", startFood);
    applyInt(properties, "startStone", startStone);
    applyInt(properties, "startMetal", startMetal);
    applyBool(properties, "farm_button", farmButton);
    applyBool(properties, "mill_button", millButton);
    applyBool(properties, "lumbercamp_button", lumbercampButton);
    applyBool(properties, "factory_button", factoryButton);
    applyBool(properties, "mine_button", mineButton);
    applyBool(properties, "human_button", humanButton);
    applyBool(properties, "golem_button", golemButton);
    applyBool(properties, "dragon_button", dragonButton);
    applyBool(properties, "ghost_button", ghostButton);
    applyBool(properties, "need_run_away", needRunAway);
}

} // namespace game
