#pragma once

#include "engine/core/String.h"

namespace krv::scene
{
class CBaseNode;
}

namespace game
{

// What the level support does to the HUD and map nodes it looks up by name. A missing node (null)
// is passed over.

// The direct child of that name, or null.
krv::scene::CBaseNode* findDirectChild(krv::scene::CBaseNode* node, const char* name);
void setNodeVisible(krv::scene::CBaseNode* node, bool visible);
// Plays the state without a fallback.
void playNodeState(krv::scene::CBaseNode* node, const char* state);
// Stops the state the node is playing, when it plays one.
void stopNodeState(krv::scene::CBaseNode* node);
// Shows text on a text node through its "Text" property; nothing for a node without one.
void setNodeText(krv::scene::CBaseNode* node, const krv::core::CStringW& text);
// The level point a map object's node name spells in decimal ("12"), or -1, with a warning that
// starts with the owner's word, when it spells none.
int levelPointFromName(const krv::core::CString& name, const char* owner);

} // namespace game
