#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{

// What a Windows version query reports, for composeWindowsVersionText.
struct SWindowsVersion
{
    enum EPlatform : s32
    {
        PLATFORM_WIN32S = 0,
        PLATFORM_WINDOWS = 1, // 95, 98, Me
        PLATFORM_NT = 2
    };
    enum EProductType : s32
    {
        PRODUCT_WORKSTATION = 1,
        PRODUCT_DOMAIN_CONTROLLER = 2,
        PRODUCT_SERVER = 3
    };

    s32 platform = PLATFORM_NT;
    u32 major = 0;
    u32 minor = 0;
    u32 build = 0;
    core::CString servicePack;
    // The extended record was read: product type and suite mask are known.
    bool extended = true;
    s32 productType = PRODUCT_WORKSTATION;
    u32 suiteMask = 0;
    // The edition code of version 6 systems; only used when hasProductInfo.
    bool hasProductInfo = false;
    u32 productInfo = 0;
    // Without the extended record: the "ProductType" setting ("WINNT", "LANMANNT", "SERVERNT").
    core::CString registryProductType;
};

// The readable name of a Windows version, such as "Microsoft Windows 7 Home Premium Edition
// Service Pack 1 (Build 7601)". The engine reports the version of the system it runs on with
// getVersionText; this names the versions of the system its data was made for.
core::CString composeWindowsVersionText(const SWindowsVersion& version);

// Questions about the machine: the system's name, the processor's speed, the memory, and text on
// the clipboard.
class CSystemInfo : public IReferenceCounted
{
public:
    CSystemInfo() = default;
    ~CSystemInfo() override = default;

    // The system's name and version (distribution and kernel); empty when it cannot be read.
    virtual core::CStringW getVersionText();
    // Puts the text on the clipboard; an empty text leaves the clipboard as it is.
    virtual void copyTextToClipboard(const core::CStringW& text);
    // The clipboard's text; empty when it holds none or cannot be read.
    virtual core::CStringW getClipboardText();
    // The first processor's clock; false when the system does not tell.
    virtual bool getProcessorMHz(u32& megahertz);
    // Physical memory in KB, all and free; either output may be null. Always true.
    virtual bool getMemoryStatus(u32* totalKB, u32* availableKB);
};

} // namespace krv
