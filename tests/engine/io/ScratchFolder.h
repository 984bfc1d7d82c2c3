#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <stdlib.h>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "krv-io-XXXXXX").string();
        if (mkdtemp(pattern.data()))
        {
            m_path = pattern;
        }
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes bytes into a file of the folder (the name is UTF-8 bytes, taken as they are).
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(m_path / name, std::ios::binary);
        out << bytes;
    }

    std::string readFile(const std::string& name) const
    {
        std::ifstream in(m_path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

// Keeps the working folder and restores it at the end.
class CWorkingFolderGuard
{
public:
    CWorkingFolderGuard() : m_saved(std::filesystem::current_path()) {}
    ~CWorkingFolderGuard()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_saved, ignored);
    }

private:
    std::filesystem::path m_saved;
};
