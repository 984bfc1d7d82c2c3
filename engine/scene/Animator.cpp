#include "engine/scene/Animator.h"

#include "engine/core/Event.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"

namespace krv::scene
{

namespace
{

// Animators run at most every 20 ms unless their kind or the scene file says otherwise.
constexpr s32 ANIMATOR_PERIOD_MS = 20;

} // namespace

CAnimator::CAnimator()
{
    setPeriod(ANIMATOR_PERIOD_MS);
}

CAnimator::~CAnimator()
{
    detach();
}

const core::CStringW& CAnimator::getClassName() const
{
    static const core::CStringW name(u"Base");
    return name;
}

const core::CStringW& CAnimator::getTypeName() const
{
    return getClassName();
}

bool CAnimator::start(core::ITaskScheduler* scheduler)
{
    setScheduler(scheduler);
    m_running = true;
    return true;
}

bool CAnimator::stop(bool jumpToEnd, bool notify)
{
    (void)jumpToEnd; // only the key-frame kind shows its last frame first
    detach();
    if (notify)
    {
        m_running = false;
        return finish(0, false);
    }
    return false;
}

bool CAnimator::execute(u32)
{
    return false;
}

bool CAnimator::finish(s32 timeMs, bool flag)
{
    m_running = false;
    if (m_owner == nullptr || !m_owner->acceptsCategory(EVENT_CATEGORY_SCENE))
    {
        return false;
    }
    CEventSceneAnimatorFinish* event = new CEventSceneAnimatorFinish(this, timeMs, flag);
    const bool handled = m_owner->onEvent(event);
    event->release();
    return handled;
}

void CAnimator::findAccessors(const PropertyAccessorTable& table, const CPropertyCollection& properties,
                              AccessorIndices& indices)
{
    // The storage is kept: a target is set more than once while a scene file is read.
    indices.setUsed(0);
    for (u32 j = 0; j < properties.getCount(); ++j)
    {
        const s32 nameId = properties.getNameIdAt(static_cast<s32>(j)).getId();
        s32 found = -1;
        for (u32 a = 0; a < table.size(); ++a)
        {
            // An entry not made by buildPropertyAccessors has no id and compares by its text.
            const SPropertyAccessor& accessor = table[a];
            if (accessor.nameId != 0 ? accessor.nameId == nameId
                                     : accessor.name == properties.getNameAt(static_cast<s32>(j)))
            {
                found = static_cast<s32>(a);
                break;
            }
        }
        indices.pushBack(found);
    }
}

void CAnimator::copyBaseTo(CAnimator* copy) const
{
    copy->m_name = m_name;
    copy->setPeriod(getPeriod());
}

void CAnimator::appendCommonAttributes(core::CArray<core::CStringW>& names,
                                       core::CArray<core::CStringW>& values) const
{
    names.pushBack(core::CStringW(u"Type"));
    values.pushBack(getTypeName());
    if (m_name.getId() != -1)
    {
        names.pushBack(core::CStringW(u"Name"));
        values.pushBack(core::CStringW(m_name.str()));
    }
}

} // namespace krv::scene
