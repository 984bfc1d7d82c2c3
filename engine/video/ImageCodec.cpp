/*
 * Gives the image codecs a caseless ASCII comparison and a log call whose lines a thread can
 * divert into its own array while it decodes.
 */
#include "engine/video/ImageCodec.h"

#include "engine/core/Logger.h"

namespace krv::video
{

bool equalsIgnoreAsciiCase(const core::CStringW& text, const char* ascii)
{
    const wchar* t = text.cStr();
    u32 i = 0;
    for (; ascii[i]; ++i)
    {
        wchar c = t[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<wchar>(c - u'A' + u'a');
        char a = ascii[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        // A text that ends early fails here, since its 0 differs from the letter. Going through
        // unsigned char keeps a byte above 0x7F from being sign-extended.
        if (c != static_cast<wchar>(static_cast<unsigned char>(a)))
            return false;
    }
    return t[i] == 0;
}

namespace
{
thread_local core::CArray<SImageMessage>* t_heldMessages = nullptr;
}

void logImageMessage(s32 level, const char* text, const core::CStringW& name)
{
    core::CStringW line(text);
    line.append(name);
    if (t_heldMessages != nullptr)
    {
        t_heldMessages->pushBack(SImageMessage{level, line});
        return;
    }
    core::CLogger::instance()->log(line, level);
}

void holdImageMessages(core::CArray<SImageMessage>* held)
{
    t_heldMessages = held;
}

} // namespace krv::video
