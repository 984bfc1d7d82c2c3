#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/AchivCounters.h"

namespace krv
{
class CProfile;
namespace io
{
class IXmlDocumentReader;
}
} // namespace krv

namespace game
{

class ILevelScene;

// What a level adds to the player's achievements. The counting achievements have three
// thresholds (bronze, silver, gold) from "scenes/tutorial/achiv_param.xml"; the level raises its
// counters and flags while it runs, and when the level is won the evaluation writes the
// achievements ("achiv" + number in the current player's profile), the totals and the marks,
// saves the profile and tells which achievements this win earned. The counters are the part the
// map objects see (SAchivCounters).
class GAchivController : public virtual krv::IReferenceCounted, public SAchivCounters
{
public:
    // Without a level: only for reading the thresholds.
    GAchivController() = default;
    explicit GAchivController(ILevelScene* scene) : scene(scene) {}
    ~GAchivController() override = default;
    GAchivController(const GAchivController&) = delete;
    GAchivController& operator=(const GAchivController&) = delete;

    // Reads the "Achiv" document of the thresholds file.
    void load(krv::io::IXmlDocumentReader* reader);
    // The thresholds of an achievement ("achiv" + number); (0, 0, 0) for one that has none.
    krv::core::CVector3d getThresholds(const krv::core::CString& achievement) const;
    // The end of a won level, after medal was stored: the numbers of the achievements earned now,
    // in the order they were granted. Nothing without a level or a current player.
    krv::core::CArray<krv::s32> evaluate();

    bool setupFlag = false;
    // 1 gold, 2 silver, 3 bronze; 4 until the play scene stores the level's medal.
    krv::s32 medal = 4;

private:
    struct SThresholdsEntry
    {
        const char* element;
        krv::s32 achievement;
        krv::core::CVector3d GAchivController::*thresholds;
    };
    static const SThresholdsEntry thresholdsTable[];

    void grant(krv::CProfile& profile, krv::s32 number, krv::core::CArray<krv::s32>& earned) const;
    void evaluateLevel(krv::CProfile& profile, krv::s32 level, krv::core::CArray<krv::s32>& earned) const;
    void evaluateCounters(krv::CProfile& profile, krv::core::CArray<krv::s32>& earned) const;
    void evaluateArtefactPart(krv::CProfile& profile, krv::core::CArray<krv::s32>& earned) const;
    void evaluateFlowers(krv::CProfile& profile) const;
    void evaluateLevelsOver(krv::CProfile& profile, krv::s32 level,
                            krv::core::CArray<krv::s32>& earned) const;
    bool allAchievementsDone(const krv::CProfile& profile) const;
    void announce(const char* name) const;
    // The building the table announces after this level, unless the level files show that this
    // level or an earlier one already let it be built; true when it was announced.
    bool announceBuilding(const char* name, krv::s32 level) const;
    // Every building kind that the next level lets build and no level up to this one did.
    void announceNextLevelsBuilding(krv::s32 level) const;

    krv::core::CVector3d poisonThresholds;
    krv::core::CVector3d treeThresholds;
    krv::core::CVector3d repairThresholds;
    krv::core::CVector3d artefPartThresholds;
    krv::core::CVector3d foodThresholds;
    krv::core::CVector3d goldThresholds;
    krv::core::CVector3d buildingsThresholds;
    krv::core::CVector3d flowersThresholds;
    krv::core::CVector3d ghostThresholds;
    krv::core::CVector3d castThresholds;
    krv::core::CVector3d goldMedalThresholds;
    krv::core::CVector3d artefThresholds;
    krv::core::CVector3d crystalThresholds;
    krv::core::CVector3d bigFlowersThresholds;
    krv::core::CVector3d roboThresholds;
    ILevelScene* scene = nullptr;
};

} // namespace game
