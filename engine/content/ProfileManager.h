#pragma once

#include "engine/content/ProfileCipher.h"
#include "engine/content/ProfileFileWriter.h"
#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyCollection.h"

namespace krv
{

namespace io
{
class IInputFile;
class IOutputFile;
class IVirtualFileSystem;
class IXmlDocumentReader;
class IXmlDocumentWriter;
class CVirtualFile;
} // namespace io

class CProfileManager;

// A named set of settings kept in a profile file: a player's progress, the user account's common
// settings, the machine-wide global settings, or the defaults of the first two.
class CProfile : public CPropertyCollection
{
public:
    // The name is empty for the profiles that are not players. The manager is not counted.
    CProfile(CProfileManager* manager, const core::CStringW& name);

    const core::CStringW& getName() const { return m_name; }

    // Saves the file this profile lives in.
    void save();
    // Saves it as save does, but leaves putting the file in place (and the waits for the disk that
    // takes) to the manager's writer thread: for saves in the middle of play.
    void saveInBackground();

    // Adds every entry of defaults, in order, whose name this profile lacks, sharing the value
    // object; existing values stay.
    void mergeDefaults(const CPropertyCollection& defaults);

    // Reads the "Parameters" child while the reader stands on the enclosing profile element.
    bool readXml(io::IXmlDocumentReader* reader);
    // Writes the "Parameters" element with the properties inside.
    bool writeXml(io::IXmlDocumentWriter* writer);

private:
    core::CStringW m_name;
    CProfileManager* m_manager;
};

// Owns the profiles and their two files, both named "profile.dat": the user folder's, with the
// common profile and every player, and the common folder's, with the global profile. Files are
// enciphered with the key the caller sets (see CProfileCipher).
//
// Saving replaces a file atomically, so a failed or interrupted save leaves the old file whole. A
// file found damaged when it was loaded (its checksum fails and it does not read as a profile
// document either) is kept aside under a free name beside it before the next save replaces it.
class CProfileManager : public IReferenceCounted
{
public:
    // Neither is counted; the file system must outlive the manager. The application settings are
    // kept for the owner and not used here.
    CProfileManager(io::IVirtualFileSystem* fileSystem, CPropertyCollection* applicationSettings);
    ~CProfileManager() override;
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Applies to every later read and write; an empty key stores the files as plain XML.
    void setCryptKey(const core::CString& key) { m_cipher.setKey(key); }

    CProfile* getCommonDefaults() { return m_commonDefaults; }
    CProfile* getPlayerProfileDefaults() { return m_playerDefaults; }
    CProfile* getCommonProfile() { return m_commonProfile; }
    CProfile* getGlobalProfile() { return m_globalProfile; }
    CProfile* getCurrentProfile() { return m_currentProfile; }
    u32 getProfileCount() const { return m_players.size(); }
    CProfile* getProfile(u32 index) const;
    // Whether the last enciphered file read had a correct checksum.
    bool isChecksumValid() const { return m_checksumValid; }

    // False when a player of that name exists; otherwise a new player with the player defaults is
    // appended (not made current).
    bool addProfile(const core::CStringW& name);
    CProfile* findProfile(const core::CStringW& name) const;
    bool hasProfile(const core::CStringW& name) const { return findProfile(name) != nullptr; }
    bool setCurrentProfile(u32 index);
    bool setCurrentProfile(const core::CStringW& name);
    // Removes the player, if there is one; afterwards no player is current, whichever one went.
    void removeProfile(u32 index);
    void removeProfile(const core::CStringW& name);

    // The user file, then the common file, then the common defaults; always true.
    bool loadProfiles();
    bool loadUserProfiles();
    bool loadCommonProfiles();
    bool saveUserProfiles();
    bool saveCommonProfiles();
    // Saves the file the profile lives in; false for a profile that lives in none.
    bool saveProfileFile(CProfile* profile);
    // The same, the file put in place by the writer thread; true once its bytes are handed over.
    // Every other save and every load first waits for the files handed over, so a file is never
    // replaced by older bytes nor read before they are in place.
    bool saveProfileFileInBackground(CProfile* profile);
    // Waits until the files handed over are in place and logs those that could not be saved.
    void finishBackgroundSaves();

    // Reading a stored file that is already open, as the load operations do after opening it; path
    // only names the file in messages. The input is read from position 0.
    bool readUserProfiles(io::IInputFile* stored, const core::CStringW& path);
    bool readCommonProfiles(io::IInputFile* stored, const core::CStringW& path);

    // The cipher with the key set (see CProfileCipher). writeEnciphered gives false when the
    // output takes fewer bytes than it is given.
    bool writeEnciphered(io::IInputFile* input, io::IOutputFile* output) const;
    void readDeciphered(io::IInputFile* input, io::IOutputFile* output, bool plain);
    static u32 crc32Update(u32 crc, const void* bytes, u32 count)
    {
        return CProfileCipher::crc32Update(crc, bytes, count);
    }

private:
    // The deciphered document of the file at path in a new memory file at position 0, or null.
    io::IInputFile* openProfileFile(const core::CStringW& path, bool plain);
    io::IInputFile* decipherToMemory(io::IInputFile* stored, bool plain);
    // Opens the user file (or the common file) through the file system and reads it.
    bool loadFile(bool userFile);
    // Reads a stored user (or common) file: deciphered with the key, a user file whose checksum
    // fails read again as plain text; a file whose checksum fails and that holds no "Profiles"
    // element is marked damaged.
    bool readStoredFile(io::IInputFile* stored, const core::CStringW& path, bool userFile);
    // Walks a user document; foundRoot tells whether it had a "Profiles" element at all.
    bool readUserDocument(io::IInputFile* document, bool& foundRoot);
    bool readCommonDocument(io::IInputFile* document, bool& foundRoot);
    // Saves the file the profile lives in, in place or on the writer thread.
    bool saveFileOf(CProfile* profile, bool inBackground);
    // Writes the user file (or the common file) from the profiles held, on the writer thread when
    // told to.
    bool saveFile(bool userFile, bool inBackground = false);
    // Enciphers the document and puts it in place of the file at path (or hands it over).
    bool storeDocument(io::CVirtualFile* document, const core::CStringW& path, bool userFile,
                       bool inBackground);
    // Moves a file found damaged out of the way before it is replaced; false when it stays.
    bool keepDamagedFileAside(const core::CStringW& path, bool& damaged);

    core::CStringW getUserFilePath() const;
    core::CStringW getCommonFilePath() const;

    CProfileCipher m_cipher;
    io::IVirtualFileSystem* m_fileSystem;
    CPropertyCollection* m_applicationSettings;
    CProfile* m_commonDefaults = nullptr;
    CProfile* m_playerDefaults = nullptr;
    CProfile* m_globalProfile = nullptr;
    CProfile* m_commonProfile = nullptr;
    CProfile* m_currentProfile = nullptr;
    core::CArray<CProfile*> m_players;
    bool m_checksumValid = true;
    // Set when a load found the file damaged; cleared once the file is kept aside.
    bool m_userFileDamaged = false;
    bool m_commonFileDamaged = false;
    // Declared last, so that it goes first: whatever it still holds is written while the rest is
    // there.
    CProfileFileWriter m_writer;
};

} // namespace krv
