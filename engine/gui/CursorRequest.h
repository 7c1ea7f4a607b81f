#pragma once

namespace VQ2 {

// A value member by which an object asks the application's game window for a cursor id; the
// window shows the highest id requested. The owner sets `active` itself around activate and
// deactivate. Nothing reaches the window while the application or its window does not exist.
class CursorRequest {
public:
    CursorRequest() = default;
    CursorRequest(int cursorId_, const void* owner_) : cursorId(cursorId_), owner(owner_) {}
    // Withdraws an active request.
    ~CursorRequest();

    CursorRequest(const CursorRequest&) = default;
    CursorRequest& operator=(const CursorRequest&) = default;

    void activate();
    void deactivate();
    // Moves an active request to a new owner.
    void setOwner(const void* newOwner);

    bool active = false;
    int cursorId = 0;
    // Only compared, never used.
    const void* owner = nullptr;
};

} // namespace VQ2
