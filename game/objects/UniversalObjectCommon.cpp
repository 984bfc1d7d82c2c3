#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelNodes.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

GAchivController* achievementsOf(GGamePlayScene* scene)
{
    return scene != nullptr ? scene->getAchievementController() : nullptr;
}

} // namespace

// Mana stays in play: its phase restarts and its kind is not owned.
bool GUniversalObjectNode::doneMana(GPeopleNode*)
{
    timer = 1.0f;
    play(templateChild("image"), "work");
    if (scene != nullptr)
    {
        scene->addMana(descriptor.income);
    }
    makeUnclickable();
    show(templateChild("shadow"), false);
    playCue("Take_Mana");
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneFlower(GPeopleNode*)
{
    if (scene != nullptr)
    {
        scene->addOwnedType(code(Item::FlowerPicked));
    }
    if (GAchivController* achievements = achievementsOf(scene))
    {
        ++achievements->flowersCount;
    }
    play(templateChild("image"), "work");
    makeUnclickable();
    show(templateChild("shadow"), false);
    addItem(itemOf(objectType));
    return false;
}

bool GUniversalObjectNode::doneAltar(GPeopleNode*)
{
    playCue("1Set_Altar");
    show(child("image"), false);
    show(child("image_full"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneCave(GPeopleNode*)
{
    play(child("image"), "work");
    if (objectType == Kind::Level13Cave || objectType == Kind::Cave)
    {
        setPositionZ(200.0f);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel13Gates(GPeopleNode*)
{
    playCue("1Set_Cave_Door");
    play(child("image"), "work");
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneBridge(GPeopleNode*)
{
    if (GAchivController* achievements = achievementsOf(scene))
    {
        ++achievements->repairCount;
    }
    show(templateChild("image/1"), false);
    show(templateChild("image/4"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneSimpleBridge(GPeopleNode*)
{
    if (GAchivController* achievements = achievementsOf(scene))
    {
        ++achievements->repairCount;
    }
    play(child("image"), "finish");
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneTreeDam(GPeopleNode*)
{
    dropPiles(Resource::Wood, descriptor.income, descriptor.income_resource_count, dropPosition);
    hideSelf();
    makeUnclickable();
    return false;
}

// The big tree dam of level 4 settles which road was taken, once.
bool GUniversalObjectNode::doneBigTreeDam(GPeopleNode* worker)
{
    doneTreeDam(worker);
    GAchivController* achievements = achievementsOf(scene);
    if (child("true_road") != nullptr)
    {
        openDialogue("Level4_Right_Way", "Golem", "");
        if (scene != nullptr)
        {
            scene->addOwnedType(code(objectType));
        }
        if (achievements != nullptr && achievements->roadOutcome == 0)
        {
            achievements->roadOutcome = 1;
        }
        play(levelChild(krv::core::CString("tab") + krv::core::CString(pointIndex)), "work");
    }
    else if (child("arcade_road") != nullptr)
    {
        if (scene != nullptr)
        {
            scene->addOwnedType(code(objectType));
        }
    }
    else
    {
        openDialogue("Level4_Wrong_Way", "Golem", "");
        if (achievements != nullptr && achievements->roadOutcome != 1)
        {
            achievements->roadOutcome = 2;
        }
    }
    blocksPoint = false;
    if (scene != nullptr)
    {
        scene->updatePointBlocking();
    }
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneDam(GPeopleNode*)
{
    dropPiles(Resource::Stone, descriptor.income, descriptor.income_resource_count, dropPosition);
    GGraphMov* graph = scene != nullptr ? scene->getGraph() : nullptr;
    if (graph != nullptr && graph->bonusFlags[0])
    {
        dropPiles(Resource::Gold, 1, 1, dropPosition + krv::core::CVector3d(10.0f, 10.0f, 20.0f));
    }
    hideSelf();
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneBonfire(GPeopleNode*)
{
    // Already out of play, so that it counts among the lit bonfires below.
    blocksPoint = false;
    playCue("1Set_Bonfire");
    play(child("image"), "work");
    play(child("anim"), "work");
    play(child("shadow"), "work");
    const krv::core::CString point(pointIndex);
    if (krv::scene::CBaseNode* spot = levelChild(krv::core::CString("shadow") + point))
    {
        play(findDirectChild(spot, "shadow"), "work");
    }
    krv::scene::CBaseNode* shade = levelChild("shadow");
    if (shade != nullptr && child("first") != nullptr)
    {
        play(shade, "first");
    }
    else if (shade != nullptr && scene != nullptr)
    {
        krv::core::CString lit;
        for (krv::u32 i = scene->getObjectCount(); i > 0; --i)
        {
            GObjectNode* object = scene->getObject(i - 1);
            if (object != nullptr && object->getObjectType() == Kind::Bonfire && !object->isPointBlocker())
            {
                lit += krv::core::CString(object->getPointIndex()).cStr();
                lit += "_";
            }
        }
        play(shade, lit.cStr());
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneOgre(GPeopleNode*)
{
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneArcadeOgre(GPeopleNode*)
{
    makeUnclickable();
    hideSelf();
    playCue("1Set_Ogre");
    return false;
}

bool GUniversalObjectNode::doneDragonStatue(GPeopleNode*)
{
    play(child("image"), "work");
    show(hudChild("hero_dragon_button"), true);
    makeUnclickable();
    playCue("1Set_Statue_Dragon");
    if (levelNumber() == 13)
    {
        announce("dragon");
    }
    return false;
}

bool GUniversalObjectNode::doneGolemStatue(GPeopleNode*)
{
    play(child("image"), "work");
    show(hudChild("hero_golem_button"), true);
    show(hudChild("hero_human_button"), true);
    playCue("1Set_Statue_Golem");
    if (levelNumber() == 3)
    {
        announce("golem");
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneHive(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    playCue("1Set_Bee");
    addItem(itemOf(objectType));
    return false;
}

// The hay heap wakes the hay places of the cow quests that wait for it.
bool GUniversalObjectNode::doneHeap(GPeopleNode*)
{
    play(child("income"), "work");
    addItem(itemOf(objectType));
    for (Kind kind : {Kind::CowQuestHayPlace, Kind::CowQuestHayPlace2})
    {
        auto* place = dynamic_cast<GUniversalObjectNode*>(objectOfKind(kind));
        krv::scene::CBaseNode* points = place != nullptr ? place->child("points") : nullptr;
        if (points != nullptr && points->isVisible())
        {
            krv::scene::CBaseNode* active = place->child("active");
            show(active, true);
            play(active, "default");
        }
    }
    return false;
}

bool GUniversalObjectNode::doneBoot(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(itemOf(objectType));
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::commonScripts()
{
    static const SKindScript scripts[] = {
        {Kind::Mana, &GUniversalObjectNode::doneMana},
        {Kind::RedFlower, &GUniversalObjectNode::doneFlower},
        {Kind::BlueFlower, &GUniversalObjectNode::doneFlower},
        {Kind::YellowFlower, &GUniversalObjectNode::doneFlower},
        {Kind::Altar, &GUniversalObjectNode::doneAltar},
        {Kind::Level13Cave, &GUniversalObjectNode::doneCave},
        {Kind::Cave, &GUniversalObjectNode::doneCave},
        {Kind::Level19Cave, &GUniversalObjectNode::doneCave},
        {Kind::Level28Cave, &GUniversalObjectNode::doneCave},
        {Kind::Level13Gates, &GUniversalObjectNode::doneLevel13Gates},
        {Kind::Bridge, &GUniversalObjectNode::doneBridge},
        {Kind::SimpleBridge, &GUniversalObjectNode::doneSimpleBridge},
        {Kind::TreeDam, &GUniversalObjectNode::doneTreeDam},
        {Kind::BigTreeDam, &GUniversalObjectNode::doneBigTreeDam},
        {Kind::Dam, &GUniversalObjectNode::doneDam},
        {Kind::BigDam, &GUniversalObjectNode::doneDam},
        {Kind::Bonfire, &GUniversalObjectNode::doneBonfire},
        {Kind::Ogre, &GUniversalObjectNode::doneOgre},
        {Kind::ArcadeOgre, &GUniversalObjectNode::doneArcadeOgre},
        {Kind::DragonStatue, &GUniversalObjectNode::doneDragonStatue},
        {Kind::GolemStatue, &GUniversalObjectNode::doneGolemStatue},
        {Kind::Hive, &GUniversalObjectNode::doneHive},
        {Kind::Heap, &GUniversalObjectNode::doneHeap},
        {Kind::Boot, &GUniversalObjectNode::doneBoot},
    };
    return scripts;
}

} // namespace game
