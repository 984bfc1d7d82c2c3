// Opens an archive of about 64 MB (2007 small entries of 4 to 24 KB and 9 of 4 MB) and reads every entry, as
// a packed archive with a key and without, as a deflated zip and from a folder mount, beside plain reads of
// the same entries as loose files opened one by one, which is the limit: so the ratio shows what an archive
// saves or costs over the files it holds. Each benchmark reports "vs_plain", its best pass divided by the
// plain reads' best pass (the best, since the machine may be busy with other work). The deflated zip is
// also set beside inflating the same compressed entries from memory with zlib's own inflate and with
// libdeflate (which the zip reader uses), reported as "vs_zlib".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include "engine/core/Logger.h"
#include "engine/io/FolderMount.h"
#include "engine/io/InputFile.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/ZipArchive.h"
#include "engine/platform/Utf8.h"
#include "tests/support/ZipBuilder.h"
#include "tools/kcapack/KcaWriter.h"

using namespace krv;
namespace fs = std::filesystem;

namespace
{

// A key of the length and alphabet of a real one; not any real one.
const char* const BenchKey = "bench-key:0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM";

// Bytes that deflate to about a third: words from a small vocabulary mixed with noise.
std::vector<u8> makeContent(std::size_t size, u32 seed)
{
    static const char* const Words[] = {"castle ", "worker ", "gold ",  "stone ", "<Node Name=\"", "\"/>\n",
                                        "dragon ", "level ",  "metal ", "farm ",  "0.25 ",         "mill "};
    std::vector<u8> out;
    out.reserve(size);
    u32 state = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        if ((state >> 28) < 5)
        {
            out.push_back(static_cast<u8>(state >> 16));
        }
        else
        {
            for (const char* w = Words[(state >> 8) % 12]; *w && out.size() < size; ++w)
            {
                out.push_back(static_cast<u8>(*w));
            }
        }
    }
    return out;
}

struct SFixture
{
    fs::path root;
    fs::path folder;
    fs::path keyed;
    fs::path plain;
    fs::path zip;
    std::vector<std::string> names;
    // The loose files' paths, in the order of names.
    std::vector<std::string> paths;
    u64 totalBytes = 0;
    double plainSeconds = 0;
    // Each entry's deflated bytes (as the zip holds them) and its size.
    std::vector<std::string> deflated;
    std::vector<std::size_t> sizes;
    double zlibSeconds = 0;

    SFixture()
    {
        core::CLogger::instance()->setMinLevel(core::LogError);
        char pattern[] = "/tmp/krv-archive-bench-XXXXXX";
        if (!::mkdtemp(pattern))
        {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = pattern;
        folder = root / "assets";
        keyed = root / "keyed.kca";
        plain = root / "plain.kca";
        zip = root / "data.zip";

        std::vector<krv::test::SZipSource> zipSources;
        for (u32 i = 0; i < 2016; ++i)
        {
            const bool large = i % 224 == 223;
            const std::size_t size = large ? 4u << 20 : 4096 + (i * 7919) % 20480;
            char name[64];
            std::snprintf(name, sizeof name, "%s/%04u.dat", large ? "large" : (i % 2 ? "scenes" : "images"),
                          i);
            const std::vector<u8> data = makeContent(size, i);
            fs::create_directories((folder / name).parent_path());
            kcapack::writeWholeFile(folder / name, data);
            names.push_back(name);
            totalBytes += size;
            zipSources.push_back({name, std::string(data.begin(), data.end()), 8});
            deflated.push_back(krv::test::detail::deflateRaw(zipSources.back().data));
            sizes.push_back(size);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
        {
            paths.push_back((folder / name).string());
        }
        std::vector<kcapack::SEntry> entries;
        std::string error;
        std::vector<u8> archive;
        if (!kcapack::collectFolder(folder, entries, error) ||
            !kcapack::buildArchive(entries, BenchKey, archive, error) ||
            !kcapack::writeWholeFile(keyed, archive) || !kcapack::buildArchive(entries, "", archive, error) ||
            !kcapack::writeWholeFile(plain, archive) ||
            !kcapack::writeWholeFile(zip, krv::test::buildZip(zipSources)))
        {
            std::fprintf(stderr, "cannot build the archives: %s\n", error.c_str());
            std::exit(1);
        }
        std::printf("archive: %zu entries, %.1f MB; zip %.1f MB\n", names.size(), totalBytes / 1048576.0,
                    static_cast<double>(fs::file_size(zip)) / 1048576.0);
        // The limits, measured once up front (best of five) so each benchmark can report against them.
        plainSeconds = bestOfFive([this] { return readPlain(); });
        zlibSeconds = bestOfFive([this] { return inflateWithZlib(); });
    }

    template <typename Pass>
    static double bestOfFive(Pass pass)
    {
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
        {
            const auto begin = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(pass());
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        return best;
    }

    // Every deflated entry inflated from memory into a buffer of its size in one call of zlib's own
    // raw inflate.
    u64 inflateWithZlib() const
    {
        static std::vector<u8> out;
        u64 total = 0;
        for (std::size_t i = 0; i < deflated.size(); ++i)
        {
            out.resize(sizes[i]);
            z_stream stream{};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                return 0;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated[i].data()));
            stream.avail_in = static_cast<uInt>(deflated[i].size());
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&stream, Z_FINISH);
            total += stream.total_out;
            inflateEnd(&stream);
            if (result != Z_STREAM_END)
                return 0;
        }
        return total;
    }

    // The same with libdeflate's whole-buffer decompressor.
    u64 inflateWithLibdeflate() const
    {
        static std::vector<u8> out;
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        u64 total = 0;
        for (std::size_t i = 0; i < deflated.size() && decompressor; ++i)
        {
            out.resize(sizes[i]);
            std::size_t produced = 0;
            if (libdeflate_deflate_decompress(decompressor, deflated[i].data(), deflated[i].size(),
                                              out.data(), out.size(), &produced) != LIBDEFLATE_SUCCESS)
                break;
            total += produced;
        }
        libdeflate_free_decompressor(decompressor);
        return total;
    }

    ~SFixture() { fs::remove_all(root); }

    // The same entries as loose files through the C library, each opened, measured, read whole into a
    // buffer of its size and closed, the way a loader reads a plain file.
    u64 readPlain() const
    {
        static std::vector<char> buffer;
        u64 total = 0;
        for (const std::string& path : paths)
        {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            struct stat status;
            if (!file || ::fstat(::fileno(file), &status) != 0)
            {
                return 0;
            }
            buffer.resize(static_cast<std::size_t>(status.st_size));
            total += std::fread(buffer.data(), 1, buffer.size(), file);
            std::fclose(file);
        }
        return total;
    }
};

SFixture& fixture()
{
    static SFixture instance;
    return instance;
}

core::CStringW wide(const fs::path& path)
{
    return platform::fromUtf8(path.c_str());
}

// Reads the whole entry the way a content loader does: one buffer of the file's size.
u64 drain(io::IInputFile* file)
{
    if (!file)
    {
        return 0;
    }
    static std::vector<char> buffer;
    buffer.resize(static_cast<std::size_t>(file->getSize()));
    const s32 got = file->read(buffer.data(), file->getSize());
    file->release();
    return static_cast<u64>(got);
}

template <typename Pass>
void run(benchmark::State& state, Pass pass)
{
    SFixture& f = fixture();
    double best = 1e9;
    u64 passes = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        const u64 bytes = pass(f);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        ++passes;
        if (bytes < f.totalBytes)
        {
            state.SkipWithError("not every byte was read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(passes * f.totalBytes));
    state.counters["vs_plain"] = best / f.plainSeconds;
    state.counters["vs_zlib"] = best / f.zlibSeconds;
}

template <typename Loader>
u64 readArchive(const fs::path& path, const char* key)
{
    Loader loader(nullptr);
    io::IVirtualFilesReader* reader = loader.createReader(wide(path), key);
    u64 total = 0;
    for (u32 i = 0; i < reader->getFileCount(); ++i)
    {
        total += drain(reader->openFileByIndex(i));
    }
    reader->release();
    return total;
}

void PlainRead(benchmark::State& state)
{
    run(state, [](SFixture& f) { return f.readPlain(); });
}

void KcaWithKey(benchmark::State& state)
{
    run(state, [](SFixture& f) { return readArchive<io::CVirtualFilesLoaderKca>(f.keyed, BenchKey); });
}

void KcaWithoutKey(benchmark::State& state)
{
    run(state, [](SFixture& f) { return readArchive<io::CVirtualFilesLoaderKca>(f.plain, nullptr); });
}

void DeflatedZip(benchmark::State& state)
{
    run(state, [](SFixture& f) { return readArchive<io::CVirtualFilesLoaderZip>(f.zip, nullptr); });
}

void ZlibInflateFromMemory(benchmark::State& state)
{
    run(state, [](SFixture& f) { return f.inflateWithZlib(); });
}

void LibdeflateFromMemory(benchmark::State& state)
{
    run(state, [](SFixture& f) { return f.inflateWithLibdeflate(); });
}

void FolderMount(benchmark::State& state)
{
    run(state,
        [](SFixture& f)
        {
            io::CVirtualFilesLoaderMount loader(nullptr);
            io::IVirtualFilesReader* reader = loader.createReader(wide(f.folder), nullptr);
            u64 total = 0;
            for (const std::string& name : f.names)
            {
                total += drain(reader->openFile(core::CStringW(name.c_str())));
            }
            reader->release();
            return total;
        });
}

} // namespace

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KcaWithKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KcaWithoutKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DeflatedZip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZlibInflateFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibdeflateFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FolderMount)->Unit(benchmark::kMillisecond)->UseRealTime();
