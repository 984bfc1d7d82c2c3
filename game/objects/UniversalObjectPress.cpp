/*
 * Decides what a hover or a press on a level object does, and keeps its "mark" and "bubble"
 * children in step with what the player can pay. A press is checked for an open menu, then for a
 * path and the cost, and ends in finished work, a hero or worker job, or a form change effect.
 * Where a menu is wanted, the outcome goes to openMenu as its accepted flag. Closing the menu runs
 * updateUpgradeHint, which sets scriptFlag while needs are uncovered; onPress reads that flag
 * before sending the hero.
 */
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// Characters that show a request bubble until the player can pay, and a mark once they can.

} // namespace

void GUniversalObjectNode::onHover(bool on)
{
    GObjectNode::onHover(on);
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    if (graph == nullptr || castle == nullptr || graph->isPathBlocked(castle->getPointIndex(), pointIndex) ||
        isMenuOpen())
    {
        return;
    }
    krv::scene::CBaseNode* mark = child("mark");
    if (mark != nullptr && mark->isVisible())
    {
        return;
    }
    krv::scene::CBaseNode* bubble = child("bubble");
    if (bubble != nullptr && bubble->isVisible())
    {
        play(bubble, "close");
    }
    showNeedsTooltip(on);
}

bool GUniversalObjectNode::onPress()
{
    krv::scene::CBaseNode* rootMenu = templateChild("g1");
    krv::scene::CBaseNode* ownMenu = child("g1");
    if ((rootMenu != nullptr && rootMenu->isVisible()) || (ownMenu != nullptr && ownMenu->isVisible()))
    {
        return false;
    }
    play(templateChild("image"), "press");
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    if (castle == nullptr)
    {
        return false;
    }
    // The path is tested first, so the cost is not checked for an object that cannot be reached.
    if (!castle->checkPath(castle->getPointIndex(), pointIndex, true) || !view->checkCanAfford(descriptor))
    {
        openMenu(false);
        return false;
    }
    GHeroNode* hero = castle->getHero();
    const krv::s32 form = hero != nullptr ? hero->getForm() : -1;
    const krv::s32 requested = hero != nullptr ? hero->getPendingForm() : -1;
    // With no workers required, bonus_hero selects the outcome: 100 with no needed object finishes
    // the work at once, and 4 accepts a hero of whatever form. Otherwise the current or pending
    // form must match: bonus_hero 2 with form 1 and pending form 2 reaches sendHero, while pending
    // form 1 only plays the effect.
    if (descriptor.people_count == 0)
    {
        if (descriptor.bonus_hero == 100 && descriptor.need_object_type == code(Item::None))
        {
            onWorkDone(nullptr);
        }
        else if (hero != nullptr && (descriptor.bonus_hero == form || descriptor.bonus_hero == 4 ||
                                     descriptor.bonus_hero == requested))
        {
            // While scriptFlag is set the hero is not sent at all, and the menu opens as not
            // accepted.
            openMenu(!scriptFlag && castle->sendHero(this, true));
        }
        else
        {
            castle->playFormChangeEffect(descriptor.bonus_hero, false);
        }
        return false;
    }
    // Only the current form counts here; a pending form falls through to assignJob.
    if (hero != nullptr && descriptor.bonus_hero == form)
    {
        openMenu(castle->sendHero(this, true));
    }
    else
    {
        openMenu(castle->assignJob(this, true));
    }
    return false;
}

void GUniversalObjectNode::openMenu(bool accepted)
{
    GObjectNode::openMenu(accepted);
    if (!kindHas(objectType, REQUEST_MARK) || !blocksPoint || !isMenuOpen())
    {
        return;
    }
    scriptFlag = false;
    if (hasNeeds())
    {
        show(child("mark"), true);
        show(child("bubble"), false);
    }
}

void GUniversalObjectNode::closeMenu()
{
    // The base class must close the menu first, because updateUpgradeHint returns early while
    // isMenuOpen() is true.
    GObjectNode::closeMenu();
    updateUpgradeHint();
}

void GUniversalObjectNode::updateUpgradeHint()
{
    if (blocksPoint)
    {
        questEnded = false;
    }
    // A character still waiting for its objects asks while inactive; one whose work is over does
    // not ask again until a script brings it back into play.
    if (!kindHas(objectType, REQUEST_MARK) ||
        !(blocksPoint || descriptor.need_object_type != code(Item::None)) || questEnded || isMenuOpen())
    {
        return;
    }
    const bool needs = hasNeeds();
    if (needsCovered())
    {
        scriptFlag = false;
        const bool objectsOwned =
            descriptor.need_object_type == code(Item::None) ||
            view->hasOwnedTypes(descriptor.need_object_type, descriptor.need_object_count);
        // Needs can be covered while the needed objects are not yet owned; mark and bubble then
        // stay as they were, though scriptFlag is already cleared.
        if (needs && objectsOwned)
        {
            show(child("mark"), true);
            show(child("bubble"), false);
        }
        return;
    }
    scriptFlag = true;
    if (needs)
    {
        show(child("mark"), false);
        show(child("bubble"), true);
    }
}

} // namespace game
