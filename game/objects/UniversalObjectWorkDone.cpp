#include "engine/core/Logger.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::Script GUniversalObjectNode::findMainScript(krv::s32 kind)
{
    // The kinds with a script of their own, in the order they are tried; each kind stands once.
    static const SKindScript scripts[] = {
        {0, &GUniversalObjectNode::doneMana},         {8, &GUniversalObjectNode::doneFlower},
        {51, &GUniversalObjectNode::doneFlower},      {52, &GUniversalObjectNode::doneFlower},
        {1, &GUniversalObjectNode::doneAltar},        {47, &GUniversalObjectNode::doneCave},
        {44, &GUniversalObjectNode::doneCave},        {97, &GUniversalObjectNode::doneCave},
        {140, &GUniversalObjectNode::doneCave},       {48, &GUniversalObjectNode::doneLevel13Gates},
        {40, &GUniversalObjectNode::doneBridge},      {41, &GUniversalObjectNode::doneSimpleBridge},
        {42, &GUniversalObjectNode::doneTreeDam},     {43, &GUniversalObjectNode::doneBigTreeDam},
        {38, &GUniversalObjectNode::doneDam},         {2, &GUniversalObjectNode::doneDam},
        {53, &GUniversalObjectNode::doneBonfire},     {36, &GUniversalObjectNode::doneOgre},
        {91, &GUniversalObjectNode::doneArcadeOgre},  {34, &GUniversalObjectNode::doneDragonStatue},
        {35, &GUniversalObjectNode::doneGolemStatue}, {3, &GUniversalObjectNode::doneHive},
        {6, &GUniversalObjectNode::doneHeap},         {7, &GUniversalObjectNode::doneBoot},
        {89, &GUniversalObjectNode::doneItem},        {93, &GUniversalObjectNode::doneItem},
        {94, &GUniversalObjectNode::doneBox},         {137, &GUniversalObjectNode::doneItem},
        {108, &GUniversalObjectNode::doneWoodBox},    {109, &GUniversalObjectNode::doneItem},
        {135, &GUniversalObjectNode::doneItem},       {118, &GUniversalObjectNode::doneRum},
        {121, &GUniversalObjectNode::doneItem},       {127, &GUniversalObjectNode::doneItem},
        {129, &GUniversalObjectNode::doneGun},        {128, &GUniversalObjectNode::doneMap},
    };
    for (const SKindScript& entry : scripts)
    {
        if (entry.kind == kind)
        {
            return entry.script;
        }
    }
    return nullptr;
}

void GUniversalObjectNode::onWorkDone(GPeopleNode* worker)
{
    prepareWorkDone();
    if (Script script = findMainScript(objectType))
    {
        if ((this->*script)(worker))
        {
            return;
        }
    }
    commonEnding();
}

void GUniversalObjectNode::prepareWorkDone()
{
    stopOwnedSound();
    play(templateChild("anim"), "stop");
    play(child("start_anim"), "stop");
    play(child("end_anim"), "work");
    dropPosition = CBaseNode::getPosition();
    dropPosition.z = 300.0f;
}

void GUniversalObjectNode::commonEnding()
{
    blocksPoint = false;
    if (scene != nullptr)
    {
        scene->updatePointBlocking();
    }
    closeMenu();
    if (scene != nullptr)
    {
        scene->addOwnedType(objectType);
    }
}

} // namespace game
