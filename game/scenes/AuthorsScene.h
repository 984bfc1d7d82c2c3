#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CControlNode;
class CTextNode;
} // namespace krv::scene

namespace game
{

// The credits over the main menu: the text lines under "Scene"/"authors_list" rise one unit per
// tick of the scene's task, fade in inside the band of the list's height and fade out near its top
// until every line has gone. OK, Escape and Enter close them.
class GAuthorsScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1161; }
    // Lines fade out above this height of the band.
    static constexpr krv::f32 FADE_OUT_Y = 50.0f;
    static constexpr krv::u32 ALPHA_STEP = 6;

    GAuthorsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                  krv::scene::CSceneManager* sceneManager);
    ~GAuthorsScene() override;
    GAuthorsScene(const GAuthorsScene&) = delete;
    GAuthorsScene& operator=(const GAuthorsScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Binds the list, the lines and the OK button; the node read from the file also hides the
    // lines and moves them down by half the band (its copies take them as they are).
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // One tick: every line rises, fades, and leaves at the top; the pointer focuses OK.
    bool execute(krv::u32 elapsedMs) override;
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // Escape and Enter close the credits.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;

    const krv::core::CArray<krv::scene::CTextNode*>& getCreditLines() const { return creditLines; }
    krv::scene::CBaseNode* getAuthorsList() const { return authorsList; }
    krv::scene::CControlNode* getOkButton() const { return okButton; }
    // The controls the pointer focuses at each tick.
    const krv::core::CArray<krv::scene::CBaseNode*>& getHoverButtons() const { return hoverButtons; }

private:
    void close();

    krv::core::CArray<krv::scene::CTextNode*> creditLines;
    krv::scene::CBaseNode* authorsList = nullptr;
    krv::scene::CControlNode* okButton = nullptr;
    krv::core::CArray<krv::scene::CBaseNode*> hoverButtons;
    // The lines stand where the first set-up put them.
    bool linesPlaced = false;
};

} // namespace game
