#pragma once

namespace VQ2 {

// A decoder of one data file. The resource manager hands out one shared loader per file, so
// loaders compare themselves by what they read.
class Loader {
public:
    virtual ~Loader() = default;
    // Prepares the decoder up to the file's header; true on success.
    virtual bool open() = 0;
    // Opens when needed and decodes the whole file; true when the decoded data is ready.
    virtual bool load() = 0;
    // Frees the decoder and its data.
    virtual void close() = 0;
    // True when the other loader reads the same thing.
    virtual bool isSameAs(const Loader& other) const = 0;
};

} // namespace VQ2
