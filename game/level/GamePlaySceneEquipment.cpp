// What the player took into the level on the briefing: the potion and artefact slots of the HUD
// and the artefacts' effects on the level.
#include <cstdlib>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// Sets out the potions and artefacts chosen before the level in the HUD and applies each
// artefact's effect to the level. Potions are packed side by side from the first slot, and the
// slots in use are remembered so they can be hidden together. Artefacts get a picture where one
// can be loaded, then go through applyArtefact, which changes the graph, the castle, its hero, the
// stocks or the objects already on the map. Slots are renamed after their contents, and the hover
// code recognises them by those names.
constexpr krv::f32 POTION_STEP = 52.0f;

// Artefact names are small numbers; anything else never becomes part of a file path.
bool isArtefactName(const krv::core::CString& name)
{
    if (name.length() == 0 || name.length() > 2)
    {
        return false;
    }
    for (krv::u32 i = 0; i < name.length(); ++i)
    {
        if (name.cStr()[i] < '0' || name.cStr()[i] > '9')
        {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns how many potions were placed. It suits a single run, because a filled slot loses the
// "potion1" style name by which it is looked up here.
krv::s32 GGamePlayScene::placePotionSlots()
{
    krv::scene::CBaseNode* first = hudChild("potion1");
    if (first == nullptr || g_gameController == nullptr)
    {
        return 0;
    }
    krv::core::CVector3d position = first->getPosition();
    krv::s32 placed = 0;
    static const krv::core::CNameId empty("---");
    for (krv::u32 k = 1; k <= 3; ++k)
    {
        const krv::core::CNameId potion = g_gameController->getSelectedPotion(k - 1);
        // Both "---" and a default name mean that the box holds no potion; it is skipped without
        // using up a place on the HUD.
        if (potion == empty || potion == krv::core::CNameId())
        {
            continue;
        }
        krv::scene::CBaseNode* slot = hudChild((krv::core::CString("potion").append(k)).cStr());
        if (slot == nullptr)
        {
            continue;
        }
        slot->setPosition(position);
        // The slot has one child per potion, named after it; only the chosen one is revealed.
        setNodeVisible(findDirectChild(slot, potion.str().cStr()), true);
        slot->setVisible(true);
        // From now on the slot is known by the potion it holds.
        slot->setName(potion);
        potionSlots.pushBack(slot);
        // Kept parallel to potionSlots, with the box number counted from 1. Potions in boxes 1 and
        // 3 give the numbers 1 and 3, though the second slot stands just one step, 52 units, right
        // of the first.
        potionBoxes.pushBack(static_cast<krv::s32>(k));
        position.x += POTION_STEP;
        ++placed;
    }
    return placed;
}

void GGamePlayScene::hidePotionButtons()
{
    for (krv::u32 i = 0; i < potionSlots.size(); ++i)
    {
        potionSlots[i]->setVisible(false);
    }
}

// Fills slots "artef1", "artef2" and so on in the order of selection, without closing gaps as the
// potions do.
void GGamePlayScene::placeArtefactSlots()
{
    if (g_gameController == nullptr)
    {
        return;
    }
    krv::content::CContentManager* content = g_gameController->getContentManager();
    const krv::core::CArray<krv::core::CNameId>& artefacts = g_gameController->getSelectedArtefacts();
    for (krv::u32 i = 0; i < artefacts.size(); ++i)
    {
        const krv::core::CString name(artefacts[i].str());
        const krv::u32 k = i + 1;
        krv::scene::CBaseNode* slot = hudChild((krv::core::CString("artef").append(k)).cStr());
        if (isArtefactName(name) && content != nullptr)
        {
            // The name check above keeps this path inside the artefact folder; artefact 7 gives
            // images/interface/artef/7.png.
            const krv::core::CStringW path(krv::core::CString("images/interface/artef/") + name + ".png");
            krv::CReferenceHolder<krv::scene::SAtlasTexture> texture(
                content->createContent<krv::scene::SAtlasTexture>(path, true));
            auto* image = krv::scene::nodeCast<krv::scene::CSpriteNode>(findDirectChild(slot, "image"));
            if (texture && image != nullptr)
            {
                image->setAtlasTexture(texture.get());
                slot->setVisible(true);
                // The hover handler parses the number back out of this name to choose the tooltip,
                // so the "hero_artef" prefix must match the one there.
                slot->setName(krv::core::CNameId((krv::core::CString("hero_artef") + name).cStr()));
            }
        }
        // Outside the picture check, so an artefact whose image or slot is missing still takes
        // effect.
        applyArtefact(artefacts[i]);
    }
}

// Shows the hint only if the profile has its "potion_hint" flag set. The flag isn't cleared here,
// and without a dictionary the list appears with the text it already had.
void GGamePlayScene::showPotionHint()
{
    krv::CProfile* profile = getCurrentProfile();
    if (profile == nullptr || !profile->getBool("potion_hint"))
    {
        return;
    }
    krv::scene::CBaseNode* list = hudChild("tutorial_list");
    if (krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary())
    {
        setNodeText(findDirectChild(list, "text"), dictionary->lookup("TutorialPotion1"));
    }
    setNodeVisible(list, true);
    playNodeState(hudChild("tutorial"), "potion");
}

// Needs the graph, and should run once the castle and objects exist, since later objects miss the
// changes made by type. Running it twice for one artefact would repeat the additions of mana, gold
// and income count.
void GGamePlayScene::applyArtefact(krv::core::CNameId artefact)
{
    const krv::core::CString name(artefact.str());
    if (!isArtefactName(name) || graph == nullptr)
    {
        return;
    }
    // At most two digits reach this point, so the conversion can't overflow. Numbers without a
    // case, such as 0 or 15, change nothing.
    const krv::s32 number = std::atoi(name.cStr());
    auto forType = [this](Kind kind, auto&& change)
    {
        for (krv::u32 i = 0; i < objects.size(); ++i)
        {
            if (objects[i]->getObjectType() == kind)
            {
                change(objects[i]);
            }
        }
    };
    switch (number)
    {
        case 1:
            graph->experienceFactor = 1.1f;
            break;
        case 2:
            forType(GBuildingNode::BUILDING_TYPE,
                    [](GObjectNode* object)
                    {
                        // The object type alone doesn't prove the class, so this test guards the
                        // static cast below.
                        if (object->isKindOf(GBuildingNode::staticTypeId()))
                        {
                            static_cast<GBuildingNode*>(object)->setWorkSpeedFactor(1.2f);
                        }
                    });
            break;
        case 3:
            addMana(20);
            break;
        case 4:
            // Without a castle or a hero there is nobody to speed up.
            if (castle != nullptr && castle->getHero() != nullptr)
            {
                castle->getHero()->addSpeedBonus(0.2f);
            }
            break;
        case 5:
            graph->artefact5Active = true;
            break;
        case 6:
            if (castle != nullptr)
            {
                castle->setWorkerSpeedFactor(1.1f);
            }
            break;
        case 7:
            graph->artefact7Active = true;
            break;
        case 8:
            graph->artefact8Active = true;
            forType(Kind::Dam, [](GObjectNode* object) { object->addIncomeResourceCount(1); });
            forType(Kind::BigDam, [](GObjectNode* object) { object->addIncomeResourceCount(1); });
            break;
        case 9:
            forType(Kind::Mana, [](GObjectNode* object) { object->setIncome(15); });
            break;
        case 10:
            forType(Kind::Hole, [](GObjectNode* object) { object->setNeedFood(0); });
            break;
        case 11:
            // updateTimers reads this flag and adds one mana every 3000 ms while mana is below its
            // limit.
            graph->artefact11Active = true;
            break;
        case 12:
            graph->artefact12Active = true;
            break;
        case 13:
            addGold(3);
            break;
        case 14:
            // Replaces the income of each such object, whereas artefact 8 adds to the resource
            // count it finds.
            forType(Kind::TreeField, [](GObjectNode* object) { object->setIncome(2); });
            break;
        default:
            break;
    }
}

} // namespace game
