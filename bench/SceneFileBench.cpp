// A generated scene file of 5,000 nodes, each with properties, a default state and a looping
// key-frame animator, loaded from memory into a node tree through the content manager and the node
// factory; then its animators updated for 1,000 frames of 16 ms. Beside the load, the peer reads the
// same bytes with the XML reader alone, touching every attribute: what the scene reader adds on top
// of parsing. The counters give the time per node and per animator frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/XmlReader.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TaskScheduler.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;

namespace
{

constexpr int NODE_COUNT = 5000;
constexpr int CHILDREN_PER_GROUP = 99;
constexpr int FRAMES = 1000;

void appendNode(std::string& text, int index, bool open)
{
    const std::string name = "Node" + std::to_string(index);
    text +=
        "<SceneNode Type=\"BaseNode\">\n"
        "\t<Properties>\n"
        "\t\t<string Name=\"Name\" Value=\"" +
        name +
        "\" />\n"
        "\t\t<vector3d Name=\"Position\" Value=\"" +
        std::to_string(index % 800) + ";" + std::to_string(index % 600) +
        ";0\" />\n"
        "\t\t<color Name=\"TintColor\" Value=\"ffffffff\" />\n"
        "\t\t<string Name=\"DefaultState\" Value=\"Loop\" />\n"
        "\t</Properties>\n"
        "\t<States>\n"
        "\t\t<State Name=\"Loop\">\n"
        "\t\t\t<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\" /></StartAnimator>\n"
        "\t\t\t<Animator Type=\"KeyFrame\" Period=\"20\">\n"
        "\t\t\t\t<Properties>\n"
        "\t\t\t\t\t<vector3d Name=\"Position\" Value=\"0;0;0\" />\n"
        "\t\t\t\t\t<color Name=\"TintColor\" Value=\"ffffffff\" />\n"
        "\t\t\t\t</Properties>\n"
        "\t\t\t\t<KeyFrame t=\"0\" Value0=\"0;0;0\" Value1=\"ffffffff\" />\n"
        "\t\t\t\t<KeyFrame t=\"400\" i=\"0\" Value0=\"100;0;0\" Value1=\"80ffffff\" />\n"
        "\t\t\t\t<KeyFrame t=\"400\" i=\"5\" g=\"0\" Value0=\"0;0;0\" Value1=\"ffffffff\" />\n"
        "\t\t\t</Animator>\n"
        "\t\t</State>\n"
        "\t</States>\n";
    if (!open)
        text += "</SceneNode>\n";
}

// The root, then groups of up to 99 leaves, NODE_COUNT nodes in all.
std::string generateScene()
{
    std::string text = "<?xml version=\"1.0\"?>\n";
    int made = 0;
    appendNode(text, made++, true);
    while (made < NODE_COUNT)
    {
        appendNode(text, made++, true);
        for (int i = 0; i < CHILDREN_PER_GROUP && made < NODE_COUNT; ++i)
            appendNode(text, made++, false);
        text += "</SceneNode>\n";
    }
    text += "</SceneNode>\n";
    return text;
}

const std::string& sceneText()
{
    static const std::string text = generateScene();
    return text;
}

// The scene's bytes handed out in place, as the peer reads them: the test file system copies every
// file it opens, which would time a copy of the whole file that the peer does not make.
class CInPlaceFileSystem : public test::CMemoryFileSystem
{
public:
    io::IInputFile* openInputFile(const core::CStringW& path) override
    {
        auto it = files.find(test::toU16(path));
        if (it == files.end())
            return nullptr;
        return new io::CMemoryFile(it->second.data(), static_cast<s32>(it->second.size()), path, false);
    }
};

// Freed small blocks are merged by the allocator only when a large block is next asked for, which
// in a load is the reader's text buffer: the clean-up of the tree freed before would then be timed
// as loading. A large block asked for here, while the timer is paused, has it done with the
// freeing, so the load starts from the state the peer's reads start from.
void settleFreedMemory()
{
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

struct SLoader
{
    SLoader()
    {
        fileSystem = new CInPlaceFileSystem();
        fileSystem->add(u"bench.kscn", sceneText());
        factory = new scene::CNodeFactory();
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, nullptr, nullptr, fileSystem, factory);
        manager = new content::CContentManager(nullptr, fileSystem, processors);
        // Every load reads and builds the whole tree.
        manager->setCaching(false);
    }
    ~SLoader()
    {
        manager->release();
        processors->release();
        factory->release();
        fileSystem->release();
    }
    scene::CBaseNode* load()
    {
        content::IContentObject* object =
            manager->getContent(content::ECT_SCENE_NODE, core::CStringW(u"bench.kscn"), false);
        return dynamic_cast<scene::CBaseNode*>(object);
    }

    CInPlaceFileSystem* fileSystem;
    scene::CNodeFactory* factory;
    content::CContentProcessorsManager* processors;
    content::CContentManager* manager;
};

s32 countNodes(const scene::CBaseNode* node)
{
    s32 count = 1;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        count += countNodes(node->getChild(i));
    return count;
}

void BM_LoadSceneFile(benchmark::State& state)
{
    SLoader loader;
    s32 nodes = 0;
    for (auto _ : state)
    {
        scene::CBaseNode* root = loader.load();
        // Counting and freeing the tree is not loading.
        state.PauseTiming();
        nodes = root != nullptr ? countNodes(root) : 0;
        if (root != nullptr)
            root->release();
        settleFreedMemory();
        state.ResumeTiming();
    }
    if (nodes != NODE_COUNT)
        state.SkipWithError("the tree does not have the expected nodes");
    state.counters["nodes"] = nodes;
    state.counters["time_per_node"] = benchmark::Counter(
        nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(sceneText().size()));
}
BENCHMARK(BM_LoadSceneFile)->Unit(benchmark::kMillisecond);

// The peer: the same bytes through the XML reader alone, every attribute value looked at.
void BM_ReadSameXmlOnly(benchmark::State& state)
{
    const std::string& text = sceneText();
    u64 units = 0;
    for (auto _ : state)
    {
        io::CMemoryFile* file =
            new io::CMemoryFile(const_cast<char*>(text.data()), static_cast<s32>(text.size()),
                                core::CStringW(u"bench.kscn"), false);
        io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
        file->release();
        while (reader->read())
        {
            for (u32 i = 0; i < reader->getAttributeCount(); ++i)
                units += reader->getAttributeValue(i).length();
        }
        reader->release();
    }
    benchmark::DoNotOptimize(units);
    state.counters["time_per_node"] = benchmark::Counter(
        NODE_COUNT, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadSameXmlOnly)->Unit(benchmark::kMillisecond);

s32 countAnimators(const scene::CBaseNode* node)
{
    s32 count = 0;
    if (const scene::CNodeState* loop = node->findState(core::CNameId("Loop")))
        count += static_cast<s32>(loop->getAnimators().size());
    for (u32 i = 0; i < node->getChildCount(); ++i)
        count += countAnimators(node->getChild(i));
    return count;
}

// The tree is put into a stand-in scene whose task scheduler the lookup hands out, which plays
// every node's default state and starts its animator there.
void BM_UpdateAnimators(benchmark::State& state)
{
    SLoader loader;
    scene::CBaseNode* root = loader.load();
    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    scene::setSceneTaskSchedulerLookup(
        [](scene::CSceneNode* scene)
        { return static_cast<core::ITaskScheduler*>(reinterpret_cast<core::CTaskScheduler*>(scene)); });
    root->setSceneManager(nullptr, reinterpret_cast<scene::CSceneNode*>(scheduler));
    const s32 animators = countAnimators(root);
    for (auto _ : state)
    {
        for (int frame = 0; frame < FRAMES; ++frame)
            scheduler->tick(16);
    }
    benchmark::DoNotOptimize(root->getChild(0)->getPosition());
    root->setSceneManager(nullptr, nullptr);
    root->release();
    scheduler->release();
    scene::setSceneTaskSchedulerLookup(nullptr);
    if (animators != NODE_COUNT)
        state.SkipWithError("not every node runs its animator");
    state.counters["animators"] = animators;
    state.counters["time_per_animator_frame"] =
        benchmark::Counter(static_cast<double>(animators) * FRAMES,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAnimators)->Unit(benchmark::kMillisecond);

} // namespace
