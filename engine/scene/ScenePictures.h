#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/XmlScanner.h"

namespace krv::scene
{

class CBaseNode;
struct SAtlasTexture;

// The pictures a scene file's text names: the Value of every "atlasTexture" element, each name
// once, in the order of the text, as written (relative to the file). A value with an entity in it
// is left out: it is only ever loaded where it is read.
core::CArray<core::CStringW> findScenePictures(const io::SXmlSpan& text);

// Appends the pictures on demand (krv::video::makePictureOnDemand) that the node itself holds,
// not its children, as its property table gives them: a sprite's picture, a button's image.
// No reference is added; the node keeps them.
void collectPicturesOnDemand(const CBaseNode* node, core::CArray<SAtlasTexture*>& pictures);

} // namespace krv::scene
