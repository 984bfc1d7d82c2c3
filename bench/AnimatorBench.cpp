// Plays a looping key-frame state (position eased, tint blended, visibility held) on 5,000 nodes of
// a scene and updates the scene's scheduler for 1,000 frames of 20 ms. Reports the time per
// animator frame ("per_animator_frame", in seconds).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/TaskScheduler.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

using namespace krv;

namespace
{

constexpr int NODE_COUNT = 5000;
// One iteration runs 5,000 times 1,000, so 5,000,000 animator frames, and the counter at the end
// divides the time by that product.
constexpr int FRAME_COUNT = 1000;

// Value0, Value1 and Value2 of a key frame belong to the properties in the order they are listed:
// position, tint, visibility.
const char* const ANIMATOR_XML =
    "<Animator Type=\"KeyFrame\"><Properties>"
    "<vector3d Name=\"Position\" Value=\"0, 0, 0\"/>"
    "<color Name=\"TintColor\" Value=\"ffffffff\"/>"
    "<bool Name=\"Visible\" Value=\"true\"/></Properties>"
    "<KeyFrame t=\"0\" Value0=\"0, 0, 0\" Value1=\"ffffffff\" Value2=\"true\"/>"
    "<KeyFrame t=\"400\" i=\"5\" Value0=\"100, 50, 0\" Value1=\"80ff0000\" "
    "Value2=\"true\"/>"
    "<KeyFrame t=\"600\" i=\"0\" Value0=\"0, 0, 0\" Value1=\"ffffffff\" Value2=\"false\" "
    "g=\"0\"/></Animator>";

// The lookup lambda below captures nothing, so it reaches the current iteration's scheduler
// through this pointer.
core::CTaskScheduler* g_scheduler = nullptr;

void BM_KeyFrameAnimatorFrames(benchmark::State& state)
{
    core::CLogger::instance()->setMinLevel(core::LogError);
    io::CXmlDocumentReader* reader = test::readerOnFirstElement(ANIMATOR_XML);
    // The XML is parsed once into this prototype; the nodes get clones of it, so parsing never
    // enters the measured time.
    scene::CKeyFrameAnimator* prototype = new scene::CKeyFrameAnimator();
    prototype->readXml(reader, false, nullptr, core::CStringW(u"Animator"));
    reader->release();
    const core::CNameId play(core::CString("Play"));

    for (auto _ : state)
    {
        state.PauseTiming();
        core::CTaskScheduler* scheduler = new core::CTaskScheduler();
        g_scheduler = scheduler;
        scene::setSceneTaskSchedulerLookup([](scene::CSceneNode*) -> core::ITaskScheduler*
                                           { return g_scheduler; });
        scene::CBaseNode* root = new scene::CBaseNode(content::SContentKey(), nullptr, nullptr);
        for (int i = 0; i < NODE_COUNT; ++i)
        {
            scene::CBaseNode* node = new scene::CBaseNode(content::SContentKey(), root, nullptr);
            scene::CNodeState* nodeState = new scene::CNodeState(play);
            // Each local reference is dropped once the object has been handed to its owner, which
            // leaves the root's release to take down the whole tree.
            scene::CAnimator* animator = prototype->clone(nullptr, nullptr);
            nodeState->addAnimator(animator);
            animator->release();
            node->addState(nodeState);
            nodeState->release();
            node->release();
        }
        root->setSceneManager(nullptr, reinterpret_cast<scene::CSceneNode*>(scheduler));
        // States are switched on only after the lookup, the scheduler and all nodes are in place.
        for (u32 i = 0; i < root->getChildCount(); ++i)
            root->getChild(i)->setState(play, nullptr, core::CNameId());
        state.ResumeTiming();

        // 1,000 ticks of 20 ms make 20,000 ms; with the last key at 600 ms, that is 30 ticks a
        // loop and about 33 loops.
        for (int frame = 0; frame < FRAME_COUNT; ++frame)
            scheduler->tick(20);

        state.PauseTiming();
        // The nodes go first, while the scheduler and the lookup still exist.
        root->release();
        scheduler->release();
        scene::setSceneTaskSchedulerLookup(nullptr);
        state.ResumeTiming();
    }
    prototype->release();
    // Seconds per animator and frame.
    state.counters["per_animator_frame"] =
        benchmark::Counter(static_cast<double>(NODE_COUNT) * FRAME_COUNT,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// The fixed count keeps the library from searching for one; a single iteration is already long.
BENCHMARK(BM_KeyFrameAnimatorFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
