/*
 * Gathers the distinct first-group captures of a regex from the files of a folder tree, reading
 * each matching file whole so that a match may span lines.
 */
#include "tests/game/support/SourceScan.h"

#include <fstream>
#include <iterator>

namespace game::test
{

std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void collectMatches(std::set<std::string>& found, const std::filesystem::path& folder,
                    const std::set<std::string>& extensions, const std::regex& pattern)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        // Extensions are compared with their dot: ".cpp" selects files, "cpp" selects none.
        if (!entry.is_regular_file() || extensions.count(entry.path().extension().string()) == 0)
        {
            continue;
        }
        const std::string text = readWholeFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        {
            // Repeats merge in the set, which is not cleared first, so several calls can add to
            // it.
            found.insert((*it)[1].str());
        }
    }
}

} // namespace game::test
