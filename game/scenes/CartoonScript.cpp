/*
 * Turns two fixed tables of rows into changes on a cartoon's scene tree, one numbered step at a
 * time. A caller takes a script from openingCartoon or finalCartoon and hands a step number to
 * runStep, which scans the table and plays states, flips visibility or sets narration text.
 * collectVisibility walks the same rows but only reports the visibility changes. The scripts keep
 * no progress of their own: nodes are looked up again for the rows that need them, and a step
 * builds on what earlier steps left shown, so running steps out of order mixes pictures of
 * different scenes.
 */
#include "game/scenes/CartoonScript.h"

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/TextNode.h"

namespace game
{

namespace
{

using A = ECartoonAction;

// The opening cartoon: the valley, the blast, the teacher and the hero, the old man, the machine.
constexpr SCartoonAction OPENING_ROWS[] = {
    {1, A::State, "", "Scene1Scale"},
    {1, A::Show, "1_water_fall", nullptr},
    {1, A::Show, "1_trees", nullptr},
    {1, A::Show, "1_sky", nullptr},
    {1, A::Show, "1_river", nullptr},
    {1, A::State, "1_water_fall", "work"},
    {1, A::State, "1_sky", "work"},
    {1, A::State, "1_river", "work"},
    {1, A::NarrateShown, nullptr, "Cartoon1"},

    {2, A::State, "", "Scene1_1Scale"},
    {2, A::Narrate, nullptr, "Cartoon1_1"},

    {3, A::State, "", "Scene1_2Scale"},
    {3, A::Show, "1_explosion", nullptr},
    {3, A::Show, "1_soot_front", nullptr},
    {3, A::State, "1_explosion", "work"},

    {4, A::Hide, "1_explosion", nullptr},
    {4, A::Hide, "1_water_fall", nullptr},
    {4, A::Hide, "1_soot_front", nullptr},
    {4, A::Hide, "1_trees", nullptr},
    {4, A::Hide, "1_sky", nullptr},
    {4, A::Hide, "1_river", nullptr},
    {4, A::State, "", "Scene2Scale"},
    {4, A::Show, "2_tree1", nullptr},
    {4, A::Show, "2_tree2", nullptr},
    {4, A::Show, "2_tree3", nullptr},
    {4, A::Show, "2_tree4", nullptr},
    {4, A::Show, "2_tree5", nullptr},
    {4, A::Show, "2_teacher", nullptr},
    {4, A::Show, "2_rhand", nullptr},
    {4, A::Show, "2_hero", nullptr},
    {4, A::Show, "2_smoke", nullptr},
    {4, A::Show, "2_sky", nullptr},
    {4, A::State, "2_tree1", "work"},
    {4, A::State, "2_tree2", "work"},
    {4, A::State, "2_tree3", "work"},
    {4, A::State, "2_tree4", "work"},
    {4, A::State, "2_tree5", "work"},
    {4, A::State, "2_rhand", "work"},
    {4, A::State, "2_smoke", "work"},
    {4, A::State, "2_hero", "work"},
    {4, A::State, "2_sky", "work"},
    {4, A::Narrate, nullptr, "Cartoon2"},

    {5, A::Hide, "2_tree1", nullptr},
    {5, A::Hide, "2_tree2", nullptr},
    {5, A::Hide, "2_tree3", nullptr},
    {5, A::Hide, "2_tree4", nullptr},
    {5, A::Hide, "2_tree5", nullptr},
    {5, A::Hide, "2_teacher", nullptr},
    {5, A::Hide, "2_rhand", nullptr},
    {5, A::Hide, "2_hero", nullptr},
    {5, A::Hide, "2_smoke", nullptr},
    {5, A::Hide, "2_sky", nullptr},
    {5, A::State, "", "default"},
    {5, A::Show, "3_clouds", nullptr},
    {5, A::Show, "3_ded", nullptr},
    {5, A::Show, "3_mask_ded", nullptr},
    {5, A::Show, "3_dirt_ded", nullptr},
    {5, A::State, "3_clouds", "work"},
    {5, A::State, "3_ded", "work"},
    {5, A::State, "3_mask_ded", "work"},
    {5, A::Narrate, nullptr, "Cartoon3"},

    {6, A::Hide, "3_ded", nullptr},
    {6, A::Hide, "3_dirt_ded", nullptr},
    {6, A::Hide, "3_mask_ded", nullptr},
    {6, A::Show, "4_hero", nullptr},
    {6, A::Show, "4_mask_hero", nullptr},
    {6, A::Show, "4_dirt_hero", nullptr},
    {6, A::State, "3_clouds", "work1"},
    {6, A::Narrate, nullptr, "Cartoon4"},

    {7, A::Hide, "4_mask_hero", nullptr},
    {7, A::Narrate, nullptr, "Cartoon4_1"},

    {8, A::Hide, "4_hero", nullptr},
    {8, A::Hide, "4_dirt_hero", nullptr},
    {8, A::Hide, "4_mask_hero", nullptr},
    {8, A::Hide, "3_clouds", nullptr},
    {8, A::State, "", "Scene5Scale"},
    {8, A::Show, "5_m_little", nullptr},
    {8, A::State, "5_m_little", "work"},
    {8, A::Narrate, nullptr, "Cartoon5"},

    {9, A::Hide, "5_m_little", nullptr},
    {9, A::Show, "6_m_big", nullptr},
    {9, A::State, "6_m_big/glass_big", "work"},
    {9, A::State, "6_m_big/knopki_red", "work"},
    {9, A::State, "6_m_big/knopki_other", "work"},
    {9, A::State, "6_m_big/lightning", "work"},
    {9, A::State, "6_m_big/smile", "work"},
    {9, A::State, "6_m_big/kleshnia", "work"},
    {9, A::Narrate, nullptr, "Cartoon6"},

    {10, A::Hide, "6_m_big", nullptr},
    {10, A::State, "", "Scene6Scale"},
    {10, A::Show, "7_m_black", nullptr},
    {10, A::State, "7_m_black/teacher", "work"},
    {10, A::State, "7_m_black/posoh", "work"},
    {10, A::Narrate, nullptr, "Cartoon7"},

    {11, A::Hide, "7_m_black", nullptr},
    {11, A::State, "", "Scene6Scale"},
    {11, A::Show, "8_m_fly", nullptr},
    {11, A::Show, "8_blik", nullptr},
    {11, A::Show, "8_hero", nullptr},
    {11, A::Show, "2_sky", nullptr},
    {11, A::State, "8_m_fly", "work"},
    {11, A::State, "8_blik", "work"},
    {11, A::State, "2_sky", "work"},
    {11, A::Narrate, nullptr, "Cartoon8"},

    {12, A::Hide, "8_m_fly", nullptr},
    {12, A::Hide, "8_blik", nullptr},
    {12, A::Hide, "8_hero", nullptr},
    {12, A::Hide, "2_sky", nullptr},
    {12, A::State, "", "default"},
    {12, A::Show, "9_hero", nullptr},
    {12, A::Show, "3_clouds", nullptr},
    {12, A::State, "3_clouds", "work2"},
    {12, A::Narrate, nullptr, "Cartoon9"},

    {13, A::Hide, "9_hero", nullptr},
    {13, A::State, "", "default"},
    {13, A::State, "3_clouds", "work2"},
    {13, A::Narrate, nullptr, "Cartoon10"},
};

// The final cartoon: the eye in the smoke, the beast, the dragon, the flash and the way home.
constexpr SCartoonAction FINAL_ROWS[] = {
    {1, A::State, "", "Scene1Scale"},
    {1, A::State, "2_smoke", "work"},
    {1, A::NarrateShown, nullptr, "CartoonFinal1"},

    {2, A::NarrateShown, nullptr, "CartoonFinal2"},

    {3, A::State, "", "Scene2Scale"},
    {3, A::State, "2_eye", "work"},
    {3, A::Narrate, nullptr, "CartoonFinal3"},

    {4, A::Narrate, nullptr, "CartoonFinal4"},

    {5, A::Narrate, nullptr, "CartoonFinal5"},

    {6, A::State, "3_dino", "work"},
    {6, A::Show, "3_dino", nullptr},
    {6, A::State, "2_eye", "work"},
    {6, A::HideNarration, nullptr, nullptr},

    {7, A::State, "3_dino/mouth", "open"},

    {8, A::Hide, "1_hero/hand_up", nullptr},
    {8, A::Show, "1_hero/hand_down", nullptr},
    {8, A::Show, "1_hero/face", nullptr},
    {8, A::Hide, "1_teacher/hand1", nullptr},
    {8, A::Show, "1_teacher/hand2", nullptr},
    {8, A::Show, "1_teacher/face", nullptr},

    {9, A::State, "flash", "work"},
    {9, A::Hide, "1_hero", nullptr},

    {10, A::Show, "dragon", nullptr},

    {11, A::Hide, "dragon/head_kind", nullptr},
    {11, A::Show, "dragon/head_angry", nullptr},
    {11, A::Show, "dragon/neck", nullptr},
    {11, A::Show, "dragon/jaw", nullptr},
    {11, A::Show, "dragon/smoke", nullptr},
    {11, A::Show, "dragon/smoke1", nullptr},
    {11, A::State, "dragon/smoke", "work"},
    {11, A::State, "dragon/smoke1", "work"},
    {11, A::State, "dragon/jaw", "work"},
    {11, A::State, "dragon/wing", "work"},
    {11, A::State, "dragon/tail", "work"},
    {11, A::State, "3_dino", "work1"},
    {11, A::State, "3_dino/mouth", "close"},
    {11, A::NarrateShown, nullptr, "CartoonFinal6"},

    {12, A::State, "1_teacher/hand2", "work"},

    {13, A::Hide, "dragon", nullptr},
    {13, A::Hide, "1_teacher", nullptr},
    {13, A::State, "flash", "work"},
    {13, A::State, "flash1", "work"},
    {13, A::HideNarration, nullptr, nullptr},

    {14, A::Show, "ball", nullptr},
    {14, A::Show, "ball1", nullptr},
    {14, A::State, "ball/light", "work"},
    {14, A::State, "ball1/light", "work"},
    {14, A::State, "ball", "fly"},
    {14, A::State, "ball1", "fly"},
    {14, A::Show, "portal", nullptr},
    {14, A::Show, "portal_active", nullptr},

    {15, A::State, "portal_active", "work"},
    {15, A::NarrateShown, nullptr, "CartoonFinal7"},
};

// Deduces the row count from the array type at compile time, so a row can be added or removed
// without keeping a count up to date. It takes only a real array; a pointer to rows does not
// compile.
template <krv::u32 N>
constexpr krv::u32 countOf(const SCartoonAction (&)[N])
{
    return N;
}

// The null check lets callers pass on the result of findPath unchecked, so a missing picture or an
// absent panel costs one state and not the rest of the step. The state name is not checked; each
// State row in the tables supplies one.
void playState(krv::scene::CBaseNode* node, const char* state)
{
    if (node != nullptr)
    {
        node->setState(krv::core::CNameId(krv::core::CString(state)), nullptr, krv::core::CNameId());
    }
}

} // namespace

// Built on the first call and shared by later ones. The script stores only a pointer to
// OPENING_ROWS, which stays valid because the table has static storage. The 13 is written by hand
// and equals the step of the last row; countOf measures rows, not steps, so adding a step 14 means
// raising this number too.
const GCartoonScript& GCartoonScript::openingCartoon()
{
    // The narration sits on the panel "list", a child of the cartoon beside "Scene".
    static const GCartoonScript script(OPENING_ROWS, countOf(OPENING_ROWS), 13, "list", "list/Text");
    return script;
}

const GCartoonScript& GCartoonScript::finalCartoon()
{
    // With no panel, "Text" is both the node that receives the narration and the one NarrateShown
    // shows. The HideNarration rows therefore undo it exactly: step 6 hides "Text" and step 11
    // brings it back.
    static const GCartoonScript script(FINAL_ROWS, countOf(FINAL_ROWS), 15, nullptr, "Text");
    return script;
}

// Descends one path part per pass, replacing node with the matching child. A null root, a null
// path and an empty path skip the loop and give the root back, so lookups can be chained without
// checking the first one.
krv::scene::CBaseNode* GCartoonScript::findPath(krv::scene::CBaseNode* root, const char* path)
{
    krv::scene::CBaseNode* node = root;
    const char* name = path;
    // A part that is not found makes node null and ends the walk, so the remaining parts are not
    // looked up under a wrong parent.
    while (node != nullptr && name != nullptr && *name != '\0')
    {
        const char* end = name;
        while (*end != '\0' && *end != '/')
        {
            ++end;
        }
        krv::core::CString part;
        // The part has no terminator of its own inside the path, so its length is passed along.
        // For "6_m_big/glass_big" the first pass copies 7 characters and the second 9.
        part.assign(name, static_cast<krv::u32>(end - name));
        node = node->findChild(krv::core::CNameId(part), 1);
        // Steps over a slash but stays on the terminator, which the loop condition then sees as
        // the end; going one further would read past the string. A trailing slash changes nothing:
        // "a/" finds the same node as "a".
        name = *end == '/' ? end + 1 : end;
    }
    return node;
}

// Order within a step matters. Step 4 of the opening script first hides the valley pictures, then
// sets the state of "Scene", and only then shows the new pictures and starts their "work" states.
void GCartoonScript::runStep(krv::s32 step, krv::scene::CBaseNode* cartoon) const
{
    if (cartoon == nullptr)
    {
        return;
    }
    // Base for the picture rows. If it is missing, those rows find nothing, while narration rows
    // still work because their paths start at the cartoon.
    krv::scene::CBaseNode* scene = findPath(cartoon, "Scene");
    for (krv::u32 i = 0; i < rowCount; ++i)
    {
        const SCartoonAction& row = rows[i];
        // The scan goes on to the end of the table instead of stopping after the step's last row,
        // so a row is found wherever it stands.
        if (row.step != step)
        {
            continue;
        }
        switch (row.action)
        {
            case ECartoonAction::State:
                playState(findPath(scene, row.node), row.value);
                break;
            case ECartoonAction::Narrate:
            case ECartoonAction::NarrateShown:
                // Receives the cartoon and not scene, since the narration nodes lie outside
                // "Scene".
                narrate(cartoon, row.value, row.action == ECartoonAction::NarrateShown);
                break;
            case ECartoonAction::Show:
            case ECartoonAction::Hide:
            case ECartoonAction::HideNarration:
            {
                // NarrateShown is not handled here although visibilityOf knows it: its node has to
                // be shown in the middle of narrate, after the text is set.
                SCartoonVisibility change{};
                if (visibilityOf(row, cartoon, scene, change))
                {
                    change.node->setVisible(change.visible);
                }
                break;
            }
        }
    }
}

// Entries are appended without clearing the array first. A row is reported even if the node
// already has that visibility: step 8 of the opening script reports hiding "4_mask_hero", which
// step 7 has hidden before. The node pointers are borrowed from the cartoon's tree and must not be
// used after those nodes are gone.
void GCartoonScript::collectVisibility(krv::s32 step, krv::scene::CBaseNode* cartoon,
                                       krv::core::CArray<SCartoonVisibility>& changes) const
{
    if (cartoon == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* scene = findPath(cartoon, "Scene");
    for (krv::u32 i = 0; i < rowCount; ++i)
    {
        SCartoonVisibility change{};
        // The step is tested first, so no node is looked up for rows of other steps.
        if (rows[i].step == step && visibilityOf(rows[i], cartoon, scene, change))
        {
            changes.pushBack(change);
        }
    }
}

// The one mapping from a row to a visibility change, shared by runStep and collectVisibility so
// that the two agree. It only describes the change; applying it is left to the caller.
bool GCartoonScript::visibilityOf(const SCartoonAction& row, krv::scene::CBaseNode* cartoon,
                                  krv::scene::CBaseNode* scene, SCartoonVisibility& change) const
{
    switch (row.action)
    {
        case ECartoonAction::Show:
        case ECartoonAction::Hide:
            change = {findPath(scene, row.node), row.action == ECartoonAction::Show};
            break;
        case ECartoonAction::NarrateShown:
            change = {shownWithNarration(cartoon), true};
            break;
        case ECartoonAction::HideNarration:
            change = {findPath(cartoon, narrationNode), false};
            break;
        default:
            // State and plain Narrate rows end here, with change left as the caller passed it.
            return false;
    }
    // A failed lookup has already been written into change as a null node, so callers may use
    // change only when this returns true.
    return change.node != nullptr;
}

krv::scene::CBaseNode* GCartoonScript::shownWithNarration(krv::scene::CBaseNode* cartoon) const
{
    return narrationPanel != nullptr ? findPath(cartoon, narrationPanel) : findPath(cartoon, narrationNode);
}

// Sets the text before anything is shown, so a panel that appears does not carry the previous
// narration, and starts the "work" states last, on nodes that are already visible.
void GCartoonScript::narrate(krv::scene::CBaseNode* cartoon, const char* key, bool show) const
{
    krv::scene::CBaseNode* text = findPath(cartoon, narrationNode);
    krv::scene::CBaseNode* panel = narrationPanel != nullptr ? findPath(cartoon, narrationPanel) : nullptr;
    // A node of another type only loses its text; the showing and the states below still run.
    if (auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(text))
    {
        textNode->setText(krv::CEngineServices::instance().getDictionary()->lookup(krv::core::CString(key)));
    }
    // Plain Narrate leaves visibility alone and relies on an earlier row: step 1 of the opening
    // script shows "list", and later steps only replace the text on it.
    if (show)
    {
        krv::scene::CBaseNode* shown = shownWithNarration(cartoon);
        if (shown != nullptr)
        {
            shown->setVisible(true);
        }
    }
    // For a script without a panel this is null and nothing happens, so in the final cartoon only
    // the text node plays "work".
    playState(panel, "work");
    playState(text, "work");
}

} // namespace game
