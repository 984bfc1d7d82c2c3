#pragma once

// What the level map's and the announcement popup's tests share: the sample game at its main
// menu, a map opened over it for a player's progress, an announcement opened by kind, and looks
// at nodes by path.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/NewObjectScene.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

// Player progress as profile values: ints, and bools given as 0 or 1 under "bool:" keys.
using ProfileValues = std::map<std::string, krv::s32>;

inline void applyProfile(krv::CProfile* profile, const ProfileValues& values)
{
    for (const auto& [key, value] : values)
    {
        if (key.rfind("bool:", 0) == 0)
        {
            profile->setBool(krv::core::CString(key.substr(5).c_str()), value != 0);
        }
        else
        {
            profile->setInt(krv::core::CString(key.c_str()), value);
        }
    }
}

// The sample data with the map of tests/data/game/MapSceneAllLevels.kscn, whose first set holds
// every kind of level button (the sample's own map holds only its campaign's levels).
inline void useMapWithAllLevels(CGameHarness& game)
{
    std::ifstream file(std::string(KRV_TEST_DATA_DIR) + "/game/MapSceneAllLevels.kscn", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_FALSE(text.str().empty());
    game.useSampleDataWith({{"assets/scenes/MapScene.kscn", text.str()}});
}

// The sample game, with the map of every level button, at its main menu with the player "Ann".
inline void startAtMainMenu(CGameHarness& game)
{
    useMapWithAllLevels(game);
    // The whole map in view: a 4:3 window crops the outer bands its buttons reach into.
    game.useScreenSize(1366, 768);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 20000)) << game.activeSceneClass();
}

// A new map over the active scene for a player with that progress, its arrival finished.
inline game::GMapScene* openMap(CGameHarness& game, const ProfileValues& values)
{
    applyProfile(game.playerProfile(), values);
    auto* map = krv::scene::nodeCast<game::GMapScene>(game.openScene("scenes/MapScene.kscn"));
    game.runFrames(20);
    return map;
}

inline game::GMapScene* activeMap(CGameHarness& game)
{
    return krv::scene::nodeCast<game::GMapScene>(game.activeScene());
}

inline std::string templateOf(CGameHarness& game, const std::string& path)
{
    auto* button = krv::scene::nodeCast<krv::scene::CButtonNode>(game.findPath(path));
    return button != nullptr ? std::string(button->getTemplateName().cStr()) : std::string("(none)");
}

inline std::string pictureOf(CGameHarness& game, const std::string& path)
{
    auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(game.findPath(path));
    const krv::scene::SAtlasTexture* texture = sprite != nullptr ? sprite->getAtlasTexture() : nullptr;
    return texture != nullptr ? std::string(krv::core::CString(texture->getContentKey().getName()).cStr())
                              : std::string();
}

// The text of the text node at the path as shown, with its dictionary references expanded.
inline std::string shownText(CGameHarness& game, const std::string& path)
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(game.findPath(path));
    return text != nullptr ? std::string(krv::core::CString(text->getDisplayText()).cStr()) : std::string();
}

// The name of the current state of the node at the path; empty without one.
inline std::string stateAt(CGameHarness& game, const std::string& path)
{
    const krv::scene::CBaseNode* node = game.findPath(path);
    const krv::scene::CNodeState* state = node != nullptr ? node->getCurrentState() : nullptr;
    return state != nullptr ? std::string(state->getName().cStr()) : std::string();
}

inline bool visible(CGameHarness& game, const std::string& path)
{
    const krv::scene::CBaseNode* node = game.findPath(path);
    return node != nullptr && node->isVisible();
}

inline game::GIntroScene* activeIntro(CGameHarness& game)
{
    return krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
}

inline game::GNewObjectScene* activeAnnouncement(CGameHarness& game)
{
    return krv::scene::nodeCast<game::GNewObjectScene>(game.activeScene());
}

// The announcement popup of that kind and name over the active scene, as its openers open it.
inline game::GNewObjectScene* openAnnouncement(CGameHarness& game, krv::s32 kind, const char* name)
{
    krv::CReferenceHolder<game::GNewObjectScene> popup(game::loadSceneFile<game::GNewObjectScene>(
        game.controller()->getContentManager(), u"scenes/NewObjectScene.kscn"));
    if (!popup || game.activeScene() == nullptr)
    {
        return nullptr;
    }
    popup->setObjectKind(kind);
    popup->setObjectName(krv::core::CString(name));
    game.activeScene()->navigateTo(popup.get(), 1, krv::scene::CSceneNode::stateNavFrom(),
                                   krv::scene::CSceneNode::stateNavTo());
    game.runFrames(20);
    return activeAnnouncement(game);
}

// A press inside the popup closes it; frames run until the scene beneath is back.
inline void closeAnnouncement(CGameHarness& game)
{
    krv::scene::CSceneNode* popup = game.activeScene();
    // Once its entrance has played: a scene still arriving does not go back yet.
    game.runUntil([&] { return !game.controller()->getSceneManager()->isNavigating(popup); }, 1000);
    game.clickOn("bottom");
    game.runUntil([&] { return game.activeScene() != popup; }, 600);
    game.runFrames(1);
}

} // namespace game::test
