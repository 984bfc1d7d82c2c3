// kcapack: packs a folder into a packed archive (.kca).
//   kcapack <folder> <output.kca> [--key-file <file>]
// The key is read from a file (its first line), never from the command line, where other users
// and the shell history would see it. It is not printed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kcapack/KcaWriter.h"

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: kcapack <folder> <output.kca> [--key-file <file>]\n");
    return 2;
}

bool readKey(const char* path, std::string& key)
{
    std::vector<std::uint8_t> bytes;
    if (!kcapack::readWholeFile(path, bytes))
    {
        return false;
    }
    key.assign(bytes.begin(), bytes.end());
    const std::size_t end = key.find_first_of("\r\n");
    if (end != std::string::npos)
    {
        key.resize(end);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> positional;
    const char* keyFile = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--key-file") == 0 && i + 1 < argc)
        {
            keyFile = argv[++i];
        }
        else if (argv[i][0] == '-' && argv[i][1] == '-')
        {
            return usage();
        }
        else
        {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2)
    {
        return usage();
    }
    std::string key;
    if (keyFile && !readKey(keyFile, key))
    {
        std::fprintf(stderr, "kcapack: cannot read the key file %s\n", keyFile);
        return 1;
    }
    if (keyFile && key.empty())
    {
        std::fprintf(stderr, "kcapack: the key file %s holds no key\n", keyFile);
        return 1;
    }
    std::size_t count = 0;
    std::string error;
    if (!kcapack::packFolder(positional[0], positional[1], key, count, error))
    {
        std::fprintf(stderr, "kcapack: %s\n", error.c_str());
        return 1;
    }
    std::printf("Packed %zu files into %s%s\n", count, positional[1],
                key.empty() ? "" : " (scrambled with the key)");
    return 0;
}
