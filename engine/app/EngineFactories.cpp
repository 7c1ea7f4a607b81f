/*
 * Holds the list of engine classes that can be made by name and enters their factories into an
 * ObjectFactory. registerEngineFactories walks the table from top to bottom, calls the makers with
 * the registry's Lua state and reports the names it entered. Image and Font are entered by a
 * separate call because their factories are built with a renderer, for which the table's makers
 * have no parameter. createSharedObject makes objects through the application's registry, so the
 * registrations have to come first.
 */
#include "app/EngineFactories.h"

#include "app/Application.h"
#include "app/Blueprint.h"
#include "core/BaseObject.h"
#include "core/PropertyNode.h"
#include "gui/Button.h"
#include "gui/ButtonText.h"
#include "gui/ButtonURL.h"
#include "gui/Dialog.h"
#include "gui/DialogPainter.h"
#include "gui/Label.h"
#include "gui/LabelInput.h"
#include "gui/LabelLetters.h"
#include "gui/LabelStyle.h"
#include "gui/Scene.h"
#include "gui/SceneTransitionAlpha.h"
#include "gui/SceneTransitionFadeBlack.h"
#include "gui/ScrollPanel.h"
#include "gui/Slider.h"
#include "gui/Switch.h"
#include "gui/ToolTipLabel.h"
#include "resources/Mask.h"
#include "resources/ResourceFont.h"
#include "resources/ResourceImage.h"
#include "resources/ResourceScript.h"
#include "resources/ResourceSection.h"
#include "resources/ResourceSound.h"
#include "resources/ResourceStream.h"
#include "resources/particles/ResourceParticle.h"
#include "scene/AnimTree.h"
#include "scene/GameNode.h"
#include "scene/Modifier.h"
#include "scene/ModifierAlpha.h"
#include "scene/ModifierDelay.h"
#include "scene/ModifierFraction.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierGroup.h"
#include "scene/ParticleEffect.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"
#include "script/Factory.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

namespace {

using Plain = std::shared_ptr<Factory> (*)(LuaState*);
using Shared = std::shared_ptr<SharedFactory> (*)(LuaState*);

// Typed nulls for the column a row does not use; registerEngineFactories tests a maker for null
// before calling it.
constexpr Plain kNoPlain = nullptr;
constexpr Shared kNoShared = nullptr;

// The factory of a modifier kind that takes its settings from its own readers: the property
// node reader and the table set-up. The class publishes its Lua class itself, bases first.
template <typename M> class ModifierFactory : public SharedFactory {
public:
    // The Lua state is not needed to build the factory; registerLuaClass gets it as an argument of
    // its own.
    static std::shared_ptr<SharedFactory> make(LuaState*) { return std::make_shared<ModifierFactory<M>>(); }
    // Resolved on M at compile time. If a kind inherits from another and declares no
    // registerLuaClass of its own, this still compiles and calls the inherited one.
    void registerLuaClass(LuaState* state) override { M::registerLuaClass(state); }
    std::shared_ptr<BaseObject> createFromTable(const LuaVar& table) override
    {
        auto m = std::make_shared<M>();
        m->setup(table);
        return m;
    }
    std::shared_ptr<BaseObject> createFromNode(AbstractProperty* property) override
    {
        auto m = std::make_shared<M>();
        // The cast gives null both for a null property and for one that is not a node. The
        // modifier is still made then, and its reader gets an empty pointer, so loadFromProperties
        // of every kind used with this template has to accept one.
        auto* node = dynamic_cast<PropertyNode*>(property);
        m->loadFromProperties(node ? node->sharedFromThis() : std::shared_ptr<PropertyNode>());
        return m;
    }
};

} // namespace

// The order matters: registering publishes each Lua class at once, and the later names
// rely on the earlier ones being known. A class that joins the engine replaces its null
// maker with its own _Factory::make.
const std::vector<EngineFactoryEntry>& engineFactoryTable()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held. A row's flag must agree with the column that has the maker: true for the last column,
    // false for the one before it.
    static const std::vector<EngineFactoryEntry> table = {
        {"AnimTree", true, kNoPlain, AnimTree::_Factory::make}, // AnimTree::_Factory::make (holds the Lua state)
        {"Script", true, kNoPlain, &ResourceScript::_Factory::make},
        {"Section", true, kNoPlain, &ResourceSection::_Factory::make}, // no Lua class
        {"Mask", true, kNoPlain, &Mask::_Factory::make},
        {"Sound", true, kNoPlain, &ResourceSound::_Factory::make},
        {"Stream", true, kNoPlain, &ResourceStream::_Factory::make},
        {"Particle", true, kNoPlain, &ResourceParticle::_Factory::make},
        {"DialogPainter", true, kNoPlain, &DialogPainter::_Factory::make},
        {"Modifier", true, kNoPlain, ModifierFactory<Modifier>::make},
        {"ModifierGroup", true, kNoPlain, ModifierFactory<ModifierGroup>::make},
        {"ModifierAlpha", true, kNoPlain, ModifierFactory<ModifierAlpha>::make},
        {"ModifierFraction", true, kNoPlain, ModifierFactory<ModifierFraction>::make},
        {"ModifierFrame", true, kNoPlain, ModifierFactory<ModifierFrame>::make},
        {"ModifierDelay", true, kNoPlain, ModifierFactory<ModifierDelay>::make},
        {"Blueprint", false, Blueprint::_Factory::make, kNoShared}, // Blueprint::_Factory::make (no Lua class)
        {"GameNode", false, &GameNode::_Factory::make, kNoShared},
        {"SoundNode", false, &SoundNode::_Factory::make, kNoShared},
        {"Sprite", false, &Sprite::_Factory::make, kNoShared},
        {"Button", false, &Button::_Factory::make, kNoShared},
        {"ButtonURL", false, &ButtonURL::_Factory::make, kNoShared},
        {"ButtonText", false, &ButtonText::_Factory::make, kNoShared},
        {"Label", false, &Label::_Factory::make, kNoShared},
        {"LabelInput", false, &LabelInput::_Factory::make, kNoShared},
        {"LabelStyle", false, &LabelStyle::_Factory::make, kNoShared},
        {"LabelLetters", false, &LabelLetters::_Factory::make, kNoShared},
        {"ParticleEffect", false, &ParticleEffect::_Factory::make, kNoShared},
        {"ScrollPanel", false, &ScrollPanel::_Factory::make, kNoShared},
        {"Slider", false, &Slider::_Factory::make, kNoShared},
        {"Switch", false, &Switch::_Factory::make, kNoShared},
        {"ToolTipLabel", false, &ToolTipLabel::_Factory::make, kNoShared},
        // Dialogs, scenes and transitions get the application's scene manager when they are made.
        {"Dialog", false, &Dialog::_Factory::make, kNoShared},
        {"Scene", false, &Scene::_Factory::make, kNoShared},
        {"AlphaTransition", false, &SceneTransitionAlpha::_Factory::make, kNoShared},
        {"FadeBlackTransition", false, &SceneTransitionFadeBlack::_Factory::make, kNoShared},
    };
    return table;
}

std::vector<std::string> registerEngineFactories(ObjectFactory& registry)
{
    std::vector<std::string> registered;
    LuaState* state = registry.getLuaState();
    for (const EngineFactoryEntry& entry : engineFactoryTable()) {
        // Only the column that the flag selects is looked at. The "Sprite" row has false and a
        // plain maker, so it goes to registerFactory; with true it would match neither branch and
        // be left out, with no error and without its name in the result.
        if (entry.shared && entry.makeSharedFactory) {
            registry.registerSharedFactory(entry.name, entry.makeSharedFactory(state));
            registered.push_back(entry.name);
        } else if (!entry.shared && entry.makeFactory) {
            registry.registerFactory(entry.name, entry.makeFactory(state));
            registered.push_back(entry.name);
        }
    }
    return registered;
}

void registerRendererFactories(ObjectFactory& registry, Renderer* renderer)
{
    // Both get the raw renderer pointer, which passes no ownership. Their names are not part of
    // the list that registerEngineFactories returns.
    registry.registerSharedFactory("Image", std::make_shared<ResourceImage::_Factory>(renderer));
    registry.registerSharedFactory("Font", std::make_shared<ResourceFont::_Factory>(renderer));
}

std::shared_ptr<BaseObject> createSharedObject(const std::string& className)
{
    Application* application = getApplication();
    // Either the application or its registry may be null; the caller then gets an empty pointer
    // and has to check for it.
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    return registry ? registry->createShared(className, nullptr) : std::shared_ptr<BaseObject>();
}

} // namespace VQ2
