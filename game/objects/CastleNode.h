#pragma once

#include "engine/core/Array.h"
#include "game/objects/ObjectNode.h"

namespace game
{

class GHeroNode;
class GWorkerNode;

// The level's castle, home of the workers and the hero, and the one place that hands out labour.
// Its upgrade node is its child "upgrade". So far only the fields and what others read of them.
class GCastleNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1170; }

    using GObjectNode::GObjectNode;

    GWorkerNode* getWorker(krv::u32 index) const { return index < workers.size() ? workers[index] : nullptr; }
    krv::s32 getWorkerCount() const { return workerCount; }
    GHeroNode* getHero() const { return hero; }
    void setWorkerSpeedFactor(krv::f32 factor) { workerSpeedFactor = factor; }
    krv::f32 getWorkerSpeedFactor() const { return workerSpeedFactor; }

protected:
    krv::core::CArray<GWorkerNode*> workers;
    krv::core::CArray<GObjectNode*> workerJobs;
    krv::core::CArray<GObjectNode*> heroJobs;
    GHeroNode* hero = nullptr;
    krv::s32 workerCount = 1;
    krv::s32 level = 1;
    krv::f32 workerSpeedFactor = 1.0f;
};

} // namespace game
