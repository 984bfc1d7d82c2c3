#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/Random.h"

using krv::u32;
using krv::core::CRandomGenerator;

TEST(RandomMt, DefaultAndSeed5489GiveTheReferenceSequence)
{
    const u32 expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    CRandomGenerator constructed;
    CRandomGenerator seeded;
    seeded.seed(123);
    seeded.next();
    seeded.seed(5489);
    for (u32 value : expected)
    {
        EXPECT_EQ(constructed.next(), value);
        EXPECT_EQ(seeded.next(), value);
    }
}

TEST(RandomMt, TenThousandthOutputAndLaterTwistsMatchTheReference)
{
    CRandomGenerator ours;
    u32 last = 0;
    for (int i = 0; i < 10000; ++i)
    {
        last = ours.next();
    }
    EXPECT_EQ(last, 4123659995u);

    // Across several twists (before the 625th draw and later ones) and for another seed, the
    // standard library's MT19937 is the same published generator.
    for (u32 seed : {0u, 1u, 19650218u, 0xFFFFFFFFu})
    {
        CRandomGenerator generator;
        generator.seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_EQ(generator.next(), reference()) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(RandomMt, SeedByArrayGivesTheReferenceSequence)
{
    // The published array-initialisation test vector.
    const u32 key[] = {0x123, 0x234, 0x345, 0x456};
    const u32 expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    CRandomGenerator generator;
    generator.seedByArray(key, 4);
    for (u32 value : expected)
    {
        EXPECT_EQ(generator.next(), value);
    }
    // A key longer than the state runs the first mixing loop once per key word.
    std::vector<u32> longKey(700);
    for (u32 i = 0; i < longKey.size(); ++i)
    {
        longKey[i] = i * 2654435761u;
    }
    generator.seedByArray(longKey.data(), static_cast<u32>(longKey.size()));
    for (u32 value : {1179226133u, 532799835u, 517808143u})
    {
        EXPECT_EQ(generator.next(), value);
    }
}

TEST(RandomMwc, FirstOutputAndSeedingOfTheSecondWord)
{
    CRandomGenerator generator;
    const u32 z = 36969u * 0xB27Cu + 0x38D4u;
    const u32 w = 18000u * 0x9588u + 0x2916u;
    EXPECT_EQ(generator.nextMwc(), (z << 16) + w);

    // Seeding writes the seed into the second word only; the first word runs on.
    CRandomGenerator seeded;
    seeded.seed(7);
    const u32 w7 = 18000u * 7u;
    EXPECT_EQ(seeded.nextMwc(), (z << 16) + w7);

    const u32 key[] = {9, 1};
    CRandomGenerator byArray;
    byArray.seedByArray(key, 2);
    EXPECT_EQ(byArray.nextMwc(), (z << 16) + 18000u * 9u);
}

TEST(RandomMwc, StreamsAdvanceIndependently)
{
    CRandomGenerator plain;
    CRandomGenerator mixed;
    for (int i = 0; i < 5; ++i)
    {
        mixed.nextMwc();
    }
    EXPECT_EQ(plain.next(), mixed.next());
    CRandomGenerator other;
    other.next();
    other.next();
    CRandomGenerator fresh;
    EXPECT_EQ(other.nextMwc(), fresh.nextMwc());
}

TEST(RandomMwc, UnitStaysBelowOneForTheLargestOutput)
{
    // From this seed the sixth multiply-with-carry output is 0xFFFFFFFF, which the plain
    // conversion rounds to exactly 1.0f.
    const u32 seed = 0xDC4F4ED3u;
    CRandomGenerator probe;
    probe.seed(seed);
    CRandomGenerator generator;
    generator.seed(seed);
    for (int i = 0; i < 5; ++i)
    {
        probe.nextMwc();
        generator.nextMwc();
    }
    ASSERT_EQ(probe.nextMwc(), 0xFFFFFFFFu);
    const float unit = generator.randomUnit();
    EXPECT_LT(unit, 1.0f);
    EXPECT_EQ(unit, 0x1.fffffep-1f);
    // Indexing a table with it stays inside the table.
    EXPECT_EQ(static_cast<int>(unit * 3.0f), 2);
}

TEST(RandomMwc, UnitIsTheOutputScaledBy2PowMinus32)
{
    CRandomGenerator generator;
    CRandomGenerator probe;
    for (int i = 0; i < 1000; ++i)
    {
        const u32 raw = probe.nextMwc();
        const float unit = generator.randomUnit();
        EXPECT_EQ(unit, static_cast<float>(raw * (1.0 / 4294967296.0)));
        EXPECT_GE(unit, 0.0f);
        EXPECT_LT(unit, 1.0f);
    }
}

TEST(RandomMwc, RangesWithNothingToDrawLeaveTheStreamAlone)
{
    CRandomGenerator generator;
    CRandomGenerator probe;
    EXPECT_EQ(generator.randomFloat(3.0f, 3.0f), 3.0f);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(generator.randomInt(5, 5), 5);
        probe.nextMwc();
    }
    EXPECT_EQ(generator.randomInt(0, static_cast<krv::s32>(0xFFFFFFFFu)), 0);
    EXPECT_EQ(generator.randomInt(-7, -8), -7);
    // Only the five one-value ranges drew.
    EXPECT_EQ(generator.nextMwc(), probe.nextMwc());
}

TEST(RandomMwc, RangesUseTheNextOutput)
{
    CRandomGenerator generator;
    CRandomGenerator probe;
    for (int i = 0; i < 200; ++i)
    {
        const int value = generator.randomInt(-3, 4);
        EXPECT_EQ(value, -3 + static_cast<int>(probe.nextMwc() % 8u));
        const float f = generator.randomFloat(2000.0f, 3000.0f);
        EXPECT_EQ(f, 2000.0f + static_cast<float>(probe.nextMwc() * (1.0 / 4294967296.0)) * 1000.0f);
        EXPECT_GE(f, 2000.0f);
        EXPECT_LE(f, 3000.0f);
    }
    // A reversed range counts from min downwards.
    CRandomGenerator reversed;
    CRandomGenerator reversedProbe;
    const float down = reversed.randomFloat(1.0f, -1.0f);
    EXPECT_EQ(down, 1.0f + static_cast<float>(reversedProbe.nextMwc() * (1.0 / 4294967296.0)) * -2.0f);
}
