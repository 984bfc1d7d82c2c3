// Reads arbitrary bytes as both profile files, deciphering included, with a key set: the cipher
// and its checksum, the plain retry, the document walk and every value's text form meet hostile
// input. Nothing is written to disk.
#include <cstddef>
#include <cstdint>

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFileSystem.h"

using namespace krv;

namespace
{

// The key the seeds were written with; any 36-byte text would do.
const char* const kFuzzKey = "fuzz-key-0123456789abcdefghijklmnopq";

volatile uint64_t sink;

uint64_t touchValues(CProfile* profile)
{
    uint64_t sum = profile->getName().length();
    for (u32 i = 0; i < profile->getCount(); ++i)
    {
        sum += profile->getNameAt(static_cast<s32>(i)).length();
        const CPropertyDataPtr value = profile->getAt(static_cast<s32>(i));
        if (value)
        {
            sum += value->toStringW().length();
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
    {
        return 0;
    }
    static io::CVirtualFileSystem* fileSystem = []
    {
        // Damaged input is the normal case here; its warnings would only flood the output.
        core::CLogger::instance()->setMinLevel(core::LogError);
        return new io::CVirtualFileSystem();
    }();
    const core::CStringW path(u"profile.dat");
    io::CMemoryFile* stored =
        new io::CMemoryFile(const_cast<uint8_t*>(data), static_cast<s32>(size), path, false);

    uint64_t sum = 0;
    for (const char* key : {kFuzzKey, ""})
    {
        CProfileManager* manager = new CProfileManager(fileSystem, nullptr);
        manager->setCryptKey(key);
        manager->getPlayerProfileDefaults()->setInt("Level", 1);
        manager->readUserProfiles(stored, path);
        manager->readCommonProfiles(stored, path);
        sum += manager->isChecksumValid();
        sum += touchValues(manager->getCommonProfile());
        sum += touchValues(manager->getGlobalProfile());
        for (u32 i = 0; i < manager->getProfileCount(); ++i)
        {
            sum += touchValues(manager->getProfile(i));
        }
        manager->release();
    }
    stored->release();
    sink = sum;
    return 0;
}
