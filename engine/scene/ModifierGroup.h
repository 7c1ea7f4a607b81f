#pragma once

#include "scene/Modifier.h"

namespace VQ2 {

// A modifier whose contents run side by side. Its own children start only once every content
// chain has finished. Groups name animations, carry the client their contents inherit, and
// cancelling one stops its contents while its sequel still runs.
class ModifierGroup : public Modifier {
public:
    explicit ModifierGroup(const std::string& name = std::string());
    ~ModifierGroup() override;

    void loadFromProperties(const std::shared_ptr<PropertyNode>& node) override;
    int tickChildren(int ms, int tickId) override;
    bool getIsDone() const override { return true; }
    bool getHasContents() const override { return !m_Contents.empty(); }
    bool canBeRemoved() const override { return m_Contents.empty(); }
    void onNodeRemoved(GameNode* node) override;
    SmartPtr<GameNode> getEffectiveClient() override;
    ModifierPtr add(const ModifierPtr& m) override;
    ModifierPtr findByName(const std::string& name) override;
    bool removeChild(Modifier* child) override;
    bool insertChildAfter(Modifier* after, const ModifierPtr& child) override;

    // Lets go of every content at once, unfinished.
    void removeContents();
    const ModifierList& getContents() const { return m_Contents; }
    // The content at a zero-based position, or empty.
    ModifierPtr getContent(int index) const;

    static void registerLuaClass(LuaState* state);
    static void registerLuaMethods(LuaVar classTable);

protected:
    bool unlinkChild(Modifier* child) override;

private:
    ModifierList m_Contents;
};

} // namespace VQ2
