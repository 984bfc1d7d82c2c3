/*
 * Turns a won level into changes in the current player's profile and a list of the achievement
 * numbers earned by that win. The thresholds have to be loaded, and the medal, counters and flags
 * set, before evaluate runs. It then applies the level rules, the counters, the artefact part, the
 * flowers and the level totals in turn, and they share the profile and, except for the flowers,
 * the earned list. The check for having everything comes last because it reads what those steps
 * wrote. Under the "achiv" prefix the profile holds booleans for one-time grants and integers for
 * running totals.
 */
#include "game/level/AchivController.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyTypes.h"
#include "game/app/IntRange.h"
#include "game/level/LevelScene.h"
#include "game/level/XmlElements.h"
#include "game/objects/NewObjectRequest.h"

using namespace krv;

namespace game
{

namespace
{

// The achievement for having every other one.
constexpr s32 ALL_ACHIEVEMENTS = 26;

// Joins the pieces without separators, so key("artef", 3, "_1") gives "artef3_1". The results name
// entries in the saved profile; another format would no longer find what earlier wins stored.
core::CString key(const char* prefix, s32 number, const char* suffix = "")
{
    core::CString text(prefix);
    text.append(number);
    text.append(suffix);
    return text;
}

// With 16 this gives "achiv16", the total or flag itself; with the suffix "Ready" it gives
// "achiv16Ready", the mark that the total was already reported.
core::CString achievementKey(s32 number, const char* suffix = "")
{
    return key("achiv", number, suffix);
}

} // namespace

// Ties an element name in the thresholds file to an achievement number and to the member that
// keeps its three values. load searches it by element, getThresholds by number, so a counted
// achievement needs a row here to have a threshold above zero.
const GAchivController::SThresholdsEntry GAchivController::thresholdsTable[] = {
    {"poison", 5, &GAchivController::poisonThresholds},
    {"tree", 8, &GAchivController::treeThresholds},
    {"repair", 12, &GAchivController::repairThresholds},
    {"artef_part", 15, &GAchivController::artefPartThresholds},
    {"food", 16, &GAchivController::foodThresholds},
    {"gold", 17, &GAchivController::goldThresholds},
    {"buildings", 18, &GAchivController::buildingsThresholds},
    {"flowers", 19, &GAchivController::flowersThresholds},
    {"ghost", 20, &GAchivController::ghostThresholds},
    {"cast", 21, &GAchivController::castThresholds},
    {"gold_medal", 22, &GAchivController::goldMedalThresholds},
    {"artef", 23, &GAchivController::artefThresholds},
    {"crystal", 27, &GAchivController::crystalThresholds},
    {"big_flowers", 28, &GAchivController::bigFlowersThresholds},
    {"robo", 29, &GAchivController::roboThresholds},
};

// Each element found under "Achiv" is looked up by name in the table; a name without a row is
// passed over, and a null reader changes nothing.
void GAchivController::load(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    forEachElement(reader, u"Achiv",
                   [&](const core::CStringW& elementName)
                   {
                       const core::CString name(elementName);
                       for (const SThresholdsEntry& entry : thresholdsTable)
                       {
                           if (name == entry.element)
                           {
                               const core::CStringW& text = reader->getAttributeValue(core::CStringW(u"3df"));
                               // An empty value keeps the thresholds the member already had.
                               if (!text.empty())
                               {
                                   this->*entry.thresholds = core::parseVector3d(text.cStr());
                               }
                               // Leaves only the lambda: the search of the table ends for this
                               // element, not the whole of load.
                               return;
                           }
                       }
                   });
}

// Compares the full key with one built from each row, so "achiv16" finds the food thresholds and a
// bare "16" finds nothing.
core::CVector3d GAchivController::getThresholds(const core::CString& achievement) const
{
    for (const SThresholdsEntry& entry : thresholdsTable)
    {
        if (achievement == achievementKey(entry.achievement))
        {
            return this->*entry.thresholds;
        }
    }
    // A zero threshold is met by a total of 0, so a counter without a row would count as earned at
    // its first evaluation.
    return core::CVector3d();
}

// Does not look whether the achievement was granted before. Callers test that first, otherwise the
// number would be reported again on later wins.
void GAchivController::grant(CProfile& profile, s32 number, core::CArray<s32>& earned) const
{
    profile.setBool(achievementKey(number), true);
    earned.pushBack(number);
}

// Uses the scene without a null check; evaluate has already returned when there is no scene, so
// calls must come by way of it.
void GAchivController::announce(const char* name) const
{
    GNewObjectRequest request;
    request.name = name;
    request.kind = 2;
    scene->showNewObject(request);
}

// The switch holds the rules tied to one level number; the two grants after it can be earned on
// any level.
void GAchivController::evaluateLevel(CProfile& profile, s32 level, core::CArray<s32>& earned) const
{
    // Each grant, with what goes along with it, happens once per profile.
    const auto once = [&](s32 number) { return !profile.getBool(achievementKey(number)); };
    // Stays false when the case names no building, and also when announceBuilding found that the
    // level or an earlier one already allowed it. In both cases the next level's buildings are
    // looked up below.
    bool buildingAnnounced = false;
    switch (level)
    {
        case 2:
            if (once(1))
            {
                grant(profile, 1, earned);
            }
            buildingAnnounced = announceBuilding("Farm", level);
            break;
        case 3:
            if (once(2))
            {
                // The two modes are switched on together with the first grant only. On a replay of
                // level 3 this block is skipped, so the announcement is left to the lookup after
                // the switch.
                profile.setBool("golem_mode", true);
                profile.setBool("human_mode", true);
                buildingAnnounced = announceBuilding("Mine", level);
                grant(profile, 2, earned);
            }
            break;
        case 4:
            if (roadOutcome == 1 && once(3))
            {
                grant(profile, 3, earned);
            }
            // Stands outside the check, so it appears on every win of level 4, whatever the road
            // outcome. buildingAnnounced is left false, so a building new in level 5 is announced
            // as well.
            announce("Castle");
            break;
        case 5:
            buildingAnnounced = announceBuilding("Lumbercamp", level);
            break;
        case 6:
            buildingAnnounced = announceBuilding("Mill", level);
            break;
        case 14:
            buildingAnnounced = announceBuilding("Factory", level);
            break;
        case 41:
            announce("EndLevel");
            break;
        case 1004:
            if (medal == 1 && once(4))
            {
                grant(profile, 4, earned);
            }
            break;
        case 1006:
            if (once(6))
            {
                grant(profile, 6, earned);
            }
            break;
        case 10006:
            if (buildingsKept && once(7))
            {
                grant(profile, 7, earned);
            }
            break;
        case 11:
            if (nothingMissed && once(9))
            {
                grant(profile, 9, earned);
            }
            break;
        case 13:
            if (once(10))
            {
                profile.setBool("dragon_mode", true);
                grant(profile, 10, earned);
            }
            break;
        case 10017:
            if (medal == 1 && once(11))
            {
                grant(profile, 11, earned);
            }
            break;
        case 20:
            if (medal == 1 && once(13))
            {
                grant(profile, 13, earned);
            }
            break;
        case 21:
            if (once(14))
            {
                profile.setBool("ghost_mode", true);
                grant(profile, 14, earned);
            }
            break;
        default:
            break;
    }
    // After a win of level 7, for example, this announces the kinds that level 8 allows and levels
    // 1 to 7 do not. For numbers from 1000 up, such as 1004, the call returns at once.
    if (!buildingAnnounced)
    {
        announceNextLevelsBuilding(level);
    }
    // Needs exactly one form change: neither 0 nor 2 earns it.
    if (formChanges == 1 && once(24))
    {
        grant(profile, 24, earned);
    }
    if (setupFlag && once(25))
    {
        grant(profile, 25, earned);
    }
}

// Adds the level's counts to the totals in the profile. With a gold threshold of 100, a stored 95
// and 10 more give 105: the number is reported and its "Ready" entry written. Later wins find that
// entry and only raise the total.
void GAchivController::evaluateCounters(CProfile& profile, core::CArray<s32>& earned) const
{
    struct SCounter
    {
        s32 achievement;
        s32 GAchivController::*count;
    };
    // The order of the rows is the order in which these numbers enter the earned list.
    static const SCounter counters[] = {
        {16, &GAchivController::foodCount},       {8, &GAchivController::treeCount},
        {17, &GAchivController::goldCount},       {18, &GAchivController::buildingsCount},
        {19, &GAchivController::flowersCount},    {21, &GAchivController::castCount},
        {12, &GAchivController::repairCount},     {20, &GAchivController::ghostCount},
        {28, &GAchivController::bigFlowersCount}, {27, &GAchivController::crystalCount},
        {29, &GAchivController::roboCount},
    };
    for (const SCounter& counter : counters)
    {
        const core::CString totalKey = achievementKey(counter.achievement);
        const core::CString readyKey = achievementKey(counter.achievement, "Ready");
        const s32 total = addClamped(profile.getInt(totalKey), this->*counter.count);
        if (static_cast<f32>(total) >= getThresholds(totalKey).z && !profile.has(readyKey))
        {
            profile.setBool(readyKey, true);
            earned.pushBack(counter.achievement);
        }
        // Stored whether or not the threshold was reached, since the next level counts on from
        // here.
        profile.setInt(totalKey, total);
    }
}

// artefactPart is itself a profile key; it is set to true at the end, so finding the same part
// again adds nothing.
void GAchivController::evaluateArtefactPart(CProfile& profile, core::CArray<s32>& earned) const
{
    if (artefactPart.isEmpty() || profile.getBool(artefactPart))
    {
        return;
    }
    const s32 total = addClamped(profile.getInt("achiv15"), 1);
    if (static_cast<f32>(total) >= artefPartThresholds.z)
    {
        earned.pushBack(15);
    }
    profile.setInt("achiv15", total);
    // Has to come before the loop, which reads the part keys: a third part found in this win then
    // completes its artefact at once.
    profile.setBool(artefactPart, true);
    // An artefact whose three parts are all found, and which is not made yet, can be made.
    for (s32 i = 1; i <= 14; ++i)
    {
        if (!profile.getBool(key("artef", i)) && profile.getBool(key("artef", i, "_1")) &&
            profile.getBool(key("artef", i, "_2")) && profile.getBool(key("artef", i, "_3")))
        {
            // One artefact that can be made is enough for both marks, so the search stops there.
            profile.setBool("wizard_mark", true);
            profile.setBool("artef_mark", true);
            break;
        }
    }
}

// Keeps one total per flower colour over all levels. A stored 2 and 1 owned now make 3, which sets
// the two marks; no achievement is reported from here.
void GAchivController::evaluateFlowers(CProfile& profile) const
{
    struct SFlower
    {
        s32 objectType;
        const char* key;
    };
    static const SFlower flowers[] = {{8, "red_flower"}, {51, "blue_flower"}, {52, "yellow_flower"}};
    for (const SFlower& flower : flowers)
    {
        const s32 owned = scene->countOwnedTypes(flower.objectType);
        // Without this skip an old total of 3 or more would set the marks again after a level that
        // brought no such flower.
        if (owned <= 0)
        {
            continue;
        }
        const s32 total = addClamped(profile.getInt(flower.key), owned);
        if (total >= 3)
        {
            profile.setBool("wizard_mark", true);
            profile.setBool("potion_mark", true);
        }
        profile.setInt(flower.key, total);
    }
}

// The "Level" entry is taken as the medal of an earlier win, and its absence as a first win. It is
// only read here, so it must not be written for this win before the evaluation. With 2 stored, a
// gold now counts; with 1 stored, it does not.
void GAchivController::evaluateLevelsOver(CProfile& profile, s32 level, core::CArray<s32>& earned) const
{
    const core::CString levelKey = key("Level", level);
    const bool firstWin = !profile.has(levelKey);
    if (firstWin)
    {
        profile.setInt("levels_over", addClamped(profile.getInt("levels_over"), 1));
    }
    // A gold medal counts once per level: on the first win, or on the first gold after a lesser
    // medal.
    if (medal == 1 && (firstWin || profile.getInt(levelKey) > 1))
    {
        const s32 total = addClamped(profile.getInt("levels_over_gold"), 1);
        if (static_cast<f32>(total) >= goldMedalThresholds.z)
        {
            earned.pushBack(22);
        }
        // The same total goes under two keys: "levels_over_gold" is the one counted up, "achiv22"
        // the one allAchievementsDone compares with the threshold.
        profile.setInt("achiv22", total);
        profile.setInt("levels_over_gold", total);
    }
}

// The stored type picks the test: a boolean must be true, an integer must reach the gold
// threshold. With a threshold of 100, a total of 99 makes the whole answer false.
bool GAchivController::allAchievementsDone(const CProfile& profile) const
{
    for (s32 i = 1; i <= 29; ++i)
    {
        // "All achievements" itself is what this decides: it is false until granted.
        if (i == ALL_ACHIEVEMENTS)
        {
            continue;
        }
        const core::CString name = achievementKey(i);
        const CPropertyDataPtr value = profile.get(name);
        if (const CPropertyDataBool* flag = propertyCast<CPropertyDataBool>(value.get()))
        {
            if (!flag->getValue())
            {
                return false;
            }
        }
        else if (const CPropertyDataInt* total = propertyCast<CPropertyDataInt>(value.get()))
        {
            if (static_cast<f32>(total->getValue()) < getThresholds(name).z)
            {
                return false;
            }
        }
    }
    return true;
}

// Call it once for a win, because a second call would add the same counters to the totals again.
core::CArray<s32> GAchivController::evaluate()
{
    core::CArray<s32> earned;
    // A controller made without a level has a null scene and ends here with an empty list, before
    // anything is written or saved.
    CProfile* profile = scene != nullptr ? scene->getCurrentProfile() : nullptr;
    if (profile == nullptr)
    {
        core::CLogger::instance()->log("Achievements: no level or no current player, nothing evaluated",
                                       core::LogWarning);
        return earned;
    }
    const s32 level = scene->getLevelNumber();
    evaluateLevel(*profile, level, earned);
    evaluateCounters(*profile, earned);
    evaluateArtefactPart(*profile, earned);
    evaluateFlowers(*profile);
    evaluateLevelsOver(*profile, level, earned);
    if (allAchievementsDone(*profile))
    {
        earned.pushBack(ALL_ACHIEVEMENTS);
        profile->setBool(achievementKey(ALL_ACHIEVEMENTS), true);
    }
    // Comes after the last change to the profile, so that one save covers all steps.
    profile->saveInBackground();
    return earned;
}

} // namespace game
