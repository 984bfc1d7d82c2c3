// The game's 29 node and scene classes, each registered under its class name, and no more.

#include <gtest/gtest.h>

#include <iterator>

#include "engine/core/Array.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/NodeFactory.h"
#include "game/compose/GameClasses.h"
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
#include "tests/game/support/GameHarness.h"

namespace
{

// True only when the cast to T succeeds and the node reports T's own class id. The second test
// makes the match exact: a node that the cast accepts but that carries another class's id is still
// refused. The node is dereferenced after the cast, so the caller checks for null first.
template <class T>
bool isA(krv::scene::CBaseNode* node)
{
    return krv::scene::nodeCast<T>(node) != nullptr && node->getClassId() == T::staticTypeId();
}

// One expected pairing of a class name with the check for the type it must produce.
struct SClass
{
    const char16_t* name;
    // Points at one instantiation of isA, so a plain loop can test a different type in each row.
    bool (*is)(krv::scene::CBaseNode*);
};

// Rows are independent of each other, so their order does not matter. A new game class needs a row
// here and a higher count in both size checks of the test.
const SClass GAME_CLASSES[] = {
    {u"GObjectNode", isA<game::GObjectNode>},
    {u"GUniversalObjectNode", isA<game::GUniversalObjectNode>},
    {u"GObjectResourceFieldNode", isA<game::GObjectResourceFieldNode>},
    {u"GCastleNode", isA<game::GCastleNode>},
    {u"GBuildingNode", isA<game::GBuildingNode>},
    {u"GBirdNode", isA<game::GBirdNode>},
    {u"GPeopleNode", isA<game::GPeopleNode>},
    {u"GGameMenuScene", isA<game::GGameMenuScene>},
    {u"GHerbScene", isA<game::GHerbScene>},
    {u"GDialogScene", isA<game::GDialogScene>},
    {u"GSkillSelectScene", isA<game::GSkillSelectScene>},
    {u"GAwardScene", isA<game::GAwardScene>},
    {u"GLogosScene", isA<game::GLogosScene>},
    {u"GIntroScene", isA<game::GIntroScene>},
    {u"GCartoonScene", isA<game::GCartoonScene>},
    {u"GAchivmentsScene", isA<game::GAchivmentsScene>},
    {u"GLoadingLevelScene", isA<game::GLoadingLevelScene>},
    {u"GOptionsScene", isA<game::GOptionsScene>},
    {u"GSelectPlayerScene", isA<game::GSelectPlayerScene>},
    {u"GSelectPlayerInputNameScene", isA<game::GSelectPlayerInputNameScene>},
    {u"GGamePlayScene", isA<game::GGamePlayScene>},
    {u"GQuitScene", isA<game::GQuitScene>},
    {u"GNewObjectScene", isA<game::GNewObjectScene>},
    {u"GDeletePlayerScene", isA<game::GDeletePlayerScene>},
    {u"GAuthorsScene", isA<game::GAuthorsScene>},
    {u"GChoiceLevelScene", isA<game::GChoiceLevelScene>},
    {u"GMapScene", isA<game::GMapScene>},
    {u"GLevelResultsScene", isA<game::GLevelResultsScene>},
    {u"GStartLevelScene", isA<game::GStartLevelScene>},
};

} // namespace

// Compares a factory's name list before and after the game registers its classes, then makes a
// node from each table row and checks its type, its name and that it stands alone.
TEST(GameClassesTest, EveryGameClassIsMadeByItsNameAndNoOther)
{
    // The controller is up, as for every scene file the game reads.
    game::test::CGameHarness game;
    game.useFixture(game::test::CGameHarness::minimalFixture());
    ASSERT_TRUE(game.start());

    krv::CReferenceHolder<krv::scene::CNodeFactory> factory(new krv::scene::CNodeFactory());
    krv::core::CArray<krv::core::CStringW> engineNames;
    // Taken before the registration to serve as the baseline; read afterwards, it would already
    // include the game's names and the difference would be zero.
    factory->getNodeClassNames(engineNames);
    game::registerGameClasses(*factory);
    krv::core::CArray<krv::core::CStringW> names;
    factory->getNodeClassNames(names);
    // With 10 engine names the list must now hold 39. A thirtieth game class would make it 40 and
    // fail here, though the loop below would never notice it.
    EXPECT_EQ(names.size(), engineNames.size() + 29u);

    // Ties the table to the count above, so a forgotten row cannot leave a registered class
    // untried.
    ASSERT_EQ(std::size(GAME_CLASSES), 29u);
    const krv::content::SContentKey key;
    for (const SClass& c : GAME_CLASSES)
    {
        const krv::core::CStringW name(c.name);
        // The holder lives for one pass of the loop, so no node outlasts its own checks.
        krv::CReferenceHolder<krv::scene::CBaseNode> node(factory->createNode(name, &key));
        // An assertion, not an expectation, because the checks after it dereference the node.
        ASSERT_NE(node.get(), nullptr) << krv::core::CString(name).cStr();
        EXPECT_TRUE(c.is(node.get())) << krv::core::CString(name).cStr();
        EXPECT_EQ(node->getClassName(), name);
        // A node fresh from the factory belongs to no tree and no scene manager yet.
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(node->getSceneManager(), nullptr);
    }
    // Walkers are made only by code.
    for (const char16_t* name : {u"GWorkerNode", u"GHeroNode"})
        EXPECT_EQ(factory->createNode(krv::core::CStringW(name), &key), nullptr);
}
