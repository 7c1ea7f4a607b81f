// The frame update, drawing and the zoom animations of the play scene.
#include "scenegame/SceneGame.h"
#include "scenegame/SceneGameTravelSupport.h"

#include "app/Application.h"
#include "core/Rand.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/Label.h"
#include "profile/FarwanderPlayer.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceSection.h"
#include "resources/Sound.h"
#include "scene/Sprite.h"
#include "scenes/GameLoading.h"

#include <cmath>

namespace {

constexpr float kFullPie = 2.0734513f;

bool isWhiteSpace(uint32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Every character but white space becomes "-".
std::string masked(const VQ2::UTF8String& text)
{
    VQ2::UTF8String out;
    for (VQ2::UTF8String::Iterator it{&text, 0, 0, text.codePointAt(0)}; !it.atEnd(); ++it) {
        if (isWhiteSpace(it.codePoint))
            out.appendCodePoint(it.codePoint);
        else
            out.append("-");
    }
    return out.bytes();
}

void framePlaySound(const std::string& name, const std::string& section)
{
    VQ2::Application* application = VQ2::getApplication();
    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    if (std::shared_ptr<VQ2::Sound> sound = resources ? resources->getSound(name, section) : nullptr)
        sound->play(1.0f, 0.0f, 1.0f, false);
}

} // namespace

void SceneGame::tick(int ms)
{
    SceneFarwander::tick(ms);
    VQ2::Application* application = VQ2::getApplication();

    VQ2::ResourceManager* resources = application ? application->getResourceManager() : nullptr;
    VQ2::Renderer* renderer = application ? application->getRenderer() : nullptr;
    uint64_t pictureBudget = kPictureBytesPerFrame;
    // The place's own look, loaded beside the one shown first, goes to the device ahead of its
    // reveal a band a frame.
    if (!m_revealPicturesSent && resources && renderer && resources->isLoadingDone())
        m_revealPicturesSent =
            sendSectionPictures(*resources, *renderer, "scenegame_" + locationName(m_locationNumber), pictureBudget);

    // The menu's pictures are queued for the loader once and, loaded, go to the device ahead of its
    // opening. Whether they are loaded is asked of their section itself, which waits for no lock
    // while the loader works.
    if (m_menuPictures && !m_menuPicturesSent && resources && renderer) {
        if (m_menuPictures->isLoaded())
            m_menuPicturesSent = sendSectionPictures(*resources, *renderer, m_menuPictures->getName(), pictureBudget);
        else if (!m_menuPicturesQueued) {
            resources->startLoading(m_menuPictures->getName(), false);
            m_menuPicturesQueued = true;
        }
    }

    // The destination of a portal has loaded.
    if (m_waitingForLocationLoad) {
        // The destination's pictures go to the device over the next frames rather than all in
        // the one that first draws it.
        if (resources && resources->isLoadingDone() &&
            (!renderer ||
             sendSectionPictures(*resources, *renderer, "scenegame_" + m_destinationName.bytes(), pictureBudget))) {
            m_waitingForLocationLoad = false;
            transitionToLocation(-1);
        }
    }

    followZoom(ms);

    if (m_gameMode == kModeStory)
        updatePowerupButtons(ms);

    if (m_paused)
        return;

    if (!getDialog("DIALOG_TUTORIAL") && m_gameMode == kModeBonus && m_attributesRunning)
        updateAttributeClock(ms);

    if (m_pauseRequested || m_menuRequested || m_pauseOnStart) {
        const FarwanderPlayer* player = profile();
        // At the very end of the story the request waits.
        if (m_gameMode != kModeStory || !player || player->countSleepersFromState4() < 16)
            openPauseOrMenu();
    }

    if (m_cameraFlashActive) {
        m_cameraFlashTime -= ms;
        const int t = m_cameraFlashTime;
        if (t > 0) {
            if (m_whiteBackground)
                m_whiteBackground->setAlpha(static_cast<float>(t) / 3000.0f * 0.9f);
            if (t < 1000) {
                for (VQ2::GameNode* node : m_flashFadeNodes) {
                    if (VQ2::GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr)
                        settings->setAlpha(static_cast<float>(t) / 1000.0f * 0.9f);
                }
            }
        } else {
            endCameraFlash();
        }
    }

    updateTimer(ms);

    m_hintSparkleCountdown -= ms;
    if (m_hintSparkleCountdown <= 0 && !m_endGameVignettePlaying) {
        std::shared_ptr<VQ2::Random> random = VQ2::getRandom();
        m_hintSparkleCountdown = 39000 + (random ? random->randomInt(0, 5000) : 0);
        if (m_gameMode == kModeStory)
            updateHintSparkle();
    }
}

void SceneGame::followZoom(int ms)
{
    if (!m_zoomFocus)
        return;
    const VQ2::PointF focus = SceneGameSupport::screenCentreOf(m_zoomFocus.get());
    if (m_zoomMoveActive && m_zoomStart && m_zoomViewport && m_locationRoot) {
        m_zoomMoveElapsed += static_cast<float>(ms);
        const VQ2::PointF start = m_zoomStart->getScreenPoint();
        const float f = std::min(m_zoomMoveElapsed / 5000.0f, 1.0f);
        const VQ2::PointF local =
            m_locationRoot->globalToLocal(start.x + (focus.x - start.x) * f, start.y + (focus.y - start.y) * f);
        m_zoomViewport->setLocation(local.x, local.y);
    }
    if (m_locationRoot) {
        if (VQ2::GraphicsSettings* settings = m_locationRoot->getGraphicsSettings()) {
            const VQ2::PointF pivot = m_locationRoot->globalToLocal(focus.x, focus.y);
            settings->setPivotXY(pivot.x, pivot.y);
        }
    }
    float dx = focus.x - 512.0f;
    float dy = focus.y - 384.0f;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length >= 250.0f) {
        dx *= 250.0f / length;
        dy *= 250.0f / length;
    }
    if (m_zoomFocusMarker)
        m_zoomFocusMarker->setLocation(512.0f + dx, 384.0f + dy);
    // The viewport's hit area follows the destination's clip rectangle where the location has one;
    // the engine's sprites hit-test by their quad, which the zoom keeps in place.
}

void SceneGame::updatePowerupButtons(int ms)
{
    auto enableAll = [this](bool enabled) {
        for (const auto& button : m_powerupButtons) {
            if (button)
                button->setEnabled(enabled);
        }
    };
    if (m_paused || m_levelDone) {
        enableAll(false);
        return;
    }
    bool ready = m_powerupReady.size() >= 3;
    for (int k = 0; ready && k < 3; ++k)
        ready = m_powerupReady[k];
    if (ready) {
        for (int k = 0; k < 3 && k < m_powerupPies.size(); ++k) {
            VQ2::GraphicsSettings* pie = m_powerupPies[k] ? m_powerupPies[k]->getGraphicsSettings() : nullptr;
            const auto& button = m_powerupButtons[k];
            if (pie && button && pie->getRotation() >= kFullPie && !button->isEnabled()) {
                framePlaySound("SOUND_HINTFILLED_1", "scenegame");
                button->setEnabled(true);
            }
        }
        return;
    }
    enableAll(false);
    if (m_powerupCountdown > 0) {
        m_powerupCountdown -= ms;
        if (m_powerupCountdown <= 0) {
            m_powerupCountdown = 0;
            endActivePowerup();
        }
    }
}

void SceneGame::updateAttributeClock(int ms)
{
    m_attributeClock += ms;
    if (VQ2::GraphicsSettings* meter = m_attributeMeter ? m_attributeMeter->getGraphicsSettings() : nullptr)
        meter->setScaleX(static_cast<float>(m_attributeClock) / 21000.0f);
    VQ2::GameNode* lines[3] = {findChild("ATTRIBUTE_1", true), findChild("ATTRIBUTE_2", true),
                               findChild("ATTRIBUTE_3", true)};
    if (!m_attributes.empty()) {
        const int32_t shownFrom[3] = {1, 3000, 9000};
        // A riddle shows its own hints; records without hints show their texts in turn.
        const VQ2::VQVector<VQ2::UTF8String>& hints = m_attributes[0].hints;
        const int shown = hints.empty() ? m_attributes.size() : hints.size();
        std::string text;
        for (int r = 0; r < 3 && r < shown; ++r) {
            const VQ2::UTF8String& line = hints.empty() ? m_attributes[r].text : hints[r];
            if (r > 0)
                text += ",   ";
            text += m_attributeClock > shownFrom[r] ? line.bytes() : masked(line);
        }
        if (auto* label = dynamic_cast<VQ2::Label*>(lines[0]))
            label->setText(VQ2::UTF8String(text));
        for (VQ2::GameNode* line : lines) {
            if (line)
                line->setVisible(true);
        }
    }
    if (m_attributeClock > 21000) {
        const FarwanderPlayer* player = profile();
        resolveAttribute(!(player && player->m_playUntimed));
    }
}

void SceneGame::openPauseOrMenu()
{
    withdrawCursor(m_lockoutCursor);
    if (m_pauseRequested || m_pauseOnStart) {
        if (VQ2::Dialog* pause = createDialogByName("DIALOG_PAUSE"))
            showDialog(pause);
    } else if (VQ2::Dialog* menu = createDialogByName(kMenuDialog)) {
        setMenuVariant(menu, m_gameMode);
        showDialog(menu);
    }
    pausePowerupPies(true);
    m_paused = true;
    m_pauseRequested = false;
    m_menuRequested = false;
    m_pauseOnStart = false;
}

void SceneGame::draw(VQ2::Graphics& graphics)
{
    // The cover the level's dialogs darken it with is drawn once, unseen, with the level's first
    // frame: a driver that builds a program for each drawing state builds the cover's then, not
    // when a player first opens the menu.
    if (!m_dialogCoverDrawn) {
        m_dialogCoverDrawn = true;
        VQ2::Dialog::drawCover(graphics, VQ2::Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
    updateMonocleCovers();
    SceneFarwander::draw(graphics);
}
