#pragma once

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/core/String.h"
#include "engine/device/Device.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"

// Small helpers the level-flow scenes share: the current player's profile, dictionary texts and
// pictures loaded onto sprites.
namespace game::scenes
{

inline krv::CProfileManager* profileManager()
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    return device != nullptr ? device->getProfileManager() : nullptr;
}

inline krv::CProfile* currentProfile()
{
    krv::CProfileManager* profiles = profileManager();
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

inline void saveUserProfiles()
{
    if (krv::CProfileManager* profiles = profileManager())
    {
        profiles->saveUserProfiles();
    }
}

// The dictionary's text of the key ("%key%" when it lacks the key).
inline krv::core::CStringW dictionaryText(const krv::core::CString& key)
{
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    return dictionary != nullptr ? dictionary->lookup(key)
                                 : krv::core::CStringW(krv::core::CString("%") + key + "%");
}

// The dictionary's text of the key with one parameter.
inline krv::core::CStringW dictionaryFormat(const krv::core::CString& key,
                                            const krv::core::CStringW& parameter)
{
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    const krv::core::CStringW none;
    return dictionary != nullptr ? dictionary->format(key, parameter, none, none, none)
                                 : krv::core::CStringW(krv::core::CString("%") + key + "%");
}

// Loads the picture through the controller's content manager and gives it to the sprite; false,
// leaving the sprite as it was, when there is no sprite or the picture does not load.
inline bool setSpritePicture(krv::scene::CSpriteNode* sprite, const krv::core::CString& path)
{
    if (sprite == nullptr || g_gameController == nullptr || g_gameController->getContentManager() == nullptr)
    {
        return false;
    }
    krv::CReferenceHolder<krv::scene::SAtlasTexture> texture(
        g_gameController->getContentManager()->createContent<krv::scene::SAtlasTexture>(
            krv::core::CStringW(path), true));
    if (!texture)
    {
        return false;
    }
    sprite->setAtlasTexture(texture.get());
    return true;
}

} // namespace game::scenes
