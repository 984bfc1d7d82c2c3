#pragma once

#include "game/app/GameNavigation.h"

namespace game
{

// The navigation to screens, made where every screen class is known: it loads each screen's scene
// file through the controller's content manager and hands it what it shows.
class GGameScreens final : public IGameNavigation
{
public:
    bool showIntroScene(GBaseScene& from, krv::s32 mode, const krv::core::CStringW& text) override;
    bool showLoadingLevelScene(GBaseScene& from) override;
    void openDialog(GBaseScene& over, const krv::core::CString& textKey) override;
    void openDialog(GBaseScene& over, const krv::core::CString& textKey,
                    const krv::core::CStringW& firstSpeaker,
                    const krv::core::CStringW& secondSpeaker) override;
    void openNewObject(GBaseScene& over, krv::s32 kind, const krv::core::CString& name) override;
    bool openLevelResults(GBaseScene& level, const std::function<SLevelRecord()>& makeRecord) override;
};

} // namespace game
