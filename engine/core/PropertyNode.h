#pragma once

#include "core/AbstractProperty.h"
#include "core/VQVector.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace VQ2 {

class PropertyValue;
class PropertyVector;

// Entries addressed by name (case-sensitive) and kept in insertion order. A node holds at most
// one entry per name; adding a name again replaces the entry and moves it to the end.
class PropertyNode : public AbstractProperty {
public:
    PropertyNode(const std::string& name, const std::string& typeName);
    // The same taking the texts over (a reader's).
    PropertyNode(std::string&& name, std::string&& typeName);
    // The same with a shared type name.
    PropertyNode(PropertyText name, PropertyText typeName);

    PropertyPtr clone() const override;
    void assign(const AbstractProperty& source) override;
    // A "setup" entry names a setup node whose entries this node lacks; they are added (shared,
    // not copied) and the entry is removed. An unknown setup ends the walk below this node.
    void applySetup() override;

    // Finds a setup node by name (empty when there is none); the data manager installs it.
    using SetupLookup = std::function<std::shared_ptr<PropertyNode>(const std::string& name)>;
    // Installs the lookup of every node's setups and returns the previous one.
    static SetupLookup setSetupLookup(SetupLookup lookup);

    const PropertyPtr& add(const PropertyPtr& entry);
    std::shared_ptr<PropertyVector> addVector(const std::string& name);
    std::shared_ptr<PropertyNode> addNode(const std::string& name, const std::string& typeName);
    // Takes ownership of a newly created value.
    std::shared_ptr<PropertyValue> addValue(PropertyValue* value);
    // A "Boolean" value (untyped on request) with the text "true" or "false".
    std::shared_ptr<PropertyValue> setBool(const std::string& name, bool value, bool untyped = false);
    void remove(const std::string& name);
    void clear();

    PropertyPtr getProperty(const std::string& name) const;
    std::shared_ptr<PropertyValue> getValue(const std::string& name) const;
    std::shared_ptr<PropertyNode> getNode(const std::string& name) const;
    std::shared_ptr<PropertyVector> getVector(const std::string& name) const;
    bool hasProperty(const std::string& name) const { return findEntry(name) != nullptr; }
    // The entry itself; an absent name gives a shared empty value.
    const AbstractProperty& getPropertyRef(const std::string& name) const;
    // The text of the named value; empty when absent or not a value.
    std::string getString(const std::string& name) const;
    // False when absent; otherwise propertyToBool.
    bool getBool(const std::string& name) const;
    // Index of the value's text in a list ended by a null entry; the default when the name is
    // absent or nothing matches.
    int32_t getEnumIndex(const std::string& name, const char* const* list, int32_t defaultIndex) const;
    // This node as a shared pointer; empty when no shared pointer holds it.
    std::shared_ptr<PropertyNode> sharedFromThis() { return BaseObject::sharedFromThis<PropertyNode>(); }

    int32_t size() const { return m_Children.size(); }
    const VQVector<PropertyPtr>& children() const { return m_Children; }

    // Room for n entries in all, for a reader that knows how many it will add.
    void reserve(int32_t n) { m_Children.reserveExactly(n); }

private:
    // Most nodes hold a handful of entries, which a walk over the list finds quickest; a node that
    // grows past this gets a name index.
    static constexpr int32_t kIndexedSize = 16;
    using NameIndex = std::unordered_map<std::string, PropertyPtr>;

    // The entry of that name in m_Children; null when there is none.
    const PropertyPtr* findEntry(const std::string& name) const;
    // Takes the entry (by identity) out of m_Children.
    void eraseChild(const AbstractProperty* entry);
    void buildIndex();

    VQVector<PropertyPtr> m_Children;
    std::unique_ptr<NameIndex> m_Index; // only for a node of more than kIndexedSize entries
};

} // namespace VQ2
