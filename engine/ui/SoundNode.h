#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"
#include "engine/scene/BaseNode.h"

namespace krv::sound
{
class CSoundCue;
class CSoundManager;
} // namespace krv::sound

namespace krv::scene
{

// Plays a cue of the loaded sound packs while the node is part of a shown scene and visible:
// the music of a menu, a looping ambience, or a one-shot started by a state that sets "Play". It
// starts the cue when it should play and stops it, with its fade-out, when it should not. The
// cue plays on the device's sound manager.
class CSoundNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 19; }

    CSoundNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    // Stops a held instance with the fade-out and lets it go.
    ~CSoundNode() override;
    CSoundNode(const CSoundNode&) = delete;
    CSoundNode& operator=(const CSoundNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Every frame while shown: starts or stops the cue as Play asks.
    void collectRenderables(RenderList& list) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Nothing for the current name; otherwise a running instance is stopped and let go, and the
    // new cue starts when the node should play.
    void setCueName(core::CNameId name);
    core::CNameId getCueName() const { return m_cueName; }
    // Starts or stops the cue; a held instance that has ended (or is fading out) is started again.
    void setPlay(bool play);
    bool getPlay() const { return m_play; }
    // Values below 1 are 0: the cue stops at once.
    void setFadeOutTime(s32 milliseconds) { m_fadeOutTime = milliseconds < 1 ? 0 : milliseconds; }
    s32 getFadeOutTime() const { return m_fadeOutTime; }
    // Whether the held instance plays (not paused, not ended).
    bool isPlaying() const;
    // The held instance, or null; no reference is added.
    sound::CSoundCue* getInstance() const { return m_instance; }

    // The node belongs to a scene manager and it and all its parents are visible.
    bool isShown() const;

private:
    // Play false stops a held instance (keeping it); Play true with a cue and no instance plays
    // the cue. Nothing unless the node is shown.
    void ensurePlayState();
    void releaseInstance();
    static sound::CSoundManager* soundManager();

    core::CNameId m_cueName;
    // One reference, the node's own.
    sound::CSoundCue* m_instance = nullptr;
    bool m_play = false;
    s32 m_fadeOutTime = 0;
};

} // namespace krv::scene
