// The engine strings beside std::string / std::u16string doing the same work.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/String.h"

using krv::wchar;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

// The append loops index this with i & 7, so it must hold at least eight entries, and entries past
// the eighth would be left out there. The eight together have 38 characters: Arg(8) builds a text
// of 38, Arg(64) one of 304 and Arg(512) one of 2432.
const char* const pieces[] = {"scenes/", "menu/", "MainMenu", ".kscn", "Button", "Text", "_", "42"};

// Builds a path-like text from short pieces, as names and paths are built.
void appendTextEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        CString s;
        for (int i = 0; i < state.range(0); ++i)
        {
            s.append(pieces[i & 7]);
        }
        benchmark::DoNotOptimize(s.cStr());
    }
}
BENCHMARK(appendTextEngine)->Arg(8)->Arg(64)->Arg(512);

void appendTextStd(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < state.range(0); ++i)
        {
            s.append(pieces[i & 7]);
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(appendTextStd)->Arg(8)->Arg(64)->Arg(512);

// Text entry: one unit at a time.
void appendUnitEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        CStringW s;
        for (int i = 0; i < state.range(0); ++i)
        {
            // Cycles through a to z, so i = 27 gives 'b'. The sum is an int, and the cast makes it
            // one unit again.
            s.append(static_cast<wchar>(u'a' + (i % 26)));
        }
        benchmark::DoNotOptimize(s.cStr());
    }
}
BENCHMARK(appendUnitEngine)->Arg(16)->Arg(256)->Arg(4096);

void appendUnitStd(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::u16string s;
        for (int i = 0; i < state.range(0); ++i)
        {
            s.push_back(static_cast<wchar>(u'a' + (i % 26)));
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(appendUnitStd)->Arg(16)->Arg(256)->Arg(4096);

// Inserting a piece in front of a text (the strings have no insert; a new string is built by
// concatenation, as the engine's callers do).
void insertFrontEngine(benchmark::State& state)
{
    const CString tail("images/backgrounds/level01.png");
    for (auto _ : state)
    {
        CString s = "assets/" + tail;
        benchmark::DoNotOptimize(s.cStr());
    }
}
BENCHMARK(insertFrontEngine);

void insertFrontStd(benchmark::State& state)
{
    const std::string tail("images/backgrounds/level01.png");
    for (auto _ : state)
    {
        // insert changes the string in place, so each pass starts from a copy of tail. The 30
        // characters then move up by 7 to make room.
        std::string s = tail;
        s.insert(0, "assets/");
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(insertFrontStd);

// Reassigning texts of varying length into one string: the engine reuses its buffer.
void assignEngine(benchmark::State& state)
{
    // Declared outside the timed loop so that its buffer lives on from one assignment to the next.
    // One pass is eight assignments, the longest of 8 characters.
    CString s;
    for (auto _ : state)
    {
        for (const char* piece : pieces)
        {
            s = piece;
            benchmark::DoNotOptimize(s.cStr());
        }
    }
}
BENCHMARK(assignEngine);

void assignStd(benchmark::State& state)
{
    std::string s;
    for (auto _ : state)
    {
        for (const char* piece : pieces)
        {
            s = piece;
            benchmark::DoNotOptimize(s.c_str());
        }
    }
}
BENCHMARK(assignStd);

// Builds a text whose first "../" stands at index length, so a search for it has to cross
// everything before. The dots in "sub.folder" give partial matches on the way. The length must not
// be negative, since the cast to size_t would make it huge.
std::u16string longPath(int length)
{
    std::u16string text;
    while (static_cast<int>(text.size()) < length)
    {
        text += u"folder/sub.folder/";
    }
    // Cuts the overshoot of the last 18-unit piece: for 256, fifteen pieces give 270 units, cut
    // back to 256 before the 11-unit ending is added.
    text.resize(static_cast<size_t>(length));
    text += u"../file.png";
    return text;
}

void findTextEngine(benchmark::State& state)
{
    const std::u16string source = longPath(static_cast<int>(state.range(0)));
    // Converted once before the timing starts, so only the search is measured.
    const CStringW s(source.c_str());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.find("../"));
    }
}
BENCHMARK(findTextEngine)->Arg(16)->Arg(256)->Arg(4096);

void findTextStd(benchmark::State& state)
{
    const std::u16string s = longPath(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.find(u"../"));
    }
}
BENCHMARK(findTextStd)->Arg(16)->Arg(256)->Arg(4096);

void findLastUnitEngine(benchmark::State& state)
{
    // The last '/' stands at index length + 3 with 10 units behind it, and the first at index 0.
    // For 16 the text has 30 units with slashes at 0 and 19, so a backward search ends after 11
    // units whatever the length.
    const std::u16string source = u"/" + longPath(static_cast<int>(state.range(0))) + u".x";
    const CStringW s(source.c_str());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.findLast(u'/'));
        benchmark::DoNotOptimize(s.find(u'/'));
    }
}
BENCHMARK(findLastUnitEngine)->Arg(16)->Arg(256)->Arg(4096);

void findLastUnitStd(benchmark::State& state)
{
    const std::u16string s = u"/" + longPath(static_cast<int>(state.range(0))) + u".x";
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.rfind(u'/'));
        benchmark::DoNotOptimize(s.find(u'/'));
    }
}
BENCHMARK(findLastUnitStd)->Arg(16)->Arg(256)->Arg(4096);

// Key order, as string-keyed maps compare their keys.
void compareEngine(benchmark::State& state)
{
    // The two keys have 27 characters and differ only in the last, so neither an early difference
    // nor a difference in length can settle the comparison.
    const CString a("PropertyNameThatIsLongish_A");
    const CString b("PropertyNameThatIsLongish_B");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a < b);
        benchmark::DoNotOptimize(a == b);
    }
}
BENCHMARK(compareEngine);

void compareStd(benchmark::State& state)
{
    const std::string a("PropertyNameThatIsLongish_A");
    const std::string b("PropertyNameThatIsLongish_B");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a < b);
        benchmark::DoNotOptimize(a == b);
    }
}
BENCHMARK(compareStd);

} // namespace
