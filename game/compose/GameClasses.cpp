/*
 * Connects class names, as scene files write them, with functions that construct the matching
 * nodes. For each class a template produces a creator function of one common signature, and the
 * factory receives its address together with the name. No node is made during registration; that
 * happens when a creator is called with a content key. Supporting another class takes its header
 * and one more registration line, provided its constructor accepts a key, a parent and a scene
 * manager.
 */
#include "game/compose/GameClasses.h"

#include <new>

#include "engine/scene/NodeFactory.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BirdNode.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectResourceFieldNode.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/scenes/AchivmentsScene.h"
#include "game/scenes/AuthorsScene.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/CartoonScene.h"
#include "game/scenes/ChoiceLevelScene.h"
#include "game/scenes/DeletePlayerScene.h"
#include "game/scenes/DialogScene.h"
#include "game/scenes/GameMenuScene.h"
#include "game/scenes/HerbScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/LoadingLevelScene.h"
#include "game/scenes/LogosScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/NewObjectScene.h"
#include "game/scenes/OptionsScene.h"
#include "game/scenes/QuitScene.h"
#include "game/scenes/SelectPlayerInputNameScene.h"
#include "game/scenes/SelectPlayerScene.h"
#include "game/scenes/SkillSelectScene.h"
#include "game/scenes/StartLevelScene.h"

namespace game
{

namespace
{

// A new node of the class with the content key, no parent and no scene manager.
template <class T>
krv::scene::CBaseNode* createNode(const krv::content::SContentKey& key)
{
    // With nothrow a failed allocation gives null instead of an exception, so whoever calls the
    // creator has to expect null. The result converts to the base pointer, which means T must
    // derive from CBaseNode.
    return new (std::nothrow) T(key, nullptr, nullptr);
}

template <class T>
void registerClass(krv::scene::CNodeFactory& factory, const char16_t* name)
{
    // Each T has its own static name, built on the first call for that class. Registering the same
    // T again under a second name would still pass the first one.
    static const krv::core::CStringW className(name);
    // Taking the address instantiates the creator, so T must be a complete type here and a class
    // without the three-argument constructor fails to compile.
    factory.registerNodeClass(className, &createNode<T>);
}

} // namespace

// The factory is only borrowed for the calls. What is handed over are plain function pointers,
// which stay valid for the whole run, so nothing here needs to be kept alive or undone.
void registerGameClasses(krv::scene::CNodeFactory& factory)
{
    // In the order of the game's class list; each class joins as it is built.
    registerClass<GObjectNode>(factory, u"GObjectNode");
    // The text is not checked against the template argument: after renaming a class the string
    // still has to match what the scene files say, and a mismatch compiles without complaint.
    registerClass<GObjectResourceFieldNode>(factory, u"GObjectResourceFieldNode");
    registerClass<GCastleNode>(factory, u"GCastleNode");
    registerClass<GBuildingNode>(factory, u"GBuildingNode");
    registerClass<GBirdNode>(factory, u"GBirdNode");
    registerClass<GUniversalObjectNode>(factory, u"GUniversalObjectNode");
    registerClass<GPeopleNode>(factory, u"GPeopleNode");
    registerClass<GDialogScene>(factory, u"GDialogScene");
    registerClass<GLogosScene>(factory, u"GLogosScene");
    registerClass<GIntroScene>(factory, u"GIntroScene");
    registerClass<GCartoonScene>(factory, u"GCartoonScene");
    registerClass<GLoadingLevelScene>(factory, u"GLoadingLevelScene");
    registerClass<GSelectPlayerScene>(factory, u"GSelectPlayerScene");
    registerClass<GSelectPlayerInputNameScene>(factory, u"GSelectPlayerInputNameScene");
    registerClass<GDeletePlayerScene>(factory, u"GDeletePlayerScene");
    registerClass<GQuitScene>(factory, u"GQuitScene");
    registerClass<GNewObjectScene>(factory, u"GNewObjectScene");
    registerClass<GChoiceLevelScene>(factory, u"GChoiceLevelScene");
    registerClass<GMapScene>(factory, u"GMapScene");
    registerClass<GOptionsScene>(factory, u"GOptionsScene");
    registerClass<GGameMenuScene>(factory, u"GGameMenuScene");
    registerClass<GAuthorsScene>(factory, u"GAuthorsScene");
    registerClass<GGamePlayScene>(factory, u"GGamePlayScene");
    registerClass<GLevelResultsScene>(factory, u"GLevelResultsScene");
    registerClass<GStartLevelScene>(factory, u"GStartLevelScene");
    registerClass<GHerbScene>(factory, u"GHerbScene");
    registerClass<GSkillSelectScene>(factory, u"GSkillSelectScene");
    registerClass<GAwardScene>(factory, u"GAwardScene");
    registerClass<GAchivmentsScene>(factory, u"GAchivmentsScene");
}

} // namespace game
