#include "engine/io/XmlRootWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/io/ByteFile.h"

using namespace krv;

namespace
{

io::CXmlDocumentReader* readerOver(const std::string& text)
{
    io::test::CByteFile* file = new io::test::CByteFile(std::vector<u8>(text.begin(), text.end()));
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    return reader;
}

core::CArray<core::CStringW> names(std::initializer_list<const char16_t*> list)
{
    core::CArray<core::CStringW> result;
    for (const char16_t* name : list)
    {
        result.pushBack(core::CStringW(name));
    }
    return result;
}

} // namespace

// What a reader alone passes over without a word: no element at all, another root, a cut before
// the root closes; nested elements of the root's name count against its close.
TEST(XmlRootWatchTest, TellsAWholeDocumentFromAnEmptyForeignOrCutOne)
{
    const struct
    {
        const char* text;
        io::EXmlDocumentState state;
    } cases[] = {
        {"<?xml version=\"1.0\"?><Pack><Cue/></Pack>", io::XDS_COMPLETE},
        {"<Pack/>", io::XDS_COMPLETE},
        {"<!-- before --><Other/><Pack>a</Pack>", io::XDS_COMPLETE},
        {"<Pack><Pack><Pack/></Pack></Pack>", io::XDS_COMPLETE},
        {"", io::XDS_EMPTY},
        {"  \n just text, no markup", io::XDS_EMPTY},
        {"<Profiles><Profile/></Profiles>", io::XDS_NO_ROOT},
        {"<Pack><Cue Name=\"a\"/>", io::XDS_UNCLOSED},
        {"<Pack><Pack></Pack>", io::XDS_UNCLOSED},
        {"<Pack><Cue Name=\"a", io::XDS_UNCLOSED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        io::CXmlDocumentReader* document = readerOver(c.text);
        io::CXmlRootWatch* watch = new io::CXmlRootWatch(document, core::CStringW(u"Pack"));
        document->release();
        EXPECT_EQ(watch->finish(), c.state);
        watch->release();

        // A caller reading the document itself, through to its end, is watched the same.
        document = readerOver(c.text);
        watch = new io::CXmlRootWatch(document, core::CStringW(u"Pack"));
        while (document->read())
        {
        }
        EXPECT_EQ(watch->finish(), c.state);
        watch->release();
        document->release();

        // A second watch over a document already watched follows the nodes read through it.
        document = readerOver(c.text);
        watch = new io::CXmlRootWatch(document, core::CStringW(u"Pack"));
        io::CXmlRootWatch* second = new io::CXmlRootWatch(document, core::CStringW(u"Pack"));
        EXPECT_EQ(second->finish(), c.state);
        EXPECT_EQ(watch->finish(), c.state);
        second->release();
        watch->release();
        document->release();
    }
}

TEST(XmlRootWatchTest, HandsOnTheNodesUnchangedAndReadsOnlyWhatTheCallerLeftOfTheRoot)
{
    io::CXmlDocumentReader* document =
        readerOver("<texts><phrase tag=\"a\" text=\"b\"/><x/></texts><after/>");
    io::CXmlRootWatch* watch = new io::CXmlRootWatch(document, names({u"Dictionary", u"texts"}));
    document->release();
    EXPECT_EQ(watch->getRootName(), core::CStringW(u"Dictionary"));
    ASSERT_TRUE(watch->read());
    EXPECT_EQ(watch->getNodeName(), core::CStringW(u"texts"));
    ASSERT_TRUE(watch->read());
    EXPECT_EQ(watch->getNodeType(), io::XNT_ELEMENT);
    EXPECT_TRUE(watch->isEmptyElement());
    EXPECT_EQ(watch->getAttributeValue(core::CStringW(u"text")), core::CStringW(u"b"));
    EXPECT_EQ(watch->getAttributeCount(), 2u);
    // The caller stops here; the rest of the root is read up to its close, not beyond.
    EXPECT_EQ(watch->finish(), io::XDS_COMPLETE);
    EXPECT_EQ(watch->getNodeType(), io::XNT_ELEMENT_END);
    EXPECT_EQ(watch->getNodeName(), core::CStringW(u"texts"));
    ASSERT_TRUE(watch->read());
    EXPECT_EQ(watch->getNodeName(), core::CStringW(u"after"));
    watch->release();

    // Without a reader the document is empty, and nothing breaks.
    io::CXmlRootWatch* none = new io::CXmlRootWatch(nullptr, core::CStringW(u"Pack"));
    EXPECT_FALSE(none->read());
    EXPECT_EQ(none->getNodeType(), io::XNT_NONE);
    EXPECT_EQ(none->finish(), io::XDS_EMPTY);
    none->release();
}
