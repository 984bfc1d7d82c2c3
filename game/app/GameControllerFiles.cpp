// The controller's saved-game names and level loading.
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"

namespace game
{

namespace
{

// Shared by deleteSavedGame and getSavedFileName, so both read the same profile entry.
constexpr const char* SAVED_FILE_NAME_KEY = "SavedFileName";
constexpr krv::u32 SAVED_FILE_DIGITS = 6;

} // namespace

// The exact length is tested first, so the loop below runs over six characters. "s000123" passes;
// "S000123", "s12" and "s00012a" do not.
bool GGameController::isSavedFileName(const krv::core::CStringW& name)
{
    // "s" and six digits: nothing that could name a folder, climb out of one or be absolute.
    if (name.length() != 1 + SAVED_FILE_DIGITS || name.cStr()[0] != u's')
    {
        return false;
    }
    for (krv::u32 i = 1; i < name.length(); ++i)
    {
        if (name.cStr()[i] < u'0' || name.cStr()[i] > u'9')
        {
            return false;
        }
    }
    return true;
}

// The stored name is joined to the user folder's path, so it has to pass isSavedFileName before
// anything is removed. The profile keeps the name: getSavedFileName goes on returning it
// afterwards without making the file anew.
void GGameController::deleteSavedGame(krv::CProfile* profile)
{
    if (profile == nullptr || device == nullptr)
    {
        return;
    }
    const krv::core::CStringW name = profile->getStringW(SAVED_FILE_NAME_KEY);
    if (name.empty())
    {
        return;
    }
    if (!isSavedFileName(name))
    {
        krv::core::CLogger::instance()->log("The profile names a saved game of a form the game never makes; "
                                            "nothing is removed",
                                            krv::core::LogWarning);
        return;
    }
    krv::io::IVirtualFileSystem* fileSystem = device->getFileSystem();
    const krv::core::CStringW folder = fileSystem->getUserFolder() + u"/";
    fileSystem->removeFile(folder + u"_" + name);
    fileSystem->removeFile(folder + name);
}

// A stored name of the right form is returned as it stands, without looking whether its file
// exists. Only an empty one leads to a new name.
krv::core::CStringW GGameController::getSavedFileName(krv::CProfile* profile)
{
    if (profile == nullptr || device == nullptr)
    {
        return krv::core::CStringW();
    }
    const krv::core::CStringW stored = profile->getStringW(SAVED_FILE_NAME_KEY);
    if (!stored.empty())
    {
        if (!isSavedFileName(stored))
        {
            krv::core::CLogger::instance()->log(
                "The profile names a saved game of a form the game never makes", krv::core::LogWarning);
            return krv::core::CStringW();
        }
        return stored;
    }
    krv::io::IVirtualFileSystem* fileSystem = device->getFileSystem();
    const krv::core::CStringW folder = fileSystem->getUserFolder();
    const krv::core::CStringW name = fileSystem->makeUniqueFileName(folder, u"s");
    // Held to the same form as a stored name, since a name of another form, once stored, would be
    // refused by the later calls.
    if (!isSavedFileName(name))
    {
        return krv::core::CStringW();
    }
    // The file is created before the profile learns the name, so a failed creation leaves the
    // profile without one and the next call tries again.
    krv::CReferenceHolder<krv::io::IOutputFile> file(fileSystem->openOutputFile(folder + u"/" + name, false));
    if (!file)
    {
        return krv::core::CStringW();
    }
    profile->setStringW(SAVED_FILE_NAME_KEY, name);
    profile->saveInBackground();
    return name;
}

bool GGameController::showLevel()
{
    if (contentManager == nullptr || sceneManager == nullptr)
    {
        return false;
    }
    // Levels count from 0 and scene files from 1: index 0 loads "scenes/Scene1.kscn" and index 39,
    // the last, "scenes/Scene40.kscn".
    const std::string path = "scenes/Scene" + std::to_string(levelIndex + 1) + ".kscn";
    krv::CReferenceHolder<krv::scene::CSceneNode> scene(loadSceneFile<krv::scene::CSceneNode>(
        contentManager, krv::core::CStringW(krv::core::CString(path.c_str()))));
    // Comes before the test of the scene, so the cache is flushed after a failed load too.
    contentManager->flushCache();
    if (!scene)
    {
        krv::core::logLine(krv::core::LogError, "The level \"%s\" did not load", path.c_str());
        return false;
    }
    return sceneManager->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo());
}

bool GGameController::loadNextLevel()
{
    if (levelIndex + 1 > LAST_LEVEL_INDEX)
    {
        return false;
    }
    // The index moves before the load and stays moved when that fails, so reloadLevel then tries
    // the new level again.
    ++levelIndex;
    return showLevel();
}

bool GGameController::reloadLevel()
{
    return showLevel();
}

bool GGameController::loadLevel(krv::s32 index)
{
    // Refused before levelIndex is touched, so reloadLevel still shows the level that was current.
    if (index < 0 || index > LAST_LEVEL_INDEX)
    {
        return false;
    }
    levelIndex = index;
    return showLevel();
}

} // namespace game
