/*
 * Pages through the help texts by cross-fading two child nodes with script functions. Loading
 * counts the pages and leaves the first one visible; after that the PREV and NEXT commands go
 * through showPage, which keeps the page number, the visible page and the two buttons in step.
 */
#include "dialogs/DialogHelp.h"

#include "app/Application.h"
#include "gui/Button.h"
#include "gui/Scene.h"
#include "script/LuaState.h"
#include "script/LuaVarProxy.h"

DialogHelp::~DialogHelp() = default;

VQ2::GameNode* DialogHelp::page(int number) const
{
    return findChild("PAGE_" + std::to_string(number), true);
}

void DialogHelp::loadFromProperties(const VQ2::PropertyNode* node)
{
    DialogFarwander::loadFromProperties(node);
    m_pageCount = 0;
    // Counting stops at the first missing number: PAGE_1, PAGE_2 and PAGE_4 give a count of 2.
    while (VQ2::GameNode* next = page(m_pageCount + 1)) {
        if (m_pageCount > 0) {
            if (VQ2::GraphicsSettings* settings = next->getGraphicsSettings())
                settings->setAlpha(0.0f);
        }
        ++m_pageCount;
    }
    m_currentPage = 1;
    // The buttons are set here because showPage(1) returns early when page 1 is already current.
    updatePageButtons();
    showPage(1);
}

void DialogHelp::updatePageButtons()
{
    // With three pages, page 1 enables NEXT alone, page 2 both and page 3 PREV alone; with one
    // page or none both are off.
    if (auto* previous = dynamic_cast<VQ2::Button*>(findChild("BUTTON_PREV", true)))
        previous->setEnabled(m_currentPage > 1);
    if (auto* next = dynamic_cast<VQ2::Button*>(findChild("BUTTON_NEXT", true)))
        next->setEnabled(m_currentPage < m_pageCount);
}

void DialogHelp::showPage(int number)
{
    if (m_pageCount < 1)
        return;
    // Of three pages, 0 becomes 1 and 4 becomes 3, so stepping past an end lands on the current
    // page and starts no fade.
    number = std::max(1, std::min(number, m_pageCount));
    if (number == m_currentPage)
        return;
    VQ2::Application* application = VQ2::getApplication();
    if (application && application->getLuaState()) {
        // The outgoing page is looked up through m_currentPage, so the fades must come before the
        // new number is stored.
        application->getLuaGlobal("fadeThing").callWith(static_cast<VQ2::LuaObject*>(page(m_currentPage)), 1, 0);
        application->getLuaGlobal("fadeThing").callWith(static_cast<VQ2::LuaObject*>(page(number)), 0, 1);
        application->getLuaGlobal("fadeAndReappearTitle").call1(findChild("HEADER", true));
    }
    m_currentPage = number;
    updatePageButtons();
}

void DialogHelp::handleEvent(const std::string& command, void* data)
{
    if (command == kTwinkleCommand)
        DialogFarwander::handleEvent(command, data);
    else if (command == "Close Help Dialog")
        hideWithFade();
    else if (command == "BUTTON_PREV")
        showPage(m_currentPage - 1);
    else if (command == "BUTTON_NEXT")
        showPage(m_currentPage + 1);
}

VQ2::LuaVar DialogHelp::registerLuaClass(VQ2::LuaState* state)
{
    return VQ2::registerLuaClassOn<DialogFarwander>(state, "DialogHelp", "DialogFarwander");
}
