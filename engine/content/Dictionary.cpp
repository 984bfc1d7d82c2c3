/*
 * Looks up texts by key, fills references and parameters into them, and reads pairs of key and
 * text from XML. Both substitutions copy the unchanged stretches of the source in runs: runStart
 * marks the first unit not yet copied, and appendRange copies the run when a marker is met and
 * once more at the end. Loading is a single forward pass: load finds the root of a layout, and the
 * method for that layout moves the same XML reader on to the end of the element, storing through
 * set.
 */
#include "engine/content/Dictionary.h"

#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"

namespace krv
{

namespace
{

// Appends the units [begin, end) of text.
void appendRange(core::CStringW& result, const core::CStringW& text, u32 begin, u32 end)
{
    // Two markers side by side leave an empty run, which adds nothing.
    if (end > begin)
    {
        result.append(text.subString(begin, static_cast<s32>(end - begin)));
    }
}

} // namespace

core::CStringW CDictionary::expand(const core::CStringW& text) const
{
    core::CStringW result;
    const wchar* units = text.cStr();
    const u32 count = text.length();
    u32 runStart = 0;
    // The last unit never opens a reference, so a '%' there is kept as it stands.
    u32 i = 0;
    while (i + 1 < count)
    {
        if (units[i] != u'%')
        {
            ++i;
            continue;
        }
        if (units[i + 1] == u'%')
        {
            // A doubled '%' stands for one.
            appendRange(result, text, runStart, i + 1);
            // For "a%%b" the run "a%" was copied with the first '%', and the scan goes on at 'b'.
            i += 2;
            runStart = i;
            continue;
        }
        u32 close = i + 1;
        while (close < count && units[close] != u'%')
        {
            ++close;
        }
        if (close == count)
        {
            // No closing '%': a lone percent sign in running text, such as "50% off". It and the
            // rest of the text stay as written rather than being lost.
            break;
        }
        // In "Hi %name%!" i is 3 and close is 8: "Hi " is copied, the four units from 4 on are the
        // key, and the scan goes on at 9 with '!'.
        appendRange(result, text, runStart, i);
        // The looked-up text goes straight into the result without being scanned, so a text that
        // refers to itself cannot loop.
        result.append(lookup(core::CString(text.subString(i + 1, static_cast<s32>(close - i - 1)))));
        i = close + 1;
        runStart = i;
    }
    appendRange(result, text, runStart, count);
    return result;
}

core::CStringW CDictionary::lookup(const core::CString& key) const
{
    const auto* node = m_texts.findNode(key);
    if (node != nullptr)
    {
        return node->value;
    }
    // The reference is rebuilt from the 8-bit key, so an unknown ASCII key comes out of expand
    // just as it was written.
    core::CStringW reference(u"%");
    reference.append(core::CStringW(key));
    reference.append(u'%');
    return reference;
}

core::CStringW CDictionary::format(const core::CString& key, const core::CStringW& p1,
                                   const core::CStringW& p2, const core::CStringW& p3,
                                   const core::CStringW& p4) const
{
    // Held in a local because units points into it until the last run is copied.
    const core::CStringW text = lookup(key);
    const core::CStringW* parameters[4] = {&p1, &p2, &p3, &p4};
    const wchar* units = text.cStr();
    const u32 count = text.length();
    core::CStringW result;
    u32 runStart = 0;
    u32 used = 0;
    // The limit on used keeps the index inside parameters. "#p of #p" with the parameters 3 and 10
    // gives "3 of 10".
    for (u32 b = 0; b + 1 < count && used < 4;)
    {
        if (units[b] == u'#' && (units[b + 1] == u'p' || units[b + 1] == u'P'))
        {
            appendRange(result, text, runStart, b);
            result.append(*parameters[used++]);
            b += 2;
            runStart = b;
        }
        else
        {
            ++b;
        }
    }
    appendRange(result, text, runStart, count);
    return result;
}

void CDictionary::set(const core::CString& key, const core::CStringW& text)
{
    m_texts[key] = text;
}

void CDictionary::clear()
{
    m_texts.clear();
}

bool CDictionary::load(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        core::CLogger::instance()->log("Dictionary: no document to read", core::LogWarning);
        return false;
    }
    // Elements with other names are stepped over, but a layout nested inside one of them is still
    // found.
    while (reader->read())
    {
        if (reader->getNodeType() != io::XNT_ELEMENT)
        {
            continue;
        }
        const core::CStringW& name = reader->getNodeName();
        if (name == u"Dictionary")
        {
            // Comes back with the reader on the closing tag or at the end of the document, so this
            // loop goes on behind the layout.
            readDictionaryLayout(reader);
        }
        else if (name == u"texts")
        {
            readTextsLayout(reader);
        }
    }
    return true;
}

void CDictionary::readDictionaryLayout(io::IXmlDocumentReader* reader)
{
    core::CString key;
    // True from an entry with a key until its text arrives; text outside that span is ignored.
    bool awaitingText = false;
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT)
        {
            if (reader->getNodeName() == u"s")
            {
                key = core::CString(reader->getAttributeValue(core::CStringW(u"n")));
                // A self-closing entry delivers no element end, so it sets nothing by itself: a
                // text that arrives before the next entry becomes its text, as dictionaries
                // written for this reader expect.
                awaitingText = !key.isEmpty();
            }
        }
        else if (type == io::XNT_TEXT)
        {
            if (awaitingText)
            {
                set(key, reader->getNodeText());
                // Only the first text node of an entry counts; a further one in the same entry is
                // passed over.
                awaitingText = false;
            }
        }
        else if (type == io::XNT_ELEMENT_END)
        {
            const core::CStringW& name = reader->getNodeName();
            if (name == u"s")
            {
                // An entry with an end tag but no text stores an empty text, so lookup finds the
                // key instead of showing its reference.
                if (awaitingText)
                {
                    set(key, core::CStringW());
                    awaitingText = false;
                }
            }
            else if (name == u"Dictionary")
            {
                return;
            }
        }
    }
}

void CDictionary::readTextsLayout(io::IXmlDocumentReader* reader)
{
    // Key and text both sit in attributes here, so a self-closing phrase is complete and no state
    // is carried between nodes.
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT && reader->getNodeName() == u"phrase")
        {
            set(core::CString(reader->getAttributeValue(core::CStringW(u"tag"))),
                reader->getAttributeValue(core::CStringW(u"text")));
        }
        else if (type == io::XNT_ELEMENT_END && reader->getNodeName() == u"texts")
        {
            return;
        }
    }
}

} // namespace krv
