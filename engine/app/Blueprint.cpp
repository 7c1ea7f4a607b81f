#include "app/Blueprint.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/AbstractProperty.h"
#include "core/Log.h"
#include "scene/GameNode.h"

namespace VQ2 {

namespace {
// Blueprints standing for blueprints nest; one that names itself, directly or through others,
// would never end.
constexpr int kMaxNesting = 32;
int g_Nesting = 0;
} // namespace

std::shared_ptr<Factory> Blueprint::_Factory::make(LuaState*)
{
    return std::make_shared<_Factory>();
}

SmartPtr<GameNode> Blueprint::_Factory::createFromTable(const LuaVar&)
{
    return SmartPtr<GameNode>();
}

SmartPtr<GameNode> Blueprint::_Factory::createFromNode(AbstractProperty* property)
{
    Application* application = getApplication();
    DataManager* data = application ? application->getDataManager() : nullptr;
    if (!property || !data)
        return SmartPtr<GameNode>();
    if (g_Nesting >= kMaxNesting) {
        logFormat("Blueprint '%s' refused: blueprints nest deeper than %d (one names itself?)\n",
                  property->getName().c_str(), kMaxNesting);
        return SmartPtr<GameNode>();
    }
    ++g_Nesting;
    SmartPtr<GameNode> object = data->createFromBlueprint(property->getName());
    --g_Nesting;
    return object;
}

} // namespace VQ2
