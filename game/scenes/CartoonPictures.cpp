/*
 * Sorts the on-demand pictures below a cartoon node into shown, next and hidden, then loads,
 * decodes ahead or unloads them. To foresee a step, its visibility changes are collected from the
 * script and laid over the nodes' present state. enter belongs before the first step and afterStep
 * behind a step that has run; both end in refresh, whose background decode is collected by the
 * next refresh or by finish.
 */
#include "game/scenes/CartoonPictures.h"

#include "engine/content/ContentManager.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ScenePictures.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/ImageDecodeAhead.h"
#include "engine/video/PictureOnDemand.h"

namespace game
{

namespace
{

using PictureList = krv::core::CArray<krv::scene::SAtlasTexture*>;
using VisibilityList = krv::core::CArray<SCartoonVisibility>;

// Whether the node and every node above it up to the cartoon are visible once the changes are
// made (the last change of a node counts).
bool isShownAfter(const krv::scene::CBaseNode* node, const krv::scene::CBaseNode* cartoon,
                  const VisibilityList& changes)
{
    // One hidden ancestor hides the node. The changes are scanned to the end, so a node listed as
    // off and then on counts as visible. The cartoon itself is tested, the nodes above it are not.
    for (const krv::scene::CBaseNode* at = node; at != nullptr; at = at->getParent())
    {
        bool visible = at->isVisible();
        for (krv::u32 i = 0; i < changes.size(); ++i)
        {
            if (changes[i].node == at)
            {
                visible = changes[i].visible;
            }
        }
        if (!visible)
        {
            return false;
        }
        if (at == cartoon)
        {
            break;
        }
    }
    return true;
}

struct SPictureSets
{
    PictureList shown;
    PictureList next;
    PictureList hidden;
};

void sortPictures(const krv::scene::CBaseNode* node, const krv::scene::CBaseNode* cartoon,
                  const VisibilityList& now, const VisibilityList& next, SPictureSets& sets)
{
    PictureList own;
    krv::scene::collectPicturesOnDemand(node, own);
    if (own.size() > 0)
    {
        const VisibilityList unchanged;
        // Shown beats next: a node visible at present that the coming step hides still counts as
        // shown, so its pixels stay until that step has run.
        PictureList& set = isShownAfter(node, cartoon, unchanged) || isShownAfter(node, cartoon, now)
                               ? sets.shown
                               : (isShownAfter(node, cartoon, next) ? sets.next : sets.hidden);
        for (krv::u32 i = 0; i < own.size(); ++i)
        {
            set.pushBack(own[i]);
        }
    }
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        sortPictures(node->getChild(i), cartoon, now, next, sets);
    }
}

} // namespace

void GCartoonPictures::enter(krv::scene::CBaseNode* cartoon, const GCartoonScript& script,
                             krv::content::CContentManager* manager)
{
    VisibilityList first;
    script.collectVisibility(1, cartoon, first);
    // Step 2 is appended to step 1's changes because neither has run yet; if step 1 shows a node
    // and step 2 hides it, the later entry decides.
    VisibilityList second = first;
    script.collectVisibility(2, cartoon, second);
    refresh(cartoon, first, second, manager);
}

void GCartoonPictures::afterStep(krv::scene::CBaseNode* cartoon, const GCartoonScript& script, krv::s32 step,
                                 krv::content::CContentManager* manager)
{
    VisibilityList next;
    script.collectVisibility(step + 1, cartoon, next);
    // The step has already changed the nodes, so the list of changes for the present is empty.
    refresh(cartoon, VisibilityList(), next, manager);
}

void GCartoonPictures::refresh(krv::scene::CBaseNode* cartoon, const VisibilityList& now,
                               const VisibilityList& next, krv::content::CContentManager* manager)
{
    // Comes first, even when there is no cartoon, so that the previous decode is over and its
    // results are cached before the loads below and the new start at the end.
    ahead.finish();
    if (cartoon == nullptr || manager == nullptr)
    {
        return;
    }
    SPictureSets sets;
    sortPictures(cartoon, cartoon, now, next, sets);
    // What the decode ahead did not bring is decoded here, side by side.
    krv::video::decodeImagesAhead(manager, krv::video::sourcesToLoad(sets.shown));
    for (krv::u32 i = 0; i < sets.shown.size(); ++i)
    {
        krv::video::loadPicture(sets.shown[i]);
    }
    for (krv::u32 i = 0; i < sets.hidden.size(); ++i)
    {
        krv::video::unloadPicture(sets.hidden[i]);
    }
    ahead.start(manager, krv::video::sourcesToLoad(sets.next));
}

} // namespace game
