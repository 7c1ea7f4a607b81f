#include "app/Blueprint.h"

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/AbstractProperty.h"
#include "scene/GameNode.h"

namespace VQ2 {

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
    // The data manager refuses a blueprint that stands for itself, directly or through others.
    return data->createFromBlueprint(property->getName());
}

} // namespace VQ2
