/*
 * Runs the game tour and turns each step into a numbered PNG with checks on its content. A step's
 * frame is read back and saved, then tested for enough colours, and last compared with a second
 * frame drawn with the landmark hidden. The first check that fails ends that step and leaves its
 * reason in m_why, which the tour's callback collects while the tour goes on. The harness is
 * shared by the tour and the screenshots, so a hidden landmark is shown again before the next
 * step.
 */
#include "tests/game/support/TourScreenshots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/DiskFile.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/GameTour.h"

namespace game::test
{

namespace
{

// A blank frame has hardly any colours; every screen of the game has many.
constexpr std::size_t MIN_COLOURS = 8;
// The landmark's picture changes at least this many pixels where it stands.
constexpr int MIN_LANDMARK_PIXELS = 40;
// How far (in screen pixels) the changed pixels may lie from the landmark's own position.
constexpr int LANDMARK_REACH = 400;

// Draws a fresh frame first, so a visibility change made just before the call is in the image.
// Null without a device or driver.
krv::video::CSoftwareImage* capture(CGameHarness& game)
{
    game.renderFrame();
    krv::CDevice* device = game.device();
    krv::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->captureScreen() : nullptr;
}

bool save(krv::video::CSoftwareImage* image, const std::string& path)
{
    krv::io::IOutputFile* file = krv::io::createDiskOutputFile(krv::core::CStringW(path.c_str()), false);
    if (file == nullptr)
    {
        return false;
    }
    const bool written =
        krv::CEngineServices::instance().getImageCodecRegistry()->writeImage(image, file, nullptr);
    file->release();
    return written;
}

// Replaces every character but a-z and 0-9, capitals too: "Main menu" becomes "-ain-menu".
// Different steps may end up with the same name; the number in the path keeps their files apart.
std::string fileName(const std::string& stepName)
{
    std::string name;
    for (char c : stepName)
    {
        name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
    }
    return name;
}

} // namespace

CTourScreenshots::CTourScreenshots(CGameHarness& game, std::string prefix)
    : m_game(game), m_prefix(std::move(prefix))
{
}

// The result is false in every case, so that a check can record its reason and leave take() in one
// statement.
bool CTourScreenshots::fail(const std::string& why)
{
    m_why = why;
    return false;
}

bool CTourScreenshots::take(const STourStep& step)
{
    m_why.clear();
    krv::CReferenceHolder<krv::video::CSoftwareImage> shot(capture(m_game));
    if (!shot)
    {
        return fail(step.name + ": the frame cannot be read back");
    }
    const int width = shot->getSize().width;
    const int height = shot->getSize().height;
    std::filesystem::create_directories(KRV_SCREENSHOT_DIR);
    // Counts frames read back, not checks passed: a step that fails further down still keeps its
    // number.
    ++m_taken;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", m_taken);
    const std::string path =
        std::string(KRV_SCREENSHOT_DIR) + "/" + m_prefix + "-" + number + "-" + fileName(step.name) + ".png";
    // Saved ahead of the content checks, so that a failing screen leaves a picture to look at.
    if (!save(shot.get(), path))
    {
        return fail(step.name + ": cannot write " + path);
    }

    // Every seventh pixel both ways is enough to tell a blank frame: 1024 x 768 needs 147 x 110
    // samples.
    std::set<krv::u32> colours;
    for (int y = 0; y < height; y += 7)
    {
        for (int x = 0; x < width; x += 7)
        {
            colours.insert(shot->getPixel(x, y).color | 0xff000000u);
        }
    }
    if (colours.size() < MIN_COLOURS)
    {
        return fail(step.name + ": the frame is blank (" + std::to_string(colours.size()) + " colours) in " +
                    path);
    }

    if (step.landmark.empty())
    {
        return true;
    }
    // A name with a slash is looked up as a path, another as a single node.
    krv::scene::CBaseNode* landmark = step.landmark.find('/') != std::string::npos
                                          ? m_game.findPath(step.landmark)
                                          : m_game.findNode(step.landmark);
    if (landmark == nullptr || !landmark->isVisible())
    {
        return fail(step.name + ": the screen shows no \"" + step.landmark + "\"");
    }
    landmark->setVisible(false);
    krv::CReferenceHolder<krv::video::CSoftwareImage> without(capture(m_game));
    // Shown and drawn again before the second image is checked, so that no failure below leaves
    // the landmark hidden.
    landmark->setVisible(true);
    m_game.renderFrame();
    if (!without || without->getSize().width != width || without->getSize().height != height)
    {
        return fail(step.name + ": the frame without the landmark cannot be read back");
    }
    int changed = 0;
    // The bounds start inside out, so the first changed pixel sets all four: (10, 5) gives left
    // and right 10, top and bottom 5.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if ((shot->getPixel(x, y).color | 0xff000000u) != (without->getPixel(x, y).color | 0xff000000u))
            {
                ++changed;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Past this check at least 40 pixels differ, so the bounds used below are real ones.
    if (changed < MIN_LANDMARK_PIXELS)
    {
        return fail(step.name + ": \"" + step.landmark + "\" is not drawn (" + std::to_string(changed) +
                    " pixels) in " + path);
    }
    // The landmark's own position, through the letterbox layout of the design screen.
    krv::core::CVector3d anchor;
    landmark->getAbsoluteTransformation().transformVect(anchor);
    const GGameController::SLayout layout = GGameController::computeLayout(width, height, false);
    // Design units are scaled, then moved by the layout's offset: x 50 at scale 2 and offset 100
    // lands on 200.
    const int sx = static_cast<int>(anchor.x * layout.scaleX + layout.x);
    const int sy = static_cast<int>(anchor.y * layout.scaleY + layout.y);
    // The position may lie outside the changed box by the reach on each side: with left 300 and
    // right 500, sx may be -100 to 900.
    if (sx < left - LANDMARK_REACH || sx > right + LANDMARK_REACH || sy < top - LANDMARK_REACH ||
        sy > bottom + LANDMARK_REACH)
    {
        return fail(step.name + ": \"" + step.landmark + "\" is drawn at (" + std::to_string(left) + ", " +
                    std::to_string(top) + ") - (" + std::to_string(right) + ", " + std::to_string(bottom) +
                    "), far from where it stands (" + std::to_string(sx) + ", " + std::to_string(sy) + ")");
    }
    return true;
}

std::string playTourWithScreenshots(CGameHarness& game, const std::string& prefix,
                                    const std::function<void()>& afterStart)
{
    CGameTour tour(game);
    CTourScreenshots screenshots(game, prefix);
    std::string failures;
    bool started = false;
    const bool finished = tour.run(
        [&](const STourStep& step)
        {
            // The first step is the earliest point at which the callback knows the game runs; the
            // flag keeps afterStart from running again on later steps.
            if (!started && afterStart)
            {
                afterStart();
            }
            started = true;
            if (!screenshots.take(step))
            {
                failures += screenshots.why() + "\n";
            }
        });
    // A tour that stopped early is explained by its own failure and the game's log. The count is
    // compared only after a finished tour, where a shortfall means that frames could not be read
    // back.
    if (!finished)
    {
        failures += tour.failure() + "\n" + game.log();
    }
    else if (screenshots.taken() != static_cast<int>(tour.steps().size()))
    {
        failures += std::to_string(screenshots.taken()) + " screenshots of " +
                    std::to_string(tour.steps().size()) + " screens\n";
    }
    return failures;
}

} // namespace game::test
