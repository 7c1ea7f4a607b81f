// Prints the mixer's CPU load with every channel playing, and the output latency of the device buffer.
//   bench_audio [seconds]   (default 10 s of audio per measurement)

#include "AudioTestSounds.h"

#include "platform/audio/AudioMixer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace VQ2;

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Renders `seconds` of audio in device-sized buffers; returns the CPU seconds it took.
double renderSeconds(AudioMixer& mixer, double seconds)
{
    std::vector<int16_t> buffer(1024 * 2);
    const size_t total = static_cast<size_t>(seconds * kAudioOutputRate);
    const double start = threadCpuSeconds();
    for (size_t done = 0; done < total; done += 1024)
        mixer.render(buffer.data(), 1024);
    return threadCpuSeconds() - start;
}

void report(const char* what, double cpu, double seconds)
{
    std::printf("%-52s %8.3f ms CPU per second of audio = %6.2f %% of one core\n", what, cpu * 1000.0 / seconds,
                cpu / seconds * 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::printf("Sound layer: %d Hz stereo, %d channels, %.1f s of audio per run\n", kAudioOutputRate,
                kAudioChannelCount, seconds);

    AudioMixer mixer;
    mixer.openManual();
    const std::vector<uint8_t> mono = AudioTest::wavBytes(AudioTest::tone(440.0, 0.05f, 22050, 22050, 1), 1, 22050);
    const std::vector<uint8_t> stereo =
        AudioTest::wavBytes(AudioTest::tone(330.0, 0.05f, kAudioOutputRate, kAudioOutputRate, 2), 2, kAudioOutputRate);
    const AudioSampleId monoSample = mixer.loadSample(mono.data(), mono.size());
    const AudioSampleId stereoSample = mixer.loadSample(stereo.data(), stereo.size());
    mixer.setSampleLoop(monoSample, true);
    mixer.setSampleLoop(stereoSample, true);

    // Every channel busy, each at its own rate, volume and pan, so every one is resampled.
    std::vector<AudioChannelId> channels;
    for (int i = 0; i < kAudioChannelCount; ++i) {
        const AudioChannelId channel = mixer.play(i % 2 ? stereoSample : monoSample);
        mixer.setFrequency(channel, 20000 + i * 997);
        mixer.setVolume(channel, 100 + i * 4);
        mixer.setPan(channel, i * 8);
        channels.push_back(channel);
    }
    report("32 sample channels, resampled", renderSeconds(mixer, seconds), seconds);

    // Two of them replaced by looping Ogg Vorbis music, decoding included.
    const std::vector<uint8_t> music = AudioTest::oggBytes(
        AudioTest::tone(220.0, 0.2f, kAudioOutputRate * 3, kAudioOutputRate, 2), 2, kAudioOutputRate);
    for (int i = 0; i < 2; ++i) {
        mixer.stop(channels[static_cast<size_t>(i)]);
        const AudioStreamId stream = mixer.openStreamMemory(music.data(), music.size(), true);
        mixer.setVolumeAbsolute(mixer.playStream(stream), 200);
    }
    report("30 sample channels + 2 Ogg Vorbis streams (decoding)", renderSeconds(mixer, seconds), seconds);
    mixer.close();

    // Latency: the device buffer the callback fills. Without a sound card the dummy driver stands in.
    AudioMixer device;
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "(default)";
    if (!device.open() && !std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        driver = "dummy";
        device.open();
    }
    if (device.hasDevice())
        std::printf("Output latency (driver %s): %d frames per buffer = %.1f ms (target at most 50 ms)\n",
                    driver.c_str(), device.deviceBufferFrames(), device.outputLatencyMs());
    else
        std::printf("Output latency: no audio device (%s)\n", device.deviceError().c_str());
    return 0;
}
