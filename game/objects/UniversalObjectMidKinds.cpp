// The rows of kinds 143 to 191 and of four lower kinds, with the small scripts that belong to no
// level family.

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/NewObjectRequest.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// Artefact parts are announced once per profile key.
constexpr krv::s32 ANNOUNCE_ONCE_PER_KEY = 1;

} // namespace

std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::midKindRows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind              set-up                  work start               frame step                 phase display        timer step           completion              flags     tooltip
        {Kind::Hole,         nullptr,                &G::startBuildPhase,     nullptr,                   &G::showBuildImages, nullptr,             &G::doneHole,           PLAIN,    Income::None}, // "hole", "big_hole"
        {Kind::ArtefactPart, &G::setUpArtefactPart,  nullptr,                 nullptr,                   nullptr,             nullptr,             &G::doneArtefactPart,   INACTIVE, Income::None}, // "artef_part"
        {Kind::Level17Part,  nullptr,                nullptr,                 nullptr,                   nullptr,             nullptr,             &G::doneLevel17Part,    PLAIN,    Income::None}, // "17lvl_part1"
        {Kind::Controller,   &G::setUpController,    &G::startControllerStep, nullptr,                   nullptr,             &G::timerController, &G::doneControllerSide, PLAIN,    Income::None}, // "11lvl_controller"
        {Kind::Bug,          &G::setUpConveyorTimed, &G::startBug,            &G::frameConveyorObstacle, nullptr,             nullptr,             &G::doneBug,            PLAIN,    Income::None}, // "11lvl_bug"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

bool GUniversalObjectNode::doneHole(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneArtefactPart(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    // The part's profile key is the name of the first child of "name". A part without one is
    // still collected, but there is nothing to record or announce for it.
    const krv::core::CString part = firstChildName("name");
    SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr;
    if (!part.isEmpty() && achievements != nullptr)
    {
        achievements->artefactPart = part;
    }
    addItem(Item::ArtefactPart);
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.z = 1000.0f;
    playSaluteAt("building_salut", at, "work");
    playCue("Building_Ready");
    if (!part.isEmpty() && view != nullptr)
    {
        GNewObjectRequest request;
        request.name = part;
        request.kind = ANNOUNCE_ONCE_PER_KEY;
        view->showNewObject(request);
    }
    return false;
}

bool GUniversalObjectNode::doneLevel17Part(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(Item::Level17Part);
    return false;
}

// The player moves the hero figure to the other side, out of the big pig's aim.
bool GUniversalObjectNode::doneControllerSide(GPeopleNode*)
{
    if (descriptor.ratio == 1.0f)
    {
        descriptor.ratio = 0.0f;
        play(this, "evade_bottom");
    }
    else if (descriptor.ratio == 0.0f)
    {
        descriptor.ratio = 1.0f;
        play(this, "evade_top");
    }
    return true;
}

// Each completion casts one spell at the bug and starts the next work at once.
bool GUniversalObjectNode::doneBug(GPeopleNode*)
{
    playCue("Human_Cast2");
    takeMana(descriptor.need_mana);
    krv::core::CVector3d target = CBaseNode::getPosition();
    target.x += 15.0f;
    target.z = 100.0f;
    play(controllerChild("hero"), "cast");
    castLevelSpellAt(target);
    playSaluteAt("building_salut", target, "work");
    onWorkStart(nullptr);
    return true;
}

void GUniversalObjectNode::castLevelSpellAt(const krv::core::CVector3d& target)
{
    krv::scene::CBaseNode* cast = levelChild("cast");
    if (!setFlightEnd(cast, "work", target))
    {
        // The scene file should give the spell a flight to aim; without one it plays where it is.
        krv::core::logLine(krv::core::LogWarning,
                           "%s at %d: the level's \"cast\" has no \"work\" flight of two key frames",
                           getTemplateName().cStr(), static_cast<int>(pointIndex));
    }
    play(cast, "work");
}

} // namespace game
