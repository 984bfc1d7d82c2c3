// Reads the bytes as scene files through the content manager and the node factory, then writes the
// tree out and reads it back. The input may hold up to four files separated by the line "#FILE#";
// the first is "f0.kscn", the others "f1.kscn" to "f3.kscn", so that "File" children (and files
// that include each other) are reached. The file is loaded once from the cache (as a copy) and once
// read afresh; the fresh tree plays its default states and is written and read back three times.
// Each reading must give as many nodes as were written, and from the second writing on the text
// must not change. (The first may: values that do not fit their property, such as key frames read
// before a second "Properties" element, are written as they are and read back as what fits.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UiRegistration.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;
using fuzz::check;

namespace
{

scene::CBaseNode* load(content::CContentManager* manager, const char16_t* path)
{
    content::IContentObject* object =
        manager->getContent(content::ECT_SCENE_NODE, core::CStringW(path), false);
    scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(object);
    if (node == nullptr && object != nullptr)
        object->release();
    return node;
}

u32 countNodes(const scene::CBaseNode* node)
{
    u32 count = 1;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        count += countNodes(node->getChild(i));
    return count;
}

void playDefaultStates(scene::CBaseNode* node)
{
    node->playDefaultState();
    for (u32 i = 0; i < node->getChildCount(); ++i)
        playDefaultStates(node->getChild(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // Broken files are reported line by line; keep the run quiet.
    fuzz::quietLogger();

    test::CMemoryFileSystem* fileSystem = new test::CMemoryFileSystem();
    static const char16_t* const names[] = {u"f0.kscn", u"f1.kscn", u"f2.kscn", u"f3.kscn"};
    const std::vector<std::string> files = fuzz::splitFiles(data, size, 4);
    for (std::size_t file = 0; file < files.size(); ++file)
        fileSystem->add(names[file], files[file]);

    scene::CNodeFactory* factory = new scene::CNodeFactory();
    ui::registerNodeClasses(*factory);
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager();
    registerEngineContentProcessors(*processors, nullptr, nullptr, fileSystem, factory);
    content::CContentManager* manager = new content::CContentManager(nullptr, fileSystem, processors);

    if (scene::CBaseNode* copy = load(manager, u"f0.kscn"))
        copy->release();
    manager->clearCache();
    manager->setCaching(false);
    if (scene::CBaseNode* root = load(manager, u"f0.kscn"))
    {
        playDefaultStates(root);
        const u32 nodes = countNodes(root);
        static const char16_t* const outputs[] = {u"out1.kscn", u"out2.kscn", u"out3.kscn"};
        scene::CBaseNode* tree = root;
        for (int round = 0; round < 3; ++round)
        {
            check(
                manager->saveContent(content::ECT_SCENE_NODE, tree, core::CStringW(outputs[round]), nullptr));
            tree->release();
            tree = load(manager, outputs[round]);
            check(tree != nullptr);
            check(countNodes(tree) == nodes);
        }
        tree->release();
        check(fileSystem->files[u"out2.kscn"] == fileSystem->files[u"out3.kscn"]);
    }

    manager->release();
    processors->release();
    factory->release();
    fileSystem->release();
    return 0;
}
