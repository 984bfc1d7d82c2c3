// The third chain of the work completion: kinds 192 to 226.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

bool GUniversalObjectNode::finishWorkHighKinds(GPeopleNode* worker)
{
    static const ScriptTable tables[] = {highKindScripts()};
    Script script = findScript(tables, objectType);
    return script != nullptr && (this->*script)(worker);
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::highKindScripts()
{
    return {};
}

} // namespace game
