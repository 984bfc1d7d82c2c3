#pragma once

#include <cstdio>

#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "engine/core/String.h"

namespace krv::core
{

// The levels of log lines; a line is written with its level's prefix.
enum ELogLevel : s32
{
    LogDebug = 0,   // "DBG: "
    LogInfo = 1,    // "INF: "
    LogWarning = 2, // "WRN: "
    LogError = 3,   // "ERR: "
    LogUser = 4     // "USR: "
};

// The engine's one logger. Lines go to standard output; lines below the minimum level (INF at
// start) are dropped. Debug traces are switched off altogether: debug writes nothing.
class CLogger : public IReferenceCounted, public CSingleton<CLogger>
{
public:
    // Created on first use and destroyed at exit; a message after that makes a new logger.
    static CLogger* instance();

    void log(const CStringW& text, s32 level);
    // 8-bit text is widened byte by byte (sign-extended) before it is written.
    void log(const char* text, s32 level);
    void log(const CString& text, s32 level);
    void log(const wchar* text, s32 level);

    // Levels of 5 or more are ignored; a negative level lets every line through.
    void setMinLevel(s32 level);

    // Writes every later line to the file as well, as raw UTF-16 units after a byte-order mark
    // and a header. Failing to open it is not reported.
    void openLogFile(const CStringW& path, bool append);

    void debug(const CStringW&, s32) {}
    void debug(const CString&, s32) {}
    void debug(const char*, s32) {}
    void debug(const wchar*, s32) {}

private:
    friend class CSingletonHolder<CLogger>;

    CLogger();
    ~CLogger() override;

    void writeUnits(const wchar* units, u32 count);

    s32 m_minLevel = LogInfo;
    std::FILE* m_file = nullptr;
    CMutex* m_mutex = nullptr;
};

// Writes one line at the level through the engine's logger, formatted as printf formats; a text
// that may hold '%' goes in as the argument of "%s".
void logLine(s32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace krv::core
