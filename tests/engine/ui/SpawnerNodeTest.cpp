/*
 * Checks how a spawner turns elapsed time into copies of its templates, and what each copy is
 * given. The fixture registers a small node class with a LifeTime property, offers two templates
 * of it and shows an empty scene that the spawners are added to. Timing is tested by calling
 * execute() with fixed steps, or through update() and the scene's scheduler. The test of the
 * random values calls spawn() directly and follows along with a copy of the engine's generator, so
 * the order of the draws is part of what it checks. The last test takes the properties through a
 * collection and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypesComposite.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpawnerNode.h"
#include "tests/engine/ui/UiSceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CString;
using krv::core::CVector2d;
using krv::test::nodeElement;
using krv::test::property;

namespace
{

// A node with the "LifeTime" property that the spawner sets on its copies.
class CLifeNode : public CBaseNode
{
public:
    using CBaseNode::CBaseNode;

    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        // Built once and extending the base table, so inherited properties such as Bounds stay in
        // it. The casts are unchecked: the LifeTime entry may be used on a CLifeNode and nothing
        // else.
        static const PropertyAccessorTable table = buildPropertyAccessors(
            CBaseNode::getPropertyAccessors(),
            {{"LifeTime",
              [](IObjectWithProperties* o, const CPropertyDataPtr& v)
              { static_cast<CLifeNode*>(static_cast<CBaseNode*>(o))->lifeTime = getPropertyInt(v); },
              [](const IObjectWithProperties* o) {
                  return makePropertyData(
                      static_cast<const CLifeNode*>(static_cast<const CBaseNode*>(o))->lifeTime);
              }}});
        return table;
    }
    // A copy has to be a CLifeNode again, or the dynamic_cast on the result of spawn() would give
    // null.
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override
    {
        return cloneAs<CLifeNode>(parent, sceneManager);
    }
    // A source of another class still passes on its base part; lifeTime then keeps its value.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override
    {
        CBaseNode::copyFrom(source, sceneManager);
        if (const CLifeNode* other = dynamic_cast<const CLifeNode*>(source))
        {
            lifeTime = other->lifeTime;
        }
    }

    s32 lifeTime = 0;
};

class SpawnerNodeTest : public test::UiSceneFixture
{
protected:
    void SetUp() override
    {
        test::UiSceneFixture::SetUp();
        // The class must be known before the templates are set, because their elements name it.
        factory->registerNodeClass(u"LifeNode", &test::createNode<CLifeNode>);
        setTemplates(nodeElement("LifeNode", "leaf") + nodeElement("LifeNode", "spark"));
        fileSystem->add(u"scene.kscn", nodeElement("SceneNode", "Scene"));
        scene = show(u"scene.kscn");
        ASSERT_NE(scene, nullptr);
    }

    // A spawner of the scene with the leaf template; taken off the scheduler, so that only the
    // test's steps run it.
    CSpawnerNode* addSpawner()
    {
        auto* spawner = new CSpawnerNode(content::SContentKey(), scene, manager);
        // The scene, given as parent, now holds the spawner, so the creator's reference can go.
        // Callers get a borrowed pointer that is good while the spawner stays in the scene.
        spawner->release();
        spawner->setTemplateNames("leaf");
        spawner->detach();
        return spawner;
    }

    CSceneNode* scene = nullptr;
};

} // namespace

TEST_F(SpawnerNodeTest, CopiesAreDueByTheRateOverFixedSteps)
{
    struct SCase
    {
        const char* what;
        CVector2d startDelay;
        CVector2d rate;
        u32 step;
        // Running totals of children, not copies per step. At 10 a second a copy is due every 100
        // ms: the first 250 ms give 2 and leave 50, the next make 300, which gives 3 more and
        // leaves 0.
        std::vector<u32> copiesAfterEachStep;
        f32 accumulatorLeft;
    };
    const SCase cases[] = {
        {"defaults: one a second, the first one interval after enabling",
         {0, 0},
         {1, 1},
         250,
         {0, 0, 0, 1, 1},
         250},
        {"a start delay comes first", {500, 500}, {1, 1}, 250, {0, 0, 0, 0, 0, 1, 1}, 250},
        {"all due copies at once, the rest kept", {0, 0}, {10, 10}, 250, {2, 5}, 0},
        {"a rate of 0 is off and collects no time", {0, 0}, {0, 0}, 250, {0, 0, 0, 0, 0, 0}, 0},
        {"a negative rate too", {0, 0}, {-3, -3}, 1000, {0, 0}, 0},
    };
    for (const SCase& c : cases)
    {
        CSpawnerNode* spawner = addSpawner();
        spawner->setStartDelayRange(c.startDelay);
        spawner->setRateRange(c.rate);
        // Comes after the ranges, because enabling sets the accumulator to minus the start delay:
        // from -500, six steps of 250 reach 1000 and the first copy. It also puts the spawner back
        // on the scheduler, so it is detached again.
        spawner->setEnabled(true);
        spawner->detach();
        std::string counts;
        for (std::size_t i = 0; i < c.copiesAfterEachStep.size(); ++i)
        {
            EXPECT_TRUE(spawner->execute(c.step));
            counts += std::to_string(spawner->getChildCount()) + " ";
        }
        std::string expected;
        for (u32 n : c.copiesAfterEachStep)
        {
            expected += std::to_string(n) + " ";
        }
        // The counts are compared as one text, so that a failure shows the whole series and not
        // just one step.
        EXPECT_EQ(counts, expected) << c.what;
        EXPECT_FLOAT_EQ(spawner->getAccumulator(), c.accumulatorLeft) << c.what;
        spawner->removeFromParent();
    }
}

TEST_F(SpawnerNodeTest, TheSceneSchedulerRunsItOnceEnabledAndDisablingRestartsTheDelay)
{
    CSpawnerNode* spawner = addSpawner();
    // A frame's drawing puts an enabled spawner on its scene's scheduler.
    RenderList list;
    scene->collectRenderables(list);
    EXPECT_EQ(spawner->getScheduler(), getSceneTaskScheduler(scene));
    update(250, 4);
    EXPECT_EQ(spawner->getChildCount(), 1u);

    spawner->setEnabled(false);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    EXPECT_EQ(spawner->getAccumulator(), 0.0f);
    // Two seconds and another frame pass without a new copy: drawing does not put a disabled
    // spawner back on the scheduler. The copy made earlier stays.
    update(250, 8);
    scene->collectRenderables(list);
    EXPECT_EQ(spawner->getChildCount(), 1u);

    spawner->setStartDelayRange(CVector2d(500, 500));
    spawner->setEnabled(true);
    EXPECT_EQ(spawner->getAccumulator(), -500.0f);
    EXPECT_EQ(spawner->getScheduler(), getSceneTaskScheduler(scene));
    // 5 x 250 - 500 = 750, short of the 1000 ms for one copy; the single step after it completes
    // them.
    update(250, 5);
    EXPECT_EQ(spawner->getChildCount(), 1u);
    update(250);
    EXPECT_EQ(spawner->getChildCount(), 2u);
}

TEST_F(SpawnerNodeTest, EachCopyTakesTheDrawsInTheirOrderAndTheObjectsProperties)
{
    CSpawnerNode* spawner = addSpawner();
    // Blanks around a name are dropped and the empty entry between the semicolons is skipped,
    // which leaves two templates.
    spawner->setTemplateNames(" leaf ;; spark ");
    ASSERT_EQ(spawner->getTemplateCount(), 2u);
    spawner->setLifeTimeRange(CVector2d(500, 1500));
    spawner->setYDeltaRange(CVector2d(-10, 10));
    spawner->setXDeltaRange(CVector2d(0, 100));
    spawner->setRotationDeltaRange(CVector2d(-45, 45));
    CPropertyCollection* values = new CPropertyCollection();
    values->setVector3d("Bounds", core::CVector3d(8, 8, 0));
    // No node has this property; it must not keep Bounds from being set on the copies.
    values->setInt("NoSuchProperty", 1);
    spawner->setObjectsProperties(values);
    values->release();

    core::CRandomGenerator* random = CEngineServices::instance().getRandomGenerator();
    // A copy of the engine's generator draws what the spawner will.
    core::CRandomGenerator expected(*random);
    for (s32 i = 0; i < 3; ++i)
    {
        // The draws must stay in this order: template, life time, y, x, rotation. With y and x
        // exchanged both would get other values, since each takes the next number of the stream.
        const u32 index = expected.nextMwc() % 2;
        const s32 lifeTime = static_cast<s32>(expected.randomFloat(500, 1500));
        const f32 y = expected.randomFloat(-10, 10);
        const f32 x = expected.randomFloat(0, 100);
        const f32 rotation = expected.randomFloat(-45, 45);

        auto* copy = dynamic_cast<CLifeNode*>(spawner->spawn(1));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getName().str(), CString(index == 0 ? "leaf" : "spark"));
        EXPECT_EQ(copy->lifeTime, lifeTime);
        EXPECT_EQ(copy->getPosition().x, x);
        EXPECT_EQ(copy->getPosition().y, y);
        EXPECT_EQ(copy->getRotation().z, rotation);
        EXPECT_EQ(copy->getBounds().x, 8.0f);
        EXPECT_TRUE(copy->isVisible());
        // A ghost is not written with the scene.
        EXPECT_TRUE(copy->isGenerated());
        EXPECT_EQ(copy->getParent(), spawner);
    }
    // Equal ends draw nothing: the copies sit at the ends and the stream is untouched.
    spawner->setTemplateNames("leaf");
    spawner->setLifeTimeRange(CVector2d(250, 250));
    spawner->setXDeltaRange(CVector2d(5, 5));
    spawner->setYDeltaRange(CVector2d(7, 7));
    spawner->setRotationDeltaRange(CVector2d(0, 0));
    spawner->setIsSpawnedObjectGhost(false);
    auto* plain = dynamic_cast<CLifeNode*>(spawner->spawn(1));
    ASSERT_NE(plain, nullptr);
    // Choosing the template takes one number even with a single template, so the copy of the
    // generator skips one. If an equal range had drawn as well, the next numbers would differ.
    expected.nextMwc();
    EXPECT_EQ(random->nextMwc(), expected.nextMwc());
    EXPECT_EQ(plain->lifeTime, 250);
    EXPECT_EQ(plain->getPosition().x, 5.0f);
    EXPECT_EQ(plain->getPosition().y, 7.0f);
    EXPECT_FALSE(plain->isGenerated());
}

TEST_F(SpawnerNodeTest, WithoutTemplatesNothingIsMadeAndTheTimeIsUsedAllTheSame)
{
    CSpawnerNode* spawner = addSpawner();
    spawner->setTemplateNames("nosuchtemplate");
    EXPECT_EQ(spawner->getTemplateCount(), 0u);
    spawner->setRateRange(CVector2d(10, 10));
    EXPECT_EQ(spawner->spawn(3), nullptr);
    spawner->execute(250);
    EXPECT_EQ(spawner->getChildCount(), 0u);
    // At 10 a second, 250 ms use up two intervals of 100 although no copy could be made, and 50
    // remain. Otherwise the missed copies would all appear once a template turned up.
    EXPECT_FLOAT_EQ(spawner->getAccumulator(), 50.0f);

    // A new collection brings the templates (event 43).
    setTemplates(nodeElement("LifeNode", "nosuchtemplate"));
    // The name was kept while nothing matched it, and is looked up again without another call to
    // setTemplateNames().
    EXPECT_EQ(spawner->getTemplateCount(), 1u);
}

TEST_F(SpawnerNodeTest, PropertiesAreWrittenWhenNotDefaultAndRangesOfAnotherTypeAreZero)
{
    CSpawnerNode* node = new CSpawnerNode(content::SContentKey(), nullptr, nullptr);
    CPropertyCollection* written = new CPropertyCollection();
    node->serialize(written);
    for (const char* name : {"ObjTemplate", "IsSpawnedObjectGhost", "Enabled", "ObjectsSpawnStartDelayRange",
                             "ObjectsPerSecRange", "ObjectsLifeTimeRange", "ObjectsXDeltaRange",
                             "ObjectsYDeltaRange", "ObjectsRotationDeltaRange", "ObjectsProperties"})
    {
        EXPECT_FALSE(written->has(name)) << name;
    }

    EXPECT_TRUE(test::setProperty(node, "ObjTemplate", makePropertyData(CString(" a; b ;;c"))));
    // Text is accepted for a range but read as zero. As the default is one a second, the zero
    // differs from it and is written out below.
    EXPECT_TRUE(test::setProperty(node, "ObjectsPerSecRange", makePropertyData(CString("fast"))));
    EXPECT_TRUE(test::setProperty(node, "ObjectsXDeltaRange", makePropertyData(CVector2d(-5, 5))));
    EXPECT_TRUE(test::setProperty(node, "Enabled", makePropertyData(false)));
    // Here a value of the wrong type is refused instead.
    EXPECT_FALSE(test::setProperty(node, "ObjectsProperties", makePropertyData(0)));
    node->setObjectsProperties(written);
    CPropertyCollection* again = new CPropertyCollection();
    node->serialize(again);
    EXPECT_EQ(again->getText("ObjTemplate"), CString("a;b;c"));
    EXPECT_EQ(getPropertyVector2d(again->get("ObjectsPerSecRange")).x, 0.0f);
    EXPECT_EQ(getPropertyVector2d(again->get("ObjectsXDeltaRange")).y, 5.0f);
    EXPECT_FALSE(again->getBool("Enabled"));
    EXPECT_TRUE(again->has("ObjectsProperties"));
    EXPECT_FALSE(again->has("ObjectsLifeTimeRange"));

    CSpawnerNode* copy = new CSpawnerNode(content::SContentKey(), nullptr, nullptr);
    copy->deserialize(again);
    EXPECT_EQ(copy->getTemplateNamesText(), CString("a;b;c"));
    EXPECT_FALSE(copy->isEnabled());
    // The same object, not an equal one: the collection is shared between the node, the written
    // properties and the node read from them.
    EXPECT_EQ(copy->getObjectsProperties(), written);
    EXPECT_TRUE(copy->isKindOf(20));
    EXPECT_FALSE(copy->isKindOf(5));
    copy->release();
    again->release();
    written->release();
    node->release();
}
