/*
 * Checks how createSubsystems() wires up a device's content processors. A small subclass of
 * CDevice brings its own null video driver and opens the inner steps and members to the tests.
 * Each test builds such a device, creates the subsystems and then looks at the result: the handler
 * list, the processors behind the manager and the node factory.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/device/Device.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/TextureProcessor.h"

using namespace krv;

namespace
{

class CProcessorsDevice : public CDevice
{
public:
    CProcessorsDevice() : CDevice(SDeviceCreationParameters())
    {
        // The driver has to exist before createSubsystems() runs, because the texture processor is
        // expected to hold this same pointer straight afterwards.
        m_videoDriver.reset(new video::CNullVideoDriver(core::CDimension2d(64, 64), 32, nullptr));
    }

    using CDevice::createSubsystems;
    using CDevice::sendEvent;

    content::CContentProcessorsManager* processors() const { return m_contentProcessors.get(); }
    video::IVideoDriver* videoDriver() const { return m_videoDriver.get(); }
    const core::CArray<SDeviceEventHandler>& handlers() const { return m_eventHandlers; }
};

TEST(DeviceProcessors, SubsystemsMakeTheProcessorsManagerFirstInLine)
{
    CProcessorsDevice device;
    device.createSubsystems();
    content::CContentProcessorsManager* processors = device.processors();
    ASSERT_NE(processors, nullptr);
    ASSERT_NE(device.handlers().size(), 0u);
    EXPECT_EQ(device.handlers()[0].handler, processors);
    EXPECT_EQ(device.handlers()[0].priority, EVENT_PRIORITY_CONTENT_PROCESSORS);

    auto* textures =
        dynamic_cast<content::CTextureProcessor*>(processors->getProcessor(content::ECT_TEXTURE));
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->getVideoDriver(), device.videoDriver());

    // The device's driver events reach the processors through the manager.
    CEvent* release = new CEventSystemDeviceVideoDriverRelease();
    // The test keeps its own reference to the event during the call and gives it back afterwards.
    // The device still owns its driver here; only the processor must let go of it.
    device.sendEvent(release);
    release->release();
    EXPECT_EQ(textures->getVideoDriver(), nullptr);
    CEvent* create = new CEventSystemDeviceVideoDriverCreate(device.videoDriver());
    device.sendEvent(create);
    create->release();
    EXPECT_EQ(textures->getVideoDriver(), device.videoDriver());
}

} // namespace

namespace
{

TEST(DeviceProcessors, TheParticleSystemsPartsAreRegisteredWithTheSubsystems)
{
    CProcessorsDevice device;
    device.createSubsystems();
    ASSERT_NE(device.processors(), nullptr);
    EXPECT_NE(device.processors()->getProcessor(content::ECT_PARTICLE_COLLECTION), nullptr);
    EXPECT_NE(device.processors()->getProcessor(content::ECT_PARTICLE_EMITTER), nullptr);
    // The factory comes from the engine-wide services, not from the device, so a node made here
    // shows that the registration reached them.
    scene::CBaseNode* node = CEngineServices::instance().getNodeFactory()->createNode(
        core::CStringW(u"ParticleSystemNode"), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getClassId(), 18);
    node->release();
}

} // namespace
