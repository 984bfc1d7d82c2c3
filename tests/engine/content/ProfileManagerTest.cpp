/*
 * Checks how CProfileManager loads and saves its two files: the user file with the common profile
 * and the players, and the common file with the global profile. Expected bytes are built by hand
 * from the documents below, so the format is held fixed without relying on the manager's own
 * writer. Each test works in its own scratch folder, and several managers in one test share the
 * file system, so a later one reads what an earlier one stored. The damage tests follow a bad file
 * from the load, which clears the checksum flag, to the save that keeps it aside.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Utf8.h"
#include "engine/properties/PropertyTypes.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::CProfile;
using krv::CProfileCipher;
using krv::CProfileManager;
using krv::CPropertyDataPtr;
using krv::u32;
using krv::u8;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

// Two tests also search captured logs for this text, so it must stay something that no message
// contains by chance.
const char* const kTestKey = "0123456789abcdefghijklmnopqrstuvwxyz";

// The document as the profile files store it: UTF-16 little-endian after a byte-order mark.
std::string utf16le(const std::u16string& text)
{
    // The mark belongs to the document: with a key it is enciphered and counted in the checksum
    // like the rest.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text)
    {
        // The low byte goes first, so '<' (0x003C) becomes the bytes 3C 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The stored form with a key, built here from the format's description.
std::string encipherByHand(const std::string& document, const std::string& key)
{
    // The key must not be empty, since its length is the divisor below. Its first character meets
    // the first byte of the mark: 0xFF ^ '0' (0x30) = 0xCF.
    std::string stored = document;
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        stored[i] = static_cast<char>(stored[i] ^ key[i % key.size()]);
    }
    // Taken over the plain document, before the XOR. The checksum routine is the cipher's own;
    // ProfileCipherTest holds it to a known value.
    const u32 crc = CProfileCipher::crc32Update(0, document.data(), static_cast<u32>(document.size()));
    // The lowest byte goes first: a checksum of 0xCBF43926 is stored as 26 39 F4 CB.
    for (int shift = 0; shift < 32; shift += 8)
    {
        stored.push_back(static_cast<char>((crc >> shift) & 0xFF));
    }
    return stored;
}

// A user file with the common profile, a player and the current player, one element a line.
const std::u16string kUserDocument =
    u"<?xml version=\"1.0\"?>\r\n"
    u"<Profiles>\r\n"
    u"\t<CommonProfile>\r\n"
    u"\t\t<Parameters>\r\n"
    u"\t\t\t<bool Name=\"FullScreen\" Value=\"true\" />\r\n"
    u"\t\t</Parameters>\r\n"
    u"\t</CommonProfile>\r\n"
    u"\t<Profile Name=\"Anna\">\r\n"
    u"\t\t<Parameters>\r\n"
    u"\t\t\t<int Name=\"Level\" Value=\"3\" />\r\n"
    u"\t\t\t<stringw Name=\"Title\" Value=\"Knight &amp; &lt;Ward&gt;\" />\r\n"
    u"\t\t</Parameters>\r\n"
    u"\t</Profile>\r\n"
    u"\t<Profile Name=\"Bob\" Active=\"true\">\r\n"
    u"\t\t<Parameters>\r\n"
    u"\t\t\t<int Name=\"Level\" Value=\"12\" />\r\n"
    u"\t\t</Parameters>\r\n"
    u"\t</Profile>\r\n"
    u"</Profiles>\r\n";

// The common file holds the global profile. The common profile is a different one and is kept in
// the user file, as in kUserDocument.
const std::u16string kCommonDocument = u"<?xml version=\"1.0\"?>\r\n"
                                       u"<Profiles>\r\n"
                                       u"\t<GlobalProfile>\r\n"
                                       u"\t\t<Parameters>\r\n"
                                       u"\t\t\t<int Name=\"Installs\" Value=\"2\" />\r\n"
                                       u"\t\t</Parameters>\r\n"
                                       u"\t</GlobalProfile>\r\n"
                                       u"</Profiles>\r\n";

// Gives each test a scratch folder and a file system that knows its user and common folders. The
// tests create and release their managers themselves.
class CProfileManagerTest : public ::testing::Test
{
protected:
    // Both folders are made up front because a save into a folder that does not exist fails, as
    // the tests with "nowhere" show.
    void SetUp() override
    {
        std::filesystem::create_directory(m_folder.path() / "user");
        std::filesystem::create_directory(m_folder.path() / "common");
        m_fileSystem = new krv::io::CVirtualFileSystem();
        m_fileSystem->setUserFolder(krv::platform::fromUtf8((m_folder.path() / "user").c_str()));
        m_fileSystem->setCommonFolder(krv::platform::fromUtf8((m_folder.path() / "common").c_str()));
    }
    void TearDown() override { m_fileSystem->release(); }

    // A manager as the game sets it up: key, defaults, then the loading.
    CProfileManager* makeManager(const char* key)
    {
        CProfileManager* manager = new CProfileManager(m_fileSystem, nullptr);
        manager->setCryptKey(key);
        // Level and FullScreen also stand in kUserDocument with other values, while Music and
        // Volume do not, so a load shows both that file values win and that gaps are filled.
        manager->getPlayerProfileDefaults()->setInt("Level", 1);
        manager->getPlayerProfileDefaults()->setFloat("Music", 0.5f);
        manager->getCommonDefaults()->setBool("FullScreen", false);
        manager->getCommonDefaults()->setInt("Volume", 80);
        return manager;
    }

    // These helpers go to the scratch folder directly and not through m_fileSystem, so they still
    // find the real files after a test has pointed the file system elsewhere.
    std::string userFile() const { return m_folder.readFile("user/profile.dat"); }
    std::string commonFile() const { return m_folder.readFile("common/profile.dat"); }
    void writeUserFile(const std::string& bytes) const { m_folder.writeFile("user/profile.dat", bytes); }
    void writeCommonFile(const std::string& bytes) const { m_folder.writeFile("common/profile.dat", bytes); }
    bool exists(const char* name) const { return std::filesystem::exists(m_folder.path() / name); }

    // Fills the manager with what kUserDocument holds.
    static void fillAsUserDocument(CProfileManager* manager)
    {
        // The common defaults are not merged in before a load, so here the common profile holds
        // FullScreen alone, just as the document does.
        manager->getCommonProfile()->setBool("FullScreen", true);
        // On failure these asserts leave this helper but not the calling test, which goes on with
        // the manager as it stands.
        ASSERT_TRUE(manager->addProfile(u"Anna"));
        ASSERT_TRUE(manager->addProfile(u"Bob"));
        CProfile* anna = manager->getProfile(0);
        CProfile* bob = manager->getProfile(1);
        // Replace the defaults the players got, so that each holds exactly the file's values.
        anna->clear();
        anna->setInt("Level", 3);
        // The &, < and > have to be written as entities in the file and come back as plain
        // characters after a load.
        anna->setStringW("Title", CStringW(u"Knight & <Ward>"));
        bob->clear();
        bob->setInt("Level", 12);
        // Being current is what puts Active="true" on Bob's element in the file.
        ASSERT_TRUE(manager->setCurrentProfile(u"Bob"));
    }

    CScratchFolder m_folder;
    krv::io::CVirtualFileSystem* m_fileSystem = nullptr;
};

} // namespace

TEST_F(CProfileManagerTest, SavedFilesAreTheDocumentByteForByte)
{
    for (const char* key : {"", kTestKey})
    {
        SCOPED_TRACE(key);
        CProfileManager* manager = makeManager(key);
        fillAsUserDocument(manager);
        manager->getGlobalProfile()->setInt("Installs", 2);
        ASSERT_TRUE(manager->saveUserProfiles());
        ASSERT_TRUE(manager->saveCommonProfiles());
        // The two cases are kept apart because encipherByHand cannot take an empty key: it would
        // divide by zero.
        if (*key == 0)
        {
            EXPECT_EQ(userFile(), utf16le(kUserDocument));
            EXPECT_EQ(commonFile(), utf16le(kCommonDocument));
        }
        else
        {
            EXPECT_EQ(userFile(), encipherByHand(utf16le(kUserDocument), key));
            EXPECT_EQ(commonFile(), encipherByHand(utf16le(kCommonDocument), key));
        }
        manager->release();
    }
}

TEST_F(CProfileManagerTest, LoadsAHandWrittenFileAndCompletesItWithDefaults)
{
    writeUserFile(encipherByHand(utf16le(kUserDocument), kTestKey));
    writeCommonFile(encipherByHand(utf16le(kCommonDocument), kTestKey));
    // The defaults are set before the load because the load merges them into the profiles it has
    // read.
    CProfileManager* manager = makeManager(kTestKey);
    ASSERT_TRUE(manager->loadProfiles());
    EXPECT_TRUE(manager->isChecksumValid());

    ASSERT_EQ(manager->getProfileCount(), 2u);
    CProfile* anna = manager->getProfile(0);
    EXPECT_EQ(anna->getName(), u"Anna");
    EXPECT_EQ(anna->getInt("Level"), 3);
    EXPECT_EQ(anna->getStringW("Title"), u"Knight & <Ward>");
    EXPECT_FLOAT_EQ(anna->getFloat("Music"), 0.5f) << "player defaults fill what the file lacks";
    // Bob is current because his element carries Active="true"; the comparison is between the
    // profile objects themselves.
    EXPECT_EQ(manager->getCurrentProfile(), manager->getProfile(1));
    EXPECT_EQ(manager->getProfile(1)->getInt("Level"), 12);
    EXPECT_TRUE(manager->getCommonProfile()->getBool("FullScreen"));
    EXPECT_EQ(manager->getCommonProfile()->getInt("Volume"), 80);
    EXPECT_EQ(manager->getGlobalProfile()->getInt("Installs"), 2);
    EXPECT_FALSE(manager->getGlobalProfile()->has("Volume")) << "the global profile gets no defaults";
    manager->release();
}

TEST_F(CProfileManagerTest, RoundTripGivesTheSameFilesAgain)
{
    CProfileManager* first = makeManager(kTestKey);
    fillAsUserDocument(first);
    // The vector and the narrow string are types that the hand-written documents lack. 1.5 and -2
    // are exact as floats, so rounding cannot disturb the comparison of the two files.
    first->getProfile(0)->setVector2d("Pos", krv::core::CVector2d(1.5f, -2.0f));
    first->getGlobalProfile()->setString("Seen", CString("intro"));
    ASSERT_TRUE(first->saveUserProfiles());
    ASSERT_TRUE(first->saveCommonProfiles());
    const std::string user = userFile();
    const std::string common = commonFile();
    first->release();

    // This manager gets no defaults on purpose: they would be merged in by the load and written by
    // the save, so Anna would gain a Music entry and the files would differ.
    CProfileManager* second = new CProfileManager(m_fileSystem, nullptr);
    second->setCryptKey(kTestKey);
    ASSERT_TRUE(second->loadProfiles());
    EXPECT_TRUE(second->isChecksumValid());
    EXPECT_EQ(second->getCurrentProfile()->getName(), u"Bob");
    ASSERT_TRUE(second->saveUserProfiles());
    ASSERT_TRUE(second->saveCommonProfiles());
    EXPECT_EQ(userFile(), user);
    EXPECT_EQ(commonFile(), common);
    second->release();
}

TEST_F(CProfileManagerTest, SkipsDuplicateAndNamelessPlayers)
{
    // The second "A" repeats a name and is also the active one; the third player has an empty
    // name. Both are skipped, yet the load as a whole succeeds.
    const std::u16string document = u"<?xml version=\"1.0\"?>\r\n<Profiles>\r\n"
                                    u"\t<Profile Name=\"A\">\r\n\t\t<Parameters>\r\n"
                                    u"\t\t\t<int Name=\"Level\" Value=\"5\" />\r\n"
                                    u"\t\t</Parameters>\r\n\t</Profile>\r\n"
                                    u"\t<Profile Name=\"A\" Active=\"true\">\r\n\t\t<Parameters>\r\n"
                                    u"\t\t\t<int Name=\"Level\" Value=\"9\" />\r\n"
                                    u"\t\t</Parameters>\r\n\t</Profile>\r\n"
                                    u"\t<Profile Name=\"\">\r\n\t\t<Parameters>\r\n"
                                    u"\t\t</Parameters>\r\n\t</Profile>\r\n"
                                    u"</Profiles>\r\n";
    writeUserFile(utf16le(document));
    CProfileManager* manager = makeManager("");
    EXPECT_TRUE(manager->loadUserProfiles());
    ASSERT_EQ(manager->getProfileCount(), 1u);
    // The first element of a name wins: Level is 5, not the 9 of the repeated one.
    EXPECT_EQ(manager->getProfile(0)->getInt("Level"), 5);
    // The Active mark of the skipped element must not carry over to the first "A".
    EXPECT_EQ(manager->getCurrentProfile(), nullptr);
    manager->release();
}

TEST_F(CProfileManagerTest, FileWithoutKeyIsReadByThePlainRetry)
{
    // Writes the user file without a key, so the manager below, which has one, meets a plain
    // document.
    CProfileManager* writer = makeManager("");
    fillAsUserDocument(writer);
    ASSERT_TRUE(writer->saveUserProfiles());
    writer->release();

    CProfileManager* reader = makeManager(kTestKey);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(reader->loadUserProfiles());
    const std::string log = testing::internal::GetCapturedStdout();
    // The flag stays false although the players were loaded, because no checksum was confirmed. A
    // false flag alone therefore does not mean that the file was damaged.
    EXPECT_FALSE(reader->isChecksumValid());
    EXPECT_EQ(reader->getProfileCount(), 2u);
    EXPECT_EQ(reader->getCurrentProfile()->getName(), u"Bob");
    EXPECT_EQ(log, "") << "a readable file is not damaged";

    // Saving enciphers it in place; nothing is kept aside.
    ASSERT_TRUE(reader->saveUserProfiles());
    EXPECT_FALSE(exists("user/profile.dat.damaged"));
    reader->release();
    CProfileManager* again = makeManager(kTestKey);
    EXPECT_TRUE(again->loadUserProfiles());
    // The save above used the reader's key, so this load finds a checksum and confirms it.
    EXPECT_TRUE(again->isChecksumValid());
    EXPECT_EQ(again->getProfileCount(), 2u);
    again->release();
}

TEST_F(CProfileManagerTest, DamagedFileIsKeptAsideBeforeTheNextSave)
{
    std::string damaged = encipherByHand(utf16le(kUserDocument), kTestKey);
    // Byte 40 is the low byte of unit (40 - 2) / 2 = 19, the second '?' of the XML declaration.
    // The players' elements are untouched, yet none of them may be loaded from this file.
    damaged[40] ^= 0x10;
    writeUserFile(damaged);
    // The first name for a copy is already taken, so the save has to move on to
    // "profile.dat.damaged.1" and leave this one alone.
    m_folder.writeFile("user/profile.dat.damaged", "an older damaged copy");

    CProfileManager* manager = makeManager(kTestKey);
    testing::internal::CaptureStdout();
    manager->loadProfiles();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(manager->isChecksumValid());
    EXPECT_EQ(manager->getProfileCount(), 0u);
    EXPECT_NE(log.find("WRN: User profile file"), std::string::npos) << log;
    EXPECT_EQ(userFile(), damaged) << "loading changes no file";

    // Gives the next save new content, so that the file it writes can be told from the damaged
    // one.
    manager->addProfile(u"New");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->saveUserProfiles());
    // Appended to the log of the load, so the search for the key below covers the messages of both
    // steps.
    log += testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("profile.dat.damaged.1"), std::string::npos) << log;
    // The copy holds the stored bytes exactly as they were found, still enciphered.
    EXPECT_EQ(m_folder.readFile("user/profile.dat.damaged.1"), damaged);
    EXPECT_EQ(m_folder.readFile("user/profile.dat.damaged"), "an older damaged copy");
    EXPECT_EQ(log.find(kTestKey), std::string::npos) << "the key never reaches the log";

    // The next save replaces the new file: it is not damaged.
    ASSERT_TRUE(manager->saveUserProfiles());
    EXPECT_FALSE(exists("user/profile.dat.damaged.2"));
    manager->release();

    CProfileManager* again = makeManager(kTestKey);
    again->loadProfiles();
    EXPECT_TRUE(again->isChecksumValid());
    EXPECT_TRUE(again->hasProfile(u"New"));
    again->release();
}

TEST_F(CProfileManagerTest, DamagedCommonFileIsKeptAsideToo)
{
    // This text fails both ways of reading: deciphered it has no matching checksum, and read plain
    // it is no profile document.
    writeCommonFile("not a profile at all, and not enciphered either");
    CProfileManager* manager = makeManager(kTestKey);
    // True although nothing could be used: a file was there. A missing file gives false, as
    // MissingFilesLeaveDefaults shows.
    EXPECT_TRUE(manager->loadCommonProfiles());
    EXPECT_FALSE(manager->isChecksumValid());
    // Saving through the global profile must keep the bad file aside just as saveCommonProfiles
    // does.
    ASSERT_TRUE(manager->saveProfileFile(manager->getGlobalProfile()));
    EXPECT_EQ(m_folder.readFile("common/profile.dat.damaged"),
              "not a profile at all, and not enciphered either");
    manager->release();
}

TEST_F(CProfileManagerTest, ChecksumFlagFollowsTheFileReadLast)
{
    const std::string goodCommon = encipherByHand(utf16le(kCommonDocument), kTestKey);
    std::string badUser = encipherByHand(utf16le(kUserDocument), kTestKey);
    // The last byte belongs to the checksum, so the document itself is intact and the mismatch
    // alone makes the file invalid.
    badUser.back() ^= 1;
    writeUserFile(badUser);

    CProfileManager* withoutCommon = makeManager(kTestKey);
    withoutCommon->loadProfiles();
    // With no common file to read, the result of the user file stands.
    EXPECT_FALSE(withoutCommon->isChecksumValid());
    withoutCommon->release();

    writeCommonFile(goodCommon);
    CProfileManager* withCommon = makeManager(kTestKey);
    withCommon->loadProfiles();
    // loadProfiles reads the common file after the user file, so a good common file sets the flag
    // to true again. To learn about the user file alone, ask after loadUserProfiles.
    EXPECT_TRUE(withCommon->isChecksumValid());
    withCommon->release();
}

TEST_F(CProfileManagerTest, MissingFilesLeaveDefaults)
{
    CProfileManager* manager = makeManager(kTestKey);
    // Each single load reports a missing file with false, while loadProfiles below still gives
    // true, so its result does not tell whether files were found.
    EXPECT_FALSE(manager->loadUserProfiles());
    EXPECT_FALSE(manager->loadCommonProfiles());
    EXPECT_TRUE(manager->loadProfiles());
    EXPECT_EQ(manager->getProfileCount(), 0u);
    // No file was read, so nothing has cleared the flag.
    EXPECT_TRUE(manager->isChecksumValid());
    EXPECT_EQ(manager->getCommonProfile()->getInt("Volume"), 80);
    manager->release();
}

TEST_F(CProfileManagerTest, FailedSaveLeavesTheOldFileWhole)
{
    CProfileManager* manager = makeManager(kTestKey);
    fillAsUserDocument(manager);
    ASSERT_TRUE(manager->saveUserProfiles());
    const std::string good = userFile();
    // The 200 extra values make the new document much larger than the old one, so the size limit
    // below is sure to cut the write off.
    for (int i = 0; i < 200; ++i)
    {
        manager->getProfile(0)->setInt(CString("Stat") + CString(i), i);
    }
    {
        // As on a full disk: the new file cannot be written whole.
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process when a write passes the limit. With the signal
        // ignored, the write fails with an error that the save can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered; the hard one stays as it was, so the old value can be
        // set again afterwards.
        limit.rlim_cur = good.size();
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_FALSE(manager->saveUserProfiles());
        // The limit holds for the whole process, so it is lifted before the test does anything
        // else that may write.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(userFile(), good);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.path() / "user"))
    {
        ++entries;
    }
    // The one entry is profile.dat itself; a leftover of the failed save would be counted as a
    // second.
    EXPECT_EQ(entries, 1u);

    m_fileSystem->setUserFolder(krv::platform::fromUtf8((m_folder.path() / "nowhere").c_str()));
    EXPECT_FALSE(manager->saveUserProfiles());
    manager->release();
}

TEST_F(CProfileManagerTest, UnknownFolderGivesNoFile)
{
    // Joined as it stands, an empty folder would put the file into the root folder.
    m_fileSystem->setUserFolder(CStringW());
    m_fileSystem->setCommonFolder(CStringW());
    CProfileManager* manager = makeManager("");
    // There is a player to save, so a refusal can only come from the unknown folder.
    manager->addProfile(u"P");
    EXPECT_FALSE(manager->saveUserProfiles());
    EXPECT_FALSE(manager->saveCommonProfiles());
    EXPECT_FALSE(manager->loadUserProfiles());
    EXPECT_FALSE(manager->loadCommonProfiles());
    manager->release();
}

TEST_F(CProfileManagerTest, SaveProfileFileChoosesTheFile)
{
    CProfileManager* manager = makeManager("");
    manager->addProfile(u"P");
    // The two sets of defaults belong to neither file, so saving them is refused.
    EXPECT_FALSE(manager->saveProfileFile(manager->getPlayerProfileDefaults()));
    EXPECT_FALSE(manager->saveProfileFile(manager->getCommonDefaults()));
    // It has this manager and the name of a listed player, yet it is not in the list: the file is
    // chosen by the profile object, not by its name.
    CProfile* stranger = new CProfile(manager, CStringW(u"P"));
    EXPECT_FALSE(manager->saveProfileFile(stranger));
    stranger->release();
    EXPECT_FALSE(manager->saveProfileFile(nullptr));
    // The refused calls above must not have created a file either.
    EXPECT_FALSE(exists("user/profile.dat"));
    EXPECT_FALSE(exists("common/profile.dat"));

    // save goes through the profile's manager, which writes the whole user file and leaves the
    // common file alone.
    manager->getProfile(0)->save();
    EXPECT_TRUE(exists("user/profile.dat"));
    EXPECT_FALSE(exists("common/profile.dat"));
    manager->getGlobalProfile()->save();
    EXPECT_TRUE(exists("common/profile.dat"));
    manager->release();
}

TEST_F(CProfileManagerTest, PlayerList)
{
    CProfileManager* manager = makeManager("");
    EXPECT_TRUE(manager->addProfile(u"A"));
    EXPECT_TRUE(manager->addProfile(u"B"));
    EXPECT_TRUE(manager->addProfile(u"C"));
    EXPECT_FALSE(manager->addProfile(u"B"));
    EXPECT_TRUE(manager->addProfile(u"b")) << "names compare exactly";
    EXPECT_EQ(manager->getProfileCount(), 4u);
    // Four players have the indices 0 to 3, so 4 is the first one out of range and gives null.
    EXPECT_EQ(manager->getProfile(4), nullptr);
    EXPECT_EQ(manager->getCurrentProfile(), nullptr) << "a new player is not made current";
    // The player defaults are given to a player when it is added; no load is needed.
    EXPECT_EQ(manager->getProfile(1)->getInt("Level"), 1);

    // The u suffix picks the overload that takes an index; the calls with a text choose by name.
    EXPECT_FALSE(manager->setCurrentProfile(4u));
    EXPECT_FALSE(manager->setCurrentProfile(u"D"));
    EXPECT_TRUE(manager->setCurrentProfile(u"C"));
    EXPECT_EQ(manager->getCurrentProfile(), manager->findProfile(u"C"));

    // Removing any player, current or not, leaves none current.
    manager->removeProfile(u"A");
    EXPECT_EQ(manager->getCurrentProfile(), nullptr);
    EXPECT_EQ(manager->getProfile(0)->getName(), u"B");
    // With "A" gone the list is B, C, b, so index 1 now means "C", and removing it leaves B and b.
    EXPECT_TRUE(manager->setCurrentProfile(1u));
    manager->removeProfile(1u);
    EXPECT_EQ(manager->getCurrentProfile(), nullptr);
    EXPECT_FALSE(manager->hasProfile(u"C"));
    // An index out of range and an unknown name are ignored and leave the list as it is.
    manager->removeProfile(7u);
    manager->removeProfile(u"nobody");
    EXPECT_EQ(manager->getProfileCount(), 2u);
    manager->release();
}

TEST_F(CProfileManagerTest, MergeDefaultsSharesValuesAndKeepsExistingOnes)
{
    CProfileManager* manager = makeManager("");
    CProfile* profile = manager->getCommonProfile();
    profile->setInt("Volume", 10);
    // Volume is present and keeps its 10; FullScreen is missing and is taken from the defaults,
    // which makes two entries.
    profile->mergeDefaults(*manager->getCommonDefaults());
    EXPECT_EQ(profile->getInt("Volume"), 10);
    EXPECT_EQ(profile->getCount(), 2u);
    // Compares the addresses of the two value objects: merging shares the default's object instead
    // of making an equal copy.
    EXPECT_EQ(profile->get("FullScreen").get(), manager->getCommonDefaults()->get("FullScreen").get());
    // Setting a value replaces the shared object; the default stays.
    profile->setBool("FullScreen", true);
    EXPECT_FALSE(manager->getCommonDefaults()->getBool("FullScreen"));
    manager->release();
}

// A profile element without "Parameters", or with a self-closed one, ends at its own end: the
// players after it still load, and the next save keeps them all.
TEST_F(CProfileManagerTest, ProfileWithoutParametersEndsAtItsOwnEnd)
{
    // Bob is put after each of the forms below, so he is lost if reading an element before him
    // runs past its end.
    const std::u16string bob = u"\t<Profile Name=\"Bob\" Active=\"true\">\r\n\t\t<Parameters>\r\n"
                               u"\t\t\t<int Name=\"Level\" Value=\"12\" />\r\n"
                               u"\t\t</Parameters>\r\n\t</Profile>\r\n";
    // In turn: no Parameters at all, a self-closed Parameters, and profile elements that are
    // self-closed themselves.
    const std::u16string forms[] = {
        u"\t<CommonProfile>\r\n\t</CommonProfile>\r\n\t<Profile Name=\"Anna\">\r\n\t</Profile>\r\n",
        u"\t<CommonProfile>\r\n\t\t<Parameters/>\r\n\t</CommonProfile>\r\n"
        u"\t<Profile Name=\"Anna\">\r\n\t\t<Parameters />\r\n\t</Profile>\r\n",
        u"\t<CommonProfile/>\r\n\t<Profile Name=\"Anna\"/>\r\n",
    };
    for (const std::u16string& form : forms)
    {
        SCOPED_TRACE(testing::PrintToString(krv::platform::toUtf8(form.c_str())));
        writeUserFile(
            utf16le(u"<?xml version=\"1.0\"?>\r\n<Profiles>\r\n" + form + bob + u"</Profiles>\r\n"));
        for (int pass = 0; pass < 2; ++pass)
        {
            // Each pass starts with a new manager, so what it holds comes from the file and the
            // defaults and not from the pass before.
            CProfileManager* manager = makeManager("");
            EXPECT_TRUE(manager->loadProfiles());
            ASSERT_EQ(manager->getProfileCount(), 2u) << "pass " << pass;
            EXPECT_EQ(manager->getProfile(0)->getInt("Level"), 1) << "Anna has the defaults";
            EXPECT_EQ(manager->getProfile(1)->getName(), u"Bob");
            EXPECT_EQ(manager->getProfile(1)->getInt("Level"), 12);
            EXPECT_EQ(manager->getCurrentProfile(), manager->getProfile(1));
            EXPECT_EQ(manager->getCommonProfile()->getInt("Volume"), 80);
            // The elements that follow the common profile must not end up as entries in it.
            EXPECT_FALSE(manager->getCommonProfile()->has("Profile"));
            // The second pass reads what the first one saved.
            ASSERT_TRUE(manager->saveUserProfiles());
            manager->release();
        }
    }
}

// Any bad checksum of the common file is damage, and so is a file too short for a checksum:
// warned about, and kept aside before the next save replaces it.
TEST_F(CProfileManagerTest, AnyDamageToTheCommonFileIsNoticed)
{
    const std::string good = encipherByHand(utf16le(kCommonDocument), kTestKey);
    std::string flipped = good;
    // Byte 60 is the low byte of unit (60 - 2) / 2 = 29, the 'l' in the opening Profiles tag. XOR
    // carries the flipped bit through, so it deciphers as 'm'.
    flipped[60] ^= 0x01;
    // Cutting or adding a byte shifts which four bytes count as the checksum; cutting four makes
    // the end of the data stand in for it. The last three, with 0, 1 and 3 bytes, are too short to
    // hold one.
    const std::string damages[] = {good.substr(0, good.size() - 1),
                                   good.substr(0, good.size() - 4),
                                   flipped,
                                   good + "x",
                                   "",
                                   "\x01",
                                   "abc"};
    for (const std::string& damaged : damages)
    {
        SCOPED_TRACE(damaged.size());
        // Without this the copy from the round before would still hold the name, and the next one
        // would go to a numbered name.
        std::filesystem::remove(m_folder.path() / "common/profile.dat.damaged");
        writeCommonFile(damaged);
        CProfileManager* manager = makeManager(kTestKey);
        testing::internal::CaptureStdout();
        manager->loadCommonProfiles();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(manager->isChecksumValid());
        EXPECT_NE(log.find("WRN: Common profile file"), std::string::npos) << log;
        ASSERT_TRUE(manager->saveCommonProfiles());
        EXPECT_EQ(m_folder.readFile("common/profile.dat.damaged"), damaged);
        manager->release();
    }
}

TEST_F(CProfileManagerTest, UserFileTooShortForAChecksumIsNotValid)
{
    // The sizes 0 to 3 all fall short of the four bytes of a checksum. Even an empty file clears
    // the flag, while a missing one leaves it true.
    for (const std::string damaged : {"", "\x01", "ab", "abc"})
    {
        SCOPED_TRACE(damaged.size());
        writeUserFile(damaged);
        CProfileManager* manager = makeManager(kTestKey);
        testing::internal::CaptureStdout();
        manager->loadUserProfiles();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(manager->isChecksumValid());
        EXPECT_NE(log.find("WRN: User profile file"), std::string::npos) << log;
        manager->release();
    }
}

TEST_F(CProfileManagerTest, FailedSaveIsLoggedAsAnErrorWithFileAndReason)
{
    CProfileManager* manager = makeManager(kTestKey);
    fillAsUserDocument(manager);
    // The folder is named but not created, so both saves fail with ENOENT, the reason expected in
    // the log.
    const std::string missing = (m_folder.path() / "nowhere").string();
    m_fileSystem->setUserFolder(krv::platform::fromUtf8(missing.c_str()));
    m_fileSystem->setCommonFolder(krv::platform::fromUtf8(missing.c_str()));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager->saveUserProfiles());
    EXPECT_FALSE(manager->saveCommonProfiles());
    const std::string log = testing::internal::GetCapturedStdout();
    // The reason is asked from strerror rather than written out, because its wording depends on
    // the platform.
    const std::string expected =
        "ERR: Could not save the profile file " + missing + "/profile.dat: " + std::strerror(ENOENT);
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // Both folders were set to the same path, so the two messages are alike. Searching again from
    // one past the first match finds the second.
    EXPECT_NE(log.find(expected, log.find(expected) + 1), std::string::npos) << "both files: " << log;
    EXPECT_EQ(log.find(kTestKey), std::string::npos);
    manager->release();
}

TEST_F(CProfileManagerTest, NewFilesAreTheAccountsOwnOrReadOnlyForOthers)
{
    // With a mask of 022 a file created as 0666 would also end up as 0644. A mask of 0 shows the
    // permissions that the save itself asks for.
    const mode_t saved = umask(0);
    CProfileManager* manager = makeManager(kTestKey);
    fillAsUserDocument(manager);
    EXPECT_TRUE(manager->saveUserProfiles());
    EXPECT_TRUE(manager->saveCommonProfiles());
    // The mask belongs to the whole process, so it is put back before the asserts, which could
    // leave the test early.
    umask(saved);
    struct stat info;
    ASSERT_EQ(stat((m_folder.path() / "user/profile.dat").c_str(), &info), 0);
    // 07777 keeps the permission bits and drops the file type that st_mode also carries. 0600 lets
    // the owner alone read and write; the 0644 below lets others read as well.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(stat((m_folder.path() / "common/profile.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    manager->release();
}

// Saves in the middle of play: the writer thread puts the files in place in the order they were
// handed over, a save in place or a load waits for them, and a file that could not be put in
// place is logged once the saves are finished.
TEST_F(CProfileManagerTest, BackgroundSavesLandInOrderBeforeAnySaveInPlaceOrLoad)
{
    CProfileManager* manager = makeManager(kTestKey);
    fillAsUserDocument(manager);
    CProfile* bob = manager->getProfile(1);
    // Ten saves are handed over without waiting, with the levels 20 to 29. If they landed out of
    // order, the file could end with a level other than 29.
    for (krv::s32 level = 20; level < 30; ++level)
    {
        bob->setInt("Level", level);
        bob->saveInBackground();
    }
    manager->getGlobalProfile()->setInt("Installs", 7);
    // True says that the save was accepted, not that the file is in place; the last part of this
    // test gets true for a save that fails later.
    EXPECT_TRUE(manager->saveProfileFileInBackground(manager->getGlobalProfile()));
    EXPECT_FALSE(manager->saveProfileFileInBackground(manager->getPlayerProfileDefaults()));
    // Needed before another manager reads the files, since a hand-over alone does not mean that
    // they are written.
    manager->finishBackgroundSaves();
    {
        CProfileManager* reader = makeManager(kTestKey);
        reader->loadProfiles();
        ASSERT_NE(reader->findProfile(u"Bob"), nullptr);
        EXPECT_EQ(reader->findProfile(u"Bob")->getInt("Level"), 29);
        EXPECT_EQ(reader->getGlobalProfile()->getInt("Installs"), 7);
        reader->release();
    }

    // A save in place after one handed over: the file holds the later one.
    bob->setInt("Level", 40);
    bob->saveInBackground();
    // Changed after the hand-over, so 40 belongs to the background save and 41 to the save in
    // place. If the background one landed last, the file would go back to 40.
    bob->setInt("Level", 41);
    EXPECT_TRUE(manager->saveUserProfiles());
    // Reads the level through a new manager, so the answer comes from the file and not from the
    // memory of the manager under test. -1 stands for a file without Bob.
    const auto storedLevel = [this]
    {
        CProfileManager* reader = makeManager(kTestKey);
        reader->loadUserProfiles();
        const krv::s64 level =
            reader->findProfile(u"Bob") != nullptr ? reader->findProfile(u"Bob")->getInt("Level") : -1;
        reader->release();
        return level;
    };
    EXPECT_EQ(storedLevel(), 41);
    // Loading waits for whatever is handed over: the file is in place when it returns.
    bob->setInt("Level", 42);
    bob->saveInBackground();
    manager->loadUserProfiles();
    EXPECT_EQ(storedLevel(), 42);

    const std::string missing = (m_folder.path() / "nowhere").string();
    m_fileSystem->setUserFolder(krv::platform::fromUtf8(missing.c_str()));
    testing::internal::CaptureStdout();
    // Bob is looked up again here instead of using the pointer taken before the load above.
    EXPECT_TRUE(manager->saveProfileFileInBackground(manager->findProfile(u"Bob")));
    // The failure is logged when the saves are finished, so this call has to come before the
    // captured output is fetched.
    manager->finishBackgroundSaves();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERR: Could not save the profile file " + missing +
                       "/profile.dat: " + std::strerror(ENOENT)),
              std::string::npos)
        << log;
    manager->release();
}
