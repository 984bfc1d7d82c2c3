#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/Types.h"

namespace krv::core
{

// Plain pair of copies; one form of argument of CMap::insert.
template <typename A, typename B>
struct SPair
{
    SPair(const A& a, const B& b) : first(a), second(b) {}

    A first;
    B second;
};

// Key order of the maps. Integers (and enums) compare as unsigned values, so the key -1 sorts
// after every other key, and pointers as their address; every other key type uses its own == and <
// (the strings' ordering for string keys). Stored tables and name-id orders rely on this.
template <typename K>
struct SMapKeyOrder
{
    static bool equal(const K& a, const K& b) { return a == b; }
    static bool less(const K& a, const K& b)
    {
        if constexpr (std::is_enum_v<K>)
        {
            return toUnsigned(static_cast<std::underlying_type_t<K>>(a)) <
                   toUnsigned(static_cast<std::underlying_type_t<K>>(b));
        }
        else if constexpr (std::is_integral_v<K>)
        {
            return toUnsigned(a) < toUnsigned(b);
        }
        else if constexpr (std::is_pointer_v<K>)
        {
            return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
        }
        else
        {
            return a < b;
        }
    }

private:
    template <typename I>
    static auto toUnsigned(I value)
    {
        if constexpr (sizeof(I) <= sizeof(u32))
        {
            return static_cast<u32>(value);
        }
        else
        {
            return static_cast<u64>(value);
        }
    }
};

// Keys of two parts (such as a pair of glyph codes): by the first part, then the second.
template <typename A, typename B>
struct SMapKeyOrder<SPair<A, B>>
{
    static bool equal(const SPair<A, B>& a, const SPair<A, B>& b)
    {
        return SMapKeyOrder<A>::equal(a.first, b.first) && SMapKeyOrder<B>::equal(a.second, b.second);
    }
    static bool less(const SPair<A, B>& a, const SPair<A, B>& b)
    {
        if (!SMapKeyOrder<A>::equal(a.first, b.first))
        {
            return SMapKeyOrder<A>::less(a.first, b.first);
        }
        return SMapKeyOrder<B>::less(a.second, b.second);
    }
};

// The base of a map's nodes by default: nothing, so the nodes come from the general heap.
struct SMapHeapNodes
{
};

// Ordered map, a red-black tree with one node per key. Keys are unique: inserting a present key
// keeps its old value. Erasing relinks nodes and never moves a key or value between nodes, so
// pointers to every other node stay valid. The nodes derive from NodeBase, whose allocation
// functions (if any) they are made and freed with.
template <typename K, typename V, typename NodeBase = SMapHeapNodes>
class CMap
{
public:
    struct SNode : NodeBase
    {
        SNode(const K& k, const V& v) : key(k), value(v) {}

        SNode* parent = nullptr;
        SNode* left = nullptr;
        SNode* right = nullptr;
        bool isRed = true;
        K key;
        V value;
    };

    // In-order iterator; a null current node is the end.
    template <bool IsConst>
    class CIteratorBase
    {
    public:
        using Node = std::conditional_t<IsConst, const SNode, SNode>;

        CIteratorBase() = default;
        CIteratorBase(Node* root, Node* current) : root(root), current(current) {}
        // A mutable iterator converts to a const one.
        template <bool OtherConst>
        requires(IsConst && !OtherConst) CIteratorBase(const CIteratorBase<OtherConst>& other)
            : root(other.getRoot()), current(other.getNode())
        {
        }

        Node* getNode() const { return current; }
        Node* getRoot() const { return root; }

        CIteratorBase& operator++()
        {
            current = successor(current);
            return *this;
        }

        // Only the position counts: an iterator kept across an erase of another node holds the
        // root of before, and must still meet the end.
        bool operator!=(const CIteratorBase& other) const { return current != other.current; }
        bool operator==(const CIteratorBase& other) const { return !(*this != other); }

    private:
        Node* root = nullptr;
        Node* current = nullptr;
    };

    using CIterator = CIteratorBase<false>;
    using CConstIterator = CIteratorBase<true>;

    struct SInsertResult
    {
        CIterator iterator;
        bool inserted;
    };

    // Visits children before their parent; the map's clear walks it.
    class CPostOrderIterator
    {
    public:
        explicit CPostOrderIterator(SNode* root) : root(root), current(firstPostOrder(root)) {}

        SNode* getNode() const { return current; }

        CPostOrderIterator& operator++()
        {
            SNode* parent = current->parent;
            if (parent != nullptr && parent->left == current && parent->right != nullptr)
            {
                current = firstPostOrder(parent->right);
            }
            else
            {
                current = parent;
            }
            return *this;
        }

    private:
        static SNode* firstPostOrder(SNode* node)
        {
            if (node == nullptr)
            {
                return nullptr;
            }
            for (;;)
            {
                if (node->left != nullptr)
                {
                    node = node->left;
                }
                else if (node->right != nullptr)
                {
                    node = node->right;
                }
                else
                {
                    return node;
                }
            }
        }

        SNode* root;
        SNode* current;
    };

    CMap() = default;
    ~CMap() { clear(); }

    // The map owns its nodes; copying it would share them.
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    // Inserts (key, value) unless the key is present; a present key keeps its old value.
    SInsertResult insert(const K& key, const V& value)
    {
        SNode* parent = nullptr;
        SNode* node = root;
        bool goLeft = false;
        while (node != nullptr)
        {
            if (SMapKeyOrder<K>::equal(key, node->key))
            {
                return {CIterator(root, node), false};
            }
            parent = node;
            goLeft = SMapKeyOrder<K>::less(key, node->key);
            node = goLeft ? node->left : node->right;
        }
        SNode* created = new SNode(key, value);
        if (parent == nullptr)
        {
            created->isRed = false;
            root = created;
            count = 1;
            return {CIterator(root, created), true};
        }
        created->parent = parent;
        if (goLeft)
        {
            parent->left = created;
        }
        else
        {
            parent->right = created;
        }
        ++count;
        repairAfterInsert(created);
        return {CIterator(root, created), true};
    }

    SInsertResult insert(const SPair<K, V>& pair) { return insert(pair.first, pair.second); }

    // Inserts the key with a default value when absent; the value of the key's node, old or new.
    V& operator[](const K& key) { return insert(key, V()).iterator.getNode()->value; }

    CIterator find(const K& key) { return CIterator(root, findNode(key)); }
    CConstIterator find(const K& key) const { return CConstIterator(root, findNode(key)); }

    SNode* findNode(const K& key) { return lookup(key); }
    const SNode* findNode(const K& key) const { return lookup(key); }

    CIterator begin() { return CIterator(root, leftmost(root)); }
    CConstIterator begin() const { return CConstIterator(root, leftmost(root)); }
    CIterator end() { return CIterator(root, nullptr); }
    CConstIterator end() const { return CConstIterator(root, nullptr); }

    u32 size() const { return count; }
    bool empty() const { return count == 0; }
    SNode* getRoot() { return root; }
    const SNode* getRoot() const { return root; }

    // Unlinks the node, deletes it and repairs the tree.
    void erase(SNode* n)
    {
        SNode* x;
        SNode* xp;
        bool removedRed;
        if (n->left == nullptr || n->right == nullptr)
        {
            x = n->left == nullptr ? n->right : n->left;
            xp = n->parent;
            if (x != nullptr)
            {
                x->parent = xp;
            }
            replaceChild(n->parent, n, x);
            removedRed = n->isRed;
        }
        else
        {
            SNode* s = leftmost(n->right);
            x = s->right;
            if (s == n->right)
            {
                xp = s;
            }
            else
            {
                xp = s->parent;
                if (x != nullptr)
                {
                    x->parent = xp;
                }
                xp->left = x;
                s->right = n->right;
                s->right->parent = s;
            }
            s->left = n->left;
            s->left->parent = s;
            replaceChild(n->parent, n, s);
            s->parent = n->parent;
            const bool colour = s->isRed;
            s->isRed = n->isRed;
            n->isRed = colour;
            removedRed = colour;
        }
        if (!removedRed)
        {
            repairAfterErase(x, xp);
        }
        delete n;
        --count;
    }

    // Erases the iterator's node; the iterator at its in-order successor (end after the largest).
    CIterator erase(CIterator it)
    {
        SNode* node = it.getNode();
        SNode* next = successor(node);
        erase(node);
        return CIterator(root, next);
    }

    void clear()
    {
        CPostOrderIterator it(root);
        while (it.getNode() != nullptr)
        {
            SNode* node = it.getNode();
            ++it;
            delete node;
        }
        root = nullptr;
        count = 0;
    }

private:
    template <typename N>
    static N* leftmost(N* node)
    {
        if (node == nullptr)
        {
            return nullptr;
        }
        while (node->left != nullptr)
        {
            node = node->left;
        }
        return node;
    }

    template <typename N>
    static N* successor(N* node)
    {
        if (node->right != nullptr)
        {
            return leftmost(node->right);
        }
        while (node->parent != nullptr && node->parent->right == node)
        {
            node = node->parent;
        }
        return node->parent;
    }

    SNode* lookup(const K& key) const
    {
        SNode* node = root;
        while (node != nullptr)
        {
            if (SMapKeyOrder<K>::equal(key, node->key))
            {
                return node;
            }
            node = SMapKeyOrder<K>::less(key, node->key) ? node->left : node->right;
        }
        return nullptr;
    }

    // Puts replacement where child hangs under parent, or makes it the root.
    void replaceChild(SNode* parent, SNode* child, SNode* replacement)
    {
        if (parent == nullptr)
        {
            root = replacement;
        }
        else if (parent->left == child)
        {
            parent->left = replacement;
        }
        else
        {
            parent->right = replacement;
        }
    }

    void rotateLeft(SNode* n)
    {
        SNode* r = n->right;
        n->right = r->left;
        if (r->left != nullptr)
        {
            r->left->parent = n;
        }
        r->parent = n->parent;
        replaceChild(n->parent, n, r);
        r->left = n;
        n->parent = r;
    }

    void rotateRight(SNode* n)
    {
        SNode* l = n->left;
        n->left = l->right;
        if (l->right != nullptr)
        {
            l->right->parent = n;
        }
        l->parent = n->parent;
        replaceChild(n->parent, n, l);
        l->right = n;
        n->parent = l;
    }

    static bool isRed(const SNode* node) { return node != nullptr && node->isRed; }

    void repairAfterInsert(SNode* x)
    {
        while (x != root && x->parent->isRed)
        {
            SNode* p = x->parent;
            SNode* g = p->parent;
            if (p == g->left)
            {
                SNode* u = g->right;
                if (isRed(u))
                {
                    p->isRed = false;
                    u->isRed = false;
                    g->isRed = true;
                    x = g;
                }
                else
                {
                    if (x == p->right)
                    {
                        x = p;
                        rotateLeft(x);
                    }
                    x->parent->isRed = false;
                    x->parent->parent->isRed = true;
                    rotateRight(x->parent->parent);
                }
            }
            else
            {
                SNode* u = g->left;
                if (isRed(u))
                {
                    p->isRed = false;
                    u->isRed = false;
                    g->isRed = true;
                    x = g;
                }
                else
                {
                    if (x == p->left)
                    {
                        x = p;
                        rotateRight(x);
                    }
                    x->parent->isRed = false;
                    x->parent->parent->isRed = true;
                    rotateLeft(x->parent->parent);
                }
            }
        }
        root->isRed = false;
    }

    // x (possibly missing) hangs under xp and carries one black too few.
    void repairAfterErase(SNode* x, SNode* xp)
    {
        while (x != root && !isRed(x))
        {
            // A missing x is the left child exactly when xp has no left child.
            if (x == xp->left)
            {
                SNode* w = xp->right;
                if (w->isRed)
                {
                    w->isRed = false;
                    xp->isRed = true;
                    rotateLeft(xp);
                    w = xp->right;
                }
                if (!isRed(w->left) && !isRed(w->right))
                {
                    w->isRed = true;
                    x = xp;
                    xp = xp->parent;
                }
                else
                {
                    if (!isRed(w->right))
                    {
                        w->left->isRed = false;
                        w->isRed = true;
                        rotateRight(w);
                        w = xp->right;
                    }
                    w->isRed = xp->isRed;
                    xp->isRed = false;
                    if (w->right != nullptr)
                    {
                        w->right->isRed = false;
                    }
                    rotateLeft(xp);
                    break;
                }
            }
            else
            {
                SNode* w = xp->left;
                if (w->isRed)
                {
                    w->isRed = false;
                    xp->isRed = true;
                    rotateRight(xp);
                    w = xp->left;
                }
                if (!isRed(w->right) && !isRed(w->left))
                {
                    w->isRed = true;
                    x = xp;
                    xp = xp->parent;
                }
                else
                {
                    if (!isRed(w->left))
                    {
                        w->right->isRed = false;
                        w->isRed = true;
                        rotateLeft(w);
                        w = xp->left;
                    }
                    w->isRed = xp->isRed;
                    xp->isRed = false;
                    if (w->left != nullptr)
                    {
                        w->left->isRed = false;
                    }
                    rotateRight(xp);
                    break;
                }
            }
        }
        if (x != nullptr)
        {
            x->isRed = false;
        }
    }

    SNode* root = nullptr;
    u32 count = 0;
};

} // namespace krv::core
