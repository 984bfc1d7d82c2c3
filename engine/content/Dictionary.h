#pragma once

#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace krv
{

namespace io
{
class IXmlDocumentReader;
}

// The localisation dictionary: every text the player sees is looked up here by an 8-bit key.
// Keys are unique; setting a key again replaces its text. Keys that come from wide text (XML
// attributes, %key% references) keep the low byte of each unit.
class CDictionary : public IReferenceCounted
{
public:
    CDictionary() = default;
    ~CDictionary() override = default;

    CDictionary(const CDictionary&) = delete;
    CDictionary& operator=(const CDictionary&) = delete;

    // The text with every %key% reference replaced by the key's text and every "%%" by one '%'.
    // Replacement texts are not expanded again. A '%' without a closing partner stays as written,
    // together with everything after it.
    virtual core::CStringW expand(const core::CStringW& text) const;

    // The key's text; a missing key gives "%key%", so the text shows its own reference.
    virtual core::CStringW lookup(const core::CString& key) const;

    // The key's text (not expanded) with its first four "#p" (or "#P") markers replaced by the
    // parameters in order. Markers beyond the fourth stay; parameters without a marker are unused.
    virtual core::CStringW format(const core::CString& key, const core::CStringW& p1,
                                  const core::CStringW& p2, const core::CStringW& p3,
                                  const core::CStringW& p4) const;

    virtual void set(const core::CString& key, const core::CStringW& text);

    // Reads a dictionary document on top of what is there: later keys replace earlier ones.
    // Two layouts, which one document may mix:
    //   <Dictionary><s n="key">text</s>...</Dictionary>
    //   <texts><phrase tag="key" text="text"/>...</texts>
    // False only when the reader is null.
    [[nodiscard]] virtual bool load(io::IXmlDocumentReader* reader);

    virtual void clear();

private:
    void readDictionaryLayout(io::IXmlDocumentReader* reader);
    void readTextsLayout(io::IXmlDocumentReader* reader);

    core::CMap<core::CString, core::CStringW> m_texts;
};

} // namespace krv
