/*
 * Checks the property values that hold more than a single number or text: string arrays, nested
 * collections, and textures, fonts and sounds that load through a content manager. Several tests
 * read an XML document into a collection, look at the typed values inside it and compare the XML
 * written back with an exact expected text. Others call equals, clone and interpolate directly and
 * judge them by the returned flag, by reference counts and by the fixture's record of opened
 * files. Collections from readCollection and textures from loadAtlas carry a reference the test
 * must release, while CPropertyDataPtr releases its own.
 */
#include "engine/properties/PropertyTypesComposite.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/PropertyDataSound.h"
#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/ui/PropertyDataFont.h"
#include "engine/video/PropertyDataAtlasTexture.h"
#include "tests/engine/properties/ContentTestSupport.h"
#include "tests/engine/properties/PropertyTestSupport.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

using namespace krv;
using krv::core::CArray;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::SContentFixture;
using krv::test::text;
using krv::test::units;

namespace
{

// Keeps the order of the list, on which both the equality of string arrays and their written XML
// depend.
CArray<CStringW> strings(std::initializer_list<const char16_t*> items)
{
    CArray<CStringW> out;
    for (const char16_t* item : items)
        out.pushBack(CStringW(item));
    return out;
}

// Copies into standard containers so that one EXPECT_EQ compares count, order and text together
// and can print both sides when they differ.
std::vector<std::u16string> texts(const CArray<CStringW>& array)
{
    std::vector<std::u16string> out;
    for (u32 i = 0; i < array.size(); ++i)
        out.push_back(units(array[i]));
    return out;
}

// Reads the document into a new collection with that owner.
CPropertyCollection* readCollection(const std::string& document, content::CContentManager* owner = nullptr)
{
    // The reader is needed for this one reading and is released here. The collection goes to the
    // caller with the reference from new, so each caller ends with release(). A failed reading is
    // reported by EXPECT_TRUE and the collection is still returned; ASSERT_TRUE would not compile
    // here, because it needs a function returning void.
    io::CXmlDocumentReader* reader = krv::test::readerOnFirstElement(document);
    CPropertyCollection* collection = new CPropertyCollection(owner);
    EXPECT_TRUE(collection->readXml(reader));
    reader->release();
    return collection;
}

// The collection's XML without the header, as UTF-16 units.
std::u16string written(const CPropertyCollection* collection)
{
    krv::test::CWrittenXml out;
    EXPECT_TRUE(collection->writeXml(out.writer));
    return out.units();
}

// What a writer makes of one value, without the collection around it.
std::u16string writtenValue(const IPropertyData* value, const char* name)
{
    // The value writes its whole element, including the Name attribute, which is why the name is
    // passed in. The line break and the indentation seen in written() come from the collection and
    // are absent here.
    krv::test::CWrittenXml out;
    value->writeXml(out.writer, CString(name));
    return out.units();
}

} // namespace

TEST(PropertyTypesCompositeTest, FactoryMakesTheFiveTypesEmptyAndOnlyContentTypesKeepTheOwner)
{
    CPropertyDataFactory* factory = CEngineServices::instance().getPropertyFactory();
    // A made-up address that serves as a recognisable mark. It works because creating, casting and
    // destroying these values stores and returns the pointer without following it; a constructor
    // or destructor that used the manager would crash this test.
    content::CContentManager* owner = reinterpret_cast<content::CContentManager*>(0x4000);
    const struct
    {
        const char16_t* name;
        const char16_t* className;
        s32 id;
    } types[] = {{u"stringwArray", u"CPropertyDataStringWArray", EPT_STRINGW_ARRAY},
                 {u"properties", u"CPropertyDataProperties", EPT_PROPERTIES},
                 {u"atlasTexture", u"CPropertyDataAtlasTexture", EPT_ATLAS_TEXTURE},
                 {u"font", u"CPropertyDataFont", EPT_FONT},
                 {u"sound", u"CPropertyDataSound", EPT_SOUND}};
    for (const auto& type : types)
    {
        // The pointer takes over the reference that create() returns and adds none, so the count
        // checked at the end of the loop is 1.
        CPropertyDataPtr value(factory->create(CStringW(type.name), owner));
        ASSERT_TRUE(value) << text(CString(CStringW(type.name)));
        EXPECT_EQ(value->getTypeId(), type.id);
        EXPECT_EQ(units(value->getTypeName()), type.name);
        EXPECT_EQ(units(value->getClassName()), type.className);
        EXPECT_TRUE(value->isKindOf(type.id));
        // EPT_NONE is accepted as a kind by each of the five types, while a related type is not: a
        // stringwArray holds wide strings and still is no EPT_STRINGW.
        EXPECT_TRUE(value->isKindOf(EPT_NONE));
        EXPECT_FALSE(value->isKindOf(EPT_STRINGW));
        EXPECT_EQ(text(value->toString()), "");
        EXPECT_EQ(value->getReferenceCount(), 1);
    }
    // Type names are matched with their exact case. "StringwArray" differs from "stringwArray" in
    // its first letter and gives null, not a default value.
    EXPECT_EQ(factory->create(CStringW(u"StringwArray"), owner), nullptr);

    CPropertyDataPtr atlas(factory->create(CStringW(u"atlasTexture"), owner));
    CPropertyDataPtr font(factory->create(CStringW(u"font"), owner));
    CPropertyDataPtr sound(factory->create(CStringW(u"sound"), owner));
    CPropertyDataPtr nested(factory->create(CStringW(u"properties"), owner));
    // propertyCast gives null when the type id does not match, so following its result straight
    // away relies on the factory having made the right type. A wrong type would end the test with
    // a crash, not with a failed comparison.
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(atlas)->getContentManager(), owner);
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(atlas)->getValue(), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataFont>(font)->getContentManager(), owner);
    EXPECT_EQ(propertyCast<CPropertyDataSound>(sound)->getContentManager(), owner);
    EXPECT_EQ(propertyCast<CPropertyDataProperties>(nested)->getValue(), nullptr);
    // The three content-backed types are distinct types despite their common code.
    EXPECT_EQ(propertyCast<CPropertyDataFont>(sound), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataSound>(font), nullptr);
}

TEST(PropertyTypesCompositeTest, StringArrayReadsFirstAttributesAndWritesItsOwnElement)
{
    // The first string has two attributes and yields "x", because the reader takes the first
    // attribute whatever its name. The unknown element is skipped without leaving an entry, and
    // the string without attributes counts as an empty string, which gives x, Two and an empty
    // text. The int after the array shows that reading stopped at the array's own end tag.
    CPropertyCollection* collection =
        readCollection("<Properties>"
                       "<stringwArray Name=\"Strings\">"
                       "<stringw Other=\"x\" Value=\"y\"/><bogus Value=\"skipped\"/><stringw Value=\"Two\"/>"
                       "<stringw/></stringwArray>"
                       "<int Name=\"After\" Value=\"3\"/></Properties>");
    ASSERT_EQ(collection->getCount(), 2u);
    EXPECT_EQ(texts(getPropertyStringWArray(collection->get("Strings"))),
              (std::vector<std::u16string>{u"x", u"Two", u""}));
    EXPECT_EQ(collection->getInt("After"), 3);
    EXPECT_EQ(text(collection->getText("Strings")), "");

    // Writing settles on the attribute name Value, so the "x" that was read from Other comes back
    // as Value="x". The text is the same string, but the document is not a copy of the input.
    EXPECT_EQ(written(collection), u"<Properties>\r\n"
                                   u"\t<stringwArray Name=\"Strings\">\r\n"
                                   u"\t\t<stringw Value=\"x\" />\r\n"
                                   u"\t\t<stringw Value=\"Two\" />\r\n"
                                   u"\t\t<stringw Value=\"\" />\r\n"
                                   u"\t</stringwArray>\r\n"
                                   u"\t<int Name=\"After\" Value=\"3\" />\r\n"
                                   u"</Properties>\r\n");

    // An empty element reads as no strings, whatever the value held.
    CPropertyDataStringWArray value(strings({u"old"}));
    // The following x element is there for a reader that would look for an end tag: a self-closed
    // element has none, and running on would consume the sibling.
    io::CXmlDocumentReader* reader = krv::test::readerOnFirstElement("<stringwArray Name=\"S\"/><x/>");
    value.readXml(reader);
    EXPECT_EQ(value.getValue().size(), 0u);
    reader->release();
    collection->release();
}

TEST(PropertyTypesCompositeTest, StringArrayComparesInOrderAndSwitchesAtTheEnd)
{
    // These values live on the stack, so nothing may release them. Clones come from the heap and
    // are wrapped in a CPropertyDataPtr at once; that temporary lasts until the end of the full
    // expression, long enough for equals() to use the raw pointer.
    CPropertyDataStringWArray oneTwo(strings({u"One", u"Two"}));
    CPropertyDataStringWArray twoOne(strings({u"Two", u"One"}));
    CPropertyDataStringWArray one(strings({u"One"}));
    CPropertyDataStringWArray empty;
    CPropertyDataStringW notArray(CStringW(u"One"));
    EXPECT_TRUE(oneTwo.equals(&oneTwo));
    EXPECT_TRUE(oneTwo.equals(CPropertyDataPtr(oneTwo.clone()).get()));
    EXPECT_FALSE(oneTwo.equals(&twoOne));
    EXPECT_FALSE(oneTwo.equals(&one));
    // A value of another type is compared as if it were an empty array. The text "One" inside
    // notArray therefore does not count: the array holding "One" differs from it and the empty
    // array equals it.
    EXPECT_FALSE(one.equals(&notArray));
    EXPECT_TRUE(empty.equals(&notArray));

    CPropertyDataStringWArray out(strings({u"untouched"}));
    // Before the end, out is not even set to the start value; it keeps "untouched" and the call
    // returns false. From t = 1 on, the end is copied in, also for 1.5 and with an easing curve.
    EXPECT_FALSE(oneTwo.interpolate(&twoOne, &out, 0.99f));
    EXPECT_FALSE(oneTwo.interpolateEased(&twoOne, &out, 0.5f, 3, 0.0f, 0.0f));
    EXPECT_EQ(texts(out.getValue()), (std::vector<std::u16string>{u"untouched"}));
    EXPECT_TRUE(oneTwo.interpolate(&twoOne, &out, 1.0f));
    EXPECT_EQ(texts(out.getValue()), (std::vector<std::u16string>{u"Two", u"One"}));
    EXPECT_TRUE(oneTwo.interpolateEased(&one, &out, 1.5f, 3, 0.0f, 0.0f));
    EXPECT_EQ(texts(out.getValue()), (std::vector<std::u16string>{u"One"}));
    // `out` holds a copy: changing the source later leaves it alone.
    one.setValue(strings({u"changed"}));
    EXPECT_EQ(texts(out.getValue()), (std::vector<std::u16string>{u"One"}));

    // No text form.
    oneTwo.fromString(CString("ignored"));
    oneTwo.fromStringW(CStringW(u"ignored"));
    EXPECT_EQ(texts(oneTwo.getValue()), (std::vector<std::u16string>{u"One", u"Two"}));
    EXPECT_EQ(units(oneTwo.toStringW()), u"");

    // A wrong type and a null pointer both give an empty array, so callers can loop over the
    // result without checking the type first.
    EXPECT_EQ(getPropertyStringWArray(&notArray).size(), 0u);
    EXPECT_EQ(getPropertyStringWArray(static_cast<IPropertyData*>(nullptr)).size(), 0u);
}

TEST(PropertyTypesCompositeTest, NestedCollectionsReadAndWriteTheirOwnElements)
{
    CPropertyCollection* collection =
        readCollection("<Properties>"
                       "<properties Name=\"Inner\">"
                       "<int Name=\"A\" Value=\"1\"/>"
                       "<properties Name=\"Deeper\"><float Name=\"F\" Value=\"0.5\"/>"
                       "</properties>"
                       "<properties Name=\"Empty\"/>"
                       "</properties>"
                       "<int Name=\"B\" Value=\"2\"/></Properties>");
    ASSERT_EQ(collection->getCount(), 2u);
    EXPECT_EQ(collection->getInt("B"), 2);
    // inner and deeper are borrowed from the values that hold them and must not be released here.
    // They stay usable for as long as those values, or another holder of the same collection, are
    // alive.
    CPropertyCollection* inner = propertyCast<CPropertyDataProperties>(collection->get("Inner"))->getValue();
    ASSERT_NE(inner, nullptr);
    // A nested collection gets no owner. Content values inside it are therefore created without a
    // manager, which the font test at the end of the file relies on.
    EXPECT_EQ(inner->getOwner(), nullptr);
    ASSERT_EQ(inner->getCount(), 3u);
    EXPECT_EQ(inner->getInt("A"), 1);
    CPropertyCollection* deeper = propertyCast<CPropertyDataProperties>(inner->get("Deeper"))->getValue();
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->getFloat("F"), 0.5f);
    // The self-closed element still creates a collection, with a count of 0. That is a different
    // state from a value without a collection: this one is written as a start and an end tag, the
    // other leaves no element.
    EXPECT_EQ(propertyCast<CPropertyDataProperties>(inner->get("Empty"))->getValue()->getCount(), 0u);

    const std::u16string document = written(collection);
    EXPECT_EQ(document, u"<Properties>\r\n"
                        u"\t<properties Name=\"Inner\">\r\n"
                        u"\t\t<int Name=\"A\" Value=\"1\" />\r\n"
                        u"\t\t<properties Name=\"Deeper\">\r\n"
                        u"\t\t\t<float Name=\"F\" Value=\"0.5\" />\r\n"
                        u"\t\t</properties>\r\n"
                        u"\t\t<properties Name=\"Empty\">\r\n"
                        u"\t\t</properties>\r\n"
                        u"\t</properties>\r\n"
                        u"\t<int Name=\"B\" Value=\"2\" />\r\n"
                        u"</Properties>\r\n");

    // A deep copy: changing the copy's nested values leaves the source alone.
    CPropertyDataPtr source = collection->get("Inner");
    // The clone builds new collections at each level, so setting F to 2 in the copy leaves 0.5 in
    // the source. Equality looks at the contents and not at the pointers, so the two values stop
    // being equal through a change two levels down.
    CPropertyDataPtr copy = source.clone();
    CPropertyCollection* copied = propertyCast<CPropertyDataProperties>(copy)->getValue();
    ASSERT_NE(copied, inner);
    propertyCast<CPropertyDataProperties>(copied->get("Deeper"))->getValue()->setFloat("F", 2.0f);
    EXPECT_EQ(deeper->getFloat("F"), 0.5f);
    EXPECT_FALSE(source->equals(copy.get()));
    EXPECT_TRUE(source->equals(collection->get("Inner").get()));

    // Never interpolates; no text form.
    CPropertyDataProperties out(deeper);
    EXPECT_FALSE(source->interpolate(copy.get(), &out, 1.0f));
    EXPECT_FALSE(source->interpolateEased(copy.get(), &out, 1.0f, 2, 0.0f, 0.0f));
    EXPECT_EQ(out.getValue(), deeper);
    EXPECT_EQ(text(source->toString()), "");
    collection->release();
}

TEST(PropertyTypesCompositeTest, PropertiesWithoutACollectionDisappearFromTheFile)
{
    CPropertyCollection* collection = new CPropertyCollection();
    // A value without a collection writes nothing at all, so "None" would be missing after a round
    // trip, unlike an empty collection, which survives one.
    collection->set("None", CPropertyDataPtr(new CPropertyDataProperties()));
    collection->setInt("Kept", 1);
    // The collection still ends the entry's (empty) output with a line break.
    EXPECT_EQ(written(collection), u"<Properties>\r\n"
                                   u"\r\n"
                                   u"\t<int Name=\"Kept\" Value=\"1\" />\r\n"
                                   u"</Properties>\r\n");
    CPropertyDataProperties none;
    EXPECT_TRUE(none.equals(CPropertyDataPtr(none.clone()).get()));
    EXPECT_EQ(propertyCast<CPropertyDataProperties>(CPropertyDataPtr(none.clone()))->getValue(), nullptr);

    // The constructor and setValue hold references of their own.
    CPropertyCollection* held = new CPropertyCollection();
    {
        CPropertyDataProperties value(held);
        EXPECT_EQ(held->getReferenceCount(), 2);
        value.setValue(collection);
        EXPECT_EQ(held->getReferenceCount(), 1);
        EXPECT_EQ(collection->getReferenceCount(), 2);
    }
    EXPECT_EQ(collection->getReferenceCount(), 1);
    held->release();
    collection->release();
}

// Nesting is capped while reading so that no input can exhaust the stack; what lies past the cap
// is skipped as a whole and the document after it reads as usual.
TEST(PropertyTypesCompositeTest, DeeplyNestedCollectionsAreCutWithALogLine)
{
    // Far more levels than the cap allows. Level n is named "Ln" and carries the int Depth = n
    // beside the next level, so the walk below can tell at each step where it is.
    const int levels = 5000;
    std::string document = "<Properties>";
    for (int i = 0; i < levels; ++i)
        document += "<properties Name=\"L" + std::to_string(i + 1) + "\"><int Name=\"Depth\" Value=\"" +
                    std::to_string(i + 1) + "\"/>";
    for (int i = 0; i < levels; ++i)
        document += "</properties>";
    document += "<int Name=\"After\" Value=\"7\"/></Properties>";

    // The warning is written to standard output, so the capture has to start before the reading
    // and be fetched right after it.
    testing::internal::CaptureStdout();
    CPropertyCollection* collection = readCollection(document);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("WRN: Property collection nested deeper than 64 levels"), std::string::npos) << log;

    // L1 and After are the two entries. After = 7 shows that the skipped part was consumed up to
    // its matching end tags, so the reader was back at the outer level.
    ASSERT_EQ(collection->getCount(), 2u);
    EXPECT_EQ(collection->getInt("After"), 7);
    const CPropertyCollection* level = collection;
    int depth = 0;
    while (true)
    {
        // Each turn drops the reference in next, yet level stays valid because the parent
        // collection still holds the value. With a cap of 64, L1 to L64 carry their Depth, L65
        // exists with an empty collection, and asking it for L66 gives null and ends the loop with
        // depth = 65.
        const CPropertyDataPtr next = level->get(CString(("L" + std::to_string(depth + 1)).c_str()));
        if (!next)
            break;
        level = propertyCast<CPropertyDataProperties>(next)->getValue();
        ++depth;
        if (depth <= CPropertyDataProperties::MAX_READ_DEPTH)
            EXPECT_EQ(level->getInt("Depth"), depth);
    }
    // The level past the cap is there, but empty.
    EXPECT_EQ(depth, CPropertyDataProperties::MAX_READ_DEPTH + 1);
    EXPECT_EQ(level->getCount(), 0u);

    // The cap counts nesting, not siblings: the next reading starts from the top again.
    CPropertyCollection* again = readCollection(document);
    EXPECT_EQ(again->getInt("After"), 7);
    again->release();
    collection->release();
}

TEST(PropertyTypesCompositeTest, AtlasTextureLoadsByPathAndWritesItRelative)
{
    // Declared first and so destroyed last, after the values below that point to its manager. The
    // relative path is joined with the directory pushed here: scenes/menu/ and ../images/a.png
    // give scenes/images/a.png.
    SContentFixture content;
    content.addFile(u"scenes/images/a.png");
    content.manager->pushDirectory(CStringW(u"scenes/menu/"));

    CPropertyCollection* collection = readCollection(
        "<Properties><atlasTexture Name=\"Image\" Value=\"../images/a.png\"/></Properties>", content.manager);
    CPropertyDataPtr image = collection->get("Image");
    CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(image);
    ASSERT_NE(typed->getValue(), nullptr);
    EXPECT_EQ(units(typed->getValue()->getContentKey().getName()), u"scenes/images/a.png");
    EXPECT_EQ(typed->getContentManager(), content.manager);
    // The text is worked out at the time of the call, relative to the manager's current directory.
    // The same texture reads as ../images/a.png inside scenes/menu/ and as its full key once that
    // directory is popped, so saving must happen under the directory that will be current when
    // loading.
    EXPECT_EQ(text(image->toString()), "../images/a.png");
    EXPECT_EQ(written(collection), u"<Properties>\r\n"
                                   u"\t<atlasTexture Name=\"Image\" Value=\"../images/a.png\" />\r\n"
                                   u"</Properties>\r\n");
    content.manager->popDirectory();
    EXPECT_EQ(text(image->toString()), "scenes/images/a.png");

    // Shared content: reading the same path again gives the same object.
    scene::SAtlasTexture* held = typed->getValue();
    image->fromString(CString("scenes/images/a.png"));
    EXPECT_EQ(typed->getValue(), held);
    // The empty text changes nothing; an unknown path leaves no texture but keeps the manager.
    image->fromStringW(CStringW());
    EXPECT_EQ(typed->getValue(), held);
    image->fromString(CString("missing.png"));
    // Keeping the manager matters: without it the value could not load anything from a later text,
    // as the orphan below shows.
    EXPECT_EQ(typed->getValue(), nullptr);
    EXPECT_EQ(typed->getContentManager(), content.manager);
    EXPECT_EQ(text(image->toString()), "");

    // Without a manager nothing loads.
    CPropertyDataAtlasTexture orphan;
    orphan.fromString(CString("scenes/images/a.png"));
    EXPECT_EQ(orphan.getValue(), nullptr);

    // Made from a texture, the value takes the texture's manager; the collection's setter too.
    CPropertyDataPtr made = makePropertyData(held);
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(made)->getValue(), held);
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(made)->getContentManager(), content.manager);
    collection->setAtlasTexture("Other", held);
    EXPECT_TRUE(collection->get("Other")->equals(made.get()));
    EXPECT_FALSE(collection->get("Other")->equals(&orphan));
    collection->release();
}

TEST(PropertyTypesCompositeTest, AtlasTextureClonesShareTheTextureAndTheFrameCache)
{
    SContentFixture content;
    scene::SAtlasTexture* first = content.loadAtlas(u"walk0001.png");
    scene::SAtlasTexture* last = content.loadAtlas(u"walk0003.png");
    content.addFile(u"walk0002.png");
    // Taken as a baseline because the test is not the sole holder. The checks below count how many
    // references the values add and whether they give all of them back.
    const s32 firstReferences = first->getReferenceCount();

    {
        CPropertyDataAtlasTexture from(first);
        CPropertyDataAtlasTexture to(last);
        EXPECT_EQ(first->getReferenceCount(), firstReferences + 1);
        // Fills the frame cache from walk0001 to walk0003, three entries with the start at index
        // 0. The middle frame is loaded by name, which is why its file was added above.
        from.prepareInterpolation(&to);
        ASSERT_EQ(from.getFrameCacheSize(), 3u);
        CPropertyDataPtr copy(from.clone());
        CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(copy);
        EXPECT_EQ(typed->getValue(), first);
        EXPECT_EQ(typed->getContentManager(), content.manager);
        ASSERT_EQ(typed->getFrameCacheSize(), 3u);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_EQ(typed->getCachedFrame(i), from.getCachedFrame(i));
        // The four extra references are the value and cache entry 0 of from, plus the same two of
        // its copy. A copy that shared frames without counting them would release too much at the
        // end of the block.
        EXPECT_EQ(first->getReferenceCount(), firstReferences + 4);
        EXPECT_TRUE(copy->equals(&from));
        EXPECT_FALSE(copy->equals(&to));
    }
    EXPECT_EQ(first->getReferenceCount(), firstReferences);

    // Without a texture a copy keeps the value's manager.
    CPropertyDataAtlasTexture empty(content.manager);
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(CPropertyDataPtr(empty.clone()))->getContentManager(),
              content.manager);
    first->release();
    last->release();
}

TEST(PropertyTypesCompositeTest, AtlasTextureFramesPlayBetweenNumberedNames)
{
    SContentFixture content;
    // Indexed by frame number, so slots 0 to 2 stay null. Appending one digit to "walk000" gives
    // four-digit names and works for single-digit frames.
    scene::SAtlasTexture* frames[8] = {};
    for (int i = 3; i <= 7; ++i)
    {
        std::u16string name = u"anim/walk000" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".png";
        frames[i] = content.loadAtlas(name);
    }
    CPropertyDataAtlasTexture from(frames[3]);
    CPropertyDataAtlasTexture to(frames[7]);
    CPropertyDataAtlasTexture out;

    // Looked up by name without a frame cache.
    const struct
    {
        f32 t;
        int frame;
        // The frame is 3 + trunc(4 * t): 0.6 gives 3 + trunc(2.4) = 5 and 0.99 gives 3 +
        // trunc(3.96) = 6. The flag says whether out received a different texture, so the second
        // 0.6 returns false and the order of the rows matters.
        bool changed;
    } forward[] = {{0.0f, 3, true}, {0.6f, 5, true}, {0.6f, 5, false}, {0.99f, 6, true}, {0.5f, 5, true}};
    for (const auto& step : forward)
    {
        EXPECT_EQ(from.interpolate(&to, &out, step.t), step.changed) << step.t;
        EXPECT_EQ(out.getValue(), frames[step.frame]) << step.t;
    }
    EXPECT_TRUE(from.interpolateEased(&to, &out, 1.0f, 5, 0.0f, 0.0f));
    EXPECT_EQ(out.getValue(), frames[7]);
    // Frame 3 + 8 = 11 is not looked up for t = 2. From t = 1 on the end texture is used, and
    // since out already shows frame 7 nothing changes.
    EXPECT_FALSE(from.interpolate(&to, &out, 2.0f));

    // Backwards with the cache: frames 7, 6, 5, 4, 3 at indexes 0 to 4; no further loads.
    CPropertyDataAtlasTexture back(frames[7]);
    back.prepareInterpolation(&from);
    ASSERT_EQ(back.getFrameCacheSize(), 5u);
    for (u32 k = 0; k < 5; ++k)
        EXPECT_EQ(back.getCachedFrame(k), frames[7 - k]);
    // The list of opened files acts as a counter: if it has the same length after both steps, the
    // frames came from the cache and not from the manager.
    const std::size_t asked = content.files->opened.size();
    EXPECT_TRUE(back.interpolate(&from, &out, 0.5f));
    EXPECT_EQ(out.getValue(), frames[5]);
    EXPECT_TRUE(back.interpolate(&from, &out, 0.3f)); // trunc(-1.2) = -1
    EXPECT_EQ(out.getValue(), frames[6]);
    EXPECT_EQ(content.files->opened.size(), asked);

    // A missing frame sets no texture: t is not clamped, so t = -0.5 asks for frame 1.
    EXPECT_TRUE(from.interpolate(&to, &out, -0.5f));
    EXPECT_EQ(out.getValue(), nullptr);
    // The looked-up name keeps the four-digit padding of the start. The last file asked for has
    // the extension .kimg although the textures are named .png, so a lookup by name tries more
    // than one file.
    EXPECT_EQ(content.files->opened.back(), u"anim/walk0001.kimg");
    EXPECT_FALSE(from.interpolate(&to, &out, -0.5f));

    // A frame cache filled toward one texture serves that sequence only, with nulls for gaps.
    content.files->paths.erase(u"anim/walk0004.png");
    // Erasing the file is not enough, because the manager would still hand out the loaded texture.
    // After clearing, frame 4 has to be loaded again and fails. It keeps its slot as a null, so
    // index 2 still stands for frame 5.
    content.manager->clearCache();
    CPropertyDataAtlasTexture gap(frames[3]);
    gap.prepareInterpolation(&to);
    ASSERT_EQ(gap.getFrameCacheSize(), 5u);
    EXPECT_EQ(gap.getCachedFrame(1), nullptr);
    EXPECT_NE(gap.getCachedFrame(2), nullptr);

    // Each loadAtlas call gave the test a reference. The null slots 0 to 2 have nothing to
    // release.
    for (scene::SAtlasTexture* frame : frames)
        if (frame)
            frame->release();
}

TEST(PropertyTypesCompositeTest, AtlasTexturesWithoutFrameNumbersKeepTheStartUntilTheEnd)
{
    SContentFixture content;
    scene::SAtlasTexture* a = content.loadAtlas(u"a.png");
    scene::SAtlasTexture* b = content.loadAtlas(u"b7.png");
    CPropertyDataAtlasTexture from(a);
    CPropertyDataAtlasTexture to(b);
    CPropertyDataAtlasTexture out;
    // The two names do not form a numbered sequence, as "a" has no digits. Unlike string arrays,
    // out does receive the start before the end is reached, so the first call reports a change and
    // the one at 0.99 does not.
    EXPECT_TRUE(from.interpolate(&to, &out, 0.5f));
    EXPECT_EQ(out.getValue(), a);
    EXPECT_FALSE(from.interpolate(&to, &out, 0.99f));
    EXPECT_TRUE(from.interpolate(&to, &out, 1.0f));
    EXPECT_EQ(out.getValue(), b);
    from.prepareInterpolation(&to);
    EXPECT_EQ(from.getFrameCacheSize(), 0u);

    // An end of another type counts as no texture; an `out` of another type is left alone.
    CPropertyDataInt notAtlas(3);
    // out held b, so losing its texture counts as a change and returns true.
    EXPECT_TRUE(from.interpolate(&notAtlas, &out, 1.0f));
    EXPECT_EQ(out.getValue(), nullptr);
    EXPECT_FALSE(from.interpolate(&to, &notAtlas, 1.0f));
    EXPECT_EQ(notAtlas.getValue(), 3);
    a->release();
    b->release();
}

// A sequence over a huge frame range caches a bounded number of frames and still shows every
// frame: those past the cache are looked up by name.
TEST(PropertyTypesCompositeTest, LongFrameSequencesCacheABoundedNumberOfFrames)
{
    SContentFixture content;
    // The names span two billion frames, and f1 to f4095 have no files here. Cache slots without a
    // texture still count, so the size reaches the limit all the same.
    scene::SAtlasTexture* first = content.loadAtlas(u"f0.png");
    scene::SAtlasTexture* last = content.loadAtlas(u"f2000000000.png");
    scene::SAtlasTexture* middle = content.loadAtlas(u"f1000000000.png");
    CPropertyDataAtlasTexture from(first);
    CPropertyDataAtlasTexture to(last);

    testing::internal::CaptureStdout();
    from.prepareInterpolation(&to);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        log.find(
            "WRN: Atlas texture frames f0.png to f2000000000.png: only the first 4096 frames are cached"),
        std::string::npos)
        << log;
    EXPECT_EQ(from.getFrameCacheSize(), CPropertyDataAtlasTexture::MAX_CACHED_FRAMES);

    CPropertyDataAtlasTexture out;
    // Frame 0 + 2000000000 * 0.5 = 1000000000 lies far past the cached indexes. Both numbers fit a
    // 32-bit float exactly, so the looked-up name is precisely that of the middle texture.
    EXPECT_TRUE(from.interpolate(&to, &out, 0.5f));
    EXPECT_EQ(out.getValue(), middle);
    first->release();
    last->release();
    middle->release();
}

TEST(PropertyTypesCompositeTest, SoundLoadsANewObjectPerRequestAndSwitchesAtTheEnd)
{
    SContentFixture content;
    content.addFile(u"sounds/click.wav");
    content.addFile(u"sounds/other.wav");
    // The block makes every sound value go out of scope before the live count is checked after it.
    content.manager->pushDirectory(CStringW(u"sounds/"));
    {
        CPropertyDataPtr click(
            CEngineServices::instance().getPropertyFactory()->create(CStringW(u"sound"), content.manager));
        click->fromStringW(CStringW(u"click.wav"));
        CPropertyDataSound* typed = propertyCast<CPropertyDataSound>(click);
        ASSERT_NE(typed->getValue(), nullptr);
        EXPECT_EQ(units(typed->getValue()->getContentKey().getName()), u"sounds/click.wav");
        EXPECT_EQ(text(click->toString()), "click.wav");
        // The single reference belongs to the value, so the manager keeps none. This is the
        // difference from atlas textures, where the same path gives the same object.
        EXPECT_EQ(typed->getValue()->getReferenceCount(), 1);
        EXPECT_EQ(writtenValue(click.get(), "Click"), u"<sound Name=\"Click\" Value=\"click.wav\" />");

        // Sounds are not cached: the same text gives another object, so the values differ.
        CPropertyDataSound again(content.manager);
        again.fromString(CString("click.wav"));
        EXPECT_NE(again.getValue(), typed->getValue());
        EXPECT_FALSE(again.equals(click.get()));
        EXPECT_EQ(krv::test::CTestSound::live, 2);

        CPropertyDataSound other(content.manager);
        other.fromString(CString("other.wav"));
        CPropertyDataSound out;
        // Before the end, out takes the start's sound and its manager. The eased call at 0.9 finds
        // the same sound already there and returns false.
        EXPECT_TRUE(click->interpolate(&other, &out, 0.5f));
        EXPECT_EQ(out.getValue(), typed->getValue());
        EXPECT_EQ(out.getContentManager(), content.manager);
        EXPECT_FALSE(click->interpolateEased(&other, &out, 0.9f, 4, 0.0f, 0.0f));
        EXPECT_TRUE(click->interpolate(&other, &out, 1.0f));
        EXPECT_EQ(out.getValue(), other.getValue());
        EXPECT_FALSE(other.interpolate(&other, &out, 1.0f));

        // A clone holds the same sound and its manager; an empty value's clone has no manager.
        CPropertyDataPtr copy(click->clone());
        EXPECT_TRUE(copy->equals(click.get()));
        // The two holders are click and copy. out held this sound for a while but has moved on to
        // the other one, so it no longer counts.
        EXPECT_EQ(typed->getValue()->getReferenceCount(), 2);
        EXPECT_EQ(
            propertyCast<CPropertyDataSound>(CPropertyDataPtr(CPropertyDataSound(content.manager).clone()))
                ->getContentManager(),
            nullptr);

        // A path that loads nothing leaves no sound; null never changes the manager.
        click->fromString(CString("missing.wav"));
        EXPECT_EQ(typed->getValue(), nullptr);
        EXPECT_EQ(typed->getContentManager(), content.manager);
    }
    EXPECT_EQ(krv::test::CTestSound::live, 0);
}

TEST(PropertyTypesCompositeTest, FontLoadsThroughTheManagerAndNestedFontsLoadNothing)
{
    SContentFixture content;
    content.addFile(u"fonts/main.kfnt");
    content.manager->pushDirectory(CStringW(u"scenes/"));

    // The font is asked for with its type and the joined path, also for the empty text, which the
    // manager answers without the file system.
    CPropertyDataFont font(content.manager);
    // The fixture's font loader records the path it was asked for, while the value ends up without
    // a font. The test therefore checks the joined path: scenes/ and ../fonts/main.kfnt give
    // fonts/main.kfnt.
    font.fromString(CString("../fonts/main.kfnt"));
    EXPECT_EQ(content.font->loaded, (std::vector<std::u16string>{u"fonts/main.kfnt"}));
    EXPECT_EQ(font.getValue(), nullptr);
    const std::size_t asked = content.files->opened.size();
    font.fromStringW(CStringW());
    EXPECT_EQ(content.files->opened.size(), asked);
    EXPECT_EQ(font.getContentManager(), content.manager);
    EXPECT_EQ(text(font.toString()), "");
    EXPECT_TRUE(font.equals(CPropertyDataPtr(font.clone()).get()));

    // Inside a nested collection a content value has no manager, whatever the outer owner.
    CPropertyCollection* collection = readCollection("<Properties><properties Name=\"Nested\">"
                                                     "<font Name=\"Font\" Value=\"../fonts/main.kfnt\"/>"
                                                     "<sound Name=\"Sound\" Value=\"x.wav\"/>"
                                                     "</properties></Properties>",
                                                     content.manager);
    CPropertyCollection* nested =
        propertyCast<CPropertyDataProperties>(collection->get("Nested"))->getValue();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataFont>(nested->get("Font"))->getContentManager(), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataFont>(nested->get("Font"))->getValue(), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataSound>(nested->get("Sound"))->getContentManager(), nullptr);
    // The one entry is from the direct reading above. The nested font and sound added none, since
    // without a manager there is nothing to ask.
    EXPECT_EQ(content.font->loaded.size(), 1u);
    EXPECT_TRUE(content.sound->loaded.empty());
    collection->release();
}
