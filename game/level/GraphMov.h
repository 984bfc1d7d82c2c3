#pragma once

#include "game/objects/LevelGraph.h"

namespace krv
{
class CPropertyCollection;
namespace io
{
class IXmlDocumentReader;
}
namespace scene
{
class CBaseNode;
}
} // namespace krv

namespace game
{

class GLevelObjectives;

// The level's graph as the level makes it: filled from the path file (or the scene's positions)
// and the graph file, with the level's objectives, which it owns.
class GGraphMov : public GLevelGraph
{
public:
    GGraphMov();
    ~GGraphMov() override;
    GGraphMov(const GGraphMov&) = delete;
    GGraphMov& operator=(const GGraphMov&) = delete;

    // ---- Filling: the path file (or the scene's positions) first, then the graph file ----

    // Reads the "LevelPaths" document of the path file: one point per "pos", and its edges. A point
    // whose ID is not the next index is skipped with a warning.
    void readPathFile(krv::io::IXmlDocumentReader* reader);
    // One point per direct child of node, its ID the child's name read as a number. Returns the
    // number of children.
    krv::s32 readPositions(krv::scene::CBaseNode* node);
    // Reads the graph file: edges, the level properties and the objectives.
    void readGraphFile(krv::io::IXmlDocumentReader* reader);
    // Joins the points ID1 and ID2 of the reader's "edge" element both ways. An edge naming a point
    // that does not exist is skipped with a warning.
    void readEdge(krv::io::IXmlDocumentReader* reader);
    // Applies the level properties that the collection holds; a value of another type gives 0.
    void readProperties(const krv::CPropertyCollection& properties);

    GLevelObjectives* getObjectives() const { return objectives; }

private:
    // Walks a "LevelPaths" document; withPoints reads "pos", withLevelData "Properties" and
    // "Objectives".
    void readLevelFile(krv::io::IXmlDocumentReader* reader, bool withPoints, bool withLevelData);

    GLevelObjectives* objectives;
};

} // namespace game
