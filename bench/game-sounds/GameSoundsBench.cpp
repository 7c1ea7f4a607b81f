// Prints the decode time per second of music through the sound layer (its Ogg reader alone, and
// a stream played by the mixer), and the size of all the game's audio.
//   bench_game_sounds [data folder]   (default: the folder the build writes the sounds into)

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace VQ2;
namespace fs = std::filesystem;

namespace {

// CPU time of the calling thread alone: time spent waiting, or working in other threads, is not in
// it. Only the difference of two calls is used.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What survey() finds below one folder. files, bytes and paths cover every .ogg file, seconds only
// those that open and report a length above zero.
struct Folder {
    size_t files = 0;
    uintmax_t bytes = 0;
    double seconds = 0.0;
    std::vector<std::string> paths;
};

Folder survey(const fs::path& folder)
{
    // A folder that does not exist gives the empty result instead of an exception, which lets
    // main() test for missing music by the file count.
    Folder result;
    if (!fs::is_directory(folder))
        return result;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The extension is compared exactly, so a name ending in .OGG is passed over.
        if (!entry.is_regular_file() || entry.path().extension() != ".ogg")
            continue;
        ++result.files;
        result.bytes += entry.file_size();
        result.paths.push_back(entry.path().string());
        // Length is total frames over the file's own rate: 441000 frames at 44100 a second make 10
        // s.
        if (std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(entry.path().string()))
            if (decoder->totalFrames() > 0)
                result.seconds += static_cast<double>(decoder->totalFrames()) / decoder->rate();
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path data = argc > 1 ? argv[1] : VQ2_GAME_DATA_DIR;
    const Folder sounds = survey(data / "sounds");
    const Folder music = survey(data / "music");
    // The measurements below divide by the seconds of music handled, so there must be music to go
    // on.
    if (music.files == 0) {
        std::fprintf(stderr, "No music in %s/music: build the target game-sounds first.\n", data.c_str());
        return 1;
    }
    std::printf("Game audio in %s\n", data.c_str());
    // Sizes are in units of 1024 bytes but bit rates in units of 1000 bits: 1000000 bytes over 80
    // s are 100 kbit/s.
    std::printf("  effects and sweeteners: %4zu files, %8.1f s, %9.1f KiB (%.1f kbit/s)\n", sounds.files,
                sounds.seconds, sounds.bytes / 1024.0, sounds.bytes * 8.0 / 1000.0 / sounds.seconds);
    std::printf("  music streams:          %4zu files, %8.1f s, %9.1f KiB (%.1f kbit/s)\n", music.files, music.seconds,
                music.bytes / 1024.0, music.bytes * 8.0 / 1000.0 / music.seconds);
    std::printf("  all audio:              %4zu files, %8.1f s, %9.1f KiB\n", sounds.files + music.files,
                sounds.seconds + music.seconds, (sounds.bytes + music.bytes) / 1024.0);

    // The Ogg reader alone: every music file decoded whole in blocks of 4096 frames.
    std::vector<float> block(4096 * 2);
    double decoded = 0.0;
    // Opening each file falls inside the measured time, as it does for the mixer below.
    double start = cpuSeconds();
    for (const std::string& path : music.paths) {
        std::unique_ptr<AudioDecoder> decoder = AudioDecoder::openFile(path);
        if (!decoder)
            continue;
        size_t frames = 0;
        // A read of zero frames ends the file. The block has room for two samples a frame.
        while (size_t got = decoder->read(block.data(), 4096))
            frames += got;
        // Counts the frames really read, not the length the file reports.
        decoded += static_cast<double>(frames) / decoder->rate();
    }
    double cpu = cpuSeconds() - start;
    // With 2 s of CPU for 400 s of music this prints 5 ms a second and 200x real time.
    std::printf("Decoding (Ogg reader):  %8.3f ms CPU per second of music (%.1f s decoded, %.0fx real time)\n",
                cpu * 1000.0 / decoded, decoded, decoded / cpu);

    // A stream played through the mixer, decoded ahead and mixed in device-sized buffers.
    AudioMixer mixer;
    mixer.openManual();
    std::vector<int16_t> out(1024 * 2);
    double played = 0.0;
    // Taken once the mixer is set up, so that its set-up is not measured.
    start = cpuSeconds();
    for (const std::string& path : music.paths) {
        const AudioStreamId stream = mixer.openStream(path, false);
        if (stream == kNoAudioStream)
            continue;
        mixer.playStream(stream);
        // The stream's length is in milliseconds: 2500 ms at an output rate of 44100 would be
        // 110250 frames.
        const size_t frames = static_cast<size_t>(mixer.streamLength(stream)) * kAudioOutputRate / 1000;
        // Rendering goes in whole buffers, so those 110250 frames take 108 calls, the last running
        // past the end.
        for (size_t done = 0; done < frames; done += 1024)
            mixer.render(out.data(), 1024);
        played += static_cast<double>(frames) / kAudioOutputRate;
        // Closed before the next file opens, so streams do not pile up in the mixer.
        mixer.closeStream(stream);
    }
    cpu = cpuSeconds() - start;
    std::printf("Playing (stream, mixer): %7.3f ms CPU per second of music (%.1f s played)\n", cpu * 1000.0 / played,
                played);
    return 0;
}
