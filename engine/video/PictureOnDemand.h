#pragma once

#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::content
{
class CContentManager;
class CTextureContent;
} // namespace krv::content

namespace krv::scene
{
struct SAtlasTexture;
} // namespace krv::scene

namespace krv::video
{

class IVideoDriver;
class ITexture;

// Pictures on demand: a scene that shows only a few of the many pictures its file names (a story
// cartoon, step by step) reads them with the content manager's pictures on demand set, gets
// atlas textures that hold no pixels, loads those it shows and lets go of those it has done with.
// The atlas texture and its texture object stay with their holders throughout; only the pixels
// come and go. The image is decoded into the manager's image cache, where a decode ahead
// (CImageDecodeInBackground) may have put it already.

// The rectangle of a texture that covers the image it was made from (a texture larger than its
// image uses only its upper-left part).
core::CRect<f32> wholeTextureRectangle(const ITexture* texture);

// A new driver texture (the caller's reference) made from the image of the source file, through
// the manager (from its image cache, or decoded now) and the driver; null when the image does not
// load or the driver makes none.
ITexture* makeTextureFromSource(content::CContentManager* manager, IVideoDriver* driver,
                                const core::CStringW& sourceName);

// The picture under the path (resolved against the manager's directory stack) as an atlas
// texture on demand, with the caller's reference. What the cache holds under the path already, an
// atlas collection's entry or a picture read before, is handed out as ever, and so is a path that
// opens no file (the ordinary load then reports it).
scene::SAtlasTexture* makePictureOnDemand(content::CContentManager* manager, const core::CStringW& path);

// Whether the atlas texture has its driver texture (any atlas texture, on demand or not).
bool isPictureLoaded(const scene::SAtlasTexture* picture);

// Gives a picture on demand its pixels; true when it has them afterwards. Any other atlas texture
// is left alone (true when it has a texture).
bool loadPicture(scene::SAtlasTexture* picture);

// Lets a picture on demand's driver texture go, and its image out of the image cache when nothing
// else holds it. Any other atlas texture is left alone.
void unloadPicture(scene::SAtlasTexture* picture);

// The source files of those of the pictures on demand that are not loaded, each once: what a
// decode ahead of them needs.
core::CArray<core::CStringW> sourcesToLoad(const core::CArray<scene::SAtlasTexture*>& pictures);

// Drops the picture cached under the path, its atlas texture, texture and image, each only when
// the cache is its last holder: the pixels of a slide that has left the screen. True when the
// image went.
bool releaseCachedPicture(content::CContentManager* manager, const core::CStringW& path);

} // namespace krv::video
