#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// Every item hides itself, stops taking presses and goes to the items panel.
bool GUniversalObjectNode::doneItem(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(itemOf(objectType));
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
    revealObjective(Kind::BlueGhost);
    return false;
}

bool GUniversalObjectNode::doneGun(GPeopleNode* worker)
{
    doneItem(worker);
    revealObjective(Kind::RedGhost);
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
        Resource resource;
    } contents[] = {{"gold", Resource::Gold},
                    {"wood", Resource::Wood},
                    {"food", Resource::Food},
                    {"stone", Resource::Stone}};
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
        {Kind::Level21Crystal, &GUniversalObjectNode::doneItem},
        {Kind::Level17Piece, &GUniversalObjectNode::doneItem},
        {Kind::Box, &GUniversalObjectNode::doneBox},
        {Kind::Level26Part, &GUniversalObjectNode::doneItem},
        {Kind::WoodBox, &GUniversalObjectNode::doneWoodBox},
        {Kind::Dynamite, &GUniversalObjectNode::doneItem},
        {Kind::Bullet, &GUniversalObjectNode::doneItem},
        {Kind::Rum, &GUniversalObjectNode::doneRum},
        {Kind::Flag, &GUniversalObjectNode::doneItem},
        {Kind::Sword, &GUniversalObjectNode::doneItem},
        {Kind::Gun, &GUniversalObjectNode::doneGun},
        {Kind::Map, &GUniversalObjectNode::doneMap},
    };
    return scripts;
}

} // namespace game
