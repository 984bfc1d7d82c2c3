#pragma once

#include "engine/core/NameRegistry.h"

namespace krv::content
{

class CContentManager;

// What identifies a piece of content: the manager that loaded (or will load) it and the wide
// name id of its path. The path is interned unchanged, case and separators included.
struct SContentKey
{
    SContentKey() = default;
    SContentKey(CContentManager* manager, const core::CStringW& path)
        : contentManager(manager), nameId(core::CNameRegistryW::instance().intern(path))
    {
    }

    // The path text of the key, or the wide empty string.
    const core::CStringW& getName() const { return core::CNameRegistryW::instance().getText(nameId); }

    CContentManager* contentManager = nullptr;
    s32 nameId = -1;
};

} // namespace krv::content
