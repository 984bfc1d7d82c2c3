/*
 * Keeps one sound instance in step with a scene node. The cue and play setters and the per-frame
 * collectRenderables meet in ensurePlayState, which starts or stops the cue only while the node is
 * shown, so a value set on a hidden node takes effect in a later frame. The result is m_instance,
 * on which the node holds one reference until releaseInstance gives it back.
 */
#include "engine/ui/SoundNode.h"

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

namespace
{

// ESoundState: an instance that is neither paused nor ended.
constexpr s32 PLAY_STATE_PLAYING = 2;

// The cast is not checked: the object must be a CSoundNode, which holds for the accessors of this
// class's own table.
CSoundNode* soundNode(IObjectWithProperties* object)
{
    return static_cast<CSoundNode*>(static_cast<CBaseNode*>(object));
}

const CSoundNode* soundNode(const IObjectWithProperties* object)
{
    return static_cast<const CSoundNode*>(static_cast<const CBaseNode*>(object));
}

} // namespace

CSoundNode::CSoundNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
}

CSoundNode::~CSoundNode()
{
    // The stop must come before the release, while the pointer is still valid. The manager's
    // playing list has its own hold on the instance, so the fade-out can run on after the node is
    // gone.
    if (m_instance != nullptr)
    {
        m_instance->stop(m_fadeOutTime);
    }
    releaseInstance();
}

const core::CStringW& CSoundNode::getClassName() const
{
    static const core::CStringW name(u"SoundNode");
    return name;
}

CBaseNode* CSoundNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSoundNode>(parent, sceneManager);
}

void CSoundNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CBaseNode::copyFrom(source, sceneManager);
    if (const CSoundNode* other = nodeCast<CSoundNode>(source))
    {
        // The name and the fade-out time come before setPlay, which may start or stop the cue at
        // once and then uses them.
        m_cueName = other->m_cueName;
        setFadeOutTime(other->m_fadeOutTime);
        setPlay(other->m_play);
    }
}

sound::CSoundManager* CSoundNode::soundManager()
{
    return CEngineServices::instance().getSoundManager();
}

bool CSoundNode::isShown() const
{
    if (getSceneManager() == nullptr)
    {
        return false;
    }
    // One hidden ancestor is enough to count as not shown, even when the node's own flag says
    // visible.
    for (const CBaseNode* node = this; node != nullptr; node = node->getParent())
    {
        if (!node->isVisible())
        {
            return false;
        }
    }
    return true;
}

bool CSoundNode::isPlaying() const
{
    return m_instance != nullptr && m_instance->getPlayState() == PLAY_STATE_PLAYING;
}

void CSoundNode::releaseInstance()
{
    if (m_instance != nullptr)
    {
        // The member is cleared before the release, so it never points to an object that this
        // release has just destroyed.
        sound::CSoundCue* old = m_instance;
        m_instance = nullptr;
        old->release();
    }
}

void CSoundNode::ensurePlayState()
{
    if (!isShown())
    {
        return;
    }
    if (!m_play)
    {
        // The stopped instance stays held, so that a later setPlay(true) can start it again
        // through its own play call.
        if (m_instance != nullptr)
        {
            m_instance->stop(m_fadeOutTime);
        }
        return;
    }
    // An id of -1 means that no cue is set. An instance that has ended still counts as held, which
    // keeps a one-shot from starting again in each frame while Play stays true.
    if (m_cueName.getId() == -1 || m_instance != nullptr)
    {
        return;
    }
    sound::CSoundManager* manager = soundManager();
    if (manager == nullptr)
    {
        return;
    }
    // The manager's playing list owns the instance; the node holds one reference of its own.
    // Unknown cues and refused plays give none, and the next frame tries again.
    m_instance = manager->playCue(m_cueName, false, 0);
    if (m_instance != nullptr)
    {
        m_instance->addReference();
    }
}

void CSoundNode::setCueName(core::CNameId name)
{
    if (name == m_cueName)
    {
        return;
    }
    if (m_instance != nullptr)
    {
        m_instance->stop(m_fadeOutTime);
        releaseInstance();
    }
    m_cueName = name;
    ensurePlayState();
}

void CSoundNode::setPlay(bool play)
{
    m_play = play;
    ensurePlayState();
    if (!isShown() || m_instance == nullptr)
    {
        return;
    }
    if (!play)
    {
        m_instance->stop(m_fadeOutTime);
        return;
    }
    // Only an instance that has ended or is on its way out is replaced: a paused one (its group is
    // paused) resumes with the group, and a second one would then play beside it.
    if (m_instance->getPlayState() == 0 || m_instance->isFadingOut())
    {
        sound::CSoundCue* again = m_instance->play(0);
        if (again != nullptr)
        {
            // The new reference is taken before the old one is given back, so the object survives
            // if play returns the same instance. If play gives null, m_instance becomes null and
            // ensurePlayState starts the cue afresh in a later frame.
            again->addReference();
        }
        releaseInstance();
        m_instance = again;
    }
}

void CSoundNode::collectRenderables(RenderList& list)
{
    if (!isVisible())
    {
        return;
    }
    if (isTransformDirty())
    {
        updateAbsoluteTransformation();
    }
    if (isColorDirty())
    {
        updateAbsoluteColor();
    }
    // The node adds no renderable of its own; this pass serves as its per-frame tick.
    ensurePlayState();
    collectChildren(list);
}

// ---- Properties ----

const PropertyAccessorTable& CSoundNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"SoundCueName",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { soundNode(o)->setCueName(getPropertyNameId(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(soundNode(o)->getCueName()); }},
            {"Play",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { soundNode(o)->setPlay(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(soundNode(o)->getPlay()); }},
            {"FadeOutTime",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { soundNode(o)->setFadeOutTime(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(soundNode(o)->getFadeOutTime()); }},
        });
    return table;
}

void CSoundNode::serialize(CPropertyCollection* collection)
{
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // A missing entry leaves the field untouched on loading, so the unset name and the zero
    // fade-out can be left out.
    if (m_cueName.getId() != -1)
    {
        collection->set("SoundCueName", makePropertyData(m_cueName));
    }
    if (m_fadeOutTime != 0)
    {
        collection->setInt("FadeOutTime", m_fadeOutTime);
    }
    collection->setBool("Play", m_play);
}

void CSoundNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // On a fresh node Play only sets the flag, as there is no cue yet; setCueName then starts the
    // cue if the node is shown, otherwise collectRenderables does so later.
    if (CPropertyDataPtr value = collection->get("Play"))
    {
        setPlay(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("SoundCueName"))
    {
        setCueName(getPropertyNameId(value));
    }
    if (CPropertyDataPtr value = collection->get("FadeOutTime"))
    {
        setFadeOutTime(getPropertyInt(value));
    }
}

} // namespace krv::scene
