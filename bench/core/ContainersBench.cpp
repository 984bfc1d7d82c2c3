// The engine's array and map beside std::vector and std::map doing the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Map.h"

namespace
{

using krv::s32;
using krv::u32;

// The same pseudo-random keys for every run, drawn without a library generator.
std::vector<s32> makeKeys(s32 count)
{
    // The buffer grows as the keys are added. A count of zero or less skips the loop and gives an
    // empty vector.
    std::vector<s32> keys;
    // The xorshift steps below map zero to zero, so the seed must not be zero. With a fixed start,
    // the keys for a count of 1000 are the first 1000 of the keys for 100000.
    u32 x = 88172645u;
    for (s32 i = 0; i < count; ++i)
    {
        // Shifts of 13, 17 and 5 take a 32-bit state through all its non-zero values before one
        // repeats, so no key comes twice at the sizes used here. The state must stay unsigned: the
        // right shift has to bring in zeros.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The cast keeps the bit pattern, so values from 2147483648 up become negative keys, and
        // casting back to u32 restores x.
        keys.push_back(static_cast<s32>(x));
    }
    return keys;
}

// Each text is the same 14 characters followed by the key in decimal, 15 to 25 characters in all,
// so comparing two of them passes the shared prefix before it meets a difference. Distinct keys
// make distinct texts.
std::vector<std::string> makeTexts(s32 count)
{
    std::vector<std::string> texts;
    for (s32 key : makeKeys(count))
    {
        texts.push_back("property_name_" + std::to_string(key));
    }
    return texts;
}

// The array starts empty in each pass and nothing is reserved, so the time covers growth and the
// array's destruction as well as the writes. VectorPushBackInt has the same layout, and a change
// to one needs the same change in the other.
void ArrayPushBackInt(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    for (auto _ : state)
    {
        krv::core::CArray<s32> a;
        for (s32 i = 0; i < n; ++i)
        {
            a.pushBack(i);
        }
        // Makes the data pointer count as used, so the compiler cannot drop the filling loop as
        // work without a result.
        benchmark::DoNotOptimize(a.getData());
    }
    // Turns the time into a rate per element: 500 passes with n = 1000 count as 500000 items.
    state.SetItemsProcessed(state.iterations() * n);
}

void VectorPushBackInt(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    for (auto _ : state)
    {
        std::vector<s32> v;
        for (s32 i = 0; i < n; ++i)
        {
            v.push_back(i);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ArrayPushBackString(benchmark::State& state)
{
    // Made before the timed loop, so a pass pays for copying the strings into the array but not
    // for composing them.
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        krv::core::CArray<std::string> a;
        for (const std::string& t : texts)
        {
            a.pushBack(t);
        }
        benchmark::DoNotOptimize(a.getData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VectorPushBackString(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<std::string> v;
        for (const std::string& t : texts)
        {
            v.push_back(t);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ArrayInsertFront(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    for (auto _ : state)
    {
        krv::core::CArray<s32> a;
        for (s32 i = 0; i < n; ++i)
        {
            a.pushFront(i);
        }
        benchmark::DoNotOptimize(a.getData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void VectorInsertFront(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    for (auto _ : state)
    {
        std::vector<s32> v;
        for (s32 i = 0; i < n; ++i)
        {
            // Each insert moves all elements already there: 0 + 1 + ... + 999 = 499500 moves a
            // pass for n = 1000, regrowth aside.
            v.insert(v.begin(), i);
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ArrayLinearSearch(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    // Filled once, outside the timed loop, with each value equal to its index, so every target
    // from 0 to n - 1 is present and no miss is measured.
    krv::core::CArray<s32> a;
    for (s32 i = 0; i < n; ++i)
    {
        a.pushBack(i);
    }
    s32 target = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.linearSearch(target));
        // 7919 shares no factor with 1000, so the targets 0, 919, 838, 757 and so on reach all
        // 1000 values before one repeats. A size that is a multiple of 7919 would search for 0
        // alone, and n must not be 0 because of the remainder.
        target = (target + 7919) % n;
    }
}

void VectorFind(benchmark::State& state)
{
    const s32 n = static_cast<s32>(state.range(0));
    std::vector<s32> v;
    for (s32 i = 0; i < n; ++i)
    {
        v.push_back(i);
    }
    s32 target = 0;
    for (auto _ : state)
    {
        // std::find walks from the front, so target t costs t + 1 comparisons, 500.5 on average
        // over the 1000 targets. One pass is one search, unlike the map lookups, where a pass
        // covers all keys.
        benchmark::DoNotOptimize(std::find(v.begin(), v.end(), target));
        target = (target + 7919) % n;
    }
}

void ArraySort(benchmark::State& state)
{
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        // Sorting leaves the array in order, so each pass needs a fresh unsorted one, filled while
        // the clock stands still. Its destruction at the end of the body is timed.
        state.PauseTiming();
        krv::core::CArray<s32> a;
        for (s32 k : keys)
        {
            a.pushBack(k);
        }
        state.ResumeTiming();
        a.sort();
        benchmark::DoNotOptimize(a.getData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VectorSort(benchmark::State& state)
{
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        // A single copy where ArraySort fills element by element; both fall within the pause, so
        // the difference stays out of the sorting time.
        std::vector<s32> v = keys;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MapInsertInt(benchmark::State& state)
{
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        // A new map for each pass, since in a kept one the later passes would meet keys already
        // present. Destroying the map is part of the time.
        krv::core::CMap<s32, s32> m;
        for (s32 k : keys)
        {
            m.insert(k, k);
        }
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapInsertInt(benchmark::State& state)
{
    // Unsigned keys give the engine map's order.
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        std::map<u32, s32> m;
        for (s32 k : keys)
        {
            // The cast places -1 at 4294967295, behind all non-negative keys. emplace leaves an
            // existing entry alone, but the keys are distinct, so each call adds one.
            m.emplace(static_cast<u32>(k), k);
        }
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MapFindInt(benchmark::State& state)
{
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    krv::core::CMap<s32, s32> m;
    for (s32 k : keys)
    {
        m.insert(k, k);
    }
    for (auto _ : state)
    {
        // Looks up the keys in the order of insertion, which is not sorted order, and finds each
        // of them. One pass is n lookups, which the item count below multiplies out.
        for (s32 k : keys)
        {
            benchmark::DoNotOptimize(m.findNode(k));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapFindInt(benchmark::State& state)
{
    const std::vector<s32> keys = makeKeys(static_cast<s32>(state.range(0)));
    std::map<u32, s32> m;
    for (s32 k : keys)
    {
        m.emplace(static_cast<u32>(k), k);
    }
    for (auto _ : state)
    {
        for (s32 k : keys)
        {
            benchmark::DoNotOptimize(m.find(static_cast<u32>(k)));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MapInsertString(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        krv::core::CMap<std::string, s32> m;
        for (const std::string& t : texts)
        {
            m.insert(t, 0);
        }
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapInsertString(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        std::map<std::string, s32> m;
        for (const std::string& t : texts)
        {
            m.emplace(t, 0);
        }
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MapFindString(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    krv::core::CMap<std::string, s32> m;
    for (const std::string& t : texts)
    {
        m.insert(t, 0);
    }
    for (auto _ : state)
    {
        for (const std::string& t : texts)
        {
            benchmark::DoNotOptimize(m.findNode(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapFindString(benchmark::State& state)
{
    const std::vector<std::string> texts = makeTexts(static_cast<s32>(state.range(0)));
    std::map<std::string, s32> m;
    for (const std::string& t : texts)
    {
        m.emplace(t, 0);
    }
    for (auto _ : state)
    {
        for (const std::string& t : texts)
        {
            benchmark::DoNotOptimize(m.find(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each engine benchmark is followed by its standard counterpart with the same sizes; change sizes
// in pairs, or the two rows no longer compare.
BENCHMARK(ArrayPushBackInt)->Arg(1000)->Arg(100000);
BENCHMARK(VectorPushBackInt)->Arg(1000)->Arg(100000);
BENCHMARK(ArrayPushBackString)->Arg(1000);
BENCHMARK(VectorPushBackString)->Arg(1000);
// Filling a vector from the front is quadratic: 100000 elements would take about 5 billion moves a
// pass against 499500 here.
BENCHMARK(ArrayInsertFront)->Arg(1000);
BENCHMARK(VectorInsertFront)->Arg(1000);
BENCHMARK(ArrayLinearSearch)->Arg(1000);
BENCHMARK(VectorFind)->Arg(1000);
BENCHMARK(ArraySort)->Arg(10000);
BENCHMARK(VectorSort)->Arg(10000);
BENCHMARK(MapInsertInt)->Arg(1000)->Arg(100000);
BENCHMARK(StdMapInsertInt)->Arg(1000)->Arg(100000);
BENCHMARK(MapFindInt)->Arg(1000)->Arg(100000);
BENCHMARK(StdMapFindInt)->Arg(1000)->Arg(100000);
BENCHMARK(MapInsertString)->Arg(1000);
BENCHMARK(StdMapInsertString)->Arg(1000);
BENCHMARK(MapFindString)->Arg(1000);
BENCHMARK(StdMapFindString)->Arg(1000);
