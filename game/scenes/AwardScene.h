#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/BaseScene.h"
#include "game/scenes/BrewingPot.h"

namespace krv
{
class CProfile;
} // namespace krv

namespace game
{

// The hero book, opened from the level map: four pages behind four tabs, the statistics, the
// artefacts assembled from the parts found in the levels, the potions brewed from collected
// flowers and the skills bought with experience points. Everything it shows and changes is the
// current player's profile; each change is saved as it is made.
class GAwardScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1108; }
    // The skills with levels, in their fixed order.
    static constexpr krv::u32 LEVELLED_SKILL_COUNT = 7;
    static const char* const levelledSkills[LEVELLED_SKILL_COUNT];
    static constexpr krv::u32 ARTEFACT_COUNT = 14;

    GAwardScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    ~GAwardScene() override = default;
    GAwardScene(const GAwardScene&) = delete;
    GAwardScene& operator=(const GAwardScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    void onLoaded() override {}

    // The first set-up, the skill reset asked for by the confirmation, and the pot emptied and the
    // counts saved whenever the book is left.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;

    // Turns the full pot into one bottle of its colour.
    void brewPotion();
    // Fills the skill information panel: the empty name for the default text, mode 1 for a hero
    // form (with its title), otherwise a skill with levels.
    void showSkillInfo(const krv::core::CString& name, krv::s32 mode, const krv::core::CStringW& text);

    // The effect of a levelled skill at a level (the base effect at level -1).
    static krv::s32 skillEffect(const krv::core::CString& skill, krv::s32 base, krv::s32 level);
    static krv::s32 skillStep(const krv::core::CString& skill);
    // What a skill at the level has cost, and what a reset gives back.
    static krv::s32 skillRefund(krv::s32 level);

    krv::s32 getArtefactPage() const { return artefactPage; }
    krv::s32 getPotTotal() const { return pot.total(); }

private:
    // The child of the content node at the path; null, with a warning, when it is missing.
    krv::scene::CBaseNode* node(const char* path) const;
    void firstSetup();
    void showPage(const char* page);
    void clearMark(const char* key, krv::scene::CBaseNode* tab);

    // ---- The artefacts page ----
    void setupArtefacts();
    void selectArtefact(krv::scene::CBaseNode* slot, krv::s32 number);
    void assembleArtefact();
    void scrollArtefacts(krv::scene::CBaseNode* button, bool left);
    void hoverArtefact(krv::scene::CBaseNode* slot, krv::s32 number);
    void endArtefactHover();
    krv::scene::CBaseNode* slotAt(krv::s32 index) const;
    // The artefact number of "artef1" to "artef14"; 0 for any other name.
    static krv::s32 artefactNumber(const krv::core::CString& name);

    // ---- The potion page ----
    void setupPotions();
    void addFlower(krv::scene::CBaseNode* button, krv::s32 colour);
    // Writes the flower and bottle counts and saves them together.
    void saveFlowersAndBottles();

    // ---- The skills page ----
    void setupSkills();
    void resetSkillPage();
    void selectForm(krv::scene::CBaseNode* button);
    void selectSkill(krv::scene::CBaseNode* skill);
    void learnSkill();
    void askSkillReset();
    void resetSkills();
    void hoverSkill(krv::scene::CBaseNode* skill);
    static bool isLevelledSkill(const krv::core::CString& name);
    // The hero level the book shows for the profile's "player_level": one less, a damaged value
    // below 0 counting as 0, as the level results count it, so that no value wraps.
    static krv::s32 shownHeroLevel(krv::s32 playerLevel);
    static bool isPlainSkill(const krv::core::CString& name);

    bool firstShow = true;
    krv::scene::CBaseNode* selectedSkill = nullptr;
    krv::core::CArray<krv::scene::CBaseNode*> artefactSlots;
    krv::scene::CBaseNode* content = nullptr;
    krv::scene::CBaseNode* selectedArtefact = nullptr;
    krv::scene::CBaseNode* hoveredArtefact = nullptr;
    krv::s32 artefactPage = 0;
    // The flowers, the pot and the potion bottles.
    GBrewingPot pot;
    // The counts kept under "red_l_bottle", "yellow_l_bottle" and "blue_l_bottle", shown and
    // written back unchanged.
    krv::s32 lBottles[GBrewingPot::COLOUR_COUNT] = {};
};

} // namespace game
