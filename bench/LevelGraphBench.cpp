// Path search on a level graph of 10,000 points (a 100 x 100 grid, each point joined to its right
// and lower neighbour), from one corner to the opposite one, beside a plain breadth-first search
// over the same adjacency held in arrays, which is the limit. The blocked case walls off a column
// but for one gap, so the first search crosses blocked points and the second goes round them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/XmlReader.h"
#include "game/level/GraphMov.h"
#include "game/objects/LevelPoint.h"

using namespace krv;

namespace
{

constexpr s32 kSide = 100;
constexpr s32 kPoints = kSide * kSide;

s32 pointAt(s32 x, s32 y)
{
    return y * kSide + x;
}

// The grid's edges, in the order the path file lists them.
std::vector<std::pair<s32, s32>> gridEdges()
{
    std::vector<std::pair<s32, s32>> edges;
    for (s32 y = 0; y < kSide; ++y)
    {
        for (s32 x = 0; x < kSide; ++x)
        {
            if (x + 1 < kSide)
            {
                edges.emplace_back(pointAt(x, y), pointAt(x + 1, y));
            }
            if (y + 1 < kSide)
            {
                edges.emplace_back(pointAt(x, y), pointAt(x, y + 1));
            }
        }
    }
    return edges;
}

game::GGraphMov* makeGraph()
{
    std::string text = "<LevelPaths>\n";
    char line[96];
    for (s32 i = 0; i < kPoints; ++i)
    {
        std::snprintf(line, sizeof line, "<pos point=\"%d %d 1\" ID=\"%d\"/>\n", (i % kSide) * 10,
                      (i / kSide) * 10, i);
        text += line;
    }
    for (const auto& [a, b] : gridEdges())
    {
        std::snprintf(line, sizeof line, "<edge ID1=\"%d\" ID2=\"%d\"/>\n", a, b);
        text += line;
    }
    text += "</LevelPaths>\n";
    io::CMemoryFile* file =
        new io::CMemoryFile(text.data(), static_cast<s32>(text.size()), core::CStringW(u"g"), false);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    game::GGraphMov* graph = new game::GGraphMov();
    graph->readPathFile(reader);
    reader->release();
    return graph;
}

// The same adjacency as offsets into one array of neighbour indices.
struct SAdjacency
{
    std::vector<s32> offsets;
    std::vector<s32> neighbours;
};

SAdjacency makeAdjacency()
{
    std::vector<std::vector<s32>> lists(kPoints);
    for (const auto& [a, b] : gridEdges())
    {
        lists[a].push_back(b);
        lists[b].push_back(a);
    }
    SAdjacency adjacency;
    adjacency.offsets.push_back(0);
    for (const std::vector<s32>& list : lists)
    {
        adjacency.neighbours.insert(adjacency.neighbours.end(), list.begin(), list.end());
        adjacency.offsets.push_back(static_cast<s32>(adjacency.neighbours.size()));
    }
    return adjacency;
}

// Breadth first from a until b is reached, then the path from b back to a.
void plainBfs(const SAdjacency& adjacency, s32 a, s32 b, std::vector<s32>& parent, std::vector<s32>& queue,
              std::vector<s32>& path)
{
    std::fill(parent.begin(), parent.end(), -1);
    queue.clear();
    path.clear();
    queue.push_back(a);
    parent[a] = a;
    for (size_t head = 0; head < queue.size() && parent[b] == -1; ++head)
    {
        const s32 point = queue[head];
        for (s32 i = adjacency.offsets[point]; i < adjacency.offsets[point + 1]; ++i)
        {
            const s32 next = adjacency.neighbours[i];
            if (parent[next] == -1)
            {
                parent[next] = point;
                queue.push_back(next);
            }
        }
    }
    for (s32 point = b; point != a; point = parent[point])
    {
        path.push_back(point);
    }
    path.push_back(a);
}

void BM_GraphMovFindPath(benchmark::State& state)
{
    core::CLogger::instance()->setMinLevel(core::LogUser);
    game::GGraphMov* graph = makeGraph();
    const bool blocked = state.range(0) != 0;
    if (blocked)
    {
        for (s32 y = 0; y < kSide; ++y)
        {
            graph->getPoint(pointAt(kSide / 2, y))->setBlocked(y != kSide / 2);
        }
    }
    size_t length = 0;
    for (auto _ : state)
    {
        const core::CArray<s32> path = graph->findPathIds(0, kPoints - 1);
        length = path.size();
        benchmark::DoNotOptimize(path.getData());
    }
    state.counters["path"] = static_cast<double>(length);
    graph->release();
}
BENCHMARK(BM_GraphMovFindPath)->Arg(0)->Arg(1)->ArgNames({"blocked"})->Unit(benchmark::kMicrosecond);

void BM_PlainBfsLimit(benchmark::State& state)
{
    const SAdjacency adjacency = makeAdjacency();
    std::vector<s32> parent(kPoints);
    std::vector<s32> queue;
    queue.reserve(kPoints);
    std::vector<s32> path;
    for (auto _ : state)
    {
        plainBfs(adjacency, 0, kPoints - 1, parent, queue, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path"] = static_cast<double>(path.size());
}
BENCHMARK(BM_PlainBfsLimit)->Unit(benchmark::kMicrosecond);

} // namespace
