// Decoder of JPEG 2000 images in the JP2 container, through OpenJPEG, from a block of memory.

#include "resources/particles/EmbeddedImage.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace PyroParticles {

namespace {

// The cursor the library's callbacks get as user data. Each callback keeps position between 0 and
// size, so size - position cannot wrap.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t position;
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const size_t left = stream->size - stream->position;
    // The library takes -1, not 0, as the end of the stream.
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    const size_t n = std::min(size_t(count), left);
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += n;
    return n;
}

OPJ_OFF_T skipStream(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // A negative count has to be turned away before the cast below, which would make it a huge
    // forward skip.
    if (count < 0)
        return -1;
    const size_t n = std::min(size_t(count), stream->size - stream->position);
    stream->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL seekStream(OPJ_OFF_T position, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // A position equal to size is allowed: it is the end, from which the next read answers -1.
    if (position < 0 || size_t(position) > stream->size)
        return OPJ_FALSE;
    stream->position = size_t(position);
    return OPJ_TRUE;
}

// The library's messages are not shown: a failed decode is reported by its result.
void quiet(const char*, void*) {}

// The three deleters let unique_ptr free the library's objects on each early return of
// decodeJpeg2000.
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// A sample of any precision and sign to 0..255.
uint32_t toByte(int32_t value, const opj_image_comp_t& component)
{
    int64_t v = value;
    // Signed samples move up by half their range: at 8 bits -128 becomes 0 and 127 becomes 255.
    if (component.sgnd)
        v += int64_t(1) << (component.prec - 1);
    const int prec = static_cast<int>(component.prec);
    // Deeper samples lose their low bits: at 12 bits 4095 >> 4 is 255. Shallower ones are
    // stretched until their top value is 255: at 4 bits 7 becomes 7 * 255 / 15 = 119.
    if (prec > 8)
        v >>= prec - 8;
    else if (prec < 8)
        v = v * 255 / ((int64_t(1) << prec) - 1);
    // A value outside its declared precision would otherwise spill into the neighbouring channels
    // when the pixel is packed.
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

} // namespace

// out is written only after the last check has passed, so a false result leaves it as it was.
bool decodeJpeg2000(const uint8_t* data, size_t size, DecodedImage& out)
{
    // Declared before the stream, and so destroyed after it, because the stream keeps this
    // address.
    MemoryStream memory{data, size, 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_default_create(OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(OPJ_CODEC_JP2));
    if (!stream || !codec)
        return false;
    opj_stream_set_read_function(stream.get(), readStream);
    opj_stream_set_skip_function(stream.get(), skipStream);
    opj_stream_set_seek_function(stream.get(), seekStream);
    // No free function is given, as memory lives on the stack.
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), size);
    opj_set_info_handler(codec.get(), quiet, nullptr);
    opj_set_warning_handler(codec.get(), quiet, nullptr);
    opj_set_error_handler(codec.get(), quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        return false;
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    // The corners are unsigned 32-bit values, so they are subtracted in 64 bits: x1 below x0 gives
    // a negative width, not a huge one.
    const int64_t width = int64_t(image->x1) - image->x0, height = int64_t(image->y1) - image->y0;
    // Refused before the decode takes memory in proportion to the size; more than four
    // components would only be decoded to be dropped.
    if (!acceptableImageSize(width, height) || image->numcomps == 0 || image->numcomps > 4)
        return false;
    // Both calls must succeed: a picture whose end cannot be read is refused even when its samples
    // were decoded.
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return false;

    const uint32_t used = image->numcomps;
    // The pixel loop uses one index for all components, so each must hold width x height samples.
    // A precision of at least 1 keeps toByte's shift by prec - 1 valid.
    for (uint32_t c = 0; c < used; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        // Subsampled components would need resampling; such images are not taken.
        if (!component.data || component.w != width || component.h != height || component.prec < 1 ||
            component.prec > 31)
            return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    const size_t count = size_t(width) * size_t(height);
    out.pixels.resize(count);
    const opj_image_comp_t* comps = image->comps;
    for (size_t i = 0; i < count; ++i) {
        uint32_t r, g, b, a = 255;
        // One component is grey, two are grey and alpha, three are colour, four are colour and
        // alpha. Without an alpha component the pixel stays opaque.
        if (used >= 3) {
            r = toByte(comps[0].data[i], comps[0]);
            g = toByte(comps[1].data[i], comps[1]);
            b = toByte(comps[2].data[i], comps[2]);
            if (used == 4)
                a = toByte(comps[3].data[i], comps[3]);
        } else {
            r = g = b = toByte(comps[0].data[i], comps[0]);
            if (used == 2)
                a = toByte(comps[1].data[i], comps[1]);
        }
        // Red is the lowest byte: r 0x10, g 0x20, b 0x30 and a 0xFF give 0xFF302010.
        out.pixels[i] = r | g << 8 | b << 16 | a << 24;
    }
    return true;
}

} // namespace PyroParticles
