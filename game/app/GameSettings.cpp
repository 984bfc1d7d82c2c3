/*
 * Reads the game's two keys from a text of Name = Value lines. load opens the file through the
 * virtual file system, checks its size, reads it whole and hands the text to parse, which fills
 * profileKey and archiveKey. Both need a value, so the keys are complete only after a result of
 * true. Failures are logged, except a missing file system.
 */
#include "game/app/GameSettings.h"

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"

namespace game
{

namespace
{

constexpr const char* PROFILE_KEY_NAME = "ProfilesCryptKey";
constexpr const char* ARCHIVE_KEY_NAME = "ArchiveKey";
// Anything larger is not a settings file.
constexpr krv::s32 MAX_FILE_SIZE = 64 * 1024;

// Carriage returns count as blanks, so files with Windows line ends give the same names and
// values.
std::string trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
    {
        return std::string();
    }
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

} // namespace

bool GGameSettings::load(krv::io::IVirtualFileSystem* fileSystem, const krv::core::CStringW& path)
{
    const krv::core::CString fileName(path);
    if (fileSystem == nullptr)
    {
        return false;
    }
    krv::CReferenceHolder<krv::io::IInputFile> file(fileSystem->openInputFile(path));
    if (!file)
    {
        krv::core::logLine(krv::core::LogError,
                           "Settings file \"%s\" not found: the game needs it beside \"assets\" in its "
                           "working folder",
                           fileName.cStr());
        return false;
    }
    const krv::s32 size = file->getSize();
    if (size < 0 || size > MAX_FILE_SIZE)
    {
        krv::core::logLine(krv::core::LogError, "Settings file \"%s\" is not a settings file (size %d)",
                           fileName.cStr(), size);
        return false;
    }
    // The extra zero byte ends the string that parse is given; a zero byte inside the file would
    // end the text early.
    std::vector<char> bytes(static_cast<std::size_t>(size) + 1, '\0');
    if (size > 0 && file->read(bytes.data(), size) != size)
    {
        krv::core::logLine(krv::core::LogError, "Settings file \"%s\" could not be read", fileName.cStr());
        return false;
    }
    return parse(krv::core::CString(bytes.data()), fileName);
}

bool GGameSettings::parse(const krv::core::CString& text, const krv::core::CString& fileName)
{
    // Cleared first, so that a name absent from this text cannot leave a value from an earlier
    // load in place.
    profileKey = krv::core::CString();
    archiveKey = krv::core::CString();
    const std::string all(text.cStr());
    std::size_t start = 0;
    krv::s32 lineNumber = 0;
    // The last line may lack its newline: end is then the text's size and start moves one past it,
    // which stops the loop.
    while (start <= all.size())
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
        {
            end = all.size();
        }
        // Counted before blank lines and comments are skipped, so the number in the message
        // matches the file.
        ++lineNumber;
        const std::string line = trimmed(all.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        // Only the first '=' splits the line: "Name = a=b" gives the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            krv::core::logLine(krv::core::LogError, "Settings file \"%s\", line %d: expected Name = Value",
                               fileName.cStr(), lineNumber);
            return false;
        }
        const std::string name = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        // Other names are passed over without a message, and of a repeated name the last value
        // counts.
        if (name == PROFILE_KEY_NAME)
        {
            profileKey = value.c_str();
        }
        else if (name == ARCHIVE_KEY_NAME)
        {
            archiveKey = value.c_str();
        }
    }
    const char* missing = profileKey.length() == 0   ? PROFILE_KEY_NAME
                          : archiveKey.length() == 0 ? ARCHIVE_KEY_NAME
                                                     : nullptr;
    if (missing != nullptr)
    {
        krv::core::logLine(krv::core::LogError, "Settings file \"%s\" gives no value for %s", fileName.cStr(),
                           missing);
        profileKey = krv::core::CString();
        archiveKey = krv::core::CString();
        return false;
    }
    return true;
}

} // namespace game
