/*
 * Checks the stored form CProfileCipher gives a document: with a key, the bytes are XORed with the
 * key, repeated as often as needed, and the CRC-32 of the plain document follows in four bytes,
 * lowest first; without a key the document is stored as it is. The helpers run the cipher between
 * byte files in memory and hand back the output bytes, so whole documents can be compared. The
 * validity flag is passed by reference, and where a test expects it to be cleared or left alone it
 * is first set to true.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileCipher.h"
#include "tests/engine/io/ByteFile.h"

using krv::CProfileCipher;
using krv::s32;
using krv::u32;
using krv::u8;
using krv::io::test::CByteFile;

namespace
{

// A byte file that notes how many bytes each read asked for.
class CCountingFile : public CByteFile
{
public:
    using CByteFile::CByteFile;
    // Notes the count asked for, not the count delivered, so the chunk sizes the cipher uses
    // become visible.
    s32 read(void* buffer, s32 byteCount) override
    {
        requests.push_back(byteCount);
        return CByteFile::read(buffer, byteCount);
    }
    std::vector<s32> requests;
};

// i * 7 alone would repeat after 256 bytes and make all 4096-byte chunks alike. The i / 251 part
// breaks that: byte 0 is 0, but byte 4096 is (28672 + 16) & 0xFF = 16, so a chunk repeated or out
// of place shows.
std::vector<u8> sampleDocument(std::size_t size)
{
    std::vector<u8> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<u8>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// A failed write is recorded as a test failure, but the bytes written so far are still returned.
// They are copied out before the output file is released.
std::vector<u8> encipher(const CProfileCipher& cipher, const std::vector<u8>& plain)
{
    CByteFile* input = new CByteFile(plain);
    CByteFile* output = new CByteFile();
    EXPECT_TRUE(cipher.writeEnciphered(input, output));
    std::vector<u8> stored = output->bytes;
    input->release();
    output->release();
    return stored;
}

// With plain set, the stored bytes come back undeciphered. The caller's flag goes straight to the
// cipher, so its starting value survives where the cipher does not set it.
std::vector<u8> decipher(const CProfileCipher& cipher, const std::vector<u8>& stored, bool plain, bool& valid)
{
    CByteFile* input = new CByteFile(stored);
    CByteFile* output = new CByteFile();
    cipher.readDeciphered(input, output, plain, valid);
    std::vector<u8> bytes = output->bytes;
    input->release();
    output->release();
    return bytes;
}

CProfileCipher keyed(const char* key)
{
    CProfileCipher cipher;
    cipher.setKey(key);
    return cipher;
}

} // namespace

TEST(ProfileCipherTest, Crc32IsTheZlibChecksumAndChains)
{
    const std::string check = "123456789";
    EXPECT_EQ(CProfileCipher::crc32Update(0, check.data(), 9), 0xCBF43926u);
    EXPECT_EQ(CProfileCipher::crc32Update(0, nullptr, 0), 0u);
    // The checksum of "1234" is the starting value for "56789", and the result must equal that of
    // one pass over all nine digits.
    const u32 first = CProfileCipher::crc32Update(0, check.data(), 4);
    EXPECT_EQ(CProfileCipher::crc32Update(first, check.data() + 4, 5), 0xCBF43926u);
}

TEST(ProfileCipherTest, WithoutKeyTheStoredFileIsTheDocument)
{
    const CProfileCipher cipher;
    const std::vector<u8> document = sampleDocument(9000);
    EXPECT_EQ(encipher(cipher, document), document);
    bool valid = false;
    EXPECT_EQ(decipher(cipher, document, false, valid), document);
    EXPECT_FALSE(valid) << "no checksum is checked without a key";
}

TEST(ProfileCipherTest, WithKeyBytesAreXoredAcrossChunksAndCrcFollows)
{
    const char* key = "abcdefghijklmnopqrstuvwxyz0123456789";
    const CProfileCipher cipher = keyed(key);
    // 35 and 36 lie around the length of the 36-byte key, 4095 to 4097 around one chunk, and 8292
    // needs a third chunk.
    for (std::size_t size : {0u, 1u, 35u, 36u, 4095u, 4096u, 4097u, 8192u + 100u})
    {
        SCOPED_TRACE(size);
        const std::vector<u8> document = sampleDocument(size);
        const std::vector<u8> stored = encipher(cipher, document);
        ASSERT_EQ(stored.size(), size + 4);
        for (std::size_t i = 0; i < size; ++i)
        {
            // The key position runs on across chunks: byte 4096 uses key[4096 % 36] = key[28],
            // which is '2'. Starting the key again at each chunk would use 'a' there.
            ASSERT_EQ(stored[i], document[i] ^ static_cast<u8>(key[i % 36])) << i;
        }
        // The checksum is taken over the plain document, not over the enciphered bytes.
        const u32 crc = CProfileCipher::crc32Update(0, document.data(), static_cast<u32>(size));
        EXPECT_EQ(stored[size], crc & 0xFF);
        EXPECT_EQ(stored[size + 3], crc >> 24);

        // Enciphering the data part again gives the document back.
        const std::vector<u8> dataPart(stored.begin(), stored.end() - 4);
        // This call appends a checksum of its own, so the resize below cuts those four bytes off
        // before comparing.
        std::vector<u8> again = encipher(cipher, dataPart);
        again.resize(size);
        EXPECT_EQ(again, document);

        bool valid = false;
        EXPECT_EQ(decipher(cipher, stored, false, valid), document);
        EXPECT_TRUE(valid);
    }
}

TEST(ProfileCipherTest, A4096ByteDocumentIsReadInOneLastRead)
{
    const CProfileCipher cipher = keyed("k3y");
    const std::vector<u8> document = sampleDocument(4096);
    // The stored file has 4100 bytes, so the data fills one chunk exactly; an extra empty data
    // read before the checksum would show in the requests.
    CCountingFile* input = new CCountingFile(encipher(cipher, document));
    CByteFile* output = new CByteFile();
    bool valid = false;
    cipher.readDeciphered(input, output, false, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(output->bytes, document);
    // One data read of 4096, then the checksum.
    EXPECT_EQ(input->requests, (std::vector<s32>{4096, 4}));
    input->release();
    output->release();
}

TEST(ProfileCipherTest, DamageOrMissingChecksumIsReported)
{
    const CProfileCipher cipher = keyed("secret");
    const std::vector<u8> document = sampleDocument(5000);
    std::vector<u8> stored = encipher(cipher, document);
    bool valid = true;

    std::vector<u8> flipped = stored;
    // Byte 4500 lies in the second chunk, so the checksum has to cover more than the first.
    flipped[4500] ^= 0x01;
    decipher(cipher, flipped, false, valid);
    EXPECT_FALSE(valid);

    std::vector<u8> badCrc = stored;
    // Only the checksum is changed here, so the document still comes out whole while the flag is
    // cleared.
    badCrc.back() ^= 0x80;
    valid = true;
    EXPECT_EQ(decipher(cipher, badCrc, false, valid), document);
    EXPECT_FALSE(valid);

    // A plain read copies the stored bytes as they are and leaves the flag alone.
    valid = true;
    EXPECT_EQ(decipher(cipher, stored, true, valid), stored);
    EXPECT_TRUE(valid);

    // A file shorter than its checksum holds no data and no checksum: never valid, though the
    // checksum of nothing is 0.
    for (const std::vector<u8>& tooShort : {std::vector<u8>{}, std::vector<u8>{0}, std::vector<u8>{0, 0, 0}})
    {
        valid = true;
        EXPECT_TRUE(decipher(cipher, tooShort, false, valid).empty());
        EXPECT_FALSE(valid) << tooShort.size();
    }
    valid = true;
    // Four bytes are all checksum and no data: they read as 0x04030201, which is not the 0 of an
    // empty document.
    EXPECT_TRUE(decipher(cipher, {1, 2, 3, 4}, false, valid).empty());
    EXPECT_FALSE(valid);
}

TEST(ProfileCipherTest, ShortWriteIsAFailure)
{
    class CFullFile : public CByteFile
    {
    public:
        s32 write(const void* buffer, s32 byteCount) override
        {
            // Takes at most ten bytes of a request, like a disk that is filling up, so a larger
            // write comes back short.
            return CByteFile::write(buffer, byteCount > 10 ? 10 : byteCount);
        }
    };
    const CProfileCipher cipher = keyed("k");
    CByteFile* input = new CByteFile(sampleDocument(100));
    CFullFile* output = new CFullFile();
    EXPECT_FALSE(cipher.writeEnciphered(input, output));
    EXPECT_FALSE(cipher.writeEnciphered(nullptr, output));
    input->release();
    output->release();
}
