/*
 * Checks how a base node exposes its properties by name and how it writes them to and reads them
 * from a property collection. One table of cases gives each accessor's type, starting value,
 * changed value and dirty flag, and most tests draw on it. Helpers find an accessor by name, read
 * through its getter and set by index, and values are compared as text. Further tests cover the
 * packed layout word, the leaving out of default values, the trip through XML, and input that is
 * missing or of the wrong type.
 */
#include "engine/scene/NodeProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Vector3d.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"
#include "tests/engine/properties/PropertyTestSupport.h"
#include "tests/engine/properties/PropertyXmlSupport.h"

using namespace krv;
using krv::core::CString;
using krv::scene::CBaseNode;
using krv::test::text;

namespace
{

// A fresh node with the one reference the test owns.
struct SNode
{
    SNode() : node(new CBaseNode(content::SContentKey(), nullptr, nullptr)) {}
    ~SNode() { node->release(); }
    // Not copyable, because two holders of one pointer would both release the single reference.
    SNode(const SNode&) = delete;
    SNode& operator=(const SNode&) = delete;
    CBaseNode* operator->() const { return node; }

    CBaseNode* node;
};

// Searches the node's own table, so the tests depend on names and not on positions. Gives -1 when
// the name is absent.
s32 indexOf(const CBaseNode* node, const char* name)
{
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (text(table[i].name) == name)
            return static_cast<s32>(i);
    }
    return -1;
}

// Calls the getter straight from the table, while setProperty goes through the node by index. An
// unknown name gives a null value, which the text helpers show as "null" instead of failing on it.
CPropertyDataPtr getProperty(const CBaseNode* node, const char* name)
{
    const s32 index = indexOf(node, name);
    return index < 0 ? CPropertyDataPtr()
                     : node->getPropertyAccessors()[static_cast<u32>(index)].getter(node);
}

void setProperty(CBaseNode* node, const char* name, const CPropertyDataPtr& value)
{
    node->setPropertyByIndex(indexOf(node, name), value);
}

std::string typeOf(const CPropertyDataPtr& value)
{
    return value ? std::string(CString(value->getTypeName()).cStr()) : std::string("null");
}

std::string textOf(const CPropertyDataPtr& value)
{
    return value ? text(value->toString()) : std::string("null");
}

CPropertyDataPtr vector3(f32 x, f32 y, f32 z)
{
    return makePropertyData(core::CVector3d(x, y, z));
}

// The accessor table of the base node, row by row: the name, the type the getter gives, the text
// of a new node's value, a value to set, the text then read back, and the dirty flag it sets.
struct SAccessorCase
{
    const char* name;
    const char* type;
    const char* initial;
    // A function and not a stored value, so each use gets fresh property data and no two nodes
    // share one. The lambdas in the table capture nothing, which lets them convert to this pointer
    // type.
    CPropertyDataPtr (*value)();
    const char* afterSet;
    bool marksTransform;
    bool marksColor;
};

// Rows must stand in the node's own accessor order, because one test compares the names index by
// index. Each changed value must differ from the initial one, or a setter that did nothing would
// pass. AlignmentX must also stay at 7 or below to read back unchanged, since its field is signed.
const SAccessorCase ACCESSORS[] = {
    {"Name", "string", "", [] { return makePropertyData("Panel"); }, "Panel", false, false},
    {"Visible", "bool", "true", [] { return makePropertyData(false); }, "false", false, false},
    {"Position", "vector3d", "0;0;0", [] { return vector3(1, 2, 3); }, "1;2;3", true, false},
    {"Rotation", "vector3d", "0;0;0", [] { return vector3(0, 0, 45); }, "0;0;45", true, false},
    {"Scale", "vector3d", "1;1;1", [] { return vector3(2, 3, 1); }, "2;3;1", true, false},
    {"Bounds", "vector3d", "100;100;0", [] { return vector3(30, 40, 0); }, "30;40;0", true, false},
    {"PivotPoint", "vector2d", "0;0", [] { return makePropertyData(core::CVector2d(5, 6)); }, "5;6", true,
     false},
    {"TintColor", "color", "ffffffff", [] { return makePropertyData(core::CColor(0x80102030u)); }, "80102030",
     false, true},
    {"AlignmentX", "int", "0", [] { return makePropertyData(3); }, "3", false, false},
    {"AlignmentY", "int", "0", [] { return makePropertyData(4); }, "4", false, false},
    {"AnchorX", "int", "0", [] { return makePropertyData(5); }, "5", false, false},
    {"AnchorY", "int", "0", [] { return makePropertyData(6); }, "6", false, false},
    {"SizePolicyX", "int", "0", [] { return makePropertyData(7); }, "7", false, false},
    {"SizePolicyY", "int", "0", [] { return makePropertyData(15); }, "15", false, false},
    {"DefaultState", "string", "", [] { return makePropertyData("Normal"); }, "Normal", false, false},
    {"ChildrenClipped", "bool", "false", [] { return makePropertyData(true); }, "true", false, false},
    {"CanBeHit", "bool", "true", [] { return makePropertyData(false); }, "false", false, false},
    {"DebugDataVisible", "bool", "false", [] { return makePropertyData(true); }, "true", false, false},
    {"BubbleAnimStateEvents", "bool", "false", [] { return makePropertyData(true); }, "true", false, false},
};

TEST(NodeProperties, TableHoldsTheNineteenAccessorsInOrder)
{
    SNode node;
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    // An assertion and not an expectation: the loop indexes ACCESSORS by the node's table size, so
    // a longer table would run past the end of the array.
    ASSERT_EQ(table.size(), std::size(ACCESSORS));
    for (u32 i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ(text(table[i].name), ACCESSORS[i].name) << "index " << i;
    }
    // Built once: every call gives the same table.
    EXPECT_EQ(&table, &node->getPropertyAccessors());
}

TEST(NodeProperties, EveryAccessorReadsSetsAndMarksWhatItShould)
{
    for (const SAccessorCase& row : ACCESSORS)
    {
        SCOPED_TRACE(row.name);
        SNode node;
        const CPropertyDataPtr initial = getProperty(node.node, row.name);
        EXPECT_EQ(typeOf(initial), row.type);
        EXPECT_EQ(textOf(initial), row.initial);

        // Brings transform and colour up to date first, so that a dirty flag seen after the set
        // comes from that set alone.
        node->refreshTransform();
        node->updateAbsoluteColor();
        setProperty(node.node, row.name, row.value());

        // Kept alive to the end of the pass. If it were freed, the value fetched last could land
        // at the same address and look like the same object.
        const CPropertyDataPtr after = getProperty(node.node, row.name);
        EXPECT_EQ(typeOf(after), row.type);
        EXPECT_EQ(textOf(after), row.afterSet);
        EXPECT_EQ(node->isTransformDirty(), row.marksTransform);
        EXPECT_EQ(node->isColorDirty(), row.marksColor);
        // A getter hands out a new value each time.
        EXPECT_NE(after.get(), getProperty(node.node, row.name).get());
    }
}

TEST(NodeProperties, ValuesOfAnotherTypeGiveTheZeroAndNamesTakeAnyText)
{
    // A float carries no bool, vector, colour or int: each property becomes its zero, while the
    // name-valued ones take the float's text.
    const struct
    {
        const char* name;
        const char* expected;
    } rows[] = {
        {"Name", "2.5"},         {"Visible", "false"},  {"Position", "0;0;0"},     {"Scale", "0;0;0"},
        {"Bounds", "0;0;0"},     {"PivotPoint", "0;0"}, {"TintColor", "00000000"}, {"AlignmentY", "0"},
        {"DefaultState", "2.5"}, {"CanBeHit", "false"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SNode node;
        // AlignmentY starts at 0, the very value expected after the bad set, so it is given 9
        // first to make the reset visible.
        setProperty(node.node, "AlignmentY", makePropertyData(9));
        setProperty(node.node, row.name, makePropertyData(2.5f));
        EXPECT_EQ(textOf(getProperty(node.node, row.name)), row.expected);
    }
    SNode node;
    // An empty text and a null value both end in the name id -1, the id of no name.
    setProperty(node.node, "Name", makePropertyData(""));
    EXPECT_EQ(node->getName().getId(), -1);
    setProperty(node.node, "Name", CPropertyDataPtr());
    EXPECT_EQ(node->getName().getId(), -1);
}

TEST(NodeProperties, LayoutFieldsShareOneWord)
{
    SNode node;
    setProperty(node.node, "AlignmentY", makePropertyData(1));
    setProperty(node.node, "AnchorX", makePropertyData(2));
    setProperty(node.node, "AnchorY", makePropertyData(3));
    setProperty(node.node, "SizePolicyX", makePropertyData(4));
    // Each field has four bits: AlignmentX at the top, then AlignmentY, AnchorX, AnchorY,
    // SizePolicyX and SizePolicyY, with the low byte unused. So 1, 2, 3 and 4 show as the hex
    // digits 1234 after the untouched 0 of AlignmentX.
    EXPECT_EQ(static_cast<u32>(node->getNodeLayout()), 0x01234000u);

    // Filling the last empty field above the others must leave all of them as they were.
    setProperty(node.node, "AlignmentX", makePropertyData(2));
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentX")), "2");
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentY")), "1");
    EXPECT_EQ(textOf(getProperty(node.node, "AnchorX")), "2");
    EXPECT_EQ(textOf(getProperty(node.node, "AnchorY")), "3");
    EXPECT_EQ(textOf(getProperty(node.node, "SizePolicyX")), "4");

    // The top field reads back as a signed nibble; the others as 0 to 15.
    setProperty(node.node, "AlignmentX", makePropertyData(9));
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentX")), "-7");
    // The same 9 has the bits 1001. In the top field the first bit is the sign, which gives 9 - 16
    // = -7; here, one field lower, it stays 9.
    setProperty(node.node, "AlignmentY", makePropertyData(9));
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentY")), "9");
    setProperty(node.node, "AlignmentX", makePropertyData(-1));
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentX")), "-1");

    // Only the low four bits are taken.
    SNode other;
    setProperty(other.node, "SizePolicyY", makePropertyData(0xFF));
    setProperty(other.node, "AnchorX", makePropertyData(17));
    // 0xFF is cut to 15 and lands as F00; 17 is binary 10001, so only its lowest bit remains and
    // AnchorX becomes 1. Neither excess spills into the neighbouring field.
    EXPECT_EQ(static_cast<u32>(other->getNodeLayout()), 0x00100F00u);
    EXPECT_EQ(textOf(getProperty(other.node, "AnchorX")), "1");
}

TEST(NodeProperties, LayoutHelpersLeaveBitsOutsideTheField)
{
    // SizePolicyY sits just above the low byte, so setting 3 turns 0xFF into 0x3FF and keeps the
    // byte.
    EXPECT_EQ(scene::setNodeLayoutField(0x000000FF, scene::ENLS_SIZE_POLICY_Y, 0x3), 0x000003FF);
    EXPECT_EQ(static_cast<u32>(scene::setNodeLayoutField(0, scene::ENLS_ALIGNMENT_X, 8)), 0x80000000u);
    // The top field alone carries the word's sign: the bits 1000 read as -8, while 0111 in the
    // next line reads as 7.
    EXPECT_EQ(scene::getNodeLayoutField(static_cast<s32>(0x80000000u), scene::ENLS_ALIGNMENT_X), -8);
    EXPECT_EQ(scene::getNodeLayoutField(0x7FFFFFFF, scene::ENLS_ALIGNMENT_X), 7);
    // All bits of AlignmentX are set and those of AlignmentY are clear. The 0 shows that the
    // neighbour's sign bits are masked off when a lower field is read.
    EXPECT_EQ(scene::getNodeLayoutField(static_cast<s32>(0xF0000000u), scene::ENLS_ALIGNMENT_Y), 0);
}

// Keeps the collection's own order, so comparing the result checks the order of writing as well as
// the set of names.
std::vector<std::string> namesOf(const CPropertyCollection& collection)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < collection.getCount(); ++i)
        names.push_back(text(collection.getNameAt(static_cast<s32>(i))));
    return names;
}

TEST(NodeProperties, FreshNodeSerialisesToNothing)
{
    SNode node;
    CPropertyCollection collection;
    node->serialize(&collection);
    EXPECT_EQ(collection.getCount(), 0u);

    // Within rounding of the default is still the default.
    node->setScale(core::CVector3d(1.0f, 1.0f, 1.0000005f));
    // Half a millionth off zero still counts as the default, so float noise does not put a
    // property into the collection.
    node->setPosition(core::CVector3d(0.0000005f, 0.0f, 0.0f));
    node->serialize(&collection);
    EXPECT_EQ(collection.getCount(), 0u);

    node->setScale(core::CVector3d(2.0f, 2.0f, 1.0f));
    // The same collection can be used again because the two earlier calls left it empty; Scale is
    // now its only entry.
    node->serialize(&collection);
    ASSERT_EQ(namesOf(collection), std::vector<std::string>{"Scale"});
    EXPECT_EQ(typeOf(collection.get("Scale")), "vector3d");
    EXPECT_EQ(textOf(collection.get("Scale")), "2;2;1");
}

// Each accessor's non-default value, serialised alone: the name and type it is written under.
TEST(NodeProperties, EachChangedPropertyIsWrittenUnderItsSerialisedName)
{
    // The layout fields have no entries of their own: they are written together as NodeLayout.
    // AlignmentX 3 gives 3 shifted up by 28 bits, 805306368, and SizePolicyY 15 gives 15 shifted
    // by 8, 3840.
    const struct
    {
        const char* accessor;
        const char* serialised;
        const char* type;
        const char* text;
    } rows[] = {
        {"Name", "Name", "string", "Panel"},
        {"Visible", "Visible", "bool", "false"},
        {"Position", "Position", "vector3d", "1;2;3"},
        {"Rotation", "Rotation", "vector3d", "0;0;45"},
        {"Scale", "Scale", "vector3d", "2;3;1"},
        {"Bounds", "Bounds", "vector3d", "30;40;0"},
        {"PivotPoint", "PivotPoint", "vector2d", "5;6"},
        {"TintColor", "TintColor", "color", "80102030"},
        {"AlignmentX", "NodeLayout", "int", "805306368"},
        {"SizePolicyY", "NodeLayout", "int", "3840"},
        {"DefaultState", "DefaultState", "string", "Normal"},
        {"ChildrenClipped", "ChildrenClipped", "bool", "true"},
        {"CanBeHit", "CanBeHit", "bool", "false"},
        {"DebugDataVisible", "DebugDataVisible", "bool", "true"},
        {"BubbleAnimStateEvents", "BubbleAnimStateEvents", "bool", "true"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.accessor);
        const SAccessorCase* accessor = nullptr;
        // The value to set comes from the shared table, so the text expected here has to agree
        // with the one given there.
        for (const SAccessorCase& candidate : ACCESSORS)
            if (std::string(candidate.name) == row.accessor)
                accessor = &candidate;
        ASSERT_NE(accessor, nullptr);

        SNode node;
        setProperty(node.node, row.accessor, accessor->value());
        CPropertyCollection collection;
        node->serialize(&collection);
        // Exactly one name must come out, which shows that a change to one property does not drag
        // others along.
        ASSERT_EQ(namesOf(collection), std::vector<std::string>{row.serialised});
        EXPECT_EQ(typeOf(collection.get(row.serialised)), row.type);
        EXPECT_EQ(textOf(collection.get(row.serialised)), row.text);
    }
}

// A node with every property changed.
void changeEverything(CBaseNode* node)
{
    // The six layout rows add up to the word 0x34567F00, each one keeping the fields set before
    // it.
    for (const SAccessorCase& row : ACCESSORS)
        setProperty(node, row.name, row.value());
}

TEST(NodeProperties, SerialisationWritesInItsOrderAndReadsBackAllButTheDebugFlag)
{
    SNode source;
    changeEverything(source.node);
    CPropertyCollection collection;
    source->serialize(&collection);
    // Nineteen accessors make fourteen entries, because the six layout fields share NodeLayout.
    EXPECT_EQ(
        namesOf(collection),
        (std::vector<std::string>{"Name", "Visible", "Position", "Rotation", "Scale", "Bounds", "PivotPoint",
                                  "TintColor", "NodeLayout", "DefaultState", "ChildrenClipped", "CanBeHit",
                                  "DebugDataVisible", "BubbleAnimStateEvents"}));

    // Through the XML form of the collection, as scene files carry it.
    test::CWrittenXml written;
    ASSERT_TRUE(collection.writeXml(written.writer, true));
    // Writing left the file at its end, so it must be rewound before the reader starts.
    written.file->seek(0);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(written.file);
    // Moves past whatever precedes the first element, since readXml is to start on the
    // collection's own element. The loop also stops when the input runs out.
    while (reader->read() && reader->getNodeType() != io::XNT_ELEMENT)
    {
    }
    CPropertyCollection read;
    ASSERT_TRUE(read.readXml(reader, true));
    EXPECT_EQ(read.getCount(), collection.getCount());
    reader->release();

    SNode copy;
    // Clears both flags on the new node, so the checks at the end prove that deserialize itself
    // marks them.
    copy->refreshTransform();
    copy->updateAbsoluteColor();
    copy->deserialize(&read);
    for (const SAccessorCase& row : ACCESSORS)
    {
        SCOPED_TRACE(row.name);
        // Written, but never read: a node read from a file keeps its own value.
        const bool unread = std::string(row.name) == "DebugDataVisible";
        EXPECT_EQ(textOf(getProperty(copy.node, row.name)), unread ? "false" : row.afterSet);
    }
    EXPECT_TRUE(copy->isTransformDirty());
    EXPECT_TRUE(copy->isColorDirty());
}

TEST(NodeProperties, DeserialisingValuesOfTheWrongTypeGivesZeros)
{
    CPropertyCollection collection;
    for (const char* name : {"Name", "Visible", "Position", "Rotation", "Scale", "Bounds", "PivotPoint",
                             "TintColor", "NodeLayout", "DefaultState", "CanBeHit", "BubbleAnimStateEvents",
                             "ChildrenClipped", "DebugDataVisible"})
        collection.setString(name, "junk");

    SNode node;
    // Starting from changed values makes the zeros below visible: Position, for one, would read
    // 0;0;0 on a new node anyway.
    changeEverything(node.node);
    node->refreshTransform();
    node->updateAbsoluteColor();
    node->deserialize(&collection);

    EXPECT_EQ(text(node->getName().str()), "junk");
    EXPECT_EQ(text(node->getDefaultState().str()), "junk");
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(node->getCanBeHit());
    EXPECT_FALSE(node->getChildrenClipped());
    EXPECT_EQ(node->getPosition(), core::CVector3d(0, 0, 0));
    EXPECT_EQ(textOf(getProperty(node.node, "Rotation")), "0;0;0");
    // The zero belongs to the value's type and is not the node's default: Scale falls to 0;0;0,
    // not back to 1;1;1, and TintColor to 0, not to ffffffff.
    EXPECT_EQ(node->getScale(), core::CVector3d(0, 0, 0));
    EXPECT_EQ(node->getBounds(), core::CVector3d(0, 0, 0));
    EXPECT_EQ(node->getPivotPoint().x, 0.0f);
    EXPECT_EQ(node->getTintColor().color, 0u);
    // The whole word is replaced, so all six layout fields drop to 0 at once.
    EXPECT_EQ(node->getNodeLayout(), 0);
    EXPECT_EQ(textOf(getProperty(node.node, "BubbleAnimStateEvents")), "false");
    EXPECT_EQ(textOf(getProperty(node.node, "DebugDataVisible")), "true") << "not read at all";
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->isColorDirty());
}

TEST(NodeProperties, MissingOrValuelessPropertiesLeaveTheNodeAlone)
{
    SNode node;
    changeEverything(node.node);
    node->refreshTransform();
    node->updateAbsoluteColor();

    // A name without a value is what an element of an unknown type leaves behind.
    CPropertyCollection collection;
    // These two would mark the transform and the colour dirty if they were applied, so the clear
    // flags at the end show that they were skipped before anything was stored.
    collection.add("Position", CPropertyDataPtr());
    collection.add("TintColor", CPropertyDataPtr());
    collection.setInt("Unrelated", 4);
    node->deserialize(&collection);
    // A null collection is accepted and changes nothing.
    node->deserialize(nullptr);

    for (const SAccessorCase& row : ACCESSORS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textOf(getProperty(node.node, row.name)), row.afterSet);
    }
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_FALSE(node->isColorDirty());
}

TEST(NodeProperties, NodeLayoutIsReadAsTheWholeWord)
{
    CPropertyCollection collection;
    collection.setInt("NodeLayout", static_cast<s32>(0x9ABCDEFFu));
    SNode node;
    node->deserialize(&collection);
    EXPECT_EQ(static_cast<u32>(node->getNodeLayout()), 0x9ABCDEFFu);
    // The hex digits map to the fields from the top: 9 reads as -7 in the signed AlignmentX, A as
    // 10 in AlignmentY and E as 14 in SizePolicyY.
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentX")), "-7");
    EXPECT_EQ(textOf(getProperty(node.node, "AlignmentY")), "10");
    EXPECT_EQ(textOf(getProperty(node.node, "SizePolicyY")), "14");

    // Written back whole, the unused low byte included.
    CPropertyCollection written;
    node->serialize(&written);
    EXPECT_EQ(written.getInt("NodeLayout"), static_cast<s32>(0x9ABCDEFFu));
}

} // namespace
