/*
 * Checks the ordered list of named, shared, typed values that properties are kept in, and its
 * reading from and writing to XML. Tests fill a collection by name or from a document, then
 * compare it as "name=text" strings, which show order, duplicates and missing values at once.
 * Names may repeat, and lookups by name go to the last entry. Reading needs a reader already
 * standing on the enclosing element and empties the collection first; writing skips entries
 * without a value. Values and collections are reference counted, so each creation needs its
 * matching release.
 */
#include "engine/properties/PropertyCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypes.h"
#include "tests/engine/properties/PropertyTestSupport.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

using namespace krv;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::text;

namespace
{

// The collection the test owns, released at the end of the scope.
struct SCollection
{
    // Takes over the reference that comes with the new object, and the destructor gives it back.
    explicit SCollection(content::CContentManager* owner = nullptr)
        : collection(new CPropertyCollection(owner))
    {
    }
    ~SCollection() { collection->release(); }
    // A copy would release the same reference a second time, so copying is ruled out.
    SCollection(const SCollection&) = delete;
    SCollection& operator=(const SCollection&) = delete;
    CPropertyCollection* operator->() const { return collection; }

    CPropertyCollection* collection;
};

// "name=text" for every entry in order; a missing value shows as "name=<none>".
std::vector<std::string> entries(const CPropertyCollection* collection)
{
    // Walks by index, not by name, because a lookup by name would show only the last of several
    // equal names.
    std::vector<std::string> out;
    for (u32 i = 0; i < collection->getCount(); ++i)
    {
        const CPropertyDataPtr value = collection->getAt(static_cast<s32>(i));
        out.push_back(text(collection->getNameAt(static_cast<s32>(i))) + "=" +
                      (value ? text(value->toString()) : std::string("<none>")));
    }
    return out;
}

// Puts a new reader on the first element of the document, since readXml starts from the element
// the reader stands on. The reader is released whatever the outcome, and the answer of readXml is
// passed on.
bool readDocument(CPropertyCollection* collection, const std::string& document, bool match = false,
                  const CStringW& elementName = CStringW::getEmpty())
{
    io::CXmlDocumentReader* reader = test::readerOnFirstElement(document);
    const bool result = collection->readXml(reader, match, elementName);
    reader->release();
    return result;
}

std::u16string written(const CPropertyCollection* collection, bool writeHeader = false,
                       const CStringW& elementName = CStringW::getEmpty(), bool writeElement = true)
{
    test::CWrittenXml xml;
    // Uses EXPECT because ASSERT can't be used in a function that returns a value; after a failure
    // the text so far is still returned.
    EXPECT_TRUE(collection->writeXml(xml.writer, writeHeader, elementName, writeElement));
    return xml.units();
}

using Entries = std::vector<std::string>;

} // namespace

TEST(PropertyDataPtrTest, AdoptsCopiesAndDrops)
{
    // A new value starts with a count of 1, which the first pointer takes over. The extra
    // reference makes it 2 and keeps the object alive to be looked at after the pointers are gone.
    CPropertyDataInt* value = new CPropertyDataInt(7);
    value->addReference(); // the test's own, to watch the count
    {
        CPropertyDataPtr first(value);
        EXPECT_EQ(value->getReferenceCount(), 2); // adopted without a new reference
        CPropertyDataPtr second(first);
        EXPECT_EQ(value->getReferenceCount(), 3);
        second = first; // the same value: nothing changes
        EXPECT_EQ(value->getReferenceCount(), 3);
        // Assigning another value drops the reference to the old one, from 3 to 2, and adopts the
        // new float.
        second = CPropertyDataPtr(new CPropertyDataFloat(1.0f));
        EXPECT_EQ(value->getReferenceCount(), 2);
        // The float has a single reference here. An assignment that released the old value before
        // taking the new one would destroy it.
        const CPropertyDataPtr& alias = second;
        second = alias; // self-assignment keeps the value
        ASSERT_TRUE(second);
        EXPECT_EQ(second->getTypeId(), EPT_FLOAT);

        const CPropertyDataPtr copy = first.clone();
        EXPECT_NE(copy.get(), value);
        EXPECT_TRUE(copy->equals(value));
        EXPECT_EQ(copy->getReferenceCount(), 1);

        first.reset();
        EXPECT_TRUE(!first);
        // The other pointer holds the float by now, so emptying this one leaves only the test's
        // own reference.
        EXPECT_EQ(value->getReferenceCount(), 1);
        EXPECT_TRUE(!CPropertyDataPtr().clone());
    }
    EXPECT_EQ(value->getReferenceCount(), 1);
    // The last reference is dropped here, and release answers true for it.
    EXPECT_TRUE(value->release());
}

// set and its typed forms change the last entry of a name where it stands, or append one if the
// name is new. add appends in every case, which is how duplicates arise.
TEST(PropertyCollectionTest, SetReplacesInPlaceAddAppendsAndLookupsFindTheLastEntry)
{
    SCollection c;
    c->setInt("A", 1);
    c->setInt("B", 2);
    c->setFloat("A", 0.5f); // keeps its place, changes its type
    c->setBool("C", true);
    EXPECT_EQ(entries(c.collection), (Entries{"A=0.5", "B=2", "C=true"}));

    c->add(CString("B"), makePropertyData(3));
    EXPECT_EQ(entries(c.collection), (Entries{"A=0.5", "B=2", "C=true", "B=3"}));
    // The entry found is the appended one at index 3, not the first B at index 1.
    EXPECT_EQ(c->indexOf("B"), 3);
    EXPECT_EQ(c->getInt("B"), 3);
    c->set(CString("B"), makePropertyData(4)); // replaces the last B only
    EXPECT_EQ(entries(c.collection), (Entries{"A=0.5", "B=2", "C=true", "B=4"}));

    // Removing the last B lets the name find the first one again.
    c->remove(CString("B"));
    // Lookups must fall back to the earlier duplicate, so removing a name may not simply forget
    // it.
    EXPECT_EQ(c->indexOf("B"), 1);
    EXPECT_EQ(c->getInt("B"), 2);

    // Removing the first entry moves the others down; names still find them.
    c->removeAt(0);
    EXPECT_EQ(entries(c.collection), (Entries{"B=2", "C=true"}));
    // B moved from index 1 to 0 and C from 2 to 1; a stored position that was not moved along
    // would point at the wrong entry.
    EXPECT_EQ(c->indexOf("B"), 0);
    EXPECT_EQ(c->indexOf("C"), 1);
    EXPECT_FALSE(c->has("A"));
    // Names are case-sensitive, and -1 stands for not found.
    EXPECT_EQ(c->indexOf("a"), -1);

    // Out-of-range indexes and absent names change nothing.
    for (s32 index : {-1, 2, 100})
    {
        // With two entries left, 2 is the first index past the end. Removing and setting there do
        // nothing, and reading gives an empty pointer and an empty name.
        c->removeAt(index);
        c->setAt(index, makePropertyData(9));
        EXPECT_TRUE(!c->getAt(index));
        EXPECT_EQ(text(c->getNameAt(index)), "");
    }
    c->remove(CString("Z"));
    EXPECT_EQ(entries(c.collection), (Entries{"B=2", "C=true"}));
    // Replacing by index keeps the name and the place, while the value's type may change.
    c->setAt(1, makePropertyData(CString("text")));
    EXPECT_EQ(entries(c.collection), (Entries{"B=2", "C=text"}));

    c->clear();
    EXPECT_EQ(c->getCount(), 0u);
    EXPECT_FALSE(c->has("B"));
}

// Small collections look names up by scanning and large ones through an index; both must find each
// name at its last entry, also as a collection grows past the limit, shrinks below it or is cloned.
TEST(PropertyCollectionTest, LookupsFindTheLastEntryAtAnySize)
{
    // Finds the last entry of each name by a plain scan and holds the lookups by text, by CString,
    // has and get against it, so the check does not depend on how the collection searches.
    const auto expectLastEntries = [](const CPropertyCollection* collection, u32 names)
    {
        // Runs one past the names in use: that last name was never added, so -1 and an empty value
        // are checked as well.
        for (u32 n = 0; n <= names; ++n)
        {
            const std::string name = "P" + std::to_string(n);
            s32 last = -1;
            for (u32 i = 0; i < collection->getCount(); ++i)
                if (text(collection->getNameAt(static_cast<s32>(i))) == name)
                    last = static_cast<s32>(i);
            SCOPED_TRACE(name + " of " + std::to_string(collection->getCount()));
            EXPECT_EQ(collection->indexOf(name.c_str()), last);
            EXPECT_EQ(collection->indexOf(CString(name.c_str())), last);
            EXPECT_EQ(collection->has(name.c_str()), last != -1);
            EXPECT_EQ(collection->get(name.c_str()).get(), collection->getAt(last).get());
        }
    };
    // The sizes step across the limit one by one, and 40 lies far above it.
    for (const u32 count : {15u, 16u, 17u, 18u, 40u})
    {
        SCollection c;
        // Every name twice, so that the last entry is not the first.
        const u32 names = (count + 1) / 2;
        for (u32 i = 0; i < count; ++i)
        {
            // With a count of 15 there are 8 names, so entry 8 is P0 again and P7 is the only one
            // that occurs once.
            const std::string name = "P" + std::to_string(i % names);
            c->add(CString(name.c_str()), makePropertyData(static_cast<s32>(i)));
        }
        expectLastEntries(c.collection, names);
        // Replaces the later P0 in place, so the count stays the same and the new value is the one
        // found.
        c->set(CString("P0"), makePropertyData(-1));
        EXPECT_EQ(c->getInt("P0"), -1);
        EXPECT_EQ(c->getCount(), count);

        CPropertyCollection* copy = c->clone();
        // A clone has to find its names by itself, so it gets the same checks as the source.
        expectLastEntries(copy, names);
        copy->release();

        // Shrinking from the front moves every entry down, across the limit for the larger sizes.
        while (c->getCount() > 10)
        {
            // Each step removes the first entry and shifts the rest, so positions remembered for
            // lookups have to shift too. Checking after each removal shows the step at which one
            // goes stale.
            c->removeAt(0);
            expectLastEntries(c.collection, names);
        }
    }
}

TEST(PropertyCollectionTest, ValuesAreSharedNotCopied)
{
    SCollection c;
    const CPropertyDataPtr value = makePropertyData(5);
    c->set(CString("N"), value);
    // The change goes through the test's own pointer and shows up in the collection, because set
    // keeps a reference to the same object.
    propertyCast<CPropertyDataInt>(value)->setValue(6);
    EXPECT_EQ(c->getInt("N"), 6);
    EXPECT_EQ(c->get(CString("N")).get(), value.get());
    EXPECT_EQ(value->getReferenceCount(), 2); // ours and the collection's
}

// A typed getter answers only for its own type and gives zero or false for the others. Code that
// needs a value whatever its type has to ask for its text.
TEST(PropertyCollectionTest, TypedGettersNeverConvert)
{
    SCollection c;
    c->setInt("Int", -1);
    c->setFloat("Float", 2.5f);
    c->setBool("Bool", true);
    c->setString("Text", CString("12"));
    c->setStringW("Wide", CStringW(u"w\u20ac"));
    c->setColor("Color", core::CColor(0xff00ff00));
    c->setVector2d("V2", core::CVector2d(1, 2));
    c->setVector3d("V3", core::CVector3d(1, 2, 3));
    c->add(CString("None"), nullptr);

    EXPECT_EQ(c->getInt("Int"), -1);
    EXPECT_EQ(c->getFloat("Int"), 0.0f);
    EXPECT_FALSE(c->getBool("Int"));
    EXPECT_EQ(c->getInt("Float"), 0);
    EXPECT_EQ(c->getFloat("Float"), 2.5f);
    EXPECT_EQ(c->getInt("Bool"), 0);
    EXPECT_TRUE(c->getBool("Bool"));
    // Not even a text of digits is parsed: "12" read as an int gives 0.
    EXPECT_EQ(c->getInt("Text"), 0);

    // The text forms work for every type.
    EXPECT_EQ(text(c->getText("Int")), "-1");
    EXPECT_EQ(text(c->getText("Color")), "ff00ff00");
    EXPECT_EQ(text(c->getText("V3")), "1;2;3");
    EXPECT_EQ(text(c->getStringW("Wide")), u"w\u20ac");
    // getStringW formats any value, so the vector (1, 2) comes out as "1;2".
    EXPECT_EQ(text(c->getStringW("V2")), u"1;2");
    EXPECT_EQ(c->get(CString("Wide"))->getTypeId(), EPT_STRINGW);
    // An entry without a value and a name that does not exist read the same through the getters.
    // Only has tells them apart.
    for (const char* name : {"None", "Absent"})
    {
        EXPECT_EQ(text(c->getText(name)), "");
        EXPECT_EQ(text(c->getStringW(name)), u"");
        EXPECT_EQ(c->getInt(name), 0);
    }
    EXPECT_TRUE(c->has("None"));
}

TEST(PropertyCollectionTest, CloneIsDeep)
{
    // There is no object at this address. The test compares the pointer to see that the clone
    // takes over its owner, and nothing here may follow it.
    content::CContentManager* owner = reinterpret_cast<content::CContentManager*>(0x1000);
    SCollection source(owner);
    source->setInt("A", 1);
    source->add(CString("A"), makePropertyData(2));
    source->add(CString("Empty"), nullptr);
    source->setString("S", CString("x"));

    CPropertyCollection* copy = source->clone();
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getOwner(), owner);
    EXPECT_EQ(entries(copy), entries(source.collection));
    // Duplicates are copied too, and the clone finds the second A just as its source does.
    EXPECT_EQ(copy->indexOf("A"), 1);
    EXPECT_NE(copy->get(CString("S")).get(), source->get(CString("S")).get());
    // Two kinds of change are tried on the clone: one inside an existing value and one that
    // replaces a value. A shared value object would let the first show through in the source.
    propertyCast<CPropertyDataInt>(copy->get(CString("A")))->setValue(20);
    copy->setString("S", CString("y"));
    EXPECT_EQ(entries(source.collection), (Entries{"A=1", "A=2", "Empty=<none>", "S=x"}));
    EXPECT_EQ(entries(copy), (Entries{"A=1", "A=20", "Empty=<none>", "S=y"}));
    copy->release();
}

TEST(PropertyCollectionTest, ReadsDuplicateNamesAndWritesThemBackInOrder)
{
    SCollection c;
    // The comment and the loose text between the elements add no entries.
    ASSERT_TRUE(readDocument(c.collection, "<Properties>\n"
                                           "  <int Name=\"A\" Value=\"1\"/>\n"
                                           "  <!-- comment --> text\n"
                                           "  <float Name=\"A\" Value=\"2\"/>\n"
                                           "</Properties>"));
    EXPECT_EQ(entries(c.collection), (Entries{"A=1", "A=2"}));
    ASSERT_TRUE(c->get(CString("A")));
    EXPECT_EQ(c->get(CString("A"))->getTypeId(), EPT_FLOAT);
    EXPECT_EQ(c->getFloat("A"), 2.0f);
    // The later A is a float, so reading it as an int gives 0; the search does not go back to the
    // earlier int.
    EXPECT_EQ(c->getInt("A"), 0);
    // The written form has a tab before each property, a space before the closing slash and CRLF
    // line ends, whatever the layout of the input was.
    EXPECT_EQ(written(c.collection), u"<Properties>\r\n"
                                     u"\t<int Name=\"A\" Value=\"1\" />\r\n"
                                     u"\t<float Name=\"A\" Value=\"2\" />\r\n"
                                     u"</Properties>\r\n");
}

// Each row is a document, the way it is read, and the result and entries expected. Matching
// refuses an element of another name; without matching, any element is accepted as the enclosing
// one.
TEST(PropertyCollectionTest, ReadingFollowsTheElementRules)
{
    struct SCase
    {
        const char* what;
        const char* document;
        bool match;
        // An empty name stands for the default element, Properties.
        const char16_t* elementName;
        bool result;
        Entries expected;
    };
    // Reading ends at the enclosing element's own end, so After and C, which stand behind it, are
    // not picked up. Other end tags, such as those of x and y, are passed over, and a document
    // that stops early still counts as read.
    const SCase cases[] = {
        {"self-closed element", "<Properties/><int Name=\"After\" Value=\"1\"/>", true, u"", true, {}},
        {"missing or empty names add nothing",
         "<Properties><int Value=\"1\"/><int Name=\"\" Value=\"2\"/><int Name=\"B\" "
         "Value=\"3\"/></Properties>",
         false,
         u"",
         true,
         {"B=3"}},
        {"other element while matching",
         "<Other><int Name=\"A\" Value=\"1\"/></Other>",
         true,
         u"",
         false,
         {}},
        {"other element without matching",
         "<Other><int Name=\"A\" Value=\"1\"/></Other>",
         false,
         u"",
         true,
         {"A=1"}},
        {"own element name",
         "<Params><int Name=\"A\" Value=\"1\"/></Params><int Name=\"B\" Value=\"2\"/>",
         true,
         u"Params",
         true,
         {"A=1"}},
        {"names compare exactly",
         "<properties><int Name=\"A\" Value=\"1\"/></properties>",
         true,
         u"",
         false,
         {}},
        {"unclosed element reads to the end",
         "<Properties><int Name=\"A\" Value=\"1\"/><bool Name=\"B\" Value=\"true\"/>",
         false,
         u"",
         true,
         {"A=1", "B=true"}},
        {"end of another element does not stop",
         "<Properties><x></x><int Name=\"A\" Value=\"1\"/></y></Properties><int Name=\"C\" Value=\"3\"/>",
         false,
         u"",
         true,
         {"A=1"}},
        {"type names are exact",
         "<Properties><Float Name=\"F\" Value=\"1\"/><float Name=\"G\" Value=\"1\"/></Properties>",
         false,
         u"",
         true,
         {"F=<none>", "G=1"}},
    };
    for (const SCase& c : cases)
    {
        SCollection collection;
        collection->setInt("Old", 1); // reading always starts from an empty collection
        // The rows that return false expect no entries either: a refused element still leaves the
        // collection emptied of Old.
        EXPECT_EQ(readDocument(collection.collection, c.document, c.match, CStringW(c.elementName)), c.result)
            << c.what;
        EXPECT_EQ(entries(collection.collection), c.expected) << c.what;
    }

    // Without a reader nothing changes.
    SCollection collection;
    collection->setInt("Old", 1);
    // A null reader is turned away before the emptying, so here Old survives.
    EXPECT_FALSE(collection->readXml(nullptr));
    EXPECT_EQ(entries(collection.collection), (Entries{"Old=1"}));
    collection->readProperty(nullptr);
    EXPECT_EQ(collection->getCount(), 1u);
}

// Names read from XML are interned from the wide text: they must come out as narrowing the text
// gives them (the low byte of each unit), and be found by that text and by its id.
TEST(PropertyCollectionTest, NamesReadFromXmlAreTheirNarrowedTexts)
{
    SCollection collection;
    // The document begins with the UTF-8 byte order mark. The bytes C5 81 are U+0141, whose low
    // byte 0x41 is "A", and C4 80 are U+0100, whose low byte is 0. The "b" is written as an escape
    // because it is a hex digit and would otherwise be read as part of the escape before it.
    ASSERT_TRUE(readDocument(
        collection.collection,
        "\xEF\xBB\xBF<Properties><int Name=\"\xC5\x81lpha\" Value=\"1\"/><int Name=\"alpha\" Value=\"2\"/>"
        "<int Name=\"Alpha\" Value=\"3\"/><int Name=\"A\xC4\x80\x62\" Value=\"4\"/></Properties>"));
    ASSERT_EQ(collection->getCount(), 4u);
    const char16_t* names[] = {u"\u0141lpha", u"alpha", u"Alpha", u"A\u0100b"};
    for (u32 i = 0; i < 4; ++i)
    {
        const CString narrowed{CStringW(names[i])};
        EXPECT_EQ(collection->getNameAt(static_cast<s32>(i)), narrowed) << i;
        // The id made while reading must equal the one made from the narrowed text, or lookups by
        // id would miss names that came from XML.
        EXPECT_EQ(collection->getNameIdAt(static_cast<s32>(i)), core::CNameId(narrowed)) << i;
    }
    // "\u0141lpha" narrows to "Alpha": the later entry of that name is found.
    EXPECT_EQ(getPropertyInt(collection->get(CString("Alpha"))), 3);
    EXPECT_EQ(getPropertyInt(collection->get(core::CNameId(CString("Alpha")))), 3);
    EXPECT_EQ(getPropertyInt(collection->get("alpha")), 2);
    EXPECT_EQ(collection->indexOf(core::CNameId(CString("Beta"))), -1);
    // The name at index 3 has a zero unit in its middle, and a search by its id still leads to its
    // own value.
    EXPECT_EQ(collection->find(collection->getNameIdAt(3)), collection->getAt(3).get());
}

TEST(PropertyCollectionTest, UnknownTypeKeepsItsNameWithoutValueAndIsNotWritten)
{
    SCollection c;
    ASSERT_TRUE(readDocument(c.collection, "<Properties><bogus Name=\"X\" Value=\"1\"/>"
                                           "<int Name=\"Y\" Value=\"2\"/></Properties>"));
    // The name is kept, so has answers true although get gives nothing.
    EXPECT_TRUE(c->has("X"));
    EXPECT_TRUE(!c->get(CString("X")));
    EXPECT_EQ(entries(c.collection), (Entries{"X=<none>", "Y=2"}));
    // Entries without a value are skipped, so the unknown element is lost once the collection is
    // written again.
    EXPECT_EQ(written(c.collection),
              u"<Properties>\r\n\t<int Name=\"Y\" Value=\"2\" />\r\n</Properties>\r\n");
}

// The children of an element of an unknown type are not skipped: the reading loop meets them
// next and reads them as properties of the collection, until the collection's own end tag.
TEST(PropertyCollectionTest, ChildrenOfAnUnknownTypeAreReadAsPropertiesOfTheCollection)
{
    SCollection c;
    ASSERT_TRUE(readDocument(c.collection, "<Properties>"
                                           "<bogus Name=\"X\">"
                                           "<int Name=\"Inner\" Value=\"1\"/>"
                                           "<deeper><int Name=\"Deep\" Value=\"2\"/><empty/></deeper>"
                                           "</bogus>"
                                           "<int Name=\"After\" Value=\"3\"/>"
                                           "</Properties>"
                                           "<int Name=\"Outside\" Value=\"4\"/>"));
    // The wrapper deeper and the element empty have no Name and add nothing. Outside stands behind
    // the closing tag and is not reached.
    EXPECT_EQ(entries(c.collection), (Entries{"X=<none>", "Inner=1", "Deep=2", "After=3"}));
    // The nesting is not kept: the former children are written side by side as plain properties.
    EXPECT_EQ(written(c.collection), u"<Properties>\r\n\t<int Name=\"Inner\" Value=\"1\" />\r\n"
                                     u"\t<int Name=\"Deep\" Value=\"2\" />\r\n"
                                     u"\t<int Name=\"After\" Value=\"3\" />\r\n</Properties>\r\n");

    // An end tag of the collection's own name inside the unknown element ends the reading there.
    SCollection nested;
    ASSERT_TRUE(readDocument(nested.collection, "<Properties><bogus Name=\"X\"><int Name=\"B\" Value=\"2\"/>"
                                                "<Properties></Properties><int Name=\"C\" Value=\"3\"/>"
                                                "</bogus></Properties>"));
    // The inner end tag stops the loop before C, although the outer element is still open.
    EXPECT_EQ(entries(nested.collection), (Entries{"X=<none>", "B=2"}));

    // An unknown element that is never closed: its children are read to the end of the input.
    SCollection unclosed;
    ASSERT_TRUE(readDocument(
        unclosed.collection,
        "<Properties><int Name=\"A\" Value=\"1\"/><bogus Name=\"X\"><int Name=\"B\" Value=\"2\"/>"));
    // The end of the input closes what is still open, and the entries read so far stay.
    EXPECT_EQ(entries(unclosed.collection), (Entries{"A=1", "X=<none>", "B=2"}));
}

// Without a name an element of an unknown type adds nothing and its children are read as usual:
// a profile reads its "Parameters" this way while standing on the element around them.
TEST(PropertyCollectionTest, NamelessWrapperElementsStayTransparent)
{
    SCollection c;
    // The reader stands on Profile while the element name given is Parameters. Matching is off, so
    // the start is accepted, but reading ends at the end tag of Parameters.
    ASSERT_TRUE(
        readDocument(c.collection,
                     "<Profile Name=\"Player\">"
                     "<Parameters><int Name=\"Level\" Value=\"3\"/><bool Name=\"Music\" Value=\"true\"/>"
                     "</Parameters>"
                     "<int Name=\"Later\" Value=\"1\"/>"
                     "</Profile>",
                     false, CStringW(u"Parameters")));
    // Later follows that end tag and is left out, and the Name of Profile itself does not become
    // an entry.
    EXPECT_EQ(entries(c.collection), (Entries{"Level=3", "Music=true"}));
}

TEST(PropertyCollectionTest, WritesTheElementTheHeaderAndOnlyValuedEntries)
{
    SCollection c;
    c->setFloat("Alpha", 0.5f);
    c->add(CString("Nothing"), nullptr);
    c->setBool("Visible", true);

    EXPECT_EQ(written(c.collection), u"<Properties>\r\n"
                                     u"\t<float Name=\"Alpha\" Value=\"0.5\" />\r\n"
                                     u"\t<bool Name=\"Visible\" Value=\"true\" />\r\n"
                                     u"</Properties>\r\n");
    // The name given replaces the default in both the opening and the closing tag.
    EXPECT_EQ(written(c.collection, false, CStringW(u"Parameters")),
              u"<Parameters>\r\n"
              u"\t<float Name=\"Alpha\" Value=\"0.5\" />\r\n"
              u"\t<bool Name=\"Visible\" Value=\"true\" />\r\n"
              u"</Parameters>\r\n");
    // Without the enclosing element the properties are written with no tab in front, ready to go
    // inside an element written by the caller.
    EXPECT_EQ(written(c.collection, false, CStringW(), false),
              u"<float Name=\"Alpha\" Value=\"0.5\" />\r\n"
              u"<bool Name=\"Visible\" Value=\"true\" />\r\n");

    const std::u16string withHeader = written(c.collection, true);
    ASSERT_FALSE(withHeader.empty());
    // The header brings the byte order mark as the first unit, then the XML declaration on a line
    // of its own.
    EXPECT_EQ(withHeader[0], u'\uFEFF');
    EXPECT_NE(withHeader.find(u"?>\r\n<Properties>\r\n"), std::u16string::npos);

    SCollection empty;
    // An empty collection still writes its opening and closing tags, so a matching read finds its
    // element.
    EXPECT_EQ(written(empty.collection), u"<Properties>\r\n</Properties>\r\n");
    EXPECT_FALSE(c->writeXml(nullptr));
}

TEST(PropertyCollectionTest, EveryScalarTypeRoundTripsThroughXml)
{
    SCollection source;
    // Runs in step with the values below: the entry at the same index is parsed by the type named
    // here, so both need the same length, and the loops count to 10.
    const char* const types[] = {"int",      "bool",     "float", "color",  "colorf",
                                 "vector2d", "vector3d", "rect",  "string", "stringw"};
    // The string holds characters that XML has to escape, and the wide one ends in a byte above
    // 0x7F, so both escaping and encoding take part in the round trip.
    const char* const values[] = {"-12",    "true",  "0.25",      "80ff0010",       "0.1;0.2;0.3;1",
                                  "-3.5;4", "1;2;3", "0;0;64;32", "a < b && \"c\"", "caf\xE9"};
    for (u32 i = 0; i < 10; ++i)
    {
        IPropertyData* value =
            CEngineServices::instance().getPropertyFactory()->create(CStringW(CString(types[i])), nullptr);
        ASSERT_NE(value, nullptr) << types[i];
        value->fromString(CString(values[i]));
        // The pointer adopts the reference that came with the created value, so there is no
        // separate release. Names such as "intValue" tell the entries apart.
        source->add(CString(types[i]) + "Value", CPropertyDataPtr(value));
    }
    test::CWrittenXml xml;
    ASSERT_TRUE(source->writeXml(xml.writer, true));
    // Writing leaves the position at the end of the file, so it has to go back before the same
    // file is read.
    xml.file->seek(0);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(xml.file);
    // Steps over the header to the first element, because readXml with matching checks the element
    // the reader stands on.
    while (reader->read() && reader->getNodeType() != io::XNT_ELEMENT)
    {
    }
    SCollection copy;
    EXPECT_TRUE(copy->readXml(reader, true));
    reader->release();
    ASSERT_EQ(copy->getCount(), 10u);
    for (u32 i = 0; i < 10; ++i)
    {
        const CPropertyDataPtr read = copy->getAt(static_cast<s32>(i));
        const CPropertyDataPtr original = source->getAt(static_cast<s32>(i));
        ASSERT_TRUE(read) << types[i];
        // The type is compared as well as the value, since the element name is what carries the
        // type through the file.
        EXPECT_EQ(read->getTypeId(), original->getTypeId());
        EXPECT_TRUE(read->equals(original.get())) << types[i];
        EXPECT_EQ(text(copy->getNameAt(static_cast<s32>(i))), std::string(types[i]) + "Value");
    }
}
