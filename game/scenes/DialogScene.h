#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"

namespace game
{

// One row of the speaker table: up to three names that share a portrait position.
struct SDialogSpeakerRow
{
    const char16_t* names[3];
    krv::f32 x;
    krv::f32 y;
};

// The dialogue popup over a level: two portraits, two speech bubbles and pages of dictionary text.
// Page n of the dialogue with key K is the text of K followed by n; odd pages are spoken on the
// left (the hero's side), even pages on the right, and one empty page is skipped at each turn.
// A press anywhere turns the page; the dialogue closes after its last page, or at once on
// "SkipButton" or Escape.
class GDialogScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1174; }

    GDialogScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                 krv::scene::CSceneManager* sceneManager);
    ~GDialogScene() override;
    GDialogScene(const GDialogScene&) = delete;
    GDialogScene& operator=(const GDialogScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // Keeps the child "Scene" when a navigation begins.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool execute(krv::u32 elapsedMs) override;

    // Starts the dialogue of the key at its first page. A first page that is empty or missing
    // lets the right speaker begin with page 2; without that page either no bubble is shown.
    void setDialog(const krv::core::CString& key);
    // The portraits of the left and right speakers, their places from the speaker table, the
    // left bubble's look and the panel of the current level.
    void setSpeakers(const krv::core::CStringW& left, const krv::core::CStringW& right);

    // The speaker table, in its order.
    static const SDialogSpeakerRow* speakerRows(krv::u32& count);
    // The place of the speaker's portrait (names compared ignoring ASCII case, first match);
    // false for a name the table does not hold.
    bool findSpeakerPosition(const krv::core::CStringW& name, krv::core::CVector3d& position) const;
    // The panel picture of a level number.
    static const char16_t* panelImage(krv::s32 levelNumber);

    const krv::core::CArray<krv::core::CStringW>& getSpeakerNames() const { return speakerNames; }
    const krv::core::CArray<krv::core::CVector3d>& getSpeakerPositions() const { return speakerPositions; }
    const krv::core::CString& getTextKey() const { return textKey; }
    // The speakers last given to setSpeakers, left and right.
    const krv::core::CStringW& getLeftSpeaker() const { return leftSpeaker; }
    const krv::core::CStringW& getRightSpeaker() const { return rightSpeaker; }
    krv::s32 getPage() const { return page; }

private:
    krv::scene::CBaseNode* sceneChild();
    // The child of "Scene" (or of one of its children, with a second name).
    krv::scene::CBaseNode* part(const char* name, const char* childName = nullptr);
    krv::core::CStringW pageText(krv::s32 number) const;
    bool isMissingPage(krv::s32 number, const krv::core::CStringW& text) const;
    void setBubbleText(const char* bubble, const krv::core::CStringW& text);
    void close();

    krv::core::CArray<krv::core::CStringW> speakerNames;
    krv::core::CArray<krv::core::CVector3d> speakerPositions;
    krv::scene::CBaseNode* sceneRoot = nullptr;
    krv::core::CString textKey;
    krv::core::CStringW leftSpeaker;
    krv::core::CStringW rightSpeaker;
    krv::s32 page = 0;
};

} // namespace game
