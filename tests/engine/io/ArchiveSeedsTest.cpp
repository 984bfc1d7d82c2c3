// The seed corpora of the archive fuzz targets are small valid archives made here. The test checks
// that the committed files are exactly what these builders make and that each one mounts with all
// of its entries readable; with KRV_WRITE_FUZZ_SEEDS=1 it writes them instead.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/PackedArchive.h"
#include "engine/io/ZipArchive.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tests/support/ZipBuilder.h"
#include "tools/kcapack/KcaWriter.h"

using krv::u32;
using krv::u8;
namespace fs = std::filesystem;

namespace
{

// One corpus file: its name inside the target's folder, the exact bytes the builder makes, and how
// many entries a reader must list once they are mounted.
struct SSeed
{
    std::string file;
    std::vector<u8> bytes;
    u32 entries;
};

// The key the packed-archive fuzz target also tries.
const char* const FuzzKey = "fuzz key";

// Packs pairs of name and content into a kca archive. A failed build is reported with EXPECT,
// which does not stop the test, so the caller still receives whatever the output holds at that
// point.
std::vector<u8> kca(const std::vector<std::pair<std::string, std::string>>& files, const std::string& key)
{
    std::vector<kcapack::SEntry> entries;
    for (const auto& [name, data] : files)
    {
        entries.push_back({name, std::vector<u8>(data.begin(), data.end())});
    }
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(kcapack::buildArchive(entries, key, out, error)) << error;
    return out;
}

// The third value of an entry is the zip compression method, 0 for stored and 8 for deflated. The
// two flags after it ask for a data descriptor and for the signature in front of that descriptor.
// The false given to the third archive leaves out the central directory, so its two entries must
// be found without it.
std::vector<SSeed> zipSeeds()
{
    using krv::test::buildZip;
    const std::string repeated = "level level level level level level level level\n";
    return {
        {"stored-and-deflated.zip",
         buildZip({{"scenes/Main.kscn", "<Scene Name=\"Main\"/>", 0}, {"text.txt", repeated, 8}}), 2},
        {"data-descriptor.zip",
         buildZip({{"signed", repeated, 8, true, true},
                   {"unsigned", "stored bytes", 0, true, false},
                   {"last", "x", 8}}),
         3},
        {"no-central-directory.zip", buildZip({{"a", "first"}, {"b/c", repeated, 8}}, false), 2},
        {"empty.zip", buildZip({}), 0},
    };
}

// The count beside each archive includes entries without content: empty-entry.kca lists 2 although
// only "full" opens. In the last name the hex escape ends at the dot, which is no hex digit, so it
// makes the single byte 0xE9.
std::vector<SSeed> kcaSeeds()
{
    return {
        {"plain.kca", kca({{"a.txt", "alpha"}, {"scenes/Main.kscn", "<Scene/>"}}, ""), 2},
        {"keyed.kca",
         kca({{"a.txt", "alpha"}, {"images/b.png", std::string(40, 'b')}, {"z", "zed"}}, FuzzKey), 3},
        {"empty-entry.kca", kca({{"empty", ""}, {"full", "data"}}, FuzzKey), 2},
        {"latin1-name.kca", kca({{"caf\xE9.txt", "accent"}}, ""), 1},
    };
}

fs::path corpus(const char* target)
{
    return fs::path(KRV_SOURCE_DIR) / "fuzz" / "corpus" / target;
}

// An ASSERT in here returns from this function only; the calling test goes on with its next call.
template <typename Loader>
void checkSeeds(const char* target, const std::vector<SSeed>& seeds, const char* key)
{
    // Only the presence of the variable counts, so a value of 0 also turns writing on.
    const bool write = std::getenv("KRV_WRITE_FUZZ_SEEDS") != nullptr;
    for (const SSeed& seed : seeds)
    {
        const fs::path path = corpus(target) / seed.file;
        if (write)
        {
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(kcapack::writeWholeFile(path, seed.bytes)) << path;
        }
        // The file is read back in a writing run too, so fresh seeds pass through the same checks
        // as committed ones.
        std::vector<u8> committed;
        ASSERT_TRUE(kcapack::readWholeFile(path, committed)) << path;
        EXPECT_EQ(committed, seed.bytes) << path << " differs from what its builder makes";

        krv::io::IInputFile* file = krv::test::memoryFile(committed);
        Loader loader(nullptr);
        krv::io::IVirtualFilesReader* reader = loader.createReader(file, key);
        // The reader still uses the file after this line, so it must hold a reference of its own.
        file->release();
        EXPECT_EQ(reader->getFileCount(), seed.entries) << seed.file;
        for (u32 i = 0; i < reader->getFileCount(); ++i)
        {
            krv::io::IInputFile* entry = reader->openFileByIndex(i);
            // Only the deliberately empty packed entry opens as null.
            if (entry)
            {
                entry->release();
            }
            EXPECT_TRUE(entry || seed.file == "empty-entry.kca") << seed.file << " entry " << i;
        }
        reader->release();
    }
}

} // namespace

TEST(ArchiveSeeds, ZipCorpusIsValid)
{
    checkSeeds<krv::io::CVirtualFilesLoaderZip>("ZipArchive", zipSeeds(), nullptr);
}

// One call takes one key, so the seeds are split by how they were packed. A new seed in kcaSeeds
// counts as keyed unless its name is added to the condition below.
TEST(ArchiveSeeds, PackedCorpusIsValid)
{
    const std::vector<SSeed> seeds = kcaSeeds();
    std::vector<SSeed> plain;
    std::vector<SSeed> keyed;
    for (const SSeed& seed : seeds)
    {
        (seed.file == "plain.kca" || seed.file == "latin1-name.kca" ? plain : keyed).push_back(seed);
    }
    checkSeeds<krv::io::CVirtualFilesLoaderKca>("PackedArchive", plain, nullptr);
    checkSeeds<krv::io::CVirtualFilesLoaderKca>("PackedArchive", keyed, FuzzKey);
}
