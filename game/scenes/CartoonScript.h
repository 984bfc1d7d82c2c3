#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"

namespace krv::scene
{
class CBaseNode;
} // namespace krv::scene

namespace game
{

// What one row of a cartoon script does.
enum class ECartoonAction
{
    // Plays the state `value` on the picture `node`.
    State,
    // Shows or hides the picture `node`.
    Show,
    Hide,
    // Puts the dictionary text of the key `value` on the narration node and plays "work" on the
    // narration panel (when the script has one) and on the narration node.
    Narrate,
    // The same, showing the panel (or, without one, the narration node) between the text and the
    // states.
    NarrateShown,
    // Hides the narration node.
    HideNarration,
};

// One row of a cartoon script: the step it belongs to and its action. A picture is named by its
// path below the cartoon's child "Scene" ("6_m_big/glass_big" is the child "glass_big" of the
// picture "6_m_big"); the empty path is "Scene" itself.
struct SCartoonAction
{
    krv::s32 step;
    ECartoonAction action;
    const char* node;
    const char* value;
};

// A change of a node's Visible flag that a step of a cartoon script makes.
struct SCartoonVisibility
{
    krv::scene::CBaseNode* node;
    bool visible;
};

// The per-step actions of a story cartoon, kept as one table of rows in step order; a step runs
// its rows in the order of the table. Every node is looked up by name among direct children at
// the moment of the action; a node that is missing (or a narration node that is not a text node)
// only skips that action.
class GCartoonScript
{
public:
    // The opening cartoon of a new game (13 steps) and the final one (15 steps).
    static const GCartoonScript& openingCartoon();
    static const GCartoonScript& finalCartoon();

    constexpr GCartoonScript(const SCartoonAction* rows, krv::u32 rowCount, krv::s32 stepCount,
                             const char* narrationPanel, const char* narrationNode)
        : rows(rows), rowCount(rowCount), stepCount(stepCount), narrationPanel(narrationPanel),
          narrationNode(narrationNode)
    {
    }

    // Runs the rows of the step on the cartoon scene; a step the script does not list does nothing.
    void runStep(krv::s32 step, krv::scene::CBaseNode* cartoon) const;
    // Appends the Visible changes that runStep would make in that step, in their order, to the
    // nodes runStep would find; nothing is changed.
    void collectVisibility(krv::s32 step, krv::scene::CBaseNode* cartoon,
                           krv::core::CArray<SCartoonVisibility>& changes) const;

    const SCartoonAction* getRows() const { return rows; }
    krv::u32 getRowCount() const { return rowCount; }
    krv::s32 getStepCount() const { return stepCount; }
    // Paths below the cartoon scene itself; the panel is null when the script has none.
    const char* getNarrationPanel() const { return narrationPanel; }
    const char* getNarrationNode() const { return narrationNode; }

    // The node at the '/'-separated path of direct children below the root; the empty path is the
    // root. Null when a name on the way is missing.
    static krv::scene::CBaseNode* findPath(krv::scene::CBaseNode* root, const char* path);

private:
    // The node whose Visible flag the row sets and the value it sets, or false for a row that
    // sets none (or whose node is missing).
    bool visibilityOf(const SCartoonAction& row, krv::scene::CBaseNode* cartoon, krv::scene::CBaseNode* scene,
                      SCartoonVisibility& change) const;
    // The panel, or without one the narration node, which a shown narration shows.
    krv::scene::CBaseNode* shownWithNarration(krv::scene::CBaseNode* cartoon) const;
    void narrate(krv::scene::CBaseNode* cartoon, const char* key, bool show) const;

    const SCartoonAction* rows;
    krv::u32 rowCount;
    krv::s32 stepCount;
    const char* narrationPanel;
    const char* narrationNode;
};

} // namespace game
