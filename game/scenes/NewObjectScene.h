#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

// The popup that announces one thing that has just become available, opened over the level map
// or a level: a hero form (kind 0), an artefact part (1), a building, the castle or the end of the
// campaign (2), the potion (3), a new kind of level (4), the heroic levels (5), the second level
// set (6), the hero level (7) or the third level set (8). The opener sets the kind and the object
// name before navigating to it; the first click goes back to the scene beneath.
class GNewObjectScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1106; }
    static constexpr krv::s32 ARTEFACT_COUNT = 14;
    static constexpr krv::s32 ARTEFACT_PARTS = 3;

    GNewObjectScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                    krv::scene::CSceneManager* sceneManager);
    ~GNewObjectScene() override;
    GNewObjectScene(const GNewObjectScene&) = delete;
    GNewObjectScene& operator=(const GNewObjectScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }

    // A left-button release over the popup that no control took closes it.
    bool OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp* event) override;
    // Fills the popup by kind when it is the scene being entered.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // A press on any control closes it.
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;

    void setObjectKind(krv::s32 kind) { objectKind = kind; }
    void setObjectName(const krv::core::CString& name) { objectName = name; }
    krv::s32 getObjectKind() const { return objectKind; }
    const krv::core::CString& getObjectName() const { return objectName; }

    // The picture names and their places on the artefact panel: for each artefact N the whole
    // artefact ("artefN") and then its three parts ("artefN_1" to "artefN_3").
    const krv::core::CArray<krv::core::CString>& getArtefactImageNames() const { return artefactImageNames; }
    const krv::core::CArray<krv::core::CVector3d>& getArtefactImagePositions() const
    {
        return artefactImagePositions;
    }

    // Whether an object name may stand in a picture's file name: letters, digits and '_' only, so
    // that a name from level data never reaches another folder.
    static bool isPictureName(const krv::core::CString& name);
    // The artefact number and part number of an artefact part's name ("artef12_3": 12 and 3);
    // false for a name that names no part of the fourteen artefacts.
    static bool parseArtefactPart(const krv::core::CString& name, krv::s32& artefact, krv::s32& part);

private:
    // The set-up by kind; false when the popup was left unfilled because a picture it needs is
    // missing.
    bool fill();
    bool fillArtefactPanel(krv::scene::CBaseNode* scene);
    // The potion, new-level and level-set kinds, which show the scene file's own pictures.
    void fillPlainKind(krv::scene::CBaseNode* scene);
    // "TitleText", "NameText" and "BodyText" from their dictionary keys; without a name key the
    // name is left empty.
    static void setTexts(krv::scene::CBaseNode* scene, const krv::core::CString& title,
                         const krv::core::CString* name, const krv::core::CString& body);
    void close();

    krv::s32 objectKind = 0;
    krv::core::CString objectName;
    krv::core::CArray<krv::core::CString> artefactImageNames;
    krv::core::CArray<krv::core::CVector3d> artefactImagePositions;
};

} // namespace game
