#pragma once

// Screenshots of the tour's screens: after each step the frame is read back from the video driver,
// kept as a PNG in the build folder (build/screenshots, kept by CI) and checked to show its screen:
// not blank, and the step's landmark (a button, the castle) drawn where it stands, found by
// drawing the same frame once more with the landmark hidden and comparing the two.

#include <functional>
#include <string>

namespace game::test
{

class CGameHarness;
struct STourStep;

class CTourScreenshots
{
public:
    // Screenshots named "<prefix>-<number>-<step>.png".
    CTourScreenshots(CGameHarness& game, std::string prefix);

    // Reads back the frame of the step's screen, keeps it and checks it; false with why() when
    // the frame cannot be read or does not show the screen.
    bool take(const STourStep& step);
    const std::string& why() const { return m_why; }
    int taken() const { return m_taken; }

private:
    bool fail(const std::string& why);

    CGameHarness& m_game;
    std::string m_prefix;
    std::string m_why;
    int m_taken = 0;
};

// Plays the tour on the harness (its data and drivers chosen, not started) with a screenshot of
// every screen; what failed, of the tour or of its screenshots, or empty. afterStart runs once the
// game has started, before the first screenshot.
std::string playTourWithScreenshots(CGameHarness& game, const std::string& prefix,
                                    const std::function<void()>& afterStart = nullptr);

} // namespace game::test
