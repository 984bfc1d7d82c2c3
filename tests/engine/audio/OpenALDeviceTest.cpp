/*
 * Creates a whole SDL device with the OpenAL audio type selected, then checks that its driver
 * decodes and plays a WAV and that the log names the driver and the device.
 */
#include "engine/device/DeviceSDL.h"
#include "tests/engine/audio/OpenALTestSupport.h"
#include "tests/support/StdoutCapture.h"

namespace krv::test
{
namespace
{

TEST(OpenALDevice, AudioTypeOneMakesTheOpenALDriverWithTheEngineCodecs)
{
    // Called for its side effect: it writes the OpenAL Soft configuration and sets the
    // environment, which has to happen before the device opens OpenAL.
    waveOutputPath();
    unsetenv("KRV_VIDEO_DRIVER");
    SDeviceCreationParameters parameters;
    parameters.AudioParameters.DriverType = AUDIO_DRIVER_OPENAL;
    parameters.AudioParameters.UpdateThread = 1;
    CStdoutCapture capture;
    CDevice* device = createDeviceSDL(parameters);
    ASSERT_NE(device, nullptr);
    auto* driver = dynamic_cast<sound::COpenALAudioDriver*>(device->getAudioDriver());
    ASSERT_NE(driver, nullptr);

    io::CMemoryFile* file = CWavBuilder().format(1, 1, 22050, 16).data(200).file(u"click.wav");
    sound::ISound* sound = driver->createSound(file, content::SContentKey());
    static_cast<io::IInputFile*>(file)->release();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->play());
    sound->release();
    device->release();
    EXPECT_NE(capture.text().find("INF: Using audio: OpenAL\r Device: OpenAL Soft\r"), std::string::npos);
}

} // namespace
} // namespace krv::test
