#pragma once

#include "gui/iHitMask.h"
#include "gui/iInputListener.h"
#include "profile/GameClassFactory.h"
#include "scene/Sprite.h"

#include <memory>
#include <string>

namespace VQ2 {
class Image;
}

// An object the player looks for in a location: a hidden object of the item list, a sheep, a
// terror item, a pocket item, a portal cover or an ambient object. It is placed by the location's
// scene data, tested pixel by pixel, and on a left press reports itself to the play scene, which
// decides what the click means. It never consumes the press.
class FindableItem : public VQ2::Sprite, public VQ2::iInputListener, public VQ2::iHitMask {
public:
    enum Kind { kNormal = 0, kSheep = 1, kTerror = 2, kPocket = 3, kCover = 4, kAnimatingCover = 5, kAmbient = 6 };

    // The alpha threshold of the hit mask of pocket and ambient items, and of every other kind.
    static constexpr float kLooseThreshold = 0.75f;
    static constexpr float kTightThreshold = 0.01f;

    FindableItem();
    // A copy of the sprite, its hit mask and its texts and flags; the copy knows it is one.
    FindableItem(const FindableItem& other);
    ~FindableItem() override;
    FindableItem& operator=(const FindableItem&) = delete;

    // The sprite's keys, the hit mask's, then the item's own; an alpha above 1 is a percentage.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // Items come from property files only: a Lua table is ignored.
    void set(const VQ2::LuaVar&) override {}
    void setProperties(const VQ2::LuaVar&) override {}
    void reset() override;
    void writeProperties(VQ2::LuaVar& table) override;
    bool acceptsInput() const override { return true; }
    void resetInput() override {}

    // Inside the quad, on a solid pixel of the mask or anywhere when there is no mask.
    bool isInside(float x, float y) override;
    // A visible item under the pointer joins the play scene's pressed items when that scene
    // takes clicks; the press always goes on.
    bool onMouseDown(const std::shared_ptr<VQ2::MouseMessageData>& mouse) override;
    // The first frame of the item's image.
    std::shared_ptr<VQ2::ImageFrame> getMaskImage() override;

    // The kind of a "findableItemType" text; -1 for a text that names none.
    static int kindOf(const std::string& text);

    // The Lua class "FindableItem" on "Sprite", with no methods of its own.
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);

    using _Factory = GameClassFactory<FindableItem>;

    std::string m_data1;
    bool m_isCopy = false;
    // Set by the play scene; a found item ignores further presses there.
    bool m_found = false;
    int m_kind = kPocket;
    std::string m_kindText;
    int m_difficulty = -1;
    std::string m_nameId;
    std::string m_pluralId;
    std::string m_groupId;
    std::shared_ptr<VQ2::Image> m_hitImage;
};
