/*
 * Lets level code run without a loaded scene. CTestLevel answers the level interface from public
 * fields that a test fills beforehand, and keeps what the code under test calls back with, such as
 * cues and announcements, in other fields to be read afterwards. Its HUD is a small tree of
 * CProbeNode, found by name, and its map objects are CTestObject. The level owns its HUD, graph
 * and objects and releases them when it is destroyed; the profile and the castle stay the test's
 * own.
 */
#pragma once

// What the level tests stand on: XML readers over text, HUD nodes that record the states they
// play and the text they show, and a level that the tests fill by hand.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/NewObjectRequest.h"
#include "tests/support/TestFiles.h"

namespace game::test
{

// A reader over the text; the caller holds its one reference.
inline krv::io::CXmlDocumentReader* xmlReader(const std::string& text)
{
    krv::io::CMemoryFile* file =
        krv::test::memoryFileCopy(text.data(), text.size(), krv::core::CStringW(u"t.xml"));
    krv::io::CXmlDocumentReader* reader = new krv::io::CXmlDocumentReader(file);
    // Drops the local reference once the reader has been built over the file, which leaves the
    // reader as the one to keep it alive.
    file->release();
    return reader;
}

inline std::string narrow(const krv::core::CStringW& text)
{
    // The characters are copied into the returned string before the temporary CString is
    // destroyed.
    return krv::core::CString(text).cStr();
}

// A node that records the states played on it and shows a "Text" property.
class CProbeNode : public krv::scene::CBaseNode
{
public:
    CProbeNode(const char* name, krv::scene::CBaseNode* parent)
        : CBaseNode(krv::content::SContentKey(), parent, nullptr)
    {
        setName(krv::core::CNameId(name));
    }

    const krv::PropertyAccessorTable& getPropertyAccessors() const override
    {
        // Built once, on the first call, and shared by all probe nodes: the base node's properties
        // with Text added.
        static const krv::PropertyAccessorTable table =
            krv::buildPropertyAccessors(CBaseNode::getPropertyAccessors(), {{"Text", &setText, &getText}});
        return table;
    }

    // Only notes the name, in the order played. The base class is not called and the fallback
    // arguments are ignored, so a state the node does not have is recorded like any other.
    void setState(krv::core::CNameId state, krv::scene::FStateFallback, krv::core::CNameId) override
    {
        states.push_back(state.str().cStr());
    }

    // An empty string means that no state was played.
    std::string lastState() const { return states.empty() ? std::string() : states.back(); }

    std::vector<std::string> states;
    krv::core::CStringW text;

private:
    static void setText(krv::IObjectWithProperties* object, const krv::CPropertyDataPtr& value)
    {
        // A value that is not a wide string empties the text rather than leaving the old one.
        const auto* text = krv::propertyCast<krv::CPropertyDataStringW>(value.get());
        static_cast<CProbeNode*>(object)->text = text != nullptr ? text->getValue() : krv::core::CStringW();
    }
    static krv::CPropertyDataPtr getText(const krv::IObjectWithProperties* object)
    {
        return krv::CPropertyDataPtr(
            new krv::CPropertyDataStringW(static_cast<const CProbeNode*>(object)->text));
    }
};

// A map object the test places on a level point.
class CTestObject : public GCastleNode
{
public:
    // Each object is built as a castle node, whatever its kind; the kind it counts as is the one
    // converted from the code given here.
    CTestObject(krv::s32 kind, krv::s32 point, const krv::core::CVector3d& position)
        : GCastleNode(krv::content::SContentKey(), nullptr, nullptr)
    {
        objectType = game::kindFromCode(kind);
        pointIndex = point;
        setPosition(position);
    }
};

// A level filled by hand: its HUD holds the children the level support looks up.
class CTestLevel : public ILevelScene
{
public:
    // The panels are made first, because the three nodes added after the loop are hung under
    // panels looked up by name.
    explicit CTestLevel(krv::s32 level = 1) : levelNumber(level)
    {
        hud = new CProbeNode("hud", nullptr);
        for (const char* name :
             {"tutorial", "tutorial_list", "break_button", "build_panel", "food_text", "wood_text",
              "gold_text", "stone_text", "panel_top_right", "hero_human_button", "hero_golem_button",
              "hero_dragon_button", "hero_ghost_button"})
        {
            addNode(name, hud);
        }
        addNode("text", hudChild("tutorial_list"));
        addNode("arrow", hudChild("build_panel"));
        addNode("text_hint", hudChild("build_panel"));
    }
    // Releases the references the level holds. The castle and profile pointers are not touched, so
    // a test that sets them must release them itself.
    ~CTestLevel() override
    {
        for (GObjectNode* object : objects)
        {
            object->release();
        }
        hud->release();
        graph->release();
    }

    // Gives up its own reference at once, so the parent is what keeps the node alive. The parent
    // must not be null, and the returned pointer is good only as long as the parent holds the
    // node.
    static CProbeNode* addNode(const char* name, krv::scene::CBaseNode* parent)
    {
        CProbeNode* node = new CProbeNode(name, parent);
        node->release();
        return node;
    }
    CProbeNode* hudChild(const char* name) const
    {
        // The cast relies on the HUD's children being made by addNode; a node of another class
        // must not be hung there.
        return static_cast<CProbeNode*>(hud->findChild(krv::core::CNameId(name), 1));
    }
    // The level keeps the reference from the creation and releases it in its destructor; the
    // caller must not.
    CTestObject* addObject(krv::s32 kind, krv::s32 point, const krv::core::CVector3d& position = {})
    {
        CTestObject* object = new CTestObject(kind, point, position);
        objects.push_back(object);
        return object;
    }
    krv::s32 countCue(const char* name) const
    {
        return static_cast<krv::s32>(std::count(cues.begin(), cues.end(), std::string(name)));
    }

    krv::s32 getLevelNumber() const override { return levelNumber; }
    GGraphMov* getGraph() const override { return graph; }
    krv::scene::CBaseNode* getInterfaceNode() const override { return hud; }
    krv::CProfile* getCurrentProfile() const override { return profile; }
    // Returns a copy, so changing the result leaves the stock as it was.
    SResources getResources() const override { return stock; }
    // Capped at 100 like a full bar: 80 and 30 more gives 100, not 110. There is no lower limit.
    void addMana(krv::s32 amount) override { stock.mana = std::min(100, stock.mana + amount); }
    void addOwnedType(krv::s32 kind) override { owned.push_back(kind); }
    krv::s32 countOwnedTypes(krv::s32 kind) const override
    {
        return static_cast<krv::s32>(std::count(owned.begin(), owned.end(), kind));
    }
    bool hasOwnedTypes(krv::s32 kind, krv::s32 count) const override
    {
        // Kind 100 counts as not owned, even if it was added or the count asked for is 0. For the
        // other kinds a count of 0 is always met.
        return kind != 100 && countOwnedTypes(kind) >= count;
    }
    krv::s32 countBuildings(krv::s32 kind, krv::s32 upgradeLevel) const override
    {
        krv::s32 count = 0;
        for (const auto& [buildingKind, level] : buildings)
        {
            // Counts buildings at the asked level or above: with kind 5 standing at levels 1 and
            // 2, asking for level 2 gives 1 and asking for level 1 gives 2.
            count += buildingKind == kind && level >= upgradeLevel ? 1 : 0;
        }
        return count;
    }
    krv::u32 getObjectCount() const override { return static_cast<krv::u32>(objects.size()); }
    GObjectNode* getObject(krv::u32 index) const override
    {
        return index < objects.size() ? objects[index] : nullptr;
    }
    // When several objects share a point, the one added first is returned; null when the point is
    // empty.
    GObjectNode* getObjectAtPoint(krv::s32 point) const override
    {
        for (GObjectNode* object : objects)
        {
            if (object->getPointIndex() == point)
            {
                return object;
            }
        }
        return nullptr;
    }
    GCastleNode* getCastle() const override { return castle; }
    void hideSkillButtons() override { skillButtonsHidden = true; }
    void hidePotionButtons() override { potionButtonsHidden = true; }
    void updateTaskColours() override { ++taskColourUpdates; }
    void showNewObject(const GNewObjectRequest& request) override
    {
        // Kept as name and kind joined by a colon, such as Farm:2, so a test can compare one
        // string.
        announcements.push_back(std::string(request.name.cStr()) + ":" + std::to_string(request.kind));
    }
    void playCue(krv::core::CNameId cue) override { cues.push_back(cue.str().cStr()); }

    krv::s32 levelNumber;
    GGraphMov* graph = new GGraphMov();
    CProbeNode* hud = nullptr;
    krv::CProfile* profile = nullptr;
    SResources stock;
    std::vector<krv::s32> owned;
    // Building kind and upgrade level of each building standing.
    std::vector<std::pair<krv::s32, krv::s32>> buildings;
    // Holds one reference to each object, in the order added; getObject uses that order as its
    // index.
    std::vector<GObjectNode*> objects;
    GCastleNode* castle = nullptr;
    krv::s32 taskColourUpdates = 0;
    bool skillButtonsHidden = false;
    bool potionButtonsHidden = false;
    std::vector<std::string> announcements;
    std::vector<std::string> cues;
};

} // namespace game::test
