// The second chain of the work completion: kinds 143 to 191 and the four lower kinds the main
// chain leaves alone, with the small scripts that belong to no level family.

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/NewObjectRequest.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// Artefact parts are announced once per profile key.
constexpr krv::s32 ANNOUNCE_ONCE_PER_KEY = 1;

} // namespace

bool GUniversalObjectNode::finishWorkMidKinds(GPeopleNode* worker)
{
    // Each kind stands in one table only, so the order of the tables does not change which
    // script runs.
    static const ScriptTable tables[] = {
        midKindScripts(),      level41Scripts(),      levels28To30Scripts(),
        levels31To33Scripts(), levels34To37Scripts(), levels38To40Scripts(),
    };
    Script script = findScript(tables, objectType);
    return script != nullptr && (this->*script)(worker);
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::midKindScripts()
{
    static const SKindScript scripts[] = {
        {Kind::Hole, &GUniversalObjectNode::doneHole},
        {Kind::ArtefactPart, &GUniversalObjectNode::doneArtefactPart},
        {Kind::Level17Part, &GUniversalObjectNode::doneLevel17Part},
        {Kind::Controller, &GUniversalObjectNode::doneControllerSide},
        {Kind::Bug, &GUniversalObjectNode::doneBug},
    };
    return scripts;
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
    GAchivController* achievements = scene != nullptr ? scene->getAchievementController() : nullptr;
    if (!part.isEmpty() && achievements != nullptr)
    {
        achievements->artefactPart = part;
    }
    addItem(Item::ArtefactPart);
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.z = 1000.0f;
    playSaluteAt("building_salut", at, "work");
    playCue("Building_Ready");
    if (!part.isEmpty() && scene != nullptr)
    {
        GNewObjectRequest request;
        request.name = part;
        request.kind = ANNOUNCE_ONCE_PER_KEY;
        scene->showNewObject(request);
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
