// Reads arbitrary bytes as the game's own small files: the input cut at "#FILE#" lines into a
// logo list, a game object configuration and a settings file. Every entry read is looked at.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelFuzzSupport.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameSettings.h"
#include "game/app/LogosConfig.h"

using namespace krv;

namespace
{

// The volatile store keeps the compiler from dropping the sum, and with it the reads that feed it.
volatile uint64_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLogger();
    // The first piece is used without a size check, so the split has to give at least one string
    // even for empty input. The second and third are optional and tested before use.
    const std::vector<std::string> files = fuzz::splitFiles(data, size, 3);
    uint64_t sum = 0;

    game::GLogosConfig* logos = new game::GLogosConfig();
    io::CXmlDocumentReader* reader =
        fuzz::xmlReader(reinterpret_cast<const uint8_t*>(files[0].data()), files[0].size());
    logos->read(reader);
    reader->release();
    for (u32 i = 0; i < logos->getLogoCount(); ++i)
    {
        sum += logos->getLogo(i)->Image.length() + static_cast<uint64_t>(logos->getLogo(i)->Time);
    }
    for (u32 i = 0; i < logos->getLinkCount(); ++i)
    {
        sum += logos->getLink(i)->URL.length();
    }
    // The count itself is one past the last valid index and must give null: with two logos this
    // asks for index 2.
    fuzz::check(logos->getLogo(logos->getLogoCount()) == nullptr);
    // The loop ends only because each removal lowers the count.
    while (logos->getLogoCount() > 0)
    {
        logos->removeFirstLogo();
    }
    logos->release();

    if (files.size() > 1)
    {
        game::GGameConfiguration* configuration = new game::GGameConfiguration();
        reader = fuzz::xmlReader(reinterpret_cast<const uint8_t*>(files[1].data()), files[1].size());
        configuration->load(reader);
        reader->release();
        // The result is used without asking whether the type was found, so a miss, the empty name
        // included, must still give a descriptor whose requirements can be cleared and whose
        // fields can be read.
        for (const char* type : {"farm", "castle", "dam", ""})
        {
            game::SObjectDescriptor descriptor = configuration->findDescriptor(type);
            descriptor.clearRequirements();
            sum += descriptor.type.length() + static_cast<uint64_t>(descriptor.build_price.food);
        }
        configuration->release();
    }

    if (files.size() > 2)
    {
        game::GGameSettings settings;
        // The keys have to be non-empty only when parsing reports success. The profile key is read
        // again below on both paths, so it must stay readable after a failed parse.
        if (settings.parse(core::CString(files[2].c_str()), "settings.ini"))
        {
            fuzz::check(settings.getProfileKey().length() > 0 && settings.getArchiveKey().length() > 0);
        }
        sum += settings.getProfileKey().length();
    }
    sink = sum;
    return 0;
}
