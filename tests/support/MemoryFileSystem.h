#pragma once

// A file system over files held in memory, for tests and fuzz targets that load content through a
// content manager without touching the disk. Output files land in the same table when released.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "tests/support/TestFiles.h"

namespace krv::test
{

inline std::u16string toU16(const core::CStringW& text)
{
    return std::u16string(text.cStr(), text.length());
}

// An output file that grows and stores its bytes under its name when it is destroyed.
class CStoredOutputFile : public io::IOutputFile
{
public:
    CStoredOutputFile(std::map<std::u16string, std::string>& store, const core::CStringW& name)
        : m_store(store), m_name(name)
    {
    }
    ~CStoredOutputFile() override { m_store[toU16(m_name)] = m_bytes; }

    s32 write(const void* buffer, s32 count) override
    {
        if (count <= 0)
            return 0;
        m_bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return static_cast<s32>(m_bytes.size()); }
    const core::CStringW& getFileName() const override { return m_name; }

private:
    std::map<std::u16string, std::string>& m_store;
    core::CStringW m_name;
    std::string m_bytes;
};

// Files, output and XML through the table; everything else as the stub file system has it.
class CMemoryFileSystem : public CStubFileSystem
{
public:
    void add(const std::u16string& path, const std::string& content) { files[path] = content; }

    bool existFile(const core::CStringW& path, bool) override { return files.count(toU16(path)) != 0; }
    bool removeFile(const core::CStringW& path) override { return files.erase(toU16(path)) != 0; }

    io::IInputFile* openInputFile(const core::CStringW& path) override
    {
        opened.push_back(toU16(path));
        auto it = files.find(toU16(path));
        if (it == files.end())
            return nullptr;
        u8* copy = new u8[it->second.size() + 1];
        std::memcpy(copy, it->second.data(), it->second.size());
        return new io::CMemoryFile(copy, static_cast<s32>(it->second.size()), path, true);
    }
    io::IOutputFile* openOutputFile(const core::CStringW& path, bool) override
    {
        return new CStoredOutputFile(files, path);
    }

    io::CXmlDocumentReader* createXmlReader(io::IInputFile* file) override
    {
        return file != nullptr ? new io::CXmlDocumentReader(file) : nullptr;
    }
    io::CXmlDocumentReader* createXmlReader(const core::CStringW& path) override
    {
        io::IInputFile* file = openInputFile(path);
        if (file == nullptr)
            return nullptr;
        io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
        file->release();
        return reader;
    }
    io::CXmlDocumentWriter* createXmlWriter(io::IOutputFile* file) override
    {
        return new io::CXmlDocumentWriter(file);
    }
    io::CXmlDocumentWriter* createXmlWriter(const core::CStringW& path) override
    {
        io::IOutputFile* file = openOutputFile(path, false);
        io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(file);
        file->release();
        return writer;
    }

    std::map<std::u16string, std::string> files;
    std::vector<std::u16string> opened;
};

} // namespace krv::test
