#pragma once

#include <algorithm>
#include <vector>

namespace VQ2 {

// A list of pointers that can be iterated while it is being changed: additions and removals
// made during an iteration are recorded and applied in order when the outermost iteration ends.
template <typename T> class DeferredVector {
public:
    enum Operation { Add = 1, Remove = 2 };
    struct Request {
        int operation;
        T* value;
    };

    // Appends unless present; deferred while iterating.
    void add(T* value)
    {
        if (m_Depth > 0)
            m_Pending.push_back({Add, value});
        else
            applyAdd(value);
    }

    // Removes the first equal element; deferred while iterating.
    void remove(T* value)
    {
        if (m_Depth > 0)
            m_Pending.push_back({Remove, value});
        else
            applyRemove(value);
    }

    bool contains(const T* value) const { return std::find(m_Items.begin(), m_Items.end(), value) != m_Items.end(); }

    // Calls fn(item) for each item present when the iteration began, in order. Changes made by
    // fn are applied after the outermost iteration ends.
    template <typename Fn> void forEach(Fn&& fn)
    {
        beginIteration();
        struct End {
            DeferredVector* self;
            ~End() { self->endIteration(); }
        } end{this};
        for (size_t i = 0; i < m_Items.size(); ++i)
            fn(m_Items[i]);
    }

    void beginIteration() { ++m_Depth; }
    void endIteration()
    {
        if (--m_Depth > 0)
            return;
        m_Depth = 0;
        // Applying may not add requests: the depth is 0 now, so changes go straight to the list.
        std::vector<Request> pending;
        pending.swap(m_Pending);
        for (const Request& request : pending) {
            if (request.operation == Add)
                applyAdd(request.value);
            else
                applyRemove(request.value);
        }
    }

    void clear()
    {
        m_Items.clear();
        m_Pending.clear();
    }

    const std::vector<T*>& items() const { return m_Items; }
    const std::vector<Request>& pending() const { return m_Pending; }
    size_t size() const { return m_Items.size(); }
    int depth() const { return m_Depth; }

private:
    void applyAdd(T* value)
    {
        if (!contains(value))
            m_Items.push_back(value);
    }
    void applyRemove(T* value)
    {
        auto it = std::find(m_Items.begin(), m_Items.end(), value);
        if (it != m_Items.end())
            m_Items.erase(it);
    }

    std::vector<T*> m_Items;
    std::vector<Request> m_Pending;
    int m_Depth = 0;
};

} // namespace VQ2
