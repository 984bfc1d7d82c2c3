/*
 * Checks the factory that makes property values from type names, and the free functions that wrap
 * plain data into values and read it back. A name leads to a creator, which returns a new value
 * whose one reference belongs to the caller; an unknown name gives null. Some tests use the
 * factory shared through the engine services and must leave it as they found it, while the one
 * that removes a built-in type makes its own. createMarkedInt serves as the custom creator and
 * leaves the owner it was passed in lastOwner.
 */
#include "engine/properties/PropertyFactory.h"

#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyTypes.h"
#include "tests/engine/properties/PropertyTestSupport.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

using namespace krv;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::text;

namespace
{

// Holds the owner from the latest createMarkedInt call, as a plain function has no object to keep
// it in.
content::CContentManager* lastOwner = nullptr;

// Starts at 42 where the built-in int starts at 0, so the number tells which creator made the
// value.
IPropertyData* createMarkedInt(content::CContentManager* owner)
{
    lastOwner = owner;
    return new CPropertyDataInt(42);
}

} // namespace

TEST(PropertyFactoryTest, CreatesEveryBuiltInTypeByItsExactName)
{
    CPropertyDataFactory* factory = CEngineServices::instance().getPropertyFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory, CEngineServices::instance().getPropertyFactory());

    const struct
    {
        const char16_t* name;
        s32 id;
        const char* zero;
    } types[] = {{u"bool", EPT_BOOL, "false"},         {u"int", EPT_INT, "0"},
                 {u"float", EPT_FLOAT, "0"},           {u"color", EPT_COLOR, "00000000"},
                 {u"colorf", EPT_COLORF, "0;0;0;0"},   {u"vector2d", EPT_VECTOR2D, "0;0"},
                 {u"vector3d", EPT_VECTOR3D, "0;0;0"}, {u"rect", EPT_RECT, "0;0;0;0"},
                 {u"string", EPT_STRING, ""},          {u"stringw", EPT_STRINGW, ""}};
    for (const auto& type : types)
    {
        IPropertyData* value = factory->create(CStringW(type.name), nullptr);
        ASSERT_NE(value, nullptr) << text(CString(CStringW(type.name)));
        EXPECT_EQ(value->getTypeId(), type.id);
        EXPECT_EQ(text(value->getTypeName()), type.name);
        EXPECT_EQ(text(value->toString()), type.zero);
        // The single reference is the caller's, hence the release that follows.
        EXPECT_EQ(value->getReferenceCount(), 1);
        value->release();
    }
    // Names must match whole and by case: a capital or a trailing space is enough to get null.
    for (const char16_t* unknown : {u"Float", u"INT", u"", u"none", u"float "})
    {
        EXPECT_EQ(factory->create(CStringW(unknown), nullptr), nullptr);
    }
}

TEST(PropertyFactoryTest, FirstRegistrationStaysAndUnregisterRemoves)
{
    // A separate factory, since taking "int" out of the shared one would break other tests.
    CPropertyDataFactory* factory = new CPropertyDataFactory();
    // Only the address counts here: it is compared with lastOwner, and createMarkedInt doesn't
    // dereference it.
    content::CContentManager* owner = reinterpret_cast<content::CContentManager*>(0x2000);

    // A second creator for a known name is ignored.
    factory->registerCreator(CStringW(u"int"), &createMarkedInt);
    CPropertyDataPtr value(factory->create(CStringW(u"int"), owner));
    // 0 shows that the built-in creator still answers; the ignored one would have given 42.
    EXPECT_EQ(getPropertyInt(value), 0);

    factory->registerCreator(CStringW(u"marked"), &createMarkedInt);
    value.reset(factory->create(CStringW(u"marked"), owner));
    EXPECT_EQ(getPropertyInt(value), 42);
    EXPECT_EQ(lastOwner, owner);

    factory->unregisterCreator(CStringW(u"marked"));
    factory->unregisterCreator(CStringW(u"never registered"));
    EXPECT_EQ(factory->create(CStringW(u"marked"), owner), nullptr);
    // Readers parsing built-in types themselves rely on this until a built-in name goes.
    EXPECT_TRUE(factory->builtInTypesIntact());
    factory->unregisterCreator(CStringW(u"int"));
    EXPECT_EQ(factory->create(CStringW(u"int"), owner), nullptr);
    EXPECT_FALSE(factory->builtInTypesIntact());
    // The name is free again, so the same registration that was ignored at the top now takes
    // effect and yields 42.
    factory->registerCreator(CStringW(u"int"), &createMarkedInt);
    value.reset(factory->create(CStringW(u"int"), nullptr));
    EXPECT_EQ(getPropertyInt(value), 42);
    EXPECT_TRUE(factory->release());
}

// Reading an element through the factory gives what a new value's own readXml gives, whether the
// type is made from its "Value" text at once or by its creator and readXml.
TEST(PropertyFactoryTest, ReadGivesWhatCreateAndReadXmlGive)
{
    CPropertyDataFactory* factory = CEngineServices::instance().getPropertyFactory();
    // Goes into the shared factory, so it is taken out again at the end of the test.
    factory->registerCreator(CStringW(u"marked"), &createMarkedInt);
    // No expected results are listed: odd input such as "True" or " -12x" only has to come out the
    // same both ways. The NoValue row covers a missing attribute, and "marked" is a name known
    // only through its creator.
    const char* elements[] = {
        "<bool Value=\"true\"/>",
        "<bool Value=\"True\"/>",
        "<int Value=\" -12x\"/>",
        "<float Value=\"2.5\"/>",
        "<color Value=\"FF00aa11\"/>",
        "<colorf Value=\"1;.5;0\"/>",
        "<vector2d Value=\"3;-4\"/>",
        "<vector3d Value=\"1;2;3;4\"/>",
        "<rect Value=\"1;2;3;4\"/>",
        "<string Value=\"caf&amp;&#xE9;\"/>",
        "<stringw Value=\"\xc3\xa9t\xc3\xa9\"/>",
        "<string Name=\"NoValue\"/>",
        "<marked Value=\"7\"/>",
        "<stringwArray Value=\"a;b\"/>",
    };
    for (const char* element : elements)
    {
        io::CXmlDocumentReader* reader = test::readerOnFirstElement(element);
        const CPropertyDataPtr read(factory->read(reader->getNodeName(), nullptr, reader));
        const CPropertyDataPtr made(factory->create(reader->getNodeName(), nullptr));
        ASSERT_TRUE(read) << element;
        ASSERT_TRUE(made) << element;
        // The reader still stands on the same element after factory->read, so both values come
        // from the same attributes.
        made->readXml(reader);
        EXPECT_EQ(read->getTypeId(), made->getTypeId()) << element;
        EXPECT_EQ(text(read->toStringW()), text(made->toStringW())) << element;
        EXPECT_TRUE(read->equals(made.get())) << element;
        reader->release();
    }
    io::CXmlDocumentReader* reader = test::readerOnFirstElement("<unknown Value=\"1\"/>");
    EXPECT_EQ(factory->read(reader->getNodeName(), nullptr, reader), nullptr);
    reader->release();
    factory->unregisterCreator(CStringW(u"marked"));
}

TEST(PropertyFactoryTest, ReadersGiveTheZeroForNullAndOtherTypes)
{
    const CPropertyDataPtr boolean = makePropertyData(true);
    const CPropertyDataPtr integer = makePropertyData(-5);
    const CPropertyDataPtr real = makePropertyData(1.5f);
    const CPropertyDataPtr color = makePropertyData(core::CColor(0x80402010));
    const CPropertyDataPtr v2 = makePropertyData(core::CVector2d(1, -2));
    const CPropertyDataPtr v3 = makePropertyData(core::CVector3d(1, 2, 3));
    const CPropertyDataPtr none;

    EXPECT_TRUE(getPropertyBool(boolean));
    // The typed readers don't convert. The int -5 is not true as a bool, 1.5 as an int is 0 rather
    // than 1, and a vector3d read as a vector2d gives x 0 although its own x is 1.
    EXPECT_FALSE(getPropertyBool(integer));
    EXPECT_FALSE(getPropertyBool(none));
    EXPECT_EQ(getPropertyInt(integer), -5);
    EXPECT_EQ(getPropertyInt(boolean), 0);
    EXPECT_EQ(getPropertyInt(real), 0);
    EXPECT_EQ(getPropertyFloat(real), 1.5f);
    EXPECT_EQ(getPropertyFloat(integer), 0.0f);
    EXPECT_EQ(getPropertyColor(color).color, 0x80402010u);
    EXPECT_EQ(getPropertyColor(integer).color, 0u);
    EXPECT_EQ(getPropertyVector2d(v2).y, -2.0f);
    EXPECT_EQ(getPropertyVector2d(v3).x, 0.0f);
    EXPECT_EQ(getPropertyVector3d(v3).z, 3.0f);
    EXPECT_EQ(getPropertyVector3d(none).z, 0.0f);

    // Unlike the typed readers, the text readers accept values of other types and return their
    // text form, with an empty string for null.
    EXPECT_EQ(text(getPropertyText(integer)), "-5");
    EXPECT_EQ(text(getPropertyText(v3)), "1;2;3");
    EXPECT_EQ(text(getPropertyText(none)), "");
    EXPECT_EQ(text(getPropertyTextW(boolean)), u"true");
    EXPECT_EQ(text(getPropertyTextW(none)), u"");

    EXPECT_EQ(getPropertyNameId(makePropertyData(CString("Hero"))), core::CNameId(CString("Hero")));
    // A name is built from the value's text, so the int -5 gives the name "-5". Null and empty
    // text both give the id -1.
    EXPECT_EQ(getPropertyNameId(integer), core::CNameId(CString("-5")));
    EXPECT_EQ(getPropertyNameId(none).getId(), -1);
    EXPECT_EQ(getPropertyNameId(makePropertyData(CString())).getId(), -1);

    EXPECT_NE(propertyCast<CPropertyDataInt>(integer), nullptr);
    // A mismatched type gives null, as a null value does, so the result needs a check before use.
    EXPECT_EQ(propertyCast<CPropertyDataFloat>(integer), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataInt>(none), nullptr);
    EXPECT_EQ(propertyCast<IPropertyData>(real), real.get()); // every value is kind of the base
}

TEST(PropertyFactoryTest, MakePropertyDataPicksTheTypeAndCopies)
{
    // A string literal converts to bool by a standard conversion, which C++ ranks above a class
    // conversion to CString. Without a better match for text, the "literal" row would come out as
    // a bool reading "true". A name becomes a string value, and a default name an empty one.
    const struct
    {
        CPropertyDataPtr value;
        s32 id;
        const char* text;
    } cases[] = {
        {makePropertyData(7), EPT_INT, "7"},
        {makePropertyData(false), EPT_BOOL, "false"},
        {makePropertyData(0.5f), EPT_FLOAT, "0.5"},
        {makePropertyData(core::CColor(0xff00ff00)), EPT_COLOR, "ff00ff00"},
        {makePropertyData(core::CVector2d(1, 2)), EPT_VECTOR2D, "1;2"},
        {makePropertyData(core::CVector3d(1, 2, 3)), EPT_VECTOR3D, "1;2;3"},
        {makePropertyData(CString("abc")), EPT_STRING, "abc"},
        {makePropertyData("literal"), EPT_STRING, "literal"},
        {makePropertyData(core::CNameId(CString("Name"))), EPT_STRING, "Name"},
        {makePropertyData(core::CNameId()), EPT_STRING, ""},
        {makePropertyData(CStringW(u"wide")), EPT_STRINGW, "wide"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(c.value) << c.text;
        EXPECT_EQ(c.value->getTypeId(), c.id) << c.text;
        EXPECT_EQ(text(c.value->toString()), c.text);
        // The array holds the sole reference, so none is left behind by makePropertyData.
        EXPECT_EQ(c.value->getReferenceCount(), 1);
    }

    CString source("before");
    const CPropertyDataPtr copy = makePropertyData(source);
    // The value keeps its own text, so a caller may change the source string afterwards.
    source = "after";
    EXPECT_EQ(text(copy->toString()), "before");
}
