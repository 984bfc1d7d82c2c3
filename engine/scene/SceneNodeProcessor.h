#pragma once

#include "engine/core/Array.h"
#include "engine/video/VideoDriverProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::scene
{
class CNodeFactory;
}

namespace krv::content
{

// 'snod': the node tree of a scene file, its root created by class name through the node factory.
// A scene file that is asked for again while it is being read (it includes itself through "File",
// directly or through other files) gives no content and a log line.
class CSceneNodeProcessor : public CVideoDriverProcessor
{
public:
    // Takes a reference on each of the three (any may be null).
    CSceneNodeProcessor(video::IVideoDriver* videoDriver, io::IVirtualFileSystem* fileSystem,
                        scene::CNodeFactory* nodeFactory);
    ~CSceneNodeProcessor() override;

    u32 getContentType() const override { return ECT_SCENE_NODE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

private:
    io::IVirtualFileSystem* m_fileSystem;
    scene::CNodeFactory* m_nodeFactory;
    // The name ids of the scene files being read right now, outermost first.
    core::CArray<s32> m_filesBeingRead;
};

} // namespace krv::content
