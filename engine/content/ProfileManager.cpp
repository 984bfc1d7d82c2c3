/*
 * Keeps the profiles in memory and moves them to and from two XML files, one for the user and one
 * for the whole machine. Loading copies a stored file into memory, deciphers it, checks its
 * checksum and feeds the XML to the profiles. Saving goes the other way: the document is built in
 * memory, a damaged old file is moved aside, and the enciphered bytes are written in place or
 * handed to the background writer. A damage flag set by loading is kept until a save has dealt
 * with the old file. Loads and saves in place first wait for background saves.
 */
#include "engine/content/ProfileManager.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/platform/AtomicFile.h"

namespace krv
{

namespace
{

// Both files have this name; only their folders tell them apart.
const wchar* const kFileName = u"profile.dat";
constexpr u32 kMemoryBlockSize = 65536;
// Appended to a damaged file's name when it is kept aside.
const wchar* const kDamagedSuffix = u".damaged";

// Passes writes on to the in-memory document and remembers whether any fell short, since the XML
// writer ignores write errors: a document cut short must never replace a good file.
class CCheckedOutputFile : public io::IOutputFile
{
public:
    // Takes no reference on the target, so the target must live longer than this object; saveFile
    // releases the two in that order.
    explicit CCheckedOutputFile(io::IOutputFile* target) : m_target(target) {}
    s32 write(const void* buffer, s32 byteCount) override
    {
        const s32 written = m_target->write(buffer, byteCount);
        if (written != byteCount)
        {
            // Stays set: a later write that succeeds does not mend the gap in the document.
            m_failed = true;
        }
        return written;
    }
    bool seek(s32 position, bool relative) override { return m_target->seek(position, relative); }
    s32 getPos() const override { return m_target->getPos(); }
    const core::CStringW& getFileName() const override { return m_target->getFileName(); }
    bool hasFailed() const { return m_failed; }

private:
    io::IOutputFile* m_target;
    bool m_failed = false;
};

// Losing a save loses a player's progress: it is always logged, with the file and the reason.
void logSaveError(const core::CStringW& path, const char* reason)
{
    core::CStringW text(u"Could not save the profile file ");
    text += path;
    text += u": ";
    text += core::CStringW(reason);
    core::CLogger::instance()->log(text, core::LogError);
}

void logDebug(const char* prefix, const core::CStringW& path, const char* outcome)
{
    core::CStringW text(prefix);
    text += path;
    text += core::CStringW(outcome);
    core::CLogger::instance()->debug(text, core::LogDebug);
}

} // namespace

// ---- CProfile ----

CProfile::CProfile(CProfileManager* manager, const core::CStringW& name)
    : CPropertyCollection(nullptr), m_name(name), m_manager(manager)
{
}

// Writes the whole file this profile belongs to, not the profile alone; without a manager nothing
// happens.
void CProfile::save()
{
    if (m_manager)
    {
        m_manager->saveProfileFile(this);
    }
}

void CProfile::saveInBackground()
{
    if (m_manager)
    {
        m_manager->saveProfileFileInBackground(this);
    }
}

void CProfile::mergeDefaults(const CPropertyCollection& defaults)
{
    const u32 count = defaults.getCount();
    for (u32 i = 0; i < count; ++i)
    {
        const core::CString& name = defaults.getNameAt(static_cast<s32>(i));
        // Values already present win, so defaults can be merged after loading without undoing what
        // was read.
        if (!has(name))
        {
            add(name, defaults.getAt(static_cast<s32>(i)));
        }
    }
}

bool CProfile::readXml(io::IXmlDocumentReader* reader)
{
    if (!reader)
    {
        return false;
    }
    // The reader stands on the enclosing element; reading goes up to its end, not to the end of
    // "Parameters": a profile whose "Parameters" is missing or self-closed must not swallow the
    // profiles after it. "Parameters" itself has no name and adds nothing.
    const core::CStringW enclosing = reader->getNodeName();
    return CPropertyCollection::readXml(reader, false, enclosing);
}

bool CProfile::writeXml(io::IXmlDocumentWriter* writer)
{
    return CPropertyCollection::writeXml(writer, false, core::CStringW(u"Parameters"), true);
}

// ---- CProfileManager ----

CProfileManager::CProfileManager(io::IVirtualFileSystem* fileSystem, CPropertyCollection* applicationSettings)
    : m_fileSystem(fileSystem), m_applicationSettings(applicationSettings)
{
    // These four have no name and stay out of m_players, so searches by name or index do not reach
    // them. Each starts with the one reference that the destructor drops.
    m_globalProfile = new CProfile(this, core::CStringW());
    m_commonProfile = new CProfile(this, core::CStringW());
    m_commonDefaults = new CProfile(this, core::CStringW());
    m_playerDefaults = new CProfile(this, core::CStringW());
}

CProfileManager::~CProfileManager()
{
    // Done here rather than left to the writer's destructor, which would still write the files but
    // lose the failures without a log line.
    finishBackgroundSaves();
    for (u32 i = 0; i < m_players.size(); ++i)
    {
        m_players[i]->release();
    }
    m_players.clear();
    m_currentProfile = nullptr;
    safeDrop(m_globalProfile);
    safeDrop(m_commonProfile);
    safeDrop(m_commonDefaults);
    safeDrop(m_playerDefaults);
}

CProfile* CProfileManager::getProfile(u32 index) const
{
    return index < m_players.size() ? m_players[index] : nullptr;
}

bool CProfileManager::addProfile(const core::CStringW& name)
{
    if (hasProfile(name))
    {
        return false;
    }
    // The reference from new passes to m_players; removeProfile or the destructor releases it.
    CProfile* profile = new CProfile(this, name);
    profile->mergeDefaults(*m_playerDefaults);
    m_players.pushBack(profile);
    return true;
}

CProfile* CProfileManager::findProfile(const core::CStringW& name) const
{
    for (u32 i = 0; i < m_players.size(); ++i)
    {
        if (m_players[i]->getName() == name)
        {
            return m_players[i];
        }
    }
    return nullptr;
}

bool CProfileManager::setCurrentProfile(u32 index)
{
    if (index >= m_players.size())
    {
        return false;
    }
    // The current profile is a plain pointer to an entry of m_players and holds no reference of
    // its own.
    m_currentProfile = m_players[index];
    return true;
}

bool CProfileManager::setCurrentProfile(const core::CStringW& name)
{
    CProfile* profile = findProfile(name);
    if (!profile)
    {
        return false;
    }
    m_currentProfile = profile;
    return true;
}

void CProfileManager::removeProfile(u32 index)
{
    if (index >= m_players.size())
    {
        return;
    }
    m_players[index]->release();
    m_players.erase(index);
    // The pointer must not outlive the released profile. It is cleared whichever index was
    // removed, so a current profile has to be chosen again after any removal.
    m_currentProfile = nullptr;
}

void CProfileManager::removeProfile(const core::CStringW& name)
{
    for (u32 i = 0; i < m_players.size(); ++i)
    {
        if (m_players[i]->getName() == name)
        {
            removeProfile(i);
            // Stops at once, since the erase has shifted the entries behind i; addProfile keeps
            // names unique, so there is no second match to look for.
            return;
        }
    }
}

bool CProfileManager::loadProfiles()
{
    // The names cross over: the common profile is stored in the user file, and the common file
    // holds the global profile. The defaults are merged once the user file is read, so they fill
    // only the gaps. The results of both loads are dropped, because a missing file just leaves the
    // defaults in force.
    loadUserProfiles();
    loadCommonProfiles();
    m_commonProfile->mergeDefaults(*m_commonDefaults);
    return true;
}

namespace
{

// An unknown folder gives no path: joined as it is, the file would land in the root folder.
core::CStringW filePathIn(const core::CStringW& folder)
{
    return folder.empty() ? folder : folder + u"/" + kFileName;
}

} // namespace

core::CStringW CProfileManager::getUserFilePath() const
{
    // Needs a file system; loadFile and saveFile check for one before they ask for a path.
    return filePathIn(m_fileSystem->getUserFolder());
}

core::CStringW CProfileManager::getCommonFilePath() const
{
    return filePathIn(m_fileSystem->getCommonFolder());
}

bool CProfileManager::writeEnciphered(io::IInputFile* input, io::IOutputFile* output) const
{
    return m_cipher.writeEnciphered(input, output);
}

void CProfileManager::readDeciphered(io::IInputFile* input, io::IOutputFile* output, bool plain)
{
    // m_checksumValid changes only when bytes are really deciphered. After a plain read it still
    // holds an older result, so it means something only right after a read with a key.
    m_cipher.readDeciphered(input, output, plain, m_checksumValid);
}

io::IInputFile* CProfileManager::decipherToMemory(io::IInputFile* stored, bool plain)
{
    io::CVirtualFile* memory = new io::CVirtualFile(core::CStringW(kFileName), kMemoryBlockSize);
    readDeciphered(stored, memory, plain);
    // Writing left the position at the end; the XML reader has to begin at the first byte. The
    // caller owns the returned file and releases it.
    memory->seek(0);
    return memory;
}

io::IInputFile* CProfileManager::openProfileFile(const core::CStringW& path, bool plain)
{
    io::IInputFile* stored = m_fileSystem ? m_fileSystem->openInputFile(path) : nullptr;
    if (!stored)
    {
        return nullptr;
    }
    io::IInputFile* memory = decipherToMemory(stored, plain);
    // The document was copied in full, so the stored file can go before the copy is read.
    stored->release();
    return memory;
}

bool CProfileManager::loadUserProfiles()
{
    return loadFile(true);
}

bool CProfileManager::loadCommonProfiles()
{
    return loadFile(false);
}

bool CProfileManager::readUserProfiles(io::IInputFile* stored, const core::CStringW& path)
{
    return readStoredFile(stored, path, true);
}

bool CProfileManager::readCommonProfiles(io::IInputFile* stored, const core::CStringW& path)
{
    return readStoredFile(stored, path, false);
}

bool CProfileManager::loadFile(bool userFile)
{
    if (!m_fileSystem)
    {
        return false;
    }
    // A background save may still be on its way to this very file; waiting makes the load see the
    // newest bytes.
    finishBackgroundSaves();
    const core::CStringW path = userFile ? getUserFilePath() : getCommonFilePath();
    io::IInputFile* stored = path.empty() ? nullptr : m_fileSystem->openInputFile(path);
    if (!stored)
    {
        logDebug(userFile ? "Loading user profile from " : "Loading common profile from ", path, ": fail");
        return false;
    }
    const bool result = readStoredFile(stored, path, userFile);
    stored->release();
    return result;
}

bool CProfileManager::readStoredFile(io::IInputFile* stored, const core::CStringW& path, bool userFile)
{
    const char* loading = userFile ? "Loading user profile from " : "Loading common profile from ";
    // Deciphering works out where the checksum starts from the size of the whole file, so it has
    // to begin at position 0.
    if (!stored || !m_fileSystem || !stored->seek(0))
    {
        logDebug(loading, path, ": fail");
        return false;
    }
    io::IInputFile* document = decipherToMemory(stored, false);
    // Without a key no checksum is stored or compared, so its flag must not be taken for damage.
    const bool checksumFailed = m_cipher.hasKey() && !m_checksumValid;
    if (checksumFailed && userFile)
    {
        // A user file written without a key is still read.
        document->release();
        // The first attempt used up the stored file, so it is rewound and copied again, this time
        // without the XOR.
        document = stored->seek(0) ? decipherToMemory(stored, true) : nullptr;
        if (!document)
        {
            logDebug(loading, path, ": fail");
            return false;
        }
    }
    logDebug(loading, path, ": ok");
    // Set when a "Profiles" element turns up. With a key set, a user file written without one
    // fails the checksum, but its plain copy shows the root and is accepted; a damaged enciphered
    // file shows no root in its plain copy and is marked.
    bool foundRoot = false;
    const bool result =
        userFile ? readUserDocument(document, foundRoot) : readCommonDocument(document, foundRoot);
    document->release();
    // A user file that reads as a plain document was written without a key; any other bad
    // checksum is damage (a cut, a flipped bit, an appended byte), whatever the content says.
    if (checksumFailed && (!userFile || !foundRoot))
    {
        (userFile ? m_userFileDamaged : m_commonFileDamaged) = true;
        // Only a mark and a warning for now: the file stays where it is until the next save calls
        // keepDamagedFileAside.
        core::CStringW text(userFile ? u"User profile file " : u"Common profile file ");
        text += path;
        text += u" is damaged; it will be kept aside when the profiles are saved";
        core::CLogger::instance()->log(text, core::LogWarning);
    }
    return result;
}

bool CProfileManager::readUserDocument(io::IInputFile* document, bool& foundRoot)
{
    io::IXmlDocumentReader* reader = m_fileSystem->createXmlReader(document);
    if (!reader)
    {
        return false;
    }
    const core::CStringW nameAttribute(u"Name");
    const core::CStringW activeAttribute(u"Active");
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        const core::CStringW& element = reader->getNodeName();
        if (type == io::XNT_ELEMENT_END && element == u"Profiles")
        {
            break;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        if (element == u"Profiles")
        {
            foundRoot = true;
        }
        else if (element == u"CommonProfile")
        {
            // readXml moves the shared reader to the end of this element, so the loop goes on with
            // the element after it.
            m_commonProfile->readXml(reader);
        }
        else if (element == u"Profile")
        {
            const core::CStringW name = reader->getAttributeValue(nameAttribute);
            const bool active = reader->getAttributeValue(activeAttribute) == u"true";
            // A profile without a name or with a name already taken is skipped. Loading a second
            // time therefore does not change players already in memory.
            if (!name.empty() && addProfile(name))
            {
                // addProfile appends, so the new profile is the last entry.
                CProfile* profile = m_players[m_players.size() - 1];
                profile->readXml(reader);
                // Comes after the stored values, so a player saved before a default existed gains
                // it and keeps everything else.
                profile->mergeDefaults(*m_playerDefaults);
                if (active)
                {
                    // When several profiles are marked active, the last one read becomes current.
                    m_currentProfile = profile;
                }
            }
        }
    }
    reader->release();
    return true;
}

bool CProfileManager::readCommonDocument(io::IInputFile* document, bool& foundRoot)
{
    io::IXmlDocumentReader* reader = m_fileSystem->createXmlReader(document);
    if (!reader)
    {
        return false;
    }
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        const core::CStringW& element = reader->getNodeName();
        if (type == io::XNT_ELEMENT_END && element == u"Profiles")
        {
            break;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        if (element == u"Profiles")
        {
            // For the common file this changes nothing in the damage check: there a bad checksum
            // alone is enough.
            foundRoot = true;
        }
        else if (element == u"GlobalProfile")
        {
            m_globalProfile->readXml(reader);
        }
    }
    reader->release();
    return true;
}

// True means the path may be written now; false means the damaged file is still in place and the
// save must be given up.
bool CProfileManager::keepDamagedFileAside(const core::CStringW& path, bool& damaged)
{
    if (!damaged)
    {
        return true;
    }
    if (!platform::isRegularFile(path.cStr()))
    {
        // Gone since it was loaded: nothing left to keep.
        damaged = false;
        return true;
    }
    core::CStringW kept;
    if (!platform::renameToFreeName(path.cStr(), kDamagedSuffix, kept))
    {
        core::CStringW text(u"Could not keep the damaged profile file ");
        text += path;
        text += u" aside; it is not replaced";
        core::CLogger::instance()->log(text, core::LogError);
        // The flag stays set, so the next save tries the rename again.
        return false;
    }
    damaged = false;
    core::CStringW text(u"Damaged profile file ");
    text += path;
    text += u" kept as ";
    text += kept;
    core::CLogger::instance()->log(text, core::LogWarning);
    return true;
}

bool CProfileManager::storeDocument(io::CVirtualFile* document, const core::CStringW& path, bool userFile,
                                    bool inBackground)
{
    // Enciphered, the document grows by the checksum at most.
    const s64 capacity = static_cast<s64>(document->getSize()) + 4;
    // Allocated without exceptions, so that a lack of memory ends in a logged failure and leaves
    // the old file as it is.
    u8* bytes = new (std::nothrow) u8[static_cast<size_t>(capacity)];
    if (!bytes)
    {
        logSaveError(path, "not enough memory");
        return false;
    }
    io::CMemoryFile* stored =
        new io::CMemoryFile(bytes, static_cast<s32>(capacity), core::CStringW(kFileName), true);
    document->seek(0);
    bool ok = writeEnciphered(document, stored);
    if (!ok)
    {
        logSaveError(path, "the document could not be enciphered");
    }
    // A player's progress is theirs alone; the machine-wide file is read by every account.
    const unsigned mode = userFile ? 0600 : 0644;
    // The position after writing is the real length: a document of 1000 bytes gives 1004 with a
    // key and 1000 without, though the buffer has room for 1004 either way.
    const size_t count = static_cast<size_t>(stored->getPos());
    // The writer copies the bytes, so the buffer is not needed after this. True means only that
    // the file was handed over; a failure on disk is logged by a later finishBackgroundSaves. When
    // no thread could be started, the code below writes the file in place.
    if (ok && inBackground && m_writer.write(path.cStr(), bytes, count, mode))
    {
        stored->release();
        return true;
    }
    // A save in place comes after the files handed over, which it replaces.
    finishBackgroundSaves();
    if (ok && !platform::writeFileAtomically(path.cStr(), bytes, count, mode))
    {
        // errno is read directly after the failed write, before logging can change it.
        logSaveError(path, std::strerror(errno));
        ok = false;
    }
    stored->release();
    return ok;
}

bool CProfileManager::saveFile(bool userFile, bool inBackground)
{
    if (!m_fileSystem)
    {
        return false;
    }
    const core::CStringW path = userFile ? getUserFilePath() : getCommonFilePath();
    if (path.empty())
    {
        return false;
    }
    io::CVirtualFile* document = new io::CVirtualFile(core::CStringW(kFileName), kMemoryBlockSize);
    // The XML writer writes into checked, which passes the bytes on to document and notes a short
    // write.
    CCheckedOutputFile* checked = new CCheckedOutputFile(document);
    io::IXmlDocumentWriter* writer = m_fileSystem->createXmlWriter(checked);
    if (!writer)
    {
        logSaveError(path, "no XML writer");
        checked->release();
        document->release();
        return false;
    }
    writer->writeXmlHeader();
    writer->writeElement(u"Profiles", false);
    writer->writeLineBreak();
    if (userFile)
    {
        // The element names and attributes written here are the ones readUserDocument looks for; a
        // change on one side needs the same change on the other.
        writer->writeElement(u"CommonProfile", false);
        writer->writeLineBreak();
        m_commonProfile->writeXml(writer);
        writer->writeClosingTag(u"CommonProfile");
        writer->writeLineBreak();
        for (u32 i = 0; i < m_players.size(); ++i)
        {
            CProfile* player = m_players[i];
            // Only the current profile gets the value "true", which makes it current again when
            // the file is loaded.
            writer->writeElement(u"Profile", false, u"Name", player->getName().cStr(), u"Active",
                                 player == m_currentProfile ? u"true" : nullptr);
            writer->writeLineBreak();
            player->writeXml(writer);
            writer->writeClosingTag(u"Profile");
            writer->writeLineBreak();
        }
    }
    else
    {
        writer->writeElement(u"GlobalProfile", false);
        writer->writeLineBreak();
        m_globalProfile->writeXml(writer);
        writer->writeClosingTag(u"GlobalProfile");
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"Profiles");
    writer->writeLineBreak();
    writer->release();

    // Asked after the writer is released, so that anything it still puts out on its way is counted
    // too.
    const bool complete = !checked->hasFailed();
    checked->release();
    if (!complete)
    {
        logSaveError(path, "the document could not be built in memory");
    }
    // The order matters: a document cut short stops here before the old file is touched, and the
    // damaged file is moved away before the new one takes its name.
    const bool ok = complete &&
                    keepDamagedFileAside(path, userFile ? m_userFileDamaged : m_commonFileDamaged) &&
                    storeDocument(document, path, userFile, inBackground);
    document->release();
    // For a background save "ok" says that the bytes were handed over, not that they are on disk.
    logDebug(userFile ? "Saving user profile to " : "Saving common profile to ", path,
             ok ? ": ok" : ": fail");
    return ok;
}

bool CProfileManager::saveUserProfiles()
{
    return saveFile(true);
}

bool CProfileManager::saveCommonProfiles()
{
    return saveFile(false);
}

bool CProfileManager::saveProfileFile(CProfile* profile)
{
    return saveFileOf(profile, false);
}

bool CProfileManager::saveProfileFileInBackground(CProfile* profile)
{
    return saveFileOf(profile, true);
}

// Finds the file a profile is stored in by comparing pointers. The global profile goes to the
// common file, the common profile and the players to the user file. The two sets of defaults and
// profiles no longer in the list match nothing and give false.
bool CProfileManager::saveFileOf(CProfile* profile, bool inBackground)
{
    if (!profile)
    {
        return false;
    }
    if (profile == m_globalProfile)
    {
        return saveFile(false, inBackground);
    }
    if (profile == m_commonProfile)
    {
        return saveFile(true, inBackground);
    }
    for (u32 i = 0; i < m_players.size(); ++i)
    {
        if (m_players[i] == profile)
        {
            // The user file is written as a whole, so saving one player also saves the other
            // players and the common profile.
            return saveFile(true, inBackground);
        }
    }
    return false;
}

void CProfileManager::finishBackgroundSaves()
{
    // Waiting comes first, so that the list taken next holds the failures of the files that were
    // just finished. They are logged here, on the calling thread; the worker itself does not log.
    m_writer.finish();
    for (const SProfileWriteFailure& failure : m_writer.takeFailures())
    {
        logSaveError(core::CStringW(failure.path.c_str()), std::strerror(failure.error));
    }
}

} // namespace krv
