#pragma once

#include "render/MaskData.h"
#include "resources/ResourceObject.h"
#include "script/Factory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class ImageFrame;
class LuaVar;
class PropertyNode;

// A hit mask: where an image counts as solid for mouse hits, as an alpha mask (8 bits), a bit
// mask (1 bit, what hit tests read) or a colour look-up table (32 bits). A resource ("Mask")
// loaded from a mask image file named in a resource description, or made from a frame's alpha
// channel.
class Mask : public ResourceObject {
public:
    enum Kind { kAlphaMask = 0, kBitMask = 1, kColorLUT = 2 };

    Mask();
    // The frame's alpha, row by row from its origin; a bit mask is converted with the threshold.
    // Loaded at once, unless the frame's pixels cannot be locked (or its rectangle lies outside
    // them): then the mask stays empty and not loaded.
    Mask(ImageFrame& frame, int kind, float threshold);
    ~Mask() override;

    // "file" and "archive", then "alphamask", "bitmask", "colorlut" (the file, and the kind; the
    // later wins) and "hitmaskthreshold". A null node does nothing.
    void readProperties(PropertyNode* node) override;
    void readProperties(const PropertyNode& node) { readProperties(const_cast<PropertyNode*>(&node)); }
    // The same with the Lua keys "file", "archive", "alphaMask", "bitMask", "colorLUT",
    // "hitmaskThreshold".
    void readTable(const LuaVar& table) override;
    // Reads and decodes the file and builds the mask data of the kind. The loaded flag is set even
    // on failure; the error code tells the outcome.
    void load(ResourceManager* manager = nullptr) override;
    std::shared_ptr<BaseObject> getObject() override;
    void unload() override;
    std::string describe() const override;

    // Converts 8-bit data to one bit per pixel with the threshold; nothing for other data.
    void makeBitMask();
    // A new, loaded bit mask of this mask's 8-bit data at the given threshold; this mask stays
    // as it is, since a mask resource is shared. Empty without 8-bit data.
    std::shared_ptr<Mask> bitMaskCopy(float threshold) const;
    // The threshold as a byte: threshold x 255 rounded, kept within 0 to 255.
    uint8_t getThresholdByte() const;
    // Whether the point of the mask is solid (8-bit and colour masks against the threshold);
    // false outside the mask or without data.
    bool isSolidAt(int x, int y) const;

    const MaskData* getMaskData() const { return m_MaskData.get(); }
    int getKind() const { return m_Kind; }
    void setKind(int kind) { m_Kind = kind; }
    float getThreshold() const { return m_HitmaskThreshold; }
    // A threshold that is not a number is refused with a log line; the threshold stays.
    void setThreshold(float threshold)
    {
        if (isUsableThreshold(threshold))
            m_HitmaskThreshold = threshold;
    }
    static bool isUsableThreshold(float threshold);

    // The Lua class "Mask", base "ResourceObject".
    static void registerLuaClass(LuaState* state);

    class _Factory : public SharedFactory {
    public:
        static std::shared_ptr<SharedFactory> make(LuaState*) { return std::make_shared<_Factory>(); }
        void registerLuaClass(LuaState* state) override;
        std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override;
        std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override;
    };

private:
    std::unique_ptr<MaskData> m_MaskData;
    int m_Kind = kAlphaMask;
    float m_HitmaskThreshold = 0.5f;
};

} // namespace VQ2
