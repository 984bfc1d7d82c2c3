/*
 * Checks that a reference-counted singleton is built once, however often or from however many
 * threads it is asked for, and is built anew after being destroyed or released. CCounted reports
 * constructions and destructions through two counters shared by the tests, so these compare
 * against a value read beforehand rather than absolute numbers. The object outlives a test, which
 * is why two of them start by destroying whatever an earlier one left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/platform/WorkerThread.h"

namespace
{

std::atomic<int> s_created{0};
std::atomic<int> s_destroyed{0};

class CCounted : public krv::IReferenceCounted, public krv::core::CSingleton<CCounted>
{
public:
    CCounted()
    {
        ++s_created;
        // Slow enough that racing threads all reach the lock while the object is being built.
        krv::core::sleep(20);
        // Set last: a thread handed the pointer before construction ended would read 0 here.
        m_ready = 42;
    }
    ~CCounted() override { ++s_destroyed; }
    int m_ready = 0;
};

using Holder = krv::core::CSingletonHolder<CCounted>;

} // namespace

TEST(Singleton, RepeatedCallsGiveOneObjectAndDestructionMakesANewOneNextTime)
{
    Holder::destroySingleton();
    const int createdBefore = s_created;
    CCounted* first = Holder::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_ready, 42);
    EXPECT_EQ(Holder::instance(), first);
    EXPECT_EQ(s_created, createdBefore + 1);

    const int destroyedBefore = s_destroyed;
    Holder::destroySingleton();
    EXPECT_EQ(s_destroyed, destroyedBefore + 1);
    // A second destruction has nothing left to destroy.
    Holder::destroySingleton();
    EXPECT_EQ(s_destroyed, destroyedBefore + 1);

    CCounted* second = Holder::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(s_created, createdBefore + 2);
    EXPECT_EQ(Holder::instance(), second);
}

TEST(Singleton, ReleasingTheObjectDirectlyClearsTheHolder)
{
    // May return the object left by an earlier test or build one, so the creation counter is read
    // only after this call.
    CCounted* first = Holder::instance();
    const int createdBefore = s_created;
    first->release();
    CCounted* second = Holder::instance();
    EXPECT_EQ(s_created, createdBefore + 1);
    EXPECT_EQ(second->m_ready, 42);
}

TEST(Singleton, ThreadsAskingAtOnceGetOneFullyBuiltObject)
{
    Holder::destroySingleton();
    const int createdBefore = s_created;
    // Sized up front so that thread i writes only slot i; the slots need no lock and are read
    // after the joins.
    std::vector<CCounted*> seen(8, nullptr);
    std::vector<int> ready(8, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                seen[i] = Holder::instance();
                ready[i] = seen[i]->m_ready;
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(s_created, createdBefore + 1);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(ready[i], 42);
    }
}
