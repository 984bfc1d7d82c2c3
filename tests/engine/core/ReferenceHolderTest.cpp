#include <gtest/gtest.h>

#include <utility>

#include "engine/core/ReferenceHolder.h"

using krv::CReferenceHolder;

namespace
{

class CTracked : public krv::IReferenceCounted
{
public:
    explicit CTracked(int* deaths) : m_deaths(deaths) {}
    ~CTracked() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// Owns a holder of another object: releasing the owner releases what it holds.
class COwner : public krv::IReferenceCounted
{
public:
    explicit COwner(krv::IReferenceCounted* held)
        : m_held(CReferenceHolder<krv::IReferenceCounted>::share(held))
    {
    }
    CReferenceHolder<krv::IReferenceCounted> m_held;
};

} // namespace

TEST(ReferenceHolder, AdoptsARawPointerAndReleasesItOnEveryWayOut)
{
    int deaths = 0;
    {
        const CReferenceHolder<CTracked> held(new CTracked(&deaths));
        EXPECT_EQ(held->getReferenceCount(), 1);
        EXPECT_TRUE(held);
    }
    EXPECT_EQ(deaths, 1);

    // An early return leaves nothing behind.
    auto early = [&deaths](bool leave)
    {
        CReferenceHolder<CTracked> held(new CTracked(&deaths));
        if (leave)
        {
            return 1;
        }
        return 2;
    };
    EXPECT_EQ(early(true), 1);
    EXPECT_EQ(early(false), 2);
    EXPECT_EQ(deaths, 3);

    // Null holders are fine to copy, move, reset and destroy.
    CReferenceHolder<CTracked> none;
    CReferenceHolder<CTracked> copy(none);
    none = std::move(copy);
    none.reset();
    EXPECT_FALSE(none);
    EXPECT_TRUE(!none);
}

TEST(ReferenceHolder, CopiesAddAReferenceAndShareAddsOneForAKeptObject)
{
    int deaths = 0;
    auto* object = new CTracked(&deaths);
    {
        CReferenceHolder<CTracked> shared = CReferenceHolder<CTracked>::share(object);
        EXPECT_EQ(object->getReferenceCount(), 2);
        CReferenceHolder<CTracked> copy(shared);
        EXPECT_EQ(object->getReferenceCount(), 3);
        CReferenceHolder<CTracked> assigned;
        assigned = copy;
        EXPECT_EQ(object->getReferenceCount(), 4);
        // Self-assignment and assigning the object already held change nothing.
        assigned = *&assigned;
        assigned = shared;
        EXPECT_EQ(object->getReferenceCount(), 4);
        // A move hands the reference over.
        CReferenceHolder<CTracked> moved(std::move(copy));
        EXPECT_EQ(copy.get(), nullptr);
        EXPECT_EQ(object->getReferenceCount(), 4);
    }
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_EQ(deaths, 0);
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(ReferenceHolder, ResetAndDetachHandReferencesOver)
{
    int deaths = 0;
    auto* first = new CTracked(&deaths);
    CReferenceHolder<CTracked> held(first);
    // Resetting to the held object adopts the reference the caller hands over.
    first->addReference();
    held.reset(first);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(deaths, 0);

    held.reset(new CTracked(&deaths));
    EXPECT_EQ(deaths, 1);

    CTracked* out = held.detach();
    EXPECT_FALSE(held);
    EXPECT_EQ(out->getReferenceCount(), 1);
    out->release();
    EXPECT_EQ(deaths, 2);
}

TEST(ReferenceHolder, AssigningTakesTheNewReferenceBeforeDroppingTheOld)
{
    // The holder keeps the only reference to the owner of the holder assigned from: dropping the
    // owner first would destroy the source of the assignment.
    int deaths = 0;
    auto* inner = new CTracked(&deaths);
    auto* owner = new COwner(inner);
    inner->release();
    CReferenceHolder<krv::IReferenceCounted> holder(owner);
    holder = owner->m_held;
    EXPECT_EQ(holder.get(), inner);
    EXPECT_EQ(inner->getReferenceCount(), 1);
    holder.reset();
    EXPECT_EQ(deaths, 1);
}
