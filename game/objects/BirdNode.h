#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

// A decorative map object: a picture that circles over the map on the sum of two turning
// ellipses, its picture state following its heading ("rt", "lt", "lb", "rb"). It has a class id of
// its own, so that nothing taking map objects for buildings mistakes it for one; the level set-up
// takes it into the play scene's objects by that id.
class GBirdNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1175; }

    GBirdNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
              krv::scene::CSceneManager* sceneManager);

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // Keeps the scene and starts both terms at angle 0; the bird has no configuration row.
    void init(IObjectLevel* playScene) override;
    // Turns both terms by the frame's time and moves the child "image".
    bool execute(krv::u32 elapsedMs) override;

    // The picture state for a heading on the screen (y pointing down).
    static krv::core::CString headingName(const krv::core::CVector2d& heading);

    krv::f32 getAngleA() const { return angleA; }
    krv::f32 getAngleB() const { return angleB; }
    void setAngleB(krv::f32 degrees) { angleB = degrees; }
    const krv::core::CString& getDirection() const { return direction; }

private:
    krv::f32 angleA = 0.0f;
    krv::f32 angleB = 0.0f;
    // In 0.0001 degree per ms.
    krv::f32 speedA = 5.0f;
    krv::f32 speedB = 60.0f;
    krv::core::CVector2d radiiA{640.0f, 360.0f};
    krv::core::CVector2d radiiB{200.0f, 150.0f};
    krv::core::CString direction;
};

} // namespace game
