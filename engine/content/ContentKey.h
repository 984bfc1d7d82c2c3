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
        // The empty path is always no name: nothing to look up for it.
        : contentManager(manager), nameId(path.empty() ? -1 : core::CNameRegistryW::instance().intern(path))
    {
    }

    // The path text of the key, or the wide empty string.
    const core::CStringW& getName() const { return core::CNameRegistryW::instance().getText(nameId); }

    CContentManager* contentManager = nullptr;
    s32 nameId = -1;
};

} // namespace krv::content
