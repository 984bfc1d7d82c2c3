/*
 * Runs the text parsers on fixed input and calls the live system queries beside them, then checks
 * which URLs are accepted and how they are handed to the desktop's opener. The launch tests put a
 * scripted xdg-open first on PATH, so no real browser starts, and compare the arguments it wrote
 * down with the URL. PATH belongs to the whole process, so each fake opener lives in its own block
 * and puts the old value back before the next one is made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/platform/OpenUrl.h"
#include "engine/platform/SystemQueries.h"

using namespace krv;
using namespace krv::platform;

TEST(SystemQueriesTest, OsReleaseNamesTheDistribution)
{
    struct SCase
    {
        const char* text;
        const char* expected;
    };
    // PRETTY_NAME is taken when present; otherwise NAME and VERSION are joined with a space, or
    // NAME stands alone. Quotes of either kind, backslash escapes and a trailing carriage return
    // are removed.
    const SCase cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
         "(bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
        {"# comment\nNAME=Alpine\n", "Alpine"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\r\n", "Say \"hi\""},
        {"garbage without equals\n\n", ""},
        {"", ""},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(parseOsReleaseName(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(composeSystemVersionText("Debian GNU/Linux 12 (bookworm)", "Linux", "6.1.0", "x86_64"),
              "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0 x86_64)");
    // The kernel part is put in brackets only when a distribution name precedes it, and empty
    // parts leave no stray spaces.
    EXPECT_EQ(composeSystemVersionText("", "Linux", "6.1.0", ""), "Linux 6.1.0");
    EXPECT_EQ(composeSystemVersionText("Alpine", "", "", ""), "Alpine");
    EXPECT_FALSE(getSystemVersionText().empty());
}

TEST(SystemQueriesTest, CpuInfoGivesTheFirstProcessorsClock)
{
    u32 mhz = 0;
    EXPECT_TRUE(parseCpuInfoMHz("processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2399.6\n\nprocessor\t: 1\n"
                                "cpu MHz\t\t: 800.000\n",
                                mhz));
    // 2399.6 is rounded, not cut to 2399, and the second processor's 800 does not replace it.
    EXPECT_EQ(mhz, 2400u);
    EXPECT_FALSE(parseCpuInfoMHz("processor\t: 0\nBogoMIPS\t: 50.00\n", mhz));
    EXPECT_FALSE(parseCpuInfoMHz("cpu MHz\t: fast\n", mhz));
    EXPECT_FALSE(parseCpuInfoMHz("cpu MHz\t: -5\n", mhz));
    EXPECT_FALSE(parseCpuInfoMHz("", mhz));

    // The amounts differ between machines, so only their relation can be checked.
    u64 total = 0, available = 0;
    ASSERT_TRUE(getPhysicalMemory(total, available));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}

TEST(OpenUrlTest, OnlyHttpAndHttpsUrlsAreOpenable)
{
    struct SCase
    {
        const char* url;
        bool expected;
    };
    const SCase cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c&d=e", true},
        {"https://example.com/$(id);`id`", true}, // no shell sees it
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\nrm", false},
        {"", false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(isOpenableUrl(c.url), c.expected) << c.url;
    }
}

namespace
{

// A folder on PATH with a stand-in opener that records its arguments, one per line, and exits
// with the given code.
class CFakeOpener
{
public:
    explicit CFakeOpener(int exitCode)
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/krv-opener-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_record = m_folder + "/args";
        const std::string script = m_folder + "/xdg-open";
        std::ofstream out(script);
        // The arguments go to a temporary name that is then moved, so the record exists only once
        // it is complete.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << m_record << ".tmp\nmv "
            << m_record << ".tmp " << m_record << "\nexit " << exitCode << "\n";
        // Closed before use: the text must be on disk, and Linux refuses to execute a file still
        // open for writing.
        out.close();
        chmod(script.c_str(), 0700);
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "";
        // The old PATH stays behind the new folder because the script itself needs mv.
        setenv("PATH", (m_folder + ":" + m_savedPath).c_str(), 1);
    }
    ~CFakeOpener()
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        // rmdir removes only an empty folder, so both files go first.
        std::remove(m_record.c_str());
        std::remove((m_folder + "/xdg-open").c_str());
        rmdir(m_folder.c_str());
    }
    // Gives an empty string when the opener never ran, since there is no record to read.
    std::string recorded() const
    {
        std::ifstream in(m_record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_folder;
    std::string m_record;
    std::string m_savedPath;
};

} // namespace

TEST(OpenUrlTest, TheOpenerGetsTheUrlAsItsOnlyArgumentWithoutAShell)
{
    {
        CFakeOpener opener(0);
        const std::string url = "https://example.com/$(id);x'y\"z`w`";
        EXPECT_TRUE(openUrl(url));
        // One line means one argument; a shell would have expanded or split the quotes and
        // substitutions.
        EXPECT_EQ(opener.recorded(), url + "\n");
    }
    {
        CFakeOpener opener(3); // no program for the URL
        EXPECT_FALSE(openUrl("http://example.com/"));
    }
    {
        CFakeOpener opener(0);
        EXPECT_FALSE(openUrl("file:///etc/passwd"));
        EXPECT_EQ(opener.recorded(), ""); // never started
    }
}
