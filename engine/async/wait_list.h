#pragma once

#include <cstddef>

#include "engine/core/assert.h"

namespace cascade {

class WaitList;

/// A link in one WaitList at a time. It lives inside whatever waits (usually an awaiter in a
/// coroutine frame) and leaves its list when destroyed, so a destroyed frame is never resumed.
class WaitNode {
public:
    WaitNode() = default;
    WaitNode(const WaitNode&) = delete;  // the list points at this address
    WaitNode& operator=(const WaitNode&) = delete;
    ~WaitNode() { Unlink(); }

    bool Linked() const { return _list != nullptr; }
    /// The node after this one in its list, or nullptr.
    WaitNode* Next() const { return _next; }
    inline void Unlink();

private:
    friend class WaitList;
    WaitNode* _prev = nullptr;
    WaitNode* _next = nullptr;
    WaitList* _list = nullptr;
};

/// An intrusive doubly linked list of waiting nodes. It allocates nothing.
class WaitList {
public:
    WaitList() = default;
    WaitList(const WaitList&) = delete;  // nodes point back at this list
    WaitList& operator=(const WaitList&) = delete;
    ~WaitList() { Clear(); }

    bool Empty() const { return _head == nullptr; }
    size_t Size() const { return _size; }
    WaitNode* Front() const { return _head; }

    /// Appends the node, taking it out of any list it was in.
    void PushBack(WaitNode& node) {
        node.Unlink();
        node._list = this;
        node._prev = _tail;
        node._next = nullptr;
        if (_tail)
            _tail->_next = &node;
        else
            _head = &node;
        _tail = &node;
        ++_size;
    }

    WaitNode* PopFront() {
        WaitNode* node = _head;
        if (node) Remove(*node);
        return node;
    }

    /// Unlinks every node (they stay where they are; nothing is resumed).
    void Clear() {
        while (_head) Remove(*_head);
    }

    /// Visits the nodes that were in the list when the walk began, in order. `visit` may unlink
    /// any node (the visited one included), destroy nodes, or append new ones, which this walk
    /// does not visit. Walks of one list do not nest.
    template <typename Visit>
    void Walk(Visit&& visit) {
        CASCADE_ASSERT(!_walking, "a wait list is walked by one walk at a time");
        _walking = true;
        WaitNode marker;
        PushBack(marker);
        _cursor = _head;
        while (_cursor != &marker) {
            WaitNode* node = _cursor;
            _cursor = node->_next;
            visit(*node);
        }
        _cursor = nullptr;
        Remove(marker);
        _walking = false;
    }

private:
    friend class WaitNode;
    void Remove(WaitNode& node) {
        if (_cursor == &node) _cursor = node._next;
        if (node._prev)
            node._prev->_next = node._next;
        else
            _head = node._next;
        if (node._next)
            node._next->_prev = node._prev;
        else
            _tail = node._prev;
        node._prev = node._next = nullptr;
        node._list = nullptr;
        --_size;
    }

    WaitNode* _head = nullptr;
    WaitNode* _tail = nullptr;
    WaitNode* _cursor = nullptr;  // the next node of the walk in progress
    size_t _size = 0;
    bool _walking = false;
};

inline void WaitNode::Unlink() {
    if (_list) _list->Remove(*this);
}

}  // namespace cascade
