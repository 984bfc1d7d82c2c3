#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"

namespace krv::content
{

// The processors manager: owns the content processors that were registered with it, finds the
// one for a type code, and passes device events on to the processors that accept the event's
// category. Its device bit is set. It makes no processor itself: each subsystem's processors are
// registered by whoever assembles the engine (the device registers the engine's own).
class CContentProcessorsManager : public IContentProcessorsManager
{
public:
    // No processors yet.
    CContentProcessorsManager();
    // Releases the processors in registration order.
    ~CContentProcessorsManager() override;

    CContentProcessorsManager(const CContentProcessorsManager&) = delete;
    CContentProcessorsManager& operator=(const CContentProcessorsManager&) = delete;

    IContentProcessor* getProcessor(u32 type) override;
    void registerProcessor(IContentProcessor* processor) override;

    // Every processor whose category mask shares a bit with the event's gets onEvent, in
    // registration order; the results are ignored and the answer is false.
    bool propagateDown(s32 phase, CEvent* event) override;

    u32 getProcessorCount() const { return m_processors.size(); }

private:
    // In registration order; each holds one reference.
    core::CArray<IContentProcessor*> m_processors;
};

} // namespace krv::content
