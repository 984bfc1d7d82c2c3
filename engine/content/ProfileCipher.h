#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{

namespace io
{
class IInputFile;
class IOutputFile;
} // namespace io

// The cipher of the profile files. With an empty key a file is the XML document itself. With a
// key of n bytes every byte i of the document is XORed with key byte i mod n, and the CRC-32 of
// the plain document follows, least significant byte first. The key is the caller's setting:
// nothing here holds one of its own, and the key never goes into a log line.
class CProfileCipher
{
public:
    // The CRC-32 of ISO-HDLC and zlib (reflected polynomial 0xEDB88320, initial value and final
    // XOR 0xFFFFFFFF). Chained calls starting from 0 give the CRC of the bytes put together.
    static u32 crc32Update(u32 crc, const void* bytes, u32 count);

    void setKey(const core::CString& key) { m_key = key; }
    bool hasKey() const { return !m_key.isEmpty(); }

    // Copies the input, from its position to its end, into the output, enciphered. False when
    // either file is missing or the output takes fewer bytes than it is given.
    bool writeEnciphered(io::IInputFile* input, io::IOutputFile* output) const;

    // Copies the input into the output, deciphering it when plain is false and a key is set; then
    // the stored checksum is compared with the deciphered bytes and checksumValid tells whether
    // they agree. Without deciphering checksumValid is left as it is.
    void readDeciphered(io::IInputFile* input, io::IOutputFile* output, bool plain,
                        bool& checksumValid) const;

private:
    // XORs count bytes with the key, starting at key position keyPos, which advances.
    void applyKey(u8* bytes, s32 count, u32& keyPos) const;

    core::CString m_key;
};

} // namespace krv
