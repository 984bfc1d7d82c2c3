#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"

namespace krv::content
{

// The processors manager: registration, lookup, and device events passed on to the processors
// that accept the event's category. Its device bit is set.
class CContentProcessorsManager : public IContentProcessorsManager
{
public:
    // Starts with no processors; registerProcessor adds them.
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
    core::CArray<IContentProcessor*> m_processors;
};

} // namespace krv::content
