/*
 * Checks the composed Windows version names, the system queries that work without a display, and a
 * mouse cursor that has no window. The version cases are plain SWindowsVersion values built by
 * hand, so they need no Windows machine. The other two tests create the real objects and give them
 * back with release.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/device/MouseCursor.h"
#include "engine/device/SystemInfo.h"

using namespace krv;

namespace
{

// Builds an NT version with the fields that the cases share; a case then changes only what it is
// about. The default product type leads to the workstation names, such as XP Professional.
SWindowsVersion nt(u32 major, u32 minor, u32 build, const char* servicePack, s32 productType = 1)
{
    SWindowsVersion v;
    v.platform = SWindowsVersion::PLATFORM_NT;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.servicePack = servicePack;
    v.productType = productType;
    return v;
}

} // namespace

TEST(SystemInfoTest, WindowsVersionsAreNamedByTheTable)
{
    struct SCase
    {
        SWindowsVersion version;
        const char* expected;
    };
    SWindowsVersion seven = nt(6, 1, 7601, "Service Pack 1");
    seven.hasProductInfo = true;
    seven.productInfo = 3;
    SWindowsVersion vistaUnknownEdition = nt(6, 0, 6002, "Service Pack 2");
    vistaUnknownEdition.hasProductInfo = true;
    // A product number without a name: the edition is left out of the text, while service pack and
    // build stay.
    vistaUnknownEdition.productInfo = 999;
    SWindowsVersion server2008 = nt(6, 0, 6001, "", SWindowsVersion::PRODUCT_SERVER);
    server2008.hasProductInfo = true;
    server2008.productInfo = 4;
    SWindowsVersion xpHome = nt(5, 1, 2600, "Service Pack 3");
    // This bit alone turns Professional into Personal; the row after xpHome has the same version
    // without it.
    xpHome.suiteMask = 0x200;
    SWindowsVersion datacenter = nt(5, 0, 2195, "", SWindowsVersion::PRODUCT_SERVER);
    // Both suite bits are set to show the precedence: DataCenter wins over Advanced Server, which
    // the 0x2 bit alone gives in the next case.
    datacenter.suiteMask = 0x80 | 0x2;
    SWindowsVersion advanced = nt(5, 0, 2195, "", SWindowsVersion::PRODUCT_DOMAIN_CONTROLLER);
    advanced.suiteMask = 0x2;
    SWindowsVersion nt4 = nt(4, 0, 1381, "Service Pack 6");
    // Without the extended data, the registry's product type decides the name: "lanmannt" gives
    // Server, and an unknown word adds nothing.
    nt4.extended = false;
    nt4.registryProductType = "lanmannt";
    SWindowsVersion nt4Unknown = nt4;
    nt4Unknown.registryProductType = "other";
    // Only the low 16 bits of the build are printed: 0x0A28 is 2600.
    SWindowsVersion bigBuild = nt(5, 1, 0x12340A28, "");
    SWindowsVersion win95 = {};
    win95.platform = SWindowsVersion::PLATFORM_WINDOWS;
    win95.major = 4;
    win95.minor = 0;
    // On this platform the service pack text picks the release, " C" for OSR2 and " A" for 98 SE,
    // and no build is printed.
    win95.servicePack = " C";
    SWindowsVersion win98 = win95;
    win98.minor = 10;
    win98.servicePack = " A";
    SWindowsVersion me = win95;
    me.minor = 90;
    // Clears the " C" copied from win95.
    me.servicePack = "";
    SWindowsVersion win32s = {};
    win32s.platform = SWindowsVersion::PLATFORM_WIN32S;
    // A version the table does not know gets no product name, so the text begins with the edition.
    SWindowsVersion future = nt(10, 0, 19045, "");

    // The spaces count: an empty service pack leaves two in a row before the build, and names
    // without a build end in one.
    const SCase cases[] = {
        {seven, "Microsoft Windows 7 Home Premium Edition Service Pack 1 (Build 7601)"},
        {vistaUnknownEdition, "Microsoft Windows Vista Service Pack 2 (Build 6002)"},
        {server2008, "Microsoft Windows Server 2008 Enterprise Edition  (Build 6001)"},
        {xpHome, "Microsoft Windows XP Personal Service Pack 3 (Build 2600)"},
        {nt(5, 1, 2600, "Service Pack 2"), "Microsoft Windows XP Professional Service Pack 2 (Build 2600)"},
        {datacenter, "Microsoft Windows 2000 DataCenter Server  (Build 2195)"},
        {advanced, "Microsoft Windows 2000 Advanced Server  (Build 2195)"},
        {nt(5, 0, 2195, "", SWindowsVersion::PRODUCT_SERVER), "Microsoft Windows 2000 Server  (Build 2195)"},
        {nt4, "Microsoft Windows NT Server version 4.0 Service Pack 6 (Build 1381)"},
        {nt4Unknown, "Microsoft Windows NT version 4.0 Service Pack 6 (Build 1381)"},
        {bigBuild, "Microsoft Windows XP Professional  (Build 2600)"},
        {win95, "Microsoft Windows 95 OSR2 "},
        {win98, "Microsoft Windows 98 SE "},
        {me, "Microsoft Windows Me "},
        {win32s, "Microsoft Win32s "},
        {future, "Professional  (Build 19045)"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(std::string(composeWindowsVersionText(c.version).cStr()), c.expected);
    }
}

TEST(SystemInfoTest, TheMachineAnswersWithoutADisplay)
{
    CSystemInfo* info = new CSystemInfo();
    EXPECT_FALSE(info->getVersionText().empty());
    u32 total = 0, available = 0;
    EXPECT_TRUE(info->getMemoryStatus(&total, &available));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    // Both results are optional; the call still reports success.
    EXPECT_TRUE(info->getMemoryStatus(nullptr, nullptr));
    // Without a display there is no clipboard: nothing is put there and nothing comes back.
    info->copyTextToClipboard(core::CStringW(u"text"));
    EXPECT_TRUE(info->getClipboardText().empty());
    info->release();
}

TEST(MouseCursorTest, WithoutAWindowPositionsAreUnknownButTheStateIsKept)
{
    // A null window makes the cursor answer from its own state.
    CMouseCursor* cursor = new CMouseCursor(nullptr);
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_TRUE(cursor->isFullscreen());
    cursor->setPosition(video::SPosition2d(3, 4));
    // The position set by hand holds only until the next update, which finds no window and stores
    // (-1, -1) as the unknown position.
    EXPECT_EQ(cursor->getPosition(), video::SPosition2d(3, 4));
    cursor->updatePosition();
    EXPECT_EQ(cursor->getPosition(), video::SPosition2d(-1, -1));
    // The list holds the result of the update alone; (3, 4) is not in it.
    ASSERT_EQ(cursor->positionList().size(), 1u);
    EXPECT_EQ(cursor->positionList()[0], video::SPosition2d(-1, -1));
    core::CArray<video::SPosition2d> copy;
    copy.pushBack(video::SPosition2d(9, 9));
    copy.pushBack(video::SPosition2d(8, 8));
    // The caller's array is replaced, not extended: its two old entries are gone afterwards.
    cursor->getPositionList(copy);
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0], video::SPosition2d(-1, -1));
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    cursor->setFullscreen(false);
    EXPECT_FALSE(cursor->isFullscreen());
    // Nothing is compared here; the call only has to return with no image and no window.
    cursor->setCursorImage(nullptr, 0, 0);
    cursor->release();
}
