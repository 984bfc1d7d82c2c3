/*
 * Checks the event classes against one table of expected ids, categories and ancestor ids, and
 * then checks that constructor arguments land in the right fields. allEvents() returns rows that
 * hold a factory rather than an event, so the tests that loop over it make their own objects,
 * probe them through CEvent pointers and release them at the end of the loop body. An input event
 * added to the table also changes the count expected by the second test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/audio/SoundEvents.h"
#include "engine/core/Event.h"
#include "engine/scene/SceneEvents.h"

using namespace krv;

namespace
{

struct SEventRow
{
    std::function<CEvent*()> make;
    // Comes from T::staticTypeId(), to be compared with the virtual getTypeId(); both must equal
    // the front of kinds.
    s32 staticId;
    u32 category;
    // The class's own id first, then every id up its chain (0 is always a kind).
    std::vector<s32> kinds;
};

// T is named by the caller and the argument types are deduced. The lambda copies the arguments,
// since it runs after row() has returned, and passes them on as variables: a literal 0 would be an
// int here and no longer convert to a pointer, so null pointers are passed as nullptr or already
// typed.
template <typename T, typename... A>
SEventRow row(u32 category, std::vector<s32> kinds, A... args)
{
    return {[=]() -> CEvent* { return new T(args...); }, T::staticTypeId(), category, std::move(kinds)};
}

std::vector<SEventRow> allEvents()
{
    scene::CBaseNode* n = nullptr;
    scene::CSceneNode* s = nullptr;
    // The first number is the expected category, the braces hold the ids from the class upwards,
    // and the rest goes to the constructor. CEvent and CEventInput take their category as an
    // argument, so their rows state it twice. For {46, 45, 8} the class has id 46, its base 45 and
    // the base above that 8.
    return {
        row<CEvent>(32, {0}, 32u),
        row<CEventSystemDevice>(1, {1}),
        row<CEventSystemFlow>(2, {2}),
        row<CEventInput>(8, {3}, 8u),
        row<CEventInputKey>(4, {4, 3}, u'a', 65, false, false, false),
        row<CEventInputMouse>(8, {5, 3}, 1, 2),
        row<CEventScene>(32, {8}),
        row<CEventSound>(64, {9}),
        row<CEventSystemDeviceVideoDriverRelease>(1, {10, 1}),
        row<CEventSystemDeviceVideoDriverCreate>(1, {11, 1}, nullptr),
        row<CEventSystemDeviceAudioDriverRelease>(1, {12, 1}),
        row<CEventSystemDeviceAudioDriverCreate>(1, {13, 1}, static_cast<sound::IAudioDriver*>(nullptr)),
        row<CEventSystemDeviceDisplayChange>(1, {14, 1}, 32, 800, 600),
        row<CEventSystemDeviceResize>(1, {15, 1}, 800, 600),
        row<CEventSystemFlowUpdate>(2, {19, 2}, 10),
        row<CEventSystemFlowRender>(2, {20, 2}),
        row<CEventSystemFlowWindowActivate>(2, {22, 2}, true),
        row<CEventSystemFlowAppActivate>(2, {23, 2}, true),
        row<CEventSystemFlowCloseRequest>(2, {24, 2}),
        row<CEventSystemFlowClose>(2, {25, 2}),
        row<CEventInputMouseMove>(8, {26, 5, 3}, 1, 2),
        row<CEventInputMouseLeftDown>(8, {27, 5, 3}, 1, 2),
        row<CEventInputMouseRightDown>(8, {28, 5, 3}, 1, 2),
        row<CEventInputMouseMiddleDown>(8, {29, 5, 3}, 1, 2),
        row<CEventInputMouseLeftUp>(8, {30, 5, 3}, 1, 2),
        row<CEventInputMouseRightUp>(8, {31, 5, 3}, 1, 2),
        row<CEventInputMouseMiddleUp>(8, {32, 5, 3}, 1, 2),
        row<CEventInputMouseWheel>(8, {36, 5, 3}, 1, 2, 1.5f),
        row<CEventInputKeyDown>(4, {37, 4, 3}, u'a', 65, false, false, false),
        row<CEventInputKeyUp>(4, {38, 4, 3}, u'a', 65, false, false, false),
        row<CEventSceneAttach>(32, {42, 8}, static_cast<scene::CSceneManager*>(nullptr)),
        row<CEventSceneTemplatesChange>(32, {43, 8}, static_cast<scene::CTemplateCollectionNode*>(nullptr)),
        row<CEventSceneNavigate>(32, {45, 8}, s, s, false),
        row<CEventSceneNotifyNavigateDone>(32, {46, 45, 8}, s, s, false),
        row<CEventSceneNotifyNavigatePreview>(32, {47, 45, 8}, s, s, false),
        row<CEventSceneMessageBoxResult>(32, {48, 8}, 1),
        row<CEventSceneTabChange>(32, {49, 8}, n, n),
        row<CEventSceneNotifyTabChangeDone>(32, {50, 49, 8}, n, n),
        row<CEventSceneNotifyTabChange>(32, {51, 49, 8}, n, n),
        row<CEventScenePressedSet>(32, {52, 8}, n, n),
        row<CEventSceneNotifyPressedSet>(32, {53, 52, 8}, n, n),
        row<CEventScenePressedKill>(32, {54, 8}, n, n),
        row<CEventSceneNotifyPressedKill>(32, {55, 54, 8}, n, n),
        row<CEventSceneHoverSet>(32, {56, 8}, n, n),
        row<CEventSceneNotifyHoverSet>(32, {57, 56, 8}, n, n),
        row<CEventSceneHoverKill>(32, {58, 8}, n, n),
        row<CEventSceneNotifyHoverKill>(32, {59, 58, 8}, n, n),
        row<CEventSceneFocusSet>(32, {60, 8}, n, n),
        row<CEventSceneNotifyFocusSet>(32, {61, 60, 8}, n, n),
        row<CEventSceneFocusKill>(32, {62, 8}, n, n),
        row<CEventSceneNotifyFocusKill>(32, {63, 62, 8}, n, n),
        row<CEventScenePressPreview>(32, {64, 8}, n),
        row<CEventSceneNotifyPressPreview>(32, {65, 64, 8}, n),
        row<CEventScenePress>(32, {66, 8}, n),
        row<CEventSceneNotifyPress>(32, {67, 66, 8}, n),
        row<CEventSceneNotifyValueChange>(32, {68, 8}, n),
        row<CEventSceneNotifyListSelect>(32, {69, 8}, n, 0),
        row<CEventSceneNotifyListItemPress>(32, {70, 8}, n, 0, core::CNameId()),
        row<CEventSceneNotifyListItemCheck>(32, {71, 8}, n, 0, true),
        row<CEventSceneNotifyListItemHoverSet>(32, {72, 8}, n, 0),
        row<CEventSceneNotifyListItemHoverKill>(32, {73, 8}, n, 0),
        row<CEventSceneAnimatorFinish>(32, {75, 8}, static_cast<scene::CAnimator*>(nullptr), 0, false),
        row<CEventSceneStateStart>(32, {76, 8}, static_cast<scene::CNodeState*>(nullptr), core::CNameId()),
        row<CEventSceneStateFinish>(32, {77, 8}, static_cast<scene::CNodeState*>(nullptr), core::CNameId(),
                                    false),
        row<CEventSceneNotifyStateStart>(32, {78, 8}, n, core::CNameId()),
        row<CEventSceneNotifyStateFinish>(32, {80, 8}, n, core::CNameId()),
        row<CEventSceneNotifyGroupStateStart>(32, {82, 8}, n, core::CNameId()),
        row<CEventSceneNotifyGroupStateFinish>(32, {84, 8}, n, core::CNameId()),
        row<CEventSoundFinish>(64, {88, 9}, static_cast<sound::CSoundCue*>(nullptr)),
    };
}

} // namespace

TEST(Event, EveryClassHasItsIdCategoryAndKindOfChain)
{
    for (const SEventRow& r : allEvents())
    {
        CEvent* event = r.make();
        const s32 id = r.kinds.front();
        SCOPED_TRACE(id);
        EXPECT_EQ(event->getTypeId(), id);
        EXPECT_EQ(r.staticId, id);
        EXPECT_EQ(event->getCategory(), r.category);
        // The same text is expected from each class, so it cannot tell event types apart; the type
        // id does.
        EXPECT_EQ(event->getClassName(), u"#thisClassName");
        // Starts below the smallest id and runs past the largest, 88, so wrong matches outside the
        // table show up too. The wheel event, {36, 5, 3}, must accept 36, 5, 3 and 0 and refuse
        // the other probes.
        for (s32 probe = -1; probe < 130; ++probe)
        {
            const bool expected =
                probe == 0 || std::find(r.kinds.begin(), r.kinds.end(), probe) != r.kinds.end();
            EXPECT_EQ(event->isKindOf(probe), expected) << "probe " << probe;
        }
        // The test holds the only reference, so this release must be the last one and report true.
        EXPECT_TRUE(event->release());
    }
}

TEST(Event, InputKindIsSharedByKeyAndMouseEventsOnly)
{
    s32 inputKinds = 0;
    for (const SEventRow& r : allEvents())
    {
        CEvent* event = r.make();
        const bool isInput = event->isKindOf(3);
        // Checked in both directions: an input kind has one of the two categories, and either
        // category implies an input kind. Id 3 is named apart because the input base takes its
        // category from the caller.
        EXPECT_EQ(isInput, event->getCategory() == EVENT_CATEGORY_KEYBOARD ||
                               event->getCategory() == EVENT_CATEGORY_MOUSE || event->getTypeId() == 3)
            << event->getTypeId();
        inputKinds += isInput ? 1 : 0;
        event->release();
    }
    // The input base, the key base, the mouse base, eight mouse and two key events.
    EXPECT_EQ(inputKinds, 13);
}

TEST(Event, IdsWithoutAnEventClassHaveStaticIds)
{
    EXPECT_EQ(CEventSystemDeviceId16::staticTypeId(), 16);
    EXPECT_EQ(CEventSystemDeviceId18::staticTypeId(), 18);
    EXPECT_EQ(CEventInputMouseLeftDoubleClick::staticTypeId(), 33);
    EXPECT_EQ(CEventSceneId44::staticTypeId(), 44);
    EXPECT_EQ(CEventSceneId74::staticTypeId(), 74);
    static_assert(!std::is_constructible_v<CEventSceneId74>);
}

TEST(Event, KeyUpAndKeyDownCarryTheSameFivePayloadFields)
{
    static_assert(sizeof(CEventInputKeyDown::character) == 2);
    static_assert(sizeof(CEventInputKeyUp::character) == 2);
    // The character 0xFFFE would change if it were stored in a single byte. The flags alternate
    // and are reversed in the second event, so a swap of neighbouring flags shows.
    CEventInputKeyDown down(u'\xfffe', 13, true, false, true);
    CEventInputKeyUp up(u'\x0416', 27, false, true, false);
    // Reading through the base pointer shows that both classes keep the payload in CEventInputKey.
    CEventInputKey* keys[] = {&down, &up};
    EXPECT_EQ(keys[0]->character, u'\xfffe');
    EXPECT_EQ(keys[0]->keyCode, 13);
    EXPECT_TRUE(keys[0]->shift);
    EXPECT_FALSE(keys[0]->control);
    EXPECT_TRUE(keys[0]->alt);
    EXPECT_EQ(keys[1]->character, u'\x0416');
    EXPECT_EQ(keys[1]->keyCode, 27);
    EXPECT_FALSE(keys[1]->shift);
    EXPECT_TRUE(keys[1]->control);
    EXPECT_FALSE(keys[1]->alt);
}

TEST(Event, ConstructorsTakeThePayloadInTableOrder)
{
    CEventInputMouseWheel wheel(3, 4, -120.0f);
    EXPECT_EQ(wheel.x, 3);
    EXPECT_EQ(wheel.y, 4);
    EXPECT_EQ(wheel.delta, -120.0f);

    // Three integers in a row compile in any order, so distinct values are needed to catch a swap.
    CEventSystemDeviceDisplayChange display(16, 1024, 768);
    EXPECT_EQ(display.bitsPerPixel, 16);
    EXPECT_EQ(display.width, 1024);
    EXPECT_EQ(display.height, 768);

    // Made-up addresses, used only for comparing; dereferencing them would be undefined behaviour.
    auto* a = reinterpret_cast<scene::CBaseNode*>(0x10);
    auto* b = reinterpret_cast<scene::CBaseNode*>(0x20);
    CEventSceneNotifyFocusKill focus(a, b);
    EXPECT_EQ(focus.oldNode, a);
    EXPECT_EQ(focus.newNode, b);

    const core::CNameId name(core::CString("Press"));
    CEventSceneNotifyListItemPress item(a, 7, name);
    EXPECT_EQ(item.list, a);
    EXPECT_EQ(item.index, 7);
    EXPECT_EQ(item.itemName, name);

    CEventSceneStateFinish finish(nullptr, name, true);
    EXPECT_EQ(finish.stateName, name);
    EXPECT_TRUE(finish.stopped);

    // Integers and bools convert to each other silently. With the last two parameters swapped this
    // would still compile, but timeMs would be 1 instead of 250, while the flag would be true
    // either way.
    CEventSceneAnimatorFinish animator(nullptr, 250, true);
    EXPECT_EQ(animator.timeMs, 250);
    EXPECT_TRUE(animator.flag);
}
