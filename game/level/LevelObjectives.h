#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
}

namespace game
{

class ILevelObjective;
class ILevelScene;

// A level's objectives: those on show, in display order, and the hidden ones that scripts reveal.
// Objectives are found by the kind code of their object; only shown ones are searched.
class GLevelObjectives : public virtual krv::IReferenceCounted
{
public:
    GLevelObjectives() = default;
    ~GLevelObjectives() override;
    GLevelObjectives(const GLevelObjectives&) = delete;
    GLevelObjectives& operator=(const GLevelObjectives&) = delete;

    // Reads the reader's "Objectives" element in place of what was read before. An "Objective" of
    // an unknown Type is skipped and not counted.
    void read(krv::io::IXmlDocumentReader* reader);

    // The first shown objective of that object type, or null.
    ILevelObjective* findObjective(krv::s32 objectType) const;
    // Moves the first shown objective of that type to the end of the shown list.
    void moveToEnd(krv::s32 objectType);
    // Shows the first hidden objective of that type: at the front (then the scene, when given,
    // recolours its objective lines) or at the end.
    void revealObjective(krv::s32 objectType, bool atFront, ILevelScene* scene);

    krv::s32 getTotalCount() const { return totalCount; }
    krv::s32 getCompletedCount() const { return completedCount; }
    void incrementCompletedCount() { ++completedCount; }

    // The shown list, which the play scene walks while it tests and shows the objectives.
    krv::u32 getShownCount() const { return shownObjectives.size(); }
    // Null when index is past the end.
    ILevelObjective* getShownObjective(krv::u32 index) const;
    // Takes the objective out of the shown list and deletes it.
    void removeShownObjective(krv::u32 index);
    krv::u32 getHiddenCount() const { return hiddenObjectives.size(); }

private:
    void deleteAll();

    krv::core::CArray<ILevelObjective*> shownObjectives;
    krv::core::CArray<ILevelObjective*> hiddenObjectives;
    krv::s32 totalCount = 0;
    krv::s32 completedCount = 0;
};

} // namespace game
