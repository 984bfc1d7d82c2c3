#pragma once

#include <cstdio>
#include <string>

namespace krv::test
{

// Sends standard output into a temporary file while it lives; text() gives what was written.
class CStdoutCapture
{
public:
    CStdoutCapture();
    ~CStdoutCapture();
    // Restores standard output first, so the capture ends here.
    std::string text();
    // What was written so far; the capture goes on.
    std::string peek();

    CStdoutCapture(const CStdoutCapture&) = delete;
    CStdoutCapture& operator=(const CStdoutCapture&) = delete;

private:
    void restore();

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

} // namespace krv::test
