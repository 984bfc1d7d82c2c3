/*
 * Connects the brewing screen to a GBrewingPot, which holds the flower and bottle counts. Entering
 * binds the pot to the scene's nodes and reads the profile; presses, recognised by node name, then
 * add flowers, empty the pot or brew. The pot goes back to the profile after each successful brew
 * and again on leaving. The arrow node is played along the way to point at the next step.
 */
#include "game/scenes/HerbScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneEvents.h"
#include "game/app/GameController.h"
#include "game/app/IntRange.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The level whose scripted object opens the scene (index 4, level 5) teaches the speed potion.
constexpr krv::s32 TEACHING_LEVEL_INDEX = 4;

// Without a controller the answer is -1, which equals no level index and so never counts as the
// teaching level.
krv::s32 levelIndex()
{
    return g_gameController != nullptr ? g_gameController->getLevelIndex() : -1;
}

} // namespace

GHerbScene::GHerbScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // Escape and Enter go back to the level.
    backOnKey = true;
}

krv::CEventHandlerTable& GHerbScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GHerbScene::clone(krv::scene::CBaseNode* parent,
                                         krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GHerbScene>(parent, sceneManager);
}

const krv::core::CStringW& GHerbScene::getClassName() const
{
    static const krv::core::CStringW className(u"GHerbScene");
    return className;
}

// Gives null until the scene has been entered once, since that is when the root is set.
krv::scene::CBaseNode* GHerbScene::node(const char* name) const
{
    return sceneRoot != nullptr ? nodes::find(sceneRoot, name) : nullptr;
}

bool GHerbScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (event->to == this)
    {
        sceneRoot = nodes::find(this, "Scene");
        // The pot needs its nodes before the show calls below can display any counts.
        pot.setNodes(sceneRoot, "");
        if (profile != nullptr)
        {
            pot.read(*profile);
        }
        else
        {
            krv::core::logLine(krv::core::LogWarning,
                               "The brewing scene has no current player; it brews nothing");
        }
        pot.showFlowerCounts();
        pot.showBottleCounts();
        return true;
    }
    if (event->from == this)
    {
        // Emptied before the save, so that the profile never receives the counts of a half-filled
        // pot.
        pot.empty();
        save(true);
        return true;
    }
    return false;
}

bool GHerbScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    return GBaseScene::OnEventSceneNotifyNavigateDone(event) || event->to == this;
}

// Without a current player nothing is written. The hint flag is set only when leaving on the
// teaching level, and before the background save starts, so it goes out with the counts.
void GHerbScene::save(bool leaving)
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (profile == nullptr)
    {
        return;
    }
    pot.write(*profile);
    if (leaving && levelIndex() == TEACHING_LEVEL_INDEX)
    {
        profile->setBool("bottle_hint", true);
    }
    profile->saveInBackground();
}

bool GHerbScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::scene::CBaseNode* pressed = event->node;
    const krv::core::CString name = pressed != nullptr ? pressed->getName().str() : krv::core::CString();
    // A negative colour means the name is not a flower button, and the chain goes on to the other
    // names.
    if (const krv::s32 colour = GBrewingPot::colourOf(name, "_button"); colour >= 0)
    {
        // A refused flower changes nothing on screen, but the press still counts as handled.
        if (!pot.add(colour))
        {
            return true;
        }
        // The arrow moves to the brew button when this flower fills the pot, except for yellow.
        if (colour != GBrewingPot::YELLOW && pot.total() == GBrewingPot::SIZE)
        {
            GBaseScene::playNodeState(node("arrow"), "button");
        }
        pot.showAdded(pressed, colour);
    }
    else if (name == "cancel_herb_button")
    {
        const bool teaching = levelIndex() == TEACHING_LEVEL_INDEX;
        // Starting over points the arrow back at the flower still needed: the "flower" state while
        // the teaching level has no red bottle, "blue_flower" elsewhere while there is no blue
        // one.
        if (teaching && pot.bottles(GBrewingPot::RED) == 0)
        {
            GBaseScene::playNodeState(node("arrow"), "flower");
        }
        else if (!teaching && pot.bottles(GBrewingPot::BLUE) == 0)
        {
            GBaseScene::playNodeState(node("arrow"), "blue_flower");
        }
        pot.empty();
        pot.setHint("Cook_hint_default");
        pot.showEmpty();
    }
    else if (name == "ok_herb_button")
    {
        brewPotion();
    }
    else if (name == "ExitButton")
    {
        // The scene teaches brewing: it lets the player go once a red or a blue bottle is made.
        if (pot.bottles(GBrewingPot::RED) > 0 || pot.bottles(GBrewingPot::BLUE) > 0)
        {
            navigateBack(0, stateNavBackFrom(), stateNavBackTo());
        }
    }
    else
    {
        return false;
    }
    return true;
}

void GHerbScene::brewPotion()
{
    // A negative result means nothing was brewed, so there is no bottle to show, count or save.
    const krv::s32 brewed = pot.brew();
    if (brewed < 0)
    {
        return;
    }
    pot.showBrewed(brewed);
    GBaseScene::playNodeState(node("arrow"), "exit");
    if (krv::CProfile* profile = GBaseScene::currentProfile())
    {
        profile->setInt("achiv5", addClamped(profile->getInt("achiv5"), 1));
    }
    // The brew count, the new bottle and the spent flowers reach the file together.
    save(false);
    pot.showEmpty();
}

bool GHerbScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* hovered = event->newNode;
    // -1 covers both no node and a node that is not a bottle; the bubble is then left as it is.
    const krv::s32 colour =
        hovered != nullptr ? GBrewingPot::colourOf(hovered->getName().str(), "_bottle") : -1;
    if (colour >= 0)
    {
        pot.showBubble(node("bubble"), hovered, colour, 0.0f);
    }
    return true;
}

bool GHerbScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    // Hides the bubble whichever node lost the hover, since all bottles share the one.
    nodes::show(node("bubble"), false);
    return true;
}

bool GHerbScene::execute(krv::u32)
{
    return true;
}

} // namespace game
