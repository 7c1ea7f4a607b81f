#include "gui/CursorRequest.h"

#include "app/Application.h"
#include "app/GameWindow.h"

namespace VQ2 {

namespace {
GameWindow* applicationWindow()
{
    Application* application = getApplication();
    return application ? application->getGameWindow() : nullptr;
}
} // namespace

CursorRequest::~CursorRequest()
{
    if (!active)
        return;
    if (GameWindow* window = applicationWindow())
        window->removeCursorRequest(cursorId, owner);
    active = false;
}

void CursorRequest::activate()
{
    if (GameWindow* window = applicationWindow())
        window->addCursorRequest(cursorId, owner);
}

void CursorRequest::deactivate()
{
    if (GameWindow* window = applicationWindow())
        window->removeCursorRequest(cursorId, owner);
}

void CursorRequest::setOwner(const void* newOwner)
{
    GameWindow* window = active ? applicationWindow() : nullptr;
    if (window)
        window->removeCursorRequest(cursorId, owner);
    owner = newOwner;
    if (window)
        window->addCursorRequest(cursorId, owner);
}

} // namespace VQ2
