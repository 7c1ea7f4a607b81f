#pragma once
// Node classes and a node maker shared by the scene tests.

#include "core/PropertyTree.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"
#include "script/LuaVar.h"

#include <string>
#include <vector>

namespace VQ2 {

// A node that counts the live instances of its kind and notes its native ticks.
class CountedNode : public GameNode {
public:
    explicit CountedNode(const std::string& name = std::string()) : GameNode(name) { ++live(); }
    ~CountedNode() override { --live(); }

    void tick(int ms) override { ticks.push_back(ms); }

    static int& live()
    {
        static int count = 0;
        return count;
    }

    std::vector<int> ticks;
};

// A node whose transform scales its content about its origin before moving it.
class ScaledNode : public CountedNode {
public:
    ScaledNode(const std::string& name, float scale) : CountedNode(name), m_Scale(scale) {}

    bool getTransform(Matrix3x3& out) override
    {
        out = Matrix3x3(m_Scale, 0.0f, m_X, 0.0f, m_Scale, m_Y);
        return true;
    }
    bool getInverseTransform(Matrix3x3& out) override
    {
        out = Matrix3x3(1.0f / m_Scale, 0.0f, -m_X / m_Scale, 0.0f, 1.0f / m_Scale, -m_Y / m_Scale);
        return true;
    }
    // A unit square at the origin.
    BoxF getBounds(const Matrix3x3& m) override
    {
        BoxF box = BoxF::empty();
        Matrix3x3 full = m;
        Matrix3x3 own;
        getTransform(own);
        full.multiply(own);
        for (const PointF& corner : {PointF(0, 0), PointF(1, 0), PointF(0, 1), PointF(1, 1)})
            extendBounds(full.apply(corner), box);
        return box;
    }

private:
    float m_Scale;
};

// Stands in for the class registry: makes counted nodes for the class "GameNode" (and for
// tables without a class), nothing for other classes, and sets them up the way factories do.
class TestNodeMaker : public NodeMaker {
public:
    TestNodeMaker() { GameNode::setNodeMaker(this); }
    ~TestNodeMaker() override { GameNode::setNodeMaker(nullptr); }

    SmartPtr<GameNode> createFromTable(const LuaVar& table) override
    {
        const LuaVar className = table.getField("class");
        if (className.isString() && className.toString() == "Sprite") {
            SmartPtr<GameNode> sprite(new Sprite());
            sprite->set(table);
            return sprite;
        }
        if (className.isString() && className.toString() != "GameNode")
            return {};
        SmartPtr<GameNode> node(new CountedNode());
        node->set(table);
        return node;
    }
    SmartPtr<GameNode> createFromNode(const PropertyNode& description) override
    {
        if (description.getTypeName() != "GameNode")
            return {};
        SmartPtr<GameNode> node(new CountedNode());
        node->loadFromProperties(&description);
        return node;
    }
};

} // namespace VQ2
