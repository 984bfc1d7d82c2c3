#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// Every item hides itself, stops taking presses and goes to the items panel.
bool GUniversalObjectNode::doneItem(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(objectType);
    return false;
}

bool GUniversalObjectNode::doneRum(GPeopleNode* worker)
{
    playCue("2Set_Rum");
    return doneItem(worker);
}

bool GUniversalObjectNode::doneMap(GPeopleNode* worker)
{
    doneItem(worker);
    revealObjective(125);
    return false;
}

bool GUniversalObjectNode::doneGun(GPeopleNode* worker)
{
    doneItem(worker);
    revealObjective(124);
    return false;
}

// Opening a box uncovers whatever the level placed on the same point.
bool GUniversalObjectNode::doneBox(GPeopleNode*)
{
    play(child("image"), "finish");
    if (scene != nullptr)
    {
        for (krv::u32 i = 0; i < scene->getObjectCount(); ++i)
        {
            GObjectNode* object = scene->getObject(i);
            if (object != nullptr && object->getPointIndex() == pointIndex)
            {
                object->setVisible(true);
            }
        }
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneWoodBox(GPeopleNode*)
{
    static constexpr struct
    {
        const char* child;
        krv::s32 resource;
    } contents[] = {{"gold", 2}, {"wood", 1}, {"food", 0}, {"stone", 3}};
    for (const auto& content : contents)
    {
        if (child(content.child) != nullptr)
        {
            dropPiles(content.resource, descriptor.income, descriptor.income_resource_count, dropPosition);
            break;
        }
    }
    makeUnclickable();
    play(child("image"), "finish");
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::itemScripts()
{
    static const SKindScript scripts[] = {
        {89, &GUniversalObjectNode::doneItem},     {93, &GUniversalObjectNode::doneItem},
        {94, &GUniversalObjectNode::doneBox},      {137, &GUniversalObjectNode::doneItem},
        {108, &GUniversalObjectNode::doneWoodBox}, {109, &GUniversalObjectNode::doneItem},
        {135, &GUniversalObjectNode::doneItem},    {118, &GUniversalObjectNode::doneRum},
        {121, &GUniversalObjectNode::doneItem},    {127, &GUniversalObjectNode::doneItem},
        {129, &GUniversalObjectNode::doneGun},     {128, &GUniversalObjectNode::doneMap},
    };
    return scripts;
}

} // namespace game
