/*
 * Keeps an ordered list of state names, each with the names of the nodes it goes to, and applies
 * the whole list in one setTime call. Nodes are stored by name and looked up under the target at
 * the moment of applying, so the list survives changes to the tree. Setting a state can run code
 * that edits this same list or the target, which is why setTime keeps no reference into either
 * across a call. The XML methods turn the list into "State" elements and back.
 */
#include "engine/scene/SetStatesAnimator.h"

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/scene/BaseNode.h"

namespace krv::scene
{

namespace
{

// Instant animators are never meant to wait between runs.
constexpr s32 INSTANT_PERIOD_MS = 1;

} // namespace

CSetStatesAnimator::CSetStatesAnimator()
{
    setPeriod(INSTANT_PERIOD_MS);
}

const core::CStringW& CSetStatesAnimator::getClassName() const
{
    static const core::CStringW name(u"SetStates");
    return name;
}

void CSetStatesAnimator::setTime(f32 timeMs, bool apply)
{
    (void)timeMs;
    if (!apply || m_target == nullptr)
    {
        return;
    }
    // By index with the size read each time: the states set may reach back to this animator.
    for (u32 k = 0; k < m_stateEntries.size(); ++k)
    {
        // Taken by value, since the entry may be changed or gone after the first setState below.
        const core::CNameId stateName = m_stateEntries[k].stateName;
        if (stateName.getId() == -1)
        {
            continue;
        }
        if (m_stateEntries[k].children.size() == 0)
        {
            m_target->setChildrenState(stateName, nullptr);
            continue;
        }
        // Both bounds are tested again before each step, k first: if a state just set has
        // shortened the entry list, m_stateEntries[k] may no longer exist.
        for (u32 c = 0; k < m_stateEntries.size() && c < m_stateEntries[k].children.size(); ++c)
        {
            // The target is tested again for each name because the previous setState may have
            // cleared it.
            CBaseNode* node =
                m_target != nullptr ? m_target->findChild(m_stateEntries[k].children[c], -1) : nullptr;
            if (node != nullptr)
            {
                node->setState(stateName, nullptr, core::CNameId());
            }
        }
    }
}

bool CSetStatesAnimator::readXml(io::IXmlDocumentReader* reader, bool flag,
                                 content::CContentManager* contentManager,
                                 const core::CStringW& elementNameIn)
{
    // A copy: the caller may pass the reader's own node name, which changes as the reader moves on.
    const core::CStringW elementName(elementNameIn);
    (void)flag;
    (void)contentManager;
    if (reader == nullptr)
    {
        return false;
    }
    static const core::CStringW stateElement(u"State");
    static const core::CStringW nameAttribute(u"Name");
    static const core::CStringW childrenAttribute(u"Children");

    // Cleared before the test for a self-closing element, so that reading one leaves the list
    // empty instead of keeping old entries.
    m_stateEntries.clear();
    // A self-closing element has nothing inside; reading on would take the elements after it.
    if (reader->isEmptyElement())
    {
        return true;
    }
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == elementName)
        {
            break;
        }
        if (type != io::XNT_ELEMENT || reader->getNodeName() != stateElement)
        {
            // Only this node is passed over, not what is inside it: a "State" within some other
            // element is still read.
            continue;
        }
        SStateEntry entry;
        entry.stateName = core::CNameId(core::CString(reader->getAttributeValue(nameAttribute)));
        if (entry.stateName.getId() == -1)
        {
            continue;
        }
        entry.children =
            core::splitNameList(core::CString(reader->getAttributeValue(childrenAttribute)), true);
        m_stateEntries.pushBack(entry);
    }
    return true;
}

bool CSetStatesAnimator::writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                                  const core::CStringW& elementName)
{
    (void)contentManager;
    if (writer == nullptr)
    {
        return false;
    }
    core::CArray<core::CStringW> names;
    core::CArray<core::CStringW> values;
    appendCommonAttributes(names, values);
    writer->writeElement(elementName.cStr(), false, names, values);
    writer->writeLineBreak();
    for (u32 k = 0; k < m_stateEntries.size(); ++k)
    {
        const SStateEntry& entry = m_stateEntries[k];
        // readXml keeps no such entry, but getStateEntries() lets callers add one.
        if (entry.stateName.getId() == -1)
        {
            continue;
        }
        core::CStringW children;
        for (u32 c = 0; c < entry.children.size(); ++c)
        {
            // The separator goes before each name but the first, so three names a, b and c give
            // "a;b;c".
            if (c > 0)
            {
                children.append(u";");
            }
            children.append(core::CStringW(entry.children[c].str()));
        }
        const core::CStringW name(entry.stateName.str());
        writer->writeElement(u"State", true, u"Name", name.cStr(), u"Children", children.cStr());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.cStr());
    writer->writeLineBreak();
    return true;
}

CAnimator* CSetStatesAnimator::clone(CBaseNode* node, CSceneManager* sceneManager)
{
    (void)node;
    (void)sceneManager;
    CSetStatesAnimator* copy = new CSetStatesAnimator();
    copyBaseTo(copy);
    // The entries hold names, not node pointers, so the copy finds its nodes under its own target.
    copy->m_stateEntries = m_stateEntries;
    return copy;
}

} // namespace krv::scene
