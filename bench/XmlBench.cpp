// Reading a scene-like document of about 10 MB node by node, touching every attribute: our XML
// reader beside expat and pugixml doing the same work on the same bytes, in UTF-8 and in UTF-16LE.
// pugixml builds its tree from a copy of the bytes, as our reader decodes its own copy, and is then
// walked in document order.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/io/MemoryFile.h"
#include "engine/io/XmlReader.h"

using namespace krv;

namespace
{

// Counted in UTF-16 units, not bytes: about 10 MB once encoded as UTF-8, but about 20 MB as
// UTF-16LE.
constexpr std::size_t kTargetUnits = 10u * 1024u * 1024u;

// Each byte becomes one unit, so this suits ASCII text only; UTF-8 sequences would be split. Going
// through unsigned char stops bytes from 0x80 up from being sign-extended: 0xE9 gives 0x00E9, not
// 0xFFE9.
std::u16string widen(const char* text)
{
    std::u16string s;
    while (*text)
        s += static_cast<char16_t>(static_cast<unsigned char>(*text++));
    return s;
}

// Nested SceneNode elements with Name, Position, Color and other attributes, property lists,
// texts with an entity or an accented letter now and then: the shape of the game's scene files.
const std::u16string& sceneDocument()
{
    static const std::u16string doc = []
    {
        std::u16string s;
        // The loop checks the size only between groups, so the last group runs past the target.
        // The extra 4096 units hold that group and the closing tag without a reallocation.
        s.reserve(kTargetUnits + 4096);
        // The declaration names no encoding, so the same text serves both encoders and the byte
        // order mark tells the parsers which one they got.
        s += u"<?xml version=\"1.0\"?>\r\n<SceneNode Type=\"GSceneNode\" Name=\"Scene\">\r\n";
        unsigned n = 0;
        char line[512];
        while (s.size() < kTargetUnits)
        {
            const unsigned group = n++;
            // Everything derives from the group number, so each run builds the same document. The
            // product wraps at 32 bits and the mask keeps the low 24, which always fit the six hex
            // digits: group 1 gives 2654435761 = 0x9E3779B1, so the colour is "ff3779b1".
            std::snprintf(line, sizeof line,
                          "\t<SceneNode Type=\"SpriteNode\" Name=\"Group%u\" Position=\"%u.5;%u;0\" "
                          "Color=\"ff%06x\" Visible=\"true\">\r\n\t\t<Properties>\r\n"
                          "\t\t\t<float Name=\"Alpha\" Value=\"0.%u\" />\r\n"
                          "\t\t\t<string Name=\"Texture\" Value=\"images/ui/button_%u.png\" />\r\n"
                          "\t\t</Properties>\r\n",
                          group, group % 800, group % 600, group * 2654435761u & 0xFFFFFF, group % 10,
                          group % 37);
            s += widen(line);
            for (unsigned child = 0; child < 6; ++child)
            {
                std::snprintf(line, sizeof line,
                              "\t\t<SceneNode Type=\"TextNode\" Name=\"Label%u_%u\" Position=\"%u;%u.25;1\" "
                              "Color=\"ff%06x\" Font=\"fonts/main.kfnt\" Align=\"center\" Scale=\"1;1\">",
                              group, child, child * 40, group % 500, (group + child) * 40503u & 0xFFFFFF);
                s += widen(line);
                // Children 0 and 3 of each group get the text with an entity and accents. It is
                // written as a UTF-16 literal because widen cannot carry it.
                if (child % 3 == 0)
                    s += u"Caf\u00E9 &amp; cr\u00E8me";
                else
                    s += widen("Press the button to continue");
                s += u"</SceneNode>\r\n";
            }
            s += u"\t\t<!-- end of group -->\r\n\t</SceneNode>\r\n";
        }
        s += u"</SceneNode>\r\n";
        return s;
    }();
    return doc;
}

// Starts with the UTF-8 byte order mark, then encodes each unit by itself in one, two or three
// bytes. This requires text without surrogate pairs, which holds for sceneDocument. For example,
// 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
std::string encodeUtf8(const std::u16string& text)
{
    std::string out = "\xEF\xBB\xBF";
    for (char16_t c : text)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes the mark FF FE and then each unit low byte first, so 0xE9 becomes E9 00.
std::string encodeUtf16le(const std::u16string& text)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : text)
    {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Encoded once and kept. The benchmarks pass it as an argument to run, so the work is done before
// the timing loop starts.
const std::string& utf8Bytes()
{
    static const std::string bytes = encodeUtf8(sceneDocument());
    return bytes;
}

const std::string& utf16Bytes()
{
    static const std::string bytes = encodeUtf16le(sceneDocument());
    return bytes;
}

// What both readers compute: element and attribute counts, and every unit of every name,
// value and text folded into a checksum, so that nothing can be skipped.
struct SWork
{
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t sum = 0;
};

// The checksum depends on order and wraps on overflow: "ab" from zero gives 97 * 31 + 98 = 3105.
// It works on code units, so an accented letter adds one step as char16_t but two as UTF-8 chars;
// sums from readers with different unit types are not comparable.
template <typename C>
inline void fold(SWork& work, const C* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        work.sum = work.sum * 31 + static_cast<std::size_t>(text[i]);
}

SWork readWithOurReader(const std::string& bytes)
{
    SWork work;
    // The document's bytes as a readable file, as an archive entry gives them; it only reads them.
    io::CMemoryFile* file = new io::CMemoryFile(const_cast<char*>(bytes.data()),
                                                static_cast<s32>(bytes.size()), core::CStringW(), false);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    while (reader->read())
    {
        switch (reader->getNodeType())
        {
            case io::XNT_ELEMENT:
            {
                ++work.elements;
                fold(work, reader->getNodeName().cStr(), reader->getNodeName().length());
                const u32 count = reader->getAttributeCount();
                work.attributes += count;
                for (u32 i = 0; i < count; ++i)
                {
                    const core::CStringW& name = reader->getAttributeName(i);
                    const core::CStringW& value = reader->getAttributeValue(i);
                    fold(work, name.cStr(), name.length());
                    fold(work, value.cStr(), value.length());
                }
                break;
            }
            // Closing names are folded as well as opening ones, as onEnd and foldTree do. Text
            // also comes through getNodeName, so both cases share the fold.
            case io::XNT_ELEMENT_END:
            case io::XNT_TEXT:
                fold(work, reader->getNodeName().cStr(), reader->getNodeName().length());
                break;
            default:
                break;
        }
    }
    reader->release();
    return work;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts)
{
    SWork& work = *static_cast<SWork*>(data);
    ++work.elements;
    fold(work, name, std::strlen(name));
    // Expat passes names and values alternately and ends the array with a null, so an element
    // without attributes skips the loop.
    for (; atts[0]; atts += 2)
    {
        ++work.attributes;
        fold(work, atts[0], std::strlen(atts[0]));
        fold(work, atts[1], std::strlen(atts[1]));
    }
}

void XMLCALL onEnd(void* data, const XML_Char* name)
{
    SWork& work = *static_cast<SWork*>(data);
    fold(work, name, std::strlen(name));
}

// The text is not null-terminated, so the length must be used. Expat may deliver one text in
// several pieces, for instance around an entity; folding them in turn gives the same sum as
// folding the whole.
void XMLCALL onText(void* data, const XML_Char* text, int length)
{
    fold(*static_cast<SWork*>(data), text, static_cast<std::size_t>(length));
}

SWork readWithExpat(const std::string& bytes)
{
    SWork work;
    // A null encoding lets expat detect it from the bytes. The handlers receive UTF-8 either way,
    // so the UTF-16LE run includes that conversion.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &work);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    // The final 1 marks this as the last piece, so the whole document is parsed in one call and
    // the handlers have all run when it returns.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR)
        std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
    XML_ParserFree(parser);
    return work;
}

// Folds the name, attributes, children and then the name again, the order in which expat reports
// them. The recursion goes as deep as the elements nest, four levels in this document. Whitespace
// between elements is missing here, since pugixml drops it by default while expat reports it.
void foldTree(SWork& work, const pugi::xml_node& parent)
{
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
    {
        if (node.type() == pugi::node_element)
        {
            ++work.elements;
            const char* name = node.name();
            fold(work, name, std::strlen(name));
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            {
                ++work.attributes;
                fold(work, a.name(), std::strlen(a.name()));
                fold(work, a.value(), std::strlen(a.value()));
            }
            foldTree(work, node);
            fold(work, name, std::strlen(name));
        }
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        {
            fold(work, node.value(), std::strlen(node.value()));
        }
    }
}

SWork readWithPugixml(const std::string& bytes)
{
    SWork work;
    pugi::xml_document document;
    // load_buffer parses a private copy, leaving the shared bytes intact for the next iteration,
    // and detects the encoding itself.
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
    if (!result)
        std::fprintf(stderr, "pugixml: %s\n", result.description());
    foldTree(work, document);
    return work;
}

// The reader is a template argument, so each one gets its own timing loop with a direct call.
template <SWork (*Read)(const std::string&)>
void run(benchmark::State& state, const std::string& bytes)
{
    SWork work;
    for (auto _ : state)
    {
        // Assigned rather than added up, so the element and attribute counters describe one
        // reading however many iterations run.
        work = Read(bytes);
        benchmark::DoNotOptimize(work.sum);
    }
    // Counts input bytes. The UTF-16LE input is about twice as large for the same content, so
    // compare the two encodings by time per iteration rather than by bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["elements"] = static_cast<double>(work.elements);
    state.counters["attributes"] = static_cast<double>(work.attributes);
    state.counters["MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void BM_OurReaderUtf8(benchmark::State& state)
{
    run<readWithOurReader>(state, utf8Bytes());
}
void BM_ExpatUtf8(benchmark::State& state)
{
    run<readWithExpat>(state, utf8Bytes());
}
void BM_PugixmlUtf8(benchmark::State& state)
{
    run<readWithPugixml>(state, utf8Bytes());
}
void BM_OurReaderUtf16le(benchmark::State& state)
{
    run<readWithOurReader>(state, utf16Bytes());
}
void BM_ExpatUtf16le(benchmark::State& state)
{
    run<readWithExpat>(state, utf16Bytes());
}

void BM_PugixmlUtf16le(benchmark::State& state)
{
    run<readWithPugixml>(state, utf16Bytes());
}

// The three readers of one encoding are registered together and share one byte string, so their
// times can be compared directly.
BENCHMARK(BM_OurReaderUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurReaderUtf16le)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatUtf16le)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlUtf16le)->Unit(benchmark::kMillisecond);

} // namespace
