#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

// A pile of one resource lying on the map after a harvest or a production: collected when the
// pointer passes over it, or by itself 5000 ms after it was dropped. Collecting plays "Resource",
// shows "+" and the amount and adds the units to the stock; the pile's "img" then hides itself
// through its "hit" state, which tells the play scene to remove it. Made only by the play scene's
// pile spawner, never by scene files; its node is always named "resource".
class GObjectResourceNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1169; }
    // The auto-collect time.
    static constexpr krv::s32 COLLECT_MS = 5000;

    GObjectResourceNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                        krv::scene::CSceneManager* sceneManager);
    ~GObjectResourceNode() override;
    GObjectResourceNode(const GObjectResourceNode&) = delete;
    GObjectResourceNode& operator=(const GObjectResourceNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // Once, right after construction; a kind outside the five resources makes a pile without
    // picture that adds nothing.
    void setUp(IObjectLevel* playScene, const krv::core::CVector3d& position, Resource kind,
               const krv::core::CString& stateName, krv::s32 amount);
    // The auto-collect clock.
    bool execute(krv::u32 elapsedMs) override;
    // Collects the pile, whatever `on` is.
    void onHover(bool on) override;
    // Whether "img" is still shown; a pile without one counts as gone.
    bool isImageVisible() const;

    Resource getResourceKind() const { return resourceKind; }
    krv::s32 getAmount() const { return amount; }
    krv::f32 getTimer() const { return timer; }

    // The template of a kind, or null outside the five resources.
    static const char* templateFor(Resource kind);

private:
    Resource resourceKind = Resource::Food;
    krv::s32 amount = 0;
};

} // namespace game
