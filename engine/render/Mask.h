#pragma once

#include "render/MaskData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class ImageFrame;
class LuaVar;
class PropertyNode;

// A hit mask: where an image counts as solid for mouse hits, as an alpha mask (8 bits), a bit
// mask (1 bit, what hit tests read) or a colour look-up table (32 bits). Loaded from a mask image
// file named in a resource description, or made from a frame's alpha channel.
//
// The file name, archive mode, loaded flag and error code are the fields a resource carries; they
// live here until masks join the resource manager's resources.
class Mask {
public:
    enum Kind { kAlphaMask = 0, kBitMask = 1, kColorLUT = 2 };
    enum Error { kErrorNone = -1, kErrorUnspecified = 0, kErrorFileNotFound = 3, kErrorFilenameEmpty = 4 };

    Mask();
    // The frame's alpha, row by row from its origin; a bit mask is converted with the threshold.
    // Loaded at once, unless the frame's pixels cannot be locked (or its rectangle lies outside
    // them): then the mask stays empty and not loaded.
    Mask(ImageFrame& frame, int kind, float threshold);
    virtual ~Mask();

    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    // "file" and "archive", then "alphamask", "bitmask", "colorlut" (the file, and the kind; the
    // later wins) and "hitmaskthreshold".
    void readProperties(const PropertyNode& node);
    // The same with the Lua keys "file", "archive", "alphaMask", "bitMask", "colorLUT",
    // "hitmaskThreshold".
    void readTable(const LuaVar& table);
    // Reads and decodes the file and builds the mask data of the kind. The loaded flag is set even
    // on failure; the error code tells the outcome.
    void load();
    void unload();
    void setLoaded(bool loaded) { m_Loaded = loaded; }

    // Converts 8-bit data to one bit per pixel with the threshold; nothing for other data.
    void makeBitMask();
    // The threshold as a byte: threshold x 255 rounded, kept within 0 to 255.
    uint8_t getThresholdByte() const;
    // Whether the point of the mask is solid (8-bit and colour masks against the threshold);
    // false outside the mask or without data.
    bool isSolidAt(int x, int y) const;

    const MaskData* getMaskData() const { return m_MaskData.get(); }
    int getKind() const { return m_Kind; }
    float getThreshold() const { return m_HitmaskThreshold; }
    void setThreshold(float threshold) { m_HitmaskThreshold = threshold; }
    const std::string& getFileName() const { return m_FileName; }
    void setFileName(const std::string& fileName) { m_FileName = fileName; }
    int getArchiveMode() const { return m_ArchiveMode; }
    bool isLoaded() const { return m_Loaded; }
    int getError() const { return m_Error; }

private:
    std::string m_FileName;
    int m_ArchiveMode = 1;
    bool m_Loaded = false;
    int m_Error = kErrorNone;
    std::unique_ptr<MaskData> m_MaskData;
    int m_Kind = kAlphaMask;
    float m_HitmaskThreshold = 0.5f;
};

} // namespace VQ2
