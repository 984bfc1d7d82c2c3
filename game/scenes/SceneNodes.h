#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::scene
{
class CBaseNode;
} // namespace krv::scene

namespace game::nodes
{

// The small node operations the book-like scenes run over their scene files (states, texts and
// the profile come through the scene base's helpers). A node that the
// scene file lacks is skipped with a warning rather than dereferenced: every operation below does
// nothing for a null node.

// The node at the path below `from`: names joined by '/', each a direct child of the one before.
// Null, with a warning naming the path, when a step is missing.
krv::scene::CBaseNode* find(krv::scene::CBaseNode* from, const char* path);
// The same for a path made at run time.
krv::scene::CBaseNode* find(krv::scene::CBaseNode* from, const krv::core::CString& path);

void show(krv::scene::CBaseNode* node, bool visible);
bool isShown(const krv::scene::CBaseNode* node);
// Sets the text of a text node; a node of another kind is reported and left alone.
void setText(krv::scene::CBaseNode* node, const krv::core::CStringW& text);
void setNumber(krv::scene::CBaseNode* node, krv::s32 value);
// The text of a text node; empty for any other node.
krv::core::CStringW textOf(const krv::scene::CBaseNode* node);
// Enables or disables a control; other nodes are left alone.
void enable(krv::scene::CBaseNode* node, bool enabled);
// The z of the node's position; 0 for no node.
krv::f32 depthOf(const krv::scene::CBaseNode* node);
void setDepth(krv::scene::CBaseNode* node, krv::f32 z);
// Places the node at the other node's position moved by (dx, dy), at depth z.
void placeAt(krv::scene::CBaseNode* node, const krv::scene::CBaseNode* at, krv::f32 dx, krv::f32 dy,
             krv::f32 z);

} // namespace game::nodes
