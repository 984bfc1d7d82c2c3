// The whole game over the tour of the sample campaign (tests/game/support/GameTour.h), headless with
// 30 ms frames: the slowest steady frame update of each screen (and the 99th percentile of all) beside the
// frame loop's 10 ms update budget; the slowest frame that brought another scene in, and each level's load
// (the frame in which the briefing gives way to the set-up level), beside the 200 ms stall budget; and the
// process's peak memory. The figures are printed; none is a test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTour.h"

namespace
{

constexpr double UPDATE_BUDGET_MS = 10.0;
constexpr double STALL_BUDGET_MS = 200.0;

struct SStepFigures
{
    std::string name;
    double stepMs = 0.0;
    double slowestUpdateMs = 0.0;
    double slowestSwitchMs = 0.0;
};

// A level's own step: the one whose frames load it ("level 2").
bool loadsLevel(const std::string& stepName)
{
    return stepName.rfind("level ", 0) == 0 && stepName.size() == 7;
}

// The update time that all but one in a hundred steady frames stay under: unlike the slowest
// frame, it does not jump when the machine is busy with other work for one frame.
double percentile99(std::vector<double> updates)
{
    if (updates.empty())
    {
        return 0.0;
    }
    std::sort(updates.begin(), updates.end());
    return updates[(updates.size() - 1) * 99 / 100];
}

void printFigures(const std::vector<SStepFigures>& figures, const std::vector<double>& steadyUpdates)
{
    double slowestUpdateMs = 0.0;
    double slowestSwitchMs = 0.0;
    double slowestLoadMs = 0.0;
    std::printf("\n%-34s %10s %12s %18s\n", "screen reached", "step (ms)", "update (ms)",
                "scene switch (ms)");
    for (const SStepFigures& step : figures)
    {
        std::printf("%-34s %10.1f %12.2f %18.2f\n", step.name.c_str(), step.stepMs, step.slowestUpdateMs,
                    step.slowestSwitchMs);
        slowestUpdateMs = std::max(slowestUpdateMs, step.slowestUpdateMs);
        slowestSwitchMs = std::max(slowestSwitchMs, step.slowestSwitchMs);
        if (loadsLevel(step.name))
        {
            slowestLoadMs = std::max(slowestLoadMs, step.slowestSwitchMs);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("slowest steady frame update: %.2f ms (budget %.0f ms)\n", slowestUpdateMs, UPDATE_BUDGET_MS);
    std::printf("99th percentile of %zu steady frame updates: %.2f ms (budget %.0f ms)\n",
                steadyUpdates.size(), percentile99(steadyUpdates), UPDATE_BUDGET_MS);
    std::printf("slowest scene switch: %.2f ms (stall budget %.0f ms)\n", slowestSwitchMs, STALL_BUDGET_MS);
    for (const SStepFigures& step : figures)
    {
        if (loadsLevel(step.name))
        {
            std::printf("load of %s: %.2f ms (stall budget %.0f ms)\n", step.name.c_str(),
                        step.slowestSwitchMs, STALL_BUDGET_MS);
        }
    }
    std::printf("peak memory (max RSS): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

void BM_TourOfTheSampleCampaign(benchmark::State& state)
{
    std::vector<SStepFigures> figures;
    std::vector<double> steadyUpdates;
    for (auto _ : state)
    {
        figures.clear();
        steadyUpdates.clear();
        game::test::CGameHarness game;
        game.useSampleData();
        game::test::CGameTour tour(game);
        SStepFigures current;
        const void* shownScene = nullptr;
        krv::u32 shownCount = 0;
        krv::u32 shownNavigations = 0;
        game.setFrameObserver(
            [&](krv::u64 micros)
            {
                const double ms = static_cast<double>(micros) / 1000.0;
                // A frame that brought another scene in, or opened or closed a pop-up over the
                // one shown, read its file and set it up: a stall, not a steady update.
                const void* scene = game.activeScene();
                krv::scene::CSceneManager* scenes = game.controller()->getSceneManager();
                const krv::u32 sceneCount = scenes != nullptr ? scenes->getChildCount() : 0;
                const krv::u32 navigations = scenes != nullptr ? scenes->getNavigationRecordCount() : 0;
                // The loading screen reads a collection of pictures at each of its stages: those
                // frames are loading too.
                const std::string shownClass = game.activeSceneClass();
                const bool loadingScreen = shownClass == "GIntroScene" || shownClass == "GLoadingLevelScene";
                if (scene != shownScene || sceneCount != shownCount || navigations != shownNavigations ||
                    loadingScreen)
                {
                    current.slowestSwitchMs = std::max(current.slowestSwitchMs, ms);
                    shownScene = scene;
                    shownCount = sceneCount;
                    shownNavigations = navigations;
                }
                else
                {
                    current.slowestUpdateMs = std::max(current.slowestUpdateMs, ms);
                    steadyUpdates.push_back(ms);
                }
            });
        auto stepStart = std::chrono::steady_clock::now();
        const bool finished = tour.run(
            [&](const game::test::STourStep& step)
            {
                current.name = step.name;
                current.stepMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepStart)
                        .count();
                figures.push_back(current);
                current = SStepFigures();
                stepStart = std::chrono::steady_clock::now();
            });
        game.setFrameObserver(nullptr);
        if (!finished)
        {
            state.SkipWithError(tour.failure().c_str());
        }
    }
    printFigures(figures, steadyUpdates);
}
BENCHMARK(BM_TourOfTheSampleCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
