// Reads the bytes as an animator element of a node state (the kind chosen by its Type, the list by
// its element name), puts it into a state of a small node tree inside a scene and plays that state
// for a number of frames, seeks it to odd times, stops it and writes it back. Reading must never
// run past what it read, and no loop of frames or of next states may hold the run for ever.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SetPropsAnimator.h"
#include "engine/scene/SetStatesAnimator.h"
#include "engine/scene/TaskScheduler.h"

using namespace krv;

namespace
{

// A readable and writable file over a byte vector with one position.
class CBytesFile : public io::IInputFile, public io::IOutputFile
{
public:
    CBytesFile(const uint8_t* data, size_t size) : bytes(data, data + size) {}

    s32 read(void* buffer, s32 count) override
    {
        const s32 left = static_cast<s32>(bytes.size()) - position;
        if (count > left)
            count = left;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        position += count;
        return count;
    }
    s32 write(const void* buffer, s32 count) override
    {
        if (count <= 0)
            return 0;
        if (bytes.size() < static_cast<size_t>(position) + static_cast<size_t>(count))
            bytes.resize(static_cast<size_t>(position) + static_cast<size_t>(count));
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
        position += count;
        return count;
    }
    bool seek(s32 target, bool relative) override
    {
        if (relative)
            target += position;
        if (target < 0 || target > static_cast<s32>(bytes.size()))
            return false;
        position = target;
        return true;
    }
    s32 getSize() const override { return static_cast<s32>(bytes.size()); }
    s32 getPos() const override { return position; }
    const core::CStringW& getFileName() const override { return core::CStringW::getEmpty(); }

private:
    std::vector<uint8_t> bytes;
    s32 position = 0;
};

core::CNameId id(const char* name)
{
    return core::CNameId(core::CString(name));
}

void addState(scene::CBaseNode* node, const char* name, const char* next)
{
    scene::CNodeState* state = new scene::CNodeState(id(name));
    state->setNextState(id(next));
    node->addState(state);
    state->release();
}

scene::CAnimator* createAnimator(const core::CStringW& type)
{
    if (type == u"SetProps")
        return new scene::CSetPropsAnimator();
    if (type == u"SetStates")
        return new scene::CSetStatesAnimator();
    return new scene::CKeyFrameAnimator();
}

core::CTaskScheduler* g_scheduler = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    core::CLogger::instance()->setMinLevel(core::LogError);

    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    g_scheduler = scheduler;
    scene::setSceneTaskSchedulerLookup([](scene::CSceneNode*) -> core::ITaskScheduler*
                                       { return g_scheduler; });

    // root ("Play" runs the animator, its next state plays it again) with the children A and B;
    // A has a grandchild C. The children's states chain into each other without animators.
    scene::CBaseNode* root = new scene::CBaseNode(content::SContentKey(), nullptr, nullptr);
    root->setName(id("root"));
    scene::CBaseNode* a = new scene::CBaseNode(content::SContentKey(), root, nullptr);
    a->setName(id("A"));
    scene::CBaseNode* b = new scene::CBaseNode(content::SContentKey(), root, nullptr);
    b->setName(id("B"));
    scene::CBaseNode* c = new scene::CBaseNode(content::SContentKey(), a, nullptr);
    c->setName(id("C"));
    for (scene::CBaseNode* node : {a, b, c})
    {
        addState(node, "Show", "Hide");
        addState(node, "Hide", "Show");
        node->release();
    }

    CBytesFile* input = new CBytesFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(input);
    input->release();
    while (reader->read() && reader->getNodeType() != io::XNT_ELEMENT)
    {
    }
    const core::CStringW element = reader->getNodeName();
    scene::CAnimator* animator = createAnimator(reader->getAttributeValue(core::CStringW(u"Type")));
    animator->setName(core::CNameId(core::CString(reader->getAttributeValue(core::CStringW(u"Name")))));
    animator->readXml(reader, false, nullptr, element);
    reader->release();

    scene::CNodeState* play = new scene::CNodeState(id("Play"));
    play->setNextState(id("Play"));
    if (element == u"StartAnimator")
        play->addStartAnimator(animator);
    else if (element == u"EndAnimator")
        play->addEndAnimator(animator);
    else
        play->addAnimator(animator);
    root->addState(play);
    play->release();

    root->setSceneManager(nullptr, reinterpret_cast<scene::CSceneNode*>(scheduler));
    root->setState(id("Play"), nullptr, core::CNameId());
    for (u32 frame = 0; frame < 40; ++frame)
        scheduler->tick(frame % 7 == 0 ? 1000 : 20 + frame);
    for (f32 time : {0.0f, 1.0f, -5.0f, 1.0e9f, 3.0e38f})
        animator->setTime(time, true);
    animator->getTime();
    animator->getDuration();
    root->stopStates(true);

    CBytesFile* output = new CBytesFile(nullptr, 0);
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(output);
    animator->writeXml(writer, nullptr, element.empty() ? core::CStringW(u"Animator") : element);
    scene::CAnimator* copy = animator->clone(root, nullptr);
    copy->writeXml(writer, nullptr, core::CStringW(u"Animator"));
    copy->release();
    writer->release();
    output->release();

    animator->release();
    root->release();
    scheduler->release();
    g_scheduler = nullptr;
    scene::setSceneTaskSchedulerLookup(nullptr);
    return 0;
}
