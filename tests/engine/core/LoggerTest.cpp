/*
 * Checks what the logger writes to the console and to its log file. The logger is one object
 * shared by the whole process, so its minimum level and open file last from call to call; each
 * test captures stdout before it logs. Console lines are bytes ending in \r\n, file lines are
 * UTF-16LE units ending in \r alone, and each successful opening of the file writes a byte order
 * mark and a dated header.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "engine/core/Logger.h"
#include "tests/support/StdoutCapture.h"

using krv::core::CLogger;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::CStdoutCapture;

namespace
{

// Resets the level on both sides, because tests change it on the shared logger. Level 1 hides
// messages of level 0.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { CLogger::instance()->setMinLevel(1); }
    void TearDown() override { CLogger::instance()->setMinLevel(1); }
};

// Binary mode keeps zero bytes and carriage returns as they are. A file that cannot be opened
// gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The UTF-16LE bytes of an ASCII text.
std::string utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
    {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

} // namespace

TEST_F(LoggerTest, LinesCarryTheirPrefixAndEndInCarriageReturnLineFeed)
{
    CStdoutCapture capture;
    CLogger* logger = CLogger::instance();
    logger->log("hidden", 0);
    logger->log("shown", 1);
    logger->log(CString("careful"), 2);
    logger->log(CStringW(u"Failed to initialize game"), 3);
    logger->log(u"from the user", 4);
    EXPECT_EQ(capture.text(), "INF: shown\r\nWRN: careful\r\nERR: Failed to initialize game\r\n"
                              "USR: from the user\r\n");
}

TEST_F(LoggerTest, PercentSignsAreWrittenVerbatim)
{
    CStdoutCapture capture;
    // As a printf format this text would read arguments that were not passed, and %n would write
    // through one.
    CLogger::instance()->log("100% of %s and %d%n", 1);
    EXPECT_EQ(capture.text(), "INF: 100% of %s and %d%n\r\n");
}

TEST_F(LoggerTest, MinimumLevelAndDebugTraces)
{
    CStdoutCapture capture;
    CLogger* logger = CLogger::instance();
    // The value 5 does not take effect: the level from SetUp stays, and the level 1 message still
    // appears.
    logger->setMinLevel(5);
    logger->log("still at info", 1);
    logger->setMinLevel(0);
    logger->log("now visible", 0);
    for (int level = -1; level <= 5; ++level)
    {
        logger->debug("never", level);
        logger->debug(CStringW(u"never"), level);
    }
    logger->setMinLevel(3);
    logger->log("dropped", 2);
    // Negative minimums do count: had 3 stayed in force, the message at -3 would be dropped. Its
    // prefix is the nearest one, DBG.
    logger->setMinLevel(-4);
    logger->log("anything goes", -3);
    EXPECT_EQ(capture.text(), "INF: still at info\r\nDBG: now visible\r\nDBG: anything goes\r\n");
}

TEST_F(LoggerTest, OutOfRangeLevelTakesTheNearestPrefix)
{
    CStdoutCapture capture;
    CLogger::instance()->log("beyond", 9);
    EXPECT_EQ(capture.text(), "USR: beyond\r\n");
}

TEST_F(LoggerTest, WidenedBytesAndWideTextReachTheConsole)
{
    CStdoutCapture capture;
    CLogger* logger = CLogger::instance();
    // The byte 0xE9 widens to the unit 0xFFE9, which goes back out as the same byte, so 8-bit
    // UTF-8 text (here "é" as C3 A9) survives the round trip.
    logger->log("caf\xC3\xA9 \xE9", 1);
    // Real wide text is written as UTF-8; an unpaired surrogate as U+FFFD.
    const krv::wchar wide[] = {u'\u00E9', u'\u20AC', 0xD83D, 0xDE00, 0xDC00, 0};
    logger->log(wide, 1);
    // 0xD83D and 0xDE00 form a pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98
    // 80. The lone 0xDC00 becomes EF BF BD.
    EXPECT_EQ(capture.text(),
              "INF: caf\xC3\xA9 \xE9\r\nINF: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\r\n");
}

TEST_F(LoggerTest, LogFileHoldsMarkHeaderAndRawUnits)
{
    const std::string path = ::testing::TempDir() + "krv_logger_test.log";
    std::remove(path.c_str());
    CStringW widePath(CString(path.c_str()));
    CLogger* logger = CLogger::instance();
    {
        CStdoutCapture capture;
        logger->openLogFile(widePath, false);
        logger->log("first line", 1);
        logger->log("\xE9", 2);
        logger->log("dropped", 0);
    }
    const std::string dashes(63, '-');
    const std::regex header("\r" + dashes +
                            "\rLogging started, [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r" +
                            dashes + "\r");
    // Undoes the widening for the regular expression; a unit with a nonzero high byte becomes '?',
    // which the header pattern does not accept.
    auto narrow = [](const std::string& bytes)
    {
        std::string out;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            out.push_back(bytes[i + 1] == '\0' ? bytes[i] : '?');
        }
        return out;
    };

    // The logger has not been told to close the file, so log() must already have written the lines
    // out.
    std::string content = readFile(path);
    ASSERT_GE(content.size(), 2u);
    EXPECT_EQ(content.substr(0, 2), "\xFF\xFE");
    // The byte E9 is widened to FFE9 and stored low byte first, as E9 FF. The length 4 is needed
    // because the literal holds a zero byte that would otherwise end it.
    const std::string lines = utf16("INF: first line\r") + utf16("WRN: ") + std::string("\xE9\xFF\r\0", 4);
    ASSERT_GT(content.size(), 2 + lines.size());
    EXPECT_TRUE(std::regex_match(narrow(content.substr(2, content.size() - 2 - lines.size())), header));
    EXPECT_EQ(content.substr(content.size() - lines.size()), lines);

    // Appending keeps what is there and adds a new mark and header.
    {
        CStdoutCapture capture;
        logger->openLogFile(widePath, true);
        logger->log("second", 1);
    }
    std::string appended = readFile(path);
    ASSERT_GT(appended.size(), content.size());
    EXPECT_EQ(appended.substr(0, content.size()), content);
    const std::string tail = appended.substr(content.size());
    EXPECT_EQ(tail.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(tail.substr(tail.size() - utf16("INF: second\r").size()), utf16("INF: second\r"));
    EXPECT_TRUE(
        std::regex_match(narrow(tail.substr(2, tail.size() - 2 - utf16("INF: second\r").size())), header));

    // Opening anew without append empties the file.
    {
        CStdoutCapture capture;
        logger->openLogFile(widePath, false);
    }
    // Only a mark and a header remain, so the file is shorter than when it also held two lines.
    EXPECT_LT(readFile(path).size(), content.size());
    std::remove(path.c_str());
}

TEST_F(LoggerTest, UnopenableLogFileIsIgnored)
{
    CStdoutCapture capture;
    CLogger* logger = CLogger::instance();
    logger->openLogFile(CStringW(u"/nonexistent-folder/x/y.log"), false);
    logger->log("console only", 1);
    EXPECT_EQ(capture.text(), "INF: console only\r\n");
}

TEST(LoggerLifetime, DestroyedLoggerIsMadeAnewOnTheNextMessage)
{
    CLogger* first = CLogger::instance();
    EXPECT_EQ(CLogger::instance(), first);
    // The pointer first dangles from here on. It is not compared with second, because the new
    // object may get the same address.
    krv::core::CSingletonHolder<CLogger>::destroySingleton();
    CStdoutCapture capture;
    CLogger* second = CLogger::instance();
    ASSERT_NE(second, nullptr);
    second->log("after exit", 1);
    EXPECT_EQ(capture.text(), "INF: after exit\r\n");
}
