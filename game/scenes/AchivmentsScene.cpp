/*
 * Shows the player's achievements and explains the one under the pointer. onLoaded binds the
 * content root, and navigation to the scene runs setup, which reads the thresholds and the profile
 * and marks what has been reached. The press and key handlers then turn between the two pages or
 * leave. The hover handlers share one remembered node: the set handler stores it and opens the
 * bubble, and the kill handler undoes both. A picture's depth doubles as the finished flag,
 * written by setup and read by both hover handlers.
 */
#include "game/scenes/AchivmentsScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneEvents.h"
#include "game/app/GameXmlFile.h"
#include "game/level/AchivController.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The z of a finished achievement's picture.
constexpr krv::f32 FINISHED = 3.0f;
const char* const THRESHOLDS_FILE = "scenes/tutorial/achiv_param.xml";

} // namespace

GAchivmentsScene::GAchivmentsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                   krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GAchivmentsScene::~GAchivmentsScene()
{
    krv::core::CLogger::instance()->log(">>>>>>>Achivements destruct", krv::core::LogInfo);
}

krv::CEventHandlerTable& GAchivmentsScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GAchivmentsScene::clone(krv::scene::CBaseNode* parent,
                                               krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GAchivmentsScene>(parent, sceneManager);
}

const krv::core::CStringW& GAchivmentsScene::getClassName() const
{
    static const krv::core::CStringW className(u"GAchivmentsScene");
    return className;
}

void GAchivmentsScene::onLoaded()
{
    GBaseScene::onLoaded();
    contentRoot = findChild(krv::core::CNameId(krv::core::CString("Scene")), 1);
}

// Paths are resolved below the content root, and the answer is null while that root has not been
// found.
krv::scene::CBaseNode* GAchivmentsScene::node(const char* path) const
{
    return contentRoot != nullptr ? nodes::find(contentRoot, path) : nullptr;
}

// Builds "achiv1" to "achiv29" and compares whole names, so "achiv1" cannot match "achiv12", and
// "achiv30" or "achiv07" gives 0.
krv::s32 GAchivmentsScene::achievementNumber(const krv::core::CString& name)
{
    for (krv::s32 i = 1; i <= ACHIEVEMENT_COUNT; ++i)
    {
        krv::core::CString key("achiv");
        key.append(i);
        if (name == key)
        {
            return i;
        }
    }
    return 0;
}

// The size of the number picks the text: 5 is plain level 5, 300 is alternative level 3 and 4000
// is heroic level 4. Both limits are exclusive, so 100 is still a plain level and 1000 is
// alternative level 10.
krv::core::CStringW GAchivmentsScene::levelText(krv::s32 level)
{
    if (level == 0)
    {
        return krv::core::CStringW();
    }
    if (level == -1)
    {
        return lookupText(krv::core::CString("Level_any"));
    }
    // Must be tested before the limit of 100, which 4000 would also pass and come out as
    // alternative level 40.
    if (level > 1000)
    {
        return formatText(krv::core::CString("Level_Heroic_achiev"), krv::core::CStringW(level / 1000));
    }
    if (level > 100)
    {
        return formatText(krv::core::CString("Level_Alternative_achiev"), krv::core::CStringW(level / 100));
    }
    return formatText(krv::core::CString("Level"), krv::core::CStringW(level));
}

// The base scene goes first, and when it answers true the page is not set up.
bool GAchivmentsScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to != this)
    {
        return false;
    }
    setup();
    return true;
}

void GAchivmentsScene::setup()
{
    hovered = nullptr;
    contentRoot = nodes::find(this, "Scene");
    krv::CProfile* profile = currentProfile();
    // Without a content root or a current player the screen stays as it was loaded.
    if (contentRoot == nullptr || profile == nullptr)
    {
        return;
    }
    krv::CReferenceHolder<GAchivController> achievements(new GAchivController());
    // A damaged file counts as none: thresholds read in part would show the wrong stars.
    GAchivController* loading = achievements.get();
    const bool thresholdsKnown =
        readGameXmlFile(krv::core::CStringW(THRESHOLDS_FILE), u"Achiv", "Achievement thresholds",
                        [loading](krv::io::IXmlDocumentReader* reader) { loading->load(reader); });
    if (!thresholdsKnown)
    {
        // Without thresholds nothing can be said to be reached: every counting achievement shows
        // unfinished rather than finished at 0.
        krv::core::logLine(
            krv::core::LogWarning,
            "The achievements screen cannot open \"%s\"; the counting achievements show as not reached",
            THRESHOLDS_FILE);
    }
    if (krv::scene::CBaseNode* page = node("hg_inside"))
    {
        for (krv::u32 i = 0; i < page->getChildCount(); ++i)
        {
            krv::scene::CBaseNode* achievement = page->getChild(i);
            // The node's name is both the threshold key and the profile key, so renaming a node in
            // the scene file cuts it off from its counter.
            const krv::core::CString key = achievement->getName().str();
            const krv::core::CVector3d limits = achievements->getThresholds(key);
            nodes::setText(nodes::find(achievement, "text_bronze"),
                           krv::core::CStringW(static_cast<double>(limits.x)));
            nodes::setText(nodes::find(achievement, "text_silver"),
                           krv::core::CStringW(static_cast<double>(limits.y)));
            nodes::setText(nodes::find(achievement, "text_gold"),
                           krv::core::CStringW(static_cast<double>(limits.z)));
            // The count is read as unsigned, so a stored -1 would count as 4294967295. A double
            // holds each 32-bit value exactly.
            const double value = static_cast<krv::u32>(profile->getInt(key));
            // Gold is tested first, and reaching a limit exactly is enough. With limits 10, 50 and
            // 100, a count of 100 finishes the achievement and leaves its three stars untouched,
            // while 60 hides only the gold star and 9 hides all three.
            if (thresholdsKnown && limits.z <= value)
            {
                krv::scene::CBaseNode* picture = nodes::find(achievement, "img");
                nodes::setDepth(picture, FINISHED);
                playNodeState(picture, "finish");
                continue;
            }
            const bool silver = thresholdsKnown && limits.y <= value;
            const bool bronze = thresholdsKnown && limits.x <= value;
            nodes::show(nodes::find(achievement, "star_gold"), false);
            if (!silver)
            {
                nodes::show(nodes::find(achievement, "star_silver"), false);
            }
            if (!silver && !bronze)
            {
                nodes::show(nodes::find(achievement, "star_bronze"), false);
            }
        }
    }
    if (krv::scene::CBaseNode* page = node("hg_inside2"))
    {
        for (krv::u32 i = 0; i < page->getChildCount(); ++i)
        {
            krv::scene::CBaseNode* achievement = page->getChild(i);
            if (profile->getBool(achievement->getName().str()))
            {
                krv::scene::CBaseNode* picture = nodes::find(achievement, "img");
                // The depth must be set as well as the state, since the hover handlers tell a
                // finished picture by it.
                nodes::setDepth(picture, FINISHED);
                playNodeState(picture, "finish");
            }
        }
    }
}

// Each button is enabled only on the page it leads away from, so there is no turning past either
// end.
void GAchivmentsScene::turnPage(bool toSecond)
{
    nodes::show(node("hg_inside"), !toSecond);
    nodes::show(node("hg_inside2"), toSecond);
    nodes::enable(node("RightButton"), !toSecond);
    nodes::enable(node("LeftButton"), toSecond);
}

void GAchivmentsScene::leave()
{
    navigateBack(0, krv::core::CNameId(), nameId("NoTransTo"));
}

bool GAchivmentsScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    const krv::core::CString name =
        event->node != nullptr ? event->node->getName().str() : krv::core::CString();
    if (name == "RightButton" || name == "LeftButton")
    {
        turnPage(name == "RightButton");
        return false;
    }
    if (name == "ExitButton")
    {
        leave();
        return true;
    }
    return false;
}

bool GAchivmentsScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE)
    {
        leave();
        return true;
    }
    return false;
}

// Fills and places the bubble for a node named like an achievement. Other nodes, an empty hover or
// a missing player change nothing, and the answer is true in each case.
bool GAchivmentsScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* control = event->newNode;
    const krv::s32 number = control != nullptr ? achievementNumber(control->getName().str()) : 0;
    krv::CProfile* profile = currentProfile();
    if (number == 0 || profile == nullptr)
    {
        return true;
    }
    hovered = control;
    playNodeState(control, "hover_set");
    krv::scene::CBaseNode* bubble = node("bubble");
    krv::core::CString key("achiv");
    key.append(number);
    nodes::setText(nodes::find(bubble, "name"), lookupText(key + "_name"));
    nodes::setText(nodes::find(bubble, "text"), lookupText(key + "_text"));
    krv::core::CStringW current;
    // A bronze limit text marks a counting achievement, whose line shows its count; the others
    // show a level.
    if (control->findChild(krv::core::CNameId(krv::core::CString("text_bronze")), 1) != nullptr)
    {
        current = formatText(krv::core::CString("Collected"),
                             krv::core::CStringW(static_cast<unsigned>(profile->getInt(key))));
    }
    else
    {
        // The z of "level_num" is used as data here: a depth of 300 gives alternative level 3.
        current = levelText(static_cast<krv::s32>(nodes::depthOf(nodes::find(control, "level_num"))));
    }
    nodes::setText(nodes::find(bubble, "current"), current);
    if (bubble != nullptr)
    {
        const krv::core::CVector3d& at = control->getPosition();
        // Smaller y is higher on the screen, so the bubble sits 75 units above the control. The
        // position is copied from the control's own, so both nodes need to be placed in the same
        // coordinates.
        bubble->setPosition(krv::core::CVector3d(at.x, at.y - 75.0f, 100.0f));
        bubble->setVisible(true);
        playNodeState(bubble, "hover_set");
    }
    krv::scene::CBaseNode* picture = nodes::find(control, "img");
    // An exact comparison works because setup stores this same constant. A finished picture gets
    // no hover state, which leaves its "finish" state in place.
    if (nodes::depthOf(picture) != FINISHED)
    {
        playNodeState(picture, "hover_set");
    }
    return true;
}

// Uses the remembered node rather than the event, so it undoes what the set handler did. Clearing
// it at the end makes a second kill do nothing.
bool GAchivmentsScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    if (hovered != nullptr)
    {
        playNodeState(hovered, "hover_kill");
        nodes::show(node("bubble"), false);
        krv::scene::CBaseNode* picture = nodes::find(hovered, "img");
        if (nodes::depthOf(picture) != FINISHED)
        {
            playNodeState(picture, "hover_kill");
        }
        hovered = nullptr;
    }
    return true;
}

// No work per tick: the elapsed time is ignored and the base scene's own execute is not called.
bool GAchivmentsScene::execute(krv::u32)
{
    return true;
}

} // namespace game
