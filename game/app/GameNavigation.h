#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include <functional>

namespace krv::scene
{
class CNodeFactory;
} // namespace krv::scene

namespace game
{

class GBaseScene;
struct SLevelRecord;

// The screens the application layer and the level open without knowing the screens' classes: the
// loading screens, the level's popups and its results. The top of the game, which sees every
// layer, implements it; the controller holds it for the run.
class IGameNavigation
{
public:
    virtual ~IGameNavigation() = default;

    // ---- Loading screens, in place of every scene of the scene's manager ----
    // The loading screen "scenes/IntroScene.kscn" in that mode (0 start or main menu, 1 main
    // menu, 2 level map, 3 cartoon, 4 level); false, changing nothing, when it does not load or
    // is not a loading screen.
    virtual bool showIntroScene(GBaseScene& from, krv::s32 mode, const krv::core::CStringW& text) = 0;
    // The level loading screen "scenes/LoadingLevelScene.kscn"; false, changing nothing, when it
    // does not load or is of another class.
    virtual bool showLoadingLevelScene(GBaseScene& from) = 0;

    // ---- Popups over a scene, which stays drawn beneath ----
    // The dialogue of the text key, with the two speakers or with the ones it had.
    virtual void openDialog(GBaseScene& over, const krv::core::CString& textKey) = 0;
    virtual void openDialog(GBaseScene& over, const krv::core::CString& textKey,
                            const krv::core::CStringW& firstSpeaker,
                            const krv::core::CStringW& secondSpeaker) = 0;
    // The announcement of a new thing (0 form, 1 hint, 2 building) of that name.
    virtual void openNewObject(GBaseScene& over, krv::s32 kind, const krv::core::CString& name) = 0;

    // ---- The results of a won level ----
    // Navigates from the level to "scenes/LevelResultsScene.kscn" holding the record made by
    // makeRecord; false, changing nothing and making no record, when that scene does not load as
    // level results.
    virtual bool openLevelResults(GBaseScene& level, const std::function<SLevelRecord()>& makeRecord) = 0;
};

// What the top of the game hands the controller: the registration of the game's node and scene
// classes, and the navigation to screens.
struct SGameComposition
{
    void (*registerClasses)(krv::scene::CNodeFactory& factory) = nullptr;
    IGameNavigation* navigation = nullptr;
};

} // namespace game
