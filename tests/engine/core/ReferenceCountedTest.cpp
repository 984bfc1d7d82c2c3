/*
 * Checks the life of counted objects: a new one has a single reference, owned by its creator, and
 * the release that drops the last reference deletes it. A deleted object can't be asked anything,
 * so the helper classes report their destruction to an int owned by the test, which has to outlive
 * them. The last tests cover safeDrop, which also clears the pointer it is given.
 */
#include <gtest/gtest.h>

#include "engine/core/ReferenceCounted.h"

namespace
{

// Records its own destruction, so the tests can see when the last release deleted it.
class CTracked : public krv::IReferenceCounted
{
public:
    explicit CTracked(int* deaths) : m_deaths(deaths) {}
    ~CTracked() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// Two interfaces over one virtual base still share a single count.
class IFirst : public virtual krv::IReferenceCounted
{
};
class ISecond : public virtual krv::IReferenceCounted
{
};
class CBoth : public IFirst, public ISecond
{
public:
    explicit CBoth(int* deaths) : m_deaths(deaths) {}
    ~CBoth() override { ++*m_deaths; }

private:
    int* m_deaths;
};

} // namespace

TEST(ReferenceCounted, NewObjectHasOneReferenceAndOneReleaseDeletesIt)
{
    int deaths = 0;
    auto* object = new CTracked(&deaths);
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->release());
    EXPECT_EQ(deaths, 1);
}

TEST(ReferenceCounted, ExtraReferenceKeepsTheObjectAlive)
{
    int deaths = 0;
    auto* object = new CTracked(&deaths);
    object->addReference();
    EXPECT_EQ(object->getReferenceCount(), 2);
    // The result tells whether this call deleted the object; after false it may still be used.
    EXPECT_FALSE(object->release());
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->release());
    EXPECT_EQ(deaths, 1);
}

TEST(ReferenceCounted, AddReferenceIfNotNullIgnoresNull)
{
    krv::IReferenceCounted::addReferenceIfNotNull(nullptr);
    int deaths = 0;
    auto* object = new CTracked(&deaths);
    krv::IReferenceCounted::addReferenceIfNotNull(object);
    EXPECT_EQ(object->getReferenceCount(), 2);
    object->release();
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(ReferenceCounted, CopyStartsWithItsOwnSingleReference)
{
    int deaths = 0;
    // This one lives on the stack, so its count must never reach zero; the end of the scope
    // destroys it.
    CTracked original(&deaths);
    original.addReference();
    // The original has two references here. Had the copy taken over that count, its one release
    // below would not delete it.
    CTracked* copy = new CTracked(original);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    *copy = original;
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_TRUE(copy->release());
    EXPECT_EQ(original.getReferenceCount(), 2);
}

TEST(ReferenceCounted, InterfacesOverAVirtualBaseShareOneCount)
{
    int deaths = 0;
    auto* both = new CBoth(&deaths);
    IFirst* first = both;
    ISecond* second = both;
    first->addReference();
    EXPECT_EQ(second->getReferenceCount(), 2);
    EXPECT_FALSE(second->release());
    // The last release may come through either interface; the virtual destructor still runs
    // ~CBoth, which counts the death.
    EXPECT_TRUE(first->release());
    EXPECT_EQ(deaths, 1);
}

TEST(SafeDrop, NullPointerIsLeftAlone)
{
    CTracked* object = nullptr;
    krv::safeDrop(object);
    EXPECT_EQ(object, nullptr);
}

TEST(SafeDrop, ReleasesAndClearsTheDroppedReferenceOnly)
{
    int deaths = 0;
    auto* object = new CTracked(&deaths);
    object->addReference();
    // Each pointer stands for one of the two references, so dropping one must leave the other
    // usable.
    CTracked* holder = object;
    krv::safeDrop(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(deaths, 0);
    krv::safeDrop(object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(deaths, 1);
}
