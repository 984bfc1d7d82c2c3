// kcapack: packs a folder into a packed archive (.kca).
//   kcapack <folder> <output.kca> [--key-file <file> | --settings <file>]
// The key is read from a file, never from the command line, where other users and the shell
// history would see it: the first line of a key file, or the "ArchiveKey = ..." line of the game's
// settings file. It is not printed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kcapack/KcaWriter.h"

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: kcapack <folder> <output.kca> [--key-file <file> | --settings <file>]\n");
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

std::string trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
    {
        return std::string();
    }
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// The value of the settings file's "ArchiveKey" line (lines "Name = Value", '#' comments).
bool readSettingsKey(const char* path, std::string& key)
{
    std::vector<std::uint8_t> bytes;
    if (!kcapack::readWholeFile(path, bytes))
    {
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
        {
            continue;
        }
        if (trimmed(line.substr(0, equals)) == "ArchiveKey")
        {
            key = trimmed(line.substr(equals + 1));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> positional;
    const char* keyFile = nullptr;
    const char* settingsFile = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--key-file") == 0 && i + 1 < argc)
        {
            keyFile = argv[++i];
        }
        else if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc)
        {
            settingsFile = argv[++i];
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
    if (settingsFile && keyFile)
    {
        return usage();
    }
    if (settingsFile && !readSettingsKey(settingsFile, key))
    {
        std::fprintf(stderr, "kcapack: cannot read the settings file %s\n", settingsFile);
        return 1;
    }
    if (settingsFile && key.empty())
    {
        std::fprintf(stderr, "kcapack: the settings file %s gives no ArchiveKey\n", settingsFile);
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
