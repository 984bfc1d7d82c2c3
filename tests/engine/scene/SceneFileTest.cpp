/*
 * Loads scene XML from an in-memory file system through the content manager and checks the node
 * trees, log lines and written files that come out. The fixture connects file system, node
 * factory, content processors and manager; a test adds files, loads a path, and usually compares
 * the tree as one line of text made by shape. The root returned by load belongs to the caller, who
 * releases it, while loadShape does that itself. Caching is off except in the last test, so a path
 * can be given new content and loaded again. The writing tests save a tree through the same
 * manager and load the result to see what survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneFile.h"
#include "tests/engine/properties/PropertyXmlSupport.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

// A node class of the test's own, to tell created classes apart.
class CMarkedNode : public CBaseNode
{
public:
    // Must differ from the base class's id, which is 0 in these tests, because the checks tell by
    // it which class the factory made.
    static s32 staticTypeId() { return 900; }
    using CBaseNode::CBaseNode;
    const CStringW& getClassName() const override
    {
        // Static because the function returns a reference, which a local string would leave
        // dangling.
        static const CStringW name(u"MarkedNode");
        return name;
    }
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }
    // Counts instead of setting a flag, so a test can see that a loaded node is told exactly once.
    void onLoaded() override { ++loadedCalls; }
    // A property of the class's own, read after the base's.
    void deserialize(CPropertyCollection* collection) override
    {
        // The base reads its properties first. A null collection is passed on to it and only the
        // part below is skipped.
        CBaseNode::deserialize(collection);
        if (collection != nullptr && collection->has("Extra"))
            extra = getPropertyText(collection->get("Extra")).cStr();
    }
    s32 loadedCalls = 0;
    // A dash means that no "Extra" was read, which sets it apart from one read with empty text.
    std::string extra = "-";
};

CBaseNode* createMarked(const content::SContentKey& key)
{
    // The node starts without a parent; the reader puts it into the tree afterwards.
    return new CMarkedNode(key, nullptr, nullptr);
}

std::string nameOf(const CBaseNode* node)
{
    // An id of -1 marks a node that has no name. It prints as a dash so that it still shows in a
    // shape, as in "root(-,part)".
    if (node->getName().getId() == -1)
        return "-";
    return node->getName().str().cStr();
}

// The tree as text: name(children...), for comparing whole structures at once.
std::string shape(const CBaseNode* node)
{
    std::string text = nameOf(node);
    // A node without children gets no brackets, so an expected text never contains "()".
    if (node->getChildCount() == 0)
        return text;
    text += "(";
    for (u32 i = 0; i < node->getChildCount(); ++i)
    {
        if (i != 0)
            text += ",";
        text += shape(node->getChild(i));
    }
    return text + ")";
}

std::string named(const char* name)
{
    // The name goes into the XML as it stands, so it must not contain quotes, ampersands or angle
    // brackets.
    return std::string("<Properties><string Name=\"Name\" Value=\"") + name + "\"/></Properties>";
}

// Each test gets its own file system, factory and manager, so classes registered and files added
// in one test do not reach another.
class SceneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileSystem = new test::CMemoryFileSystem();
        factory = new CNodeFactory();
        factory->registerNodeClass(u"MarkedNode", &createMarked);
        processors = new content::CContentProcessorsManager();
        // The processors are given the file system and the factory, so both must exist by now, and
        // the manager is built on the processors last. TearDown releases them in the opposite
        // order.
        registerEngineContentProcessors(*processors, nullptr, nullptr, fileSystem, factory);
        manager = new content::CContentManager(nullptr, fileSystem, processors);
        // Each load reads the file, so what a test sees is what the reader made.
        manager->setCaching(false);
    }
    void TearDown() override
    {
        manager->release();
        processors->release();
        factory->release();
        fileSystem->release();
    }

    CBaseNode* load(const char16_t* path)
    {
        // A failed load gives null, and dynamic_cast passes null through, so callers can test for
        // it directly.
        content::IContentObject* object = manager->getContent(content::ECT_SCENE_NODE, CStringW(path), false);
        return dynamic_cast<CBaseNode*>(object);
    }

    // Loads the file and gives the tree's shape, with the log lines written meanwhile.
    std::string loadShape(const char16_t* path, std::string* log = nullptr)
    {
        ::testing::internal::CaptureStdout();
        // Runs while standard output is captured, because the log lines are read from there. The
        // capture ends before either return; left open, it would swallow later output and collide
        // with the next capture.
        CBaseNode* root = load(path);
        const std::string written = ::testing::internal::GetCapturedStdout();
        if (log != nullptr)
            *log = written;
        if (root == nullptr)
            return "<null>";
        // The text has to be taken before the release, which may destroy the whole tree.
        const std::string text = shape(root);
        root->release();
        return text;
    }

    test::CMemoryFileSystem* fileSystem = nullptr;
    CNodeFactory* factory = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
};

TEST_F(SceneFileTest, ReadsPropertiesAndNestedChildrenWithTheirClasses)
{
    fileSystem->add(u"scenes/a.kscn",
                    "<?xml version=\"1.0\"?>\n<SceneNode Type=\"BaseNode\">" + named("root") +
                        "<SceneNode Type=\"MarkedNode\">"
                        "<Properties><string Name=\"Name\" Value=\"one\"/>"
                        "<vector3d Name=\"Position\" Value=\"1;2;3\"/></Properties>"
                        "<SceneNode ClassOverride=\"GMissing\" Type=\"MarkedNode\">" +
                        named("deep") +
                        "</SceneNode>"
                        "</SceneNode>"
                        "<Other><SceneNode Type=\"BaseNode\">" +
                        named("insideOther") + "</SceneNode></Other>" + "<SceneNode Type=\"BaseNode\">" +
                        named("two") + "</SceneNode></SceneNode>");
    CBaseNode* root = load(u"scenes/a.kscn");
    ASSERT_NE(root, nullptr);
    // "insideOther" is a direct child of root: the Other element around it makes no node, but the
    // elements inside are still read. The children keep the order of the file.
    EXPECT_EQ(shape(root), "root(one(deep),insideOther,two)");
    EXPECT_EQ(root->getClassId(), 0);
    // The root is known by its path. The nested nodes below carry the same manager but the empty
    // name, so they cannot be mistaken for the file's own content.
    EXPECT_EQ(root->getContentKey().getName(), CStringW(u"scenes/a.kscn"));

    CMarkedNode* one = nodeCast<CMarkedNode>(root->getChild(0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getPosition().x, 1.0f);
    EXPECT_EQ(one->getPosition().z, 3.0f);
    EXPECT_EQ(one->loadedCalls, 1);
    // Nested nodes belong to the same content manager under no name.
    EXPECT_EQ(one->getContentKey().contentManager, manager);
    EXPECT_EQ(one->getContentKey().nameId, core::CNameRegistryW::instance().intern(CStringW()));
    // The override names no registered class, so Type made the node.
    EXPECT_NE(nodeCast<CMarkedNode>(one->getChild(0)), nullptr);
    root->release();
}

// Everything a node's property table and deserialize give, as one text.
std::string propertiesOf(const CMarkedNode* node)
{
    std::string text;
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        const CPropertyDataPtr value = table[i].getter(node);
        text += std::string(table[i].name.cStr()) + "=" + (value ? value->toString().cStr() : "null") + " ";
    }
    // The dirty flags are included because two ways of reading could give equal values and still
    // leave a different amount of work pending on the node.
    return text + "transformDirty=" + std::to_string(node->isTransformDirty()) +
           " colorDirty=" + std::to_string(node->isColorDirty()) + " Extra=" + node->extra;
}

// A node read from a scene file ends as one deserialising a collection read from the same
// "Properties": the base's own properties are parsed without values, the rest go to the
// collection, and of two of one name the later holds, whatever their types.
TEST_F(SceneFileTest, PropertiesEndAsDeserialisingTheirCollectionLeavesThem)
{
    // Each entry is the inside of one Properties element. In the entry with two Positions, a
    // vector3d 1;2;3 is followed by a string: a reader that ignored the mistyped one would keep
    // 1;2;3, while the collection lets the later entry decide. In the one with &#x150;osition,
    // 0x150 narrows to its low byte 0x50, the letter P, so this is a second Position and 2;2;2 is
    // the later value.
    const char* const cases[] = {
        "<string Name=\"Name\" Value=\"n1\"/><vector3d Name=\"Position\" Value=\"1;2;3\"/>"
        "<color Name=\"TintColor\" Value=\"80FF0000\"/><string Name=\"DefaultState\" Value=\"Loop\"/>",
        "<vector3d Name=\"Rotation\" Value=\"0;0;45\"/><vector3d Name=\"Scale\" Value=\"2;3\"/>"
        "<vector3d Name=\"Bounds\" Value=\"-5;x6;7;8\"/><vector2d Name=\"PivotPoint\" Value=\"0.5;1\"/>"
        "<bool Name=\"Visible\" Value=\"false\"/><bool Name=\"CanBeHit\" Value=\"True\"/>"
        "<bool Name=\"ChildrenClipped\" Value=\"true\"/><bool Name=\"BubbleAnimStateEvents\" Value=\"true\"/>"
        "<bool Name=\"DebugDataVisible\" Value=\"true\"/><int Name=\"NodeLayout\" Value=\"5\"/>",
        // Other types of the base's names, which give the property's zero or their text as a name.
        "<string Name=\"Position\" Value=\"1;2;3\"/><colorf Name=\"TintColor\" Value=\"1;1;1;1\"/>"
        "<int Name=\"Name\" Value=\"12\"/><vector3d Name=\"PivotPoint\" Value=\"1;2;3\"/>"
        "<int Name=\"Visible\" Value=\"1\"/><stringw Name=\"DefaultState\" Value=\"caf\xc3\xa9\"/>",
        // The later of two holds, one without a value (a type the factory does not know) too.
        "<vector3d Name=\"Position\" Value=\"1;2;3\"/><string Name=\"Position\" Value=\"x\"/>"
        "<string Name=\"Bounds\" Value=\"x\"/><vector3d Name=\"Bounds\" Value=\"4;5;6\"/>"
        "<vector3d Name=\"Scale\" Value=\"7;7;7\"/><mystery Name=\"Scale\" Value=\"8;8;8\"/>"
        "<mystery Name=\"Rotation\"/><vector3d Name=\"Rotation\" Value=\"9;9;9\"/>"
        "<string Name=\"Name\" Value=\"first\"/><int Name=\"Extra\" Value=\"3\"/>"
        "<stringw Name=\"Name\" Value=\"second\"/>",
        // Names narrow to their low bytes as the collection narrows them; other spellings are others.
        "<vector3d Name=\"Position\" Value=\"1;1;1\"/><vector3d Name=\"&#x150;osition\" Value=\"2;2;2\"/>"
        "<color Name=\"tintColor\" Value=\"00000000\"/><color Name=\"TintColor \" Value=\"00000000\"/>"
        "<vector3d Value=\"3;3;3\"/><vector3d Name=\"Bounds\"/><string Name=\"Name\" Value=\"\"/>",
        "<int Name=\"Extra\" Value=\"1\"/><bool Name=\"Visible\" Value=\"false\"/>"
        "<int Name=\"Extra\" Value=\"2\"/>",
        "",
    };
    for (const char* properties : cases)
    {
        SCOPED_TRACE(properties);
        const std::string element = std::string("<Properties>") + properties + "</Properties>";
        // The same path is replaced in each round, which works because caching is off.
        fileSystem->add(u"node.kscn", "<SceneNode Type=\"MarkedNode\">" + element + "</SceneNode>");
        CBaseNode* loaded = load(u"node.kscn");
        ASSERT_NE(nodeCast<CMarkedNode>(loaded), nullptr);

        // The reference result: a node made by hand that deserialises a collection read from the
        // same element. No expected values are written down; the two routes only have to agree.
        CMarkedNode* expected = new CMarkedNode(content::SContentKey(), nullptr, nullptr);
        CPropertyCollection* collection = new CPropertyCollection();
        io::CXmlDocumentReader* reader = test::readerOnFirstElement(element);
        collection->readXml(reader);
        reader->release();
        expected->deserialize(collection);
        collection->release();

        EXPECT_EQ(propertiesOf(nodeCast<CMarkedNode>(loaded)), propertiesOf(expected));
        expected->release();
        loaded->release();
    }
}

TEST_F(SceneFileTest, RootClassOverrideIsUsedWhenRegistered)
{
    fileSystem->add(u"root.kscn", "<SceneNode ClassOverride=\"GMapScene\" Type=\"BaseNode\">" + named("r") +
                                      "</SceneNode>");
    // "GMapScene" is not registered yet, so the Type attribute decides and a plain base node
    // results.
    CBaseNode* root = load(u"root.kscn");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getClassId(), 0);
    root->release();

    // From here the override wins over Type. The file needs no second add, because each load
    // parses it anew.
    factory->registerNodeClass(u"GMapScene", &createMarked);
    root = load(u"root.kscn");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getClassId(), CMarkedNode::staticTypeId());
    root->release();
}

TEST_F(SceneFileTest, FileChildrenLoadRelativeToTheFileBeingRead)
{
    fileSystem->add(u"scenes/parts/button.kscn", "<SceneNode Type=\"MarkedNode\">" + named("button") +
                                                     "<SceneNode Type=\"BaseNode\">" + named("label") +
                                                     "</SceneNode></SceneNode>");
    // Both File paths are relative to scenes/, the directory of menu.kscn, so the first one leads
    // to scenes/parts/button.kscn.
    fileSystem->add(u"scenes/menu.kscn", "<SceneNode Type=\"BaseNode\">" + named("menu") +
                                             "<SceneNode File=\"parts/button.kscn\"/>"
                                             "<SceneNode File=\"parts/missing.kscn\"/>"
                                             "<SceneNode Type=\"BaseNode\">" +
                                             named("after") + "</SceneNode></SceneNode>");
    std::string log;
    // The missing part costs only its own place. The sibling after it is still read, and the load
    // as a whole succeeds.
    EXPECT_EQ(loadShape(u"scenes/menu.kscn", &log), "menu(button(label),after)");
    EXPECT_NE(log.find("parts/missing.kscn"), std::string::npos) << log;
    // After the file the directory stack is back where it was.
    EXPECT_EQ(manager->makeFullPath(CStringW(u"x.kscn")), CStringW(u"x.kscn"));
}

// Child elements written otherwise than the form: the loop of each node reads up to the first
// "SceneNode" end tag it meets, so the tree follows the tags as written.
TEST_F(SceneFileTest, IrregularChildElementsAreReadByTheirTags)
{
    fileSystem->add(u"child.kscn", "<SceneNode Type=\"BaseNode\">" + named("fromFile") + "</SceneNode>");
    struct SCase
    {
        const char* what;
        std::string child;
        const char* expected;
        const char* logged;
    };
    // In the unknown class case the shape has "sprite" where "parent" is expected, because the
    // skipped element's Properties are read by the parent and rename it. Where logged is null, the
    // log is not checked.
    const SCase cases[] = {
        // The content between a File child's tags is read as the parent's, and its closing tag ends
        // the parent: the parent's later children are the grandparent's.
        {"File child with a closing tag",
         "<SceneNode File=\"child.kscn\"><SceneNode Type=\"BaseNode\">" + named("between") +
             "</SceneNode></SceneNode>",
         "root(parent(fromFile,between),later)", nullptr},
        {"missing File child with a closing tag", "<SceneNode File=\"none.kscn\"></SceneNode>",
         "root(parent,later)", "none.kscn"},
        // A self-closing child reads its parent's following elements as its own, up to the
        // parent's closing tag.
        {"self-closing Type child", "<SceneNode Type=\"BaseNode\"/>", "root(parent(-(later),uncle))",
         nullptr},
        // An unknown class is skipped; its content is read by the parent's loop (its properties
        // reach the parent, a node nested in it is kept) and its closing tag ends the parent.
        {"unknown class",
         "<SceneNode Type=\"SpriteNode\">" + named("sprite") + "<SceneNode Type=\"BaseNode\">" +
             named("spriteChild") + "</SceneNode></SceneNode>",
         "root(sprite(spriteChild),later)", "SpriteNode"},
        {"self-closing unknown class", "<SceneNode Type=\"ParticleSystemNode\"/>",
         "root(parent(later),uncle)", "ParticleSystemNode"},
        {"self-closing Uses and States", "<Uses/><States/>", "root(parent(later),uncle)", nullptr},
    };
    for (const SCase& c : cases)
    {
        // With a well-formed child the result is root(parent(...,later),uncle). If the child
        // brings a closing tag too many, that tag ends parent, "later" goes to root, and parent's
        // own closing tag then ends root before "uncle" is reached. If it lacks one, as the
        // self-closing Type child does, everything moves one level deeper.
        fileSystem->add(u"case.kscn", "<SceneNode Type=\"BaseNode\">" + named("root") +
                                          "<SceneNode Type=\"BaseNode\">" + named("parent") + c.child +
                                          "<SceneNode Type=\"BaseNode\">" + named("later") +
                                          "</SceneNode></SceneNode><SceneNode Type=\"BaseNode\">" +
                                          named("uncle") + "</SceneNode></SceneNode>");
        std::string log;
        EXPECT_EQ(loadShape(u"case.kscn", &log), c.expected) << c.what;
        if (c.logged != nullptr)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
    }
}

TEST_F(SceneFileTest, UnknownRootClassGivesNoContent)
{
    // The valid BaseNode inside does not take the place of the unknown root: without a root node
    // the whole load gives null.
    fileSystem->add(u"bad.kscn", "<SceneNode Type=\"Nothing\"><SceneNode Type=\"BaseNode\"/></SceneNode>");
    // A readable document whose root is no SceneNode is refused as well.
    fileSystem->add(u"empty.kscn", "<?xml version=\"1.0\"?><Other/>");
    std::string log;
    EXPECT_EQ(loadShape(u"bad.kscn", &log), "<null>");
    EXPECT_NE(log.find("Nothing"), std::string::npos) << log;
    EXPECT_EQ(loadShape(u"empty.kscn"), "<null>");
}

// A damaged scene file is not loaded, never shown in part, and one line names it with what is
// wrong; a file it names that does not load is named with the scene file that names it.
TEST_F(SceneFileTest, DamagedFilesAreRefusedByNameAndSoAreTheFilesTheyName)
{
    // The cut cases below are made from this text, and it is loaded uncut at the end to show that
    // the damage alone causes the refusal.
    const std::string whole = "<SceneNode Type=\"BaseNode\">" + named("root") +
                              "<SceneNode Type=\"BaseNode\">" + named("child") + "</SceneNode></SceneNode>";
    // "cut after a child" is the strictest of these: rfind finds the last closing tag, so root and
    // child are complete and just the root's end is missing. The load must still give nothing, not
    // a tree that looks whole.
    const struct
    {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty", "", "is empty or no XML document"},
        {"cut", whole.substr(0, whole.size() / 2), "ends before its \"SceneNode\" element closes"},
        {"cut after a child", whole.substr(0, whole.rfind("</SceneNode>")), "ends before its"},
        {"another root", "<?xml version=\"1.0\"?><Profiles><Profile Name=\"a\"/></Profiles>",
         "has no \"SceneNode\" root element"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\x01\x02\xff", 11), "is empty or no XML document"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fileSystem->add(u"scenes/damaged.kscn", c.text);
        std::string log;
        EXPECT_EQ(loadShape(u"scenes/damaged.kscn", &log), "<null>");
        EXPECT_NE(log.find(std::string("WRN: Scene file \"scenes/damaged.kscn\" ") + c.logged),
                  std::string::npos)
            << log;
    }
    fileSystem->add(u"scenes/whole.kscn", whole);
    std::string log;
    EXPECT_EQ(loadShape(u"scenes/whole.kscn", &log), "root(child)");
    // An undamaged file writes no log line at all, so the warnings above are no noise of ordinary
    // loading.
    EXPECT_EQ(log, "");

    std::string missing;
    EXPECT_EQ(loadShape(u"scenes/lost.kscn", &missing), "<null>");
    EXPECT_NE(missing.find("WRN: CContentManager: the scene file \"scenes/lost.kscn\" does not exist"),
              std::string::npos)
        << missing;
    fileSystem->add(u"scenes/outer.kscn", "<SceneNode Type=\"BaseNode\">" + named("outer") +
                                              "<SceneNode File=\"parts/gone.kscn\"/></SceneNode>");
    std::string named_;
    // Unlike damage in the file itself, a missing file named by a child leaves the outer scene
    // loaded. The message gives the resolved path, scenes/parts/gone.kscn, and not the text of the
    // attribute.
    EXPECT_EQ(loadShape(u"scenes/outer.kscn", &named_), "outer");
    EXPECT_NE(named_.find("\"scenes/parts/gone.kscn\" does not exist (named by \"scenes/outer.kscn\")"),
              std::string::npos)
        << named_;
}

TEST_F(SceneFileTest, FilesIncludingThemselvesStopWithALogLine)
{
    fileSystem->add(u"self.kscn", "<SceneNode Type=\"BaseNode\">" + named("self") +
                                      "<SceneNode File=\"self.kscn\"/><SceneNode Type=\"BaseNode\">" +
                                      named("kept") + "</SceneNode></SceneNode>");
    std::string log;
    // Only the inner reference is dropped. The outer file goes on, and so "kept" is there.
    EXPECT_EQ(loadShape(u"self.kscn", &log), "self(kept)");
    EXPECT_NE(log.find("includes itself"), std::string::npos) << log;

    fileSystem->add(u"a.kscn", "<SceneNode Type=\"BaseNode\">" + named("a") +
                                   "<SceneNode File=\"b.kscn\"/></SceneNode>");
    fileSystem->add(u"b.kscn", "<SceneNode Type=\"BaseNode\">" + named("b") +
                                   "<SceneNode File=\"a.kscn\"/></SceneNode>");
    // a names b and b names a: b is loaded inside a, and the refusal comes when b asks for a
    // again. The check therefore has to cover every file still being read, not just the innermost
    // one. The log was replaced by this call, so the next line cannot match the first message.
    EXPECT_EQ(loadShape(u"a.kscn", &log), "a(b)");
    EXPECT_NE(log.find("includes itself through \"File\": a.kscn"), std::string::npos) << log;
}

TEST_F(SceneFileTest, NestingBeyondTheLimitIsCutWithALogLine)
{
    std::string text = "<SceneNode Type=\"BaseNode\">";
    // Makes 50 levels more than the limit below the root, with as many closing tags after them, so
    // the text itself is well formed.
    for (int i = 0; i < MAX_SCENE_NESTING + 50; ++i)
        text += "<SceneNode Type=\"BaseNode\">";
    for (int i = 0; i < MAX_SCENE_NESTING + 50; ++i)
        text += "</SceneNode>";
    // Stands behind the deep chain as the root's direct child. It lands there only if the closing
    // tags of the cut levels are still matched to their elements.
    text += "<SceneNode Type=\"MarkedNode\">" + named("last") + "</SceneNode></SceneNode>";
    fileSystem->add(u"nested.kscn", text);
    std::string log;
    CBaseNode* root = nullptr;
    ::testing::internal::CaptureStdout();
    // Uses load and not loadShape, because the test walks the tree itself and needs it alive.
    root = load(u"nested.kscn");
    log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(root, nullptr);
    u32 depth = 0;
    // Follows the first child from the root down and counts steps, so the root is at depth 0 and
    // the deepest node kept is at exactly MAX_SCENE_NESTING.
    for (CBaseNode* node = root; node->getChildCount() != 0; node = node->getChild(0))
        ++depth;
    EXPECT_EQ(depth, static_cast<u32>(MAX_SCENE_NESTING));
    // The root's last child is read after the cut.
    EXPECT_EQ(nameOf(root->getChild(root->getChildCount() - 1)), "last");
    EXPECT_NE(log.find("nested deeper"), std::string::npos) << log;
    root->release();
}

TEST_F(SceneFileTest, UsesLoadAtlasCollectionsRelativeToTheFile)
{
    fileSystem->add(u"ui/screen.kscn", "<SceneNode Type=\"BaseNode\"><Uses>"
                                       "<AtlasTextureCollection Value=\"atlas/buttons.xml\"/>"
                                       "<Other/><AtlasTextureCollection Value=\"icons.xml\"/>"
                                       "</Uses>" +
                                           named("screen") + "</SceneNode>");
    // Only this atlas is added; icons.xml is left out, and the scene must load all the same.
    fileSystem->add(u"ui/atlas/buttons.xml", "<Atlas/>");
    EXPECT_EQ(loadShape(u"ui/screen.kscn"), "screen");
    // The record holds paths that were asked for, including the absent icons.xml. Both atlas paths
    // are resolved against ui/ and come in file order, and the Other element between them opens
    // nothing.
    std::vector<std::u16string> expected = {u"ui/screen.kscn", u"ui/atlas/buttons.xml", u"ui/icons.xml"};
    EXPECT_EQ(fileSystem->opened, expected);
}

TEST_F(SceneFileTest, WritesNodesAndReadsThemBack)
{
    fileSystem->add(u"in.kscn", "<SceneNode Type=\"MarkedNode\">" + named("root") + "<Uses/>" +
                                    "<SceneNode Type=\"BaseNode\"><Properties/></SceneNode>"
                                    "<SceneNode File=\"part.kscn\"/></SceneNode>");
    fileSystem->add(u"part.kscn",
                    "<SceneNode Type=\"BaseNode\"><Properties>"
                    "<string Name=\"Name\" Value=\"part\"/><bool Name=\"Visible\" Value=\"false\"/>"
                    "</Properties></SceneNode>");
    CBaseNode* root = load(u"in.kscn");
    ASSERT_NE(root, nullptr);
    // Saves through the same manager that loaded the tree, so reader and writer are tested with
    // one set of processors.
    ASSERT_TRUE(manager->saveContent(content::ECT_SCENE_NODE, root, CStringW(u"out.kscn"), nullptr));
    root->release();

    // UTF-16 little-endian after the byte-order mark; narrowed here for the comparison.
    const std::string& bytes = fileSystem->files[u"out.kscn"];
    std::string text;
    // Starts behind the two bytes of the mark and takes the low byte of each unit, which is enough
    // as the text here is plain ASCII.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i];
    // The File child is written out as a full node, with no reference to part.kscn left. The empty
    // Uses leaves no trace, a node without properties to write gets no Properties element, and
    // Visible appears only for the node that has it false.
    EXPECT_EQ(text, "<?xml version=\"1.0\"?>\r\n"
                    "<SceneNode Type=\"MarkedNode\">\r\n"
                    "\t<Properties>\r\n"
                    "\t\t<string Name=\"Name\" Value=\"root\" />\r\n"
                    "\t</Properties>\r\n"
                    "\t<SceneNode Type=\"BaseNode\">\r\n"
                    "\t</SceneNode>\r\n"
                    "\t<SceneNode Type=\"BaseNode\">\r\n"
                    "\t\t<Properties>\r\n"
                    "\t\t\t<string Name=\"Name\" Value=\"part\" />\r\n"
                    "\t\t\t<bool Name=\"Visible\" Value=\"false\" />\r\n"
                    "\t\t</Properties>\r\n"
                    "\t</SceneNode>\r\n"
                    "</SceneNode>\r\n");

    CBaseNode* again = load(u"out.kscn");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shape(again), "root(-,part)");
    // Child 1 is the former File child; its property has come through both the inclusion and the
    // round trip.
    EXPECT_FALSE(again->getChild(1)->isVisible());
    again->release();
}

// A node's states with their three animator lists.
const char* const STATES_FILE =
    "<SceneNode Type=\"BaseNode\">"
    "<States><State Name=\"Old\"/></States>"
    "<States>"
    "<Properties><string Name=\"DefaultState\" Value=\"Show\"/><string Name=\"Name\" "
    "Value=\"ignored\"/></Properties>"
    "<State Name=\"Show\" NextState=\"Idle\">"
    "<StartAnimator Type=\"SetProps\" Name=\"reset\"><bool Name=\"Visible\" Value=\"true\"/></StartAnimator>"
    "<Animator Type=\"Bouncy\" Name=\"unknown\"><KeyFrame t=\"0\"/><State Name=\"NotAState\"/></Animator>"
    "<Animator Type=\"KeyFrame\" Name=\"fade\" Period=\"40\"><Properties><float Name=\"Alpha\" Value=\"0\"/>"
    "</Properties><KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"100\" Value0=\"1\"/></Animator>"
    "<EndAnimator Type=\"SetStates\"><State Name=\"Idle\" Children=\"a;b\"/></EndAnimator>"
    "</State>"
    "<State Name=\"Idle\"/>"
    "<State Name=\"Show\"><Animator Type=\"KeyFrame\" Name=\"second\"/></State>"
    "</States>"
    "<SceneNode Type=\"BaseNode\"/>"
    "</SceneNode>";

TEST_F(SceneFileTest, ReadsStatesWithTheirAnimators)
{
    // The text sets several traps at once: two States elements, two states named Show, an animator
    // of an unknown class with a State inside it, and a Name among the Properties of States.
    fileSystem->add(u"states.kscn", STATES_FILE);
    std::string log;
    ::testing::internal::CaptureStdout();
    CBaseNode* node = load(u"states.kscn");
    log = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(node, nullptr);
    // The second States element replaced the first; its Properties gave only the default state.
    EXPECT_EQ(node->findState(core::CNameId("Old")), nullptr);
    EXPECT_EQ(node->getDefaultState(), core::CNameId("Show"));
    // The Name inside States does not become the node's name, which stays unset.
    EXPECT_EQ(node->getName().getId(), -1);
    // The child element stands after States and is found, so reading the states stopped at the
    // right closing tag.
    EXPECT_EQ(node->getChildCount(), 1u);

    CNodeState* show = node->findState(core::CNameId("Show"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->getTarget(), node);
    EXPECT_EQ(show->getNextState(), core::CNameId("Idle"));
    // The first state of a name stays.
    ASSERT_EQ(show->getAnimators().size(), 1u);
    // "fade" is at index 0 although the unknown animator stands before it in the file: a skipped
    // animator leaves no empty place. The list would also have two entries if the second Show had
    // been merged in.
    CAnimator* fade = show->getAnimator(0);
    EXPECT_EQ(fade->getName(), core::CNameId("fade"));
    EXPECT_EQ(fade->getClassName(), CStringW(u"KeyFrame"));
    EXPECT_EQ(fade->getOwner(), show);
    EXPECT_EQ(fade->getTarget(), node);
    ASSERT_EQ(show->getStartAnimators().size(), 1u);
    EXPECT_EQ(show->getStartAnimators()[0]->getClassName(), CStringW(u"SetProps"));
    ASSERT_EQ(show->getEndAnimators().size(), 1u);
    EXPECT_EQ(show->getEndAnimators()[0]->getClassName(), CStringW(u"SetStates"));
    // Name is optional for an animator; without it the id is -1, and the same holds below for a
    // state without NextState.
    EXPECT_EQ(show->getEndAnimators()[0]->getName().getId(), -1);

    CNodeState* idle = node->findState(core::CNameId("Idle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getNextState().getId(), -1);
    // The unknown animator went with its content: the State inside it made no state.
    EXPECT_EQ(node->findState(core::CNameId("NotAState")), nullptr);
    EXPECT_NE(log.find("unknown animator class Bouncy"), std::string::npos) << log;
    node->release();
}

TEST_F(SceneFileTest, StatesAreWrittenInNameOrderAndReadBackAlike)
{
    fileSystem->add(u"states.kscn", STATES_FILE);
    ::testing::internal::CaptureStdout();
    // The capture only keeps the expected message about the unknown class out of the test's
    // output; its text is dropped.
    CBaseNode* node = load(u"states.kscn");
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(manager->saveContent(content::ECT_SCENE_NODE, node, CStringW(u"one.kscn"), nullptr));
    node->release();

    CBaseNode* again = load(u"one.kscn");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(manager->saveContent(content::ECT_SCENE_NODE, again, CStringW(u"two.kscn"), nullptr));
    again->release();
    const std::string& first = fileSystem->files[u"one.kscn"];
    // The first written file is compared with the second and not with STATES_FILE, whose
    // duplicates and unknown parts are lost on the first load. Equal bytes mean that a further
    // round loses nothing more.
    EXPECT_EQ(first, fileSystem->files[u"two.kscn"]);

    std::string text;
    for (std::size_t i = 2; i + 1 < first.size(); i += 2)
        text += first[i];
    // States come in the order of their name ids; DefaultState travels in the node's own
    // properties, and no Properties element is written inside States.
    const std::size_t show = text.find("<State Name=\"Show\" NextState=\"Idle\">");
    const std::size_t idle = text.find("<State Name=\"Idle\">");
    ASSERT_NE(show, std::string::npos) << text;
    ASSERT_NE(idle, std::string::npos) << text;
    // The test does not assume which of the two ids is lower. It compares two truth values, so
    // either order passes as long as text and ids agree.
    EXPECT_EQ(show < idle, core::CNameId("Show").getId() < core::CNameId("Idle").getId()) << text;
    EXPECT_NE(text.find("<States>\r\n\t\t<State Name="), std::string::npos) << text;
    EXPECT_NE(text.find("<string Name=\"DefaultState\" Value=\"Show\" />"), std::string::npos) << text;
    // The running animators, then the start and the end animators.
    EXPECT_LT(text.find("<Animator Type=\"KeyFrame\""),
              text.find("<StartAnimator Type=\"SetProps\" Name=\"reset\">"));
    EXPECT_LT(text.find("<StartAnimator"), text.find("<EndAnimator Type=\"SetStates\">"));
    // All states come before the child nodes in the written file.
    EXPECT_LT(text.find("</States>"), text.find("<SceneNode Type=\"BaseNode\">\r\n\t</SceneNode>"));
}

TEST_F(SceneFileTest, AStateWithoutANameIsWrittenToo)
{
    fileSystem->add(u"unnamed.kscn",
                    "<SceneNode Type=\"BaseNode\"><States><State/><State Name=\"Go\"/></States></SceneNode>");
    CBaseNode* node = load(u"unnamed.kscn");
    ASSERT_NE(node, nullptr);
    // A State element without a Name is a state of its own, found under the default name id.
    ASSERT_NE(node->findState(core::CNameId()), nullptr);
    ASSERT_TRUE(manager->saveContent(content::ECT_SCENE_NODE, node, CStringW(u"unnamed2.kscn"), nullptr));
    node->release();

    CBaseNode* again = load(u"unnamed2.kscn");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->findState(core::CNameId()), nullptr);
    EXPECT_NE(again->findState(core::CNameId("Go")), nullptr);
    // Exactly two states return: the nameless one was neither left out by the writer nor merged
    // with "Go".
    EXPECT_EQ(again->getStates().size(), 2u);
    again->release();
}

TEST_F(SceneFileTest, DetachedChildrenAndNullWritersWriteNothing)
{
    CBaseNode* node = new CBaseNode(content::SContentKey(), nullptr, nullptr);
    // A null writer is answered with false and must not be used; the node is still an ordinary one
    // at this point.
    EXPECT_FALSE(writeSceneNodeXml(node, nullptr));
    node->setDetachedChild(true);
    test::CStoredOutputFile* file = new test::CStoredOutputFile(fileSystem->files, CStringW(u"d.kscn"));
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(file);
    // The writer is valid this time, so the false comes from the detached mark alone.
    EXPECT_FALSE(writeSceneNodeXml(node, writer));
    // The writer was built on the file and goes first; both are gone before the stored bytes are
    // looked at.
    writer->release();
    file->release();
    EXPECT_EQ(fileSystem->files[u"d.kscn"], "");
    node->release();
}

TEST_F(SceneFileTest, CachedScenesAreHandedOutAsCopies)
{
    // Undoes the fixture's setting for this test only.
    manager->setCaching(true);
    fileSystem->add(u"c.kscn", "<SceneNode Type=\"BaseNode\">" + named("c") +
                                   "<SceneNode Type=\"BaseNode\">" + named("child") +
                                   "</SceneNode></SceneNode>");
    CBaseNode* first = load(u"c.kscn");
    CBaseNode* second = load(u"c.kscn");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Different pointers together with the single opened file below show that the second load came
    // from the cache as a copy. A shared tree would let changes made by one user show up for the
    // other.
    EXPECT_NE(first, second);
    EXPECT_EQ(shape(second), "c(child)");
    EXPECT_EQ(fileSystem->opened.size(), 1u);
    // Each copy has its own reference to give back, besides what the manager keeps in its cache.
    first->release();
    second->release();
}

} // namespace
