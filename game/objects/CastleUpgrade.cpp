// The castle's upgrades, its hover and press, the income signs and the walkers' effects.
#include <string>

#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/WorkerNode.h"

namespace game
{

namespace
{

// Owned types the castle adds: work at the castle started, level 2 reached.
constexpr krv::s32 CASTLE_WORK_TYPE = 202;
constexpr krv::s32 CASTLE_LEVEL2_TYPE = 201;
constexpr krv::s32 TOP_LEVEL = 3;

// The five resources of a price; upgrades neither look at nor spend mana.
SResources withoutMana(SResources price)
{
    // The price is taken by value, so clearing mana here leaves the descriptor's own row as it
    // was.
    price.mana = 0;
    return price;
}

} // namespace

// Prices the step out of the current level: level 1 reads upgrade1_price, level 2 reads
// upgrade2_price. At another level it returns false and leaves price untouched, so callers must
// test the result before using it. upgrade() and refundCost() both price through here, which keeps
// payment and refund equal as long as the level has not changed between them.
bool GCastleNode::upgradePrice(SResources& price) const
{
    if (level == 1)
    {
        price = withoutMana(descriptor.upgrade1_price);
        return true;
    }
    if (level == 2)
    {
        price = withoutMana(descriptor.upgrade2_price);
        return true;
    }
    return false;
}

// Orders the upgrade but does not raise the level; onWorkDone does that once the hero has
// finished. The checks run in the order price, resources, path, and a failure in one of them
// returns before anything is spent.
void GCastleNode::upgrade()
{
    SResources price;
    if (view == nullptr || !upgradePrice(price))
    {
        return;
    }
    if (!view->canAfford(price))
    {
        // The price tooltip shows the shortfall once, until the play scene enables it again.
        if (bubbleEnabled)
        {
            bubbleEnabled = false;
            // The bubble is placed at the button, or at the castle itself when there is no button.
            const krv::core::CVector3d at =
                upgradeButton != nullptr ? upgradeButton->getPosition() : CBaseNode::getPosition();
            view->showPriceBubble(descriptor, at, level, false);
        }
        return;
    }
    // The way is checked before anything is paid, and the upgrade price is the only payment: the
    // hero's walk to the castle is not charged the castle row's needs on top.
    if (!checkPath(pointIndex, pointIndex, false))
    {
        return;
    }
    view->spend(price);
    // The menu opens and the button goes only once the hero has taken the job. Hiding the button
    // keeps the same step from being ordered from it again; refundCost or onWorkDone brings it
    // back.
    if (sendHero(this, false))
    {
        if (krv::scene::CBaseNode* menu = templateChild("g1"))
        {
            menu->setVisible(true);
            playNodeState(menu, "open");
        }
        setNodeVisible(upgradeButton, false);
    }
}

// GHeroNode::arriveAtJob calls the hook after it has set the form's own prefix and started that
// animation. Setting "work_" here therefore wins: a golem that arrived with "attack_" ends up in
// the work animation, while its sound stays the one already chosen.
void GCastleNode::onWorkStart(GPeopleNode* worker)
{
    if (view != nullptr)
    {
        view->addOwnedType(CASTLE_WORK_TYPE);
    }
    if (worker != nullptr)
    {
        worker->setAnimPrefix("work_");
        worker->playWalkAnimation();
    }
}

// Completes one step: swaps the castle picture, adds a worker and raises the level. The branches
// test the level before the step, so level 1 shows picture "2" and creates "worker2" at "p2", and
// level 2 shows picture "3" and creates "worker3" at "p3".
void GCastleNode::onWorkDone(GPeopleNode*)
{
    setNodeVisible(templateChild("g1"), false);
    krv::scene::CBaseNode* images = templateChild("img");
    const char* spot = nullptr;
    const char* name = nullptr;
    if (level == 1)
    {
        if (view != nullptr)
        {
            view->addOwnedType(CASTLE_LEVEL2_TYPE);
        }
        setNodeVisible(findDirectChild(images, "1"), false);
        setNodeVisible(findDirectChild(images, "2"), true);
        spot = "p2";
        name = "worker2";
        setNodeVisible(upgradeButton, true);
    }
    else if (level == 2)
    {
        setNodeVisible(findDirectChild(images, "2"), false);
        setNodeVisible(findDirectChild(images, "3"), true);
        spot = "p3";
        name = "worker3";
        // Level 3 has no price in upgradePrice, so the button stays hidden after this step.
        setNodeVisible(upgradeButton, false);
    }
    else
    {
        // At another level just the menu is closed: no worker is added and the level stays.
        return;
    }
    if (view != nullptr)
    {
        view->playCue(nameId("Add_Worker"));
    }
    if (krv::scene::CBaseNode* salute = hudChild("building_salut"))
    {
        krv::core::CVector3d position = CBaseNode::getPosition();
        position.z = 1000.0f;
        salute->setPosition(position);
        playNodeState(salute, "work");
    }
    GWorkerNode* worker = createWorker(spot, name);
    copyFirstWorkerSpeed(worker);
    workerCount += 1;
    // Raised only after the branches above have used the old level, and before the panel update
    // below, which has to see the new one.
    level += 1;
    processWorkerQueue();
    // The upgrade button's hint and the build panel follow the new level's price and workers.
    if (view != nullptr)
    {
        view->updateBuildPanel(false);
        view->hideBubble();
    }
}

// Gives back what upgrade() spent when the walk to the castle is dropped. The level rises only in
// onWorkDone, so before that upgradePrice still yields the sum that was paid. Mana is not returned
// because it was never taken.
void GCastleNode::refundCost()
{
    SResources price;
    if (upgradeButton == nullptr || !upgradePrice(price))
    {
        return;
    }
    // Shown before the view is checked, so the button hidden by upgrade() returns even when there
    // is no view to refund to.
    upgradeButton->setVisible(true);
    if (view == nullptr)
    {
        return;
    }
    // The amounts are added as unsigned numbers, so the price rows must not hold negative values.
    view->addFood(static_cast<krv::u32>(price.food));
    view->addWood(static_cast<krv::u32>(price.wood));
    view->addGold(static_cast<krv::u32>(price.gold));
    view->addStone(static_cast<krv::u32>(price.stone));
    view->addMetal(static_cast<krv::u32>(price.metal));
}

void GCastleNode::updateUpgradeHint()
{
    SResources price;
    if (upgradeButton == nullptr || view == nullptr || !upgradePrice(price))
    {
        return;
    }
    // The hint marks a shortfall: it shows while the resources do not cover the next step and goes
    // once they do.
    setNodeVisible(upgradeHintNode(), !view->getResources().covers(price));
}

void GCastleNode::onHover(bool on)
{
    GObjectNode::onHover(on);
    if (on && view != nullptr)
    {
        // What the castle asks of its walkers, shown over its roof; it yields nothing itself.
        krv::core::CVector3d above = CBaseNode::getPosition();
        above.y -= 100.0f;
        view->showNeedsBubble(descriptor, above, Income::None, 0);
    }
}

// A press on the castle just plays the "hit" animation; the upgrade is started through upgrade(),
// not from here.
bool GCastleNode::onPress()
{
    playNodeState(templateChild("hit"), "press");
    return false;
}

// Looks for "bg1" in the button's template first, then among the button's direct children. The
// result can be null.
krv::scene::CBaseNode* GCastleNode::upgradeHintNode() const
{
    if (upgradeButton == nullptr)
    {
        return nullptr;
    }
    krv::scene::CBaseNode* hint = findDirectChild(upgradeButton->getTemplateRoot(), "bg1");
    return hint != nullptr ? hint : findDirectChild(upgradeButton, "bg1");
}

krv::scene::CBaseNode* GCastleNode::getUpgradeNode()
{
    return upgradeButton;
}

// Shows one income sign over the castle. Taking the first hidden sign lets up to three incomes
// show side by side; when none is free, "income1" is restarted with the new text. An amount of 0,
// or a hidden castle picture, shows nothing.
void GCastleNode::showIncomeText(krv::s32 amount, krv::s32 kind)
{
    const krv::scene::CBaseNode* images = templateChild("img");
    if (amount == 0 || (images != nullptr && !images->isVisible()))
    {
        return;
    }
    krv::scene::CBaseNode* sign = nullptr;
    for (const char* name : {"income1", "income2", "income3"})
    {
        krv::scene::CBaseNode* candidate = templateChild(name);
        if (candidate != nullptr && !candidate->isVisible())
        {
            sign = candidate;
            break;
        }
    }
    if (sign == nullptr)
    {
        sign = templateChild("income1");
    }
    if (sign == nullptr)
    {
        return;
    }
    // Negative numbers bring their own sign, so 5 becomes "+5" and -5 stays "-5".
    const std::string text = (amount > 0 ? "+" : "") + std::to_string(amount);
    setNodeText(findDirectChild(sign, "price_text"), krv::core::CStringW(krv::core::CString(text.c_str())));
    if (krv::scene::CBaseNode* icons = findDirectChild(sign, "img"))
    {
        // Signs are reused, so the icon of the previous income is cleared before the new one is
        // shown.
        for (krv::u32 i = 0; i < icons->getChildCount(); ++i)
        {
            icons->getChild(i)->setVisible(false);
        }
        // Indexed by kind: 0 is food, 3 is stone, 6 is mana. Kinds 4 and 5 have no icon, and their
        // sign shows the number alone.
        static const char* const ICONS[] = {"food", "wood", "gold", "stone", nullptr, nullptr, "mana"};
        if (kind >= 0 && kind < 7 && ICONS[kind] != nullptr)
        {
            setNodeVisible(findDirectChild(icons, ICONS[kind]), true);
        }
    }
    playNodeState(sign, "work");
    sign->setVisible(true);
}

// Plays the change at the form's HUD button. GHeroNode::setForm passes waiting as true when the
// change is put off until the work ends, and as false when it is being made.
void GCastleNode::playFormChangeEffect(krv::s32 form, bool waiting)
{
    static const char* const BUTTONS[] = {"hero_human_button", "hero_golem_button", "hero_dragon_button",
                                          "hero_ghost_button"};
    if (form < 0 || form >= GHeroNode::FORM_COUNT || view == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* button = hudChild(BUTTONS[form]);
    view->playCue(nameId(GHeroNode::formTransformCue(form)));
    // The cue has already sounded by now; only the visuals depend on the button. The human form is
    // exempt from the visibility test, so a change back to human is shown even while its button is
    // hidden.
    if (button == nullptr || (form != GHeroNode::FORM_HUMAN && !button->isVisible()))
    {
        return;
    }
    const krv::core::CVector3d position = button->getPosition();
    if (krv::scene::CBaseNode* anim = hudChild("correct_hero_anim"))
    {
        // The animation sits 10 below the button in z and the blast 10 above it: for a button at z
        // 50 they get 40 and 60.
        anim->setPosition(krv::core::CVector3d(position.x, position.y, position.z - 10.0f));
        if (waiting)
        {
            playNodeState(anim, "long_work");
        }
        else if (hero == nullptr || hero->getWorkState() != GWorkerNode::STATE_WORKING)
        {
            playNodeState(anim, "work");
        }
    }
    if (krv::scene::CBaseNode* blast = hudChild("correct_hero_blast"))
    {
        blast->setPosition(krv::core::CVector3d(position.x, position.y, position.z + 10.0f));
        playNodeState(blast, "work");
    }
}

// The top part is switched through its state and the bottom part through its visibility, so both
// calls are needed to turn the aura on or off.
void GCastleNode::setWorkersAura(bool on)
{
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        krv::scene::CControlNode* root = workers[i]->getTemplateRoot();
        playNodeState(findDirectChild(root, "aura_top"), on ? "work" : "stop");
        setNodeVisible(findDirectChild(root, "aura_bot"), on);
    }
}

void GCastleNode::setWorkersSuperAura(bool on)
{
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        playNodeState(findDirectChild(workers[i]->getTemplateRoot(), "super_aura_top"), on ? "work" : "stop");
    }
}

// Prefix and facing are set before playWalkAnimation so that the animation starts from the new
// values.
void GCastleNode::playVictory()
{
    if (hero != nullptr)
    {
        hero->setAnimPrefix("victory");
        hero->setFacing(krv::core::CString());
        hero->playWalkAnimation();
    }
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        workers[i]->setAnimPrefix("victory1");
        workers[i]->setFacing(krv::core::CString());
        workers[i]->playWalkAnimation();
    }
    // With exactly two workers the second is switched to "victory2", so the pair do not play the
    // same animation. With another number they keep "victory1".
    if (workers.size() == 2)
    {
        workers[1]->setAnimPrefix("victory2");
        workers[1]->playWalkAnimation();
    }
}

} // namespace game
