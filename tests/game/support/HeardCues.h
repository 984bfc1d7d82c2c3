#pragma once

// The cues the game plays, heard as a player would hear them: the sample's sound pack is put into
// the started game's sound manager over a recording audio driver, and every cue that starts
// playing is heard by its name, in order.
//
//   CHeardCues cues;
//   cues.listen(game);                   // after game.start()
//   game.pressNode(field);
//   EXPECT_TRUE(cues.heard("Harv"));
//   cues.forget();                       // from here on only what comes next

#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace krv::test
{
class CRecordingAudioDriver;
}

namespace game::test
{

class CGameHarness;

class CHeardCues
{
public:
    CHeardCues() = default;
    ~CHeardCues();
    CHeardCues(const CHeardCues&) = delete;
    CHeardCues& operator=(const CHeardCues&) = delete;

    // Puts the recording sounds in place in the started game, and again after each restart;
    // false when the game has no sound manager or its pack does not load.
    bool listen(CGameHarness& game);
    // Whether the game of the harness's current start is the one listened to.
    bool isListeningTo(const CGameHarness& game) const;

    // The cues started since the last forget, in order (a cue started twice is there twice).
    std::vector<std::string> played() const;
    bool heard(const std::string& cue) const;
    // Only what is played from now on counts.
    void forget();

private:
    krv::test::CRecordingAudioDriver* m_driver = nullptr;
    krv::u32 m_start = 0;
    // The sound file's name (without folders and extension) of each cue of the pack.
    std::map<std::string, std::string> m_cueOfSound;
    size_t m_forgotten = 0;
};

} // namespace game::test
