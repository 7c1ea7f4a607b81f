#pragma once

#include "dialogs/DialogFarwander.h"

// How to play, in pages "PAGE_1", "PAGE_2" ... faded one into the next with PREV and NEXT.
class DialogHelp : public DialogFarwander {
public:
    using DialogFarwander::DialogFarwander;
    ~DialogHelp() override;

    // Counts the pages, hides all but the first and sets PREV and NEXT for page 1.
    void loadFromProperties(const VQ2::PropertyNode* node) override;
    // "startStarTwinkling", "Close Help Dialog", "BUTTON_PREV" and "BUTTON_NEXT".
    void handleEvent(const std::string& command, void* data) override;
    // Fades to page p (kept within the pages); PREV and NEXT are off at the ends.
    void showPage(int page);

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }

    // The Lua class "DialogHelp" on "DialogFarwander".
    static VQ2::LuaVar registerLuaClass(VQ2::LuaState* state);
    using _Factory = GameClassFactory<DialogHelp>;

private:
    VQ2::GameNode* page(int number) const;
    void updatePageButtons();

    int m_pageCount = 0;
    int m_currentPage = 1;
};
