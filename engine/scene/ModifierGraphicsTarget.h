#pragma once

#include "render/GraphicsSettings.h"
#include "scene/GameNode.h"

namespace VQ2 {

// The client of a modifier seen as its drawing attributes, for the kinds that animate one
// (alpha, colour, scale, skew, rotation). A client without drawing attributes is refused: the
// modifier then has neither client nor target, runs its time and writes nothing. The target
// is used only while its node lives, also where no animation tree told the modifier of its end.
template <typename Base> class ModifierGraphicsTarget : public Base {
public:
    using Base::Base;

    void setClientNode(SmartPtr<GameNode> node) override
    {
        GraphicsSettings* settings = node ? node->getGraphicsSettings() : nullptr;
        if (!settings) {
            clearClient();
            return;
        }
        m_Target = settings;
        m_TargetNode = node.get();
        Base::setClientNode(node);
    }
    void clearClient() override
    {
        Base::clearClient();
        m_Target = nullptr;
        m_TargetNode = nullptr;
    }
    // The target's node is going: the target is dropped and, for the kinds that cancel, the
    // modifier is cancelled; then the base lets go of the client.
    void onNodeRemoved(GameNode* node) override
    {
        if (!this->isRemoved() && node && node == m_TargetNode) {
            m_Target = nullptr;
            m_TargetNode = nullptr;
            if (cancelsWithTarget())
                this->setRemoved(true);
        }
        Base::onNodeRemoved(node);
    }

    // The makers' way of pointing the modifier at drawing attributes: a node becomes the client;
    // anything else leaves the modifier without client and target.
    void setGraphicsTarget(GraphicsSettings* target)
    {
        if (auto* node = dynamic_cast<GameNode*>(target))
            setClientNode(SmartPtr<GameNode>(node));
        else
            clearClient();
    }
    // The drawing attributes to read and write; null without a live client.
    GraphicsSettings* target() const { return m_Target && this->lockClient() ? m_Target : nullptr; }

protected:
    // Scale, skew and rotation are cancelled with their target; alpha and colour only let go.
    virtual bool cancelsWithTarget() const { return true; }

private:
    GraphicsSettings* m_Target = nullptr;
    GameNode* m_TargetNode = nullptr;
};

} // namespace VQ2
