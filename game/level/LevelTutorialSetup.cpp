/*
 * Adapts a level to its number: limits in the graph, parts of the HUD shown or hidden, extra mana,
 * and on level 4 a road drawn at random. applyLevelSetup leads: it has applyLevelSwitches set the
 * graph first, then works on the HUD and castle through the scene. Level numbers without a case
 * are left as they are. The switches are only ever set, never put back, so they build on whatever
 * values the graph already holds.
 */
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Random.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

using namespace krv;

namespace game
{

namespace
{

// The HUD of the level-11 family shows neither the stock, the hero's forms nor its skills.
void hideStockAndForms(ILevelScene* scene)
{
    scene::CBaseNode* hud = scene->getInterfaceNode();
    static const char* const hidden[] = {
        "food_text",    "wood_text",         "gold_text",         "stone_text",         "panel_top_right",
        "break_button", "hero_human_button", "hero_golem_button", "hero_dragon_button", "hero_ghost_button"};
    for (const char* name : hidden)
    {
        setNodeVisible(findDirectChild(hud, name), false);
    }
    // The skill buttons are not in the list of names above; the scene hides them itself.
    scene->hideSkillButtons();
}

} // namespace

// Makes one of the level's crossings the right one by renaming its "false_road" child; the others
// keep that name.
void GLevelTutorial::chooseTrueRoad()
{
    // Gives 0, 1 or 2, which counts on three crossings. With only two on the map, a draw of 2
    // matches none and no road is renamed.
    const u32 drawn = CEngineServices::instance().getRandomGenerator()->next() % 3;
    u32 crossing = 0;
    for (u32 i = 0; i < scene->getObjectCount(); ++i)
    {
        GObjectNode* object = scene->getObject(i);
        if (object == nullptr || object->getObjectType() != Kind::BigTreeDam)
        {
            continue;
        }
        // Counts crossings, not list positions: for a draw of 1, the first BigTreeDam raises the
        // count to 1 and the second one is taken, whatever other objects lie between.
        if (crossing == drawn)
        {
            if (scene::CBaseNode* road = findDirectChild(object, "false_road"))
            {
                road->setName(core::CNameId("true_road"));
            }
            // Leaves even when the drawn crossing has no "false_road" child; no other crossing is
            // tried in its place.
            return;
        }
        ++crossing;
    }
}

void GLevelTutorial::applyLevelSwitches(s32 levelNumber, GGraphMov* graph)
{
    if (graph == nullptr)
    {
        return;
    }
    switch (levelNumber)
    {
        case 2:
        case 3:
        case 1003:
        case 10003:
            // Buildings and the castle stay at their first level.
            graph->maxUpgradeLevel = 1;
            break;
        case 10033:
            graph->maxUpgradeLevel = 1;
            graph->castleUpgradeAllowed = true;
            break;
        case 10034:
            graph->maxUpgradeLevel = 1;
            graph->castleUpgradeAllowed = true;
            graph->skillsDisabled = true;
            break;
        default:
            break;
    }
}

void GLevelTutorial::applyLevelSetup()
{
    // Copes with a scene that has no graph, so the HUD work below is done either way.
    applyLevelSwitches(levelNumber, scene->getGraph());
    scene::CBaseNode* hud = scene->getInterfaceNode();
    switch (levelNumber)
    {
        case 1:
            setNodeVisible(findDirectChild(hud, "break_button"), false);
            break;
        case 2:
            setNodeVisible(findDirectChild(findDirectChild(hud, "build_panel"), "arrow"), true);
            break;
        case 3:
        case 1003:
        case 10003:
            if (GCastleNode* castle = scene->getCastle())
            {
                // The castle's "upgrade" has moved under the level's "Scene" by now.
                setNodeVisible(castle->getUpgradeNode(), false);
            }
            break;
        case 4:
        {
            // Meant to run once for a scene: a second call would draw again and could rename a
            // second road.
            chooseTrueRoad();
            scene::CBaseNode* panel = findDirectChild(hud, "build_panel");
            scene::CBaseNode* arrow = findDirectChild(panel, "arrow");
            setNodeVisible(arrow, true);
            playNodeState(arrow, "workers");
            playNodeState(findDirectChild(panel, "text_hint"), "work");
            break;
        }
        case 11:
        case 10011:
            // Level 1011 hides the same controls but gets no mana, hence its separate case.
            scene->addMana(30);
            hideStockAndForms(scene);
            break;
        case 1011:
            hideStockAndForms(scene);
            break;
        case 13:
        case 1013:
        case 10013:
        {
            const CProfile* profile = scene->getCurrentProfile();
            // The button is only ever shown here; without the profile or its flag it keeps the
            // state it had.
            if (profile != nullptr && profile->getBool("dragon_mode"))
            {
                setNodeVisible(findDirectChild(hud, "hero_dragon_button"), true);
            }
            break;
        }
        default:
            break;
    }
}

} // namespace game
