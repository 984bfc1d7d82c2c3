/*
 * Names a Windows version from a filled-in record and answers questions about the running machine.
 * The two parts share no state: composeWindowsVersionText works only from its argument, while
 * CSystemInfo stores nothing and passes each question on to the platform layer when asked. The
 * name grows from left to right out of pieces that end in a space, so the next can follow
 * directly: system, edition, then service pack and build. Text is converted between the platform
 * layer's UTF-8 and the engine's wide strings on the way through.
 */
#include "engine/device/SystemInfo.h"

#include <cstdio>

#include "engine/platform/SdlVideo.h"
#include "engine/platform/SystemQueries.h"
#include "engine/platform/Utf8.h"

namespace krv
{

namespace
{

// Several codes may share one text, so the table is searched by code and has one row for each.
struct SEditionName
{
    u32 productInfo;
    const char* text;
};

// The editions of version 6 by their product codes.
constexpr SEditionName EditionNames[] = {
    {1, "Ultimate Edition "},      {28, "Ultimate Edition "},     {71, "Ultimate Edition "},
    {2, "Home Basic Edition "},    {5, "Home Basic Edition "},    {67, "Home Basic Edition "},
    {3, "Home Premium Edition "},  {26, "Home Premium Edition "}, {68, "Home Premium Edition "},
    {4, "Enterprise Edition "},    {27, "Enterprise Edition "},   {70, "Enterprise Edition "},
    {6, "Business Edition "},      {16, "Business Edition "},     {11, "Starter Edition "},
    {47, "Starter Edition "},      {66, "Starter Edition "},      {48, "Professional Edition "},
    {49, "Professional Edition "}, {69, "Professional Edition "},
};

// Folds only 'a' to 'z', independent of locale. The terminators are compared like other
// characters, so "WIN" against "WINNT" fails at the fourth position, where 0 meets 'N', and
// neither string is read past its end.
bool equalsIgnoringCase(const core::CString& text, const char* other)
{
    const char* a = text.cStr();
    for (;; ++a, ++other)
    {
        char x = *a;
        char y = *other;
        x = (x >= 'a' && x <= 'z') ? static_cast<char>(x - 'a' + 'A') : x;
        y = (y >= 'a' && y <= 'z') ? static_cast<char>(y - 'a' + 'A') : y;
        if (x != y)
        {
            return false;
        }
        if (x == 0)
        {
            return true;
        }
    }
}

} // namespace

core::CString composeWindowsVersionText(const SWindowsVersion& version)
{
    core::CString text;
    const char* servicePack = version.servicePack.cStr();
    // The second character tells the releases of one version apart: " B" gives 'B'. The length is
    // checked first, so a shorter text gives 0, which matches no release.
    const char marker = version.servicePack.length() >= 2 ? servicePack[1] : 0;

    if (version.platform == SWindowsVersion::PLATFORM_WIN32S)
    {
        text.append("Microsoft Win32s ");
        return text;
    }
    if (version.platform == SWindowsVersion::PLATFORM_WINDOWS)
    {
        if (version.major == 4 && version.minor == 0)
        {
            text.append("Microsoft Windows 95 ");
            if (marker == 'C' || marker == 'B')
            {
                text.append("OSR2 ");
            }
        }
        else if (version.major == 4 && version.minor == 10)
        {
            text.append("Microsoft Windows 98 ");
            if (marker == 'A')
            {
                text.append("SE ");
            }
        }
        else if (version.major == 4 && version.minor == 90)
        {
            text.append("Microsoft Windows Me ");
        }
        // This family gets its name alone, without service pack or build; an unlisted version
        // gives an empty text.
        return text;
    }
    if (version.platform != SWindowsVersion::PLATFORM_NT)
    {
        return text;
    }

    const bool workstation = version.productType == SWindowsVersion::PRODUCT_WORKSTATION;
    // Everything up to major 4 shares one name, which is why the closing part prints the version
    // number for these systems.
    if (version.major <= 4)
    {
        text.append("Microsoft Windows NT ");
    }
    else if (version.major == 5 && version.minor == 0)
    {
        text.append("Microsoft Windows 2000 ");
    }
    else if (version.major == 5 && version.minor == 1)
    {
        text.append("Microsoft Windows XP ");
    }
    else if (version.major == 6 && version.minor == 0)
    {
        text.append(workstation ? "Microsoft Windows Vista " : "Microsoft Windows Server 2008 ");
    }
    else if (version.major == 6 && version.minor == 1)
    {
        text.append(workstation ? "Microsoft Windows 7 " : "Microsoft Windows Server 2008 R2 ");
    }

    // With the extended record the edition comes from numeric fields; without it, from the
    // registry text, where an unknown value adds nothing.
    if (version.extended)
    {
        if (version.major == 6)
        {
            if (version.hasProductInfo)
            {
                for (const SEditionName& edition : EditionNames)
                {
                    // A code that is not in the table simply leaves the edition out of the name.
                    if (edition.productInfo == version.productInfo)
                    {
                        text.append(edition.text);
                        break;
                    }
                }
            }
        }
        else if (workstation)
        {
            text.append((version.suiteMask & 0x200u) != 0 ? "Personal " : "Professional ");
        }
        else if ((version.suiteMask & 0x80u) != 0)
        {
            // The order of these tests matters: a mask of 0x82 has both server bits set and must
            // read as DataCenter, so 0x80 is tested before 0x2.
            text.append("DataCenter Server ");
        }
        else if ((version.suiteMask & 0x2u) != 0)
        {
            text.append("Advanced Server ");
        }
        else
        {
            text.append("Server ");
        }
    }
    else if (equalsIgnoringCase(version.registryProductType, "WINNT"))
    {
        text.append("Professional ");
    }
    else if (equalsIgnoringCase(version.registryProductType, "LANMANNT"))
    {
        text.append("Server ");
    }
    else if (equalsIgnoringCase(version.registryProductType, "SERVERNT"))
    {
        text.append("Advanced Server ");
    }

    // snprintf cuts the text to fit and still terminates it, so an overlong service pack costs the
    // end of the line, build number included.
    char build[512];
    if (version.major > 4)
    {
        // Only the low 16 bits of the build are printed: 73137 (0x11DB1) shows as 7601 (0x1DB1).
        // The branch for older systems prints the whole value.
        std::snprintf(build, sizeof build, "%s (Build %ld)", servicePack,
                      static_cast<long>(version.build & 0xFFFFu));
    }
    else
    {
        std::snprintf(build, sizeof build, "version %ld.%ld %s (Build %ld)", static_cast<long>(version.major),
                      static_cast<long>(version.minor), servicePack, static_cast<long>(version.build));
    }
    text.append(build);
    return text;
}

core::CStringW CSystemInfo::getVersionText()
{
    return platform::fromUtf8(platform::getSystemVersionText().c_str());
}

void CSystemInfo::copyTextToClipboard(const core::CStringW& text)
{
    if (text.empty())
    {
        return;
    }
    platform::setClipboardText(platform::toUtf8(text.cStr()));
}

core::CStringW CSystemInfo::getClipboardText()
{
    return platform::fromUtf8(platform::getClipboardText().c_str());
}

bool CSystemInfo::getProcessorMHz(u32& megahertz)
{
    return platform::getProcessorMHz(megahertz);
}

bool CSystemInfo::getMemoryStatus(u32* totalKB, u32* availableKB)
{
    // Both start at 0, so a query that leaves them untouched is reported as 0 KB; the return value
    // does not reveal it.
    u64 total = 0;
    u64 available = 0;
    platform::getPhysicalMemory(total, available);
    // The outputs are 32-bit like the system call the callers were written for: more than 4 TB
    // reads as the most they can hold.
    auto clamp = [](u64 value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(value); };
    if (totalKB != nullptr)
    {
        *totalKB = clamp(total);
    }
    if (availableKB != nullptr)
    {
        *availableKB = clamp(available);
    }
    return true;
}

} // namespace krv
