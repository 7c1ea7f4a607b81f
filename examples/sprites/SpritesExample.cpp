// Shows the sprites described in data/properties/data.xml (blueprint "SPRITES") and logs a
// click on any of them, but only where the clicked frame is opaque.
//
//   build/examples/sprites/sprites-example [DATA_FOLDER]
// The data folder defaults to this example's own.

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/PropertyNode.h"
#include "gui/iInputListener.h"
#include "render/Image.h"
#include "render/ImageFrame.h"
#include "resources/Mask.h"
#include "scene/GameTree.h"
#include "scene/Sprite.h"
#include "script/LuaState.h"
#include "script/ObjectFactory.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

using namespace VQ2;

namespace {

// A sprite that takes clicks. Its hit mask is the alpha of the frame it shows, made once per
// frame, so transparent pixels of a sheet never answer.
class ClickSprite : public Sprite, public iInputListener {
public:
    bool acceptsInput() const override { return true; }
    void reset() override
    {
        Sprite::reset();
        iInputListener::reset();
        m_Masks.clear();
    }
    void resetInput() override {}
    bool isInside(float x, float y) override
    {
        const std::shared_ptr<ImageFrame>& frame = getImageFrame();
        if (!frame)
            return false;
        std::shared_ptr<Mask>& mask = m_Masks[frame.get()];
        if (!mask)
            mask = std::make_shared<Mask>(*frame, Mask::kAlphaMask, 0.5f);
        setHitMask(mask);
        return Sprite::isInside(x, y);
    }
    bool onMouseUp(const std::shared_ptr<MouseMessageData>& m) override
    {
        if (!m || !isInside(m->x, m->y))
            return false;
        logFormat("clicked %s (frame %d) at %.0f,%.0f\n", getName().c_str(), getFrame(), static_cast<double>(m->x),
                  static_cast<double>(m->y));
        return true;
    }

    class _Factory : public Factory {
    public:
        void registerLuaClass(LuaState* state) override
        {
            Sprite::registerLuaClass(state);
            ObjectFactory::registerLuaClass(state, "ClickSprite", "Sprite");
        }
        SmartPtr<GameNode> createFromTable(const LuaVar& table) override
        {
            SmartPtr<ClickSprite> sprite(new ClickSprite());
            sprite->set(table);
            return sprite;
        }
        SmartPtr<GameNode> createFromNode(AbstractProperty* property) override
        {
            SmartPtr<ClickSprite> sprite(new ClickSprite());
            sprite->loadFromProperties(dynamic_cast<PropertyNode*>(property));
            return sprite;
        }
    };

private:
    std::map<const ImageFrame*, std::shared_ptr<Mask>> m_Masks;
};

class SpritesExample : public Application {
public:
    explicit SpritesExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void registerFactories() override
    {
        Application::registerFactories();
        if (getObjectFactory())
            getObjectFactory()->registerFactory("ClickSprite", std::make_shared<ClickSprite::_Factory>());
    }
    void startGame() override
    {
        DataManager* data = getDataManager();
        SmartPtr<GameNode> sprites = data ? data->createFromBlueprint("SPRITES") : SmartPtr<GameNode>();
        if (!sprites || !getGameTree()) {
            logFormat("Error: the data has no blueprint SPRITES\n");
            return;
        }
        GameNode::addChild(sprites.get(), getGameTree().get());
        logFormat("sprites example: click the coins, gems and stars; close the window to end\n");
    }

private:
    std::string m_DataDir;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new SpritesExample(dataDir)); });
}
