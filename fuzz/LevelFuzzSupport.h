/*
 * Gives a level's loading and game code just enough of a scene to run without the real game. A
 * target turns its bytes into a reader, lets the graph or another consumer load from it, and
 * drives the result against the stub level, which answers queries from plain fields. Those fields
 * are public, so a target changes the stock or the owned types directly and the next query sees
 * the new values. Points have to be loaded into the graph before the path walk has anything to
 * search.
 */
#pragma once

// What the fuzz targets of the level files share: a small level with a HUD, a castle on point 0
// and an object on point 1, whose stock and owned types the target changes between frames.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/NameRegistry.h"
#include "engine/io/XmlReader.h"
#include "engine/scene/BaseNode.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelPoint.h"

namespace krv::fuzz
{

// Deriving from the castle node lets one class serve both as the level's castle and as its
// ordinary object; only the kind and the point differ. Positions follow from the point: point 0
// lies at x 0 and point 1 at x 10, both at y 5.
class CFuzzObject : public game::GCastleNode
{
public:
    CFuzzObject(s32 kind, s32 point) : GCastleNode(content::SContentKey(), nullptr, nullptr)
    {
        objectType = game::kindFromCode(kind);
        pointIndex = point;
        setPosition(core::CVector3d(10.0f * point, 5.0f, 0.0f));
    }
};

// Owns one reference to each node, the graph and the profile, and drops them in the destructor.
// The getters hand out bare pointers without adding a reference, so what they return must not be
// used after the level is gone.
class CFuzzLevel : public game::ILevelScene
{
public:
    explicit CFuzzLevel(s32 level) : levelNumber(level)
    {
        hud = new scene::CBaseNode(content::SContentKey(), nullptr, nullptr);
        addNode("tutorial", hud);
        // The inner call runs first, so "text" becomes a child of "tutorial_list", which hangs
        // under the HUD.
        addNode("text", addNode("tutorial_list", hud));
        castle = new CFuzzObject(1, 0);
        object = new CFuzzObject(38, 1);
        profile = new CProfile(nullptr, core::CStringW(u"Fuzz"));
        profile->setBool("TutorialActive", true);
    }
    ~CFuzzLevel() override
    {
        profile->release();
        object->release();
        castle->release();
        hud->release();
        graph->release();
    }

    static scene::CBaseNode* addNode(const char* name, scene::CBaseNode* parent)
    {
        scene::CBaseNode* node = new scene::CBaseNode(content::SContentKey(), parent, nullptr);
        node->setName(core::CNameId(name));
        // Drops the creator's reference, so the returned pointer relies on the parent keeping the
        // node alive. The parent must therefore not be null.
        node->release();
        return node;
    }

    s32 getLevelNumber() const override { return levelNumber; }
    game::GGraphMov* getGraph() const override { return graph; }
    scene::CBaseNode* getInterfaceNode() const override { return hud; }
    CProfile* getCurrentProfile() const override { return profile; }
    game::SResources getResources() const override { return stock; }
    // Only the upper end is limited: 95 plus 10 gives 100, while a negative amount can take the
    // stock below zero.
    void addMana(s32 amount) override { stock.mana = std::min(100, stock.mana + amount); }
    void addOwnedType(s32 kind) override { owned.push_back(kind); }
    s32 countOwnedTypes(s32 kind) const override
    {
        return static_cast<s32>(std::count(owned.begin(), owned.end(), kind));
    }
    bool hasOwnedTypes(s32 kind, s32 count) const override
    {
        // Kind 100 is never reported as owned, even for a count of 0. For other kinds duplicates
        // add up, and a count of 0 is met by an empty list.
        return kind != 100 && countOwnedTypes(kind) >= count;
    }
    // The upgrade level is ignored; a building counts as soon as its kind is in the owned list.
    s32 countBuildings(s32 kind, s32 upgradeLevel) const override { return countOwnedTypes(kind); }
    u32 getObjectCount() const override { return 2; }
    game::GObjectNode* getObject(u32 index) const override
    {
        return index == 0 ? castle : index == 1 ? object : nullptr;
    }
    game::GObjectNode* getObjectAtPoint(s32 point) const override
    {
        return point == 0 ? castle : point == 1 ? object : nullptr;
    }
    game::GCastleNode* getCastle() const override { return castle; }
    void hideSkillButtons() override {}
    void hidePotionButtons() override {}
    void updateTaskColours() override {}
    void showNewObject(const game::GNewObjectRequest&) override {}
    void playCue(core::CNameId) override {}

    s32 levelNumber;
    game::GGraphMov* graph = new game::GGraphMov();
    scene::CBaseNode* hud = nullptr;
    CFuzzObject* castle = nullptr;
    CFuzzObject* object = nullptr;
    CProfile* profile = nullptr;
    game::SResources stock;
    std::vector<s32> owned;
};

// A reader over the fuzzer's bytes; the caller holds its one reference.
inline io::CXmlDocumentReader* xmlReader(const uint8_t* data, size_t size)
{
    io::CMemoryFile* file = inputFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    // Only the reader is handed back, so whatever it still needs of the file it must hold itself.
    file->release();
    return reader;
}

// Searches paths between the first points and asks every query, so a bad graph shows.
inline u64 walkGraph(game::GGraphMov* graph)
{
    u64 sum = 0;
    // Limits the work, since each pair is searched anew. Both loops run from -1 up to and
    // including this number: four points give 36 pairs, with -1 and 4 as invalid ids at either
    // end. From 12 points on it is 196 pairs.
    const s32 count = static_cast<s32>(std::min<u32>(graph->getPointCount(), 12));
    for (s32 a = -1; a <= count; ++a)
    {
        for (s32 b = -1; b <= count; ++b)
        {
            sum += graph->findPathIds(a, b).size();
            sum += graph->findPathPositions(a, b).size();
            sum += graph->isPathBlocked(a, b) ? 1 : 0;
        }
        // The ids outside the graph are expected to give null here, hence the test.
        if (game::GLevelPoint* point = graph->getPoint(a))
        {
            sum += static_cast<u64>(graph->findPointIndex(point->getPosition()));
        }
    }
    return sum;
}

} // namespace krv::fuzz
