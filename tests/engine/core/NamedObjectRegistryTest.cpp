#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/core/NamedObjectRegistry.h"

namespace
{

// Counts its deletions, so a test can see when the registry lets go of an object.
class CTracked : public krv::IReferenceCounted
{
public:
    explicit CTracked(int& deletions) : m_deletions(deletions) {}
    ~CTracked() override { ++m_deletions; }

private:
    int& m_deletions;
};

} // namespace

TEST(NamedObjectRegistry, KeepsTheFirstObjectOfANameAndReleasesEverythingAtTheEnd)
{
    int deletions = 0;
    auto* first = new CTracked(deletions);
    auto* second = new CTracked(deletions);
    auto* other = new CTracked(deletions);
    auto* registry = new krv::CNamedObjectRegistry();

    registry->add("atlas", first);
    registry->add("atlas", second);
    registry->add("emitter", other);
    registry->add("nothing", nullptr);

    EXPECT_EQ(registry->find("atlas"), first);
    EXPECT_EQ(registry->find("emitter"), other);
    EXPECT_EQ(registry->find("nothing"), nullptr);
    EXPECT_EQ(registry->find("never added"), nullptr);
    // Names compare exactly.
    EXPECT_EQ(registry->find("Atlas"), nullptr);
    // One reference each for the registry, none for the refused object, none from find.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_EQ(other->getReferenceCount(), 2);

    // Objects the registry alone still holds go with it; the others live on.
    first->release();
    second->release();
    EXPECT_EQ(deletions, 1);
    registry->release();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(other->getReferenceCount(), 1);
    other->release();
    EXPECT_EQ(deletions, 3);
}

TEST(NamedObjectRegistry, EngineServicesHoldAnEmptyOne)
{
    krv::CNamedObjectRegistry* registry = krv::CEngineServices::instance().getNamedObjectRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(krv::CEngineServices::instance().getNamedObjectRegistry(), registry);
    EXPECT_EQ(registry->getReferenceCount(), 1);
    EXPECT_EQ(registry->find(""), nullptr);
}
