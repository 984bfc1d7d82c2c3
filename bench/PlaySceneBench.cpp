// A busy level against the 10 ms frame budget: the sample's first level with 30 workers walking
// the level's road back and forth and 400 map objects in all (the level's own and plain ones added
// beside them), run headless (null video and audio drivers). Measured: the level's own 10 ms update
// (timers, castle, workers, objects), the whole frame-update event of 10 ms (schedulers, animators
// and the level's task when due), and one render of the scene into the null driver. Each prints the
// frame budget of 10 ms beside its time per frame and the share of the budget that time takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceSDL.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/compose/GameComposition.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/WorkerNode.h"

namespace
{

constexpr krv::u32 WORKERS = 30;
// Map objects of the level in all, its own included.
constexpr krv::u32 OBJECTS = 400;
constexpr double FRAME_BUDGET_US = 10000.0;
// The scripted objects' class id, which the level's set-up takes from "objects".
constexpr krv::s32 LISTED_OBJECT_CLASS_ID = 1166;

// A plain map object that the set-up lists like a scripted one.
class CBenchObject : public game::GObjectNode
{
public:
    using GObjectNode::GObjectNode;
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == LISTED_OBJECT_CLASS_ID || GObjectNode::isKindOf(classId);
    }
};

void send(krv::CEvent* event)
{
    krv::CDevice::getExistingInstance()->propagateDown(krv::EVENT_PHASE_SELF_THEN_CHILDREN, event);
    event->release();
}

class CBusyLevel
{
public:
    CBusyLevel()
    {
        char pattern[] = "/tmp/krv-bench-XXXXXX";
        const char* home = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_RUNTIME_DIR", home, 1);
        setenv("KRV_VIDEO_DRIVER", "null", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        krv::core::CLogger::instance()->setMinLevel(krv::core::LogError);
        if (chdir(KRV_GAME_DATA_DIR) != 0 ||
            krv::createDeviceSDL(krv::SDeviceCreationParameters()) == nullptr)
        {
            return;
        }
        controller = new game::GGameController(game::gameComposition());
        if (!controller->init())
        {
            return;
        }
        krv::scene::CSceneManager* manager = controller->getSceneManager();
        krv::CReferenceHolder<krv::scene::CTemplateCollectionNode> templates(
            game::loadSceneFile<krv::scene::CTemplateCollectionNode>(controller->getContentManager(),
                                                                     u"scenes/TemplateCollection1.kscn"));
        manager->setTemplateCollection(templates.get());
        controller->setLevelIndex(0);
        krv::CReferenceHolder<game::GGamePlayScene> scene(game::loadSceneFile<game::GGamePlayScene>(
            controller->getContentManager(), u"scenes/Scene1.kscn"));
        if (!scene)
        {
            return;
        }
        krv::scene::CBaseNode* objects =
            scene->findChild(krv::core::CNameId("Scene"), 1)->findChild(krv::core::CNameId("objects"), 1);
        // The level lists its own objects beside the added ones.
        krv::u32 own = 0;
        for (krv::u32 i = 0; i < objects->getChildCount(); ++i)
        {
            own += dynamic_cast<game::GObjectNode*>(objects->getChild(i)) != nullptr ? 1 : 0;
        }
        for (krv::u32 i = own; i < OBJECTS; ++i)
        {
            auto* object = new CBenchObject(krv::content::SContentKey(), objects, nullptr);
            object->setName(krv::core::CNameId(krv::core::CString("bench").append(i).cStr()));
            object->setTemplateName(krv::core::CNameId("dam"));
            object->setPosition(krv::core::CVector3d(static_cast<krv::f32>(100 + (i % 20) * 55),
                                                     static_cast<krv::f32>(150 + (i / 20) * 50), 10.0f));
            object->release();
        }
        manager->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo());
        for (krv::u32 i = 0; i < 30; ++i)
        {
            send(new krv::CEventSystemFlowUpdate(30));
        }
        level = krv::scene::nodeCast<game::GGamePlayScene>(manager->getActiveScene());
        if (level == nullptr || level->getCastle() == nullptr)
        {
            return;
        }
        level->setAwaitingFirstClick(false);
        game::GCastleNode* castle = level->getCastle();
        while (static_cast<krv::u32>(castle->getWorkerCount()) < WORKERS)
        {
            castle->addSkillWorker();
        }
        for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
        {
            castle->getWorker(static_cast<krv::u32>(i))->setExtraWorker(false);
        }
        sendIdleWorkers();
    }

    ~CBusyLevel() { krv::safeDrop(controller); }

    bool ready() const
    {
        return level != nullptr && level->getObjectCount() == OBJECTS && level->getCastle() != nullptr &&
               static_cast<krv::u32>(level->getCastle()->getWorkerCount()) == WORKERS;
    }

    // Workers that arrived walk on to the other end of the road.
    void sendIdleWorkers()
    {
        game::GCastleNode* castle = level->getCastle();
        for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
        {
            game::GWorkerNode* worker = castle->getWorker(static_cast<krv::u32>(i));
            if (worker->getWorkState() == game::GWorkerNode::STATE_IDLE)
            {
                worker->setWorkState(game::GWorkerNode::STATE_WALKING_HOME);
                worker->moveTo(worker->getStandPoint() == 1 ? 0 : 1, level->getGraph(),
                               krv::core::CVector3d());
            }
        }
    }

    krv::u32 walkingWorkers() const
    {
        krv::u32 walking = 0;
        game::GCastleNode* castle = level->getCastle();
        for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
        {
            walking += castle->getWorker(static_cast<krv::u32>(i))->isMoving() ? 1 : 0;
        }
        return walking;
    }

    bool anyWorkerIdle() const
    {
        game::GCastleNode* castle = level->getCastle();
        for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
        {
            if (castle->getWorker(static_cast<krv::u32>(i))->getWorkState() == game::GWorkerNode::STATE_IDLE)
            {
                return true;
            }
        }
        return false;
    }

    game::GGameController* controller = nullptr;
    game::GGamePlayScene* level = nullptr;
};

CBusyLevel& busyLevel()
{
    static CBusyLevel instance;
    return instance;
}

// The frame budget beside the measured time of one frame's work, and the share of the budget it takes.
class CBudgetClock
{
public:
    template <typename Work>
    void time(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        spent += std::chrono::steady_clock::now() - start;
    }

    void report(benchmark::State& state) const
    {
        const double perFrameUs = std::chrono::duration<double, std::micro>(spent).count() /
                                  static_cast<double>(state.iterations());
        state.counters["budget_us"] = FRAME_BUDGET_US;
        state.counters["frame_us"] = perFrameUs;
        state.counters["budget_pct"] = 100.0 * perFrameUs / FRAME_BUDGET_US;
    }

private:
    std::chrono::steady_clock::duration spent{};
};

void keepWalking(benchmark::State& state, CBusyLevel& busy)
{
    if (busy.anyWorkerIdle())
    {
        state.PauseTiming();
        busy.sendIdleWorkers();
        state.ResumeTiming();
    }
}

void BM_LevelUpdate10ms(benchmark::State& state)
{
    CBusyLevel& busy = busyLevel();
    if (!busy.ready())
    {
        state.SkipWithError("the busy level did not set up");
        return;
    }
    krv::u32 walking = 0;
    CBudgetClock clock;
    for (auto _ : state)
    {
        clock.time([&] { busy.level->execute(10); });
        keepWalking(state, busy);
        walking += busy.walkingWorkers();
    }
    clock.report(state);
    state.counters["objects"] = busy.level->getObjectCount();
    // Workers on their way in an average update.
    state.counters["walking"] = static_cast<double>(walking) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelUpdate10ms)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateEvent10ms(benchmark::State& state)
{
    CBusyLevel& busy = busyLevel();
    if (!busy.ready())
    {
        state.SkipWithError("the busy level did not set up");
        return;
    }
    CBudgetClock clock;
    for (auto _ : state)
    {
        clock.time([] { send(new krv::CEventSystemFlowUpdate(10)); });
        keepWalking(state, busy);
    }
    clock.report(state);
}
BENCHMARK(BM_FrameUpdateEvent10ms)->Unit(benchmark::kMicrosecond);

void BM_RenderNullDriver(benchmark::State& state)
{
    CBusyLevel& busy = busyLevel();
    if (!busy.ready())
    {
        state.SkipWithError("the busy level did not set up");
        return;
    }
    CBudgetClock clock;
    for (auto _ : state)
    {
        clock.time([] { send(new krv::CEventSystemFlowRender()); });
    }
    clock.report(state);
}
BENCHMARK(BM_RenderNullDriver)->Unit(benchmark::kMicrosecond);

} // namespace
