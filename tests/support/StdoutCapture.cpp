/*
 * Points descriptor 1 at a temporary file and keeps a duplicate of the old target to switch back
 * to.
 */
#include "tests/support/StdoutCapture.h"

#include <unistd.h>

namespace krv::test
{

CStdoutCapture::CStdoutCapture()
{
    // Text buffered before the capture still goes to the old target.
    std::fflush(stdout);
    m_file = std::tmpfile();
    m_saved = dup(1);
    dup2(fileno(m_file), 1);
}

CStdoutCapture::~CStdoutCapture()
{
    restore();
    std::fclose(m_file);
}

std::string CStdoutCapture::text()
{
    restore();
    return peek();
}

std::string CStdoutCapture::peek()
{
    std::fflush(stdout);
    std::string out;
    std::rewind(m_file);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
    {
        out.append(buffer, n);
    }
    // Descriptor 1 shares this file offset, so later output must continue from the end.
    std::fseek(m_file, 0, SEEK_END);
    return out;
}

void CStdoutCapture::restore()
{
    if (m_saved >= 0)
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
        // The destructor's call after text() then does nothing.
        m_saved = -1;
    }
}

} // namespace krv::test
