#include "engine/scene/SceneFile.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"

namespace krv::scene
{

namespace
{

// The element and attribute names are made as the program starts, not on first use: the loader
// compares every element it reads with several of them, and a first-use check with each
// comparison cost more than the comparison itself.
const core::CStringW s_sceneNodeElement(u"SceneNode");
const core::CStringW& sceneNodeElement()
{
    return s_sceneNodeElement;
}

const core::CStringW s_typeAttribute(u"Type");
const core::CStringW& typeAttribute()
{
    return s_typeAttribute;
}

const core::CStringW s_classOverrideAttribute(u"ClassOverride");
const core::CStringW& classOverrideAttribute()
{
    return s_classOverrideAttribute;
}

const core::CStringW s_fileAttribute(u"File");
const core::CStringW& fileAttribute()
{
    return s_fileAttribute;
}

const core::CStringW s_propertiesElement(u"Properties");
const core::CStringW& propertiesElement()
{
    return s_propertiesElement;
}

const core::CStringW s_statesElement(u"States");
const core::CStringW& statesElement()
{
    return s_statesElement;
}

const core::CStringW s_usesElement(u"Uses");
const core::CStringW& usesElement()
{
    return s_usesElement;
}

const core::CStringW s_atlasTextureCollectionElement(u"AtlasTextureCollection");
const core::CStringW& atlasTextureCollectionElement()
{
    return s_atlasTextureCollectionElement;
}

const core::CStringW s_valueAttribute(u"Value");
const core::CStringW& valueAttribute()
{
    return s_valueAttribute;
}

const core::CStringW s_stateElement(u"State");
const core::CStringW& stateElement()
{
    return s_stateElement;
}

const core::CStringW s_nameAttribute(u"Name");
const core::CStringW& nameAttribute()
{
    return s_nameAttribute;
}

const core::CStringW s_nextStateAttribute(u"NextState");
const core::CStringW& nextStateAttribute()
{
    return s_nextStateAttribute;
}

const core::CStringW s_animatorElement(u"Animator");
const core::CStringW& animatorElement()
{
    return s_animatorElement;
}

const core::CStringW s_startAnimatorElement(u"StartAnimator");
const core::CStringW& startAnimatorElement()
{
    return s_startAnimatorElement;
}

const core::CStringW s_endAnimatorElement(u"EndAnimator");
const core::CStringW& endAnimatorElement()
{
    return s_endAnimatorElement;
}

core::CNameId internName(const core::CStringW& text)
{
    // The empty text is always the empty name: no string needs making for it.
    return text.empty() ? core::CNameId() : core::narrowedNameId(text);
}

void writeAnimators(const AnimatorList& animators, io::IXmlDocumentWriter* writer,
                    content::CContentManager* contentManager, const core::CStringW& elementName)
{
    for (u32 i = 0; i < animators.size(); ++i)
    {
        animators[i]->writeXml(writer, contentManager, elementName);
    }
}

// How deep the reading of nodes is nested right now, included files counted.
s32 s_nesting = 0;

struct SNestingLevel
{
    SNestingLevel() { ++s_nesting; }
    ~SNestingLevel() { --s_nesting; }
};

content::CContentManager* contentManagerOf(const CBaseNode* node)
{
    return node->getContentKey().contentManager;
}

// Reads past the element the reader stands on, up to its closing tag (the next end of that name,
// or the end of the input). A self-closing element has nothing to skip.
void skipElement(io::IXmlDocumentReader* reader)
{
    if (reader->isEmptyElement())
    {
        return;
    }
    const core::CStringW name = reader->getNodeName();
    while (reader->read())
    {
        if (reader->getNodeType() == io::XNT_ELEMENT_END && reader->getNodeName() == name)
        {
            return;
        }
    }
}

// A child reads and writes its own element, so a class that reads more than the base form does it
// for its children too.
void readChild(CBaseNode* child, io::IXmlDocumentReader* reader, CNodeFactory* factory)
{
    child->readXml(reader, factory);
}

void writeChild(CBaseNode* child, io::IXmlDocumentWriter* writer)
{
    child->writeXml(writer);
}

// A child of the node from the "File" attribute: the root of that scene file, loaded relative to
// the file being read.
void addFileChild(CBaseNode* node, const core::CStringW& path)
{
    content::CContentManager* manager = contentManagerOf(node);
    content::IContentObject* content =
        manager != nullptr ? manager->getContent(content::ECT_SCENE_NODE, path, true) : nullptr;
    CBaseNode* child = dynamic_cast<CBaseNode*>(content);
    if (child == nullptr)
    {
        if (content != nullptr)
        {
            content->release();
        }
        core::CLogger::instance()->log(core::CStringW("Scene file: can't load the child scene file ") + path,
                                       core::LogWarning);
        return;
    }
    node->addChild(child);
    child->release();
}

// The collection a node's "Properties" are read into before the node takes them: one serves
// every node in turn, so its room is made once. While it is in use (a node that loads another
// scene file while it takes its properties) a reader gets a collection of its own.
CPropertyCollection* takeNodeProperties(content::CContentManager* manager)
{
    static thread_local CPropertyCollection* shared = nullptr;
    if (shared == nullptr)
    {
        shared = new CPropertyCollection(manager);
    }
    if (shared->getReferenceCount() != 1)
    {
        return new CPropertyCollection(manager);
    }
    shared->setOwner(manager);
    shared->addReference();
    return shared;
}

// Hands a node the properties it reads itself as its "Properties" are read.
class CNodePropertyTaker final : public IPropertyTaker
{
public:
    explicit CNodePropertyTaker(CBaseNode* node) : m_node(node) {}

    bool takeProperty(const core::CStringW& typeName, const core::CStringW& name,
                      io::IXmlDocumentReader* reader) override
    {
        return m_node->takeOwnProperty(m_taken, typeName, name, reader);
    }
    const CBaseNode::STakenProperties& getTaken() const { return m_taken; }

private:
    CBaseNode* m_node;
    CBaseNode::STakenProperties m_taken;
};

} // namespace

CBaseNode* createNodeForElement(io::IXmlDocumentReader* reader, CNodeFactory* factory,
                                const content::SContentKey& key)
{
    if (reader == nullptr || factory == nullptr)
    {
        return nullptr;
    }
    CBaseNode* node = nullptr;
    const core::CStringW& classOverride = reader->getAttributeValue(classOverrideAttribute());
    if (!classOverride.empty())
    {
        node = factory->createNode(classOverride, &key);
    }
    if (node == nullptr)
    {
        node = factory->createNode(reader->getAttributeValue(typeAttribute()), &key);
    }
    return node;
}

void skipSceneNodeElement(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr || reader->isEmptyElement())
    {
        return;
    }
    s32 open = 1;
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT && !reader->isEmptyElement() &&
            reader->getNodeName() == sceneNodeElement())
        {
            ++open;
        }
        else if (type == io::XNT_ELEMENT_END && reader->getNodeName() == sceneNodeElement())
        {
            if (--open == 0)
            {
                return;
            }
        }
    }
}

void readNodeUses(CBaseNode* node, io::IXmlDocumentReader* reader)
{
    if (node == nullptr || reader == nullptr || reader->isEmptyElement())
    {
        return;
    }
    content::CContentManager* manager = contentManagerOf(node);
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT && reader->getNodeName() == atlasTextureCollectionElement())
        {
            const core::CStringW path = reader->getAttributeValue(valueAttribute());
            if (manager != nullptr)
            {
                // The collection is never cached; the atlas textures it entered under their own
                // names stay in the cache.
                if (content::IContentObject* collection =
                        manager->getContent(content::ECT_ATLAS_COLLECTION, path, true))
                {
                    collection->release();
                }
            }
        }
        else if (type == io::XNT_ELEMENT_END && reader->getNodeName() == usesElement())
        {
            return;
        }
    }
}

bool readSceneNodeXml(CBaseNode* node, io::IXmlDocumentReader* reader, CNodeFactory* factory)
{
    if (node == nullptr || reader == nullptr)
    {
        return false;
    }
    const SNestingLevel level;
    if (s_nesting > MAX_SCENE_NESTING)
    {
        core::CLogger::instance()->log(core::CString("Scene file: nodes nested deeper than ") +
                                           core::CString(MAX_SCENE_NESTING) + " levels are skipped",
                                       core::LogError);
        skipSceneNodeElement(reader);
        return false;
    }
    // The loop reads up to the first "SceneNode" end tag. A node written self-closing thus reads
    // its parent's following elements as its own, and a "File" child written with a closing tag
    // ends its parent's reading there: files written for this reader are laid out that way.
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END)
        {
            if (reader->getNodeName() == sceneNodeElement())
            {
                break;
            }
            continue;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        const core::CStringW& name = reader->getNodeName();
        if (name == usesElement())
        {
            readNodeUses(node, reader);
        }
        else if (name == propertiesElement())
        {
            CPropertyCollection* properties = takeNodeProperties(contentManagerOf(node));
            // The properties the node parses itself need no values; it reads the rest from the
            // collection.
            CNodePropertyTaker taker(node);
            properties->readXml(reader, taker);
            node->setTakenProperties(taker.getTaken(), *properties);
            node->deserialize(properties);
            // Emptied at once: the values a node did not keep are let go now, as they were when
            // each node had a collection of its own.
            properties->clear();
            properties->release();
        }
        else if (name == statesElement())
        {
            readNodeStates(node, reader, factory);
        }
        else if (name == sceneNodeElement())
        {
            // Copied only when present: loading the file moves the reader on.
            if (!reader->getAttributeValue(fileAttribute()).empty())
            {
                const core::CStringW file = reader->getAttributeValue(fileAttribute());
                addFileChild(node, file);
                continue;
            }
            const content::SContentKey key(contentManagerOf(node), core::CStringW::getEmpty());
            CBaseNode* child = createNodeForElement(reader, factory, key);
            if (child == nullptr)
            {
                core::CLogger::instance()->log(
                    core::CStringW("Scene file: unknown node class ") +
                        reader->getAttributeValue(typeAttribute()) + " (class override \"" +
                        reader->getAttributeValue(classOverrideAttribute()) +
                        "\"); the node is skipped, its content read as its parent's",
                    core::LogWarning);
                continue;
            }
            node->addChild(child);
            readChild(child, reader, factory);
            child->release();
        }
    }
    node->onLoaded();
    return true;
}

void readNodeStates(CBaseNode* node, io::IXmlDocumentReader* reader, CNodeFactory* factory)
{
    if (node == nullptr || reader == nullptr)
    {
        return;
    }
    node->clearStates();
    if (reader->isEmptyElement())
    {
        return;
    }
    content::CContentManager* manager = contentManagerOf(node);
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == statesElement())
        {
            return;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        if (reader->getNodeName() == propertiesElement())
        {
            CPropertyCollection* properties = new CPropertyCollection(manager);
            properties->readXml(reader);
            // Only the default state is taken from here.
            if (CPropertyDataPtr defaultState = properties->get("DefaultState"))
            {
                CPropertyCollection* only = new CPropertyCollection(manager);
                only->set("DefaultState", defaultState);
                node->deserialize(only);
                only->release();
            }
            properties->release();
        }
        else if (reader->getNodeName() == stateElement())
        {
            CNodeState* state = new CNodeState(internName(reader->getAttributeValue(nameAttribute())));
            state->setNextState(internName(reader->getAttributeValue(nextStateAttribute())));
            // The first state of a name stays; a later one is read and let go here. The one kept
            // joins the node before its animators are read, so each finds its properties on the
            // node once, as it is added, and not again when the state is.
            node->addState(state);
            readNodeStateXml(state, reader, node->getSceneManager(), node, manager, factory);
            state->release();
        }
    }
}

bool readNodeStateXml(CNodeState* state, io::IXmlDocumentReader* reader, CSceneManager*, CBaseNode* node,
                      content::CContentManager* contentManager, CNodeFactory* factory)
{
    if (state == nullptr || reader == nullptr)
    {
        return false;
    }
    state->clearAnimators();
    state->setTarget(node);
    if (reader->isEmptyElement())
    {
        return true;
    }
    const content::SContentKey key(contentManager, core::CStringW::getEmpty());
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == stateElement())
        {
            break;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        // The element's name as one of the constant names, which stays while the reader moves on.
        const core::CStringW& name = reader->getNodeName();
        const core::CStringW* elementName = nullptr;
        void (CNodeState::*add)(CAnimator*) = nullptr;
        if (name == animatorElement())
        {
            add = &CNodeState::addAnimator;
            elementName = &animatorElement();
        }
        else if (name == startAnimatorElement())
        {
            add = &CNodeState::addStartAnimator;
            elementName = &startAnimatorElement();
        }
        else if (name == endAnimatorElement())
        {
            add = &CNodeState::addEndAnimator;
            elementName = &endAnimatorElement();
        }
        else
        {
            continue;
        }
        const core::CStringW& className = reader->getAttributeValue(typeAttribute());
        CAnimator* animator = factory != nullptr ? factory->createAnimator(className, &key) : nullptr;
        if (animator == nullptr)
        {
            core::CLogger::instance()->log(core::CStringW("Scene file: unknown animator class ") + className +
                                               " in state " + core::CStringW(state->getName()) +
                                               "; the animator is skipped",
                                           core::LogWarning);
            skipElement(reader);
            continue;
        }
        animator->setName(internName(reader->getAttributeValue(nameAttribute())));
        animator->readXml(reader, false, contentManager, *elementName);
        (state->*add)(animator);
        animator->release();
    }
    return true;
}

void writeNodeStates(CBaseNode* node, io::IXmlDocumentWriter* writer)
{
    if (node == nullptr || writer == nullptr)
    {
        return;
    }
    // In name-id order, the order of the map.
    const CBaseNode::StateMap& states = node->getStates();
    if (states.empty())
    {
        return;
    }
    writer->writeElement(statesElement().cStr(), false);
    writer->writeLineBreak();
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        writeNodeStateXml(it.getNode()->value, writer, node->getSceneManager(), contentManagerOf(node));
    }
    writer->writeClosingTag(statesElement().cStr());
    writer->writeLineBreak();
}

void writeNodeStateXml(CNodeState* state, io::IXmlDocumentWriter* writer, CSceneManager*,
                       content::CContentManager* contentManager)
{
    if (state == nullptr || writer == nullptr)
    {
        return;
    }
    const core::CStringW name(state->getName());
    const core::CStringW nextState(state->getNextState().str());
    writer->writeElement(stateElement().cStr(), false, nameAttribute().cStr(), name.cStr(),
                         state->getNextState().getId() != -1 ? nextStateAttribute().cStr() : nullptr,
                         nextState.cStr());
    writer->writeLineBreak();
    writeAnimators(state->getAnimators(), writer, contentManager, animatorElement());
    writeAnimators(state->getStartAnimators(), writer, contentManager, startAnimatorElement());
    writeAnimators(state->getEndAnimators(), writer, contentManager, endAnimatorElement());
    writer->writeClosingTag(stateElement().cStr());
    writer->writeLineBreak();
}

bool writeSceneNodeXml(CBaseNode* node, io::IXmlDocumentWriter* writer)
{
    if (node == nullptr || writer == nullptr || node->isDetachedChild() || node->isGenerated())
    {
        return false;
    }
    writer->writeElement(sceneNodeElement().cStr(), false, typeAttribute().cStr(),
                         node->getClassName().cStr());
    writer->writeLineBreak();

    CPropertyCollection* properties = new CPropertyCollection(contentManagerOf(node));
    node->serialize(properties);
    if (properties->getCount() != 0)
    {
        properties->writeXml(writer, false, propertiesElement(), true);
    }
    properties->release();

    writeNodeStates(node, writer);
    for (u32 i = 0; i < node->getChildCount(); ++i)
    {
        writeChild(node->getChild(i), writer);
    }
    writer->writeClosingTag(sceneNodeElement().cStr());
    writer->writeLineBreak();
    return true;
}

} // namespace krv::scene
