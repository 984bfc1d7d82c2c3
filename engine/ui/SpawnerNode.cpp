/*
 * Turns elapsed time into copies of template nodes. The scene's task scheduler calls execute,
 * which adds the elapsed milliseconds to m_accumulator, works out from a drawn rate how many
 * copies are due and hands that number to spawn; spawn writes drawn values into a template and
 * clones it as a child of this node. A negative accumulator is a start delay still running, so
 * setEnabled and setStartDelayRange both reset it. Templates are found by name and looked up again
 * when the names, the scene or the template collection change.
 */
#include "engine/ui/SpawnerNode.h"

#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypesComposite.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace krv::scene
{

namespace
{

// Not checked: the object must be a CSpawnerNode, as it is for the accessors of this class's
// table.
CSpawnerNode* spawner(IObjectWithProperties* object)
{
    return static_cast<CSpawnerNode*>(static_cast<CBaseNode*>(object));
}

const CSpawnerNode* spawner(const IObjectWithProperties* object)
{
    return static_cast<const CSpawnerNode*>(static_cast<const CBaseNode*>(object));
}

core::CRandomGenerator* randomGenerator()
{
    return CEngineServices::instance().getRandomGenerator();
}

// A value of the range (min; max): min itself when both ends are equal, which draws nothing.
f32 drawFrom(const core::CVector2d& range)
{
    return randomGenerator()->randomFloat(range.x, range.y);
}

// Compares exactly, so a range that is off its default by the smallest amount is still written by
// serialize.
bool sameRange(const core::CVector2d& a, const core::CVector2d& b)
{
    return a.x == b.x && a.y == b.y;
}

// Through the node's own accessor of that name; a name its class does not have is ignored.
void setNamedProperty(CBaseNode* node, const core::CString& name, const CPropertyDataPtr& value)
{
    // The table comes from a virtual call, so the index fits the node's real class and properties
    // added by derived classes are found too.
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (table[i].name == name)
        {
            node->setPropertyByIndex(static_cast<s32>(i), value);
            return;
        }
    }
}

} // namespace

CSpawnerNode::CSpawnerNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    // The task is on no scheduler yet although m_enabled starts as true; collectRenderables puts
    // it there once the node's scene has one.
    setPeriod(30);
}

CSpawnerNode::~CSpawnerNode()
{
    // The task leaves its scheduler first, so no step can run on a node whose templates and
    // properties are already given back.
    detach();
    releaseTemplates();
    setObjectsProperties(nullptr);
}

CEventHandlerTable& CSpawnerNode::getEventTable()
{
    static CEventHandlerTable table(CBaseNode::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CSpawnerNode::OnEventSceneAttach>();
                                        own.add<&CSpawnerNode::OnEventSceneTemplatesChange>();
                                    });
    return table;
}

const core::CStringW& CSpawnerNode::getClassName() const
{
    static const core::CStringW name(u"SpawnerNode");
    return name;
}

CBaseNode* CSpawnerNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSpawnerNode>(parent, sceneManager);
}

void CSpawnerNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CBaseNode::copyFrom(source, sceneManager);
    const CSpawnerNode* other = nodeCast<CSpawnerNode>(source);
    if (other == nullptr)
    {
        return;
    }
    m_isSpawnedObjectGhost = other->m_isSpawnedObjectGhost;
    setStartDelayRange(other->m_startDelayRange);
    m_rateRange = other->m_rateRange;
    m_lifeTimeRange = other->m_lifeTimeRange;
    m_xDeltaRange = other->m_xDeltaRange;
    m_yDeltaRange = other->m_yDeltaRange;
    m_rotationDeltaRange = other->m_rotationDeltaRange;
    // Only the names are taken over. The template pointers are looked up in this node's own scene
    // manager, which may be another one than the source's.
    m_templateNames = other->m_templateNames;
    lookUpTemplates(getSceneManager() != nullptr ? getSceneManager()->getTemplateCollection() : nullptr);
    // Comes after the start delay range, because enabling draws a new delay from it and may put
    // the task on the scheduler.
    setEnabled(other->m_enabled);
    setObjectsProperties(other->m_objectsProperties);
}

// ---- Templates ----

void CSpawnerNode::releaseTemplates()
{
    // The member is emptied before the first release, so code that runs during a release finds no
    // pointer in it that is about to go stale.
    core::CArray<CBaseNode*> old = m_templates;
    m_templates.clear();
    for (u32 i = 0; i < old.size(); ++i)
    {
        old[i]->release();
    }
}

void CSpawnerNode::lookUpTemplates(CTemplateCollectionNode* collection)
{
    releaseTemplates();
    if (collection == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < m_templateNames.size(); ++i)
    {
        // Names that are not found are skipped, so m_templates can be shorter than m_templateNames
        // and their indices need not match. A name listed twice enters its template twice and
        // doubles its chance in spawn: with a, a, b the first is drawn in two of three cases.
        if (CBaseNode* found = collection->getTemplate(m_templateNames[i]))
        {
            found->addReference();
            m_templates.pushBack(found);
        }
    }
}

void CSpawnerNode::setTemplateNames(const core::CString& names)
{
    m_templateNames = core::splitNameList(names, true);
    lookUpTemplates(getSceneManager() != nullptr ? getSceneManager()->getTemplateCollection() : nullptr);
}

core::CString CSpawnerNode::getTemplateNamesText() const
{
    // Built from the names and not from the templates found, so a name whose template is not
    // available at the moment is not lost on saving.
    core::CString text;
    for (u32 i = 0; i < m_templateNames.size(); ++i)
    {
        if (i != 0)
        {
            text += ";";
        }
        text.append(m_templateNames[i].str());
    }
    return text;
}

bool CSpawnerNode::OnEventSceneAttach(CEventSceneAttach* event)
{
    // Without a scene manager the list is emptied and its references are given back; the names
    // stay for the next lookup.
    lookUpTemplates(event->sceneManager != nullptr ? event->sceneManager->getTemplateCollection() : nullptr);
    return false;
}

bool CSpawnerNode::OnEventSceneTemplatesChange(CEventSceneTemplatesChange* event)
{
    lookUpTemplates(event->collection);
    return false;
}

// ---- Spawning ----

core::ITaskScheduler* CSpawnerNode::sceneScheduler() const
{
    return getSceneTaskScheduler(getScene());
}

void CSpawnerNode::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
    {
        m_accumulator = 0.0f;
        detach();
        return;
    }
    // A delay of 500 gives -500, and steps of 30 ms bring it above 0 after 17 of them, at 510; the
    // 10 ms left over count towards the first copy. Enabling a node that is already enabled starts
    // the delay again and drops the time collected.
    m_accumulator = -drawFrom(m_startDelayRange);
    core::ITaskScheduler* scheduler = sceneScheduler();
    // Sets the scheduler only when it differs from the current one. With no scene scheduler yet,
    // collectRenderables makes up for it later.
    if (scheduler != nullptr && getScheduler() != scheduler)
    {
        setScheduler(scheduler);
    }
}

void CSpawnerNode::setStartDelayRange(const core::CVector2d& range)
{
    m_startDelayRange = range;
    m_accumulator = -drawFrom(m_startDelayRange);
}

void CSpawnerNode::setObjectsProperties(CPropertyCollection* properties)
{
    if (properties == m_objectsProperties)
    {
        return;
    }
    // The new collection is referenced before the old one is released, so it survives even if the
    // old one held the last other reference to it.
    if (properties != nullptr)
    {
        properties->addReference();
    }
    if (m_objectsProperties != nullptr)
    {
        m_objectsProperties->release();
    }
    m_objectsProperties = properties;
}

bool CSpawnerNode::execute(u32 elapsedMs)
{
    m_accumulator += static_cast<f32>(elapsedMs);
    // The start delay is still running, or has just reached its end with no time to spend.
    if (m_accumulator <= 0.0f)
    {
        return true;
    }
    // Drawn anew in each step, so the interval can change between steps and the time left over is
    // then measured against the new one. The negated test below also catches a NaN.
    const f32 rate = drawFrom(m_rateRange);
    if (!(rate > 0.0f))
    {
        // No copies at this rate: the time is not collected either.
        m_accumulator = 0.0f;
        return true;
    }
    const f32 interval = 1000.0f / rate;
    // At a rate of 50 the interval is 20 ms: the first step of 30 ms makes 1 copy and keeps 10 ms,
    // the second has 40 ms, makes 2 and keeps none. The quotient stays in floating point until it
    // is known to be within the limit, since casting a value too large for s32 is undefined.
    const f64 due = std::floor(static_cast<f64>(m_accumulator) / static_cast<f64>(interval));
    if (due < 1.0)
    {
        return true;
    }
    // Holds when more copies are due than the limit. A rate of 100000 gives an interval of 0.01
    // ms, so about 3000 copies are due after 30 ms; 1000 are made and the accumulator goes to 0,
    // otherwise the debt would grow from step to step.
    s32 count = MAX_COPIES_PER_STEP;
    if (due <= static_cast<f64>(MAX_COPIES_PER_STEP))
    {
        count = static_cast<s32>(due);
        m_accumulator -= interval * static_cast<f32>(count);
    }
    else
    {
        m_accumulator = 0.0f;
    }
    spawn(count);
    return true;
}

CBaseNode* CSpawnerNode::spawn(s32 count)
{
    static const core::CString lifeTimeName("LifeTime");
    static const core::CString rotationName("Rotation");
    CBaseNode* last = nullptr;
    // The size is read again for each copy, so a list emptied on the way ends the loop and the
    // modulo below never divides by zero.
    for (s32 k = 0; k < count && m_templates.size() != 0; ++k)
    {
        // One template is picked per copy. With 3 templates a random value of 7 picks index 1.
        CBaseNode* source = m_templates[randomGenerator()->nextMwc() % m_templates.size()];
        if (m_objectsProperties != nullptr)
        {
            // These values go into the template itself, not into the copy, and stay there
            // afterwards; the clone then takes them over. They are set first, so a LifeTime,
            // Rotation or position among them is replaced by the drawn values below.
            for (u32 i = 0; i < m_objectsProperties->getCount(); ++i)
            {
                const s32 index = static_cast<s32>(i);
                setNamedProperty(source, m_objectsProperties->getNameAt(index),
                                 m_objectsProperties->getAt(index));
            }
        }
        // A drawn 1999.9 becomes 1999. As a float the upper limit is rounded up to 2147483648, so
        // the test with >= keeps out every value that would not fit the cast.
        const f32 lifeTime = drawFrom(m_lifeTimeRange);
        // Truncated; out of the int range (a broken range) the nearest end.
        const s32 wholeLifeTime =
            lifeTime >= 2147483647.0f
                ? 2147483647
                : (lifeTime > -2147483648.0f ? static_cast<s32>(lifeTime) : -2147483647 - 1);
        setNamedProperty(source, lifeTimeName, makePropertyData(wholeLifeTime));
        // The order of the draws decides which random number goes to which value; swapping these
        // lines changes the result for the same random sequence.
        const f32 y = drawFrom(m_yDeltaRange);
        const f32 x = drawFrom(m_xDeltaRange);
        // Only x and y are drawn, and they replace the template's own; its z is kept.
        source->setPosition(core::CVector3d(x, y, source->getPosition().z));
        setNamedProperty(source, rotationName,
                         makePropertyData(core::CVector3d(0.0f, 0.0f, drawFrom(m_rotationDeltaRange))));

        CBaseNode* copy = source->clone(this, getSceneManager());
        // A failed clone still uses up its turn and is not made up for. If none succeeds the
        // method returns null, even with templates present.
        if (copy == nullptr)
        {
            continue;
        }
        if (m_isSpawnedObjectGhost)
        {
            copy->setGenerated(true);
        }
        // Done for the copy alone, so the template can itself stay hidden.
        copy->setVisible(true);
        last = copy;
    }
    return last;
}

void CSpawnerNode::collectRenderables(RenderList& list)
{
    CBaseNode::collectRenderables(list);
    // Takes over after construction or an enabling that found no scheduler. Unlike setEnabled it
    // leaves the accumulator alone, so a delay already drawn is not drawn a second time.
    if (m_enabled && getScheduler() == nullptr)
    {
        if (core::ITaskScheduler* scheduler = sceneScheduler())
        {
            setScheduler(scheduler);
        }
    }
}

// ---- Properties ----

namespace
{

// The accessor of one range property.
#define KRV_SPAWNER_RANGE(Name, Setter, Getter)                                                              \
    {                                                                                                        \
        Name,                                                                                                \
            [](IObjectWithProperties* o, const CPropertyDataPtr& v)                                          \
        { spawner(o)->Setter(getPropertyVector2d(v)); },                                                     \
            [](const IObjectWithProperties* o) { return makePropertyData(spawner(o)->Getter()); }            \
    }

} // namespace

const PropertyAccessorTable& CSpawnerNode::getPropertyAccessors() const
{
    // Built once, on the first call. The setters are the public ones, with their side effects:
    // writing ObjTemplate looks the templates up again, and writing Enabled or the start delay
    // range draws a new delay.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"ObjTemplate",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { spawner(o)->setTemplateNames(getPropertyText(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(spawner(o)->getTemplateNamesText()); }},
            {"Enabled",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { spawner(o)->setEnabled(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(spawner(o)->isEnabled()); }},
            {"IsSpawnedObjectGhost",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { spawner(o)->setIsSpawnedObjectGhost(getPropertyBool(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(spawner(o)->getIsSpawnedObjectGhost()); }},
            KRV_SPAWNER_RANGE("ObjectsSpawnStartDelayRange", setStartDelayRange, getStartDelayRange),
            KRV_SPAWNER_RANGE("ObjectsPerSecRange", setRateRange, getRateRange),
            KRV_SPAWNER_RANGE("ObjectsLifeTimeRange", setLifeTimeRange, getLifeTimeRange),
            KRV_SPAWNER_RANGE("ObjectsXDeltaRange", setXDeltaRange, getXDeltaRange),
            KRV_SPAWNER_RANGE("ObjectsYDeltaRange", setYDeltaRange, getYDeltaRange),
            KRV_SPAWNER_RANGE("ObjectsRotationDeltaRange", setRotationDeltaRange, getRotationDeltaRange),
        });
    return table;
}

#undef KRV_SPAWNER_RANGE

void CSpawnerNode::serialize(CPropertyCollection* collection)
{
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (m_templateNames.size() != 0)
    {
        collection->setString("ObjTemplate", getTemplateNamesText());
    }
    if (!m_isSpawnedObjectGhost)
    {
        collection->setBool("IsSpawnedObjectGhost", false);
    }
    if (!m_enabled)
    {
        collection->setBool("Enabled", false);
    }
    // The defaults here must stay equal to the initial values in the class. A range equal to its
    // default is not written, so a new default in only one of the two places would change such a
    // range on loading.
    const struct
    {
        const char* name;
        const core::CVector2d& value;
        core::CVector2d defaultValue;
    } ranges[] = {
        {"ObjectsSpawnStartDelayRange", m_startDelayRange, {0.0f, 0.0f}},
        {"ObjectsPerSecRange", m_rateRange, {1.0f, 1.0f}},
        {"ObjectsLifeTimeRange", m_lifeTimeRange, {1000.0f, 1000.0f}},
        {"ObjectsXDeltaRange", m_xDeltaRange, {0.0f, 0.0f}},
        {"ObjectsYDeltaRange", m_yDeltaRange, {0.0f, 0.0f}},
        {"ObjectsRotationDeltaRange", m_rotationDeltaRange, {0.0f, 0.0f}},
    };
    for (const auto& range : ranges)
    {
        if (!sameRange(range.value, range.defaultValue))
        {
            collection->setVector2d(range.name, range.value);
        }
    }
    if (m_objectsProperties != nullptr)
    {
        // The collection is stored as one nested value. It has no entry in the accessor table, so
        // saving and loading handle it here.
        collection->set("ObjectsProperties",
                        CPropertyDataPtr(new CPropertyDataProperties(m_objectsProperties)));
    }
}

void CSpawnerNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // These ranges have no side effects and can be written straight to the fields; the start delay
    // range needs its setter and is read apart from them.
    const struct
    {
        const char* name;
        core::CVector2d* field;
    } ranges[] = {
        {"ObjectsPerSecRange", &m_rateRange},
        {"ObjectsLifeTimeRange", &m_lifeTimeRange},
        {"ObjectsXDeltaRange", &m_xDeltaRange},
        {"ObjectsYDeltaRange", &m_yDeltaRange},
        {"ObjectsRotationDeltaRange", &m_rotationDeltaRange},
    };
    for (const auto& range : ranges)
    {
        if (CPropertyDataPtr value = collection->get(range.name))
        {
            *range.field = getPropertyVector2d(value);
        }
    }
    if (CPropertyDataPtr value = collection->get("ObjectsSpawnStartDelayRange"))
    {
        setStartDelayRange(getPropertyVector2d(value));
    }
    if (CPropertyDataPtr value = collection->get("IsSpawnedObjectGhost"))
    {
        m_isSpawnedObjectGhost = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("ObjTemplate"))
    {
        setTemplateNames(getPropertyText(value));
    }
    // Read after the rates, the start delay range and the templates, because enabling draws the
    // delay and may schedule the task, which should then find them in place.
    if (CPropertyDataPtr value = collection->get("Enabled"))
    {
        setEnabled(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("ObjectsProperties"))
    {
        // A value of another type gives null here, which removes the collection held so far.
        const CPropertyDataProperties* properties = propertyCast<CPropertyDataProperties>(value);
        setObjectsProperties(properties != nullptr ? properties->getValue() : nullptr);
    }
}

} // namespace krv::scene
