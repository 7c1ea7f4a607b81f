/*
 * Passes an object's wish for a cursor to the game window, which knows a request by its cursor id
 * and owner together. A request still active when the object dies is withdrawn.
 */
#include "gui/CursorRequest.h"

#include "app/Application.h"
#include "app/GameWindow.h"

namespace VQ2 {

namespace {
GameWindow* cursorWindow()
{
    Application* application = getApplication();
    return application ? application->getGameWindow() : nullptr;
}
} // namespace

CursorRequest::~CursorRequest()
{
    if (!active)
        return;
    if (GameWindow* window = cursorWindow())
        window->removeCursorRequest(cursorId, owner);
    active = false;
}

void CursorRequest::activate()
{
    if (GameWindow* window = cursorWindow())
        window->addCursorRequest(cursorId, owner);
}

void CursorRequest::deactivate()
{
    if (GameWindow* window = cursorWindow())
        window->removeCursorRequest(cursorId, owner);
}

void CursorRequest::setOwner(const void* newOwner)
{
    // The old entry has to go before the owner changes, since it could not be found under the new
    // one. An inactive request just takes the new owner.
    GameWindow* window = active ? cursorWindow() : nullptr;
    if (window)
        window->removeCursorRequest(cursorId, owner);
    owner = newOwner;
    if (window)
        window->addCursorRequest(cursorId, owner);
}

} // namespace VQ2
