#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::scene
{

class CBaseEmitter;

// The emitters of one collection file (content type 'prtc', never cached: whoever loads it holds
// it). Reading enters each named emitter into the content cache under its bare Name, where
// particle systems find it; the collection itself only keeps them alive.
class CParticleCollection : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::ECT_PARTICLE_COLLECTION;

    explicit CParticleCollection(const content::SContentKey& key);
    // Releases every emitter it holds.
    ~CParticleCollection() override;
    CParticleCollection(const CParticleCollection&) = delete;
    CParticleCollection& operator=(const CParticleCollection&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }
    const core::CStringW& getClassName() const;

    // Reads the document from its start to the end of "ParticleCollection": every
    // "ParticleEmitter" element of a registered class becomes an emitter; a named one is cached
    // (the first of a Name stays) and kept here, an unnamed one is read and destroyed. Nothing is
    // read without a content manager.
    void readXml(io::IXmlDocumentReader* reader);

    // The emitter kept under the Name, or null; no reference is added.
    CBaseEmitter* getEmitter(const core::CString& name) const;
    u32 getEmitterCount() const { return m_emitters.size(); }

private:
    void clear();

    core::CMap<core::CString, CBaseEmitter*> m_emitters;
};

} // namespace krv::scene
