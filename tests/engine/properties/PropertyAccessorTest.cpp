/*
 * Checks how classes publish named properties through accessor tables and how the same objects
 * save and load themselves through a property collection. Three small nested classes each build a
 * static table from their parent's entries plus their own, and setPropertyByIndex picks a setter
 * from the table of the object's real class. Saving and loading take a separate path: serialize
 * and deserialize name their entries themselves and call the parent first. The tables' order
 * matters, since an index valid for a parent must mean the same property in its children.
 */
#include "engine/properties/PropertyAccessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/SerializableObject.h"
#include "tests/engine/properties/PropertyTestSupport.h"

using namespace krv;
using krv::core::CString;
using krv::test::text;

namespace
{

// A small class family in the shape of the node classes: a parent with two properties, a child
// with one more and a grandchild without properties of its own.
class CParent : public IObjectWithProperties, public io::ISerializableObject
{
public:
    // The static table is built on the first call and shared by all instances of the class, so
    // references and indexes into it stay valid for the rest of the run.
    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        // The parent's version is called by its qualified name. A virtual call would come back to
        // this function while its static is still being built.
        static const PropertyAccessorTable table = buildPropertyAccessors(
            IObjectWithProperties::getPropertyAccessors(),
            {{CString("Count"), &setCount, &getCount}, {CString("Title"), &setTitle, &getTitle}});
        return table;
    }

    // Values equal to the defaults are left out, so a reader must start from a fresh object to get
    // them back.
    void serialize(CPropertyCollection* collection) override
    {
        if (count != 0)
            collection->setInt("Count", count);
        if (!title.isEmpty())
            collection->setString("Title", title);
    }
    void deserialize(CPropertyCollection* collection) override
    {
        // An absent entry and an entry without a value both give an empty pointer, and the field
        // then keeps what it had.
        if (CPropertyDataPtr value = collection->get(CString("Count")))
            count = getPropertyInt(value);
        if (CPropertyDataPtr value = collection->get(CString("Title")))
            title = getPropertyText(value);
    }

    s32 count = 0;
    CString title;

private:
    static void setCount(IObjectWithProperties* object, const CPropertyDataPtr& value)
    {
        // The downcast relies on the table belonging to the object's class or one of its parents,
        // because the setter sees only the base type.
        static_cast<CParent*>(object)->count = getPropertyInt(value);
    }
    static CPropertyDataPtr getCount(const IObjectWithProperties* object)
    {
        return makePropertyData(static_cast<const CParent*>(object)->count);
    }
    // A name-valued property takes the text of a value of any type.
    static void setTitle(IObjectWithProperties* object, const CPropertyDataPtr& value)
    {
        static_cast<CParent*>(object)->title = getPropertyText(value);
    }
    static CPropertyDataPtr getTitle(const IObjectWithProperties* object)
    {
        return makePropertyData(static_cast<const CParent*>(object)->title);
    }
};

class CChild : public CParent
{
public:
    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        static const PropertyAccessorTable table = buildPropertyAccessors(
            CParent::getPropertyAccessors(), {{CString("Alpha"), &setAlpha, &getAlpha}});
        return table;
    }

    void serialize(CPropertyCollection* collection) override
    {
        CParent::serialize(collection);
        // The default is 1, not 0, so an alpha of 0 is written and an alpha of 1 is not.
        if (alpha != 1.0f)
            collection->setFloat("Opacity", alpha); // the file name may differ from the accessor's
    }
    void deserialize(CPropertyCollection* collection) override
    {
        CParent::deserialize(collection);
        if (CPropertyDataPtr value = collection->get(CString("Opacity")))
            alpha = getPropertyFloat(value);
    }

    f32 alpha = 1.0f;

private:
    static void setAlpha(IObjectWithProperties* object, const CPropertyDataPtr& value)
    {
        static_cast<CChild*>(object)->alpha = getPropertyFloat(value);
    }
    static CPropertyDataPtr getAlpha(const IObjectWithProperties* object)
    {
        return makePropertyData(static_cast<const CChild*>(object)->alpha);
    }
};

// Adds no properties but overrides the method all the same, so it owns a separate table with equal
// entries.
class CGrandchild : public CChild
{
public:
    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        static const PropertyAccessorTable table = buildPropertyAccessors(CChild::getPropertyAccessors());
        return table;
    }
};

std::vector<std::string> names(const PropertyAccessorTable& table)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < table.size(); ++i)
        out.push_back(text(table[i].name));
    return out;
}

// Returns the index of the first accessor with exactly this name, case included, or -1 when there
// is none.
s32 findAccessor(const PropertyAccessorTable& table, const char* name)
{
    for (u32 i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

} // namespace

TEST(PropertyAccessorTest, TablesCopyTheParentsAndAppendTheirOwn)
{
    IObjectWithProperties root;
    EXPECT_EQ(root.getPropertyAccessors().size(), 0u);

    CGrandchild grandchild;
    CChild child;
    const PropertyAccessorTable& grandchildTable = grandchild.getPropertyAccessors();
    const PropertyAccessorTable& childTable = child.getPropertyAccessors();
    // The temporary object is gone after this line, but its table is static, so the reference
    // stays good.
    const PropertyAccessorTable& parentTable = CParent().getPropertyAccessors();
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(parentTable), (Names{"Count", "Title"}));
    EXPECT_EQ(names(childTable), (Names{"Count", "Title", "Alpha"}));
    EXPECT_EQ(names(grandchildTable), names(childTable));
    // One table per class, built once: the same object on every call and for every instance.
    EXPECT_EQ(&childTable, &CChild().getPropertyAccessors());
    EXPECT_NE(&childTable, &grandchildTable);
    EXPECT_EQ(&parentTable, &CParent().getPropertyAccessors());
    // Inherited entries carry the parent's functions.
    EXPECT_EQ(childTable[0].setter, parentTable[0].setter);
    // Index 2 is Alpha in both tables: copying the parent's entries first keeps their positions.
    EXPECT_EQ(grandchildTable[2].getter, childTable[2].getter);
    EXPECT_EQ(findAccessor(grandchildTable, "Alpha"), 2);
    EXPECT_EQ(findAccessor(grandchildTable, "alpha"), -1);

    PropertyAccessorTable appended;
    appended.pushBack({CString("First"), nullptr, nullptr});
    // Appending keeps what the table already holds, so First stays at 0 and Count moves to 1.
    appendPropertyAccessors(appended, childTable);
    EXPECT_EQ(names(appended), (Names{"First", "Count", "Title", "Alpha"}));
}

TEST(PropertyAccessorTest, SetPropertyByIndexCallsTheSetterWithinTheTable)
{
    CGrandchild object;
    IObjectWithProperties* properties = &object;
    properties->setPropertyByIndex(0, makePropertyData(12));
    properties->setPropertyByIndex(2, makePropertyData(0.25f));
    EXPECT_EQ(object.count, 12);
    EXPECT_EQ(object.alpha, 0.25f);

    // A value of another type gives the property's zero; a name property takes any value's text.
    properties->setPropertyByIndex(0, makePropertyData(1.5f));
    // The float 1.5 is not rounded to 1: a typed read of a value of another type gives zero, and
    // the setter stores it over the 12.
    EXPECT_EQ(object.count, 0);
    properties->setPropertyByIndex(1, makePropertyData(true));
    EXPECT_EQ(text(object.title), "true");
    // An empty pointer is accepted as a value and reads as empty text, which clears the title.
    properties->setPropertyByIndex(1, CPropertyDataPtr());
    EXPECT_EQ(text(object.title), "");

    // Indexes outside the table do nothing.
    object.count = 5;
    const s32 size = static_cast<s32>(object.getPropertyAccessors().size());
    // The first index past the end is 3, and -1 must not wrap round to a large valid-looking
    // index.
    for (s32 index : {size, size + 1, -1})
        properties->setPropertyByIndex(index, makePropertyData(99));
    EXPECT_EQ(object.count, 5);
    EXPECT_EQ(object.alpha, 0.25f);

    // Getters hand out a new value holding a copy.
    const CPropertyDataPtr got = object.getPropertyAccessors()[0].getter(&object);
    EXPECT_EQ(getPropertyInt(got), 5);
    // A count of 1 means that nobody but this pointer holds the value, so the later change of
    // count to 6 can't reach it.
    EXPECT_EQ(got->getReferenceCount(), 1);
    object.count = 6;
    EXPECT_EQ(getPropertyInt(got), 5);
}

TEST(PropertyAccessorTest, SerializationRoundTripsThroughACollection)
{
    CChild fresh;
    CPropertyCollection* collection = new CPropertyCollection(nullptr);
    fresh.serialize(collection);
    EXPECT_EQ(collection->getCount(), 0u); // defaults are not written

    CChild object;
    object.count = 3;
    object.alpha = 0.5f;
    object.serialize(collection);
    // Only count and alpha differ from their defaults; the empty title adds no entry.
    ASSERT_EQ(collection->getCount(), 2u);
    EXPECT_EQ(text(collection->getNameAt(0)), "Count"); // the parent's first
    EXPECT_EQ(text(collection->getNameAt(1)), "Opacity");

    // A property without a value (an unknown type in the file) leaves the field alone.
    collection->add(CString("Title"), nullptr);
    // The title is given a text first, so the test can tell a field left alone from one
    // overwritten with an empty text.
    CChild target;
    target.title = "kept";
    io::ISerializableObject* serializable = &target;
    serializable->deserialize(collection);
    EXPECT_EQ(target.count, 3);
    EXPECT_EQ(target.alpha, 0.5f);
    EXPECT_EQ(text(target.title), "kept");
    collection->release();
}
