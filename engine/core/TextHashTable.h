#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::core
{

// A map from short texts to small values for lookups that run for every element or property a
// file holds (names to ids, type names to creators). The keys are views of texts the owner keeps
// where they are; the table holds the views in one array of slots, found by a hash of the units
// and probed in line, so a lookup reads one or two cache lines and divides nothing.
template <typename Char, typename Value>
class CTextHashTable
{
public:
    using SView = std::basic_string_view<Char>;

    // The value of the key, or null when it is not in the table.
    const Value* find(SView key) const
    {
        const s64 index = indexOf(key, hashOf(key));
        return index >= 0 ? &m_slots[static_cast<u64>(index)].value : nullptr;
    }
    Value* find(SView key)
    {
        const s64 index = indexOf(key, hashOf(key));
        return index >= 0 ? &m_slots[static_cast<u64>(index)].value : nullptr;
    }
    // The same with the key's hash (hashOf) worked out before.
    Value* find(SView key, u64 hash)
    {
        const s64 index = indexOf(key, hash);
        return index >= 0 ? &m_slots[static_cast<u64>(index)].value : nullptr;
    }

    // Asks memory for the slot where a lookup of the key starts, without waiting for it: a reader
    // that looks the key up a little later finds the slot at hand. The key's hash, for that
    // lookup.
    u64 prefetch(SView key) const
    {
        const u64 hash = hashOf(key);
        if (!m_slots.empty())
        {
            const SSlot* slot = &m_slots[hash & m_mask];
            // Without a use the compiler sees, it may drop the prefetch.
            asm volatile("" : : "r"(slot));
            __builtin_prefetch(slot);
        }
        return hash;
    }

    // FNV-1a over the units: names are a handful of units, for which it beats the library's
    // hash and needs no division to find the slot.
    static u64 hashOf(SView key)
    {
        u64 hash = 14695981039346656037ull;
        for (const Char unit : key)
        {
            hash ^= static_cast<u64>(static_cast<std::make_unsigned_t<Char>>(unit));
            hash *= 1099511628211ull;
        }
        return hash ^ (hash >> 29);
    }

    // Adds the key with its value; a key present already keeps its value. The key's text must
    // stay where it is while the table holds it. False when the key was present.
    bool insert(SView key, const Value& value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
        {
            grow();
        }
        const u64 hash = hashOf(key);
        for (u64 i = hash & m_mask;; i = (i + 1) & m_mask)
        {
            SSlot& slot = m_slots[i];
            if (!slot.used)
            {
                slot.set(key, hash, value);
                ++m_count;
                return true;
            }
            if (slot.hash == hash && slot.matches(key))
            {
                return false;
            }
        }
    }

    // Removes the key when present; the keys after it in its run move back into place.
    bool erase(SView key)
    {
        const s64 found = indexOf(key, hashOf(key));
        if (found < 0)
        {
            return false;
        }
        u64 hole = static_cast<u64>(found);
        m_slots[hole].used = false;
        --m_count;
        for (u64 i = (hole + 1) & m_mask; m_slots[i].used; i = (i + 1) & m_mask)
        {
            const u64 home = m_slots[i].hash & m_mask;
            // The slot stays when its home lies cyclically in (hole, i].
            const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (!stays)
            {
                m_slots[hole] = m_slots[i];
                m_slots[i].used = false;
                hole = i;
            }
        }
        return true;
    }

    u32 size() const { return m_count; }

private:
    s64 indexOf(SView key, u64 hash) const
    {
        if (m_slots.empty())
        {
            return -1;
        }
        for (u64 i = hash & m_mask;; i = (i + 1) & m_mask)
        {
            const SSlot& slot = m_slots[i];
            if (!slot.used)
            {
                return -1;
            }
            if (slot.hash == hash && slot.matches(key))
            {
                return static_cast<s64>(i);
            }
        }
    }

    // A short key is kept in the slot as well, so that finding it reads nothing but the slot.
    struct SSlot
    {
        static constexpr u32 INLINE_UNITS = 16 / sizeof(Char);

        SView key;
        u64 hash = 0;
        Value value{};
        bool used = false;
        Char units[INLINE_UNITS] = {};

        void set(SView newKey, u64 newHash, const Value& newValue)
        {
            key = newKey;
            hash = newHash;
            value = newValue;
            used = true;
            if (key.size() <= INLINE_UNITS)
            {
                std::copy(key.begin(), key.end(), units);
            }
        }
        bool matches(SView other) const
        {
            if (other.size() != key.size())
            {
                return false;
            }
            // Compared in place, without a call: the keys are a handful of units.
            const u32 count = static_cast<u32>(other.size());
            return sameUnits(other.data(), key.size() <= INLINE_UNITS ? units : key.data(), count);
        }
    };

    void grow()
    {
        std::vector<SSlot> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? 64 : old.size() * 2);
        m_mask = m_slots.size() - 1;
        m_count = 0;
        for (const SSlot& slot : old)
        {
            if (slot.used)
            {
                insert(slot.key, slot.value);
            }
        }
    }

    std::vector<SSlot> m_slots;
    u64 m_mask = 0;
    u32 m_count = 0;
};

} // namespace krv::core
