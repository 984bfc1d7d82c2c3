#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/video/ImageDecodeInBackground.h"
#include "game/scenes/CartoonScript.h"

namespace krv::content
{
class CContentManager;
} // namespace krv::content

namespace krv::scene
{
class CBaseNode;
} // namespace krv::scene

namespace game
{

// The pictures of a cartoon's scene file, read on demand (the loading screen loads the file with
// the content manager's pictures on demand set): at every step only the pictures of the nodes
// shown now and of those the next step shows hold their pixels, and the next step's are decoded
// on a worker while this one plays. A picture that shows again later is decoded again ahead of
// its step. A scene file read otherwise holds no picture on demand, and nothing changes for it.
class GCartoonPictures
{
public:
    GCartoonPictures() = default;
    GCartoonPictures(const GCartoonPictures&) = delete;
    GCartoonPictures& operator=(const GCartoonPictures&) = delete;

    // On entry, before the first step: the pictures shown now or by the first step are made
    // ready at once (decoded side by side), and the second step's start decoding.
    void enter(krv::scene::CBaseNode* cartoon, const GCartoonScript& script,
               krv::content::CContentManager* manager);
    // After the step has run: its pictures are made ready (decoded ahead while the step before
    // played, or now when they were not), those neither shown now nor by the next step let go of
    // their pixels, and the next step's start decoding.
    void afterStep(krv::scene::CBaseNode* cartoon, const GCartoonScript& script, krv::s32 step,
                   krv::content::CContentManager* manager);
    // Waits for the decode ahead, if one runs, and caches what it decoded.
    void finish() { ahead.finish(); }

private:
    // Loads the pictures of the nodes shown now or after the `now` changes, keeps those shown
    // after the `next` changes (decoding them ahead) and unloads the rest.
    void refresh(krv::scene::CBaseNode* cartoon, const krv::core::CArray<SCartoonVisibility>& now,
                 const krv::core::CArray<SCartoonVisibility>& next, krv::content::CContentManager* manager);

    krv::video::CImageDecodeInBackground ahead;
};

} // namespace game
