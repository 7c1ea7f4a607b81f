// The Lua class "AbstractPainter".

#include "gui/AbstractPainter.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

void AbstractPainter::registerLuaClass(LuaState* state)
{
    ObjectFactory::registerLuaClass(state, "AbstractPainter", std::string());
}

} // namespace VQ2
