// The second chain of the work completion: kinds 143 to 191 and the four lower kinds the main
// chain leaves alone.

#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

bool GUniversalObjectNode::finishWorkMidKinds(GPeopleNode* worker)
{
    static const ScriptTable tables[] = {
        midKindScripts(),      level41Scripts(),      levels28To30Scripts(),
        levels31To33Scripts(), levels34To37Scripts(), levels38To40Scripts(),
    };
    Script script = findScript(tables, objectType);
    return script != nullptr && (this->*script)(worker);
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::midKindScripts()
{
    return {};
}

} // namespace game
