/*
 * Turns the sounds the game starts into the names of the cues they belong to. listen reads the
 * pack into a map from sound file to cue and gives the game a recording driver, whose log played
 * then translates. The listeners share one log for the process, so each remembers the position up
 * to which it has forgotten. The start count tells whether the game has been restarted since;
 * listen must then be called again.
 */
#include "tests/game/support/HeardCues.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "engine/device/Device.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/SourceScan.h"

namespace game::test
{

namespace
{

// One log for the whole run: the recorded sounds outlive the listener (the harness keeps them
// until the game has ended), and whatever they write last must still land somewhere.
krv::test::CAudioLog& processLog()
{
    static krv::test::CAudioLog log;
    return log;
}

} // namespace

CHeardCues::~CHeardCues()
{
    if (m_driver != nullptr)
    {
        m_driver->release();
    }
}

bool CHeardCues::listen(CGameHarness& game)
{
    if (game.device() == nullptr)
    {
        return false;
    }
    if (m_driver != nullptr)
    {
        m_driver->release();
        m_driver = nullptr;
    }
    m_start = game.startCount();
    m_cueOfSound.clear();
    const std::string pack =
        readWholeFile(std::filesystem::path(game.workingFolder()) / "assets/sounds/SoundPack.xml");
    // Name="Harv" with Filename="sounds/harvest.ogg" gives the groups Harv and harvest. Only a
    // cue's first sound is matched, and a file used by two cues keeps the later one.
    const std::regex entry(
        "<SoundCue Name=\"([^\"]+)\"[^>]*>\\s*<Sound Filename=\"(?:[^\"]*/)?([^\"/.]+)\\.");
    for (std::sregex_iterator it(pack.begin(), pack.end(), entry), end; it != end; ++it)
    {
        m_cueOfSound[(*it)[2].str()] = (*it)[1].str();
    }
    m_driver = new krv::test::CRecordingAudioDriver(game.device()->getFileSystem(), &processLog());
    forget();
    return !m_cueOfSound.empty() && game.useSoundsFrom(m_driver);
}

bool CHeardCues::isListeningTo(const CGameHarness& game) const
{
    return m_driver != nullptr && m_start == game.startCount();
}

std::vector<std::string> CHeardCues::played() const
{
    std::vector<std::string> cues;
    const krv::test::CAudioLog& log = processLog();
    for (size_t i = m_forgotten; i < log.size(); ++i)
    {
        // "<sound> play", or "<sound>#<copy> play" for a second instance at once.
        const std::string& line = log[i];
        const size_t space = line.rfind(' ');
        if (space == std::string::npos || line.compare(space + 1, std::string::npos, "play") != 0)
        {
            continue;
        }
        // "dig#2 play" has its space at 5 and its # at 3, so "dig" is cut out; without a # find
        // gives npos and the space wins.
        const std::string sound = line.substr(0, std::min(space, line.find('#')));
        const auto cue = m_cueOfSound.find(sound);
        cues.push_back(cue != m_cueOfSound.end() ? cue->second : sound);
    }
    return cues;
}

bool CHeardCues::heard(const std::string& cue) const
{
    const std::vector<std::string> cues = played();
    return std::find(cues.begin(), cues.end(), cue) != cues.end();
}

void CHeardCues::forget()
{
    m_forgotten = processLog().size();
}

} // namespace game::test
