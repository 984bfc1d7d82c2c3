#include "engine/platform/CharacterClass.h"

#include <locale.h>
#include <wctype.h>

namespace krv::platform
{

namespace
{

// Made once and kept for the process; null when the C library has no C.UTF-8 locale, in which
// case the current locale classifies.
locale_t unicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool isSurrogate(wchar character)
{
    return character >= 0xD800 && character <= 0xDFFF;
}

template <int (*Classify)(wint_t, locale_t), int (*Fallback)(wint_t)>
bool classify(wchar character)
{
    if (isSurrogate(character))
    {
        return false;
    }
    const wint_t unit = static_cast<wint_t>(character);
    const locale_t locale = unicodeLocale();
    return (locale != static_cast<locale_t>(nullptr) ? Classify(unit, locale) : Fallback(unit)) != 0;
}

} // namespace

bool isDigitCharacter(wchar character)
{
    return classify<&iswdigit_l, &::iswdigit>(character);
}

bool isLetterCharacter(wchar character)
{
    return classify<&iswalpha_l, &::iswalpha>(character);
}

bool isSpaceCharacter(wchar character)
{
    return classify<&iswspace_l, &::iswspace>(character);
}

} // namespace krv::platform
