/*
 * Gives the kind scripts short calls for finding nodes, playing sounds, changing inventory and
 * objectives, and asking the level about its objects. Nearly all of it goes through view, and
 * without a view a call does nothing or returns null, 0 or an empty list, so scripts can call it
 * without testing first. Node lookups go by name from one of several roots: the object itself, its
 * template, the level scene, the play scene or the interface.
 */
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/device/Device.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/NewObjectRequest.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ResourceDrop.h"
#include "game/objects/UniversalObjectNode.h"

#include <string>

namespace game
{
namespace
{

// Walks "a/b/c" one direct child at a time from the node.
krv::scene::CBaseNode* findPath(krv::scene::CBaseNode* node, const char* path)
{
    // Takes "a/b/c" apart from the left: "a" is looked up first and "b/c" is left for the next
    // round. A missing child ends the walk with null, and an empty path returns the starting node
    // itself.
    std::string rest(path);
    while (node != nullptr && !rest.empty())
    {
        const std::size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        node = findDirectChild(node, part.c_str());
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    return node;
}

} // namespace

krv::scene::CBaseNode* GUniversalObjectNode::child(const char* path) const
{
    return findPath(const_cast<GUniversalObjectNode*>(this), path);
}

krv::scene::CBaseNode* GUniversalObjectNode::templateChild(const char* path) const
{
    return findPath(getTemplateRoot(), path);
}

// Looks only at direct children of the level scene node. Unlike child and templateChild, it and
// the two lookups after it do not split the name at slashes.
krv::scene::CBaseNode* GUniversalObjectNode::levelChild(const krv::core::CString& name) const
{
    return view != nullptr ? findDirectChild(view->getLevelSceneNode(), name.cStr()) : nullptr;
}

krv::scene::CBaseNode* GUniversalObjectNode::playSceneChild(const char* name) const
{
    return view != nullptr ? findDirectChild(view->getSceneRoot(), name) : nullptr;
}

krv::scene::CBaseNode* GUniversalObjectNode::hudChild(const char* name) const
{
    return view != nullptr ? findDirectChild(view->getInterfaceNode(), name) : nullptr;
}

krv::core::CString GUniversalObjectNode::firstChildName(const char* childName) const
{
    krv::scene::CBaseNode* holder = child(childName);
    krv::scene::CBaseNode* first = holder != nullptr ? holder->getChild(0) : nullptr;
    if (first == nullptr)
    {
        // The scene file should hold the child and its first child; without them the value is 0.
        krv::core::logLine(krv::core::LogWarning, "%s at %d: no \"%s\" child with a first child",
                           getTemplateName().cStr(), static_cast<int>(pointIndex), childName);
        return krv::core::CString();
    }
    return first->getName().str();
}

// Scenes store numbers as node names: if the first child of the named holder is called "12", the
// result is 12.
krv::s32 GUniversalObjectNode::numberOf(const char* childName) const
{
    return firstChildName(childName).toInt();
}

void GUniversalObjectNode::show(krv::scene::CBaseNode* node, bool visible) const
{
    setNodeVisible(node, visible);
}

void GUniversalObjectNode::play(krv::scene::CBaseNode* node, const char* state) const
{
    playNodeState(node, state);
}

void GUniversalObjectNode::playCue(const char* cue) const
{
    if (view != nullptr)
    {
        view->playCue(krv::core::CNameId(cue));
    }
}

// Takes a reference for the caller but does not store the cue in ownedSound. The caller has to
// keep the pointer and release it later; stopOwnedSound does so for the one kept in ownedSound.
// Null means nothing is playing.
krv::sound::CSoundCue* GUniversalObjectNode::playOwnedCue(const char* cue)
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    krv::sound::CSoundCue* playing =
        sounds != nullptr ? sounds->playCue(krv::core::CNameId(cue), false, 0) : nullptr;
    if (playing != nullptr)
    {
        playing->addReference();
    }
    return playing;
}

void GUniversalObjectNode::stopOwnedSound()
{
    if (ownedSound != nullptr)
    {
        ownedSound->stop(0);
        ownedSound->release();
        // Clearing the pointer keeps a second call from releasing the same reference twice.
        ownedSound = nullptr;
    }
}

void GUniversalObjectNode::makeUnclickable()
{
    setCanBeHit(false);
}

void GUniversalObjectNode::hideSelf()
{
    setVisible(false);
}

void GUniversalObjectNode::addItem(Item item)
{
    if (view != nullptr)
    {
        view->addInventoryItem(item);
    }
}

void GUniversalObjectNode::removeItems(Item item)
{
    if (view != nullptr)
    {
        // The largest count asks for every item of this sort, where removeSomeItems takes a
        // limited number.
        view->removeInventoryItems(item, 0xFFFFFFFFu);
    }
}

// The parameter accepts a Kind as well as an Item, and code() turns either into the number the
// level uses. The flag is the only difference from revealObjectiveAtFront.
void GUniversalObjectNode::revealObjective(SOwnedCode owned)
{
    if (view != nullptr)
    {
        view->revealObjective(code(owned), false);
    }
}

void GUniversalObjectNode::markObjectiveDone(SOwnedCode owned)
{
    if (view != nullptr)
    {
        view->markObjectiveDone(code(owned));
    }
}

void GUniversalObjectNode::revealObjectiveAtFront(SOwnedCode owned)
{
    if (view != nullptr)
    {
        view->revealObjective(code(owned), true);
    }
}

void GUniversalObjectNode::startTutorialScene()
{
    if (view != nullptr)
    {
        view->startTutorialScript();
    }
}

// The argument is a pointer to a member, such as &SAchivCounters::roboCount, so one method serves
// every whole-number counter. Without counters the event is not counted.
void GUniversalObjectNode::countAchievement(krv::s32 SAchivCounters::*counter)
{
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        ++(achievements->*counter);
    }
}

void GUniversalObjectNode::openDialogue(const char* key, const char* first, const char* second)
{
    if (view != nullptr)
    {
        view->showDialog(krv::core::CString(key), krv::core::CStringW(first), krv::core::CStringW(second));
    }
}

void GUniversalObjectNode::announce(const char* name)
{
    if (view != nullptr)
    {
        GNewObjectRequest request;
        request.name = name;
        request.kind = 0;
        view->showNewObject(request);
    }
}

void GUniversalObjectNode::dropPiles(Resource resource, krv::s32 amount, krv::s32 count,
                                     const krv::core::CVector3d& at)
{
    if (view == nullptr)
    {
        return;
    }
    GResourceDrop drop;
    drop.position = at;
    drop.kind = resource;
    drop.amount = amount;
    drop.count = count;
    view->spawnResourcePiles(drop);
}

GObjectNode* GUniversalObjectNode::objectOfKind(Kind kind) const
{
    return view != nullptr ? view->findObjectByType(kind) : nullptr;
}

// Redirects a flight by replacing the first value of the second key frame in the state's first
// animator. It must run on a state built with at least two key frames; otherwise nothing changes
// and the result is false.
bool GUniversalObjectNode::setFlightEnd(krv::scene::CBaseNode* node, const char* state,
                                        const krv::core::CVector3d& end) const
{
    krv::scene::CNodeState* found = node != nullptr ? node->findState(krv::core::CNameId(state)) : nullptr;
    auto* animator =
        dynamic_cast<krv::scene::CKeyFrameAnimator*>(found != nullptr ? found->getAnimator(0) : nullptr);
    krv::scene::KeyFrameList* frames = animator != nullptr ? &animator->getKeyFrames() : nullptr;
    // The size tests come before the indexing, so frame 1 and its value 0 are known to exist
    // below.
    if (frames == nullptr || frames->size() < 2 || (*frames)[1].values.size() == 0)
    {
        return false;
    }
    (*frames)[1].values[0] = krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(end));
    return true;
}

// Returns matching objects in the level's own order. With activeOnly set, only those still
// blocking their point are kept. The array holds plain pointers and takes no references, so it
// should not be kept beyond the objects' lifetime.
krv::core::CArray<GObjectNode*> GUniversalObjectNode::objectsOfKind(Kind kind, bool activeOnly) const
{
    krv::core::CArray<GObjectNode*> found;
    const krv::u32 count = view != nullptr ? view->getObjectCount() : 0;
    for (krv::u32 i = 0; i < count; ++i)
    {
        GObjectNode* object = view->getObject(i);
        if (object != nullptr && object->getObjectType() == kind && (!activeOnly || object->isPointBlocker()))
        {
            found.pushBack(object);
        }
    }
    return found;
}

// Covers the six resources only. A wanted object type is not counted here, which is why checkNeeds
// tests need_object_type separately.
bool GUniversalObjectNode::hasNeeds() const
{
    const SObjectDescriptor& row = descriptor;
    return row.need_food != 0 || row.need_wood != 0 || row.need_gold != 0 || row.need_stone != 0 ||
           row.need_metal != 0 || row.need_mana != 0;
}

void GUniversalObjectNode::showNeedsTooltip(bool on)
{
    // Leaving the object asks for no tooltip.
    if (on && view != nullptr)
    {
        view->showNeedsBubble(descriptor, CBaseNode::getPosition(), tooltipKind, 0);
    }
}

krv::s32 GUniversalObjectNode::levelNumber() const
{
    return view != nullptr ? view->getLevelNumber() : 0;
}

// Moves one existing interface node and replays its state, so a second call with the same name
// takes the effect away from the first place.
void GUniversalObjectNode::playSaluteAt(const char* hudName, const krv::core::CVector3d& at,
                                        const char* state)
{
    if (krv::scene::CBaseNode* salute = hudChild(hudName))
    {
        salute->setPosition(at);
        play(salute, state);
    }
}

// Owned types are recorded apart from inventory items, so a script that uses up an item may have
// to change both records.
void GUniversalObjectNode::addOwned(SOwnedCode owned)
{
    if (view != nullptr)
    {
        view->addOwnedType(code(owned));
    }
}

void GUniversalObjectNode::removeOwned(SOwnedCode owned, krv::s32 count)
{
    if (view != nullptr)
    {
        view->removeOwnedTypes(code(owned), count);
    }
}

void GUniversalObjectNode::removeSomeItems(Item item, krv::s32 count)
{
    // A count below 0 would read as "every item"; only the scripts that say so take them all.
    if (view != nullptr && count > 0)
    {
        view->removeInventoryItems(item, static_cast<krv::u32>(count));
    }
}

} // namespace game
