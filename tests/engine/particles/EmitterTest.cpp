/*
 * Checks the emitters' arithmetic and settings: gathered milliseconds become whole particles,
 * random draws become start values, and XML properties or the accessor table fill the ranges
 * behind them. The fixture runs a second generator from the same seed as the engine's. A test
 * repeats the expected draws on it in the emitter's order, so a draw that is added, left out or
 * moved shows up as a difference. Emitters made by the fixture's helpers write into one shared
 * pool of 500 places, which a test empties with setUsed(0) before it counts afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"
#include "engine/properties/PropertyFactory.h"
#include "tests/engine/particles/ParticleTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::test::emitterXml;
using krv::test::property;
using krv::test::range;
using krv::test::readFrom;

namespace
{

// Fixture that owns the pool, the reference generator and the emitters made by its helpers. The
// reference must be seeded before a test draws from either generator, or the two sequences don't
// match.
class Emitter : public test::SeededTest
{
protected:
    void SetUp() override
    {
        test::SeededTest::SetUp();
        pool.reallocate(500);
        reference.seed(SEED);
    }

    // Builds the emitter directly, without the factory, so the type argument serves merely as the
    // Type text in the description and must be kept in line with T by the caller. The fixture
    // keeps the reference and releases it in TearDown, so a test must not release the result.
    template <class T>
    T* make(const std::string& properties, const char* type)
    {
        T* emitter = new T(content::SContentKey());
        readFrom(*emitter, emitterXml(type, properties));
        emitter->setParticlePool(&pool);
        emitters.push_back(emitter);
        return emitter;
    }
    CPointEmitter* point(const std::string& properties = "")
    {
        return make<CPointEmitter>(properties, "PointEmitter");
    }
    CRectangleEmitter* rectangle(const std::string& properties = "")
    {
        return make<CRectangleEmitter>(properties, "RectangleEmitter");
    }

    void TearDown() override
    {
        for (CBaseEmitter* emitter : emitters)
            emitter->release();
    }

    // The engine's generator has made exactly the draws the reference made.
    void expectInStep() { EXPECT_EQ(test::engineRandom().nextMwc(), reference.nextMwc()); }

    // Shared by the emitters from the helpers: particles of one emitter stay in it when the next
    // one runs, until setUsed(0).
    ParticlePool pool;
    // Advanced by hand, one call for each draw the emitter is expected to make, including draws
    // whose value doesn't matter.
    core::CRandomGenerator reference;
    // Holds one reference for each emitter in it, given back in TearDown.
    std::vector<CBaseEmitter*> emitters;
};

TEST_F(Emitter, TurnsGatheredTimeIntoWholeParticlesAtTheDrawnRate)
{
    struct SCase
    {
        const char* pps;
        std::vector<u32> steps;
        std::vector<u32> counts; // pool size after each step
        f32 keptMs;
    };
    // A rate of 10 a second means 1000 / 10 = 100 ms for each particle. A single step of 250 ms
    // therefore gives 2 particles and keeps 50 ms.
    const SCase cases[] = {
        // 100 ms a particle: the fourth step of 30 ms emits the first and keeps 20 ms.
        {"10;10", {30, 30, 30, 30}, {0, 0, 0, 1}, 20.0f},
        {"10;10", {250}, {2}, 50.0f},
        // A rate of 0 gives an infinite interval: the time is kept and nothing is emitted.
        {"0;0", {250, 250}, {0, 0}, 500.0f},
        // Negative rates would give a negative count that shrinks the pool: they emit nothing.
        {"-10;-10", {250, 250}, {0, 0}, 500.0f},
    };
    for (const SCase& c : cases)
    {
        pool.setUsed(0);
        CPointEmitter* emitter = point(range("PPSRange", c.pps));
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            // A step that emits nothing still reports success; false is kept for a missing pool.
            EXPECT_TRUE(emitter->execute(c.steps[i]));
            EXPECT_EQ(pool.size(), c.counts[i]) << c.pps << " step " << i;
        }
        EXPECT_FLOAT_EQ(emitter->getAccumulator(), c.keptMs) << c.pps;
    }
}

TEST_F(Emitter, AFullPoolDropsTheSurplusAndAnInfiniteRateFillsItWithoutOverflow)
{
    ParticlePool small;
    small.reallocate(3);
    // Two of the three places count as used, so one particle fits.
    small.setUsed(2);
    CPointEmitter* emitter = point(range("PPSRange", "10;10"));
    emitter->setParticlePool(&small);
    EXPECT_TRUE(emitter->execute(500)); // 5 due, 1 place free
    EXPECT_EQ(small.size(), 3u);
    EXPECT_FLOAT_EQ(emitter->getAccumulator(), 0.0f); // the dropped ones' time is spent
    // A pool that is already full is no failure: the step returns true and the size stays at 3.
    EXPECT_TRUE(emitter->execute(500));
    EXPECT_EQ(small.size(), 3u);

    // A rate drawn as infinite, and one so high that the count is far beyond any pool.
    const f32 inf = std::numeric_limits<f32>::infinity();
    // At 1e30 particles a second, 30 ms make 3e28 due, far more than 32 bits hold. The count has
    // to be limited to the free places before it becomes an integer.
    for (const core::CVector2d& pps : {core::CVector2d(1.0f, inf), core::CVector2d(1e30f, 1e30f)})
    {
        pool.setUsed(0);
        CPointEmitter* fast = point();
        // Set directly, since these extreme values are meant to reach the arithmetic without
        // passing through text.
        fast->setPPSRange(pps);
        EXPECT_TRUE(fast->execute(30));
        EXPECT_EQ(pool.size(), 500u);
        // An infinite rate makes the interval 0, and a remainder worked out from that can become
        // infinite or not a number. Such a value would stay in the accumulator and spoil the later
        // steps.
        EXPECT_TRUE(std::isfinite(fast->getAccumulator()));
        EXPECT_GE(fast->getAccumulator(), 0.0f);
    }
    // Both ends infinite: the range is not a number, which emits nothing.
    pool.setUsed(0);
    CPointEmitter* undefined = point();
    undefined->setPPSRange(core::CVector2d(inf, inf));
    EXPECT_TRUE(undefined->execute(30));
    EXPECT_EQ(pool.size(), 0u);
    // The time is kept in full, as with a rate of 0.
    EXPECT_EQ(undefined->getAccumulator(), 30.0f);
}

TEST_F(Emitter, WithoutAPoolTheStepAsksToBeDropped)
{
    CPointEmitter* emitter = point();
    emitter->setParticlePool(nullptr);
    EXPECT_FALSE(emitter->execute(1000));
    // The base class draws the line between the two results: with a pool it returns true although
    // it places no particle in 1000 ms.
    CBaseEmitter base{content::SContentKey()};
    base.setParticlePool(&pool);
    EXPECT_TRUE(base.execute(1000));
    EXPECT_EQ(pool.size(), 0u);
}

// Every range wide, so every value is drawn: the particles must come out of the draws in this order.
TEST_F(Emitter, PointEmitterDrawsEveryStartValueInItsOrder)
{
    // A range with equal ends costs no draw, so each range here has different ends. A value taken
    // in another order would then use the wrong number and fail its check.
    CPointEmitter* emitter = point(
        range("LifeTimeRange", "1000;2000") + range("RadiusRange", "1;5") + range("VelocityXRange", "-1;1") +
        range("VelocityYRange", "2;3") + range("VelocityRotationAngleRange", "10;20") +
        range("AccelerationXRange", "0;1") + range("AccelerationYRange", "1;2") +
        range("AngleRange", "0;90") + range("AngVelocityRange", "-5;5") +
        property("color", "ColorStart", "ff000000") + property("color", "ColorEnd", "0000ff80") +
        range("ScaleRange", "1;3") + range("StartScaleTimeRange", "0;100"));
    emitter->setPosition(100.0f, 50.0f);
    // The default rate is 10 a second, so 300 ms give 3 particles.
    ASSERT_TRUE(emitter->execute(300));
    ASSERT_EQ(pool.size(), 3u);
    for (u32 i = 0; i < pool.size(); ++i)
    {
        const SParticle& p = pool[i];
        // Radius, angle and lifetime come first. The angle is a whole degree from the raw number
        // modulo 360, not a randomFloat, yet it moves the generator on by one like the others.
        const f32 radius = reference.randomFloat(1.0f, 5.0f);
        const f64 angle = static_cast<f64>(reference.nextMwc() % 360u) * core::DEGTORAD64;
        // The fraction is cut off, not rounded. The colour and growth speeds below are worked out
        // from this whole number.
        const u32 lifetime = static_cast<u32>(reference.randomFloat(1000.0f, 2000.0f));
        EXPECT_NEAR(p.x, 100.0 + radius * std::cos(angle), 1e-4);
        EXPECT_NEAR(p.y, 50.0 + radius * std::sin(angle), 1e-4);
        EXPECT_EQ(p.age, 0u);
        EXPECT_EQ(p.lifetime, lifetime);
        const f64 vx = reference.randomFloat(-1.0f, 1.0f);
        const f64 vy = reference.randomFloat(2.0f, 3.0f);
        // The turn is rounded to the nearest whole degree before use: 14.6 becomes 15 and 14.4
        // becomes 14.
        const f64 turn = std::floor(reference.randomFloat(10.0f, 20.0f) + 0.5) * core::DEGTORAD64;
        // Both components of the turned velocity are made from the unturned vx and vy. Using the
        // new vx for vy would give a wrong result.
        EXPECT_NEAR(p.vx, vx * std::cos(turn) - vy * std::sin(turn), 1e-5);
        EXPECT_NEAR(p.vy, vy * std::cos(turn) + vx * std::sin(turn), 1e-5);
        EXPECT_FLOAT_EQ(p.ax, reference.randomFloat(0.0f, 1.0f));
        EXPECT_FLOAT_EQ(p.ay, reference.randomFloat(1.0f, 2.0f));
        EXPECT_FLOAT_EQ(p.rotation, reference.randomFloat(0.0f, 90.0f));
        EXPECT_FLOAT_EQ(p.angularVelocity, reference.randomFloat(-5.0f, 5.0f));
        EXPECT_EQ(p.angularAcceleration, 0.0f);
        const f32 seconds = static_cast<f32>(lifetime) * 0.001f;
        // Opaque black towards transparent green-blue.
        EXPECT_FLOAT_EQ(p.color.a, 1.0f);
        EXPECT_FLOAT_EQ(p.color.g, 0.0f);
        // Alpha falls from 1 to 0 over the life, so its speed is -1 divided by the life in
        // seconds: with 2000 ms that is -0.5 a second.
        EXPECT_FLOAT_EQ(p.colorVelocity.a, -1.0f / seconds);
        EXPECT_FLOAT_EQ(p.colorVelocity.r, 0.0f);
        EXPECT_FLOAT_EQ(p.colorVelocity.g, 1.0f / seconds);
        EXPECT_NEAR(p.colorVelocity.b, (128.0f / 255.0f) / seconds, 1e-6);
        // The lower end of ScaleRange is the start size and the upper end the final one. The range
        // is not drawn from.
        EXPECT_FLOAT_EQ(p.baseSize, 1.0f);
        EXPECT_FLOAT_EQ(p.size, 1.0f);
        // The last draw of a particle. The next pass begins with the radius of the next one.
        const f32 grow = reference.randomFloat(0.0f, 100.0f);
        EXPECT_FLOAT_EQ(p.growTotal, grow);
        EXPECT_FLOAT_EQ(p.growLeft, grow);
        // The size goes from 1 to 3 in the time left after the start growth. With a lifetime of
        // 1500 ms and 50 ms of start growth that is 2 / 1.45, about 1.38 a second.
        EXPECT_FLOAT_EQ(p.growth, 2.0f / ((static_cast<f32>(lifetime) - grow) * 0.001f));
    }
    // Compares one more number from both generators, which catches a draw beyond those checked
    // above.
    expectInStep();
}

TEST_F(Emitter, DefaultsGiveMotionlessWhiteParticlesAtThePositionWithOneDrawEach)
{
    CPointEmitter* emitter = point();
    emitter->setPosition(7.0f, -3.0f);
    // 10000 ms at the default 10 a second make 100 particles, well within the pool.
    ASSERT_TRUE(emitter->execute(10000));
    ASSERT_EQ(pool.size(), 100u);
    for (u32 i = 0; i < pool.size(); ++i)
    {
        const SParticle& p = pool[i];
        // With the default radius neither radius nor angle is drawn, and the position comes out
        // exact enough for EXPECT_EQ.
        EXPECT_EQ(p.x, 7.0f);
        EXPECT_EQ(p.y, -3.0f);
        EXPECT_EQ(p.vx, 0.0f);
        EXPECT_EQ(p.vy, 0.0f);
        EXPECT_GE(p.lifetime, 2000u);
        EXPECT_LE(p.lifetime, 3000u);
        EXPECT_EQ(p.color.toColor().color, 0xFFFFFFFFu);
        EXPECT_EQ(p.colorVelocity.r, 0.0f);
        EXPECT_EQ(p.size, 1.0f);
        EXPECT_EQ(p.growth, 0.0f);
        // The value is thrown away; the call is there to move the reference on by the one draw of
        // this particle.
        reference.randomFloat(2000.0f, 3000.0f); // the lifetime is the only draw
    }
    expectInStep();
}

TEST_F(Emitter, AVelocityTurnOfEqualEndsIsExactAndDrawsNothing)
{
    CPointEmitter* emitter =
        point(range("VelocityXRange", "10;10") + range("VelocityRotationAngleRange", "90;90"));
    ASSERT_TRUE(emitter->execute(100));
    ASSERT_EQ(pool.size(), 1u);
    // Compared exactly on purpose. The cosine of a rounded pi / 2 is about 6e-17 and not 0, so a
    // plain rotation would leave a tiny vx and the test would fail.
    EXPECT_EQ(pool[0].vx, 0.0f);
    EXPECT_EQ(pool[0].vy, 10.0f);
    // One randomFloat uses up one raw number, so a bare nextMwc keeps the reference in step.
    reference.nextMwc(); // the lifetime
    expectInStep();
}

TEST_F(Emitter, RectangleEmitterBornInTheFrameBetweenItsRectangles)
{
    // XRange and YRange hold the half widths of the inner and outer rectangle, so particles lie
    // from 10 to 20 away from the position on at least one axis.
    CRectangleEmitter* frame = rectangle(range("XRange", "10;20") + range("YRange", "10;20"));
    frame->setPosition(100.0f, 200.0f);
    // 50000 ms at 10 a second make exactly the 500 particles the pool holds.
    ASSERT_TRUE(frame->execute(50000));
    ASSERT_EQ(pool.size(), 500u);
    bool sides[4] = {};
    for (u32 i = 0; i < pool.size(); ++i)
    {
        const f32 x = pool[i].x - 100.0f;
        const f32 y = pool[i].y - 200.0f;
        EXPECT_LE(std::fabs(x), 20.0f);
        EXPECT_LE(std::fabs(y), 20.0f);
        EXPECT_FALSE(std::fabs(x) < 10.0f && std::fabs(y) < 10.0f) << x << "," << y;
        // The indices follow the band numbers of the switch below. A corner counts for the y side
        // because y is tested first: (15, 12) marks side 0 even if it was born in band 1.
        sides[y >= 10.0f ? 0 : y <= -10.0f ? 2 : x >= 10.0f ? 1 : 3] = true;
    }
    for (bool side : sides)
        EXPECT_TRUE(side);

    // The first particle from the reference draws: band, x, y, lifetime.
    const u32 band = reference.nextMwc() % 4u;
    f32 x = 0.0f;
    f32 y = 0.0f;
    switch (band)
    {
        case 0:
            // A band runs along the full outer width, so neighbouring bands overlap in the
            // corners.
            x = reference.randomFloat(-20.0f, 20.0f);
            y = reference.randomFloat(10.0f, 20.0f);
            break;
        case 1:
            x = reference.randomFloat(10.0f, 20.0f);
            y = reference.randomFloat(-20.0f, 20.0f);
            break;
        case 2:
            x = reference.randomFloat(-20.0f, 20.0f);
            // The distance is drawn from 10 to 20 and then negated. Drawing from -20 to -10 would
            // turn the same number into another place: a quarter of the way gives -12.5 here, but
            // -17.5 there.
            y = -reference.randomFloat(10.0f, 20.0f);
            break;
        default:
            x = -reference.randomFloat(10.0f, 20.0f);
            y = reference.randomFloat(-20.0f, 20.0f);
            break;
    }
    EXPECT_FLOAT_EQ(pool[0].x, 100.0f + x);
    EXPECT_FLOAT_EQ(pool[0].y, 200.0f + y);
    EXPECT_EQ(pool[0].lifetime, static_cast<u32>(reference.randomFloat(2000.0f, 3000.0f)));
}

TEST_F(Emitter, ScaleVariationSpreadsOnlyTheRectangleEmittersBaseSize)
{
    // A base size of 1 with a variation of 0.5 lies between 0.5 and 1.5. The fixed lifetime of
    // 1000 ms makes the growth per second equal to the growth over the whole life.
    const std::string scale = range("ScaleRange", "1;2") + property("float", "ScaleVariation", "0.5") +
                              range("LifeTimeRange", "1000;1000");
    CRectangleEmitter* spread = rectangle(scale);
    ASSERT_TRUE(spread->execute(10000));
    // Both start outside the possible sizes, so the first particle replaces them.
    f32 low = 10.0f;
    f32 high = 0.0f;
    for (u32 i = 0; i < pool.size(); ++i)
    {
        low = std::min(low, pool[i].baseSize);
        high = std::max(high, pool[i].baseSize);
        // Linear growth from the base size reaches 2 at the end of the life.
        EXPECT_NEAR(pool[i].baseSize + pool[i].growth * 1.0f, 2.0f, 1e-5);
    }
    EXPECT_GE(low, 0.5f);
    EXPECT_LE(high, 1.5f);
    EXPECT_LT(high - low, 1.0f);
    // A spread of more than half the possible width shows that the size really varies in both
    // directions and isn't just shifted.
    EXPECT_GT(high - low, 0.5f);

    pool.setUsed(0);
    // The same text, variation included, leaves the point emitter's base size at exactly 1.
    CPointEmitter* fixed = point(scale);
    ASSERT_TRUE(fixed->execute(1000));
    for (u32 i = 0; i < pool.size(); ++i)
        EXPECT_EQ(pool[i].baseSize, 1.0f);
}

TEST_F(Emitter, StartGrowthOutsideTheLifetimeIsDropped)
{
    struct SCase
    {
        const char* startScale;
        f32 grow;
    };
    // The start growth must end before the life does. A time of 500 in a life of 1000 stands,
    // while 1000 would leave no time and make the later growth divide by 0, so it becomes 0 like
    // the longer and negative ones.
    const SCase cases[] = {{"500;500", 500.0f}, {"1000;1000", 0.0f}, {"5000;5000", 0.0f}, {"-10;-10", 0.0f}};
    for (const SCase& c : cases)
    {
        pool.setUsed(0);
        CPointEmitter* emitter =
            point(range("LifeTimeRange", "1000;1000") + range("StartScaleTimeRange", c.startScale));
        ASSERT_TRUE(emitter->execute(100));
        ASSERT_EQ(pool.size(), 1u);
        EXPECT_EQ(pool[0].growTotal, c.grow) << c.startScale;
        EXPECT_EQ(pool[0].growLeft, c.grow) << c.startScale;
    }
}

// Lifetimes below 0 would be undefined as whole milliseconds, and a lifetime of 0 divides the
// colour and size changes by 0.
TEST_F(Emitter, LifetimesAreClampedAndAZeroLifetimeChangesNothing)
{
    // The first range draws a negative lifetime, say -300, which becomes 0; the second is 0 from
    // the start. Both must end in the same state.
    for (const char* life : {"-500;-100", "0;0"})
    {
        pool.setUsed(0);
        CPointEmitter* emitter =
            point(range("LifeTimeRange", life) + property("color", "ColorEnd", "00000000") +
                  range("ScaleRange", "1;4"));
        ASSERT_TRUE(emitter->execute(100));
        ASSERT_EQ(pool.size(), 1u);
        const SParticle& p = pool[0];
        EXPECT_EQ(p.lifetime, 0u) << life;
        // The colour and size ranges do differ here, so without a special case these speeds would
        // be divisions such as -1 / 0 and come out infinite.
        EXPECT_EQ(p.colorVelocity.r, 0.0f);
        EXPECT_EQ(p.colorVelocity.a, 0.0f);
        EXPECT_EQ(p.growth, 0.0f);
    }
    pool.setUsed(0);
    CPointEmitter* endless = point(range("LifeTimeRange", "1e12;1e12"));
    ASSERT_TRUE(endless->execute(100));
    // 1e12 ms is more than 32 bits hold, so the lifetime stops near the top. The bound is
    // 0xFFFFFF00 because that is the largest f32 below 2 to the power of 32.
    EXPECT_GE(endless->getParticlePool()->operator[](0).lifetime, 0xFFFFFF00u);
}

TEST_F(Emitter, ColorsRangeSplitsAtEverySeparator)
{
    struct SCase
    {
        const char* text;
        std::vector<u32> colors;
    };
    // N separators give N + 1 entries, and an empty entry reads as 0, also behind a trailing
    // separator. Hex digits are read up to the first other character, so "ff0000zz" gives 0xFF0000
    // with an alpha of 0.
    const SCase cases[] = {
        {"ffff0000;8000ff00", {0xFFFF0000u, 0x8000FF00u}},
        {"ffff0000;8000ff00;", {0xFFFF0000u, 0x8000FF00u, 0u}},
        {";;", {0u, 0u, 0u}},
        {"ff0000zz;12", {0xFF0000u, 0x12u}},
        {"", {0u}},
    };
    for (const SCase& c : cases)
    {
        CPointEmitter* emitter = point(property("string", "ColorsRange", c.text));
        // Copied into plain numbers so that the whole list is compared in one check, length
        // included.
        std::vector<u32> got;
        for (u32 i = 0; i < emitter->getColors().size(); ++i)
            got.push_back(emitter->getColors()[i].color);
        EXPECT_EQ(got, c.colors) << '"' << c.text << '"';
    }
}

TEST_F(Emitter, EachPropertiesElementAppliesItsKeysAndAppendsItsColours)
{
    CPointEmitter emitter{content::SContentKey()};
    // Two "Properties" elements stand directly in the description and one inside "Other". Later
    // ones overwrite single values but append colours, and some keys are repeated with another
    // type or a different spelling.
    const std::string description =
        std::string("<ParticleEmitter Type=\"PointEmitter\"><Properties>") +
        property("string", "Name", "Fire") + range("PPSRange", "5;6") +
        property("string", "ColorsRange", "ff000000;ff111111") + range("RadiusRange", "1;2") +
        "</Properties><Other><Properties>" + range("PPSRange", "99;99") + "</Properties></Other>" +
        "<Properties>" + property("string", "ColorsRange", "ff222222") + range("AccelerationXRange", "3;4") +
        range("AccelXRange", "8;9") + property("float", "RadiusRange", "7") + property("int", "Name", "12") +
        "</Properties></ParticleEmitter>";
    readFrom(emitter, description);
    // The later "Name" wins, and its int value is taken over as text.
    EXPECT_EQ(emitter.getName(), "12");
    // "Properties" inside another element is still a description's "Properties" element.
    EXPECT_EQ(emitter.getPPSRange().x, 99.0f);
    // The colour keys of both elements, in order; reading the description again gives the same.
    for (int reading = 0; reading < 2; ++reading)
    {
        // Two colours come from the first element and one from the last. The second pass checks
        // the state after reading again: without emptying the list first it would hold 6.
        ASSERT_EQ(emitter.getColors().size(), 3u);
        EXPECT_EQ(emitter.getColors()[0].color, 0xFF000000u);
        EXPECT_EQ(emitter.getColors()[1].color, 0xFF111111u);
        EXPECT_EQ(emitter.getColors()[2].color, 0xFF222222u);
        readFrom(emitter, description);
    }
    // The file key of the accelerations is the long one; a value of another type reads as 0;0.
    EXPECT_EQ(emitter.accelXRange.x, 3.0f);
    EXPECT_EQ(emitter.accelXRange.y, 4.0f);
    // The earlier "1;2" is not kept: the float given later for the same key resets the range to
    // 0;0.
    EXPECT_EQ(emitter.radiusRange.x, 0.0f);
    EXPECT_EQ(emitter.radiusRange.y, 0.0f);
    EXPECT_EQ(emitter.getLifeTimeRange().x, 2000.0f); // absent: kept
}

TEST_F(Emitter, ASelfClosingDescriptionReadsNothingAndLeavesTheNextOne)
{
    CPointEmitter first{content::SContentKey()};
    // The reader comes back standing where the first emitter stopped, so the rest of the document
    // can be read on from there.
    io::CXmlDocumentReader* reader =
        test::readInto(first, "<C><ParticleEmitter Type=\"PointEmitter\"/>" +
                                  emitterXml("PointEmitter", property("string", "Name", "Second")) + "</C>");
    EXPECT_EQ(first.getName(), "");
    CPointEmitter second{content::SContentKey()};
    // Moves on to the next emitter element, since readXml is called with the reader standing on
    // it. If the first emitter had read past its own element, this loop would miss the second and
    // the Name would stay empty.
    while (reader->read() && reader->getNodeName() != core::CStringW(u"ParticleEmitter"))
    {
    }
    second.readXml(reader);
    EXPECT_EQ(second.getName(), "Second");
    reader->release();
}

TEST_F(Emitter, AccessorsAndClassInformation)
{
    struct SCase
    {
        CBaseEmitter* emitter;
        const char16_t* name;
        s32 id;
        std::vector<std::string> accessors;
    };
    const std::vector<std::string> shared = {
        "VelocityXRange",     "VelocityYRange", "VelocityRotationAngleRange",
        "AccelXRange",        "AccelYRange",    "AngleRange",
        "AngVelocityRange",   "ColorStart",     "ColorEnd",
        "ColorVariation",     "ScaleRange",     "ScaleVariation",
        "StartScaleTimeRange"};
    // The order is checked as well as the names, because the table is used by index below. The
    // point emitter has four names before the shared ones and the rectangle emitter five, so the
    // same property sits one place further on there.
    std::vector<std::string> pointNames = {"Name", "PPSRange", "LifeTimeRange", "RadiusRange"};
    pointNames.insert(pointNames.end(), shared.begin(), shared.end());
    std::vector<std::string> rectangleNames = {"Name", "PPSRange", "LifeTimeRange", "XRange", "YRange"};
    rectangleNames.insert(rectangleNames.end(), shared.begin(), shared.end());
    CBaseEmitter* base = new CBaseEmitter(content::SContentKey());
    // Made without the helper, so it is entered here to be released in TearDown.
    emitters.push_back(base);
    const SCase cases[] = {
        {base, u"BaseEmitter", 0, {"Name", "PPSRange", "LifeTimeRange"}},
        {point(), u"PointEmitter", 1, pointNames},
        {rectangle(), u"RectangleEmitter", 2, rectangleNames},
    };
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(c.emitter->getClassName() == core::CStringW(c.name));
        EXPECT_TRUE(c.emitter->getTypeName() == core::CStringW(c.name));
        EXPECT_EQ(c.emitter->getTypeId(), c.id);
        EXPECT_EQ(c.emitter->getContentType(), content::ECT_PARTICLE_EMITTER);
        EXPECT_EQ(c.emitter->contentFlags, 0u);
        // An emitter is of the base kind 0 and of its own kind. Point and rectangle emitters are
        // not of each other's kind, and 3 belongs to none.
        for (s32 id = 0; id < 4; ++id)
            EXPECT_EQ(c.emitter->isKindOf(id), id == 0 || id == c.id);
        std::vector<std::string> names;
        for (u32 i = 0; i < c.emitter->getPropertyAccessors().size(); ++i)
            names.push_back(c.emitter->getPropertyAccessors()[i].name.cStr());
        EXPECT_EQ(names, c.accessors);
    }
    // Through the table by name: a colour, a float and a range; a value of another type gives 0.
    CPointEmitter* emitter = point();
    const PropertyAccessorTable& table = emitter->getPropertyAccessors();
    // Indices of the point emitter's table: 3 is RadiusRange, 12 ColorEnd, 13 ColorVariation and
    // 14 ScaleRange. A name inserted before them would shift these numbers.
    table[12].setter(emitter, makePropertyData(core::CColor(0x80102030u)));
    table[13].setter(emitter, makePropertyData(2.5f));
    table[3].setter(emitter, makePropertyData(core::CVector2d(1.0f, 2.0f)));
    // An int given to a range property sets it to 0;0 and does not leave the old value in place.
    table[14].setter(emitter, makePropertyData(5));
    EXPECT_EQ(emitter->colorEnd.color, 0x80102030u);
    EXPECT_EQ(emitter->colorVariation, 2.5f);
    EXPECT_EQ(getPropertyVector2d(table[3].getter(emitter)).y, 2.0f);
    EXPECT_EQ(emitter->scaleRange.x, 0.0f);
    EXPECT_EQ(getPropertyText(table[0].getter(emitter)), "");
}

TEST_F(Emitter, ACloneHasTheSettingsButNotThePositionTimeOrPool)
{
    CRectangleEmitter* original =
        rectangle(property("string", "Name", "Sparks") + range("XRange", "1;2") + range("YRange", "3;4") +
                  range("ScaleRange", "2;5") + property("string", "ColorsRange", "ff000000;ffffffff"));
    original->setPosition(5.0f, 6.0f);
    // Less than the 100 ms a particle takes, so the original holds a position and gathered time
    // that a copy could wrongly take over.
    original->execute(20); // 20 ms gathered, nothing emitted
    auto* copy = static_cast<CRectangleEmitter*>(original->cloneAsContent());
    // The clone is a reference of its own and is released with the others in TearDown.
    emitters.push_back(copy);
    EXPECT_EQ(copy->getTypeId(), 2);
    EXPECT_EQ(copy->getName(), "Sparks");
    EXPECT_EQ(copy->xRange.y, 2.0f);
    EXPECT_EQ(copy->yRange.x, 3.0f);
    EXPECT_EQ(copy->scaleRange.y, 5.0f);
    EXPECT_EQ(copy->getColors().size(), 2u);
    EXPECT_EQ(copy->getPosition().x, 0.0f);
    EXPECT_EQ(copy->getAccumulator(), 0.0f);
    // The copy has to be given a pool before it can emit.
    EXPECT_EQ(copy->getParticlePool(), nullptr);
    EXPECT_EQ(original->getAccumulator(), 20.0f);
}

} // namespace
