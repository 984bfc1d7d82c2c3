#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/TextHashTable.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace krv::core
{

// A process-wide table that turns each distinct text into a small integer once, so that names
// are compared and looked up as integers afterwards. Ids are handed out 1, 2, 3, ... in the order
// texts are first interned and are never reused; the empty text is always -1. Ids hold for one
// run only: names go to files as texts.
template <typename S>
class CNameTable
{
public:
    CNameTable() { seedEmpty(); }
    CNameTable(const CNameTable&) = delete;
    CNameTable& operator=(const CNameTable&) = delete;

    using SChar = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const S&>().cStr())>>;
    using SView = std::basic_string_view<SChar>;

    // An id with the table's own copy of its text, which stays where it is until the table is
    // destroyed at exit: holders of many names (property collections) keep both and need neither
    // a string of their own nor the id-to-text lookup.
    struct SInterned
    {
        s32 id;
        const S* text;
    };

    // The id of the text, adding it when new.
    s32 intern(const S& text) { return internView(view(text)).id; }

    // The same for a text given as units, without a string made of it unless it is new.
    SInterned internView(SView text) { return internView(text, m_textToId.hashOf(text)); }
    // The same with the hash that prefetch gave for the text.
    SInterned internView(SView text, u64 hash)
    {
        if (const SInterned* found = m_textToId.find(text, hash))
        {
            return *found;
        }
        ++m_lastId;
        S made;
        made.assign(text.data(), static_cast<u32>(text.size()));
        const S& stored = m_idToText.insert(m_lastId, made).iterator.getNode()->value;
        const SInterned entry{m_lastId, &stored};
        m_textToId.insert(view(stored), entry);
        return entry;
    }

    // Asks memory for the place where the text would be found, for a lookup a little later: the
    // text's hash, which that lookup may be given so as not to work it out again.
    u64 prefetch(SView text) const { return m_textToId.prefetch(text); }

    // The id of a text interned before, or 0 (which no text has) when it never was: a lookup by
    // a name never interned adds nothing.
    s32 find(SView text) const
    {
        const SInterned* found = m_textToId.find(text);
        return found != nullptr ? found->id : 0;
    }

    // The text of an id, or the empty string for an id never handed out. The reference stays
    // valid until the table is destroyed at exit.
    const S& getText(s32 id) const
    {
        const auto* node = m_idToText.findNode(id);
        return node ? node->value : S::getEmpty();
    }

private:
    void seedEmpty()
    {
        const S& empty = m_idToText.insert(-1, S()).iterator.getNode()->value;
        m_textToId.insert(view(empty), SInterned{-1, &empty});
    }

    static SView view(const S& text) { return SView(text.cStr(), text.length()); }

    // Names are looked up far more often than added (every property and node name a scene file
    // reads), so the lookup hashes; its keys view the texts the id table keeps, whose nodes and
    // buffers never move.
    CTextHashTable<SChar, SInterned> m_textToId;
    CMap<s32, S> m_idToText;
    s32 m_lastId = 0;
};

// The table of 8-bit names: nodes, states, properties, templates, sound cues.
class CNameRegistry : public CNameTable<CString>
{
public:
    // In line, as names are interned and looked up for every element a file holds: only the check
    // that the registry was made is left of the call.
    static CNameRegistry& instance()
    {
        static CNameRegistry& registry = made();
        return registry;
    }

private:
    static CNameRegistry& made();
};

// The table of wide names: content paths.
class CNameRegistryW : public CNameTable<CStringW>
{
public:
    // In line, as names are interned and looked up for every element a file holds: only the check
    // that the registry was made is left of the call.
    static CNameRegistryW& instance()
    {
        static CNameRegistryW& registry = made();
        return registry;
    }

private:
    static CNameRegistryW& made();
};

// The 4-byte handle of an interned 8-bit name; -1 means no name (the empty text).
class CNameId
{
public:
    CNameId() = default;
    CNameId(const CString& text) : m_id(CNameRegistry::instance().intern(text)) {}
    explicit CNameId(CNameRegistry::SInterned interned) : m_id(interned.id) {}

    bool operator==(const CNameId& other) const { return m_id == other.m_id; }
    bool operator!=(const CNameId& other) const { return m_id != other.m_id; }

    s32 getId() const { return m_id; }
    // The registry's text for the id, or the empty string.
    const CString& str() const { return CNameRegistry::instance().getText(m_id); }

private:
    s32 m_id = -1;
};

// The name of a wide text as CNameId(CString(text)) gives it (the low byte of each unit, up to the
// first zero unit), without making the 8-bit string unless the name is new.
CNameRegistry::SInterned internNarrowed(const CStringW& text);
inline CNameId narrowedNameId(const CStringW& text)
{
    return CNameId(internNarrowed(text));
}

// A name narrowed from wide text as internNarrowed narrows it, kept to be interned a moment later:
// where the registry keeps it is asked of memory as it is kept, so that a reader with other work
// to do meanwhile (a node's other properties) does not wait for it. A long name is interned at
// once. Interning is also left out for a name that turns out not to be needed.
class CPendingName
{
public:
    void set(const CStringW& text);
    CNameId intern() const;

private:
    static constexpr u32 ROOM = 32;

    char m_units[ROOM];
    u32 m_count = 0;
    u64 m_hash = 0;
    // Set for a name longer than the room, interned at once.
    bool m_interned = false;
    CNameId m_name;
};

// The names of a ';'-separated list, each trimmed of blanks, tabs and line ends. With skipEmpty
// false an empty part gives the empty name (-1); with it true empty parts are left out.
CArray<CNameId> splitNameList(const CString& text, bool skipEmpty);

} // namespace krv::core
