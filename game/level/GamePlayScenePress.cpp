// Presses in the level: every pressed control reaches the scene as a press notification, and its
// name decides what happens. Guards come first (the first click, the win, a blocking tutorial), then
// the first matching row: the build panel, the pause menu, the tutorial hint, the level-specific
// buttons, map objects and the castle, break mode, the hero's forms and the potions.
#include <cstring>

#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectSkillNode.h"

namespace game
{

namespace
{

// The speed stages of the level-eleven conveyor, 0 to 3.
constexpr krv::s32 CONVEYOR_TOP_STAGE = 3;
constexpr krv::u32 POTION_MANA = 100;
constexpr krv::s32 FARM_KIND = 5;

void logInfoLine(const krv::core::CString& text)
{
    krv::core::CLogger::instance()->log(text.cStr(), krv::core::LogInfo);
}

// Accepts a null node, which matches no name. The whole name has to be equal, including case.
bool named(const krv::scene::CBaseNode* node, const char* name)
{
    return node != nullptr && std::strcmp(node->getName().str().cStr(), name) == 0;
}

bool namedAny(const krv::scene::CBaseNode* node, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        if (named(node, name))
        {
            return true;
        }
    }
    return false;
}

// The node itself must not be null; a node without a parent gives an empty name.
krv::core::CString parentName(const krv::scene::CBaseNode* node)
{
    const krv::scene::CBaseNode* parent = node->getParent();
    return parent != nullptr ? parent->getName().str() : krv::core::CString();
}

// A null node or one that is no control is left alone, so callers can pass the result of a child
// lookup unchecked.
void setButtonEnabled(krv::scene::CBaseNode* node, bool enabled)
{
    if (auto* control = dynamic_cast<krv::scene::CControlNode*>(node))
    {
        control->setEnabled(enabled);
    }
}

} // namespace

bool GGamePlayScene::OnEventSceneNotifyPressPreview(krv::CEventSceneNotifyPressPreview*)
{
    logInfoLine("press preview");
    return true;
}

// Nothing happens on this event; the press is acted on in OnEventSceneNotifyPress.
bool GGamePlayScene::OnEventScenePress(krv::CEventScenePress*)
{
    return true;
}

bool GGamePlayScene::OnEventScenePressedSet(krv::CEventScenePressedSet*)
{
    return true;
}

// Sends a press to the one handler that fits and returns true on all paths, whether or not a
// handler did anything with it.
bool GGamePlayScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::scene::CBaseNode* pressed = event->node;
    if (pressed == nullptr)
    {
        return true;
    }
    const auto* pressedControl = dynamic_cast<const krv::scene::CControlNode*>(pressed);
    logInfoLine(krv::core::CString("OnEventSceneNotifyPress ") + pressed->getName().str() + " " +
                (pressedControl != nullptr ? pressedControl->getTemplateName() : krv::core::CString()) +
                " parent name: " + parentName(pressed));
    // Stands ahead of the guards, so the start text goes away even if the tutorial blocks this
    // press. The click is not used up: it goes on to act on whatever it hit.
    if (awaitingFirstClick)
    {
        awaitingFirstClick = false;
        setNodeVisible(hudChild("start_level_text"), false);
    }
    if (levelWon || (tutorial != nullptr && tutorial->isBlockingInput()))
    {
        return true;
    }
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    // A press on the panel's own background is dropped here; further down it would count as any
    // other press with the panel open and close it.
    if (pressed == panel)
    {
        return true;
    }

    // An open panel takes all remaining presses, whatever they hit, so pressing "menu_button" then
    // closes the panel and does not open the pause menu. This is why the test comes before the
    // other rows.
    if (named(pressed, "ok_building_button") || named(pressed, "break_building_button") ||
        namedAny(pressed, {"mill_button", "farm_button", "mine_button", "lumber_button", "factory_button"}) ||
        named(pressed, "back_building_button") || (panel != nullptr && panel->isVisible()))
    {
        pressBuildPanel(pressed);
    }
    else if (named(pressed, "menu_button"))
    {
        krv::CDevice* dev = krv::CDevice::getExistingInstance();
        if (dev != nullptr && dev->getSoundManager() != nullptr)
        {
            dev->getSoundManager()->playCue(buttonClickCue(), true, 0);
        }
        openPauseMenu();
    }
    else if (named(pressed, "tutorial_list"))
    {
        if (tutorial != nullptr)
        {
            tutorial->onHintPressed();
        }
    }
    else if (namedAny(pressed, {"11_evade", "11_inc_speed", "11_dec_speed"}))
    {
        pressLevelElevenButton(pressed);
    }
    else if (!pressSkillButton(pressed) && !pressObjectOrCastle(pressed))
    {
        // Reached when neither a skill button nor an object or the castle took the press. By then
        // pressObjectOrCastle has cancelled the skills, so a press on a HUD button ends them as
        // well.
        pressHudButton(pressed);
    }
    return true;
}

// Returns true once the button belongs to a skill, even if the skill refuses to start, so the
// press is not tried on map objects too.
bool GGamePlayScene::pressSkillButton(krv::scene::CBaseNode* pressed)
{
    GObjectSkillNode* skill = skillOfButton(pressed);
    if (skill == nullptr)
    {
        return false;
    }
    skill->onPress();
    // While the "tutorial" pointer is in its "skill" state, pressing a skill button also counts as
    // pressing the hint. pressPotion puts the pointer in that state after the first mana potion.
    const krv::scene::CBaseNode* pointer = hudChild("tutorial");
    const krv::scene::CNodeState* state = pointer != nullptr ? pointer->getCurrentState() : nullptr;
    if (state != nullptr && state->getNameId() == nameId("skill") && tutorial != nullptr)
    {
        tutorial->onHintPressed();
    }
    return true;
}

void GGamePlayScene::pressHudButton(krv::scene::CBaseNode* pressed)
{
    if (named(pressed, "break_button"))
    {
        breakMode = true;
        setCursor(Cursor::Build);
    }
    else if (named(pressed, "hero_human_button"))
    {
        // The human form passes Item::None, so nothing is added to the owned types; the three
        // others record their use.
        pressHeroForm(0, Item::None);
    }
    else if (named(pressed, "hero_golem_button"))
    {
        pressHeroForm(1, Item::GolemUsed);
    }
    else if (named(pressed, "hero_dragon_button"))
    {
        pressHeroForm(2, Item::DragonUsed);
    }
    else if (named(pressed, "hero_ghost_button"))
    {
        pressHeroForm(3, Item::GhostUsed);
    }
    else if (namedAny(pressed, {"blue", "red", "yellow"}))
    {
        pressPotion(pressed);
    }
    else if (krv::scene::CBaseNode* potion = shownPotion(pressed))
    {
        // The press hit the slot around the pictures, so the potion visible inside it is used in
        // its place.
        pressPotion(potion);
    }
}

krv::scene::CBaseNode* GGamePlayScene::shownPotion(krv::scene::CBaseNode* slot)
{
    // A click lands on the slot, the control that holds the three potion pictures; the one it
    // shows is the potion taken.
    if (slot == nullptr || std::string(slot->getName().str().cStr()).rfind("potion", 0) != 0)
    {
        // The name has to begin with "potion": "potion2" goes on, "my_potion" does not.
        return nullptr;
    }
    // Should more than one picture be visible, the first in this order is taken.
    for (const char* colour : {"blue", "red", "yellow"})
    {
        krv::scene::CBaseNode* potion = findDirectChild(slot, colour);
        if (potion != nullptr && potion->isVisible())
        {
            return potion;
        }
    }
    return nullptr;
}

void GGamePlayScene::openPauseMenu()
{
    navigateTo(krv::core::CString("scenes/GameMenuScene.kscn"), 1, stateNavFrom(), stateNavTo());
}

// Works on buildPanelBuilding, the building the panel was opened for, and on its pending kind,
// where 0 means that nothing is chosen. A kind button sets the kind, the confirm button sends
// workers, the deselect button clears the choice but leaves the panel open, and other presses
// cancel and close.
void GGamePlayScene::pressBuildPanel(krv::scene::CBaseNode* pressed)
{
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    krv::scene::CBaseNode* frame = findDirectChild(panel, "g");
    krv::scene::CBaseNode* arrow = findDirectChild(panel, "arrow");
    krv::scene::CBaseNode* confirm = findDirectChild(panel, "ok_building_button");
    krv::scene::CBaseNode* deselect = findDirectChild(panel, "break_building_button");
    krv::scene::CBaseNode* objectsNode = findDirectChild(sceneNode, "objects");
    // Leaves buildPanelBuilding and its pending kind as they are; the paths that finish with the
    // building clear them separately.
    const auto closePanel = [&]()
    {
        setNodeVisible(panel, false);
        playCue(nameId("Building_Panel"));
        objectMenuOpen = false;
    };
    // Puts the panel back to no choice: no frame around a button, and neither confirm nor deselect
    // can be pressed until a kind is picked.
    const auto resetChoice = [&]()
    {
        setNodeVisible(frame, false);
        setButtonEnabled(confirm, false);
        setButtonEnabled(deselect, false);
    };
    if (named(pressed, "ok_building_button"))
    {
        // With no building to work on, confirming just closes the panel.
        if (buildPanelBuilding == nullptr)
        {
            if (objectsNode != nullptr)
            {
                objectsNode->setCanBeHit(true);
            }
            closePanel();
            setNodeVisible(frame, false);
            return;
        }
        const krv::s32 kind = buildPanelBuilding->getPendingKind();
        // Nothing is chosen yet, so the panel stays open and waits.
        if (kind == 0)
        {
            return;
        }
        if (objectsNode != nullptr)
        {
            objectsNode->setCanBeHit(true);
        }
        // The second worker is asked for after the first one could go, and a failure to send the
        // second changes nothing here. If the first cannot go, the building's menu is not shown,
        // yet the panel still closes.
        if (castle != nullptr && castle->sendWorker(buildPanelBuilding, true))
        {
            // A farm is built by one worker, every other kind by two.
            if (kind != FARM_KIND)
            {
                castle->sendWorker(buildPanelBuilding, false);
            }
            buildPanelBuilding->showMenu();
        }
        if (arrow != nullptr && arrow->isVisible())
        {
            arrow->setVisible(false);
        }
        // Unlike the cancelling path, this one does not set the pending kind back to 0.
        buildPanelBuilding = nullptr;
        closePanel();
        resetChoice();
        return;
    }
    if (named(pressed, "break_building_button"))
    {
        if (buildPanelBuilding == nullptr)
        {
            return;
        }
        if (arrow != nullptr && arrow->isVisible())
        {
            playNodeState(arrow, "farm");
        }
        // buildPanelBuilding is kept, so another kind can be picked for the same building straight
        // away.
        buildPanelBuilding->setPendingKind(0);
        resetChoice();
        return;
    }
    if (namedAny(pressed, {"mill_button", "farm_button", "mine_button", "lumber_button", "factory_button"}))
    {
        if (buildPanelBuilding == nullptr)
        {
            closePanel();
            return;
        }
        if (arrow != nullptr && arrow->isVisible())
        {
            playNodeState(arrow, "button");
        }
        if (frame != nullptr)
        {
            // Works on a copy, so the button itself does not move. The frame gets a depth of 10
            // whatever the button's own is.
            krv::core::CVector3d position = pressed->getPosition();
            position.z = 10.0f;
            frame->setPosition(position);
            frame->setVisible(true);
        }
        // The button's name decides the kind, so renaming a button in the HUD means changing the
        // building's lookup too.
        buildPanelBuilding->setPendingKindByButton(pressed->getName().str());
        setButtonEnabled(confirm, true);
        setButtonEnabled(deselect, true);
        return;
    }
    // The close button, or any other press while the panel is open.
    cancelSkills();
    if (objectsNode != nullptr)
    {
        objectsNode->setCanBeHit(true);
    }
    closePanel();
    // The kind has to be cleared while the pointer is still there; otherwise the abandoned choice
    // would stay with the building.
    if (buildPanelBuilding != nullptr)
    {
        buildPanelBuilding->setPendingKind(0);
    }
    buildPanelBuilding = nullptr;
    resetChoice();
}

// Drives the conveyor, found by its object type, from the evade button and the two speed buttons.
void GGamePlayScene::pressLevelElevenButton(krv::scene::CBaseNode* pressed)
{
    GObjectNode* conveyor = findObjectByType(Kind::Controller);
    if (conveyor == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The level has no object of type %d for \"%s\"",
                           static_cast<int>(code(Kind::Controller)), pressed->getName().str().cStr());
        return;
    }
    // Evading leaves the stage alone and returns before the speed buttons are looked at.
    if (named(pressed, "11_evade"))
    {
        conveyor->onWorkDone(nullptr);
        playNodeState(pressed, "stop");
        playCue(nameId("Transform_Human"));
        return;
    }
    // Speeding up goes from 0 as far as 3, slowing down stops at 1. From stage 2 the buttons lead
    // to 3 or 1; stage 0 cannot be reached again from here.
    const krv::s32 stage = conveyor->getDescriptor().stage;
    krv::s32 next = stage;
    krv::scene::CBaseNode* speedText = nullptr;
    const char* cue = nullptr;
    if (named(pressed, "11_inc_speed") && stage < CONVEYOR_TOP_STAGE)
    {
        next = stage + 1;
        speedText = findDirectChild(pressed, "text1");
        cue = "1Set_Cow1";
    }
    else if (named(pressed, "11_dec_speed") && stage > 1 && stage <= CONVEYOR_TOP_STAGE)
    {
        next = stage - 1;
        // The speed is written on the speed-up button alone, so the slow-down button has to fetch
        // that text from the scene.
        speedText = findDirectChild(findDirectChild(findDirectChild(this, "Scene"), "11_inc_speed"), "text1");
        cue = "1Set_Cow2";
    }
    // A cue is chosen together with a new stage, so no cue means that the stage is at its limit
    // and the press changes nothing.
    if (cue == nullptr)
    {
        return;
    }
    // The new stage is set before onWorkStart, so the work starts with it.
    conveyor->setStage(next);
    setNodeText(speedText, krv::core::CStringW(u"x ") + krv::core::CStringW(next));
    conveyor->onWorkStart(nullptr);
    playCue(nameId(cue));
}

// Returns true when a map object, a building's upgrade button, the castle or the castle's upgrade
// button took the press; false lets the caller try the HUD buttons.
bool GGamePlayScene::pressObjectOrCastle(krv::scene::CBaseNode* pressed)
{
    const krv::core::CNameId name = pressed->getName();
    const krv::core::CVector3d position = pressed->getPosition();
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        // The name alone could fit several objects, so the position has to agree too. The first
        // match wins, and the skills are not cancelled on this path.
        if (object->getName() == name && object->getPosition() == position)
        {
            object->onPress();
            return true;
        }
        auto* building = dynamic_cast<GBuildingNode*>(object);
        // The upgrade button is a node of its own, so it is compared by pointer and not by name.
        if (building != nullptr && building->getUpgradeNode() == pressed)
        {
            cancelSkills();
            building->upgrade();
            return true;
        }
    }
    // No map object was hit, so running skill choices end here, also when the level has no castle.
    // Skill buttons do not get this far, because pressSkillButton is asked first.
    cancelSkills();
    if (castle == nullptr)
    {
        return false;
    }
    if (pressed == castle)
    {
        castle->onPress();
        return true;
    }
    if (pressed == castle->getUpgradeNode())
    {
        castle->upgrade();
        return true;
    }
    return false;
}

// Forms are numbered 0 to 3 in the order of the buttons in pressHudButton. Without a hero nothing
// is recorded either.
void GGamePlayScene::pressHeroForm(krv::s32 form, Item ownedType)
{
    GHeroNode* hero = castle != nullptr ? castle->getHero() : nullptr;
    if (hero == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The level has no hero to take form %d",
                           static_cast<int>(form));
        return;
    }
    hero->setForm(form, false);
    // Recorded once per type: changing to the same form again finds a count above 0 and adds
    // nothing.
    if (ownedType != Item::None && countOwnedTypes(code(ownedType)) == 0)
    {
        addOwnedType(code(ownedType));
    }
}

// Gives the box number that pressPotion appends to the profile key.
krv::s32 GGamePlayScene::potionBox(krv::scene::CBaseNode* potion) const
{
    // The two lists run in parallel, entry i of one belonging to entry i of the other, so the
    // shorter one sets the limit.
    for (krv::u32 i = 0; i < potionSlots.size() && i < potionBoxes.size(); ++i)
    {
        if (potionSlots[i] == potion)
        {
            return potionBoxes[i];
        }
    }
    // A slot the HUD set-up did not place says its box by the z of its "bg0".
    const krv::scene::CBaseNode* background = findDirectChild(potion, "bg0");
    // The cast drops the fraction, so a z of 2.5 means box 2. Without a background the box is 0.
    return background != nullptr ? static_cast<krv::s32>(background->getPosition().z) : 0;
}

// Uses up one potion: "blue" gives mana, "red" starts the speed skill, and the remaining colour
// makes the buildings drop their product. After that the picture is hidden and the box is cleared
// in the profile.
void GGamePlayScene::pressPotion(krv::scene::CBaseNode* potion)
{
    const krv::s32 slot = potionBox(potion);
    const bool mana = named(potion, "blue");
    const bool speed = named(potion, "red");
    // Has to come first, since this is the colour that can be refused; past this block the potion
    // counts as used.
    if (speed)
    {
        // A speed potion that cannot run (mana short, or one running already) stays in its slot.
        GObjectSkillNode* haste = findSkillNode(GObjectSkillNode::SKILL_SPEED_POTION);
        if (haste == nullptr || !haste->onPress())
        {
            playCue(nameId("Not_Enough_res"));
            return;
        }
        if (castle != nullptr)
        {
            castle->setWorkersSuperAura(true);
        }
    }
    krv::scene::CBaseNode* blast = hudChild("correct_hero_blast");
    // The third colour plays the same cue further down, after its buildings have been handled, so
    // a used potion sounds once.
    if (mana || speed)
    {
        playCue(nameId("Take_Mana"));
    }
    if (blast != nullptr)
    {
        blast->setPosition(potion->getPosition());
        playNodeState(blast, "work");
    }
    potion->setVisible(false);
    if (!mana && !speed)
    {
        for (krv::u32 i = 0; i < objects.size(); ++i)
        {
            auto* building = dynamic_cast<GBuildingNode*>(objects[i]);
            // The class is not enough: a building node also has to be of type Kind::Building to
            // drop its product.
            if (building != nullptr && building->getObjectType() == Kind::Building)
            {
                building->dropProductNow();
            }
        }
        playCue(nameId("Take_Mana"));
    }
    if (mana)
    {
        addMana(static_cast<krv::s32>(POTION_MANA));
    }
    hideSkillBubble();
    krv::CProfile* profile = getCurrentProfile();
    // The potion has already worked at this point; without a profile its use is just not recorded.
    if (profile == nullptr)
    {
        return;
    }
    // Box 2 writes "---" under "current_potion2" in place of the potion that was there.
    profile->setString(krv::core::CString("current_potion") + krv::core::CString(slot), "---");
    // Shown once: the flag is cleared below, and the save at the end keeps it cleared.
    if (mana && profile->getBool("potion_hint"))
    {
        krv::scene::CBaseNode* hint = hudChild("tutorial_list");
        setNodeText(findDirectChild(hint, "text"), lookupText("TutorialPotion2"));
        setNodeVisible(hint, true);
        // The pointer is sent to the skills just when the level has some; the hint text appears in
        // either case.
        if (skills.size() > 0)
        {
            playNodeState(hudChild("tutorial"), "skill");
        }
        profile->setBool("potion_hint", false);
    }
    // Comes last, so that one save takes in both the emptied box and the cleared hint flag.
    profile->saveInBackground();
}

} // namespace game
