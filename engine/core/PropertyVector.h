#pragma once

#include "core/AbstractProperty.h"
#include "core/VQVector.h"

namespace VQ2 {

class PropertyNode;
class PropertyValue;

// An ordered list of entries (type "Vector"). Names of elements mean nothing to it: duplicates
// and empty names are kept.
class PropertyVector : public AbstractProperty {
public:
    explicit PropertyVector(const std::string& name);
    // The same taking the name over (a reader's).
    explicit PropertyVector(std::string&& name);
    // The same with a shared name.
    explicit PropertyVector(PropertyText name);

    PropertyPtr clone() const override;
    void assign(const AbstractProperty& source) override;
    void applySetup() override;

    const PropertyPtr& add(const PropertyPtr& entry);
    std::shared_ptr<PropertyVector> addVector(const std::string& name);
    std::shared_ptr<PropertyNode> addNode(const std::string& name, const std::string& typeName);
    // Takes ownership of a newly created value.
    std::shared_ptr<PropertyValue> addValue(PropertyValue* value);
    std::shared_ptr<PropertyValue> addBool(bool value);
    void clear();

    int32_t size() const { return m_Elements.size(); }
    // Room for n elements in all, for a reader that knows how many it will add.
    void reserve(int32_t n) { m_Elements.reserveExactly(n); }
    // The element at the index; empty when the index is out of range.
    PropertyPtr at(int32_t index) const;
    // The element at the index when it is a node; otherwise empty.
    std::shared_ptr<PropertyNode> getNodeAt(int32_t index) const;
    const VQVector<PropertyPtr>& elements() const { return m_Elements; }

private:
    VQVector<PropertyPtr> m_Elements;
};

} // namespace VQ2
