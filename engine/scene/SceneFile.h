#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace krv::io

namespace krv::scene
{

class CBaseNode;
class CNodeFactory;
class CNodeState;
class CSceneManager;

// The scene-file form of a node tree (".kscn", content type 'snod'): a "SceneNode" element per node
// with its "Properties", "States", "Uses" and child "SceneNode" elements. readSceneNodeXml and
// writeSceneNodeXml are the base form of a node's readXml and writeXml; the scene-node processor
// reads a file's root through them.
//
// Scene files are written by hand, so the reader is careful where a file departs from the form:
// - a "SceneNode" child written as a self-closing tag has no content of its own;
// - a "File" child's own content (between its tags) is read as the parent's, and its closing tag
//   does not end the parent;
// - a child whose class the factory does not know is skipped with everything inside it, with a
//   log line naming the class, and the parent's later elements are read as usual;
// - self-closing "Uses", "States" and "State" elements hold nothing;
// - nodes nested deeper than MAX_SCENE_NESTING (counting the nodes of included files) are skipped
//   with a log line, so that no file can exhaust the stack.

// The deepest nesting of nodes the reader follows, included files counted.
constexpr s32 MAX_SCENE_NESTING = 256;

// Reads the node's element content after the reader delivered the node's opening tag, up to and
// including its closing tag, then calls the node's onLoaded. False when the nesting limit left
// the element unread.
bool readSceneNodeXml(CBaseNode* node, io::IXmlDocumentReader* reader, CNodeFactory* factory);

// Writes the node's element with its properties, states and listed children. False (nothing
// written) for a null writer or a detached child.
bool writeSceneNodeXml(CBaseNode* node, io::IXmlDocumentWriter* writer);

// The "Uses" element the reader stands on: each "AtlasTextureCollection" is loaded through the
// node's content manager (relative to the file being read) and released at once.
void readNodeUses(CBaseNode* node, io::IXmlDocumentReader* reader);

// The "States" element the reader stands on: every state of the node is dropped, then each
// "State" is read and added (a second state of a name already read is let go), and a "Properties"
// element gives the node's default state when it holds "DefaultState". The node's states are
// written again through writeNodeStates; the node offers no walk over its states, so that walk asks
// the node for every state name interned so far.
void readNodeStates(CBaseNode* node, io::IXmlDocumentReader* reader, CNodeFactory* factory);

// The "States" element with every state of the node in name-id order; nothing for a node without
// states.
void writeNodeStates(CBaseNode* node, io::IXmlDocumentWriter* writer);

// The "State" element the reader stands on: the state's animators are dropped, then each
// "Animator", "StartAnimator" and "EndAnimator" is created by its "Type" through the factory's
// animator classes, named, read and added to its list. An animator class the factory does not
// know is skipped with its element and a log line. The node is the state's target.
bool readNodeStateXml(CNodeState* state, io::IXmlDocumentReader* reader, CSceneManager* sceneManager,
                      CBaseNode* node, content::CContentManager* contentManager, CNodeFactory* factory);

// The "State" element with its name, its next state when set, and its three animator lists.
void writeNodeStateXml(CNodeState* state, io::IXmlDocumentWriter* writer, CSceneManager* sceneManager,
                       content::CContentManager* contentManager);

// A new node for the "SceneNode" element the reader stands on: the class named by "ClassOverride"
// when the factory knows it, else the one named by "Type"; null when neither is known.
CBaseNode* createNodeForElement(io::IXmlDocumentReader* reader, CNodeFactory* factory,
                                const content::SContentKey& key);

// Reads past the rest of the "SceneNode" element whose opening tag the reader delivered, nested
// "SceneNode" elements included.
void skipSceneNodeElement(io::IXmlDocumentReader* reader);

} // namespace krv::scene
