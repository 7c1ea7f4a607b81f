// The monocle bonus: one cover sprite per offered portal holds the picture of the place it leads
// to; while the monocle is in use, the part of each picture under the lens shows through the
// lens mask, redrawn every frame. The bonus is announced once enough sleepers are completed.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameScript.h"
#include "scenegame/SceneGameSupport.h"

#include "app/Application.h"
#include "profile/FarwanderPlayer.h"
#include "render/Image.h"
#include "render/ImageData.h"
#include "render/ImageFrame.h"
#include "render/Renderer.h"
#include "resources/Mask.h"
#include "resources/ResourceManager.h"
#include "resources/Sound.h"
#include "scene/AnimTree.h"
#include "scene/Easing.h"
#include "scene/ModifierRotation.h"
#include "scene/Sprite.h"
#include "scenes/Portal.h"
#include "scenes/PortalButton.h"

#include <algorithm>

namespace {

using SceneGameSupport::resourceManager;

VQ2::RectangleF screenRect(VQ2::GameNode* node)
{
    // Turns corners into position and size: corners (10, 20) and (110, 70) give x 10, y 20, width
    // 100, height 50.
    const VQ2::BoxF box = VQ2::GameNode::getScreenBounds(node, false);
    return VQ2::RectangleF(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
}

std::shared_ptr<VQ2::ImageFrame> firstFrame(const std::shared_ptr<VQ2::Image>& image)
{
    return image ? image->getFirstFrame() : nullptr;
}

// The picture of location n (1-16): "01_MONOCLE" ... "16_MONOCLE".
std::string pictureName(int n)
{
    // Builds the two digits separately to keep the leading zero: 7 gives "07_MONOCLE" and 12 gives
    // "12_MONOCLE".
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10) + "_MONOCLE";
}

// The smallest rectangle holding both.
VQ2::Rectangle_t<int> unite(const VQ2::Rectangle_t<int>& a, const VQ2::Rectangle_t<int>& b)
{
    // An empty first rectangle must not stretch the result to its own corner, so the second is
    // returned alone. Otherwise (0, 0, 10, 10) and (5, 5, 10, 10) give (0, 0, 15, 15).
    if (a.width <= 0 || a.height <= 0)
        return b;
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return VQ2::Rectangle_t<int>(x, y, right - x, bottom - y);
}

} // namespace

// Builds three lists that run in parallel: entry i of covers, sources and lens blocks belongs to
// the same portal. updateMonocleCovers does nothing unless their lengths agree, so they must be
// filled and cleared together.
void SceneGame::setupMonocleBonus()
{
    m_monocleSources.clear();
    // The covers of an earlier population go too: nothing would show them again.
    for (VQ2::Sprite* cover : m_monocleCovers) {
        if (cover)
            cover->setRemoved(true);
    }
    m_monocleCovers.clear();
    m_monocleLensBlocks.clear();

    VQ2::Application* application = VQ2::getApplication();
    VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr;
    VQ2::ResourceManager* resources = resourceManager();
    for (Portal* portal : m_portalCandidates) {
        if (!portal)
            continue;
        // A name that is not a known location falls back to location 1's picture.
        const int n = std::max(FarwanderPlayer::locationNumberOf(portal->getData()), 1);
        const std::shared_ptr<VQ2::ImageFrame> picture =
            firstFrame(resources ? resources->getImage(pictureName(n), "scenegame") : nullptr);
        std::shared_ptr<VQ2::Image> image;
        // The cover gets its own image because the lens mask is later cut into its pixels; the
        // picture held by the resource manager has to stay whole.
        if (picture && renderer)
            image = renderer->createImage("bonusSpriteCover", picture->getWidth(), picture->getHeight(), false);
        if (const std::shared_ptr<VQ2::ImageFrame> frame = firstFrame(image))
            SceneScript::copyOverlap(*picture, *frame);

        SpritePtr cover(new VQ2::Sprite(0.0f, 0.0f, image));
        cover->setAnchorKind(4);
        const VQ2::PointF at = SceneGameSupport::screenCentreOf(portal);
        cover->setLocation(at.x, at.y);
        // Fully transparent until updateMonocleCovers finds the lens over it.
        cover->setAlpha(0.0f);
        cover->setName(portal->getName() + "_MONO");
        // The list below holds plain pointers, so the cover is attached to the scene before the
        // local reference ends.
        VQ2::GameNode::addChild(cover.get(), this);
        m_monocleCovers.push_back(cover.get());
    }

    for (VQ2::Sprite* cover : m_monocleCovers) {
        const int width = static_cast<int>(cover->getWidth());
        const int height = static_cast<int>(cover->getHeight());
        std::shared_ptr<VQ2::Image> source;
        const std::shared_ptr<VQ2::ImageFrame> frame = firstFrame(cover->getImageRef());
        if (renderer && frame && width > 0 && height > 0) {
            // A second, untouched copy of the picture. Masking destroys pixels in the cover, and
            // each redraw takes them back from here.
            source = renderer->createImage("source", width, height, false);
            if (const std::shared_ptr<VQ2::ImageFrame> copy = firstFrame(source))
                SceneScript::copyOverlap(*frame, *copy);
        }
        // Added even when null, to keep the index in step with the covers; a cover without a
        // source stays hidden.
        m_monocleSources.push_back(source);
        // The whole picture shows until the lens first cuts it.
        m_monocleLensBlocks.push_back(
            VQ2::Rectangle_t<int>(0, 0, frame ? frame->getWidth() : 0, frame ? frame->getHeight() : 0));
    }

    if (auto* button = dynamic_cast<PortalButton*>(findChild("BUTTON_MONOCLE", true)))
        button->refreshCount();

    const FarwanderPlayer* player = profile();
    if (!player)
        return;
    int completed = 0;
    for (int i = 0; i < player->m_sleepers.size(); ++i) {
        // States from 5 up count as completed, which includes the 6 that allItemsFound gives after
        // a bonus level.
        if (player->m_sleepers[i].m_sleeperState >= 5)
            ++completed;
    }
    // The sound and the overlay's turn need enough completed sleepers and, while tutorials are on,
    // the monocle's tutorial to have been seen.
    if (completed < kMonocleAvailableSleepers ||
        (player->m_showTutorials && !player->m_tutorialsSeen[kMonocleTutorial - 1]))
        return;
    if (std::shared_ptr<VQ2::Sound> sound =
            resources ? resources->getSound("SOUND_MONOCLE_AVAILABLE", "scenegame") : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
    VQ2::GraphicsSettings* overlay = m_monocleOverlay ? m_monocleOverlay->getGraphicsSettings() : nullptr;
    // On this scene: while it is being populated the scene manager's current scene may still be
    // the one it replaces.
    VQ2::ModifierPtr group = overlay ? VQ2::addModifierGroupToScene(this, std::string()) : nullptr;
    if (group)
        group->add(VQ2::makeModifierRotationTo(VQ2::selectEasing(0), overlay, 0.0f, kMonocleOverlayTurnMs, false));
}

// Redraws each cover under the lens: the picture is restored from its source, then the mask is
// applied where lens and cover overlap. Covers away from the lens, or whose pixels can't be
// locked, are made transparent.
void SceneGame::updateMonocleCovers()
{
    if (!m_monocleInUse || !m_monocle || m_monocleSources.empty() ||
        m_monocleSources.size() != m_monocleCovers.size() || m_monocleLensBlocks.size() != m_monocleCovers.size())
        return;
    const VQ2::RectangleF lens = screenRect(m_monocle.get());
    const VQ2::MaskData* mask = m_monocleMask ? m_monocleMask->getMaskData() : nullptr;
    for (int i = 0; i < m_monocleCovers.size(); ++i) {
        VQ2::Sprite* cover = m_monocleCovers[i];
        if (!cover)
            continue;
        const VQ2::RectangleF bounds = screenRect(cover);
        const VQ2::RectangleF overlap = VQ2::RectangleF::intersection(bounds, lens);
        const int w = static_cast<int>(overlap.width);
        const int h = static_cast<int>(overlap.height);
        const std::shared_ptr<VQ2::ImageFrame> frame = firstFrame(cover->getImageRef());
        const std::shared_ptr<VQ2::ImageFrame> source = firstFrame(m_monocleSources[i]);
        // Apart or touching only along an edge: nothing of the picture shows.
        if (!bounds.intersects(lens) || w <= 0 || h <= 0 || !frame || !frame->imageData || !source) {
            cover->setAlpha(0.0f);
            continue;
        }
        // The same overlap is expressed twice, from the lens's corner for the mask and from the
        // cover's corner for the picture. With the lens at x 100 and the cover at x 130, the
        // overlap starts at 130, so maskX is 30 and block.x is 0.
        const int maskX = static_cast<int>(overlap.x - lens.x);
        const int maskY = static_cast<int>(overlap.y - lens.y);
        const VQ2::Rectangle_t<int> block(static_cast<int>(overlap.x - bounds.x),
                                          static_cast<int>(overlap.y - bounds.y), w, h);
        // Outside the last block and this one every pixel stays transparent: only they change.
        VQ2::Rectangle_t<int> changed = VQ2::Rectangle_t<int>::intersection(
            unite(m_monocleLensBlocks[i], block), VQ2::Rectangle_t<int>(0, 0, frame->getWidth(), frame->getHeight()));
        // The region so far is relative to the frame, while the lock is taken on the image data,
        // so the frame's offset within it is added.
        changed.x += frame->rect.x;
        changed.y += frame->rect.y;
        // An empty region is never locked. On this path m_monocleLensBlocks[i] keeps its value, so
        // the next redraw still covers the old spot.
        if (changed.width <= 0 || changed.height <= 0 || !frame->imageData->lockRegion(VQ2::kLockReadWrite, changed)) {
            cover->setAlpha(0.0f);
            continue;
        }
        // Must come before the mask: the last redraw cut pixels away, and without the copy the
        // lens would uncover holes where it had been.
        SceneScript::copyOverlap(*source, *frame);
        const bool masked = frame->applyMask(mask, maskX, maskY, w, h, block.x, block.y);
        // Released before the result is looked at, so both outcomes leave the data unlocked.
        frame->imageData->unlock();
        if (masked) {
            cover->setAlpha(1.0f);
            // Remembered for the next redraw, which joins it with the new block so that the spot
            // the lens has left is cleared.
            m_monocleLensBlocks[i] = block;
        } else {
            // Without the lens mask the whole picture is in the frame: it is not shown.
            cover->setAlpha(0.0f);
            m_monocleLensBlocks[i] = VQ2::Rectangle_t<int>(0, 0, frame->getWidth(), frame->getHeight());
        }
    }
}

// Ends the use of the monocle and empties all three lists together. With nothing set up the loops
// do nothing, and the flags and the lens are still reset.
void SceneGame::stopMonocle()
{
    while (!m_monocleSources.empty())
        m_monocleSources.pop_back();
    // The sprites are marked removed before the list is cleared, since afterwards it no longer
    // leads to them.
    for (VQ2::Sprite* cover : m_monocleCovers) {
        if (cover)
            cover->setRemoved(true);
    }
    m_monocleCovers.clear();
    m_monocleLensBlocks.clear();
    SceneScript::callGlobal("stopMonocleInUseSound");
    m_monocleInUse = false;
    m_monocleRolloverPlayed = false;
    if (m_monocle)
        m_monocle->setVisible(false);
}
